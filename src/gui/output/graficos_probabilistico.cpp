// Painting the plots of a probabilistic analysis.
#include "output/graficos_probabilistico.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "geometry/geometria.h"
#include "shell/textos.h"

namespace talud::gui {

namespace {

constexpr double kPiLocal = 3.14159265358979;

// A plot frame: world ranges mapped into the area left after the margins for the axis labels.
struct Marco {
    QRectF caja;
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    // Maps a world point to the device, with y flipped because device y grows downwards. For
    // example, with caja left 100 and width 400 and x from 0 to 2, x = 0.5 maps to 100 + 0.25 ×
    // 400 = 200. The division relies on x1 ≠ x0 and y1 ≠ y0, which ejes ensures.
    [[nodiscard]] QPointF a(double x, double y) const {
        return {caja.left() + (x - x0) / (x1 - x0) * caja.width(), caja.bottom() - (y - y0) / (y1 - y0) * caja.height()};
    }
};

// The measures of the device painted on: the font as it comes out there (a printer's, not the
// screen's) and the size of a screen pixel in its own units, for pens, ticks and swatches.
struct Medidas {
    QFontMetricsF fm;
    double u = 1.0;
    // u is the device's logical dpi over 96, and at least 1: a 96 dpi screen gives 1 and a 600 dpi
    // printer gives 6.25. A painter with no device also gets 1.
    explicit Medidas(const QPainter& p)
        : fm(p.font(), p.device()), u(p.device() != nullptr ? std::max(1.0, p.device()->logicalDpiY() / 96.0) : 1.0) {}
};

// A label whose rectangle never cuts it: its text stays whole whatever the rectangle.
constexpr int kEntero = Qt::TextDontClip;

// A tick's number: 0.5, 1.25, 1200; no "-0" and no rounding noise of the steps.
QString numeroEje(double v) { return QString::number(std::fabs(v) < 1e-12 ? 0.0 : v, 'g', 6); }

// A "nice" step for about n ticks over a range.
double paso(double rango, int n) {
    // A range that is zero, negative or NaN fails this test, since !(NaN > 0) is true, and gets a
    // step of 1.
    if (!(rango > 0)) {
        return 1;
    }
    const double bruto = rango / n;
    // p10 is the power of ten at or below the raw step, and the step is the first of 1, 2, 2.5, 5
    // and 10 times it that reaches the raw step. For a range of 3.7 with n = 8, the raw step is
    // 0.4625, p10 is 0.1 and the step is 0.5.
    const double p10 = std::pow(10.0, std::floor(std::log10(bruto)));
    for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (m * p10 >= bruto) {
            return m * p10;
        }
    }
    return 10 * p10;
}

// Draws the title, the frame, the x ticks and, if asked, the y ticks and both axis labels, and
// returns the Marco to plot in. It saves and restores the painter, so the caller's pen and
// transform are unchanged afterwards.
Marco ejes(QPainter& p, const QRectF& area, double x0, double x1, double y0, double y1, const QString& titulo,
           const QString& rotuloX, const QString& rotuloY, bool ticksY = true, bool igualEscala = false) {
    Marco m;
    const Medidas me(p);
    const QFontMetricsF& fm = me.fm;
    const double u = me.u;
    const double h = fm.height();
    // The margins leave room on the left for a five-character tick number plus 2.5 lines for the
    // rotated y label, 1.8 lines on top for the title, one line on the right, and 2.6 lines below
    // for the tick numbers and the x label.
    m.caja = area.adjusted(fm.horizontalAdvance(QStringLiteral("0.000")) + 2.5 * h, 1.8 * h, -h, -2.6 * h);
    m.x0 = x0;
    // An empty or reversed range becomes one unit wide, so Marco::a never divides by zero.
    m.x1 = x1 > x0 ? x1 : x0 + 1;
    m.y0 = y0;
    m.y1 = y1 > y0 ? y1 : y0 + 1;
    if (igualEscala) {
        // One metre the same length both ways: the ranges grow about their centres to fill the box.
        const double escala = std::min(m.caja.width() / (m.x1 - m.x0), m.caja.height() / (m.y1 - m.y0));
        const double cx = 0.5 * (m.x0 + m.x1), cy = 0.5 * (m.y0 + m.y1);
        const double ax = 0.5 * m.caja.width() / escala, ay = 0.5 * m.caja.height() / escala;
        m.x0 = cx - ax;
        m.x1 = cx + ax;
        m.y0 = cy - ay;
        m.y1 = cy + ay;
    }
    p.save();
    p.setPen(QPen(Qt::black, 0));
    p.drawText(QRectF(area.left(), area.top(), area.width(), 1.6 * h), Qt::AlignCenter | kEntero, titulo);
    p.drawRect(m.caja);
    const double sx = paso(m.x1 - m.x0, 8);
    // Ticks sit at whole multiples of the step, counted by i, so their positions do not build up
    // error. The 1e-9 × sx slack keeps a tick that lands exactly on x1 even when rounding puts it
    // just past.
    for (double i = std::ceil(m.x0 / sx); i * sx <= m.x1 + 1e-9 * sx; i += 1) {
        const double x = i * sx;
        const QPointF q = m.a(x, m.y0);
        p.drawLine(q, q + QPointF(0, 4 * u));
        const QString t = numeroEje(x);
        const double w = fm.horizontalAdvance(t) + h;
        p.drawText(QRectF(q.x() - w / 2, q.y() + 4 * u, w, h), Qt::AlignHCenter | Qt::AlignTop | kEntero, t);
    }
    p.drawText(QRectF(m.caja.left(), m.caja.bottom() + 1.2 * h, m.caja.width(), h), Qt::AlignCenter | kEntero, rotuloX);
    if (ticksY) {
        const double sy = paso(m.y1 - m.y0, 5);
        for (double i = std::ceil(m.y0 / sy); i * sy <= m.y1 + 1e-9 * sy; i += 1) {
            const double y = i * sy;
            const QPointF q = m.a(m.x0, y);
            p.drawLine(q, q - QPointF(4 * u, 0));
            // Y tick numbers are right-aligned in the strip between the rotated label's column and
            // the tick itself.
            p.drawText(QRectF(area.left() + 1.4 * h, q.y() - h / 2, q.x() - area.left() - 1.4 * h - 6 * u, h),
                       Qt::AlignRight | Qt::AlignVCenter | kEntero, numeroEje(y));
        }
    }
    // Rotating by −90 about a point left of the box, at its vertical centre, makes the y label
    // read from bottom to top. Its rectangle is centred on that point along the box's height, and
    // restore undoes the transform.
    p.translate(area.left() + 0.2 * h, m.caja.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-m.caja.height() / 2, 0, m.caja.height(), h), Qt::AlignCenter | kEntero, rotuloY);
    p.restore();
    return m;
}

// Expects s ≠ 0; both callers reach this only when desviacion > 0.
double pdfNormal(double x, double mu, double s) {
    const double z = (x - mu) / s;
    return std::exp(-0.5 * z * z) / (s * std::sqrt(2 * kPiLocal));
}

// Parameters of the lognormal with the factors' mean and sd.
void lognormal(const ResultadoProbabilistico& r, double& mu, double& s) {
    // v is the factors' coefficient of variation, s² = ln(1 + v²) and mu = ln(mean) − s²/2, which
    // gives a lognormal with the same mean and sd. For mean 1.5 and sd 0.3: v = 0.2, s ≈ 0.198 and
    // mu ≈ 0.3859.
    const double v = r.desviacion / r.media;
    s = std::sqrt(std::log1p(v * v));
    mu = std::log(r.media) - 0.5 * s * s;
}

double pdfLognormal(double x, double mu, double s) {
    // Zero, negative or NaN x gives a density of 0.
    if (!(x > 0)) {
        return 0;
    }
    const double z = (std::log(x) - mu) / s;
    return std::exp(-0.5 * z * z) / (x * s * std::sqrt(2 * kPiLocal));
}

// The F = 1 line with its label at the top, right of it; the label's rectangle (empty when the
// line falls outside the plot).
QRectF lineaF1(QPainter& p, const Marco& m, bool ingles) {
    // Draws nothing and returns an empty rectangle when F = 1 lies outside the x range, so callers
    // can test the result for overlap.
    if (1.0 < m.x0 || 1.0 > m.x1) {
        return {};
    }
    const Medidas me(p);
    const QString t = Tx(ingles, "F = 1", "F = 1");
    const QPointF arriba = m.a(1.0, m.y1);
    // The label starts 4 screen pixels right of the line's top and 2 below it, and is one line
    // tall.
    const QRectF rotulo(arriba.x() + 4 * me.u, arriba.y() + 2 * me.u, me.fm.horizontalAdvance(t) + 2 * me.u,
                        me.fm.height());
    p.save();
    p.setPen(QPen(QColor(200, 0, 0), 2 * me.u, Qt::DashLine));
    p.drawLine(m.a(1.0, m.y0), arriba);
    p.setPen(QColor(200, 0, 0));
    p.drawText(rotulo, Qt::AlignLeft | Qt::AlignVCenter | kEntero, t);
    p.restore();
    return rotulo;
}

// The legend at the top right of the plot: a swatch of each pen, as long as a few characters
// of the text, and its text.
void leyenda(QPainter& p, const Marco& m, const std::vector<std::pair<QPen, QString>>& l) {
    p.save();
    const Medidas me(p);
    const double h = me.fm.height();
    const double muestra = 2.2 * h;  // the swatch's length
    double ancho = 0;
    for (const auto& par : l) {
        ancho = std::max(ancho, me.fm.horizontalAdvance(par.second));
    }
    // The block is right-aligned: the widest text, the swatch and a half-line gap, ending 0.6
    // lines inside the box's right edge. Rows go 1.2 lines apart from just under the top.
    const double x = m.caja.right() - ancho - muestra - 0.5 * h - 0.6 * h;
    double y = m.caja.top() + 0.4 * h;
    for (const auto& [pen, texto] : l) {
        p.setPen(pen);
        p.drawLine(QPointF(x, y + h / 2), QPointF(x + muestra, y + h / 2));
        p.setPen(Qt::black);
        p.drawText(QRectF(x + muestra + 0.5 * h, y, ancho + h, h), Qt::AlignLeft | Qt::AlignVCenter | kEntero, texto);
        y += h * 1.2;
    }
    p.restore();
}

bool sinFactores(QPainter& p, const QRectF& area, const ResultadoProbabilistico& r, bool ingles) {
    // Draws a centred message and returns true when no computed sample gave a factor, or the mean
    // is not finite, so the caller draws nothing else. Otherwise it draws nothing and returns
    // false.
    if (r.calculadas > r.sinFactor && std::isfinite(r.media)) {
        return false;
    }
    p.drawText(area, Qt::AlignCenter, Tx(ingles, "Ninguna muestra dio un factor de seguridad.",
                                         "No sample gave a factor of safety."));
    return true;
}

// The range of the factor axis: the histogram's with a margin, and F = 1 when it is near.
void rangoF(const ResultadoProbabilistico& r, double& x0, double& x1) {
    // Reads the first and last histogram edges. Callers reach this only after sinFactores has let
    // them through.
    x0 = r.histograma.bordes.front();
    x1 = r.histograma.bordes.back();
    // The margin is 5 % of the span, but at least 0.01, so a histogram of a single value still has
    // some width.
    const double margen = std::max(0.05 * (x1 - x0), 0.01);
    x0 -= margen;
    x1 += margen;
    // Stretches the axis to just past 1 when the gap to 1 is under half the span. For edges 1.2 to
    // 1.8: the margin is 0.03, giving 1.17 to 1.83; the gap 0.17 is under 0.33, so x0 becomes
    // 0.97.
    if (x0 > 1.0 && x0 - 1.0 < 0.5 * (x1 - x0)) {
        x0 = 1.0 - margen;
    }
    if (x1 < 1.0 && 1.0 - x1 < 0.5 * (x1 - x0)) {
        x1 = 1.0 + margen;
    }
}

}  // namespace

void PintarHistograma(QPainter& p, const QRectF& area, const ResultadoProbabilistico& r, bool ingles) {
    if (sinFactores(p, area, r, ingles)) {
        return;
    }
    const Histograma& h = r.histograma;
    const long n = r.calculadas - r.sinFactor;
    // The bin width is the total span over the count, so the bins are taken as equal.
    const double ancho = (h.bordes.back() - h.bordes.front()) / static_cast<double>(h.cuentas.size());
    double x0 = 0, x1 = 0;
    rangoF(r, x0, x1);
    double ymax = 0;
    for (const long c : h.cuentas) {
        ymax = std::max(ymax, static_cast<double>(c));
    }
    double mu = 0, s = 0;
    const bool curvas = r.desviacion > 0;
    if (curvas) {
        lognormal(r, mu, s);
        // Densities are scaled to counts by n × width. The normal peaks at the mean and the
        // lognormal at its mode exp(mu − s²), so the y range covers both peaks and the tallest
        // bar.
        ymax = std::max({ymax, n * ancho * pdfNormal(r.media, r.media, r.desviacion),
                         n * ancho * pdfLognormal(std::exp(mu - s * s), mu, s)});
    }
    // 8 % headroom above the highest of the three.
    const Marco m = ejes(p, area, x0, x1, 0, ymax * 1.08, Tx(ingles, "Histograma del factor de seguridad",
                                                             "Histogram of the factor of safety"),
                         Tx(ingles, "Factor de seguridad F", "Factor of safety F"), Tx(ingles, "Muestras", "Samples"));
    p.save();
    // Clipping keeps bars and curves that pass the axis range out of the margins.
    p.setClipRect(m.caja);
    const double u = Medidas(p).u;
    p.setPen(QPen(QColor(40, 60, 120), 0));
    p.setBrush(QColor(150, 180, 230));
    for (std::size_t i = 0; i < h.cuentas.size(); ++i) {
        const double a = h.bordes[i];
        // A single bin takes its right side from the last edge.
        const double b = h.cuentas.size() == 1 ? h.bordes.back() : h.bordes[i + 1];
        // The rectangle runs from the top-left corner (left edge, count) to the bottom-right
        // corner (right edge, 0).
        p.drawRect(QRectF(m.a(a, static_cast<double>(h.cuentas[i])), m.a(b, 0)));
    }
    p.setBrush(Qt::NoBrush);
    const QPen pn(QColor(0, 130, 0), 2 * u);
    const QPen pl(QColor(200, 120, 0), 2 * u, Qt::DashDotLine);
    if (curvas) {
        QPainterPath normal, logn;
        for (int k = 0; k <= 300; ++k) {
            // 301 points across the whole axis range, not just the histogram's, so the tails show.
            const double x = x0 + (x1 - x0) * k / 300.0;
            const QPointF a = m.a(x, n * ancho * pdfNormal(x, r.media, r.desviacion));
            const QPointF b = m.a(x, n * ancho * pdfLognormal(x, mu, s));
            // The first point starts each path; the rest extend it.
            k == 0 ? normal.moveTo(a) : normal.lineTo(a);
            k == 0 ? logn.moveTo(b) : logn.lineTo(b);
        }
        p.setPen(pn);
        p.drawPath(normal);
        p.setPen(pl);
        p.drawPath(logn);
    }
    p.restore();
    // Drawn after restore, so the F = 1 label is not clipped.
    lineaF1(p, m, ingles);
    if (curvas) {
        leyenda(p, m, {{pn, Tx(ingles, "normal", "normal")}, {pl, Tx(ingles, "lognormal", "lognormal")}});
    }
}

void PintarDistribucionAcumulada(QPainter& p, const QRectF& area, const ResultadoProbabilistico& r, bool ingles) {
    if (sinFactores(p, area, r, ingles)) {
        return;
    }
    std::vector<float> f;
    // Non-finite entries, samples with no factor, are dropped before sorting.
    for (const float x : r.factores) {
        if (std::isfinite(x)) {
            f.push_back(x);
        }
    }
    std::sort(f.begin(), f.end());
    double x0 = 0, x1 = 0;
    rangoF(r, x0, x1);
    const Marco m = ejes(p, area, x0, x1, 0, 1, Tx(ingles, "Distribución acumulada del factor de seguridad",
                                                  "Cumulative distribution of the factor of safety"),
                         Tx(ingles, "Factor de seguridad F", "Factor of safety F"), Tx(ingles, "P(F ≤ x)", "P(F ≤ x)"));
    const Medidas me(p);
    const double u = me.u;
    p.save();
    p.setClipRect(m.caja);
    const QPen pm(QColor(40, 60, 120), 2 * u);
    QPainterPath escalera;
    escalera.moveTo(m.a(x0, 0));
    const double n = static_cast<double>(f.size());
    // At most a couple of thousand steps: the picture has no more pixels.
    const std::size_t salto = std::max<std::size_t>(1, f.size() / 2000);
    for (std::size_t i = 0; i < f.size(); i += salto) {
        // An empirical distribution: at each kept factor the curve rises from i/n to (i+1)/n. The
        // lineTo calls between points form the flat treads.
        escalera.lineTo(m.a(f[i], static_cast<double>(i) / n));
        escalera.lineTo(m.a(f[i], static_cast<double>(i + 1) / n));
    }
    // Closes the curve at 1 even when the stride skipped the last factors, then runs flat to the
    // right edge.
    escalera.lineTo(m.a(f.back(), 1.0));
    escalera.lineTo(m.a(x1, 1.0));
    p.setPen(pm);
    p.drawPath(escalera);
    const QPen pn(QColor(0, 130, 0), 1.5 * u);
    const QPen pl(QColor(200, 120, 0), 1.5 * u, Qt::DashDotLine);
    if (r.desviacion > 0) {
        double mu = 0, s = 0;
        lognormal(r, mu, s);
        QPainterPath normal, logn;
        for (int k = 0; k <= 300; ++k) {
            const double x = x0 + (x1 - x0) * k / 300.0;
            const QPointF a = m.a(x, Phi((x - r.media) / r.desviacion));
            // The lognormal curve works on log x and stays at 0 for x ≤ 0.
            const QPointF b = m.a(x, x > 0 ? Phi((std::log(x) - mu) / s) : 0.0);
            k == 0 ? normal.moveTo(a) : normal.lineTo(a);
            k == 0 ? logn.moveTo(b) : logn.lineTo(b);
        }
        p.setPen(pn);
        p.drawPath(normal);
        p.setPen(pl);
        p.drawPath(logn);
    }
    // Only when F = 1 is within the axis range: a dotted line at height pf from the left edge to F
    // = 1 marks where that line meets the curve.
    const bool conPf = 1.0 >= x0 && 1.0 <= x1;
    if (conPf) {
        p.setPen(QPen(QColor(200, 0, 0), u, Qt::DotLine));
        p.drawLine(m.a(x0, r.pf), m.a(1.0, r.pf));
    }
    p.restore();
    const QRectF rotuloF1 = lineaF1(p, m, ingles);
    // The probability of failure where F = 1 meets the curve: its label just above the dotted
    // line, left of F = 1 when it fits there, else right of it and clear of the line's own label.
    if (conPf) {
        // pf with four significant digits.
        const QString t = QStringLiteral("pf = %1").arg(r.pf, 0, 'g', 4);
        const double h = me.fm.height();
        const double w = me.fm.horizontalAdvance(t) + 2 * u;
        const QPointF izq = m.a(x0, r.pf);
        const double xF1 = m.a(1.0, r.pf).x();
        // First choice: 6 screen pixels right of the axis, just above the dotted line.
        QRectF rect(izq.x() + 6 * u, izq.y() - h - 2 * u, w, h);
        if (rect.top() < m.caja.top()) {
            rect.moveTop(izq.y() + 2 * u);  // pf near 1: below its line
        }
        // If the label would reach within 4 pixels of the F = 1 line, it moves right of that line.
        // If it then overlaps the F = 1 label at the top, it drops below that label.
        if (rect.right() > xF1 - 4 * u) {
            rect.moveLeft(xF1 + 6 * u);
            if (rect.intersects(rotuloF1)) {
                rect.moveTop(rotuloF1.bottom() + 2 * u);
            }
        }
        p.save();
        p.fillRect(rect, Qt::white);  // legible over the curves
        p.setPen(QColor(200, 0, 0));
        p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | kEntero, t);
        p.restore();
    }
    leyenda(p, m, {{pm, Tx(ingles, "muestras", "samples")}, {pn, Tx(ingles, "normal", "normal")},
                   {pl, Tx(ingles, "lognormal", "lognormal")}});
}

void PintarSensibilidad(QPainter& p, const QRectF& area, const Estudio& e, const ResultadoProbabilistico& r,
                        bool ingles) {
    const auto& vars = e.aleatorias.variables;
    // Only rows with both a variable and a sensitivity entry are drawn.
    const std::size_t k = std::min(vars.size(), r.sensibilidad.size());
    // A cancelled search-per-sample run without sensitivity gets its reason; any other empty case
    // gets the plain message.
    if (k == 0 || !std::isfinite(r.deterministico)) {
        p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap,
                   r.estado == Estado::Cancelado && r.buscar && r.sensibilidad.empty()
                       ? Tx(ingles, "Sin sensibilidad: el análisis se detuvo, y con una búsqueda para cada muestra "
                                    "cada fractil sería una búsqueda más.",
                            "No sensitivity: the analysis was stopped, and with a search for every sample each "
                            "fractile would be one more search.")
                       : Tx(ingles, "Sin datos de sensibilidad.", "No sensitivity data."));
        return;
    }
    const Medidas me(p);
    const QFontMetricsF& fm = me.fm;
    const double u = me.u;
    const double h = fm.height();
    const double hueco = 4 * u;  // between a bar's end and its value, and between two values
    // Widest swing first.
    std::vector<std::size_t> orden(k);
    for (std::size_t i = 0; i < k; ++i) {
        orden[i] = i;
    }
    // Rows with a non-finite swing get −1 and sort last. The stable sort keeps the variables'
    // order among equal swings.
    auto amplitud = [&](std::size_t i) {
        const double a = r.sensibilidad[i].Falto - r.sensibilidad[i].Fbajo;
        return std::isfinite(a) ? std::fabs(a) : -1.0;
    };
    std::stable_sort(orden.begin(), orden.end(), [&](std::size_t a, std::size_t b) { return amplitud(a) > amplitud(b); });
    // The range starts at the deterministic factor so that its line is always inside, then widens
    // over every finite bar end.
    double x0 = r.deterministico, x1 = r.deterministico;
    double valores = 0;  // the widest pair of values, side by side
    for (std::size_t i = 0; i < k; ++i) {
        const Sensibilidad& s = r.sensibilidad[i];
        for (const float f : {s.Fbajo, s.Falto}) {
            if (std::isfinite(f)) {
                x0 = std::min(x0, static_cast<double>(f));
                x1 = std::max(x1, static_cast<double>(f));
            }
        }
        // The widest row for values on one side: both numbers plus three gaps.
        valores = std::max(valores, fm.horizontalAdvance(QString::number(s.bajo, 'g', 4)) +
                                        fm.horizontalAdvance(QString::number(s.alto, 'g', 4)) + 3 * hueco);
    }
    double etiqueta = 0;
    for (std::size_t i = 0; i < k; ++i) {
        etiqueta = std::max(etiqueta, fm.horizontalAdvance(Q(RotuloVariable(e, vars[i], ingles))));
    }
    // A strip on the left for the widest variable name plus 8 pixels.
    const QRectF dentro = area.adjusted(etiqueta + 8 * u, 0, 0, 0);
    // Room on each side of the bars for both values of a row: the range grows so that the
    // bars take what the box leaves them.
    const double caja = std::max(1.0, dentro.width() - fm.horizontalAdvance(QStringLiteral("0.000")) - 3.5 * h);
    // Bars take the box less room for values on both sides, but never less than a third of it.
    const double barras = std::max(caja / 3, caja - 2 * valores);
    const double rango = std::max(x1 - x0, 0.02);
    // Widens the range so the data span fills `barras` of `caja`. For F from 1.1 to 1.5, caja 600
    // and valores 100: barras = 400, margen = 0.5 × (0.4 × 600 / 400 − 0.4) = 0.1, so the axis
    // runs 1.0 to 1.6. The minimum rango of 0.02 keeps a near-zero span from making a degenerate
    // axis.
    const double margen = 0.5 * (rango * caja / barras - (x1 - x0));
    // Room above the bars for the legend: two lines of text.
    const double altoGrafico = std::max(1.0, dentro.height() - 5 * h);
    // With k rows over a plot about altoGrafico tall, one row is altoGrafico / k high, so libre
    // row units take about 2.6 lines. These are added at the top for the legend.
    const double libre = 2.6 * h / altoGrafico * static_cast<double>(k);
    // No y ticks and no y label: the rows are labelled by variable name instead.
    const Marco m = ejes(p, dentro, x0 - margen, x1 + margen, 0, static_cast<double>(k) + libre,
                         Tx(ingles, "Sensibilidad: F con cada variable en sus fractiles 5 % y 95 %",
                            "Sensitivity: F with each variable at its 5 % and 95 % fractiles"),
                         Tx(ingles, "Factor de seguridad F", "Factor of safety F"), QString(), false);
    p.save();
    const QBrush bajo(QColor(220, 120, 100));
    const QBrush alto(QColor(110, 170, 110));
    const double xd = m.a(r.deterministico, 0).x();
    for (std::size_t fila = 0; fila < k; ++fila) {
        const std::size_t i = orden[fila];
        const Sensibilidad& s = r.sensibilidad[i];
        // The widest swing goes at the top; row fila is centred at k − fila − 0.5.
        const double y = static_cast<double>(k - fila) - 0.5;
        p.setPen(Qt::black);
        const QPointF q = m.a(m.x0, y);
        p.drawText(QRectF(area.left(), q.y() - h / 2, q.x() - area.left() - 6 * u, h),
                   Qt::AlignRight | Qt::AlignVCenter | kEntero, Q(RotuloVariable(e, vars[i], ingles)));
        p.setPen(QPen(Qt::black, 0));
        // Each value beyond the end of its bar, away from the deterministic factor; a bar of no
        // length puts the 5 % value left and the 95 % value right; two values on one side go one
        // after the other, the nearer bar's first.
        struct Valor {
            double x;  // the bar's end
            int lado;  // -1 left, +1 right
            QString texto;
        };
        std::vector<Valor> vs;
        for (const auto& [f, brocha, valor, lado] :
             {std::tuple{s.Fbajo, bajo, s.bajo, -1}, std::tuple{s.Falto, alto, s.alto, 1}}) {
            if (!std::isfinite(f)) {
                continue;
            }
            p.setBrush(brocha);
            // Each bar is 0.6 rows tall, from the deterministic factor to f. It is normalized
            // because f may lie left of the deterministic factor.
            const QRectF barra(m.a(r.deterministico, y + 0.3), m.a(f, y - 0.3));
            p.drawRect(barra.normalized());
            const double xf = m.a(f, y).x();
            // A value goes on the side its bar points to. A bar shorter than half a pixel uses the
            // default side: the 5 % value left, the 95 % value right.
            const int l = std::fabs(xf - xd) < 0.5 * u ? lado : (xf > xd ? 1 : -1);
            vs.push_back({xf, l, QString::number(valor, 'g', 4)});
        }
        // The nearer bar end comes first, so the farther value is placed after it and not over it.
        std::stable_sort(vs.begin(), vs.end(), [&](const Valor& a, const Valor& b) {
            return std::fabs(a.x - xd) < std::fabs(b.x - xd);
        });
        double borde[2] = {xd, xd};  // how far the values already reach, left and right
        const double yc = m.a(0, y).y();
        for (const Valor& v : vs) {
            const double w = fm.horizontalAdvance(v.texto);
            double& b = borde[v.lado > 0 ? 1 : 0];
            // Going right, the text starts a gap past the farther of the bar's end and the text
            // already there. Going left, it ends a gap before the nearer of them. borde then
            // records the new reach on that side.
            const double desde = v.lado > 0 ? std::max(v.x, b) + hueco : std::min(v.x, b) - hueco - w;
            b = v.lado > 0 ? desde + w : desde;
            p.drawText(QRectF(desde, yc - h / 2, w, h), Qt::AlignLeft | Qt::AlignVCenter | kEntero, v.texto);
        }
    }
    p.setPen(QPen(Qt::black, 1.5 * u));
    // The deterministic factor's line spans the full height and is drawn after the bars so it lies
    // on top.
    p.drawLine(m.a(r.deterministico, m.y0), m.a(r.deterministico, m.y1));
    p.restore();
    lineaF1(p, m, ingles);
    // Swatches as thick as a bar is seen beside text: six tenths of a line.
    const QPen muestraBajo(bajo.color(), 0.6 * h, Qt::SolidLine, Qt::FlatCap);
    const QPen muestraAlto(alto.color(), 0.6 * h, Qt::SolidLine, Qt::FlatCap);
    leyenda(p, m, {{muestraBajo, Tx(ingles, "fractil 5 %", "5 % fractile")},
                   {muestraAlto, Tx(ingles, "fractil 95 %", "95 % fractile")}});
}

void PintarSuperficies(QPainter& p, const QRectF& area, const Estudio& e, const ResultadoProbabilistico& r,
                       bool ingles) {
    // Fewer than two ground points: nothing is drawn, not even the axes.
    if (e.superficie.n() < 2) {
        return;
    }
    // The world box starts at the first ground point and grows over the ground, the interfaces and
    // the water table.
    double x0 = e.superficie.p.front().X, x1 = x0, y0 = e.superficie.p.front().Y, y1 = y0;
    auto abarcar = [&](const Polilinea& l) {
        for (const Punto& q : l.p) {
            x0 = std::min(x0, static_cast<double>(q.X));
            x1 = std::max(x1, static_cast<double>(q.X));
            y0 = std::min(y0, static_cast<double>(q.Y));
            y1 = std::max(y1, static_cast<double>(q.Y));
        }
    };
    abarcar(e.superficie);
    for (const InterfaceSuelo& it : e.interfaces) {
        abarcar(it.linea);
    }
    abarcar(e.nivelFreatico);
    // The arcs of the circles between their ground crossings.
    std::vector<std::vector<QPointF>> curvas;
    if (!r.circulos.empty()) {
        // A copy of the study receives each sample's circle, and the arc ends are read from c
        // after ArcoFalla. Samples where ArcoFalla returns false are skipped.
        Estudio c = e;
        for (std::size_t i = 0; i < r.circulos.size(); ++i) {
            // Entry i of circulos belongs to sample i of factores; samples with no finite factor
            // are left out.
            if (!std::isfinite(r.factores[i])) {
                continue;
            }
            c.circulo = r.circulos[i];
            if (!ArcoFalla(c)) {
                continue;
            }
            // PrimerPunto is used as a 1-based ground point index, clamped to 1..n and made
            // 0-based. The radius is the distance from the centre to that point.
            const auto idx = static_cast<std::size_t>(std::clamp<int>(c.circulo.PrimerPunto, 1, e.superficie.n()) - 1);
            const double R = std::hypot(c.circulo.Xc - e.superficie.p[idx].X, c.circulo.Yc - e.superficie.p[idx].Y);
            std::vector<QPointF> arco;
            for (int k = 0; k <= 60; ++k) {
                const double x = c.arco.xA + (c.arco.xB - c.arco.xA) * k / 60.0;
                const double d = R * R - (x - c.circulo.Xc) * (x - c.circulo.Xc);
                // The lower half of the circle, in 60 segments between the ground crossings. A
                // negative d from rounding at the ends is clamped to 0.
                arco.emplace_back(x, c.circulo.Yc - std::sqrt(std::max(0.0, d)));
                // Lowering y0 to the deepest arc points keeps the arcs in view.
                y0 = std::min(y0, arco.back().y());
            }
            curvas.push_back(std::move(arco));
        }
    }
    // Polygonal surfaces are taken likewise, index for index with factores.
    for (std::size_t i = 0; i < r.poligonales.size(); ++i) {
        if (!std::isfinite(r.factores[i])) {
            continue;
        }
        std::vector<QPointF> l;
        for (const Punto& q : r.poligonales[i].p) {
            l.emplace_back(q.X, q.Y);
            y0 = std::min(y0, static_cast<double>(q.Y));
        }
        curvas.push_back(std::move(l));
    }
    // A 5 % margin above and below, and equal scale on both axes so circles are not stretched.
    const double ey = y1 - y0;
    const Marco m = ejes(p, area, x0, x1, y0 - 0.05 * ey, y1 + 0.05 * ey,
                         Tx(ingles, "Superficies críticas de las muestras", "Critical surfaces of the samples"),
                         QStringLiteral("x [m]"), QStringLiteral("y [m]"), true, true);
    const double u = Medidas(p).u;
    p.save();
    p.setClipRect(m.caja);
    p.setRenderHint(QPainter::Antialiasing);
    auto trazo = [&](const Polilinea& l, const QPen& pen) {
        p.setPen(pen);
        for (int j = 0; j + 1 < l.n(); ++j) {
            p.drawLine(m.a(l.p[static_cast<std::size_t>(j)].X, l.p[static_cast<std::size_t>(j)].Y),
                       m.a(l.p[static_cast<std::size_t>(j) + 1].X, l.p[static_cast<std::size_t>(j) + 1].Y));
        }
    };
    for (const InterfaceSuelo& it : e.interfaces) {
        trazo(it.linea, QPen(QColor(120, 90, 40), u));
    }
    trazo(e.nivelFreatico, QPen(QColor(0, 90, 220), u, Qt::DashLine));
    // Translucent red, so the band shows darker where many samples' surfaces overlap.
    p.setPen(QPen(QColor(220, 0, 0, 110), 1.5 * u));
    for (const auto& c : curvas) {
        for (std::size_t j = 0; j + 1 < c.size(); ++j) {
            p.drawLine(m.a(c[j].x(), c[j].y()), m.a(c[j + 1].x(), c[j + 1].y()));
        }
    }
    // The ground goes last, on top of everything else.
    trazo(e.superficie, QPen(Qt::black, 2 * u));
    p.restore();
}

QImage ImagenProbabilistico(const Estudio& e, const ResultadoProbabilistico& r, int grafico, QSize tamano,
                            bool ingles) {
    QImage img(tamano, QImage::Format_ARGB32_Premultiplied);
    // An image that could not be made, such as one of an empty size, is returned unpainted.
    if (img.isNull()) {
        return img;
    }
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = p.font();
    // The font is 1/45 of the shorter side, at least 10 pixels: a 900 × 600 picture gets 13.
    f.setPixelSize(std::max(10, std::min(tamano.width(), tamano.height()) / 45));
    p.setFont(f);
    // An 8-pixel white border on every side.
    const QRectF area(8, 8, tamano.width() - 16, tamano.height() - 16);
    // Any value other than 1, 2 or 3 draws the histogram.
    switch (grafico) {
    case 1:
        PintarDistribucionAcumulada(p, area, r, ingles);
        break;
    case 2:
        PintarSensibilidad(p, area, e, r, ingles);
        break;
    case 3:
        PintarSuperficies(p, area, e, r, ingles);
        break;
    default:
        PintarHistograma(p, area, r, ingles);
        break;
    }
    // Ends painting before the image is returned.
    p.end();
    return img;
}

QString TextoResultadoProbabilistico(const Estudio& e, const ResultadoProbabilistico& r, bool ingles) {
    // Formats a number: infinities as ∞ or −∞, NaN as "-", anything else with d fixed decimals.
    auto n = [](double v, int d) {
        if (std::isinf(v)) {
            return QString(v > 0 ? QStringLiteral("∞") : QStringLiteral("-∞"));
        }
        return std::isfinite(v) ? QString::number(v, 'f', d) : QStringLiteral("-");
    };
    QStringList l;
    const QString superficie =
        r.buscar ? Tx(ingles, "una búsqueda para cada muestra", "a search for every sample")
                 : (r.superficie == 0 ? Tx(ingles, "superficie actual", "current surface")
                                      : Tx(ingles, "superficie ", "surface ") + QString::number(r.superficie));
    // A stopped run counts the samples it computed out of those planned.
    QString cuantas = QString::number(r.muestras);
    // For example, a run stopped after 350 of 1000 samples reads "350 of 1000".
    if (r.calculadas < r.muestras) {
        cuantas = QString::number(r.calculadas) + Tx(ingles, " de ", " of ") + cuantas;
    }
    l << Tx(ingles, "Análisis probabilístico: ", "Probabilistic analysis: ") + superficie + QStringLiteral(", ") +
             cuantas + Tx(ingles, " muestras (", " samples (") +
             (r.muestreo == Muestreo::MonteCarlo ? QStringLiteral("Monte Carlo")
                                                 : Tx(ingles, "hipercubo latino", "Latin hypercube")) +
             Tx(ingles, "), semilla ", "), seed ") + QString::number(r.semilla);
    for (std::size_t j = 0; j < e.aleatorias.variables.size(); ++j) {
        const VariableAleatoria& v = e.aleatorias.variables[j];
        const QString unidades = QLatin1Char(' ') + QString::fromUtf8(UnidadesVariable(v));
        QString t = QStringLiteral("  ") + Q(RotuloVariable(e, v, ingles)) + QStringLiteral(": ") +
                    Q(ClaveDistribucion(v.distribucion)) + Tx(ingles, ", media ", ", mean ") +
                    QString::number(MediaVariable(e, v), 'g', 6) + unidades + Tx(ingles, ", desv. ", ", sd ") +
                    QString::number(v.desviacion, 'g', 6) + unidades;
        // The sensitivity pair is added only when an entry exists for that variable's index.
        if (j < r.sensibilidad.size()) {
            t += QStringLiteral("; F(5 %) = ") + n(r.sensibilidad[j].Fbajo, 3) + QStringLiteral(", F(95 %) = ") +
                 n(r.sensibilidad[j].Falto, 3);
        }
        l << t;
    }
    l << Tx(ingles, "Factor determinístico: ", "Deterministic factor: ") + n(r.deterministico, 3)
      << Tx(ingles, "Media del factor: ", "Mean factor: ") + n(r.media, 4)
      << Tx(ingles, "Desviación estándar: ", "Standard deviation: ") + n(r.desviacion, 4)
      << Tx(ingles, "Probabilidad de falla P(F < 1): ", "Probability of failure P(F < 1): ") + n(r.pf, 5) +
             QStringLiteral(" ± ") + n(r.errorPf, 5)
      << Tx(ingles, "Índice de confiabilidad β (normal): ", "Reliability index β (normal): ") + n(r.betaNormal, 3)
      << Tx(ingles, "Índice de confiabilidad β (lognormal): ", "Reliability index β (lognormal): ") +
             n(r.betaLognormal, 3)
      << Tx(ingles, "Factor mínimo: ", "Minimum factor: ") + n(r.minimo, 3) +
             Tx(ingles, ", máximo: ", ", maximum: ") + n(r.maximo, 3)
      << Tx(ingles, "Muestras calculadas: ", "Samples computed: ") + QString::number(r.calculadas) +
             Tx(ingles, ", sin factor: ", ", no factor: ") + QString::number(r.sinFactor)
      << Tx(ingles, "Tiempo: ", "Time: ") + QString::number(r.segundos, 'f', 2) + QStringLiteral(" s");
    if (NingunFactor(r)) {
        l << Tx(ingles, "Sin resultado: ninguna muestra dio un factor de seguridad.",
                "No result: no sample gave a factor of safety.");
    }
    if (r.estado == Estado::Cancelado) {
        l << Tx(ingles, "(Detenido: las cifras cubren las muestras calculadas.)",
                "(Stopped: the figures cover the samples computed.)");
        // The note is added only when there were variables to give a sensitivity for.
        if (r.buscar && r.sensibilidad.empty() && !e.aleatorias.variables.empty()) {
            l << Tx(ingles,
                    "(Sin sensibilidad: con una búsqueda para cada muestra, cada fractil sería una búsqueda más.)",
                    "(No sensitivity: with a search for every sample, each fractile would be one more search.)");
        }
    }
    return l.join(QLatin1Char('\n'));
}

}  // namespace talud::gui
