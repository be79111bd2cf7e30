// A calculation table printed as a grid of text cells, its heading rows repeated on every page.
#include "output/tablas_impresas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

#include "shell/textos.h"

namespace talud::gui {

void ImprimirTablaCalculo(QPrinter& impresora, QPainter& p, const TablaCalculo& t,
                          const Preferencias& pref, bool /*ingles*/) {
    // An empty table prints nothing and leaves the page untouched.
    if (t.filas() == 0 || t.columnas() == 0) {
        return;
    }
    // Device pixels per cm come from the resolution in dots per inch: at 1200 dpi about 472.4, so
    // a 2 cm left margin starts at about 945 px. The right and bottom margins are measured back
    // from the paper's far edges.
    const double dpcm = impresora.resolution() / 2.54;
    const QRectF papel = impresora.paperRect(QPrinter::DevicePixel);
    const double izq = pref.margenes[0] * dpcm;
    const double der = papel.width() - pref.margenes[1] * dpcm;
    const double sup = pref.margenes[2] * dpcm;
    const double inf = papel.height() - pref.margenes[3] * dpcm;
    QFont f(Q(pref.fuenteNombre), std::max<int>(1, pref.fuenteTamano));
    // Narrow the font until the widest row fits the printable width.
    std::vector<double> anchos;
    // At most 12 tries. Each column is as wide as its widest trimmed cell plus two zeros, and the
    // font shrinks by the ratio of space to need, e.g. 10 pt needing 2000 px in 1500 px becomes
    // 7.5 pt. It never goes below 4 pt, where it stops even if the table is still too wide.
    for (int intento = 0; intento < 12; ++intento) {
        const QFontMetricsF fm(f, &impresora);
        anchos.assign(static_cast<std::size_t>(t.columnas()), 0.0);
        for (const auto& fila : t.celdas) {
            for (std::size_t c = 0; c < fila.size() && c < anchos.size(); ++c) {
                anchos[c] = std::max(anchos[c], fm.horizontalAdvance(Q(fila[c]).trimmed()) +
                                                    fm.horizontalAdvance(QStringLiteral("00")));
            }
        }
        double total = 0.0;
        for (double a : anchos) {
            total += a;
        }
        if (total <= der - izq || f.pointSizeF() <= 4.0) {
            break;
        }
        f.setPointSizeF(std::max(4.0, f.pointSizeF() * (der - izq) / total));
    }
    p.save();
    p.setFont(f);
    p.setPen(Qt::black);
    const QFontMetricsF fm(f, &impresora);
    const double alto = fm.height() * 1.3;
    double y = sup;
    const auto fila = [&](int r) {
        double x = izq;
        const auto& celdas = t.celdas[static_cast<std::size_t>(r)];
        for (std::size_t c = 0; c < celdas.size() && c < anchos.size(); ++c) {
            const QString s = Q(celdas[c]).trimmed();
            const double w = fm.horizontalAdvance(s);
            // Heading rows are centred in their column; the others are right-aligned one zero's
            // width in from the column's edge.
            const double xt = r < t.filasFijas ? x + (anchos[c] - w) / 2.0 : x + anchos[c] - w -
                                                                                fm.horizontalAdvance(QStringLiteral("0"));
            p.drawText(QPointF(xt, y + fm.ascent() + (alto - fm.height()) / 2.0), s);
            x += anchos[c];
        }
        p.drawLine(QPointF(izq, y + alto), QPointF(x, y + alto));
        y += alto;
    };
    const auto cabecera = [&] {
        for (int r = 0; r < t.filasFijas && r < t.filas(); ++r) {
            fila(r);
        }
    };
    cabecera();
    for (int r = t.filasFijas; r < t.filas(); ++r) {
        // A row that would cross the bottom margin goes to a new page, which starts again with the
        // heading rows.
        if (y + alto > inf) {
            impresora.newPage();
            y = sup;
            cabecera();
        }
        fila(r);
    }
    p.restore();
}

}  // namespace talud::gui
