// The main window: menus, life cycle of the study, settings and the factor-of-safety command.
#include "shell/ventana_principal.h"

#include "model/metodo_preferido.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QScreen>
#include <QTimer>
#include <QDesktopServices>

#include <cmath>

#include "analysis/bishop.h"
#include "analysis/janbu.h"
#include "analysis/tabla.h"
#include "shell/calculo.h"
#include "canvas/lienzo.h"
#include "canvas/paleta.h"
#include "dialogs/dialogos_simples.h"
#include "dialogs/ejes_frm.h"
#include "geometry/geometria.h"
#include "model/archivo.h"
#include "model/complemento.h"
#include "shell/avisos.h"
#include "shell/arranque.h"
#include "shell/ayuda.h"
#include "shell/bienvenida.h"
#include "shell/pistas.h"
#include "shell/textos.h"

namespace talud::gui {

namespace {

QString FiltroKsl(bool ingles) {
    return Tx(ingles, "Análisis de Estabilidad (*.KSL *.ksl)", "Stability Analysis (*.KSL *.ksl)");
}

// The path without its extension (from the last dot of the file name on).
QString SinExtension(const QString& archivo) {
    const QFileInfo fi(archivo);
    const QString nombre = fi.fileName();
    const int punto = nombre.lastIndexOf(QLatin1Char('.'));
    if (punto < 0) {
        return archivo;
    }
    return archivo.left(archivo.size() - (nombre.size() - punto));
}

bool ExtensionKsl(const QString& archivo) {
    return QFileInfo(archivo).suffix().compare(QLatin1String("KSL"), Qt::CaseInsensitive) == 0;
}

template <typename T>
void InvertirLista(std::vector<T>& v, float w, float (*ancho)(const T&)) {
    for (T& x : v) {
        x.X = w - x.X - ancho(x);
    }
    std::reverse(v.begin(), v.end());
}

void InvertirPolilinea(Polilinea& l, float w) {
    for (Punto& p : l.p) {
        p.X = w - p.X;
    }
    std::reverse(l.p.begin(), l.p.end());
}

}  // namespace

VentanaPrincipal::VentanaPrincipal(Programa prog, bool ingles, const QString& dirUsuario,
                                   std::unique_ptr<Avisos> avisos, QWidget* padre)
    : QMainWindow(padre), m_prog(prog), m_ingles(ingles), m_dirUsuario(dirUsuario),
      m_avisos(std::move(avisos)) {
    setObjectName(prog == Programa::Janbu ? QStringLiteral("Janbu") : QStringLiteral("Bishop"));
    if (!m_avisos) {
        m_avisos = std::make_unique<AvisosQt>(this);
    }
    m_estudio.Reiniciar(ingles);
    m_opciones.prog = prog;
    m_lienzo = new Lienzo(m_estudio, m_opciones, m_edicion, nullptr);
    m_estado = new LineaEstado(prog, nullptr);
    setCentralWidget(new AreaTrabajo(m_lienzo, m_estado, this));
    connect(m_lienzo, &Lienzo::movido, this, [this](Punto p) {
        if (m_paleta != nullptr) {
            m_paleta->tip()->hide();
        }
        m_estado->MostrarCoordenadas(p);
        if (m_recienCalculado) {
            m_recienCalculado = false;
        } else if (m_lienzo->panel()->isVisible()) {
            ocultarPanel();
            setHerramienta(herramienta::Falla(m_prog));
        }
    });
    connect(m_lienzo, &Lienzo::pulsado, this, [this] {
        ocultarPanel();
        m_edicion.todasSuperficies = false;
        m_lienzo->DibujarSeleccion();
        m_estado->MostrarEstado(m_estudio);
    });
    m_editor = new Editor(prog, ingles, *this, *m_avisos, m_estudio, m_edicion, m_lienzo, this);
    m_paleta = new ToolBox(prog, ingles, centralWidget());
    m_paleta->setDibujo(m_lienzo);
    connect(m_paleta, &ToolBox::celdaPulsada, this, [this](int h, QPoint p) {
        m_editor->PulsarPaleta(h, m_paleta->parentWidget()->mapToGlobal(p));
        m_estado->MostrarEstado(m_estudio);
        cambioEstudio();
    });
    connect(m_paleta, &ToolBox::movida, this, [this] {
        if (m_edicion.herramienta != herramienta::kNinguna) {
            m_lienzo->DibujarSeleccion();
        }
    });
    setProperty("HelpContextID", contexto::kPrincipal);
    crearMenus();

    // Settings and colour scheme, then the tips, the links and the recent-files menu.
    Lectura lectura = Lectura::Leido;
    m_pref = LeerPreferencias(archivoPreferencias().toStdString(), prog, nullptr, &lectura);
    if (const std::string aviso = TextoLectura(lectura, archivoPreferencias().toStdString(),
                                               kLimiteArchivoDatos, m_ingles);
        !aviso.empty()) {
        m_avisos->informar(Q(aviso) + Tx(m_ingles, ": se usan los valores por defecto.",
                                         ": the default settings are used."),
                           Icono::Advertencia, false);
    }
    m_pref.ver.resize(static_cast<std::size_t>(NumeroSwitchesVer(prog)), false);
    for (std::size_t i = 0; i < m_ver.size(); ++i) {
        m_ver[i]->setChecked(m_pref.ver[i]);
    }
    m_imprimirColor->setChecked(m_pref.imprimirColor);
    aplicarPreferencias();
    ElegirMetodo(LeerMetodoPreferido(
        (m_dirUsuario + QLatin1Char('/') + QString::fromLatin1(NombreArchivoMetodo(prog))).toStdString(),
        prog));
    m_pistas = std::make_unique<SelectorPistas>(LeerPistas(ArchivoDatos(QStringLiteral("PISTAS.DAT"))));
    m_enlaces = LeerEnlaces(ArchivoDatos(QStringLiteral("PROGRAMA.DAT")));
    findChild<QAction*>(QStringLiteral("mnuWeb"))->setEnabled(UrlWeb(m_enlaces).isValid());
    findChild<QAction*>(QStringLiteral("mnuMail"))
        ->setEnabled(UrlCorreo(m_enlaces, QString()).isValid());
    reconstruirRecientes();
    m_dovelas->setChecked(true);
    ponerTitulo();
    m_estado->MostrarEstado(m_estudio);
    // The settings keep no window placement: the window starts over the screen's whole
    // available area, so that it is as large as a maximised one even where no window manager
    // maximises it.
    if (const QScreen* pantalla = screen(); pantalla != nullptr) {
        setGeometry(pantalla->availableGeometry());
    } else {
        resize(1000, 700);
    }
    m_paleta->show();
    m_paleta->raise();
    // Every command of the menus may change the study: the undo history follows it, after the
    // command's own handler.
    for (QAction* a : menuBar()->findChildren<QAction*>()) {
        connect(a, &QAction::triggered, this, &VentanaPrincipal::trasComando,
                Qt::UniqueConnection);
    }
    // Menus filled when they open: their items are followed the same way.
    for (QMenu* m : menuBar()->findChildren<QMenu*>()) {
        connect(m, &QMenu::aboutToShow, this, [this, m] {
            for (QAction* a : m->actions()) {
                if (!a->menu() && !a->isSeparator()) {
                    connect(a, &QAction::triggered, this, &VentanaPrincipal::trasComando,
                            Qt::UniqueConnection);
                }
            }
        });
    }
    // When a menu of the bar closes (Esc, a command, a click elsewhere) the keyboard comes back to
    // the window, whether the menu was opened with the mouse or with Alt and its letter.
    for (QAction* a : menuBar()->actions()) {
        if (QMenu* m = a->menu()) {
            connect(m, &QMenu::aboutToShow, this, [this] { m_menuTeclado = false; });
            connect(m, &QMenu::aboutToHide, this,
                    [this] { QTimer::singleShot(0, this, &VentanaPrincipal::soltarBarraMenus); });
        }
    }
    qApp->installEventFilter(this);
    m_historial.reiniciar(m_estudio);
    cambioEstudio();
}

VentanaPrincipal::~VentanaPrincipal() { qApp->removeEventFilter(this); }

QString VentanaPrincipal::archivoPreferencias() const {
    return m_dirUsuario + QLatin1Char('/') + QString::fromLatin1(NombreArchivoPreferencias(m_prog));
}

QAction* VentanaPrincipal::accion(QMenu* menu, const char* nombre, const char* es, const char* en,
                                  const QKeySequence& atajo) {
    QAction* a = menu->addAction(Tx(m_ingles, es, en));
    a->setObjectName(QString::fromLatin1(nombre));
    if (!atajo.isEmpty()) {
        a->setShortcut(atajo);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    return a;
}

void VentanaPrincipal::crearMenus() {
    const bool janbu = m_prog == Programa::Janbu;
    QMenuBar* barra = menuBar();

    m_menuArchivo = barra->addMenu(Tx(m_ingles, "&Archivo", "&File"));
    m_menuArchivo->setObjectName(QStringLiteral("mnuArchivo"));
    connect(accion(m_menuArchivo, "mnuNuevo", "&Nuevo Estudio", "&New Project",
                   QKeySequence(Qt::CTRL | Qt::Key_N)),
            &QAction::triggered, this, &VentanaPrincipal::Nuevo);
    connect(accion(m_menuArchivo, "mnuAbrir", "&Abrir Estudio", "&Open Project",
                   QKeySequence(Qt::CTRL | Qt::Key_A)),
            &QAction::triggered, this, [this] { Abrir(); });
    connect(accion(m_menuArchivo, "mnuGrabar", "&Grabar Estudio", "&Save Project",
                   QKeySequence(Qt::CTRL | Qt::Key_G)),
            &QAction::triggered, this, [this] { Grabar(); });
    connect(accion(m_menuArchivo, "mnuGrabarComo", "Grabar Estudio C&omo...", "Save Project As..."),
            &QAction::triggered, this, [this] { GrabarComo(); });
    m_menuArchivo->addSeparator();
    connect(accion(m_menuArchivo, "mnuExportarDXF", "E&xportar DXF", "Export DXF file"),
            &QAction::triggered, this, &VentanaPrincipal::ExportarDXF);
    connect(accion(m_menuArchivo, "mnuImportarDXF", "&Importar DXF…", "&Import DXF…"),
            &QAction::triggered, this, &VentanaPrincipal::ImportarDXF);
    connect(accion(m_menuArchivo, "mnuImprimir", "&Imprimir", "&Print",
                   QKeySequence(Qt::CTRL | Qt::Key_I)),
            &QAction::triggered, this, &VentanaPrincipal::Imprimir);
    connect(accion(m_menuArchivo, "mnuInformeCompleto", "Informe &completo", "&Full report"),
            &QAction::triggered, this, &VentanaPrincipal::InformeCompleto);
    m_menuArchivo->addSeparator();
    QMenu* pref = m_menuArchivo->addMenu(Tx(m_ingles, "&Preferencias", "&Options"));
    pref->setObjectName(QStringLiteral("mnuPreferencias"));
    connect(accion(pref, "mnuCierreIteracion", "Cierre de &Iteraciones", "&Iteration closing"),
            &QAction::triggered, this, &VentanaPrincipal::CierreIteraciones);
    connect(accion(pref, "mnuAjusteCoordenadas", "&Ajuste de Coordenadas",
                   "Coordinate &adjustment"),
            &QAction::triggered, this, &VentanaPrincipal::AjusteCoordenadas);
    connect(accion(pref, "mnuFuente", "&Fuente", "&Font"), &QAction::triggered, this,
            &VentanaPrincipal::Fuente);
    connect(accion(pref, "mnuMargenes", "&Márgenes de Impresión", "Printing &Margins"),
            &QAction::triggered, this, &VentanaPrincipal::Margenes);
    m_imprimirColor = accion(pref, "mnuImprimirColor", janbu ? "Imprimir a &Color" : "Imprimir &Color",
                             "&Colour Printing");
    m_imprimirColor->setCheckable(true);
    connect(accion(pref, "mnuSkins", "Esquema de C&olores", "Colour &Schema"), &QAction::triggered,
            this, &VentanaPrincipal::Skins);
    connect(m_imprimirColor, &QAction::toggled, this, [this](bool c) {
        m_pref.imprimirColor = c;
        m_opciones.imprimirColor = c;
        m_lienzo->DibujarSeleccion();
    });
    m_sepRecientes = m_menuArchivo->addSeparator();
    for (std::size_t i = 0; i < m_recientes.size(); ++i) {
        QAction* a = m_menuArchivo->addAction(QString());
        a->setObjectName(QStringLiteral("mnuListArchivos%1").arg(i + 1));
        connect(a, &QAction::triggered, this, [this, i] {
            if (i < m_pref.recientes.size()) {
                Abrir(resolverArchivo(Q(m_pref.recientes[i])));
            }
        });
        m_recientes[i] = a;
    }
    m_menuArchivo->addSeparator();
    connect(accion(m_menuArchivo, "mnuSalir", "&Salir", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_X)),
            &QAction::triggered, this, &QWidget::close);

    QMenu* editar = barra->addMenu(Tx(m_ingles, "&Editar", "&Edit"));
    editar->setObjectName(QStringLiteral("mnuEditar"));
    connect(accion(editar, "mnuEditarEjes", "&Ejes", "A&xes", QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this, &VentanaPrincipal::Ejes);
    connect(accion(editar, "mnuTitulos", "T&itulos", "&Titles"), &QAction::triggered, this,
            &VentanaPrincipal::Titulos);
    crearMenusDatos(editar);
    connect(accion(editar, "mnuInvertiHorizontal", "Invertir Horizontalmente",
                   "Invert Horizontally"),
            &QAction::triggered, this, &VentanaPrincipal::InvertirHorizontalmente);
    connect(accion(editar, "mnuEditarTabla", "&Tabla de Coordenadas", "Coordinate &Table",
                   QKeySequence(Qt::CTRL | Qt::Key_T)),
            &QAction::triggered, this, [this] { AbrirTabla(herramienta()); });
    connect(accion(editar, "mnuTablaPropiedades", "&Tabla Global", "Global &Table"),
            &QAction::triggered, this, &VentanaPrincipal::TablaPropiedades);

    QMenu* herr = barra->addMenu(Tx(m_ingles, "&Herramientas", "Tools"));
    herr->setObjectName(QStringLiteral("mnuHerramientas"));
    connect(accion(herr, "mnuFactorSeguridad", "Factor de Seguridad", " Security &Factor ",
                   QKeySequence(Qt::CTRL | Qt::Key_K)),
            &QAction::triggered, this, &VentanaPrincipal::FactorSeguridad);
    connect(accion(herr, "mnuTablaCalculo", "Ta&bla de Cálculo", "Calculation Ta&ble",
                   QKeySequence(Qt::CTRL | Qt::Key_B)),
            &QAction::triggered, this, &VentanaPrincipal::MostrarTablaCalculo);
    connect(accion(herr, "mnuBuscarCritica", "&Buscar Superficie Crítica", "&Search Critical Surface"),
            &QAction::triggered, this, &VentanaPrincipal::BuscarSuperficieCritica);
    connect(accion(herr, "mnuProbabilistico", "Análisis &Probabilístico…", "&Probabilistic Analysis…"),
            &QAction::triggered, this, &VentanaPrincipal::Probabilistico);
    connect(accion(herr, "mnuCopiarDibujo", "Copiar Dibujo", "Copiar Dibujo"), &QAction::triggered,
            this, &VentanaPrincipal::CopiarDibujo);

    QMenu* ver = barra->addMenu(Tx(m_ingles, "&Ver", "&View"));
    ver->setObjectName(QStringLiteral("menuVer"));
    connect(accion(ver, "mnuVerTodasSF",
                   janbu ? "T&odas las Supericies de Falla" : "Todos los Círcul&os",
                   "All Failure &Surfaces", QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, [this] {
                m_edicion.todasSuperficies = true;
                m_lienzo->DibujarSeleccion();
            });
    m_cuadricula = accion(ver, "mnuCuadricula", "&Cuadrícula", "&Grid");
    m_cuadricula->setCheckable(true);
    connect(m_cuadricula, &QAction::toggled, this, [this](bool c) {
        m_opciones.cuadricula = c;
        redibujar();
    });
    m_dovelas = accion(ver, "mnuVerDovelas", "&Dovelas", "&Slices");
    m_dovelas->setCheckable(true);
    connect(m_dovelas, &QAction::toggled, this, [this](bool c) {
        m_opciones.dovelas = c;
        m_lienzo->DibujarSeleccion();
    });
    ver->addSeparator();
    struct Switch {
        const char* es;
        const char* en;
    };
    const std::vector<Switch> bishopVer{
        {"Coordenadas Superficie", "&Surface Coordinates"},
        {"Coordenadas Nivel Freático", "&Water Table Coordinates"},
        {"Coordenadas Interfaces", "&Interfaces Coordinates"},
        {"Datos de Cargas Concentradas", "&Concentrated Loads Data"},
        {"Datos de Cargas Distribuidas", "&Distributed Loads Data"},
        {"Datos del Geotextil", "&Geotextile Data"},
        {"Coordenadas del Círculo de Falla", "&Failure Surface Coordinates"}};
    const std::vector<Switch> janbuVer{
        {"Coordenadas Superficie", "&Surface Coordinates"},
        {"Coordenadas Nivel Freático", "&Water Table Coordinates"},
        {"Coordenadas Interfaces", "&Interfaces Coordinates"},
        {"Datos de Cargas Verticales", "&Vertical Loads Data"},
        {"Datos de Cargas Distribuidas", "&Distributed Loads Data"},
        {"Datos de las Cargas Horizontales", "Horizontal Loads Data"},
        {"Datos del Geotextil", "&Geotextile Data"},
        {"Coordenadas de la Superficie de Falla", "&Failure Surface Coordinates"}};
    const auto& lista = janbu ? janbuVer : bishopVer;
    for (std::size_t i = 0; i < lista.size(); ++i) {
        QAction* a = ver->addAction(Tx(m_ingles, lista[i].es, lista[i].en));
        a->setObjectName(QStringLiteral("mnuVer%1").arg(i));
        a->setCheckable(true);
        connect(a, &QAction::toggled, this, [this, i](bool c) {
            if (i < m_pref.ver.size()) {
                m_pref.ver[i] = c;
            }
            m_opciones.ver = m_pref.ver;
            redibujar();
        });
        m_ver.push_back(a);
    }

    crearMenusEdicion(editar, herr, ver);
    crearMenuMetodo(barra);

    QMenu* ayuda = barra->addMenu(Tx(m_ingles, "Ayu&da", "&Help"));
    ayuda->setObjectName(QStringLiteral("mnuAyuda"));
    crearMenuAyuda(ayuda);
}

void VentanaPrincipal::crearMenuAyuda(QMenu* ayuda) {
    connect(accion(ayuda, "mnuAyudaContenido", "&Contenido", "Help &Contents"), &QAction::triggered,
            this, &VentanaPrincipal::AyudaContenido);
    connect(accion(ayuda, "mnuTutor", "&Tutor", "&Tutor"), &QAction::triggered, this,
            &VentanaPrincipal::Tutor);
    connect(accion(ayuda, "mnuComandos", "Comandos de &Teclado", "&Keyboard Shortcuts"),
            &QAction::triggered, this, &VentanaPrincipal::ComandosTeclado);
    connect(accion(ayuda, "mnuAyudaPistas", "&Pistas", "&Tips"), &QAction::triggered, this,
            &VentanaPrincipal::MostrarPistas);
    ayuda->addSeparator();
    connect(accion(ayuda, "mnuWeb", "Ir a la Página Web", "Go to our &Website"),
            &QAction::triggered, this, &VentanaPrincipal::IrWeb);
    connect(accion(ayuda, "mnuMail", "Enviar e-mail", "Send an e&mail"), &QAction::triggered,
            this, &VentanaPrincipal::EnviarCorreo);
    ayuda->addSeparator();
    connect(accion(ayuda, "mnuAcerca", "Acerca &de", "About"), &QAction::triggered, this,
            &VentanaPrincipal::AcercaDe);
}

void VentanaPrincipal::leerEsquema() {
    // A scheme that cannot be read falls back to the first shipped one, else to the built-in
    // colours; the setting keeps its value for a later run.
    Esquema e;
    if (!LeerEsquema(Q(m_pref.directorioSkin), m_prog, e)) {
        e = Esquema{};
        const QStringList todos = EsquemasDisponibles();
        for (const QString& s : todos) {
            Esquema otro;
            if (LeerEsquema(s, m_prog, otro)) {
                e = otro;
                break;
            }
        }
    }
    m_esquema = e;
    m_opciones.colores = e.colores;
    // The palette's pictures of the scheme, when it has them.
    if (m_paleta != nullptr) {
        std::vector<QImage> imagenes;
        for (int n = 0; n <= herramienta::FactorSeguridad(m_prog); ++n) {
            imagenes.emplace_back(ArchivoPaleta(e.carpeta, m_prog, n));
        }
        m_paleta->setImagenes(std::move(imagenes));
    }
}

void VentanaPrincipal::Skins() {
    FrmSkins d(m_prog, Q(m_pref.directorioSkin), m_ingles, *m_avisos, this);
    if (d.exec() != QDialog::Accepted || d.elegido().isEmpty()) {
        return;
    }
    m_pref.directorioSkin = d.elegido().toStdString();
    GrabarPreferencias();
    leerEsquema();
    redibujar();
    emit esquemaCambiado();
}

void VentanaPrincipal::MostrarPistas() {
    const bool antes = m_pref.mostrarPistas;
    VentanaPistas d(*m_pistas, m_pref.mostrarPistas, m_ingles, this);
    d.exec();
    if (m_pref.mostrarPistas != antes) {
        GrabarPreferencias();
    }
}

void VentanaPrincipal::PrimeraActivacion() {
    if (m_activado) {
        return;
    }
    m_activado = true;
    m_lienzo->DibujarSeleccion();
    QCoreApplication::processEvents();
    if (m_pref.mostrarPistas) {
        MostrarPistas();
    }
}

void VentanaPrincipal::AyudaContenido() { AbrirAyuda(contexto::kContenido, m_ingles, this); }

void VentanaPrincipal::ComandosTeclado() { AbrirAyuda(contexto::kComandos, m_ingles, this); }

void VentanaPrincipal::Tutor() { AbrirPaginaAyuda(QStringLiteral("tutor.html"), m_ingles, this); }

void VentanaPrincipal::IrWeb() {
    const QUrl u = UrlWeb(m_enlaces);
    if (u.isValid()) {
        QDesktopServices::openUrl(u);
    }
}

void VentanaPrincipal::EnviarCorreo() {
    const QUrl u = UrlCorreo(m_enlaces, QCoreApplication::applicationName());
    if (u.isValid()) {
        QDesktopServices::openUrl(u);
    }
}

void VentanaPrincipal::aplicarPreferencias() {
    m_opciones.ver = m_pref.ver;
    m_opciones.imprimirColor = m_pref.imprimirColor;
    QFont f(Q(m_pref.fuenteNombre), std::max<int>(1, m_pref.fuenteTamano));
    f.setBold(false);
    f.setItalic(false);
    m_opciones.fuente = f;
    leerEsquema();
    m_lienzo->setPasos(m_pref.ajusteX, m_pref.ajusteY);
    redibujar();
}

void VentanaPrincipal::redibujar() {
    m_lienzo->DibujarTodo();
    m_lienzo->DibujarSeleccion();
}

void VentanaPrincipal::ponerTitulo() {
    // The mark of unsaved changes follows the title.
    setWindowTitle(TituloPrograma(m_prog, m_ingles) + QStringLiteral(" [") + m_rutaEstudio +
                   QLatin1Char(']') + (m_modificado ? QStringLiteral(" *") : QString()));
}

void VentanaPrincipal::reconstruirRecientes() {
    const auto n = m_pref.recientes.size();
    m_sepRecientes->setVisible(n > 0);
    for (std::size_t i = 0; i < m_recientes.size(); ++i) {
        if (i < n) {
            QString ruta = Q(m_pref.recientes[i]);
            ruta.replace(QLatin1Char('&'), QStringLiteral("&&"));
            m_recientes[i]->setText(QStringLiteral("&%1 ").arg(i + 1) + ruta);
        }
        m_recientes[i]->setVisible(i < n);
    }
}

void VentanaPrincipal::agregarReciente(const QString& ruta) {
    AgregarReciente(m_pref.recientes, ruta.toStdString());
    reconstruirRecientes();
}

QString VentanaPrincipal::resolverArchivo(const QString& ruta) const {
    // The stored path has no extension: find the project file whatever the case of ".KSL".
    for (const char* ext : {".KSL", ".ksl", ".Ksl"}) {
        if (QFileInfo::exists(ruta + QLatin1String(ext))) {
            return ruta + QLatin1String(ext);
        }
    }
    const QFileInfo fi(ruta);
    const QDir dir = fi.dir();
    for (const QString& f : dir.entryList(QDir::Files)) {
        if (ExtensionKsl(f) && SinExtension(f) == fi.fileName()) {
            return dir.filePath(f);
        }
    }
    return ruta + QStringLiteral(".KSL");
}

bool VentanaPrincipal::preguntarGrabar() {
    if (!m_modificado) {
        return true;
    }
    const Respuesta r = m_avisos->mensaje(
        Tx(m_ingles, "Se han realizado cambios, desea grabar el estudio?",
           "You have made changes to the project, do you want to save them now?"),
        QString(), Icono::Pregunta, Botones::SiNo, false);
    if (r == Respuesta::Si) {
        Grabar();
    }
    return true;
}

void VentanaPrincipal::Nuevo() {
    preguntarGrabar();
    m_estudio.Reiniciar(m_ingles);
    ocultarPanel();
    redibujar();
    Ejes();
    Titulos();
    m_rutaEstudio.clear();
    m_archivo.clear();
    m_modificado = false;
    m_editor->setRotuloCorto(false);
    despuesDeCargar();
}

bool VentanaPrincipal::Abrir(const QString& rutaDada) {
    preguntarGrabar();
    QString ruta = rutaDada;
    if (ruta.isEmpty()) {
        const QString dir = m_rutaEstudio.isEmpty() ? QString() : QFileInfo(m_rutaEstudio).path();
        ruta = m_avisos->archivoAbrir(Tx(m_ingles, "Abrir Estudio", "Open Project"), dir,
                                      FiltroKsl(m_ingles));
        if (ruta.isEmpty()) {
            return false;
        }
    }
    // The absolute path: the title and the recent files work from any folder.
    ruta = QFileInfo(ruta).absoluteFilePath();
    Estudio leido;
    leido.Reiniciar(m_ingles);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The study with the companion file's random input; a damaged companion is told and left
    // aside.
    ResultadoArchivo complemento;
    const ResultadoArchivo r = LeerEstudioConComplemento(ruta.toStdString(), leido, m_ingles, nullptr, complemento);
    QGuiApplication::restoreOverrideCursor();
    if (!r.ok) {
        m_avisos->informar(Q(r.mensaje), Icono::Advertencia, true);
        return false;
    }
    m_estudio = std::move(leido);
    m_estudio.ejes.MarkerRadius = static_cast<float>(1.1 * m_estudio.ejes.XLength / 200.0);
    m_archivo = ruta;
    m_rutaEstudio = SinExtension(ruta);
    agregarReciente(m_rutaEstudio);
    ocultarPanel();
    m_modificado = false;
    m_editor->setRotuloCorto(true);
    despuesDeCargar();
    if (!complemento.ok) {
        m_avisos->informar(Q(complemento.mensaje), Icono::Advertencia, true);
    }
    return true;
}

void VentanaPrincipal::despuesDeCargar() {
    m_editor->Reiniciar();
    m_historial.reiniciar(m_estudio);
    interfacesCambiadas();
    ponerTitulo();
    redibujar();
    m_estado->MostrarEstado(m_estudio);
    cambioEstudio();
}

bool VentanaPrincipal::grabarEn(const QString& archivoDado) {
    const QString archivo = QFileInfo(archivoDado).absoluteFilePath();
    m_historial.registrar(m_estudio);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const ResultadoArchivo r = GrabarEstudio(archivo.toStdString(), m_estudio, m_ingles);
    QGuiApplication::restoreOverrideCursor();
    if (!r.ok) {
        QString texto = Q(r.mensaje);
        if (texto.isEmpty()) {
            texto = Tx(m_ingles, "No se pudo grabar el estudio en ", "The project could not be saved to ") +
                    archivo;
        }
        m_avisos->informar(texto, Icono::Advertencia, true);
        return false;
    }
    m_archivo = archivo;
    m_rutaEstudio = SinExtension(archivo);
    m_modificado = false;
    m_historial.marcarGrabado();
    agregarReciente(m_rutaEstudio);
    ponerTitulo();
    return true;
}

bool VentanaPrincipal::Grabar() {
    if (!m_estudio.ejes.EjesDefinidos()) {
        m_avisos->informar(Tx(m_ingles, "No se han definido los valores de los Ejes",
                              "You must specify Axes values"));
        return false;
    }
    if (m_archivo.isEmpty()) {
        return GrabarComo();
    }
    return grabarEn(m_archivo);
}

bool VentanaPrincipal::GrabarComo() {
    if (!m_estudio.ejes.EjesDefinidos()) {
        m_avisos->informar(Tx(m_ingles, "No se han definido los valores de los Ejes",
                              "You must specify Axes values"));
        return false;
    }
    QString archivo = m_avisos->archivoGrabar(Tx(m_ingles, "Grabar Estudio", "Save Project"),
                                              m_rutaEstudio, FiltroKsl(m_ingles));
    if (archivo.isEmpty()) {
        return false;
    }
    if (!ExtensionKsl(archivo)) {
        archivo += QStringLiteral(".KSL");
    }
    return grabarEn(archivo);
}

void VentanaPrincipal::Titulos() {
    FrmTitus d(m_estudio.titulos, m_modificado, m_ingles, this);
    d.exec();
}

void VentanaPrincipal::Ejes() {
    EjesFrm d(m_estudio.ejes, m_modificado, m_ingles, *m_avisos, this);
    if (d.exec() == QDialog::Accepted && m_estudio.ejes.EjesDefinidos()) {
        redibujar();
    }
}

void VentanaPrincipal::AjusteCoordenadas() {
    PrecisionFrm d(m_pref, m_prog, m_ingles, this);
    if (d.exec() == QDialog::Accepted) {
        m_lienzo->setPasos(m_pref.ajusteX, m_pref.ajusteY);
    }
}

void VentanaPrincipal::CierreIteraciones() {
    FrmEpsilon d(m_pref, m_ingles, *m_avisos, this);
    d.exec();
}

void VentanaPrincipal::Fuente() {
    QFont f = m_opciones.fuente;
    if (!m_avisos->fuente(Tx(m_ingles, "Elección de la Fuente", "Font Selection"), f) || f.family().isEmpty()) {
        return;
    }
    m_pref.fuenteNombre = f.family().toStdString();
    if (f.pointSize() > 0) {
        m_pref.fuenteTamano = static_cast<std::int16_t>(f.pointSize());
    }
    GrabarPreferencias();
    aplicarPreferencias();
}

bool VentanaPrincipal::GrabarPreferencias() {
    m_pref.ver.resize(m_ver.size());
    for (std::size_t i = 0; i < m_ver.size(); ++i) {
        m_pref.ver[i] = m_ver[i]->isChecked();
    }
    m_pref.imprimirColor = m_imprimirColor->isChecked();
    QDir().mkpath(m_dirUsuario);
    std::string error;
    if (!talud::GrabarPreferencias(archivoPreferencias().toStdString(), m_pref, m_prog, error)) {
        m_avisos->informar(Tx(m_ingles, "No se pudo grabar la configuración: ",
                              "The settings could not be saved: ") +
                               Q(error),
                           Icono::Advertencia, true);
        return false;
    }
    return true;
}

void VentanaPrincipal::InvertirHorizontalmente() {
    const Respuesta r = m_avisos->mensaje(
        Tx(m_ingles, "En realidad desea invertir horizontalmente el modelo del Talud?",
           "Do you really want to invert the slope model horizontally?"),
        Tx(m_ingles, "Invertir Horizontalmente", "Invert Horizontally"), Icono::Pregunta,
        Botones::SiNo, false);
    if (r != Respuesta::Si) {
        return;
    }
    const float w = m_estudio.ejes.XLength;
    InvertirPolilinea(m_estudio.superficie, w);
    InvertirPolilinea(m_estudio.nivelFreatico, w);
    for (InterfaceSuelo& i : m_estudio.interfaces) {
        InvertirPolilinea(i.linea, w);
    }
    InvertirLista<CargaConcentrada>(m_estudio.cargasConcentradas, w,
                                    [](const CargaConcentrada&) { return 0.0F; });
    if (m_prog == Programa::Janbu) {
        InvertirLista<CargaHorizontal>(m_estudio.cargasHorizontales, w,
                                       [](const CargaHorizontal&) { return 0.0F; });
    }
    InvertirLista<CargaDistribuida>(m_estudio.cargasDistribuidas, w,
                                    [](const CargaDistribuida& q) { return q.Ancho; });
    InvertirLista<Texto>(m_estudio.textos, w, [](const Texto&) { return 0.0F; });
    ocultarPanel();
    redibujar();
    m_modificado = true;
}

bool VentanaPrincipal::VerificarSentido() {
    std::string nombre;
    const Mensaje m = talud::VerificarSentido(m_estudio, m_prog, nombre);
    if (m == Mensaje::Ninguno) {
        return true;
    }
    m_avisos->informar(Q(TextoMensaje(m, m_ingles, nombre)), Icono::Advertencia, false);
    return false;
}

void VentanaPrincipal::CopiarDibujo() {
    QGuiApplication::clipboard()->setImage(m_lienzo->imagenCopia());
    m_avisos->informar(Tx(m_ingles, "El dibujo ha sido copiado al portapapeles de Windows",
                          "The drawing has been copied to the clipboard"),
                       Icono::Informacion, false);
}

void VentanaPrincipal::AcercaDe() {
    Bienvenida b(m_prog, m_ingles, LeerNombreUsuario(DirectorioUsuarioComun()), true, this);
    b.exec();
}

void VentanaPrincipal::setHerramienta(int h) {
    if (m_edicion.herramienta == h) {
        return;
    }
    m_editor->fijarHerramienta(h);
    if (h == herramienta::FactorSeguridad(m_prog)) {
        m_edicion.seleccionado = 0;
    }
    redibujar();
}

void VentanaPrincipal::ocultarPanel() {
    if (m_lienzo->panel()->isVisible()) {
        m_lienzo->panel()->hide();
    }
    m_lienzo->borrarCalculo();
}

void VentanaPrincipal::mostrarNoAdmisible(float F, const Comprobacion& c) {
    m_avisos->informar(Q(TextoMensaje(Mensaje::NoAdmisible, m_ingles)) + QStringLiteral("\n\n") +
                           Q(TextoComprobacion(F, c, m_ingles)),
                       Icono::Informacion, false,
                       Tx(m_ingles, "Calcular Factor de Seguridad", "Security Factor Calculation"));
}

void VentanaPrincipal::mostrarMensajeCalculo(Mensaje m, const std::string& nombre) {
    const QString texto = Q(TextoMensaje(m, m_ingles, nombre));
    const QString tituloCalculo =
        Tx(m_ingles, "Calcular Factor de Seguridad", "Security Factor Calculation");
    switch (m) {
    case Mensaje::Ninguno:
    case Mensaje::Cancelado:
        return;
    case Mensaje::SinPropiedades:
        m_avisos->informar(texto, Icono::Ninguno, false, TituloAplicacion());
        return;
    case Mensaje::CirculoNoValido:
    case Mensaje::SuperficieNoValida:
    case Mensaje::LineaNoValida:
        m_avisos->informar(texto, Icono::Advertencia, true, tituloCalculo);
        return;
    case Mensaje::JanbuNoConvergente:
        m_avisos->informar(texto, Icono::Informacion, false, TituloAplicacion());
        return;
    case Mensaje::SentidoSuperficie:
    case Mensaje::SentidoInterface:
    case Mensaje::SentidoFreatico:
    case Mensaje::SentidoSuperficieFalla:
        m_avisos->informar(texto, Icono::Advertencia, false);
        return;
    case Mensaje::SinEjes:
    case Mensaje::SinSuperficie:
    case Mensaje::SinAnchoDovela:
    case Mensaje::SinCirculo:
    case Mensaje::NoCortaTerreno:
    case Mensaje::SinConvergencia:
    case Mensaje::SumaMotoraNula:
    case Mensaje::DenominadorNulo:
    case Mensaje::ValorNoFinito:
    case Mensaje::AnchoDovelaPequeno:
    case Mensaje::CoordenadaFueraDeRango:
    case Mensaje::DemasiadasDovelas:
    case Mensaje::PropiedadesFueraDeRango:
        m_avisos->informar(texto, Icono::Advertencia, true);
        return;
    case Mensaje::SinLambda:
    case Mensaje::DenominadorNoPositivo:
    case Mensaje::FactorNoPositivo:
    case Mensaje::NoAdmisible:
        m_avisos->informar(texto, Icono::Informacion, false, tituloCalculo);
        return;
    }
}

void VentanaPrincipal::FactorSeguridad() {
    if (m_calculando) {
        return;
    }
    ocultarPanel();
    PanelFS* panel = m_lienzo->panel();
    QString prefijo = Q(PrefijoFactor(m_prog, m_metodo, CalculoFS{}, m_ingles));
    const int herrFS = herramienta::FactorSeguridad(m_prog);
    bool empezado = false;
    OpcionesCalculo op;
    op.epsilon = m_pref.epsilon;
    op.alIterar = [&](int n, float f) {
        if (!empezado) {
            // The checks have passed: the factor-of-safety tool becomes current.
            empezado = true;
            setHerramienta(herrFS);
            panel->setTexto(prefijo + QStringLiteral(" = ") + Q(FormatoFS(m_F)));
            panel->show();
        }
        panel->setTexto(prefijo + QStringLiteral(" (%1 it.) = ").arg(n) + Q(FormatoFS(f)));
        QCoreApplication::processEvents();
        return m_calculando;
    };

    m_calculando = true;
    m_teclasBloqueadas = true;
    m_lienzo->setCalculando(true);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    CalculoFS calculo = CalcularFS(m_estudio, m_prog, op, m_metodo);
    prefijo = Q(PrefijoFactor(m_prog, m_metodo, calculo, m_ingles));
    const Estado estado = calculo.estado;
    const Mensaje mensaje = calculo.mensaje;
    const std::string& nombre = calculo.nombre;
    const int iteraciones = calculo.iteraciones;
    if (estado != Estado::FaltanDatos && estado != Estado::SuperficieInvalida) {
        m_F = calculo.F;
    }
    DibujoCalculo dibujo = std::move(calculo.dibujo);
    QGuiApplication::restoreOverrideCursor();
    m_teclasBloqueadas = false;
    m_calculando = false;
    m_lienzo->setCalculando(false);

    switch (estado) {
    case Estado::Convergido:
        setHerramienta(herrFS);
        panel->setTexto(prefijo + QStringLiteral(" (%1 it.) = ").arg(iteraciones) +
                        Q(FormatoFS(m_F)) + Q(MarcasAvisos(calculo.avisos, m_ingles)));
        if (!calculo.avisos.empty()) {
            panel->setToolTip(Q(TextoAvisos(calculo.avisos, m_ingles)));
        } else {
            panel->setToolTip({});
        }
        panel->show();
        m_lienzo->setCalculo(std::move(dibujo));
        m_recienCalculado = true;
        break;
    case Estado::Cancelado:
        ocultarPanel();
        setHerramienta(herramienta::Falla(m_prog));
        break;
    case Estado::NoConvergente:
        ocultarPanel();
        mostrarMensajeCalculo(mensaje, nombre);
        setHerramienta(herramienta::Falla(m_prog));
        break;
    case Estado::NoAdmisible:
        ocultarPanel();
        mostrarNoAdmisible(calculo.F, calculo.comprobacion);
        setHerramienta(herramienta::Falla(m_prog));
        break;
    case Estado::SuperficieInvalida:
        ocultarPanel();
        mostrarMensajeCalculo(mensaje, nombre);
        setHerramienta(herramienta::Falla(m_prog));
        break;
    case Estado::FaltanDatos:
        ocultarPanel();
        mostrarMensajeCalculo(mensaje, nombre);
        if (mensaje == Mensaje::NoCortaTerreno || mensaje == Mensaje::SuperficieNoValida) {
            setHerramienta(herramienta::Falla(m_prog));
        }
        break;
    }
    m_lienzo->DibujarSeleccion();
    m_estado->MostrarEstado(m_estudio);
}

bool VentanaPrincipal::AbrirLineaComandos(const QString& argumento) {
    const int punto = argumento.lastIndexOf(QLatin1Char('.'));
    if (punto < 0 || argumento.mid(punto + 1).toUpper() != QLatin1String("KSL")) {
        return false;
    }
    return Abrir(argumento);
}

bool VentanaPrincipal::eventFilter(QObject* obj, QEvent* ev) {
    const QEvent::Type t = ev->type();
    if (m_teclasBloqueadas &&
        (t == QEvent::KeyPress || t == QEvent::ShortcutOverride || t == QEvent::Shortcut)) {
        if (t == QEvent::KeyPress && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Escape) {
            m_calculando = false;
        }
        return true;  // every key but Esc is ignored while a calculation runs
    }
    if (t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride) {
        auto* w = qobject_cast<QWidget*>(obj);
        if (w != nullptr && w->window() == this) {
            return teclaEnVentana(w, static_cast<QKeyEvent*>(ev));
        }
    }
    return QMainWindow::eventFilter(obj, ev);
}

bool VentanaPrincipal::teclaEnVentana(QWidget* w, QKeyEvent* k) {
    // An open menu or a modal dialog keeps its keys.
    if (QApplication::activePopupWidget() != nullptr ||
        QApplication::activeModalWidget() != nullptr) {
        return false;
    }
    if (k->type() == QEvent::ShortcutOverride) {
        // Sent before every key press, also one that turns out to be a shortcut (Alt+letter).
        m_soloAlt = m_soloAlt && k->key() == Qt::Key_Alt;
        return false;
    }
    const bool pulsada = k->type() == QEvent::KeyPress;
    QMenuBar* barra = menuBar();
    if (k->key() == Qt::Key_Alt) {
        if (pulsada) {
            m_soloAlt = true;
        } else if (m_soloAlt) {
            // Alt pressed and released alone: the bar has just taken (or left) the keyboard for
            // the user to walk its menus.
            m_soloAlt = false;
            m_menuTeclado = barra->hasFocus();
        }
        return false;
    }
    if (!pulsada) {
        return false;
    }
    m_soloAlt = false;
    if (w == this || (m_menuTeclado && barra->hasFocus() && (w == barra || barra->isAncestorOf(w)))) {
        return false;
    }
    // A control holds the keyboard (the bar after one of its menus closed): the window takes the
    // key as if nothing had the focus, and the bar lets the keyboard go.
    m_menuTeclado = false;
    if (w == barra || barra->isAncestorOf(w)) {
        barra->clearFocus();
    }
    const std::unique_ptr<QKeyEvent> copia(k->clone());
    QCoreApplication::sendEvent(this, copia.get());
    return true;
}

void VentanaPrincipal::soltarBarraMenus() {
    if (QApplication::activePopupWidget() != nullptr) {
        return;  // another menu of the bar is open
    }
    m_menuTeclado = false;
    if (menuBar()->hasFocus()) {
        menuBar()->clearFocus();
    }
}

void VentanaPrincipal::keyPressEvent(QKeyEvent* ev) {
    m_edicion.todasSuperficies = false;
    if (m_editor->Tecla(ev)) {
        m_estado->MostrarEstado(m_estudio);
        return;
    }
    ocultarPanel();
    m_lienzo->DibujarSeleccion();
    m_estado->MostrarEstado(m_estudio);
    QMainWindow::keyPressEvent(ev);
}

ContextoDialogo VentanaPrincipal::contextoDialogo() {
    return {m_prog, m_ingles, *m_avisos, this, m_modificado};
}

void VentanaPrincipal::marcarModificado() { m_modificado = true; }

bool VentanaPrincipal::panelFSVisible() const { return m_lienzo->panel()->isVisible(); }

void VentanaPrincipal::mostrarEstado() { m_estado->MostrarEstado(m_estudio); }

void VentanaPrincipal::herramientaElegida(int h) { m_paleta->DibujarHerramientas(h); }

void VentanaPrincipal::cambioEstudio(bool marcar) {
    if (m_historial.registrar(m_estudio) && marcar) {
        m_modificado = true;
    }
    if (m_deshacer != nullptr) {
        m_deshacer->setEnabled(m_historial.puedeDeshacer());
        m_rehacer->setEnabled(m_historial.puedeRehacer());
    }
    ponerTitulo();
}

void VentanaPrincipal::Deshacer() { pasoHistorial(true); }

void VentanaPrincipal::Rehacer() { pasoHistorial(false); }

void VentanaPrincipal::pasoHistorial(bool atras) {
    if (m_calculando ||
        !(atras ? m_historial.deshacer(m_estudio) : m_historial.rehacer(m_estudio))) {
        m_avisos->beep();
        return;
    }
    m_modificado = !m_historial.enEstadoGrabado();
    ocultarPanel();
    m_editor->ajustarAlEstudio();
    interfacesCambiadas();
    redibujar();
    m_estado->MostrarEstado(m_estudio);
    cambioEstudio();
}

void VentanaPrincipal::interfacesCambiadas() {
    if (m_menuInterfaces == nullptr) {
        return;
    }
    m_menuInterfaces->clear();
    QAction* nueva = m_menuInterfaces->addAction(Tx(m_ingles, "Nueva Interface", "New Interface"));
    nueva->setObjectName(QStringLiteral("mnuInterfaces0"));
    connect(nueva, &QAction::triggered, this, [this] {
        m_editor->ElegirInterface(0);
        cambioEstudio();
    });
    for (std::size_t k = 0; k < m_estudio.interfaces.size(); ++k) {
        QString nombre = Q(m_estudio.interfaces[k].Nombre);
        nombre.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = m_menuInterfaces->addAction(nombre);
        a->setObjectName(QStringLiteral("mnuInterfaces%1").arg(k + 1));
        a->setCheckable(true);
        a->setChecked(m_edicion.herramienta == herramienta::kInterface &&
                      m_edicion.interfaceActual == static_cast<int>(k + 1));
        connect(a, &QAction::triggered, this, [this, k] {
            m_editor->ElegirInterface(static_cast<int>(k + 1));
            cambioEstudio();
        });
    }
}

void VentanaPrincipal::crearMenusEdicion(QMenu* editar, QMenu* herr, QMenu* ver) {
    const bool janbu = m_prog == Programa::Janbu;
    // "&Editar": undo and redo first, the failure-surface commands last.
    QAction* primera = editar->actions().value(0);
    m_deshacer = new QAction(Tx(m_ingles, "&Deshacer", "&Undo"), editar);
    m_deshacer->setObjectName(QStringLiteral("mnuDeshacer"));
    m_deshacer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_rehacer = new QAction(Tx(m_ingles, "&Rehacer", "&Redo"), editar);
    m_rehacer->setObjectName(QStringLiteral("mnuRehacer"));
    m_rehacer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    editar->insertAction(primera, m_deshacer);
    editar->insertAction(primera, m_rehacer);
    editar->insertSeparator(primera);
    connect(m_deshacer, &QAction::triggered, this, &VentanaPrincipal::Deshacer);
    connect(m_rehacer, &QAction::triggered, this, &VentanaPrincipal::Rehacer);
    if (!janbu) {
        connect(accion(editar, "mnuElegirPrimerPunto", "Prime&r Punto", "&First Point",
                       QKeySequence(Qt::CTRL | Qt::Key_R)),
                &QAction::triggered, this, [this] { m_editor->PrimerPunto(); });
    }
    connect(accion(editar, "mnuEliminarSFs", "Eliminar Superficie de Falla", "Delete Surfaces"),
            &QAction::triggered, this, [this] { m_editor->EliminarSuperficies(); });

    // "&Herramientas": one item per tool before the factor of safety.
    QAction* antes = herr->actions().value(0);
    const auto herramientaMenu = [&](const char* nombre, const char* es, const char* en, int h,
                                     const QKeySequence& atajo) {
        QAction* a = new QAction(Tx(m_ingles, es, en), herr);
        a->setObjectName(QString::fromLatin1(nombre));
        if (!atajo.isEmpty()) {
            a->setShortcut(atajo);
        }
        herr->insertAction(antes, a);
        connect(a, &QAction::triggered, this, [this, h] { m_editor->ElegirHerramienta(h); });
    };
    herramientaMenu("mnuEditarSuperficie", "&Superficie", "&Surface", herramienta::kSuperficie,
                    QKeySequence(Qt::CTRL | Qt::Key_S));
    herramientaMenu("mnuEditarNF", "Nivel &Freático", "&Water Table", herramienta::kFreatico,
                    QKeySequence(Qt::CTRL | Qt::Key_F));
    m_menuInterfaces = new QMenu(Tx(m_ingles, "&Interfaces de Suelo", "Soil &Interfaces"), this);
    m_menuInterfaces->setObjectName(QStringLiteral("mnuEditarInterfaces"));
    herr->insertMenu(antes, m_menuInterfaces);
    interfacesCambiadas();
    herramientaMenu("mnuEditarP", janbu ? "Cargas Verticales" : "Cargas Concentradas",
                    janbu ? "Vertical Loads" : "Concentrated Loads", herramienta::kCargaP,
                    QKeySequence(Qt::CTRL | Qt::Key_P));
    herramientaMenu("mnuEditarQ", "Cargas Distribuidas", "Distributed Loads", herramienta::kCargaQ,
                    QKeySequence(Qt::CTRL | Qt::Key_Q));
    if (janbu) {
        herramientaMenu("mnuEditarH", "Cargas Horizontales", "Horizontal Loads",
                        herramienta::CargaH(m_prog), QKeySequence(Qt::CTRL | Qt::Key_H));
    }
    herramientaMenu("mnuEditarGeotextil", "Geotextil", "Geotextile",
                    herramienta::Geotextil(m_prog), {});
    herramientaMenu("mnuEditarTextos", "Textos", "Texts", herramienta::Textos(m_prog), {});
    herramientaMenu("mnuEditarSF", "Superficie de Fa&lla", " Failure Surface ",
                    herramienta::Falla(m_prog), QKeySequence(Qt::CTRL | Qt::Key_L));
    herr->insertSeparator(antes);

    // "&Ver": the palette.
    m_verTools = new QAction(Tx(m_ingles, "&Herramientas", "&Tools"), ver);
    m_verTools->setObjectName(QStringLiteral("mnuVerTools"));
    m_verTools->setCheckable(true);
    m_verTools->setChecked(true);
    ver->insertAction(ver->actions().value(0), m_verTools);
    connect(m_verTools, &QAction::toggled, this, [this](bool c) {
        m_paleta->setVisible(c);
        if (c) {
            m_paleta->raise();
        } else {
            m_paleta->tip()->hide();
        }
    });
    connect(m_paleta, &ToolBox::cerrada, this, [this] { m_verTools->setChecked(false); });
}

void VentanaPrincipal::closeEvent(QCloseEvent* ev) {
    if (m_calculando) {
        ev->ignore();
        return;
    }
    if (m_modificado) {
        const Respuesta r = m_avisos->mensaje(
            Tx(m_ingles, "Se han realizado cambios, desea grabar el estudio?",
               "You have made changes to the project, do you want to save them now?"),
            Tx(m_ingles, "Salir de KASTRIL", "Exit KASTRIL"), Icono::Pregunta,
            Botones::SiNoCancelar, false);
        if (r == Respuesta::Cancelar) {
            ev->ignore();
            return;
        }
        if (r == Respuesta::Si) {
            Grabar();
            if (m_rutaEstudio.isEmpty() || m_modificado) {
                ev->ignore();
                return;
            }
        }
    }
    GrabarPreferencias();
    ev->accept();
}

}  // namespace talud::gui
