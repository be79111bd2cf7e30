// The help pages, the help window and the F1 key.
#include "shell/ayuda.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>
#include <string>

#include "model/lectura.h"
#include "shell/recursos.h"
#include "shell/textos.h"

namespace talud::gui {

namespace {

const std::map<int, const char*>& Paginas() {
    static const std::map<int, const char*> paginas{
        {contexto::kContenido, "indice.html"},
        {contexto::kPrincipal, "ventana_principal.html"},
        {contexto::kEjes, "ejes.html"},
        {contexto::kDatosPunto, "datos_punto.html"},
        {contexto::kCargaDistribuida, "carga_distribuida.html"},
        {contexto::kGeotextil, "geotextil.html"},
        {contexto::kTextos, "textos.html"},
        {contexto::kTabla, "tablas.html"},
        {contexto::kTitulos, "titulos.html"},
        {contexto::kCalculo, "tabla_calculo.html"},
        {contexto::kImprimir, "imprimir.html"},
        {contexto::kCierre, "cierre_iteraciones.html"},
        {contexto::kMargenes, "margenes.html"},
        {contexto::kEsquemas, "esquemas.html"},
        {contexto::kPistas, "pistas.html"},
        {contexto::kComandos, "comandos.html"},
        {contexto::kAjuste, "ajuste_coordenadas.html"},
        {contexto::kBusqueda, "busqueda.html"},
        {contexto::kMetodos, "metodos.html"},
        {contexto::kImportarDxf, "importar_dxf.html"},
        {contexto::kProbabilistico, "probabilistico.html"},
    };
    return paginas;
}

// The help context of each window by the name it carries in the program.
const std::map<QString, int>& ContextosPorNombre() {
    static const std::map<QString, int> m{
        {QStringLiteral("Bishop"), contexto::kPrincipal},
        {QStringLiteral("Janbu"), contexto::kPrincipal},
        {QStringLiteral("EjesFrm"), contexto::kEjes},
        {QStringLiteral("FrmXY"), contexto::kDatosPunto},
        {QStringLiteral("FrmDelta"), contexto::kDatosPunto},
        {QStringLiteral("FrmAngular"), contexto::kDatosPunto},
        {QStringLiteral("FrmPendiente"), contexto::kDatosPunto},
        {QStringLiteral("FrmP"), contexto::kDatosPunto},
        {QStringLiteral("PropsFrm"), contexto::kDatosPunto},
        {QStringLiteral("Frm2Ptos"), contexto::kDatosPunto},
        {QStringLiteral("FrmQ"), contexto::kCargaDistribuida},
        {QStringLiteral("FrmG"), contexto::kGeotextil},
        {QStringLiteral("FrmGeotex"), contexto::kGeotextil},
        {QStringLiteral("FrmAgrega"), contexto::kGeotextil},
        {QStringLiteral("FrmTexto"), contexto::kTextos},
        {QStringLiteral("FrmTabla"), contexto::kTabla},
        {QStringLiteral("FrmTitus"), contexto::kTitulos},
        {QStringLiteral("frmPrimerPto"), contexto::kTitulos},
        {QStringLiteral("frmCalculo"), contexto::kCalculo},
        {QStringLiteral("PrinterFrm"), contexto::kImprimir},
        {QStringLiteral("FrmEpsilon"), contexto::kCierre},
        {QStringLiteral("MargensFrm"), contexto::kMargenes},
        {QStringLiteral("frmSkins"), contexto::kEsquemas},
        {QStringLiteral("Pistas"), contexto::kPistas},
        {QStringLiteral("PrecisionFrm"), contexto::kAjuste},
        {QStringLiteral("Bienvenida"), contexto::kContenido},
        {QStringLiteral("Embalse"), contexto::kPrincipal},
        {QStringLiteral("DialogoBusqueda"), contexto::kBusqueda},
        {QStringLiteral("ImportarDxf"), contexto::kImportarDxf},
        {QStringLiteral("FrmProbabilistico"), contexto::kProbabilistico},
        {QStringLiteral("frmProbabilistico"), contexto::kProbabilistico},
    };
    return m;
}

// Help pages and their pictures are read only from regular files of at most 10 MB, so that no
// file put in the help folder can hang the window or fill the memory.
class NavegadorAyuda : public QTextBrowser {
  public:
    using QTextBrowser::QTextBrowser;

  protected:
    QVariant loadResource(int tipo, const QUrl& nombre) override {
        QStringList rutas;
        const QUrl resuelta = nombre.isRelative() ? source().resolved(nombre) : nombre;
        if (resuelta.isLocalFile()) {
            rutas << resuelta.toLocalFile();
        }
        if (nombre.isRelative()) {
            for (const QString& dir : searchPaths()) {
                rutas << dir + QLatin1Char('/') + nombre.path();
            }
        }
        for (const QString& ruta : rutas) {
            if (!QFileInfo(ruta).exists()) {
                continue;
            }
            std::string bytes;
            if (LeerArchivoLimitado(QFile::encodeName(ruta).toStdString(), kLimiteAyuda, bytes) !=
                Lectura::Leido) {
                return {};
            }
            return QByteArray::fromStdString(bytes);
        }
        return QTextBrowser::loadResource(tipo, nombre);
    }
};

QPointer<VentanaAyuda>& VentanaUnica() {
    static QPointer<VentanaAyuda> v;
    return v;
}

}  // namespace

QList<int> ContextosAyuda() {
    QList<int> l;
    for (const auto& [c, p] : Paginas()) {
        l << c;
    }
    return l;
}

QString PaginaContexto(int contexto) {
    const auto it = Paginas().find(contexto);
    return QString::fromLatin1(it == Paginas().end() ? "indice.html" : it->second);
}

QString DirectorioAyuda(bool ingles) {
    const QString d = DirectorioDatos();
    if (d.isEmpty()) {
        return {};
    }
    const QString dir = d + (ingles ? QStringLiteral("/ayuda/en") : QStringLiteral("/ayuda/es"));
    return QFileInfo(dir).isDir() ? dir : QString();
}

int ContextoVentana(const QWidget* w) {
    for (const QWidget* x = w; x != nullptr; x = x->parentWidget()) {
        const QVariant v = x->property("HelpContextID");
        if (v.isValid()) {
            return v.toInt();
        }
        const auto it = ContextosPorNombre().find(x->objectName());
        if (it != ContextosPorNombre().end()) {
            return it->second;
        }
    }
    return contexto::kContenido;
}

QString PaginaVentana(const QWidget* w) {
    for (const QWidget* x = w; x != nullptr; x = x->parentWidget()) {
        const QVariant pagina = x->property("HelpPage");
        if (pagina.isValid()) {
            return pagina.toString();
        }
        if (x->property("HelpContextID").isValid() ||
            ContextosPorNombre().count(x->objectName()) > 0) {
            break;
        }
    }
    return PaginaContexto(ContextoVentana(w));
}

QString PaginaTablaCalculo(Programa prog, Metodo metodo) {
    if (metodo != Metodo::Propio) {
        return QStringLiteral("tabla_metodos.html");
    }
    return prog == Programa::Janbu ? QStringLiteral("tabla_janbu.html")
                                   : PaginaContexto(contexto::kCalculo);
}

VentanaAyuda::VentanaAyuda(bool ingles, QWidget* padre)
    : QDialog(padre, Qt::Window), m_ingles(ingles), m_dir(DirectorioAyuda(ingles)) {
    setObjectName(QStringLiteral("VentanaAyuda"));
    setWindowTitle(Tx(ingles, "Ayuda de KASTRIL", "KASTRIL Help"));
    auto* v = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    auto boton = [&](const char* nombre, const QString& texto, QStyle::StandardPixmap icono) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setText(texto);
        b->setIcon(style()->standardIcon(icono));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        barra->addWidget(b);
        return b;
    };
    QToolButton* atras = boton("cmdAtras", Tx(ingles, "&Atrás", "&Back"), QStyle::SP_ArrowBack);
    QToolButton* adelante =
        boton("cmdAdelante", Tx(ingles, "A&delante", "&Forward"), QStyle::SP_ArrowForward);
    QToolButton* indice =
        boton("cmdIndice", Tx(ingles, "Í&ndice", "&Index"), QStyle::SP_DirHomeIcon);
    barra->addStretch();
    v->addLayout(barra);
    m_nav = new NavegadorAyuda(this);
    m_nav->setObjectName(QStringLiteral("txtAyuda"));
    m_nav->setOpenExternalLinks(true);
    if (!m_dir.isEmpty()) {
        m_nav->setSearchPaths({m_dir});
    }
    v->addWidget(m_nav, 1);
    atras->setEnabled(false);
    adelante->setEnabled(false);
    connect(m_nav, &QTextBrowser::backwardAvailable, atras, &QWidget::setEnabled);
    connect(m_nav, &QTextBrowser::forwardAvailable, adelante, &QWidget::setEnabled);
    connect(atras, &QToolButton::clicked, m_nav, &QTextBrowser::backward);
    connect(adelante, &QToolButton::clicked, m_nav, &QTextBrowser::forward);
    connect(indice, &QToolButton::clicked, this, [this] { MostrarContexto(contexto::kContenido); });
    connect(m_nav, &QTextBrowser::sourceChanged, this, [this](const QUrl&) {
        const QString t = m_nav->documentTitle();
        setWindowTitle(Tx(m_ingles, "Ayuda de KASTRIL", "KASTRIL Help") +
                       (t.isEmpty() ? QString() : QStringLiteral(" - ") + t));
    });
    resize(760, 620);
}

void VentanaAyuda::MostrarPagina(const QString& archivo) {
    QString ruta = m_dir.isEmpty() ? QString() : m_dir + QLatin1Char('/') + archivo;
    if (ruta.isEmpty() || !QFileInfo::exists(ruta)) {
        ruta = m_dir.isEmpty() ? QString() : m_dir + QStringLiteral("/indice.html");
    }
    if (ruta.isEmpty() || !QFileInfo::exists(ruta)) {
        m_nav->setHtml(Tx(m_ingles,
                          "<h1>Ayuda</h1><p>No se encuentran las páginas de ayuda. Reinstale el "
                          "programa.</p>",
                          "<h1>Help</h1><p>The help pages cannot be found. Please install the "
                          "program again.</p>"));
        return;
    }
    std::string bytes;
    const Lectura l = LeerArchivoLimitado(QFile::encodeName(ruta).toStdString(), kLimiteAyuda, bytes);
    if (l != Lectura::Leido) {
        m_nav->setHtml(QStringLiteral("<h1>") + Tx(m_ingles, "Ayuda", "Help") + QStringLiteral("</h1><p>") +
                       Q(TextoLectura(l, QDir::toNativeSeparators(ruta).toStdString(), kLimiteAyuda, m_ingles))
                           .toHtmlEscaped() +
                       QStringLiteral("</p>"));
        return;
    }
    m_nav->setSource(QUrl::fromLocalFile(ruta));
}

void VentanaAyuda::MostrarContexto(int c) { MostrarPagina(PaginaContexto(c)); }

QString VentanaAyuda::paginaActual() const { return QFileInfo(m_nav->source().toLocalFile()).fileName(); }

VentanaAyuda* AbrirPaginaAyuda(const QString& archivo, bool ingles, QWidget* padre) {
    QPointer<VentanaAyuda>& v = VentanaUnica();
    // Over a modal dialog the help window must be its child to take input: a window of
    // another parent (or language) is made anew.
    if (!v.isNull() && (v->parentWidget() != padre || v->ingles() != ingles)) {
        delete v.data();
    }
    if (v.isNull()) {
        v = new VentanaAyuda(ingles, padre);
        v->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    v->MostrarPagina(archivo);
    v->show();
    v->raise();
    v->activateWindow();
    return v.data();
}

VentanaAyuda* AbrirAyuda(int contexto, bool ingles, QWidget* padre) {
    return AbrirPaginaAyuda(PaginaContexto(contexto), ingles, padre);
}

FiltroAyuda::FiltroAyuda(bool ingles, QObject* padre) : QObject(padre), m_ingles(ingles) {}

bool FiltroAyuda::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_F1 &&
        static_cast<QKeyEvent*>(ev)->modifiers() == Qt::NoModifier) {
        auto* w = qobject_cast<QWidget*>(obj);
        if (w != nullptr && w->window()->objectName() != QLatin1String("VentanaAyuda")) {
            AbrirPaginaAyuda(PaginaVentana(w), m_ingles, w->window());
            return true;
        }
    }
    return QObject::eventFilter(obj, ev);
}

}  // namespace talud::gui
