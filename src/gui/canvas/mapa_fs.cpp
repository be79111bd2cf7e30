#include "canvas/mapa_fs.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "shell/textos.h"

namespace talud::gui {

namespace {

constexpr int kBandas = 10;

QColor colorBanda(int k, int alfa = 150) {
    // Red (lowest) through yellow to blue (highest).
    const double t = static_cast<double>(k) / (kBandas - 1);
    const int h = static_cast<int>(240.0 * t);
    return QColor::fromHsv(h, 200, 240, alfa);
}

// The bands: from the least factor up to the greatest on the map, at most twice the least.
struct Escala {
    double fmin = 0.0, fmax = 0.0, paso = 1.0;
    [[nodiscard]] int banda(double f) const {
        return std::clamp(static_cast<int>((f - fmin) / paso), 0, kBandas - 1);
    }
};

Escala escalaDe(const MapaFS& m) {
    Escala s;
    s.fmin = m.F;
    s.fmax = s.fmin;
    for (const double f : m.valores) {
        if (std::isfinite(f)) {
            s.fmax = std::max(s.fmax, f);
        }
    }
    for (const SuperficieMenor& sm : m.poligonales) {
        s.fmax = std::max(s.fmax, static_cast<double>(sm.F));
    }
    s.fmax = std::min(s.fmax, 2.0 * s.fmin);
    if (s.fmax > s.fmin) {
        s.paso = (s.fmax - s.fmin) / kBandas;
    } else {
        s.paso = 0.001; // every factor alike: narrow bands from it
        s.fmax = s.fmin + kBandas * s.paso;
    }
    return s;
}

// Bilinear interpolation between the nodes, coloured by band: the filled contours.
void pintarRejilla(QPainter& p, const Vista& v, const MapaFS& m, const Escala& s) {
    const int nx = m.caja.nx;
    const int ny = m.caja.ny;
    if (nx < 2 || ny < 2 ||
        m.valores.size() != static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny)) {
        return;
    }
    const int sub = std::max(2, 400 / std::max(nx, ny));
    const int w = (nx - 1) * sub + 1;
    const int h = (ny - 1) * sub + 1;
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    auto val = [&](int i, int j) { return m.valores[static_cast<std::size_t>(j * nx + i)]; };
    for (int py = 0; py < h; ++py) {
        const double gy = static_cast<double>(py) / sub;
        const int j = std::min(ny - 2, static_cast<int>(gy));
        const double ty = gy - j;
        for (int px = 0; px < w; ++px) {
            const double gx = static_cast<double>(px) / sub;
            const int i = std::min(nx - 2, static_cast<int>(gx));
            const double tx = gx - i;
            const double a = val(i, j), b = val(i + 1, j), c = val(i, j + 1), d = val(i + 1, j + 1);
            if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d)) {
                continue;
            }
            const double f = (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
            img.setPixelColor(px, h - 1 - py, colorBanda(s.banda(f)));
        }
    }
    const QPointF a = v.aPixel(m.caja.x0, m.caja.y1);
    const QPointF b = v.aPixel(m.caja.x1, m.caja.y0);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRectF(a, b).normalized(), img);
    p.setPen(QPen(Qt::darkGray, 1.0, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(a, b).normalized());

    // The minimum: a cross on its centre.
    const QPointF c = v.aPixel(m.xMin, m.yMin);
    p.setPen(QPen(Qt::black, 2.0));
    p.drawLine(c + QPointF(-6, -6), c + QPointF(6, 6));
    p.drawLine(c + QPointF(-6, 6), c + QPointF(6, -6));
}

// The lowest polylines in the colours of their factors, the highest first so that the minimum,
// outlined in black and drawn boldest, lies on top.
void pintarPoligonales(QPainter& p, const Vista& v, const MapaFS& m, const Escala& s) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    for (std::size_t k = m.poligonales.size(); k-- > 0;) {
        const SuperficieMenor& sm = m.poligonales[k];
        QPolygonF linea;
        for (const Punto& q : sm.poligonal.p) {
            linea << v.aPixel(q.X, q.Y);
        }
        const QColor color = colorBanda(s.banda(sm.F), 255);
        if (k == 0) {
            p.setPen(QPen(Qt::black, 6.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(linea);
            p.setPen(QPen(color, 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        } else {
            p.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        p.drawPolyline(linea);
    }
}

} // namespace

MapaFS MapaDeBusqueda(const ResultadoBusqueda& r) {
    MapaFS m;
    if (!r.hallado) {
        return m;
    }
    m.F = r.F;
    // bishop's trials are computed by its own method; janbu's by the method that drove the
    // search (its own, Spencer or Morgenstern-Price).
    m.prog = r.poligonal.n() > 0 ? Programa::Janbu : Programa::Bishop;
    m.metodo = m.prog == Programa::Janbu ? r.metodo : Metodo::Propio;
    if (r.poligonal.n() > 0) {
        m.poligonales = r.menores;
        if (m.poligonales.empty()) {
            m.poligonales.push_back(SuperficieMenor{r.F, {}, r.poligonal});
        }
    } else {
        m.caja = r.caja;
        m.valores = r.mapa;
        m.xMin = r.circulo.Xc;
        m.yMin = r.circulo.Yc;
    }
    return m;
}

QColor ColorMapaFS(const MapaFS& m, double f) {
    return colorBanda(escalaDe(m).banda(f), 255);
}

void PintarMapaFS(QPainter& p, const Vista& v, QSizeF tamano, const MapaFS& m, bool ingles) {
    if (m.vacio() || !v.valida()) {
        return;
    }
    const Escala s = escalaDe(m);
    p.save();
    pintarRejilla(p, v, m, s);
    pintarPoligonales(p, v, m, s);

    // Legend in the top right corner.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetricsF fm(p.font());
    const double alto = fm.height();
    const QString metodo = Q(NombreMetodo(m.metodo, m.prog, ingles));
    const QString minimo =
        Tx(ingles, "F.S. mínimo %1", "Least F.S. %1").arg(static_cast<double>(m.F), 0, 'f', 3);
    const double ancho = std::max({fm.horizontalAdvance(QStringLiteral("0.000 - 0.000")) + alto * 2,
                                   fm.horizontalAdvance(metodo), fm.horizontalAdvance(minimo)});
    double y = 8.0;
    const double x = tamano.width() - ancho - 8.0;
    p.setPen(Qt::black);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawRect(QRectF(x - 4, y - 4, ancho + 8, alto * (kBandas + 3) + 8));
    p.drawText(QPointF(x, y + fm.ascent()), metodo);
    y += alto;
    p.drawText(QPointF(x, y + fm.ascent()), minimo);
    y += alto;
    for (int k = 0; k < kBandas; ++k) {
        p.setPen(Qt::NoPen);
        p.setBrush(colorBanda(k, 255)); // full colour, to be read against the paler map
        p.drawRect(QRectF(x, y + 2, alto * 1.5, alto - 4));
        p.setPen(Qt::black);
        const QString texto =
            QStringLiteral("%1 - %2")
                .arg(s.fmin + k * s.paso, 0, 'f', 3)
                .arg(k == kBandas - 1 ? s.fmax : s.fmin + (k + 1) * s.paso, 0, 'f', 3);
        p.drawText(QPointF(x + alto * 2, y + fm.ascent()), texto);
        y += alto;
    }
    p.restore();
}

} // namespace talud::gui
