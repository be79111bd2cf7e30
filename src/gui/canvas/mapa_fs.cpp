#include "canvas/mapa_fs.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "shell/textos.h"

namespace talud::gui {

namespace {

constexpr int kBandas = 10;

QColor colorBanda(int k) {
    // Red (lowest) through yellow to blue (highest).
    const double t = static_cast<double>(k) / (kBandas - 1);
    const int h = static_cast<int>(240.0 * t);
    return QColor::fromHsv(h, 200, 240, 150);
}

}  // namespace

void PintarMapaFS(QPainter& p, const Vista& v, QSizeF tamano, const MapaFS& m, bool ingles) {
    if (m.vacio() || !v.valida() || m.caja.nx < 2 || m.caja.ny < 2) {
        return;
    }
    const double fmin = m.F;
    double fmax = fmin;
    for (const double f : m.valores) {
        if (std::isfinite(f)) {
            fmax = std::max(fmax, f);
        }
    }
    fmax = std::min(fmax, 2.0 * fmin);
    const double paso = fmax > fmin ? (fmax - fmin) / kBandas : 1.0;
    auto banda = [&](double f) { return std::clamp(static_cast<int>((f - fmin) / paso), 0, kBandas - 1); };

    // Bilinear interpolation between the nodes, coloured by band: the filled contours.
    const int nx = m.caja.nx;
    const int ny = m.caja.ny;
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
            img.setPixelColor(px, h - 1 - py, colorBanda(banda(f)));
        }
    }
    const QPointF a = v.aPixel(m.caja.x0, m.caja.y1);
    const QPointF b = v.aPixel(m.caja.x1, m.caja.y0);
    p.save();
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

    // Legend in the top right corner.
    const QFontMetricsF fm(p.font());
    const double alto = fm.height();
    const double ancho = fm.horizontalAdvance(QStringLiteral("0.000 - 0.000")) + alto * 2;
    double y = 8.0;
    const double x = tamano.width() - ancho - 8.0;
    p.setPen(Qt::black);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawRect(QRectF(x - 4, y - 4, ancho + 8, alto * (kBandas + 2) + 8));
    p.drawText(QPointF(x, y + fm.ascent()),
               Tx(ingles, "F.S. mínimo %1", "Least F.S. %1").arg(static_cast<double>(m.F), 0, 'f', 3));
    y += alto;
    for (int k = 0; k < kBandas; ++k) {
        p.setPen(Qt::NoPen);
        p.setBrush(colorBanda(k));
        p.drawRect(QRectF(x, y + 2, alto * 1.5, alto - 4));
        p.setPen(Qt::black);
        const QString texto = QStringLiteral("%1 - %2")
                                  .arg(fmin + k * paso, 0, 'f', 3)
                                  .arg(k == kBandas - 1 ? fmax : fmin + (k + 1) * paso, 0, 'f', 3);
        p.drawText(QPointF(x + alto * 2, y + fm.ascent()), texto);
        y += alto;
    }
    p.restore();
}

}  // namespace talud::gui
