// World-to-picture transform, snapping and anchored labels.
#include "canvas/vista.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QStaticText>

#include <bit>
#include <cmath>
#include <cstdint>

#include "shell/textos.h"

namespace talud::gui {

Vista::Vista(const Ejes& ejes, QSizeF pixeles)
    : m_x0(ejes.XStart), m_y0(ejes.YStart), m_lx(ejes.XLength), m_ly(ejes.YLength),
      m_px(pixeles) {
    if (m_lx > 0.0 && m_ly > 0.0) {
        m_sx = m_px.width() / anchoMundo();
        m_sy = m_px.height() / altoMundo();
        m_izq = 0.05 * m_lx * m_sx;
        m_base = 1.10 * m_ly * m_sy;
    }
}

Vista::Vista(const Ejes& ejes, const QRectF& caja, QSizeF pagina)
    : m_x0(ejes.XStart), m_y0(ejes.YStart), m_lx(ejes.XLength), m_ly(ejes.YLength),
      m_px(pagina) {
    if (m_lx > 0.0 && m_ly > 0.0) {
        m_sx = caja.width() / m_lx;
        m_sy = caja.height() / m_ly;
        m_izq = caja.left();
        m_base = caja.bottom();
    }
}

bool Vista::valida() const {
    return m_lx > 0.0 && m_ly > 0.0 && m_px.width() > 0.0 && m_px.height() > 0.0 && m_sx > 0.0 &&
           m_sy > 0.0;
}

QPointF Vista::imagen(double x, double y) const {
    return {m_izq + x * m_sx, m_base - y * m_sy};
}

Punto Vista::aMundo(QPointF px) const {
    const double x = (px.x() - m_izq) / m_sx;
    const double y = (m_base - px.y()) / m_sy;
    return {static_cast<float>(x + m_x0), static_cast<float>(y + m_y0)};
}

QRectF CajaEjes(QSizeF pixeles) {
    Ejes unidad;
    unidad.XLength = 1.0F;
    unidad.YLength = 1.0F;
    const Vista v(unidad, pixeles);
    return {v.imagen(0.0, 1.0), v.imagen(1.0, 0.0)};
}

float AjustarValor(float v, float paso) {
    const double s = paso;
    const double inferior = s * std::floor(static_cast<double>(v) / s);
    const double superior = s * std::floor((static_cast<double>(v) + s) / s);
    return static_cast<float>((v - inferior) < (superior - v) ? inferior : superior);
}

Punto MundoAjustado(const Vista& vista, QPointF px, float pasoX, float pasoY) {
    Punto p = vista.aMundo(px);
    if (pasoX > 0.0F) {
        p.X = AjustarValor(p.X, pasoX);
    }
    if (pasoY > 0.0F) {
        p.Y = AjustarValor(p.Y, pasoY);
    }
    return p;
}

namespace {

// Labels laid out once and kept: a full drawing can hold thousands of them, and most come back
// unchanged at the next redraw. Kept for one font; another font starts them again.
// A label of numbers by its form and the bits of its numbers.
struct ClaveEtiqueta {
    FormaEtiqueta forma;
    std::uint64_t a;
    std::uint64_t b;
    bool operator==(const ClaveEtiqueta& o) const = default;
};

size_t qHash(const ClaveEtiqueta& k, size_t semilla = 0) {
    return qHashMulti(semilla, static_cast<int>(k.forma), k.a, k.b);
}

constexpr qsizetype kMaxTextosPreparados = 20000;

struct TextosPreparados {
    QFont fuente;
    double alto = 0.0;  // the font's line height
    QHash<QString, QStaticText> porTexto;
    QHash<ClaveEtiqueta, QStaticText> porNumeros;

    // Starts again when the font is another one (comparing fonts that share their data costs
    // nothing; the painter hands out the same font until it is set again).
    void usar(const QFont& f) {
        if (f.isCopyOf(fuente)) {
            return;
        }
        if (!(f == fuente) || alto <= 0.0) {
            porTexto.clear();
            porNumeros.clear();
            alto = QFontMetricsF(f).height();
        }
        fuente = f;
    }
};

TextosPreparados& Preparados(const QFont& fuente) {
    static TextosPreparados t;
    t.usar(fuente);
    return t;
}

QStaticText Preparar(const QString& texto, const QFont& fuente) {
    QStaticText st(texto);
    st.setTextFormat(Qt::PlainText);
    st.prepare(QTransform(), fuente);
    return st;
}

const QStaticText& TextoPreparado(TextosPreparados& t, const QString& texto) {
    if (t.porTexto.size() > kMaxTextosPreparados) {
        t.porTexto.clear();
    }
    auto it = t.porTexto.find(texto);
    if (it == t.porTexto.end()) {
        it = t.porTexto.insert(texto, Preparar(texto, t.fuente));
    }
    return *it;
}

// A printer or PDF page measures and lays out text at its own resolution.
bool EsPapel(const QPaintDevice* dev) {
    return dev != nullptr &&
           (dev->devType() == QInternal::Printer || dev->devType() == QInternal::Picture ||
            dev->devType() == QInternal::UnknownDevice);
}

void EscribirPreparado(QPainter& p, const QStaticText& st, double alto, QPointF punto, int ancla) {
    p.drawStaticText(EsquinaTexto(punto, st.size().width(), alto, ancla), st);
}

}  // namespace

QPointF EsquinaTexto(QPointF punto, double w, double h, int ancla) {
    double izquierda = punto.x();
    double arriba = punto.y();
    switch (ancla) {
    case 0:
    case 3:
    case 4:
        izquierda -= w / 2;
        break;
    case 2:
    case 7:
    case 8:
        izquierda -= w;
        break;
    default:
        break;
    }
    switch (ancla) {
    case 0:
    case 1:
    case 2:
        arriba -= h / 2;
        break;
    case 3:
    case 5:
    case 7:
        arriba -= h;
        break;
    default:
        break;
    }
    return {izquierda, arriba};
}

void EscribirTexto(QPainter& p, const QString& texto, QPointF punto, int ancla) {
    const QPaintDevice* dev = p.device();
    if (EsPapel(dev)) {
        const QFontMetricsF fm(p.font(), dev);
        const QPointF esquina =
            EsquinaTexto(punto, fm.horizontalAdvance(texto), fm.height(), ancla);
        p.drawText(esquina + QPointF(0.0, fm.ascent()), texto);
        return;
    }
    TextosPreparados& t = Preparados(p.font());
    EscribirPreparado(p, TextoPreparado(t, texto), t.alto, punto, ancla);
}

QString TextoEtiqueta(FormaEtiqueta forma, double a, double b) {
    switch (forma) {
    case FormaEtiqueta::Coordenadas:
        return QStringLiteral("(") + FormatoNumero(a) + QLatin1Char(',') + FormatoNumero(b) +
               QLatin1Char(')');
    case FormaEtiqueta::CoordenadasBlanco:
        return QStringLiteral(" (") + FormatoNumero(a) + QLatin1Char(',') + FormatoNumero(b) +
               QLatin1Char(')');
    case FormaEtiqueta::Toneladas:
        return FormatoGeneral(a) + QStringLiteral("[Ton]");
    case FormaEtiqueta::CargaRepartida:
        return FormatoGeneral(a) + QStringLiteral("[Ton/m] x ") + FormatoGeneral(b) +
               QStringLiteral(" [m]");
    case FormaEtiqueta::Cota:
        return QStringLiteral("Y = ") + FormatoNumero(a) + QStringLiteral(" [m]");
    }
    return {};
}

void EscribirEtiqueta(QPainter& p, FormaEtiqueta forma, double a, double b, QPointF punto,
                      int ancla) {
    if (EsPapel(p.device())) {
        EscribirTexto(p, TextoEtiqueta(forma, a, b), punto, ancla);
        return;
    }
    TextosPreparados& t = Preparados(p.font());
    if (t.porNumeros.size() > kMaxTextosPreparados) {
        t.porNumeros.clear();
    }
    const ClaveEtiqueta clave{forma, std::bit_cast<std::uint64_t>(a),
                              std::bit_cast<std::uint64_t>(b)};
    auto it = t.porNumeros.find(clave);
    if (it == t.porNumeros.end()) {
        it = t.porNumeros.insert(clave, Preparar(TextoEtiqueta(forma, a, b), t.fuente));
    }
    EscribirPreparado(p, *it, t.alto, punto, ancla);
}

}  // namespace talud::gui
