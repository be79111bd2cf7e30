// Coordinate entry dialogs and the text note dialog.
#include "dialogs/coordenadas.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "dialogs/campo_numero.h"
#include "dialogs/dialogos_simples.h"
#include "shell/avisos.h"
#include "shell/textos.h"

namespace talud::gui {

namespace {

constexpr double kPi = 3.14159265358979;


void Fijo(QDialog* d) {
    d->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    d->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// The explanatory diagram at the left of each coordinate dialog, drawn here.
QPixmap Diagrama(TipoCoordenada tipo) {
    QPixmap pm(120, 110);
    pm.fill(QColor(255, 255, 240));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("Arial"), 7);
    p.setFont(f);
    // Axes of the section.
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.drawLine(10, 98, 112, 98);
    p.drawLine(14, 104, 14, 6);
    p.drawText(QPointF(104, 108), QStringLiteral("x"));
    p.drawText(QPointF(4, 12), QStringLiteral("y"));
    const QPointF a(34, 80);
    const QPointF b(96, 30);
    const QPen eje(QColor(0, 0, 160), 1, Qt::DashLine);
    const QPen linea(QColor(180, 0, 0), 2);
    const auto punto = [&](QPointF q, const QColor& c) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(c);
        p.drawEllipse(q, 3.5, 3.5);
        p.setBrush(Qt::NoBrush);
    };
    switch (tipo) {
    case TipoCoordenada::Absoluta:
        p.setPen(eje);
        p.drawLine(QPointF(b.x(), 98), b);
        p.drawLine(QPointF(14, b.y()), b);
        p.setPen(Qt::black);
        p.drawText(QPointF(b.x() - 4, 94), QStringLiteral("X"));
        p.drawText(QPointF(18, b.y() - 3), QStringLiteral("Y"));
        punto(b, QColor(220, 0, 0));
        return pm;
    case TipoCoordenada::Delta:
    case TipoCoordenada::Angular:
    case TipoCoordenada::Pendiente:
        break;
    }
    p.setPen(eje);
    p.drawLine(a, QPointF(b.x(), a.y()));
    p.drawLine(QPointF(b.x(), a.y()), b);
    p.setPen(linea);
    p.drawLine(a, b);
    p.setPen(Qt::black);
    const bool pendiente = tipo == TipoCoordenada::Pendiente;
    p.drawText(QPointF((a.x() + b.x()) / 2 - 6, a.y() + 12),
               pendiente ? QStringLiteral("b") : QStringLiteral("dX"));
    p.drawText(QPointF(b.x() + 3, (a.y() + b.y()) / 2 + 4),
               pendiente ? QStringLiteral("h") : QStringLiteral("dY"));
    if (tipo == TipoCoordenada::Angular) {
        QPainterPath arco;
        arco.arcMoveTo(QRectF(a.x() - 22, a.y() - 22, 44, 44), 0);
        arco.arcTo(QRectF(a.x() - 22, a.y() - 22, 44, 44), 0, 38.9);
        p.drawPath(arco);
        p.drawText(QPointF(a.x() + 24, a.y() - 5), QString(QChar(0x03B1)));
    } else if (pendiente) {
        p.drawText(QPointF(a.x() - 4, 22), QStringLiteral("m = b / h"));
    }
    punto(a, QColor(0, 0, 200));
    punto(b, QColor(220, 0, 0));
    return pm;
}

// A field's label, named after the field ("lblCoordTxt1"): clicking it focuses the field.
QLabel* Etiqueta(const QString& texto, QWidget* campo, QWidget* padre) {
    auto* l = new EtiquetaCampo(texto, campo, padre);
    l->setObjectName(QStringLiteral("lbl") + campo->objectName());
    return l;
}

QString TextoFueraDeRango(bool ingles) {
    return Tx(ingles, "El punto resultante queda fuera del rango de los números del estudio",
              "The resulting point is out of the range of the study's numbers");
}

bool Finito(Punto p) {
    return std::isfinite(p.X) && std::isfinite(p.Y);
}

} // namespace

bool DesplazamientoAngular(double dX, double dY, double alfaGrados, Punto& d, QString& mensaje) {
    const double alfa = alfaGrados * kPi / 180.0;
    if (dX != 0.0) {
        d = {static_cast<float>(dX), static_cast<float>(dX * std::tan(alfa))};
        return true;
    }
    if (dY == 0.0) {
        mensaje = QStringLiteral("Debe indicar al menos una longitud (dX / dY)");
        return false;
    }
    if (alfa == 0.0) {
        mensaje = QStringLiteral("Debe indicar un ángulo diferente de 0");
        return false;
    }
    d = {static_cast<float>(dY / std::tan(alfa)), static_cast<float>(dY)};
    return true;
}

bool DesplazamientoPendiente(double b, double h, double m, Punto& d) {
    if (m == 0.0) {
        return false;
    }
    if (b != 0.0) {
        d = {static_cast<float>(b), static_cast<float>(b / m)};
    } else {
        d = {static_cast<float>(m * h), static_cast<float>(h)};
    }
    return true;
}

FrmCoordenadas::FrmCoordenadas(TipoCoordenada tipo, Punto& referencia, int modo, bool ingles,
                               Avisos& avisos, QWidget* padre)
    : QDialog(padre), m_tipo(tipo), m_ref(referencia), m_ingles(ingles), m_avisos(avisos) {
    struct Def {
        const char* nombre;
        const char* es;
        const char* en;
        std::array<const char*, 3> etiquetas;
    };
    Def def{};
    switch (tipo) {
    case TipoCoordenada::Absoluta:
        def = {
            "FrmXY", "Coordenadas Absolutas", "Absolute Coordinate", {"&X [m] ", "&Y [m] ", nullptr}};
        break;
    case TipoCoordenada::Delta:
        def = {"FrmDelta",
               "Coordenadas Relativas",
               "Relative Coordinate",
               {"d&X [m] ", "d&Y [m] ", nullptr}};
        break;
    case TipoCoordenada::Angular:
        def = {"FrmAngular",
               "Coordenadas Angulares",
               "Angular Coordinate",
               {"d&X [m] ", "d&Y [m]", "An&gulo"}};
        break;
    case TipoCoordenada::Pendiente:
        def = {"FrmPendiente",
               "Coordenadas por Pendiente",
               "Slope Coordinate",
               {"&b [m] ", "&h [m] ", "&m "}};
        break;
    }
    setObjectName(QString::fromLatin1(def.nombre));
    setWindowTitle(Tx(ingles, def.es, def.en));

    auto* fila = new QHBoxLayout(this);
    auto* dibujo = new QLabel(this);
    dibujo->setObjectName(QStringLiteral("Diagrama"));
    dibujo->setPixmap(Diagrama(tipo));
    dibujo->setFrameShape(QFrame::Panel);
    dibujo->setFrameShadow(QFrame::Sunken);
    fila->addWidget(dibujo);

    auto* campos = new QVBoxLayout;
    campos->addWidget(EtiquetaModo(modo == 0 ? Tx(ingles, "Insertar Punto", "Insert Point")
                                             : Tx(ingles, "Modificar Punto", "Modify Point"),
                                   this));
    auto* g = new QGridLayout;
    for (std::size_t i = 0; i < 3; ++i) {
        if (def.etiquetas[i] == nullptr) {
            continue;
        }
        auto* c = new CampoNumero(this);
        c->setObjectName(QStringLiteral("CoordTxt%1").arg(i));
        c->setAlignment(Qt::AlignRight);
        c->setFixedWidth(90);
        m_txt[i] = c;
        g->addWidget(Etiqueta(QString::fromUtf8(def.etiquetas[i]), c, this), static_cast<int>(i),
                     0);
        g->addWidget(c, static_cast<int>(i), 1);
    }
    campos->addLayout(g);
    campos->addStretch();
    fila->addLayout(campos);
    fila->addWidget(BotonesAceptarCancelar(this, ingles), 0, Qt::AlignTop);

    if (tipo == TipoCoordenada::Absoluta) {
        m_txt[0]->setText(FormatoNumero(referencia.X));
        m_txt[1]->setText(FormatoNumero(referencia.Y));
    } else {
        for (CampoNumero* c : m_txt) {
            if (c != nullptr) {
                c->setText(QStringLiteral("0.00"));
            }
        }
    }
    Fijo(this);
    CentrarFormulario(this);
    m_txt[0]->setFocus();
}

void FrmCoordenadas::accept() {
    const auto v = [this](std::size_t i) {
        return static_cast<double>(LeerNumero(m_txt[i]->text()));
    };
    Punto r;
    switch (m_tipo) {
    case TipoCoordenada::Absoluta:
    case TipoCoordenada::Delta:
        r = {static_cast<float>(v(0)), static_cast<float>(v(1))};
        break;
    case TipoCoordenada::Angular: {
        QString mensaje;
        if (!DesplazamientoAngular(v(0), v(1), v(2), r, mensaje)) {
            m_avisos.informar(mensaje, Icono::Informacion, false);
            return;
        }
        break;
    }
    case TipoCoordenada::Pendiente:
        if (!DesplazamientoPendiente(v(0), v(1), v(2), r)) {
            m_avisos.beep();
            m_txt[2]->setFocus();
            m_txt[2]->selectAll();
            return;
        }
        break;
    }
    if (!Finito(r)) {
        m_avisos.informar(TextoFueraDeRango(m_ingles));
        return;
    }
    m_ref = r;
    m_aceptado = true;
    QDialog::accept();
}

FrmTexto::FrmTexto(Texto& texto, int modo, bool ingles, Avisos& avisos, QWidget* padre)
    : QDialog(padre), m_t(texto), m_ingles(ingles), m_avisos(avisos), m_texto(new CampoTexto(this)) {
    setObjectName(QStringLiteral("FrmTexto"));
    setWindowTitle(Tx(ingles, "Texto (Anotación)", "Texts (Anotations)"));
    auto* fila = new QHBoxLayout(this);
    auto* campos = new QVBoxLayout;
    campos->addWidget(EtiquetaModo(modo == 0 ? Tx(ingles, "Insertar Nuevo", "Insert New")
                                             : Tx(ingles, "Modificar", "Modify"),
                                   this));
    auto* g = new QGridLayout;
    m_texto->setObjectName(QStringLiteral("TxtTexto"));
    m_texto->setMinimumWidth(260);
    m_texto->setText(Q(texto.texto));
    g->addWidget(Etiqueta(Tx(ingles, "&Texto ", "&Text"), m_texto, this), 0, 0);
    g->addWidget(m_texto, 0, 1, 1, 3);
    const std::array<const char*, 2> etiquetas{"&X [m] ", "&Y [m] "};
    for (std::size_t i = 0; i < 2; ++i) {
        auto* c = new CampoNumero(this);
        c->setObjectName(QStringLiteral("CoordTxt%1").arg(i));
        c->setAlignment(Qt::AlignRight);
        c->setFixedWidth(90);
        c->setText(FormatoNumero(i == 0 ? texto.X : texto.Y));
        m_txt[i] = c;
        g->addWidget(Etiqueta(QString::fromLatin1(etiquetas[i]), c, this), 1,
                     static_cast<int>(2 * i));
        g->addWidget(c, 1, static_cast<int>(2 * i + 1));
    }
    campos->addLayout(g);
    fila->addLayout(campos);
    fila->addWidget(BotonesAceptarCancelar(this, ingles), 0, Qt::AlignTop);
    Fijo(this);
    CentrarFormulario(this);
    m_texto->setFocus();
}

void FrmTexto::accept() {
    const Punto p{LeerNumero(m_txt[0]->text()), LeerNumero(m_txt[1]->text())};
    if (!Finito(p)) {
        m_avisos.informar(TextoFueraDeRango(m_ingles));
        return;
    }
    m_t.X = p.X;
    m_t.Y = p.Y;
    m_t.texto = m_texto->text().toStdString();
    QDialog::accept();
}

} // namespace talud::gui
