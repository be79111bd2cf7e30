// World-to-picture transform, snapping and anchored labels.
#include "canvas/vista.h"
#include <QStaticText>
#include <QHash>

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace talud::gui {

Vista::Vista(const Ejes& ejes, QSizeF pixeles)
    : m_x0(ejes.XStart), m_y0(ejes.YStart), m_lx(ejes.XLength), m_ly(ejes.YLength),
      m_px(pixeles) {}

bool Vista::valida() const {
    return m_lx > 0.0 && m_ly > 0.0 && m_px.width() > 0.0 && m_px.height() > 0.0;
}

QPointF Vista::imagen(double x, double y) const {
    return {(x + 0.05 * m_lx) * pxPorX(), (1.10 * m_ly - y) * pxPorY()};
}

Punto Vista::aMundo(QPointF px) const {
    const double x = -0.05 * m_lx + px.x() / pxPorX();
    const double y = 1.10 * m_ly - px.y() / pxPorY();
    return {static_cast<float>(x + m_x0), static_cast<float>(y + m_y0)};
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
// unchanged at the next redraw.
const QStaticText& TextoPreparado(const QString& texto, const QFont& fuente) {
    static QHash<QString, QStaticText> cache;
    static QString claveFuente;
    const QString clave = fuente.key();
    if (clave != claveFuente || cache.size() > 20000) {
        cache.clear();
        claveFuente = clave;
    }
    auto it = cache.find(texto);
    if (it == cache.end()) {
        QStaticText st(texto);
        st.setTextFormat(Qt::PlainText);
        st.prepare(QTransform(), fuente);
        it = cache.insert(texto, st);
    }
    return *it;
}

}  // namespace

void EscribirTexto(QPainter& p, const QString& texto, QPointF punto, int ancla) {
    const QStaticText& st = TextoPreparado(texto, p.font());
    const QSizeF tam = st.size();
    const double w = tam.width();
    const double h = QFontMetricsF(p.font()).height();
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
    p.drawStaticText(QPointF(izquierda, arriba), st);
}

}  // namespace talud::gui
