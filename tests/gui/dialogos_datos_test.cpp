// The data dialogs through their real widgets: typed values stored on "&Aceptar", refusals
// with their messages keeping what was typed, bad numbers that never reach the study, the
// reinforcement type list and its file, the input boxes, and the menu items that open them.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <functional>

#include "avisos_guion.h"
#include "dialogs/dialogo_datos_base.h"
#include "dialogs/dialogos_datos.h"
#include "model/geotextiles.h"
#include "canvas/deshacer.h"
#include "canvas/lienzo.h"
#include "shell/ventana_principal.h"

using namespace talud;
using namespace talud::gui;

namespace {

// Runs `f` on the dialog named `nombre` as soon as it is the active modal window. A dialog that
// `f` leaves open is cancelled, so a failed check ends the test instead of hanging it.
void AlAbrir(const QString& nombre, std::function<void(QDialog*)> f) {
    auto* t = new QTimer(qApp);
    QObject::connect(t, &QTimer::timeout, qApp, [t, nombre, f] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d == nullptr || d->objectName() != nombre || !d->isVisible()) {
            return;
        }
        t->stop();
        t->deleteLater();
        f(d);
        if (d->isVisible()) {
            d->reject();
        }
    });
    t->start(5);
}

QLineEdit* Campo(QDialog* d, const char* nombre) {
    return d->findChild<QLineEdit*>(QString::fromLatin1(nombre));
}

// Replaces a field's text by typing, as a user who selected it would.
void Escribir(QDialog* d, const char* nombre, const QString& texto) {
    QLineEdit* c = Campo(d, nombre);
    QVERIFY2(c != nullptr, nombre);
    c->setFocus();
    c->selectAll();
    if (texto.isEmpty()) {
        QTest::keyClick(c, Qt::Key_Delete);
    } else {
        QTest::keyClicks(c, texto);
    }
    QCOMPARE(c->text(), texto);
}

void Pulsar(QDialog* d, const char* nombre) {
    auto* b = d->findChild<QPushButton*>(QString::fromLatin1(nombre));
    QVERIFY2(b != nullptr, nombre);
    QTest::mouseClick(b, Qt::LeftButton);
}

QString Modo(QDialog* d) {
    auto* l = d->findChild<QLabel*>(QStringLiteral("lblModo"));
    return l == nullptr ? QString() : l->text();
}

// Pictures of the dialogs, for a person to look at.
void Capturar(QDialog* d, const QString& nombre) {
    const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("capturas"));
    QDir().mkpath(dir);
    d->grab().save(dir + QLatin1Char('/') + nombre + QStringLiteral(".png"));
}

}  // namespace

class DialogosDatosTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    AvisosGuion m_avisos;
    bool m_modificado = false;
    Estudio m_e;

    ContextoDialogo contexto(bool ingles = false, Programa prog = Programa::Bishop) {
        return ContextoDialogo{prog, ingles, m_avisos, nullptr, m_modificado};
    }

private slots:
    void init() {
        m_avisos = AvisosGuion{};
        m_modificado = false;
        m_e = Estudio{};
        m_e.Reiniciar(false);
    }

    // A new point load: the typed values are stored and the study is marked modified; the
    // mode text reads "Insertar Nuevo". Editing shows "Modificar" and the stored values.
    void cargaConcentrada() {
        m_e.cargasConcentradas.push_back({4.0F, 7.5F, 0.0F});
        bool visto = false;
        AlAbrir(QStringLiteral("FrmP"), [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Carga Concentrada"));
            QCOMPARE(Modo(d), QStringLiteral("Insertar Nuevo"));
            QCOMPARE(Campo(d, "Text1")->text(), QStringLiteral("0.00"));
            QCOMPARE(Campo(d, "Text2")->text(), QStringLiteral("4.00"));
            QCOMPARE(Campo(d, "Text3")->text(), QStringLiteral("7.50"));
            QCOMPARE(d->findChild<Figura*>()->tipo(), Figura::Tipo::CargaVertical);
            Capturar(d, QStringLiteral("FrmP"));
            Escribir(d, "Text1", QStringLiteral("12.5"));
            Escribir(d, "Text2", QStringLiteral("-3"));
            Pulsar(d, "cmdAceptar");
            QVERIFY(!d->isVisible());
            visto = true;
        });
        QVERIFY(EditarCargaConcentrada(contexto(), m_e, 1, true));
        QVERIFY(visto);
        QCOMPARE(m_e.cargasConcentradas[0].P, 12.5F);
        QCOMPARE(m_e.cargasConcentradas[0].X, -3.0F);
        QCOMPARE(m_e.cargasConcentradas[0].Y, 7.5F);
        QVERIFY(m_modificado);

        // Editing, then cancelling: nothing changes.
        m_modificado = false;
        AlAbrir(QStringLiteral("FrmP"), [&](QDialog* d) {
            QCOMPARE(Modo(d), QStringLiteral("Modificar"));
            QCOMPARE(Campo(d, "Text1")->text(), QStringLiteral("12.50"));
            Escribir(d, "Text1", QStringLiteral("99"));
            Pulsar(d, "cmdCancelar");
        });
        QVERIFY(!EditarCargaConcentrada(contexto(), m_e, 1, false));
        QCOMPARE(m_e.cargasConcentradas[0].P, 12.5F);
        QVERIFY(!m_modificado);
    }

    // A value shown rounded to two decimals and left untouched keeps its stored value.
    void valorNoTocadoNoSeRedondea() {
        m_e.cargasConcentradas.push_back({1.0F / 3.0F, 2.125F, 0.005F});
        AlAbrir(QStringLiteral("FrmP"), [&](QDialog* d) {
            QCOMPARE(Campo(d, "Text2")->text(), QStringLiteral("0.33"));
            QTest::keyClick(d, Qt::Key_Return);
        });
        QVERIFY(EditarCargaConcentrada(contexto(), m_e, 1, false));
        QCOMPARE(m_e.cargasConcentradas[0].X, 1.0F / 3.0F);
        QCOMPARE(m_e.cargasConcentradas[0].Y, 2.125F);
        QCOMPARE(m_e.cargasConcentradas[0].P, 0.005F);
    }

    // The horizontal load of janbu: same dialog and caption, the horizontal figure, the values
    // go to the horizontal load; English captions.
    void cargaHorizontal() {
        m_e.cargasHorizontales.push_back({1.0F, 2.0F, 3.0F});
        m_e.cargasHorizontales.push_back({10.0F, 20.0F, 30.0F});
        AlAbrir(QStringLiteral("FrmP"), [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Concentrated Load"));
            QCOMPARE(Modo(d), QStringLiteral("Modify"));
            QCOMPARE(Campo(d, "Text1")->text(), QStringLiteral("30.00"));
            QCOMPARE(d->findChild<Figura*>()->tipo(), Figura::Tipo::CargaHorizontal);
            Capturar(d, QStringLiteral("FrmP_horizontal_en"));
            Escribir(d, "Text1", QStringLiteral("4.25"));
            Pulsar(d, "cmdAceptar");
        });
        QVERIFY(EditarCargaHorizontal(contexto(true, Programa::Janbu), m_e, 2, false));
        QCOMPARE(m_e.cargasHorizontales[1].H, 4.25F);
        QCOMPARE(m_e.cargasHorizontales[1].X, 10.0F);
        QCOMPARE(m_e.cargasHorizontales[0].H, 3.0F);
        QVERIFY(m_e.cargasConcentradas.empty());
    }

    void entradasMalas_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("rechazado");
        QTest::addColumn<float>("esperado");
        QTest::newRow("1e40") << QStringLiteral("1e40") << true << 0.0F;
        QTest::newRow("300 digitos") << QString(300, QLatin1Char('9')) << true << 0.0F;
        QTest::newRow("-300 digitos") << QStringLiteral("-") + QString(300, QLatin1Char('7'))
                                      << true << 0.0F;
        QTest::newRow("-0") << QStringLiteral("-0") << false << 0.0F;
        QTest::newRow("nan") << QStringLiteral("nan") << false << 0.0F;
        QTest::newRow("inf") << QStringLiteral("inf") << false << 0.0F;
        QTest::newRow("vacio") << QString() << false << 0.0F;
        QTest::newRow("letras") << QStringLiteral("abc") << false << 0.0F;
        QTest::newRow("coma") << QStringLiteral("1,5") << false << 0.0F;
        QTest::newRow("diminuto") << QStringLiteral("1e-60") << false << 0.0F;
        QTest::newRow("exponente") << QStringLiteral("2.5E2") << false << 250.0F;
        QTest::newRow("blancos") << QStringLiteral("  7.5 ") << false << 7.5F;
        QTest::newRow("maximo") << QStringLiteral("-1e9") << false << -1e9F;
        QTest::newRow("sobre el maximo") << QStringLiteral("1.01e9") << true << 0.0F;
        QTest::newRow("mayor single") << QStringLiteral("3.4e38") << true << 0.0F;
    }

    // Each bad number is refused with a message (the dialog stays open with the typed text
    // selected) or read as a finite number; never a NaN, an infinity or a negative zero.
    void entradasMalas() {
        QFETCH(QString, texto);
        QFETCH(bool, rechazado);
        QFETCH(float, esperado);
        m_e.cargasConcentradas.push_back({1.0F, 1.0F, 5.0F});
        AlAbrir(QStringLiteral("FrmP"), [&](QDialog* d) {
            Escribir(d, "Text1", texto);
            Pulsar(d, "cmdAceptar");
            QCOMPARE(d->isVisible(), rechazado);
            if (rechazado) {
                QVERIFY(m_avisos.mensajes.last().startsWith(QStringLiteral("El número es demasiado grande")));
                QCOMPARE(Campo(d, "Text1")->text(), texto);
                QCOMPARE(Campo(d, "Text1")->selectedText(), texto);
                QTRY_COMPARE(d->focusWidget(), static_cast<QWidget*>(Campo(d, "Text1")));
                // Corrected, it is accepted.
                Escribir(d, "Text1", QStringLiteral("6"));
                Pulsar(d, "cmdAceptar");
                QVERIFY(!d->isVisible());
            }
        });
        QVERIFY(EditarCargaConcentrada(contexto(), m_e, 1, false));
        const float p = m_e.cargasConcentradas[0].P;
        QVERIFY(std::isfinite(p));
        QVERIFY(!std::signbit(p) || p < 0.0F);
        QCOMPARE(p, rechazado ? 6.0F : esperado);
    }

    // Strip load: a width of 0 is refused with its message, keeping every typed value; a load
    // of value 0 is accepted.
    void cargaDistribuida() {
        m_e.cargasDistribuidas.push_back({3.0F, 4.0F, 0.0F, 0.0F});
        int intentos = 0;
        AlAbrir(QStringLiteral("FrmQ"), [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Carga Distribuida"));
            Capturar(d, QStringLiteral("FrmQ"));
            Escribir(d, "Text1", QStringLiteral("0"));
            Escribir(d, "Text2", QStringLiteral("8"));
            Pulsar(d, "cmdAceptar");
            ++intentos;
            QVERIFY(d->isVisible());
            QCOMPARE(m_avisos.mensajes.last(),
                     QStringLiteral("Debe especificar un ancho para la Carga Distribuida"));
            QCOMPARE(Campo(d, "Text2")->text(), QStringLiteral("8"));
            QTRY_COMPARE(d->focusWidget(), static_cast<QWidget*>(Campo(d, "Text4")));
            Escribir(d, "Text4", QStringLiteral("-1"));
            Pulsar(d, "cmdAceptar");
            ++intentos;
            QVERIFY(d->isVisible());
            Escribir(d, "Text4", QStringLiteral("2.5"));
            Pulsar(d, "cmdAceptar");
            QVERIFY(!d->isVisible());
        });
        QVERIFY(EditarCargaDistribuida(contexto(), m_e, 1, true));
        QCOMPARE(intentos, 2);
        const CargaDistribuida& q = m_e.cargasDistribuidas[0];
        QCOMPARE(q.q, 0.0F);
        QCOMPARE(q.X, 8.0F);
        QCOMPARE(q.Y, 4.0F);
        QCOMPARE(q.Ancho, 2.5F);
        QCOMPARE(m_avisos.mensajes.size(), 2);
    }

    // Geotextile layer: elevation 0 and length 0 refused with their messages and the title;
    // a new layer is sorted by elevation, an edited one is not.
    void capaGeotextil() {
        m_e.capasGeotextil.push_back({2.0F, 10.0F, 1.0F});
        m_e.capasGeotextil.push_back({5.0F, 12.0F, 3.0F});
        m_e.capasGeotextil.push_back({3.0F, 0.0F, 0.0F});  // new, at the clicked elevation
        AlAbrir(QStringLiteral("FrmG"), [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Capa de Geotextil"));
            QCOMPARE(Modo(d), QStringLiteral("Insertar Nuevo"));
            Capturar(d, QStringLiteral("FrmG"));
            Escribir(d, "Text1", QStringLiteral("0"));
            Pulsar(d, "cmdAceptar");
            QVERIFY(d->isVisible());
            QCOMPARE(m_avisos.mensajes.last(),
                     QStringLiteral("Debe indicar una ordenada para la capa de Geotextil"));
            QCOMPARE(m_avisos.titulos.last(), QStringLiteral("Capa de Geotextil"));
            Escribir(d, "Text1", QStringLiteral("3.5"));
            Pulsar(d, "cmdAceptar");
            QVERIFY(d->isVisible());
            QCOMPARE(m_avisos.mensajes.last(),
                     QStringLiteral("Debe indicar una longitud para la capa de Geotextil"));
            Escribir(d, "Text2", QStringLiteral("8"));
            Pulsar(d, "cmdAceptar");
        });
        int donde = 0;
        QVERIFY(EditarCapaGeotextil(contexto(), m_e, 3, true, &donde));
        QCOMPARE(donde, 2);
        QCOMPARE(m_e.capasGeotextil.size(), std::size_t{3});
        QCOMPARE(m_e.capasGeotextil[0].Y, 2.0F);
        QCOMPARE(m_e.capasGeotextil[1].Y, 3.5F);
        QCOMPARE(m_e.capasGeotextil[1].L, 8.0F);
        QCOMPARE(m_e.capasGeotextil[2].Y, 5.0F);
        QCOMPARE(m_e.capasGeotextil[2].L, 12.0F);
        QCOMPARE(m_e.capasGeotextil[2].X0, 3.0F);

        // Editing the lowest layer up above the others leaves the order as it is.
        AlAbrir(QStringLiteral("FrmG"), [&](QDialog* d) {
            Escribir(d, "Text1", QStringLiteral("9"));
            Pulsar(d, "cmdAceptar");
        });
        QVERIFY(EditarCapaGeotextil(contexto(), m_e, 1, false, &donde));
        QCOMPARE(donde, 1);
        QCOMPARE(m_e.capasGeotextil[0].Y, 9.0F);
        QCOMPARE(m_e.capasGeotextil[0].L, 10.0F);
    }

    // English refusal of the layer dialog.
    void capaGeotextilIngles() {
        m_e.capasGeotextil.push_back({0.0F, 0.0F, 0.0F});
        AlAbrir(QStringLiteral("FrmG"), [&](QDialog* d) {
            QCOMPARE(Modo(d), QStringLiteral("Insert New"));
            Pulsar(d, "cmdAceptar");
            QCOMPARE(m_avisos.mensajes.last(),
                     QStringLiteral("Vertical Coordinate for the Geotextile Layer must be greater than zero"));
            QCOMPARE(m_avisos.titulos.last(), QStringLiteral("Geotextile Layer"));
            Pulsar(d, "cmdCancelar");
        });
        QVERIFY(!EditarCapaGeotextil(contexto(true), m_e, 1, true));
        QCOMPARE(m_e.capasGeotextil[0].Y, 0.0F);
    }

    // Soil properties: the caption of layer 0 and of an interface, Enter keeps the typed values,
    // the flag is set and the study marked modified even when nothing changed.
    void propiedadesSuelo() {
        QVERIFY(m_e.agregarInterface("ARCILLA"));
        AlAbrir(QStringLiteral("PropsFrm"), [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Propiedades de la Superficie"));
            Capturar(d, QStringLiteral("PropsFrm"));
            Escribir(d, "Text1_0", QStringLiteral("1.8"));
            Escribir(d, "Text1_1", QStringLiteral("2.5"));
            Escribir(d, "Text1_2", QStringLiteral("30"));
            // Clicking a label moves the focus to its field.
            QTest::mouseClick(d->findChild<QLabel*>(QStringLiteral("lblText1_1")), Qt::LeftButton);
            QTRY_COMPARE(d->focusWidget(), static_cast<QWidget*>(Campo(d, "Text1_1")));
            QTest::keyClick(Campo(d, "Text1_1"), Qt::Key_Return);
            QVERIFY(!d->isVisible());
        });
        QVERIFY(EditarPropiedadesSuelo(contexto(), m_e, 0));
        QCOMPARE(m_e.suelos[0].PesoEspecifico, 1.8F);
        QCOMPARE(m_e.suelos[0].Cohesion, 2.5F);
        QCOMPARE(m_e.suelos[0].AnguloFriccion, 30.0F);
        QCOMPARE(m_e.suelos[0].PropiedadesDadas, std::int16_t{-1});
        QVERIFY(m_modificado);

        AlAbrir(QStringLiteral("PropsFrm"), [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Soil Properties: ARCILLA"));
            QCOMPARE(Campo(d, "Text1_0")->text(), QStringLiteral("0"));
            QTest::keyClick(d, Qt::Key_Return);
        });
        m_modificado = false;
        QVERIFY(EditarPropiedadesSuelo(contexto(true), m_e, 1));
        QCOMPARE(m_e.suelos[1].PropiedadesDadas, std::int16_t{-1});
        QVERIFY(m_modificado);
        QVERIFY(!EditarPropiedadesSuelo(contexto(), m_e, 2));  // no such layer
    }

    // The first-use opening: cancelled, the flag stays false and it opens again; accepted, it
    // does not open any more.
    void propiedadesPrimeraVez() {
        int abiertos = 0;
        AlAbrir(QStringLiteral("PropsFrm"), [&](QDialog* d) {
            ++abiertos;
            Escribir(d, "Text1_0", QStringLiteral("2"));
            Pulsar(d, "cmdCancelar");
        });
        QVERIFY(!PropiedadesPrimeraVez(contexto(), m_e, 0));
        QCOMPARE(abiertos, 1);
        QCOMPARE(m_e.suelos[0].PropiedadesDadas, std::int16_t{0});
        QCOMPARE(m_e.suelos[0].PesoEspecifico, 0.0F);
        QVERIFY(!m_modificado);

        AlAbrir(QStringLiteral("PropsFrm"), [&](QDialog* d) {
            ++abiertos;
            Escribir(d, "Text1_0", QStringLiteral("2"));
            Pulsar(d, "cmdAceptar");
        });
        QVERIFY(PropiedadesPrimeraVez(contexto(), m_e, 0));
        QCOMPARE(abiertos, 2);
        QCOMPARE(m_e.suelos[0].PesoEspecifico, 2.0F);
        QVERIFY(!PropiedadesPrimeraVez(contexto(), m_e, 0));  // no dialog: would hang otherwise
        QCOMPARE(abiertos, 2);
    }

    // Reservoir: a negative level and a weight of 0 are refused with their messages and the
    // title; 0 and 1 are accepted and, unchanged, do not mark the study modified.
    void embalse() {
        AlAbrir(QStringLiteral("Embalse"), [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Cota del Nivel de Embalse"));
            QCOMPARE(Campo(d, "Text1")->text(), QStringLiteral(" 0"));
            QCOMPARE(Campo(d, "Text2")->text(), QStringLiteral(" 1"));
            Capturar(d, QStringLiteral("Embalse"));
            QTest::keyClick(d, Qt::Key_Return);
        });
        QVERIFY(EditarEmbalse(contexto(), m_e));
        QVERIFY(!m_modificado);

        AlAbrir(QStringLiteral("Embalse"), [&](QDialog* d) {
            Escribir(d, "Text1", QStringLiteral("-1"));
            Escribir(d, "Text2", QStringLiteral("1.05"));
            Pulsar(d, "cmdAceptar");
            QCOMPARE(m_avisos.mensajes.last(),
                     QStringLiteral("Debe indicar una cota mayor o igual que cero para el nivel de embalse"));
            QCOMPARE(m_avisos.titulos.last(), QStringLiteral("Cota de Embalse"));
            Escribir(d, "Text1", QStringLiteral("12"));
            Escribir(d, "Text2", QStringLiteral("0"));
            Pulsar(d, "cmdAceptar");
            QCOMPARE(m_avisos.mensajes.last(),
                     QStringLiteral("Debe indicar un peso específico válido para el fluido"));
            QVERIFY(d->isVisible());
            QCOMPARE(Campo(d, "Text1")->text(), QStringLiteral("12"));
            Escribir(d, "Text2", QStringLiteral("1.05"));
            Pulsar(d, "cmdAceptar");
        });
        QVERIFY(EditarEmbalse(contexto(), m_e));
        QCOMPARE(m_e.nivelEmbalse, 12.0F);
        QCOMPARE(m_e.pesoEspecificoFluido, 1.05F);
        QVERIFY(m_modificado);
    }

    // Seismic coefficient: the leading number of the answer ("15%" is 15, a letter first is
    // 0), a too large number asked again, Cancel keeps the value.
    void sismo() {
        m_avisos.entradas = {QStringLiteral("15%")};
        QVERIFY(EditarSismo(contexto(), m_e));
        QCOMPARE(m_e.aceleracionHorizontal, 15.0F);
        QVERIFY(m_modificado);
        QCOMPARE(m_avisos.mensajes.last(),
                 QStringLiteral("Introduzca el Porcentaje (0-100) de Gravedad\nTomado como Aceleración Horizontal"));

        m_avisos.entradas = {QStringLiteral("1e40"), QStringLiteral("2e9"), QStringLiteral(" -2.5e1 g")};
        QVERIFY(EditarSismo(contexto(), m_e));
        QCOMPARE(m_e.aceleracionHorizontal, -25.0F);
        QCOMPARE(m_avisos.mensajes.filter(QStringLiteral("demasiado grande")).size(), 2);

        m_avisos.entradas = {};
        m_modificado = false;
        QVERIFY(!EditarSismo(contexto(), m_e));  // cancelled
        QCOMPARE(m_e.aceleracionHorizontal, -25.0F);
        QVERIFY(!m_modificado);

        m_avisos.entradas = {QStringLiteral("g15")};
        QVERIFY(EditarSismo(contexto(), m_e));
        QCOMPARE(m_e.aceleracionHorizontal, 0.0F);
        QVERIFY(!std::signbit(m_e.aceleracionHorizontal));
        m_avisos.entradas = {QStringLiteral("-0")};
        QVERIFY(EditarSismo(contexto(), m_e));
        QVERIFY(!std::signbit(m_e.aceleracionHorizontal));
    }

    // Slice width: 0, an empty or a non-numeric answer and Cancel keep the width; -2 is stored;
    // a too large number is asked again.
    void anchoDovela() {
        const struct {
            const char* respuesta;
            bool guardado;
            float ancho;
        } casos[] = {{"abc", false, 1.0F},  {"", false, 1.0F},     {"0", false, 1.0F},
                     {"-2", true, -2.0F},   {"2.5", true, 2.5F},   {"nan", false, 2.5F},
                     {"-0", false, 2.5F},   {"1e-50", false, 2.5F}};
        for (const auto& c : casos) {
            m_modificado = false;
            m_avisos.entradas = {QString::fromUtf8(c.respuesta)};
            QCOMPARE(EditarAnchoDovela(contexto(), m_e), c.guardado);
            QCOMPARE(m_e.anchoDovela, c.ancho);
            QCOMPARE(m_modificado, c.guardado);
        }
        m_avisos.entradas = {QString(300, QLatin1Char('4')), QStringLiteral("3")};
        QVERIFY(EditarAnchoDovela(contexto(), m_e));
        QCOMPARE(m_e.anchoDovela, 3.0F);
        QCOMPARE(m_avisos.mensajes.filter(QStringLiteral("demasiado grande")).size(), 1);
        m_avisos.entradas = {};
        QVERIFY(!EditarAnchoDovela(contexto(), m_e));
        QCOMPARE(m_e.anchoDovela, 3.0F);
    }

    // The type list: seeded from the shipped list on first use; adding a type refuses an empty
    // description and a tension of 0; "&Cancelar" keeps the new type in the file and leaves the
    // study's type; "&Aplicar" chooses the selected type.
    void tiposGeotextil() {
        const QString dir = m_tmp.filePath(QStringLiteral("tipos"));
        const QString archivo = dir + QStringLiteral("/GEOTEXT.DAT");
        const ListaGeotextiles enviada = LeerGeotextiles(TALUD_DATA "/GEOTEXT.DAT");
        QVERIFY(enviada.completa);
        QVERIFY(enviada.tipos.size() >= 8);

        AlAbrir(QStringLiteral("FrmGeotex"), [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Refuerzo Geotextil"));
            auto* lista = d->findChild<QListWidget*>(QStringLiteral("List1"));
            QCOMPARE(lista->count(), static_cast<int>(enviada.tipos.size()));
            QCOMPARE(lista->currentRow(), 0);
            Capturar(d, QStringLiteral("FrmGeotex"));
            AlAbrir(QStringLiteral("FrmAgrega"), [&](QDialog* a) {
                QCOMPARE(a->windowTitle(), QStringLiteral("Agregar Geotextil a la Lista"));
                Capturar(a, QStringLiteral("FrmAgrega"));
                Escribir(a, "Text1_1", QStringLiteral("7"));
                Pulsar(a, "cmdAceptar");
                QCOMPARE(m_avisos.mensajes.last(),
                         QStringLiteral("Debe Introducir una Descripción del Geotextil"));
                Escribir(a, "Text1_0", QStringLiteral("  Malla de prueba  "));
                Escribir(a, "Text1_1", QStringLiteral("0"));
                Pulsar(a, "cmdAceptar");
                QCOMPARE(m_avisos.mensajes.last(),
                         QStringLiteral("Debe Introducir la Tensión Ultima del Geotextil"));
                QVERIFY(a->isVisible());
                Escribir(a, "Text1_1", QStringLiteral("7.5"));
                Pulsar(a, "cmdAceptar");
                QVERIFY(!a->isVisible());
            });
            Pulsar(d, "cmdAgregar");
            QCOMPARE(lista->count(), static_cast<int>(enviada.tipos.size()) + 1);
            QCOMPARE(lista->item(lista->count() - 1)->text(),
                     QStringLiteral("Malla de prueba [ 7.5 T/m]"));
            Pulsar(d, "cmdCancelar");
        });
        QVERIFY(!EditarTipoGeotextil(contexto(), m_e, dir));
        QCOMPARE(m_e.geotextil, Geotextil{});
        QVERIFY(!m_modificado);
        ListaGeotextiles escrita = LeerGeotextiles(archivo.toStdString());
        QVERIFY(escrita.completa);
        QCOMPARE(escrita.tipos.size(), enviada.tipos.size() + 1);
        QCOMPARE(escrita.tipos.back(), (Geotextil{"Malla de prueba", 7.5F}));

        // Delete with nothing selected beeps; delete the first, apply the new first one.
        AlAbrir(QStringLiteral("FrmGeotex"), [&](QDialog* d) {
            auto* lista = d->findChild<QListWidget*>(QStringLiteral("List1"));
            Pulsar(d, "cmdEliminar");
            QCOMPARE(lista->count(), static_cast<int>(enviada.tipos.size()));
            Pulsar(d, "cmdEliminar");  // nothing selected now
            QCOMPARE(m_avisos.beeps, 1);
            Pulsar(d, "cmdAplicar");
            QCOMPARE(m_avisos.mensajes.last(), QStringLiteral("Debe Elegir un Geotextil"));
            QVERIFY(d->isVisible());
            lista->setCurrentRow(0);
            Pulsar(d, "cmdAplicar");
            QVERIFY(!d->isVisible());
        });
        QVERIFY(EditarTipoGeotextil(contexto(), m_e, dir));
        QCOMPARE(m_e.geotextil, enviada.tipos[1]);
        QVERIFY(m_modificado);
        escrita = LeerGeotextiles(archivo.toStdString());
        QCOMPARE(escrita.tipos.size(), enviada.tipos.size());
        QCOMPARE(escrita.tipos.front(), enviada.tipos[1]);

        // "&Sin Geotextil" empties the study's type.
        AlAbrir(QStringLiteral("FrmGeotex"), [&](QDialog* d) { Pulsar(d, "cmdSinGeotextil"); });
        QVERIFY(EditarTipoGeotextil(contexto(), m_e, dir));
        QCOMPARE(m_e.geotextil, Geotextil{});
    }

    // A damaged list file: the bad line is skipped and the types after it are read too; the
    // warning says so. Closing without a change (Esc) leaves the file as it was; a change writes
    // the list whole and keeps the original beside it; English captions.
    void archivoGeotextilDanado() {
        const QString dir = m_tmp.filePath(QStringLiteral("danado"));
        QDir().mkpath(dir);
        const QString archivo = dir + QStringLiteral("/GEOTEXT.DAT");
        const QByteArray original("Malla A\r\n4\r\nMalla B\r\n\x00\x01\x02garbage\r\nMalla C\r\n9\r\n", 45);
        QFile f(archivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(original);
        f.close();
        AlAbrir(QStringLiteral("FrmGeotex"), [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Geotextile Types"));
            QCOMPARE(d->findChild<QPushButton*>(QStringLiteral("cmdCancelar"))->text(),
                     QStringLiteral("&Cancelar"));
            auto* lista = d->findChild<QListWidget*>(QStringLiteral("List1"));
            QCOMPARE(lista->count(), 2);
            QCOMPARE(lista->item(0)->text(), QStringLiteral("Malla A[ 4]"));
            QCOMPARE(lista->item(1)->text(), QStringLiteral("Malla C[ 9]"));
            Capturar(d, QStringLiteral("FrmGeotex_en"));
            QTest::keyClick(d, Qt::Key_Escape);
            QVERIFY(!d->isVisible());
        });
        QVERIFY(!EditarTipoGeotextil(contexto(true), m_e, dir));
        QVERIFY(m_avisos.mensajes.first().contains(QStringLiteral("line 3")));
        QVERIFY(m_avisos.mensajes.first().contains(QStringLiteral("GEOTEXT.DAT.bak")));
        {
            QFile g(archivo);
            QVERIFY(g.open(QIODevice::ReadOnly));
            QCOMPARE(g.readAll(), original);
        }
        QVERIFY(!QFile::exists(archivo + QStringLiteral(".bak")));

        // Deleting a type writes the rest and keeps the damaged original as the backup.
        AlAbrir(QStringLiteral("FrmGeotex"), [&](QDialog* d) {
            auto* lista = d->findChild<QListWidget*>(QStringLiteral("List1"));
            lista->setCurrentRow(0);
            Pulsar(d, "cmdEliminar");
            QCOMPARE(lista->count(), 1);
            lista->setCurrentRow(0);
            Pulsar(d, "cmdAplicar");
            QVERIFY(!d->isVisible());
        });
        QVERIFY(EditarTipoGeotextil(contexto(true), m_e, dir));
        QCOMPARE(m_e.geotextil, (Geotextil{"Malla C", 9.0F}));
        QFile g(archivo);
        QVERIFY(g.open(QIODevice::ReadOnly));
        QCOMPARE(g.readAll(), QByteArray("Malla C\r\n9\r\n"));
        QFile bak(archivo + QStringLiteral(".bak"));
        QVERIFY(bak.open(QIODevice::ReadOnly));
        QCOMPARE(bak.readAll(), original);
    }

    // Esc closes every data dialog of the window as "&Cancelar" does: with a value typed, the
    // study is left as it was, not marked modified, and "&Deshacer" stays grey. Each dialog opens
    // as the user opens it: the menu items, and a click with the tool of a load or a layer.
    void escComoCancelar_data() {
        QTest::addColumn<int>("programa");
        QTest::addColumn<QString>("orden");   // a menu item
        QTest::addColumn<bool>("clic");       // the item chooses a tool: then a click on the drawing
        QTest::addColumn<QString>("dialogo");
        QTest::addColumn<QString>("boton");   // Esc, or the cancel button's name
        const auto filas = [](const char* nombre, Programa p, const char* orden, bool clic, const char* dialogo,
                              const char* cancelar = "cmdCancelar") {
            for (const char* boton : {"Esc", cancelar}) {
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QString::fromLatin1(nombre),
                                                                     QString::fromLatin1(boton))))
                    << static_cast<int>(p) << QString::fromLatin1(orden) << clic << QString::fromLatin1(dialogo)
                    << QString::fromLatin1(boton);
            }
        };
        filas("suelo de la superficie", Programa::Bishop, "mnuProps0", false, "PropsFrm");
        filas("suelo de una interfaz", Programa::Janbu, "mnuProps1", false, "PropsFrm");
        filas("ejes", Programa::Bishop, "mnuEditarEjes", false, "EjesFrm");
        filas("embalse", Programa::Janbu, "mnuCotaEmbalse", false, "Embalse");
        filas("carga concentrada", Programa::Bishop, "mnuEditarP", true, "FrmP");
        filas("carga distribuida", Programa::Janbu, "mnuEditarQ", true, "FrmQ");
        filas("carga horizontal", Programa::Janbu, "mnuEditarH", true, "FrmP");
        filas("capa de geotextil", Programa::Bishop, "mnuEditarGeotextil", true, "FrmG");
        filas("titulos", Programa::Janbu, "mnuTitulos", false, "FrmTitus", "Cancelar");
    }

    void escComoCancelar() {
        QFETCH(int, programa);
        QFETCH(QString, orden);
        QFETCH(bool, clic);
        QFETCH(QString, dialogo);
        QFETCH(QString, boton);
        const auto prog = static_cast<Programa>(programa);
        QTemporaryDir usuario;
        VentanaPrincipal w(prog, false, usuario.path(), std::make_unique<AvisosGuion>());
        w.resize(900, 650);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.Abrir(QStringLiteral(TALUD_DATA "/examples/ejemplo.KSL")));
        QVERIFY(!w.Modificado());
        auto* deshacer = w.findChild<QAction*>(QStringLiteral("mnuDeshacer"));
        QVERIFY(deshacer != nullptr && !deshacer->isEnabled());
        const Estudio antes = w.estudio();

        bool visto = false;
        AlAbrir(dialogo, [&](QDialog* d) {
            visto = true;
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            QTRY_VERIFY(QApplication::focusWidget() != nullptr && d->isAncestorOf(QApplication::focusWidget()));
            QWidget* campo = QApplication::focusWidget();
            QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(campo, QStringLiteral("7.25"));
            if (boton == QLatin1String("Esc")) {
                QTest::keyClick(campo, Qt::Key_Escape);
            } else {
                Pulsar(d, qPrintable(boton));
            }
            QVERIFY(!d->isVisible());
        });
        // The soil submenu lists the layers as it opens.
        emit w.findChild<QMenu*>(QStringLiteral("mnuPropiedades"))->aboutToShow();
        auto* accion = w.findChild<QAction*>(orden);
        QVERIFY(accion != nullptr);
        accion->trigger();
        if (clic) {
            // A click in an empty place of the drawing with the tool of the load or layer.
            Lienzo* l = w.lienzo();
            const QPoint clic = l->mapTo(&w, l->vista().aPixel(8.0, 30.0).toPoint());
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, clic);
        }
        QVERIFY2(visto, qPrintable(dialogo + QStringLiteral(" did not open")));
        QTest::qWait(20);
        QVERIFY(Historial::iguales(w.estudio(), antes));
        QVERIFY(!w.Modificado());
        QVERIFY(!deshacer->isEnabled());
    }

    // The menu items of "&Editar" open the dialogs on the window's study; the soil properties
    // submenu lists the surface and every interface by name.
    void menusDeLaVentana() {
        QTemporaryDir usuario;
        auto guion = std::make_unique<AvisosGuion>();
        AvisosGuion* avisos = guion.get();
        VentanaPrincipal w(Programa::Bishop, false, usuario.path(), std::move(guion));
        w.show();
        const auto accion = [&](const char* n) {
            return w.findChild<QAction*>(QString::fromLatin1(n));
        };
        QVERIFY(accion("mnuEditarAnchoDovela") != nullptr);
        QCOMPARE(accion("mnuEditarAnchoDovela")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
        QCOMPARE(accion("mnuEditarAcelerH")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        QCOMPARE(accion("mnuCotaEmbalse")->text(), QStringLiteral("Cota de Embalse"));
        QCOMPARE(accion("mnuTipoGeotextil")->text(), QStringLiteral("Tipo Geotextil"));

        avisos->entradas = {QStringLiteral("0.5")};
        accion("mnuEditarAnchoDovela")->trigger();
        QCOMPARE(w.estudio().anchoDovela, 0.5F);
        QVERIFY(w.Modificado());
        avisos->entradas = {QStringLiteral("12")};
        accion("mnuEditarAcelerH")->trigger();
        QCOMPARE(w.estudio().aceleracionHorizontal, 12.0F);

        AlAbrir(QStringLiteral("Embalse"), [&](QDialog* d) {
            Escribir(d, "Text1", QStringLiteral("4"));
            Pulsar(d, "cmdAceptar");
        });
        accion("mnuCotaEmbalse")->trigger();
        QCOMPARE(w.estudio().nivelEmbalse, 4.0F);

        AlAbrir(QStringLiteral("FrmGeotex"), [&](QDialog* d) { Pulsar(d, "cmdAplicar"); });
        accion("mnuTipoGeotextil")->trigger();
        QVERIFY(w.estudio().geotextil.TensionUltima > 0.0F);
        QVERIFY(QFile::exists(usuario.filePath(QStringLiteral("GEOTEXT.DAT"))));

        QVERIFY(w.estudio().agregarInterface("ARENA"));
        auto* props = w.findChild<QMenu*>(QStringLiteral("mnuPropiedades"));
        QVERIFY(props != nullptr);
        QCOMPARE(props->title(), QStringLiteral("&Propiedades de los Suelos"));
        emit props->aboutToShow();
        QCOMPARE(props->actions().size(), 2);
        QCOMPARE(props->actions()[0]->text(), QStringLiteral("Superficie"));
        QCOMPARE(props->actions()[1]->text(), QStringLiteral("ARENA"));
        AlAbrir(QStringLiteral("PropsFrm"), [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Propiedades de Suelo: ARENA"));
            Escribir(d, "Text1_2", QStringLiteral("28"));
            Pulsar(d, "cmdAceptar");
        });
        props->actions()[1]->trigger();
        QCOMPARE(w.estudio().suelos[1].AnguloFriccion, 28.0F);
        QCOMPARE(w.estudio().suelos[1].PropiedadesDadas, std::int16_t{-1});

        // janbu: no shortcut on the seismic item.
        VentanaPrincipal j(Programa::Janbu, false, usuario.path(), std::make_unique<AvisosGuion>());
        QVERIFY(j.findChild<QAction*>(QStringLiteral("mnuEditarAcelerH"))->shortcut().isEmpty());
    }
};

QTEST_MAIN(DialogosDatosTest)
#include "dialogos_datos_test.moc"
