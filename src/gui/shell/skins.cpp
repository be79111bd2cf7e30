// Colour schemes, the palette pictures painted in a scheme's colours, and the window that
// chooses a scheme.
#include "shell/skins.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "canvas/escena.h"
#include "dialogs/campo_numero.h"
#include "model/codificacion.h"
#include "shell/avisos.h"
#include "shell/textos.h"

namespace talud::gui {

namespace {

constexpr int kBoton = 28;   // height of a palette cell [px]
constexpr int kMargen = 4;   // body left and right of the buttons [px]

// A file of a folder matched without regard to case.
QString BuscarArchivo(const QString& dir, const QString& nombre) {
    const QDir d(dir);
    if (!d.exists()) {
        return {};
    }
    for (const QString& f : d.entryList(QDir::Files)) {
        if (f.compare(nombre, Qt::CaseInsensitive) == 0) {
            return d.filePath(f);
        }
    }
    return {};
}

QString CarpetaEsquema(const QString& carpeta) {
    const QString dir = DirectorioEsquemas();
    if (dir.isEmpty() || carpeta.isEmpty() || carpeta.contains(QLatin1Char('/')) ||
        carpeta.contains(QLatin1String(".."))) {
        return {};
    }
    return dir + QLatin1Char('/') + carpeta;
}

QColor DesdeBgr(unsigned long v) {
    return {static_cast<int>(v & 0xFFU), static_cast<int>((v >> 8) & 0xFFU),
            static_cast<int>((v >> 16) & 0xFFU)};
}

int NumeroHerramientas(Programa prog) { return prog == Programa::Janbu ? 10 : 9; }

}  // namespace

QString NombreEsquema(const QString& carpeta, bool ingles) {
    QFile f(BuscarArchivo(CarpetaEsquema(carpeta), QStringLiteral("NOMBRE.DAT")));
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly)) {
        return carpeta;
    }
    const QList<QByteArray> lineas = f.readAll().split('\n');
    const int i = ingles ? 1 : 0;
    if (i >= lineas.size()) {
        return carpeta;
    }
    const QString nombre = Q(Cp1252AUtf8(lineas[i].trimmed().toStdString())).trimmed();
    return nombre.isEmpty() ? carpeta : carpeta + QStringLiteral(" - ") + nombre;
}

bool LeerColoresPaleta(const QString& carpeta, ColoresPaleta& p) {
    QFile f(BuscarArchivo(CarpetaEsquema(carpeta), QStringLiteral("PALETA.DAT")));
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly)) {
        return false;
    }
    std::array<QColor, 6> v;
    std::size_t k = 0;
    while (k < v.size() && !f.atEnd()) {
        const QByteArray linea = f.readLine().trimmed();
        if (linea.isEmpty()) {
            continue;
        }
        bool ok = false;
        const unsigned long x = linea.toULong(&ok);
        if (!ok || x > 0xFFFFFFUL) {
            return false;
        }
        v[k++] = DesdeBgr(x);
    }
    if (k < v.size()) {
        return false;
    }
    p = {v[0], v[1], v[2], v[3], v[4], v[5]};
    return true;
}

bool LeerEsquema(const QString& carpeta, Programa prog, Esquema& e) {
    if (!LeerColores(carpeta, prog, e.colores)) {
        return false;
    }
    e.carpeta = carpeta;
    LeerColoresPaleta(carpeta, e.paleta);
    return true;
}

QString ArchivoPaleta(const QString& carpeta, Programa prog, int n) {
    QString dir = CarpetaEsquema(carpeta);
    if (dir.isEmpty()) {
        return {};
    }
    if (prog == Programa::Janbu) {
        dir += QStringLiteral("/janbu");
    }
    return BuscarArchivo(dir, QStringLiteral("TOOL%1.BMP").arg(n));
}

QSize TamanoPaleta(Programa prog) {
    // A title strip of 13 px, the cells one under another, and the lower border: the height S
    // gives back the cell height (S - 18) / N that the palette reads from its picture.
    return {kBoton + 2 * kMargen, 18 + NumeroHerramientas(prog) * kBoton};
}

void PintarIconoHerramienta(QPainter& p, const QRectF& r, Programa prog, int h, const Colores& c,
                            const ColoresPaleta& cp) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Work in a 24 x 24 box centred in the button.
    const double s = std::min(r.width(), r.height()) / 24.0;
    p.translate(r.center().x() - 12.0 * s, r.center().y() - 12.0 * s);
    p.scale(s, s);
    auto lapiz = [&](const QColor& col, double w, Qt::PenStyle st = Qt::SolidLine) {
        QPen pen(col, w, st, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
    };
    auto flechaAbajo = [&](double x, double y0, double y1) {
        p.drawLine(QPointF(x, y0), QPointF(x, y1));
        p.drawLine(QPointF(x, y1), QPointF(x - 2.5, y1 - 3.5));
        p.drawLine(QPointF(x, y1), QPointF(x + 2.5, y1 - 3.5));
    };
    const QPolygonF terreno{{2, 19}, {8, 19}, {15, 9}, {22, 9}};
    if (h == herramienta::kSuperficie) {
        lapiz(c[9], 2.2);
        p.drawPolyline(terreno);
        p.setBrush(c[3]);
        p.setPen(QPen(cp.tinta, 0.8));
        for (const QPointF& q : terreno) {
            p.drawRect(QRectF(q.x() - 1.5, q.y() - 1.5, 3, 3));
        }
    } else if (h == herramienta::kFreatico) {
        lapiz(c[9], 1.2);
        p.drawPolyline(terreno);
        lapiz(c[5], 2.0);
        p.drawPolyline(QPolygonF{{2, 20}, {10, 18}, {16, 14}, {22, 13}});
        p.setBrush(c[5]);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF{{16, 12}, {13, 8}, {19, 8}});
    } else if (h == herramienta::kInterface) {
        lapiz(c[9], 1.2);
        p.drawPolyline(terreno);
        lapiz(c[2], 2.0);
        p.drawPolyline(QPolygonF{{2, 16}, {22, 13}});
        p.drawPolyline(QPolygonF{{2, 21}, {22, 18}});
    } else if (h == herramienta::kCargaP) {
        lapiz(c[9], 1.2);
        p.drawLine(QPointF(2, 21), QPointF(22, 21));
        lapiz(c[6], 2.2);
        flechaAbajo(12, 3, 20);
    } else if (h == herramienta::kCargaQ) {
        lapiz(c[9], 1.2);
        p.drawLine(QPointF(2, 21), QPointF(22, 21));
        lapiz(c[7], 1.6);
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        for (double x : {5.0, 10.0, 15.0, 20.0}) {
            flechaAbajo(x, 6, 19);
        }
    } else if (h == herramienta::CargaH(prog)) {
        lapiz(c[9], 1.2);
        p.drawLine(QPointF(20, 3), QPointF(20, 21));
        lapiz(c[10], 2.2);
        p.drawLine(QPointF(3, 12), QPointF(19, 12));
        p.drawLine(QPointF(19, 12), QPointF(15.5, 9.5));
        p.drawLine(QPointF(19, 12), QPointF(15.5, 14.5));
    } else if (h == herramienta::Geotextil(prog)) {
        lapiz(c[9], 1.2);
        p.drawPolyline(terreno);
        lapiz(c[1], 2.0);
        for (double y : {12.0, 16.0, 20.0}) {
            p.drawLine(QPointF(4, y), QPointF(21, y));
        }
    } else if (h == herramienta::Textos(prog)) {
        QFont f(QStringLiteral("Liberation Serif"));
        f.setPixelSize(17);
        f.setBold(true);
        p.setFont(f);
        p.setPen(cp.tinta);
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("A"));
        lapiz(c[3], 1.4);
        p.drawLine(QPointF(4, 21), QPointF(20, 21));
    } else if (h == herramienta::Falla(prog)) {
        lapiz(c[9], 1.2);
        p.drawPolyline(terreno);
        lapiz(c[8], 2.0);
        if (prog == Programa::Janbu) {
            p.drawPolyline(QPolygonF{{3, 19}, {8, 22}, {16, 20}, {20, 9}});
        } else {
            p.drawArc(QRectF(1, -8, 24, 30), 200 * 16, 150 * 16);
            p.setBrush(c[4]);
            p.setPen(QPen(cp.tinta, 0.8));
            p.drawEllipse(QPointF(13, 7), 1.8, 1.8);
        }
    } else if (h == herramienta::FactorSeguridad(prog)) {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        lapiz(c[8], 1.4);
        p.drawRect(QRectF(2.5, 5.5, 19, 13));
        p.setPen(cp.tinta);
        p.drawText(QRectF(0, 5, 24, 14), Qt::AlignCenter, QStringLiteral("FS"));
    }
    p.restore();
}

void PintarPaleta(QPainter& p, Programa prog, int pulsada, const Colores& c,
                  const ColoresPaleta& cp) {
    const QSize t = TamanoPaleta(prog);
    p.fillRect(QRect(QPoint(0, 0), t), cp.fondo);
    // Title strip with the close box in its right 12 px.
    p.fillRect(QRect(0, 0, t.width(), 11), cp.sombra);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(cp.luz);
    const int xc = t.width() - 9;
    p.drawLine(xc, 3, xc + 5, 8);
    p.drawLine(xc, 8, xc + 5, 3);
    for (int h = 1; h <= NumeroHerramientas(prog); ++h) {
        const QRect b(kMargen, 13 + (h - 1) * kBoton, kBoton - 1, kBoton - 1);
        const bool abajo = h == pulsada;
        p.fillRect(b.adjusted(1, 1, -1, -1), abajo ? cp.pulsado : cp.boton);
        // Bevel: light above and left of a raised button, below and right of a pressed one.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(abajo ? cp.sombra : cp.luz);
        p.drawLine(b.topLeft(), b.topRight());
        p.drawLine(b.topLeft(), b.bottomLeft());
        p.setPen(abajo ? cp.luz : cp.sombra);
        p.drawLine(b.bottomLeft(), b.bottomRight());
        p.drawLine(b.topRight(), b.bottomRight());
        const QRectF icono =
            QRectF(b).adjusted(3, 3, -3, -3).translated(abajo ? 1 : 0, abajo ? 1 : 0);
        PintarIconoHerramienta(p, icono, prog, h, c, cp);
    }
}

FrmSkins::FrmSkins(Programa prog, const QString& actual, bool ingles, Avisos& avisos,
                   QWidget* padre)
    : QDialog(padre), m_prog(prog), m_ingles(ingles), m_avisos(avisos) {
    setObjectName(QStringLiteral("frmSkins"));
    setWindowTitle(Tx(ingles, "Esquemas de color", "Colour Schema"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(Tx(ingles, "Elija un esquema", "Select a colour schema"), this));
    auto* h = new QHBoxLayout;
    m_lista = new QListWidget(this);
    m_lista->setObjectName(QStringLiteral("lstEsquemas"));
    m_lista->setMinimumWidth(320);
    m_vista = new QLabel(this);
    m_vista->setObjectName(QStringLiteral("imgVista"));
    m_vista->setFixedSize(QSize(TamanoPaleta(Programa::Bishop).width() + 150,
                                  TamanoPaleta(Programa::Bishop).height()));
    m_vista->setFrameShape(QFrame::Panel);
    m_vista->setFrameShadow(QFrame::Sunken);
    m_vista->setScaledContents(true);
    h->addWidget(m_lista, 1);
    h->addWidget(m_vista);
    v->addLayout(h);
    auto* botones = new QHBoxLayout;
    auto* ok = new QPushButton(Tx(ingles, "&Aceptar", "&OK"), this);
    ok->setObjectName(QStringLiteral("cmdAceptar"));
    ok->setDefault(true);
    auto* cancelar = new QPushButton(Tx(ingles, "&Cancelar", "&Cancel"), this);
    cancelar->setObjectName(QStringLiteral("cmdCancelar"));
    botones->addStretch();
    botones->addWidget(ok);
    botones->addWidget(cancelar);
    v->addLayout(botones);

    for (const QString& e : EsquemasDisponibles()) {
        auto* item = new QListWidgetItem(NombreEsquema(e, ingles), m_lista);
        item->setData(Qt::UserRole, e);
    }
    // The first entry is selected, as the list comes; the scheme in use is marked.
    for (int i = 0; i < m_lista->count(); ++i) {
        if (m_lista->item(i)->data(Qt::UserRole).toString() == actual) {
            QFont f = m_lista->item(i)->font();
            f.setBold(true);
            m_lista->item(i)->setFont(f);
        }
    }
    if (m_lista->count() > 0) {
        m_lista->setCurrentRow(0);
    }
    connect(m_lista, &QListWidget::currentRowChanged, this, [this] { mostrarVista(); });
    connect(m_lista, &QListWidget::itemDoubleClicked, this, [this] { aceptar(); });
    connect(ok, &QPushButton::clicked, this, &FrmSkins::aceptar);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    mostrarVista();
    setFixedSize(sizeHint());
    CentrarFormulario(this);
}

void FrmSkins::mostrarVista() {
    QListWidgetItem* item = m_lista->currentItem();
    QImage img;
    if (item != nullptr) {
        const QString carpeta = CarpetaEsquema(item->data(Qt::UserRole).toString());
        // "VISTA.BMP" shows the palette beside a small section in the scheme's colours; a
        // scheme without it shows its palette picture "tool0.bmp".
        QString vista = BuscarArchivo(carpeta, QStringLiteral("VISTA.BMP"));
        if (vista.isEmpty()) {
            vista = BuscarArchivo(carpeta, QStringLiteral("tool0.bmp"));
        }
        if (!vista.isEmpty()) {
            img.load(vista);
        }
    }
    m_vista->setPixmap(QPixmap::fromImage(img));
}

void FrmSkins::aceptar() {
    QListWidgetItem* item = m_lista->currentItem();
    if (item == nullptr) {
        m_avisos.informar(Tx(m_ingles, "Debe elegir un esquema", "You must choose a colour schema"));
        return;
    }
    const QString carpeta = item->data(Qt::UserRole).toString();
    Colores prueba = ColoresPorDefecto();
    if (BuscarArchivo(CarpetaEsquema(carpeta), QStringLiteral("COLORS.DAT")).isEmpty() ||
        !LeerColores(carpeta, m_prog, prueba)) {
        m_avisos.informar(Tx(m_ingles, "La información del esquema de color está incompleta",
                             "The colour schema data is incomplete"));
        return;
    }
    m_elegido = carpeta;
    accept();
}

}  // namespace talud::gui
