// Program entry: batch mode or the main window with its start-up sequence.
#include "shell/arranque.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "analysis/bishop.h"
#include "analysis/janbu.h"
#include "analysis/tabla.h"
#include "canvas/escena.h"
#include "geometry/geometria.h"
#include "output/graficos_probabilistico.h"
#include "output/informe.h"
#include "output/informe_completo.h"
#include "output/salida_segura.h"
#include "output/tablas_sf.h"
#include "shell/avisos.h"
#include "shell/ayuda.h"
#include "shell/idioma.h"
#include "shell/calculo.h"
#include "shell/bienvenida.h"
#include "shell/recursos.h"
#include "shell/textos.h"
#include "shell/ventana_principal.h"

namespace talud::gui {

namespace {

// The application names decide the per-program folder that DirectorioUsuario returns through
// QStandardPaths. Both start paths therefore call this before they look up that folder.
void NombrarAplicacion(Programa prog) {
    QCoreApplication::setOrganizationName(QStringLiteral("taludes"));
    QCoreApplication::setApplicationName(prog == Programa::Janbu ? QStringLiteral("janbu")
                                                                 : QStringLiteral("bishop"));
}

// The user name printed by a batch run, read only when something printed carries it; a name file
// that is not a regular file of at most 1 MB is passed over with a warning.
QString NombreUsuarioLote(Programa prog) {
    QString aviso;
    const QString nombre = NombreUsuarioImpresion(DirectorioUsuarioComun(), DirectorioUsuario(), &aviso);
    if (!aviso.isEmpty()) {
        std::cerr << (prog == Programa::Janbu ? "janbu" : "bishop") << ": warning: " << aviso.toStdString()
                  << "; no user name is printed\n";
    }
    return nombre;
}

// Numbers are read and written with the point whatever the user's locale.
void LocaleNumerico() {
    // Both the C library (used by printf- and strtod-style conversions) and Qt's default locale
    // are set, because numbers pass through both.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

// Batch runs from scripts and services often have no XDG runtime folder; give the process
// a private one, as the platform would, so that nothing is printed about it.
void CarpetaEjecucion() {
    if (std::getenv("XDG_RUNTIME_DIR") != nullptr) {
        return;
    }
    // One folder per user id, so different users never share it.
    const std::string dir = "/tmp/runtime-" + std::to_string(getuid());
    struct stat st {};
    // Either the folder was just created with mode 0700, or an existing path is accepted only if
    // it is a directory owned by this user with no group or other permissions. Otherwise the
    // variable stays unset.
    if (mkdir(dir.c_str(), 0700) == 0 ||
        (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         (st.st_mode & 0077) == 0)) {
        // The last argument 0 keeps any value already set in the environment.
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 0);
    }
}

// Scans every argument for the options that render something, because only those need a graphics
// application. The others run on a plain QCoreApplication.
int EjecutarLoteGui(int argc, char** argv, Programa prog) {
    bool imagen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a(argv[i]);
        imagen = imagen || a == "--picture" || a == "--report" || a == "--print-table";
    }
    CarpetaEjecucion();
    // Only a picture needs the (offscreen) graphics platform.
    std::unique_ptr<QCoreApplication> app;
    if (imagen) {
        if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
            // Without a named display the offscreen platform is used, but a QT_QPA_PLATFORM the
            // user already set is kept.
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        }
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    NombrarAplicacion(prog);
    LocaleNumerico();
    // The batch options exclude argv[0], the program path.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const QString ini = DirectorioUsuario() + QLatin1Char('/') +
                        QString::fromLatin1(NombreArchivoPreferencias(prog));
    Lectura lectura = Lectura::Leido;
    const Preferencias pref = LeerPreferencias(ini.toStdString(), prog, nullptr, &lectura);
    // A settings file that cannot be read only produces a warning. The run continues with whatever
    // LeerPreferencias returned.
    if (const std::string aviso = TextoLectura(lectura, ini.toStdString(), kLimiteArchivoDatos, true);
        !aviso.empty()) {
        std::cerr << (prog == Programa::Janbu ? "janbu" : "bishop") << ": warning: " << aviso
                  << "; the default settings are used\n";
    }
    std::vector<bool> ver = pref.ver;
    // The view switches are made to match this program's count exactly: longer saved lists are
    // cut, and shorter ones are padded with false.
    ver.resize(static_cast<std::size_t>(NumeroSwitchesVer(prog)), false);
    // The user name is passed as a callable capturing prog, so the name file is only read if a
    // table printer actually calls it.
    return EjecutarLote(args, prog, std::cout, std::cerr, CrearExportador(pref), pref.epsilon,
                        CrearImpresorTablas(pref, [prog] { return NombreUsuarioLote(prog); }),
                        CrearExportadorInforme(pref), ver);
}

// Plain globals because a Qt message handler is a bare function pointer and cannot capture state.
// They are set just before the handler is installed.
const char* g_programaSinPantalla = "bishop";
QtMessageHandler g_manejadorAnterior = nullptr;

// A fatal message is replaced by the no-display line, and _Exit(1) ends the process without
// running destructors or exit handlers. Every other message goes to the previous handler, or to
// standard error when there was none.
void SinPantallaFatal(QtMsgType tipo, const QMessageLogContext& ctx, const QString& texto) {
    if (tipo == QtFatalMsg) {
        std::cerr << MensajeSinPantalla(g_programaSinPantalla) << "\n";
        std::_Exit(1);
    }
    if (g_manejadorAnterior != nullptr) {
        g_manejadorAnterior(tipo, ctx, texto);
    } else {
        std::cerr << texto.toLocal8Bit().constData() << "\n";
    }
}

// The application of the windows: a command that runs out of memory is stopped with a message
// and the window goes on, with the study and its unsaved changes as they were.
class Aplicacion : public QApplication {
  public:
    Aplicacion(int& argc, char** argv, Programa prog) : QApplication(argc, argv), m_prog(prog) {}

    // Catches std::bad_alloc thrown while an event is delivered. The event is then reported as not
    // handled (false) and the event loop keeps running.
    bool notify(QObject* receptor, QEvent* evento) override {
        try {
            return QApplication::notify(receptor, evento);
        } catch (const std::bad_alloc&) {
            avisarFaltaMemoria();
        }
        return false;
    }

  private:
    void avisarFaltaMemoria() {
        const char* programa = m_prog == Programa::Janbu ? "janbu" : "bishop";
        std::cerr << programa << ": not enough memory for the last command; it was stopped\n";
        // Building and showing the box can itself allocate, so a second bad_alloc is caught here
        // instead of escaping from notify.
        try {
            QMessageBox caja(QMessageBox::Warning, QStringLiteral(" "),
                             QStringLiteral("No hay memoria suficiente para la última orden: se "
                                            "detuvo. El estudio sigue como estaba."),
                             QMessageBox::Ok, activeWindow());
            caja.setTextFormat(Qt::PlainText);
            caja.exec();
        } catch (const std::bad_alloc&) {
            // Not even the message fits: the line on standard error has to do.
        }
    }

    Programa m_prog;
};

}  // namespace

bool HayPantalla() {
    // An empty variable counts as unset, so DISPLAY= gives no display.
    const auto dado = [](const char* v) {
        const char* x = std::getenv(v);
        return x != nullptr && *x != '\0';
    };
    return dado("QT_QPA_PLATFORM") || dado("DISPLAY") || dado("WAYLAND_DISPLAY");
}

std::string MensajeSinPantalla(const char* programa) {
    return std::string(programa) + ": there is no display to open the window on (DISPLAY is not set or cannot be reached); " +
           "batch mode needs none: " + programa + " --batch STUDY.KSL [options]";
}

QString DirectorioUsuario() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// Unlike DirectorioUsuario, this does not depend on the application name, which is how both
// programs find the same name file.
QString DirectorioUsuarioComun() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/taludes");
}

QImage ImagenEstudio(Estudio& e, Programa prog, const Preferencias& pref, QSize tamano,
                     bool ingles, double epsilon, const MapaFS* mapa, Metodo metodo) {
    OpcionesDibujo op;
    op.prog = prog;
    op.ver = pref.ver;
    op.ver.resize(static_cast<std::size_t>(NumeroSwitchesVer(prog)), false);
    op.imprimirColor = pref.imprimirColor;
    // Font sizes below 1 in the settings are raised to 1.
    op.fuente = QFont(Q(pref.fuenteNombre), std::max<int>(1, pref.fuenteTamano));
    LeerColores(Q(pref.directorioSkin), prog, op.colores);

    OpcionesCalculo oc;
    // A tolerance of zero or less falls back to 0.01.
    oc.epsilon = epsilon > 0.0 ? epsilon : 0.01;
    oc.maxIteraciones = kMaxIteracionesLote;
    EstadoEdicion ed;
    QString panel;
    CalculoFS calculo = CalcularFS(e, prog, oc, metodo);
    // The scalar results are copied out before dibujo is moved from calculo, so nothing is read
    // from the moved-from member.
    const QString prefijo = Q(PrefijoFactor(prog, metodo, calculo, ingles));
    const Estado estado = calculo.estado;
    const Mensaje mensaje = calculo.mensaje;
    const float f = calculo.F;
    const int iteraciones = calculo.iteraciones;
    DibujoCalculo dibujo = std::move(calculo.dibujo);
    if (estado == Estado::Convergido) {
        ed.herramienta = herramienta::FactorSeguridad(prog);
        // Builds the panel text as prefix, iteration count, factor and warning marks, for example
        // prefix + " (7 it.) = " + the formatted factor.
        panel = prefijo + QStringLiteral(" (%1 it.) = ").arg(iteraciones) + Q(FormatoFS(f)) +
                Q(MarcasAvisos(calculo.avisos, ingles));
    } else {
        // When there is no converged result, the slices are dropped. The failure-surface tool is
        // selected for outcomes tied to the surface or the iteration; any other outcome selects no
        // tool.
        dibujo = {};
        const bool aFalla = estado == Estado::Cancelado || estado == Estado::NoConvergente ||
                            estado == Estado::NoAdmisible ||
                            estado == Estado::SuperficieInvalida ||
                            mensaje == Mensaje::NoCortaTerreno;
        ed.herramienta = aFalla ? herramienta::Falla(prog) : herramienta::kNinguna;
    }
    QImage img(tamano, QImage::Format_ARGB32_Premultiplied);
    // A null image means the buffer could not be allocated, which is how callers detect a size too
    // large for memory.
    if (img.isNull()) {
        return img;  // more than the memory can hold: nothing to paint on
    }
    // A fresh ARGB image has undefined contents, so it is cleared to white before the scene is
    // painted.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    PintarEscena(p, QSizeF(tamano), e, op, ed, &dibujo, panel, mapa, ingles);
    p.end();
    return img;
}

ExportadorImagen CrearExportador(const Preferencias& pref) {
    // pref is captured by value, so the exporter stays valid after the caller's settings go out of
    // scope.
    return [pref](Estudio& e, Programa prog, const OpcionesLote& op) -> std::string {
        // Each side must be between 1 and 20000 pixels; anything else is refused before any
        // allocation.
        if (op.ancho <= 0 || op.alto <= 0 || op.ancho > 20000 || op.alto > 20000) {
            return "invalid picture size";
        }
        // The histogram path does not run the factor calculation at all.
        if (op.resultadoProbabilistico != nullptr) {
            // --probabilistic: the histogram of the factor.
            const QImage img = ImagenProbabilistico(e, *op.resultadoProbabilistico, 0, QSize(op.ancho, op.alto),
                                                    op.ingles);
            return img.isNull() ? "not enough memory for the picture" : EscribirPng(img, op.imagen);
        }
        const MapaFS mapa = op.busqueda != nullptr ? MapaDeBusqueda(*op.busqueda) : MapaFS{};
        const QImage img = ImagenEstudio(e, prog, pref, QSize(op.ancho, op.alto), op.ingles, op.epsilon,
                                         mapa.vacio() ? nullptr : &mapa, MetodoLote(op, prog));
        if (img.isNull()) {
            return "not enough memory for a picture of " + std::to_string(op.ancho) + "x" +
                   std::to_string(op.alto) + " pixels";
        }
        return EscribirPng(img, op.imagen);
    };
}

ExportadorInforme CrearExportadorInforme(const Preferencias& pref) {
    return [pref](Estudio& e, Programa prog, const OpcionesLote& op) -> std::string {
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(QString::fromStdString(op.informe));
        ContextoImpresion ctx;
        ctx.prog = prog;
        ctx.ingles = op.ingles;
        ctx.usuario = NombreUsuarioLote(prog);
        QString ruta = QString::fromStdString(op.archivo);
        // The extension is cut only when the last dot comes after the last slash.
        // "obras/talud.KSL" becomes "obras/talud", while "obras/a.b/talud" and names with no dot
        // are kept whole.
        const int punto = ruta.lastIndexOf(QLatin1Char('.'));
        if (punto > ruta.lastIndexOf(QLatin1Char('/'))) {
            ruta.truncate(punto);
        }
        ctx.ruta = ruta;
        ctx.pref = pref;
        // The run's tolerance overrides the one saved in the settings.
        ctx.pref.epsilon = static_cast<float>(op.epsilon);
        ctx.maxIteraciones = kMaxIteracionesLote;
        ctx.metodo = MetodoLote(op, prog);
        ctx.dibujo.prog = prog;
        ctx.dibujo.ver = pref.ver;
        ctx.dibujo.ver.resize(static_cast<std::size_t>(NumeroSwitchesVer(prog)), false);
        ctx.dibujo.imprimirColor = pref.imprimirColor;
        ctx.dibujo.fuente = QFont(Q(pref.fuenteNombre), std::max<int>(1, pref.fuenteTamano));
        LeerColores(Q(pref.directorioSkin), prog, ctx.dibujo.colores);
        ctx.archivo = QString::fromStdString(op.archivo);
        if (op.completo) {
            const MapaFS mapa = op.busqueda != nullptr ? MapaDeBusqueda(*op.busqueda) : MapaFS{};
            const std::string motivo = ImprimirConSalida(impresora, [&](QPrinter& imp) {
                QString error;
                return ImprimirInformeCompleto(imp, e, ctx, {}, &mapa, error);
            });
            // ImprimirConSalida returns an empty reason on success. Any reason becomes the error
            // text returned to batch mode.
            return motivo.empty() ? std::string() : "cannot write the PDF file (" + motivo + ")";
        }
        // As "&Imprimir" with every part and every saved surface chosen.
        EleccionImpresion el;
        // Saved surfaces are numbered from 1 up to their count, and all of them are selected.
        for (int i = 1; i <= NumeroSuperficiesGuardadas(e, prog); ++i) {
            el.superficies.push_back(i);
        }
        el.datos = true;
        el.grafico = true;
        el.tablas = true;
        el.grosor = pref.grosorLineaSuperficie;
        // Written through a pipe into the file writer: a failed job leaves the old file.
        const std::string motivo = ImprimirConSalida(impresora, [&](QPrinter& imp) {
            QString error;
            return ImprimirEstudio(imp, e, ctx, el, error);
        });
        return motivo.empty() ? std::string() : "cannot write the PDF file (" + motivo + ")";
    };
}

int EjecutarPrograma(int argc, char** argv, Programa prog) {
    for (int i = 1; i < argc; ++i) {
        // "--batch" anywhere among the arguments selects batch mode, before any display check.
        if (std::string(argv[i]) == "--batch") {
            return EjecutarLoteGui(argc, argv, prog);
        }
    }
    const char* programa = prog == Programa::Janbu ? "janbu" : "bishop";
    // Without a display, the program stops with exit code 1 before any QApplication is built.
    if (!HayPantalla()) {
        std::cerr << MensajeSinPantalla(programa) << "\n";
        return 1;
    }
    // A display that is named but cannot be reached ends the platform's start-up with a fatal
    // message; it is told the same way instead of aborting.
    g_programaSinPantalla = programa;
    // The handler is installed only while the application is constructed, where the platform
    // connects to the display. Afterwards the previous handler is restored.
    g_manejadorAnterior = qInstallMessageHandler(SinPantallaFatal);
    Aplicacion app(argc, argv, prog);
    qInstallMessageHandler(g_manejadorAnterior);
    NombrarAplicacion(prog);
    LocaleNumerico();

    // The language is fixed for the run: Spanish unless "--lang en".
    bool ingles = false;
    QString proyecto;
    const QStringList args = QCoreApplication::arguments();
    // Both "--lang en" and "--lang=EN" (any case) set English, and a later --lang overrides an
    // earlier one. The value after a plain --lang is consumed by ++i, so it is never taken as the
    // project. Only the first argument not starting with "--" becomes the project.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--lang") && i + 1 < args.size()) {
            ingles = args[++i].compare(QLatin1String("en"), Qt::CaseInsensitive) == 0;
        } else if (args[i].startsWith(QLatin1String("--lang="))) {
            ingles = args[i].mid(7).compare(QLatin1String("en"), Qt::CaseInsensitive) == 0;
        } else if (proyecto.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
            proyecto = args[i];
        }
    }
    const QString dirUsuario = DirectorioUsuario();
    const QString dirComun = DirectorioUsuarioComun();
    CargarTraduccionesQt(app, ingles);
    // The filter is parented to the application, which owns and deletes it.
    app.installEventFilter(new FiltroAyuda(ingles, &app));

    // The user name, asked once for both programs (a name kept by an older version beside
    // one program's settings is taken over).
    {
        // There is no main window yet, so the dialogs have no parent.
        AvisosQt avisos(nullptr);
        CompartirNombreUsuario(dirUsuario, dirComun);
        // If the name step returns false, the program ends with code 1 before any window opens.
        if (!NombreUsuario(dirComun, avisos, ingles)) {
            return 1;
        }
    }
    // The welcome window, when no project is named, for at least one second.
    std::unique_ptr<Bienvenida> bienvenida;
    QElapsedTimer reloj;
    if (proyecto.isEmpty()) {
        bienvenida = std::make_unique<Bienvenida>(prog, ingles, LeerNombreUsuario(dirComun),
                                                  false, nullptr);
        bienvenida->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        bienvenida->show();
        // The welcome window is painted right away, before the main window is built, so it is on
        // screen during that work.
        bienvenida->repaint();
        QCoreApplication::processEvents();
        reloj.start();
    }
    VentanaPrincipal ventana(prog, ingles, dirUsuario);
    if (!proyecto.isEmpty()) {
        ventana.AbrirLineaComandos(proyecto);
    }
    ventana.showMaximized();
    // First activation: the welcome window stays at least one second, then the tip of the day.
    const qint64 resto = bienvenida ? std::max<qint64>(0, 1000 - reloj.elapsed()) : 0;
    // The captured locals stay alive because exec runs the event loop inside this function.
    QTimer::singleShot(static_cast<int>(resto), &ventana, [&bienvenida, &ventana] {
        if (bienvenida) {
            bienvenida->close();
        }
        ventana.PrimeraActivacion();
    });
    return QApplication::exec();
}

}  // namespace talud::gui
