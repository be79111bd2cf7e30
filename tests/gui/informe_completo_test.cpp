// "Informe &completo" in the File menu of both programs, beside an unchanged "&Imprimir": the
// question printer-or-PDF with its named buttons, the PDF file read back with pdftotext in both
// languages, the study left as it was.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <limits>

#include "avisos_guion.h"
#include "canvas/lienzo.h"
#include "canvas/mapa_fs.h"
#include "modal_guion.h"
#include "output/informe.h"
#include "shell/arranque.h"
#include "shell/bienvenida.h"
#include "shell/ventana_principal.h"

using namespace talud;
using namespace talud::gui;

namespace {

const QString kEjemplo = QStringLiteral(TALUD_DATA "/examples/ejemplo.KSL");

struct Ventana {
    AvisosGuion* avisos = nullptr;
    std::unique_ptr<VentanaPrincipal> w;
};

Ventana Crear(Programa prog, bool ingles, const QString& dirUsuario) {
    AvisosGuion nombre;
    nombre.entradas = {QStringLiteral("Geotecnia Andina")};
    NombreUsuario(DirectorioUsuarioComun(), nombre, false);
    Ventana v;
    auto a = std::make_unique<AvisosGuion>();
    v.avisos = a.get();
    v.w = std::make_unique<VentanaPrincipal>(prog, ingles, dirUsuario, std::move(a));
    v.w->resize(900, 650);
    v.w->show();
    return v;
}

QString Pdftotext(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class InformeCompletoTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    int m_n = 0;

    QString copia() {
        const QString destino = m_tmp.filePath(QStringLiteral("estudio%1.KSL").arg(++m_n));
        QFile::copy(kEjemplo, destino);
        QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner);
        return destino;
    }
    QString usuario() { return m_tmp.filePath(QStringLiteral("u%1").arg(++m_n)); }

private slots:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        qputenv("XDG_DATA_HOME", m_tmp.filePath(QStringLiteral("datos")).toLocal8Bit());
    }

    // The entry follows "&Imprimir" in the File menu of both programs and in both languages;
    // "&Imprimir" keeps its text and shortcut.
    void entradaDelMenu() {
        for (const Programa prog : {Programa::Bishop, Programa::Janbu}) {
            for (const bool ingles : {false, true}) {
                Ventana v = Crear(prog, ingles, usuario());
                auto* imprimir = v.w->findChild<QAction*>(QStringLiteral("mnuImprimir"));
                auto* completo = v.w->findChild<QAction*>(QStringLiteral("mnuInformeCompleto"));
                QVERIFY(imprimir != nullptr);
                QVERIFY(completo != nullptr);
                QCOMPARE(imprimir->text(), ingles ? QStringLiteral("&Print") : QStringLiteral("&Imprimir"));
                QCOMPARE(imprimir->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
                QCOMPARE(completo->text(), ingles ? QStringLiteral("&Full report") : QStringLiteral("Informe &completo"));
                QList<QAction*> acciones;
                for (QMenu* m : v.w->findChildren<QMenu*>()) {
                    if (m->actions().contains(imprimir)) {
                        acciones = m->actions();
                    }
                }
                const qsizetype i = acciones.indexOf(imprimir);
                QVERIFY(i >= 0);
                QCOMPARE(acciones.value(i + 1), completo);
            }
        }
    }

    // To a PDF file in both programs: the document control, every saved surface's factor and the
    // drawing; the study stays as it was, the printer of "&Imprimir" untouched.
    void aPdf() {
        for (const Programa prog : {Programa::Bishop, Programa::Janbu}) {
            Ventana v = Crear(prog, false, usuario());
            QVERIFY(v.w->Abrir(copia()));
            QTest::qWait(20);
            const Estudio antes = v.w->estudio();
            const QString pdf = m_tmp.filePath(QStringLiteral("completo%1.pdf").arg(++m_n));
            v.avisos->elecciones = {QStringLiteral("Archivo PDF")};
            v.avisos->archivos = {pdf};
            v.w->findChild<QAction*>(QStringLiteral("mnuInformeCompleto"))->trigger();
            QCOMPARE(v.avisos->mensajes.size(), 1);  // the question, nothing else
            QVERIFY(QFileInfo::exists(pdf));
            const QString texto = Pdftotext(pdf);
            const int paginas = static_cast<int>(texto.split(QLatin1Char('\f'), Qt::SkipEmptyParts).size());
            QVERIFY(paginas >= 3);
            QCOMPARE(texto.count(QStringLiteral("Geotecnia Andina")), paginas);
            QVERIFY(texto.contains(QStringLiteral("Página %1 de %1").arg(paginas)));
            QVERIFY(texto.contains(prog == Programa::Bishop ? QStringLiteral("bishop ") : QStringLiteral("janbu ")));
            QVERIFY(texto.contains(QStringLiteral("Informe completo")));
            QVERIFY(texto.contains(QFileInfo(v.w->RutaEstudio()).fileName()));
            // One result per saved surface, with its factor or the reason it has none.
            QVERIFY(texto.count(QStringLiteral("FACTOR DE SEGURIDAD = ")) >= 1);
            QCOMPARE(texto.count(QStringLiteral("FACTOR DE SEGURIDAD = ")) +
                         texto.count(QStringLiteral("SIN FACTOR DE SEGURIDAD")),
                     NumeroSuperficiesGuardadas(antes, prog));
            QVERIFY(texto.contains(QRegularExpression(QStringLiteral("Escala 1:[0-9]+ \\(horizontal y vertical\\)"))));
            QVERIFY(v.w->estudio() == antes);
            QVERIFY(!v.w->Modificado());
            QVERIFY(v.w->impresora().outputFileName().isEmpty());
        }
    }

    // With the map of a search at hand: its grid, its minimum and the map drawn at a scale.
    void conMapaDeBusqueda() {
        Ventana v = Crear(Programa::Bishop, false, usuario());
        QVERIFY(v.w->Abrir(copia()));
        MapaFS m;
        m.caja = CajaBusqueda{20.0, 30.0, 40.0, 45.0, 3, 2};
        m.valores = {2.4, 2.3, 2.5, 2.6, std::numeric_limits<double>::quiet_NaN(), 2.7};
        m.xMin = 30.0;
        m.yMin = 30.0;
        m.F = 2.3F;
        v.w->lienzo()->setMapa(m, false);
        const QString pdf = m_tmp.filePath(QStringLiteral("mapa.pdf"));
        v.avisos->elecciones = {QStringLiteral("Archivo PDF")};
        v.avisos->archivos = {pdf};
        v.w->InformeCompleto();
        QCOMPARE(v.avisos->mensajes.size(), 1);
        const QString texto = Pdftotext(pdf);
        QVERIFY(texto.simplified().contains(QStringLiteral("Rejilla de centros: X de 20.00 a 40.00 m, Y de 30.00 a 45.00 m")));
        QVERIFY(texto.simplified().contains(QStringLiteral("con centro en (30.00, 30.00) m.")));
        QVERIFY(texto.simplified().contains(QStringLiteral("3 × 2 nodos; con factor: 5.")));
        QVERIFY(texto.contains(QStringLiteral("5. MAPA DE FACTORES DE LA BÚSQUEDA")));
        QCOMPARE(texto.count(QRegularExpression(QStringLiteral("Escala 1:[0-9]+ \\(horizontal y vertical\\)"))), 2);
    }

    // The question names its answers: "&Impresora" (the default, first), "&Archivo PDF" and
    // "&Cancelar", in English "&Printer", "PDF &file" and "&Cancel". The printer opens the print
    // dialog (here closed without printing) and writes no file.
    void pregunta() {
        for (const bool ingles : {false, true}) {
            Ventana v = Crear(Programa::Bishop, ingles, usuario());
            QVERIFY(v.w->Abrir(copia()));
            const QString pdf = m_tmp.filePath(QStringLiteral("impresora%1.pdf").arg(++m_n));
            v.avisos->elecciones = {ingles ? QStringLiteral("Printer") : QStringLiteral("Impresora")};
            v.avisos->archivos = {pdf};
            bool dialogo = false;
            AlAbrir<QPrintDialog>([&](QPrintDialog* d) {
                dialogo = true;
                d->reject();
            });
            v.w->InformeCompleto();
            QVERIFY(dialogo);
            QCOMPARE(v.avisos->opciones.size(), 1);
            QCOMPARE(v.avisos->opciones[0],
                     ingles ? QStringList({QStringLiteral("&Printer"), QStringLiteral("PDF &file"), QStringLiteral("&Cancel")})
                            : QStringList({QStringLiteral("&Impresora"), QStringLiteral("&Archivo PDF"),
                                           QStringLiteral("&Cancelar")}));
            QCOMPARE(v.avisos->mensajes,
                     QStringList(ingles ? QStringLiteral("Print the full report on a printer or save it as a PDF file?")
                                        : QStringLiteral("¿Imprimir el informe completo en una impresora o guardarlo "
                                                         "como archivo PDF?")));
            QCOMPARE(v.avisos->archivos.size(), std::size_t{1});  // no file asked for
            QVERIFY(!QFileInfo::exists(pdf));
        }
    }

    // Every text of the report in the language of the program: the soil table and the headings
    // of the interfaces name them "Interfaz" in Spanish and "Interface" in English, and no text of
    // the other language shows.
    void idioma_data() {
        QTest::addColumn<int>("programa");
        QTest::addColumn<bool>("ingles");
        QTest::addColumn<QStringList>("presentes");
        QTest::addColumn<QStringList>("ausentes");
        const QStringList es{QStringLiteral("Interfaz 1 ARCILLA"), QStringLiteral("Interfaz ARCILLA"),
                             QStringLiteral("Interfaz 2 ROCA"), QStringLiteral("Propiedades de los suelos"),
                             QStringLiteral("Leyenda"), QStringLiteral("Página 1 de")};
        const QStringList en{QStringLiteral("Interface 1 ARCILLA"), QStringLiteral("Interface ARCILLA"),
                             QStringLiteral("Interface 2 ROCA"), QStringLiteral("Soil properties"),
                             QStringLiteral("Legend"), QStringLiteral("Page 1 of")};
        const QStringList soloEs{QStringLiteral("Interfaz"), QStringLiteral("Suelo"), QStringLiteral("Página"),
                                 QStringLiteral("Escala"), QStringLiteral("Bajo"), QStringLiteral("terreno"),
                                 QStringLiteral("Leyenda"), QStringLiteral("Estado"), QStringLiteral("puntos"),
                                 QStringLiteral("Cargas"), QStringLiteral("Refuerzo"), QStringLiteral("Usuario")};
        const QStringList soloEn{QStringLiteral("Interface"), QStringLiteral("Soil"), QStringLiteral("Page"),
                                 QStringLiteral("Scale"), QStringLiteral("Below"), QStringLiteral("ground"),
                                 QStringLiteral("Legend"), QStringLiteral("Status"), QStringLiteral("points"),
                                 QStringLiteral("Loads"), QStringLiteral("Reinforcement"), QStringLiteral("User")};
        for (const Programa prog : {Programa::Bishop, Programa::Janbu}) {
            const QString p = prog == Programa::Bishop ? QStringLiteral("bishop") : QStringLiteral("janbu");
            QTest::newRow(qPrintable(p + QStringLiteral(" es"))) << static_cast<int>(prog) << false << es << soloEn;
            QTest::newRow(qPrintable(p + QStringLiteral(" en"))) << static_cast<int>(prog) << true << en << soloEs;
        }
    }

    void idioma() {
        QFETCH(int, programa);
        QFETCH(bool, ingles);
        QFETCH(QStringList, presentes);
        QFETCH(QStringList, ausentes);
        Ventana v = Crear(static_cast<Programa>(programa), ingles, usuario());
        QVERIFY(v.w->Abrir(copia()));
        const QString pdf = m_tmp.filePath(QStringLiteral("idioma%1.pdf").arg(++m_n));
        v.avisos->elecciones = {ingles ? QStringLiteral("PDF file") : QStringLiteral("Archivo PDF")};
        v.avisos->archivos = {pdf};
        v.w->InformeCompleto();
        const QString texto = Pdftotext(pdf).simplified();
        QVERIFY(!texto.isEmpty());
        for (const QString& t : presentes) {
            QVERIFY2(texto.contains(t), qPrintable(t));
        }
        for (const QString& t : ausentes) {
            // As a word: "Interfaces" is the Spanish plural as well as the English one.
            const qsizetype i = texto.indexOf(QRegularExpression(QStringLiteral("\\b") + t + QStringLiteral("\\b")));
            QVERIFY2(i < 0, qPrintable(t + QStringLiteral(" in: …") + texto.mid(std::max<qsizetype>(0, i - 60), 140)));
        }
    }

    // Cancelled at the question or at the file dialog: no file, no message.
    void cancelado() {
        Ventana v = Crear(Programa::Bishop, false, usuario());
        QVERIFY(v.w->Abrir(copia()));
        const QString pdf = m_tmp.filePath(QStringLiteral("cancelado.pdf"));
        v.avisos->elecciones = {QStringLiteral("Cancelar")};
        v.avisos->archivos = {pdf};
        v.w->InformeCompleto();
        v.avisos->elecciones = {QStringLiteral("Archivo PDF")};
        v.avisos->archivos = {QString()};
        v.w->InformeCompleto();
        QCOMPARE(v.avisos->mensajes.size(), 2);
        QVERIFY(!QFileInfo::exists(pdf));
    }
};

QTEST_MAIN(InformeCompletoTest)
#include "informe_completo_test.moc"
