// Editing in use, with real clicks and keys on the real widgets: janbu's double click on a
// vertex of the failure polyline shows what "Factor de Seguridad" shows; the labels of the
// coordinate and text dialogs move the focus to their fields; the reinforcement-type list shows
// loaded and added types as the list of types has them, and the messages of the strip-load and
// reinforcement dialogs carry no icon; a bishop study saved with a later first point computes
// again when reopened; the window takes the screen and its palette keeps clear of the axes box.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include "avisos_guion.h"
#include "canvas/herramientas.h"
#include "canvas/lienzo.h"
#include "canvas/paleta.h"
#include "dialogs/coordenadas.h"
#include "dialogs/geotextil_frm.h"
#include "geometry/geometria.h"
#include "model/archivo.h"
#include "modal_guion.h"
#include "shell/ventana_principal.h"

using namespace talud;
using namespace talud::gui;

namespace {

// The scripted answers, with the icon of every message shown.
class AvisosIconos : public AvisosGuion {
  public:
    QList<Icono> iconos;
    Respuesta mensaje(const QString& texto, const QString& titulo, Icono icono, Botones botones,
                      bool beep) override {
        iconos << icono;
        return AvisosGuion::mensaje(texto, titulo, icono, botones, beep);
    }
};

struct Ventana {
    AvisosIconos* avisos = nullptr;
    std::unique_ptr<VentanaPrincipal> w;
    [[nodiscard]] Estudio& e() const { return w->estudio(); }
    [[nodiscard]] Lienzo* lienzo() const { return w->lienzo(); }
};

Ventana Crear(Programa prog, const QString& dirUsuario) {
    Ventana v;
    auto a = std::make_unique<AvisosIconos>();
    v.avisos = a.get();
    v.w = std::make_unique<VentanaPrincipal>(prog, false, dirUsuario, std::move(a));
    v.w->resize(900, 650);
    v.w->show();
    if (!QTest::qWaitForWindowActive(v.w.get())) {
        qWarning("the main window did not become active");
    }
    return v;
}

Polilinea Linea(std::initializer_list<Punto> p) {
    Polilinea l;
    for (const Punto& q : p) {
        l.agregar(q);
    }
    return l;
}

// The slope of the failure-surface cases: a toe at 20 m, a slope to a crest rising to the right.
Estudio Talud() {
    Estudio e;
    e.Reiniciar();
    e.ejes = Ejes{0, 0, 60, 60, 5, 5, 0.33F};
    e.superficie = Linea({{0, 20}, {20, 20}, {35, 30}, {60, 50}});
    e.suelos[0] = Suelo{"Superficie", 1.8F, 1, 25, -1};
    return e;
}

// A click (or double click) as the window system delivers it, at world point (X, Y).
QPoint EnVentana(const Ventana& v, double X, double Y) {
    return v.lienzo()->mapTo(v.w.get(), v.lienzo()->vista().aPixel(X, Y).toPoint());
}

// The label whose buddy is `campo`.
QLabel* EtiquetaDe(QWidget* d, const QWidget* campo) {
    for (QLabel* l : d->findChildren<QLabel*>()) {
        if (l->buddy() == campo) {
            return l;
        }
    }
    return nullptr;
}

} // namespace

class EdicionVentanaTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_tmp;

  private slots:
    void init() { LimpiarGuion(); }
    void cleanup() { LimpiarGuion(); }

    // janbu: with the failure-surface tool, a double click on a selected vertex shows what
    // Ctrl+K shows: the panel with the same factor, the slices, the same picture.
    void dobleClicJanbu() {
        Estudio e = Talud();
        // A base that turns by at most 20 degrees at a vertex, whose factor agrees with complete
        // equilibrium and is shown.
        e.superficies[0].linea =
            Linea({{15, 21}, {21, 19.5F}, {27, 19.5F}, {33, 21}, {39, 24.5F}, {45, 31.5F}, {50, 39}, {53, 46}});
        const QString archivo = m_tmp.filePath(QStringLiteral("poligonal.KSL"));
        QVERIFY(GrabarEstudio(archivo.toStdString(), e).ok);

        Ventana v = Crear(Programa::Janbu, m_tmp.filePath(QStringLiteral("u_doble")));
        QVERIFY(v.w->Abrir(archivo));
        QVERIFY(Enfocar(v.w.get()));
        Teclear(Qt::Key_K, Qt::ControlModifier);
        PanelFS* panel = v.lienzo()->panel();
        QVERIFY2(panel->isVisible(), qPrintable(v.avisos->mensajes.join(QLatin1Char('|'))));
        const QString texto = panel->texto();
        const std::size_t dovelas = v.lienzo()->calculo().dovelas.size();
        QVERIFY(dovelas > 10);
        QCOMPARE(v.w->herramienta(), 10);
        const QImage conTeclas = v.lienzo()->grab().toImage();

        Teclear(Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(v.w->herramienta(), 9);
        QVERIFY(!panel->isVisible());
        QWindow* ventana = v.w->windowHandle();
        QTest::mouseClick(ventana, Qt::LeftButton, {}, EnVentana(v, 27, 19.5));
        QCOMPARE(v.w->editor()->m_ed.seleccionado, 3);
        QTest::mouseDClick(ventana, Qt::LeftButton, {}, EnVentana(v, 27, 19.5));
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->texto(), texto);
        QCOMPARE(v.lienzo()->calculo().dovelas.size(), dovelas);
        QCOMPARE(v.w->herramienta(), 10);
        QCOMPARE(v.e().superficies[0].linea, e.superficies[0].linea);
        QCOMPARE(v.lienzo()->grab().toImage(), conTeclas);

        // With the ground surface's tool a double click on a vertex computes nothing.
        Teclear(Qt::Key_S, Qt::ControlModifier);
        QTest::mouseDClick(ventana, Qt::LeftButton, {}, EnVentana(v, 20, 20));
        QVERIFY(!panel->isVisible());
        QCOMPARE(v.w->herramienta(), 1);
        QCOMPARE(v.e().superficie, e.superficie);
    }

    void etiquetas_data() {
        QTest::addColumn<QString>("dialogo");
        for (const char* n : {"FrmXY", "FrmDelta", "FrmAngular", "FrmPendiente", "FrmTexto"}) {
            QTest::newRow(n) << QString::fromLatin1(n);
        }
    }

    // Clicking a field's label moves the focus to the field, with its text selected: what is
    // typed next replaces it.
    void etiquetas() {
        QFETCH(QString, dialogo);
        AvisosGuion avisos;
        Punto ref{12, 7};
        Texto nota{4, 5, "nota"};
        std::unique_ptr<QDialog> d;
        if (dialogo == QLatin1String("FrmTexto")) {
            d = std::make_unique<FrmTexto>(nota, 1, false, avisos, nullptr);
        } else {
            const TipoCoordenada tipo = dialogo == QLatin1String("FrmXY")       ? TipoCoordenada::Absoluta
                                        : dialogo == QLatin1String("FrmDelta")  ? TipoCoordenada::Delta
                                        : dialogo == QLatin1String("FrmAngular") ? TipoCoordenada::Angular
                                                                                : TipoCoordenada::Pendiente;
            d = std::make_unique<FrmCoordenadas>(tipo, ref, 0, false, avisos, nullptr);
        }
        QCOMPARE(d->objectName(), dialogo);
        d->show();
        QVERIFY(Enfocar(d.get()));
        QList<QLineEdit*> campos = d->findChildren<QLineEdit*>();
        QVERIFY(campos.size() >= 2);
        // From the last field to the first, so that each click moves the focus.
        std::reverse(campos.begin(), campos.end());
        int n = 0;
        for (QLineEdit* campo : campos) {
            QLabel* etiqueta = EtiquetaDe(d.get(), campo);
            QVERIFY2(etiqueta != nullptr, qPrintable(campo->objectName()));
            QTest::mouseClick(etiqueta, Qt::LeftButton);
            QTest::qWait(30);  // the field selects its text once it has the focus
            QVERIFY(QApplication::focusWidget() == campo);
            QCOMPARE(campo->selectedText(), campo->text());
            const QString tecleado = QString::number(33 + n++);
            TeclearTexto(tecleado);
            QCOMPARE(campo->text(), tecleado);
        }
    }

    // Shift+P, a click on "Y [m] ", 33 typed, Enter: the vertex rises to 33, its X stays.
    void etiquetaEnUso() {
        Ventana v = Crear(Programa::Bishop, m_tmp.filePath(QStringLiteral("u_etiqueta")));
        v.e() = Talud();
        QVERIFY(Enfocar(v.w.get()));
        Teclear(Qt::Key_S, Qt::ControlModifier);
        Teclear(Qt::Key_Home);
        AlAbrirDialogo(QStringLiteral("FrmXY"), [](QDialog* d) {
            QVERIFY(Enfocar(d));
            auto* y = d->findChild<QLineEdit*>(QStringLiteral("CoordTxt1"));
            QLabel* etiqueta = EtiquetaDe(d, y);
            QVERIFY(etiqueta != nullptr);
            QCOMPARE(etiqueta->text(), QStringLiteral("&Y [m] "));
            QTest::mouseClick(etiqueta, Qt::LeftButton);
            QTest::qWait(30);
            QVERIFY(QApplication::focusWidget() == y);
            QCOMPARE(y->selectedText(), y->text());
            TeclearTexto(QStringLiteral("33"));
            Teclear(Qt::Key_Return);
        });
        Teclear(Qt::Key_P, Qt::ShiftModifier);
        QCOMPARE(v.e().superficie.p[0], (Punto{0, 33}));
    }

    // Types read from the list file show as description + "[" + tension + "]"; a type just
    // added as description + " [" + tension + " T/m]"; read again, it shows as the others.
    void listaDeRefuerzos() {
        std::vector<Geotextil> lista{{"Geomalla GX-36", 3.6F}, {"Tejido T-120", 12.0F}};
        Geotextil tipo;
        AvisosGuion avisos;
        {
            FrmGeotex d(lista, tipo, false, avisos, nullptr);
            d.show();
            QVERIFY(Enfocar(&d));
            QCOMPARE(d.lista()->count(), 2);
            QCOMPARE(d.lista()->item(0)->text(), QStringLiteral("Geomalla GX-36[ 3.6]"));
            QCOMPARE(d.lista()->item(1)->text(), QStringLiteral("Tejido T-120[ 12]"));
            AlAbrirDialogo(QStringLiteral("FrmAgrega"), [](QDialog* a) {
                LlenarConTeclado(a, {{QStringLiteral("Text1_0"), QStringLiteral("Malla de prueba")},
                                     {QStringLiteral("Text1_1"), QStringLiteral("7.5")}});
                Teclear(Qt::Key_Return);
            });
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdAgregar")),
                              Qt::LeftButton);
            QCOMPARE(d.lista()->count(), 3);
            QCOMPARE(d.lista()->item(2)->text(), QStringLiteral("Malla de prueba [ 7.5 T/m]"));
        }
        QCOMPARE(lista.back(), (Geotextil{"Malla de prueba", 7.5F}));
        FrmGeotex otra(lista, tipo, false, avisos, nullptr);
        QCOMPARE(otra.lista()->item(2)->text(), QStringLiteral("Malla de prueba[ 7.5]"));
    }

    // The width message of the strip load, and the messages of the type list and of the dialog
    // that adds a type, have the OK button and no icon.
    void mensajesSinIcono() {
        Ventana v = Crear(Programa::Bishop, m_tmp.filePath(QStringLiteral("u_iconos")));
        v.e() = Talud();
        QVERIFY(Enfocar(v.w.get()));
        Teclear(Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(v.w->herramienta(), 5);
        bool abierto = false;
        bool lista = false;
        bool agrega = false;
        AlAbrirDialogo(QStringLiteral("FrmQ"), [&](QDialog* d) {
            abierto = true;
            LlenarConTeclado(d, {{QStringLiteral("Text1"), QStringLiteral("2")},
                                 {QStringLiteral("Text4"), QStringLiteral("0")}});
            Teclear(Qt::Key_Return);
            QVERIFY(d->isVisible());  // refused: the dialog stays
        });
        Teclear(Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(abierto);
        QCOMPARE(v.avisos->mensajes.last(),
                 QStringLiteral("Debe especificar un ancho para la Carga Distribuida"));
        QCOMPARE(v.avisos->iconos.last(), Icono::Ninguno);
        QVERIFY(v.e().cargasDistribuidas.empty());

        // The type list: Aplicar with nothing chosen, and the two refusals of "A&gregar".
        QDir().mkpath(m_tmp.filePath(QStringLiteral("u_iconos")));
        AlAbrirDialogo(QStringLiteral("FrmGeotex"), [&](QDialog* d) {
            lista = true;
            auto* l = d->findChild<QListWidget*>(QStringLiteral("List1"));
            l->setCurrentRow(-1);
            l->clearSelection();
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdAplicar")),
                              Qt::LeftButton);
            QCOMPARE(v.avisos->mensajes.last(), QStringLiteral("Debe Elegir un Geotextil"));
            QCOMPARE(v.avisos->iconos.last(), Icono::Ninguno);
            AlAbrirDialogo(QStringLiteral("FrmAgrega"), [&](QDialog* a) {
                agrega = true;
                QVERIFY(Enfocar(a));
                Teclear(Qt::Key_Return);
                QCOMPARE(v.avisos->mensajes.last(),
                         QStringLiteral("Debe Introducir una Descripción del Geotextil"));
                QCOMPARE(v.avisos->iconos.last(), Icono::Ninguno);
                LlenarConTeclado(a, {{QStringLiteral("Text1_0"), QStringLiteral("Malla")}});
                Teclear(Qt::Key_Return);
                QCOMPARE(v.avisos->mensajes.last(),
                         QStringLiteral("Debe Introducir la Tensión Ultima del Geotextil"));
                QCOMPARE(v.avisos->iconos.last(), Icono::Ninguno);
            });
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdAgregar")),
                              Qt::LeftButton);
        });
        v.w->findChild<QAction*>(QStringLiteral("mnuTipoGeotextil"))->trigger();
        QVERIFY(lista);
        QVERIFY(agrega);
    }

    void primerPuntoReabierto_data() {
        QTest::addColumn<int>("primero");
        QTest::addColumn<float>("xc");
        QTest::addColumn<float>("yc");
        // Centres for which the circle cuts the ground from the first point saved but from no
        // earlier one (checked below): through point 1, 2 and the last usable one, 3.
        QTest::newRow("first point 1") << 1 << 20.0F << 50.0F;
        QTest::newRow("first point 2") << 2 << 30.0F << 45.0F;
        QTest::newRow("first point 3, the last usable") << 3 << 40.0F << 45.0F;
    }

    // bishop: a study saved with its circle through a later ground point computes again when
    // reopened, with the same factor; the status line shows that first point.
    void primerPuntoReabierto() {
        QFETCH(int, primero);
        QFETCH(float, xc);
        QFETCH(float, yc);
        Estudio e = Talud();
        e.circulo = CirculoFalla{xc, yc, static_cast<std::int16_t>(primero)};
        QVERIFY(ArcoFalla(e));
        for (int i = 1; i < primero; ++i) {
            Estudio antes = e;
            antes.circulo.PrimerPunto = static_cast<std::int16_t>(i);
            QVERIFY2(!ArcoFalla(antes), qPrintable(QString::number(i)));
        }

        Ventana v = Crear(Programa::Bishop, m_tmp.filePath(QStringLiteral("u_primero%1").arg(primero)));
        v.e() = e;
        QVERIFY(Enfocar(v.w.get()));
        Teclear(Qt::Key_K, Qt::ControlModifier);
        PanelFS* panel = v.lienzo()->panel();
        QVERIFY2(panel->isVisible(), qPrintable(v.avisos->mensajes.join(QLatin1Char('|'))));
        const float F = v.w->F();
        const QString texto = panel->texto();
        const QString archivo = m_tmp.filePath(QStringLiteral("primero%1.KSL").arg(primero));
        v.avisos->archivos = {archivo};
        Teclear(Qt::Key_G, Qt::ControlModifier);
        QVERIFY(QFile::exists(archivo));

        v.avisos->archivos = {archivo};
        const qsizetype mensajes = v.avisos->mensajes.size();
        Teclear(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(v.e().superficie.n(), 4);
        QCOMPARE(v.e().circulo.PrimerPunto, static_cast<std::int16_t>(primero));
        QVERIFY(v.w->lineaEstado()->textoEstado().endsWith(
            QStringLiteral("Primer Punto = %1").arg(primero)));
        Teclear(Qt::Key_K, Qt::ControlModifier);
        QVERIFY2(panel->isVisible(), qPrintable(v.avisos->mensajes.mid(mensajes).join(QLatin1Char('|'))));
        QCOMPARE(v.w->F(), F);
        QCOMPARE(panel->texto(), texto);
    }

    // Without a window manager and without settings, the window takes the screen's available
    // area; the palette floats 20 px from the top and clear of the axes box at every size.
    void ventanaYPaleta() {
        const QRect disponible = QGuiApplication::primaryScreen()->availableGeometry();
        auto w = std::make_unique<VentanaPrincipal>(Programa::Bishop, false,
                                                    m_tmp.filePath(QStringLiteral("u_pantalla")),
                                                    std::make_unique<AvisosGuion>());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->size(), disponible.size());

        const QList<QSize> tamanos{disponible.size(), {640, 480}, {800, 600}, {1024, 768},
                                   {1280, 720}, {1920, 1080}};
        for (const QSize& t : tamanos) {
            w->resize(t);
            QTRY_COMPARE(w->size(), t);
            QTest::qWait(5);
            const QWidget* papel = w->lienzo();
            const QRect g = papel->geometry();
            // The axes box: 5 % of 1.1 LX beside the axes, 10 % of 1.2 LY above and below.
            const QRectF caja(g.left() + g.width() * 0.05 / 1.1, g.top() + g.height() * 0.1 / 1.2,
                              g.width() * 1.0 / 1.1, g.height() * 1.0 / 1.2);
            const QRect paleta = w->paleta()->geometry();
            const QString que = QStringLiteral("%1x%2: palette %3,%4 %5x%6, box right %7")
                                    .arg(t.width())
                                    .arg(t.height())
                                    .arg(paleta.x())
                                    .arg(paleta.y())
                                    .arg(paleta.width())
                                    .arg(paleta.height())
                                    .arg(caja.right());
            QVERIFY2(!QRectF(paleta).intersects(caja), qPrintable(que));
            QVERIFY2(w->centralWidget()->rect().contains(paleta), qPrintable(que));
            QCOMPARE(paleta.top(), 20);
        }
    }
};

QTEST_MAIN(EdicionVentanaTest)
#include "edicion_ventana_test.moc"
