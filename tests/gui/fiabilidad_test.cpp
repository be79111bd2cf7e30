// What a hostile or unlucky user meets in the windows and the batch writers of the GUI library:
// a print job, a report, the printed tables and a picture that fail half-way leave the old file
// (the writer's seam fails the writes as a full disk does); names from a study are shown as plain
// text in the message boxes; tips, links and help pages are read only from small regular files;
// the Help menu opens only web and mail addresses.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "avisos_guion.h"
#include "model/archivo.h"
#include "base/escritura.h"
#include "output/printer_frm.h"
#include "output/tablas_sf.h"
#include "shell/arranque.h"
#include "shell/avisos.h"
#include "shell/ayuda.h"
#include "shell/bienvenida.h"
#include "shell/enlaces.h"
#include "shell/pistas.h"
#include "shell/ventana_principal.h"

using namespace talud;
using namespace talud::gui;

namespace {

const QString kEjemplo = QStringLiteral(TALUD_DATA "/examples/ejemplo.KSL");

QByteArray Bytes(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Names in `dir` besides `menos`.
QStringList Restos(const QString& dir, const QStringList& menos) {
    QStringList r;
    for (const QString& n : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!menos.contains(n)) {
            r << n;
        }
    }
    return r;
}

// The writers batch mode gets from the GUI library, by the option that asks for them.
struct Exportador {
    const char* opcion;
    const char* archivo;
    std::function<std::string(Estudio&, Programa, const OpcionesLote&)> escribir;
};

}  // namespace

class FiabilidadTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_tmp;

    Estudio ejemplo() {
        Estudio e;
        e.Reiniciar(false);
        const ResultadoArchivo r = LeerEstudio(kEjemplo.toStdString(), e);
        if (!r.ok) {
            qWarning("%s", r.mensaje.c_str());
        }
        return e;
    }

private slots:
    // The report, the printed tables and the picture of batch mode: a write that fails at any
    // byte returns the reason and leaves the good file of an earlier run byte for byte, with no
    // temporary file beside it.
    void escrituraFallidaDejaElArchivoAnterior() {
        const Preferencias pref = PreferenciasPorDefecto(Programa::Janbu);
        const std::vector<Exportador> exportadores{
            {"--report", "informe.pdf", CrearExportadorInforme(pref)},
            {"--print-table", "tablas.pdf", CrearImpresorTablas(pref, [] { return QStringLiteral("Usuario"); })},
            {"--picture", "dibujo.png", CrearExportador(pref)},
        };
        for (const Exportador& x : exportadores) {
            const QString dir = m_tmp.filePath(QString::fromLatin1(x.archivo) + QStringLiteral(".d"));
            QDir().mkpath(dir);
            const QString destino = dir + QLatin1Char('/') + QString::fromLatin1(x.archivo);
            OpcionesLote op;
            op.archivo = kEjemplo.toStdString();
            op.informe = op.imprimirTabla = op.imagen = destino.toStdString();
            op.ancho = 400;
            op.alto = 300;
            Estudio e = ejemplo();
            QCOMPARE(x.escribir(e, Programa::Janbu, op), std::string());
            const QByteArray bueno = Bytes(destino);
            QVERIFY2(bueno.size() > 2000, x.opcion);
            for (const long long tras : {0LL, 1LL, 1500LL, static_cast<long long>(bueno.size()) - 10}) {
                FallarEscriturasTrasBytes(tras);
                const std::string motivo = x.escribir(e, Programa::Janbu, op);
                FallarEscriturasTrasBytes(-1);
                QVERIFY2(!motivo.empty(), x.opcion);
                QVERIFY2(motivo.find("No space left on device") != std::string::npos, motivo.c_str());
                QVERIFY2(Bytes(destino) == bueno, x.opcion);
                QVERIFY2(Restos(dir, {QString::fromLatin1(x.archivo)}).isEmpty(),
                         qPrintable(Restos(dir, {}).join(QLatin1Char(' '))));
            }
        }
    }

    // "&Imprimir" to a PDF file that cannot be written whole says so, with the reason, and the
    // file printed before stays as it was.
    void imprimirDesdeLaVentanaDiceQueFallo() {
        const QString dirUsuario = m_tmp.filePath(QStringLiteral("usuario"));
        AvisosGuion nombre;
        nombre.entradas = {QStringLiteral("Geotecnia Andina")};
        NombreUsuario(dirUsuario, nombre, false);
        auto a = std::make_unique<AvisosGuion>();
        AvisosGuion* avisos = a.get();
        VentanaPrincipal w(Programa::Bishop, false, dirUsuario, std::move(a));
        w.resize(900, 650);
        w.show();
        const QString estudio = m_tmp.filePath(QStringLiteral("ventana.KSL"));
        QFile::copy(kEjemplo, estudio);
        QFile::setPermissions(estudio, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(w.Abrir(estudio));
        QTest::qWait(20);
        const QString pdf = m_tmp.filePath(QStringLiteral("ventana.pdf"));
        w.impresora().setOutputFormat(QPrinter::PdfFormat);
        w.impresora().setOutputFileName(pdf);
        auto aceptar = [] {
            QTimer::singleShot(0, [] {
                auto* d = qobject_cast<PrinterFrm*>(QApplication::activeModalWidget());
                QVERIFY(d != nullptr);
                QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Aceptar")), Qt::LeftButton);
            });
        };
        aceptar();
        w.Imprimir();
        QVERIFY2(avisos->mensajes.isEmpty(), qPrintable(avisos->mensajes.join(QLatin1Char('|'))));
        const QByteArray bueno = Bytes(pdf);
        QVERIFY(bueno.startsWith("%PDF-"));
        FallarEscriturasTrasBytes(3000);
        aceptar();
        w.Imprimir();
        FallarEscriturasTrasBytes(-1);
        QCOMPARE(avisos->mensajes.size(), 1);
        QVERIFY(avisos->mensajes[0].contains(pdf));
        QVERIFY(avisos->mensajes[0].contains(QStringLiteral("No space left on device")));
        QCOMPARE(Bytes(pdf), bueno);
        QCOMPARE(w.impresora().outputFileName(), pdf);
        QVERIFY(!w.Modificado());
    }

    // Ctrl+K on a 10 km section at a slice width of 0.1 mm (which killed the window with its
    // unsaved work) and at 1 m (8000 slices): each is refused with its message, the window goes
    // on and the unsaved change is still there.
    void seccionEnormeNoMataLaVentana() {
        Estudio e;
        e.Reiniciar(false);
        e.ejes.XLength = 10000.0F;
        e.ejes.YLength = 5000.0F;
        e.superficie.p = {{0, 0}, {1000, 0}, {9000, 4000}, {10000, 4000}};
        for (int k = 0; k < 20; ++k) {
            e.agregarInterface("I" + std::to_string(k));
            e.interfaces.back().linea.p = {{0, -1.0F - k}, {10000, -1.0F - k}};
        }
        for (Suelo& s : e.suelos) {
            s.PesoEspecifico = 1.9F;
            s.Cohesion = 2.0F;
            s.AnguloFriccion = 30.0F;
            s.PropiedadesDadas = -1;
        }
        e.circulo.Xc = 2900.0F;
        e.circulo.Yc = 6200.0F;
        e.circulo.PrimerPunto = 2;
        e.circulosGuardados.push_back(e.circulo);
        const QString estudio = m_tmp.filePath(QStringLiteral("diez_km.KSL"));
        const QString dirUsuario = m_tmp.filePath(QStringLiteral("usuario_km"));
        AvisosGuion nombre;
        nombre.entradas = {QStringLiteral("Geotecnia Andina")};
        NombreUsuario(dirUsuario, nombre, false);
        for (const float ancho : {0.0001F, 1.0F}) {
            e.anchoDovela = ancho;
            QVERIFY(GrabarEstudio(estudio.toStdString(), e).ok);
            auto a = std::make_unique<AvisosGuion>();
            AvisosGuion* avisos = a.get();
            VentanaPrincipal w(Programa::Bishop, false, dirUsuario, std::move(a));
            w.resize(900, 650);
            w.show();
            QVERIFY(w.Abrir(estudio));
            QTest::qWait(20);
            // An unsaved change: the seismic coefficient through its input box.
            avisos->entradas = {QStringLiteral("12")};
            w.findChild<QAction*>(QStringLiteral("mnuEditarAcelerH"))->trigger();
            QVERIFY(w.Modificado());
            avisos->mensajes.clear();
            QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier);
            QCOMPARE(avisos->mensajes.size(), 1);
            QVERIFY2(avisos->mensajes[0].contains(ancho < 0.001F ? QStringLiteral("al menos 1 mm")
                                                                 : QStringLiteral("ancho de dovela de 1 m")),
                     qPrintable(avisos->mensajes[0]));
            QVERIFY(w.isVisible());
            QVERIFY(w.Modificado());
            QCOMPARE(w.estudio().aceleracionHorizontal, 12.0F);
        }
    }

    // Ctrl+K on a study whose interface name carries markup and whose properties are missing:
    // the warning shows the name as typed, with no link and no picture.
    void nombresComoTextoLlano() {
        const QString nombreMalo = QStringLiteral(
            "b><a href=\"https://example.invalid/\">clic aqui</a><img src=\"/local.png\"><i");
        Estudio e = ejemplo();
        e.interfaces[0].Nombre = nombreMalo.toStdString();
        e.suelos[1].PesoEspecifico = 0.0F;
        e.suelos[1].PropiedadesDadas = 0;
        const QString estudio = m_tmp.filePath(QStringLiteral("marcado.KSL"));
        QVERIFY(GrabarEstudio(estudio.toStdString(), e).ok);
        const QString dirUsuario = m_tmp.filePath(QStringLiteral("usuario_marcado"));
        AvisosGuion nombre;
        nombre.entradas = {QStringLiteral("Geotecnia Andina")};
        NombreUsuario(dirUsuario, nombre, false);
        VentanaPrincipal w(Programa::Bishop, false, dirUsuario, std::make_unique<AvisosQt>(nullptr));
        w.resize(900, 650);
        w.show();
        QVERIFY(w.Abrir(estudio));
        QTest::qWait(20);
        QString visto;
        Qt::TextFormat formato = Qt::RichText;
        bool abierto = false;
        QTimer::singleShot(50, [&] {
            auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(caja != nullptr);
            abierto = true;
            auto* etiqueta = caja->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(etiqueta != nullptr);
            visto = etiqueta->text();
            formato = etiqueta->textFormat();
            caja->accept();
        });
        QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(abierto);
        QVERIFY2(visto.contains(nombreMalo), qPrintable(visto));
        QCOMPARE(formato, Qt::PlainText);
    }

    // The same for any message of the prompt interface, whatever it carries.
    void avisosSiempreEnTextoLlano() {
        AvisosQt avisos(nullptr);
        for (const QString& t : {QStringLiteral("<b>negrita</b>"),
                                 QStringLiteral("<img src=\"/etc/passwd\">"),
                                 QStringLiteral("Interface <ARCILLA>")}) {
            Qt::TextFormat formato = Qt::RichText;
            QString visto;
            QTimer::singleShot(0, [&] {
                auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(caja != nullptr);
                auto* etiqueta = caja->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                formato = etiqueta->textFormat();
                visto = etiqueta->text();
                caja->accept();
            });
            avisos.informar(t, Icono::Advertencia, false);
            QCOMPARE(formato, Qt::PlainText);
            QCOMPARE(visto, t);
        }
    }

    // Tips, links and help pages come only from small regular files: a pipe nobody writes to, a
    // device without end and a file over the limit are passed over at once.
    void lectoresConLimite() {
        const QString tuberia = m_tmp.filePath(QStringLiteral("tuberia.DAT"));
        QVERIFY(::mkfifo(QFile::encodeName(tuberia).constData(), 0600) == 0);
        const QString grande = m_tmp.filePath(QStringLiteral("grande.DAT"));
        {
            QFile f(grande);
            QVERIFY(f.open(QIODevice::WriteOnly));
            const QByteArray linea("Titulo de la pista\r\nTexto de la pista\r\n");
            for (int i = 0; i < (2 << 20) / linea.size() + 1; ++i) {
                f.write(linea);
            }
        }
        QVERIFY(LeerPistas(grande).empty());
        QVERIFY(LeerPistas(tuberia).empty());
        QVERIFY(LeerPistas(QStringLiteral("/dev/zero")).empty());
        const Enlaces incorporados = EnlacesIncorporados();
        for (const QString& f : {tuberia, QStringLiteral("/dev/zero"), grande}) {
            const Enlaces e = LeerEnlaces(f);
            QCOMPARE(e.web, incorporados.web);
            QCOMPARE(e.correo, incorporados.correo);
        }
        // A small one is read as before.
        const QString chica = m_tmp.filePath(QStringLiteral("chica.DAT"));
        {
            QFile f(chica);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Uno\r\nuno\r\nDos\r\ndos\r\n");
        }
        QCOMPARE(LeerPistas(chica).size(), std::size_t{2});

        // Help pages may be larger (10 MB), but no more.
        const QString enorme = m_tmp.filePath(QStringLiteral("enorme.html"));
        {
            QFile f(enorme);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<html><body><p>pagina</p>");
            QVERIFY(f.resize(11 << 20));
        }
        VentanaAyuda ayuda(false, nullptr);
        for (const QString& p : {tuberia, enorme, QStringLiteral("/dev/zero")}) {
            ayuda.navegador()->setSource(QUrl::fromLocalFile(p));
            QVERIFY2(ayuda.navegador()->toPlainText().isEmpty(), qPrintable(p));
        }
        ayuda.navegador()->setSource(QUrl::fromLocalFile(grande));
        QVERIFY(ayuda.navegador()->toPlainText().startsWith(QStringLiteral("Titulo de la pista")));
    }

    // The Help menu opens web pages and mail only: no local file, no other program's scheme.
    void soloDireccionesWebYCorreo() {
        const struct {
            const char* web;
            bool valida;
        } webs[] = {{"www.example.org", true},
                    {"https://www.example.org/ayuda", true},
                    {"http://example.org", true},
                    {"ftp://example.org/archivo", false},
                    {"smb://servidor/compartido", false},
                    {"file://servidor/etc/passwd", false},
                    {"javascript://example.org/%0Aalert(1)", false},
                    {"sftp://example.org", false}};
        for (const auto& w : webs) {
            QCOMPARE(UrlWeb({QString::fromLatin1(w.web), QString()}).isValid(), w.valida);
        }
        const QString dat = m_tmp.filePath(QStringLiteral("PROGRAMA.DAT"));
        {
            QFile f(dat);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("smb://servidor/compartido\r\nsoporte@example.org\r\n");
        }
        const Enlaces e = LeerEnlaces(dat);
        QCOMPARE(e.web, EnlacesIncorporados().web);
        QCOMPARE(e.correo, QStringLiteral("soporte@example.org"));
        QCOMPARE(UrlCorreo(e, QStringLiteral("bishop")).scheme(), QStringLiteral("mailto"));
    }
};

QTEST_MAIN(FiabilidadTest)
#include "fiabilidad_test.moc"
