// Printing of grids on a QPrinter, in twips measured from the printable area's top-left corner.
#include "output/imprimir_grilla.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "analysis/tabla.h"
#include "shell/textos.h"

namespace talud::gui {

double TwipsPorPixel() {
    const QScreen* s = QGuiApplication::primaryScreen();
    const double dpi = s != nullptr ? s->logicalDotsPerInchX() : 96.0;
    return 1440.0 / (dpi > 0.0 ? dpi : 96.0);
}

void MedirGrilla(Grilla& g, const QFont& fuente) {
    QFont negrita(fuente);
    negrita.setBold(true);
    const QFontMetricsF fm(fuente);
    const QFontMetricsF fmn(negrita);
    const double tpp = TwipsPorPixel();
    const int nc = g.columnas();
    g.anchos.assign(static_cast<std::size_t>(nc), 0);
    for (int c = 0; c < nc; ++c) {
        double ancho = 0.0;
        for (int f = 0; f < g.filas(); ++f) {
            if (g.esNota(f)) {
                continue;
            }
            const bool fija = f < g.filasFijas || c < g.columnasFijas;
            const QString t = QLatin1Char(' ') + Q(g.celda(f, c)) + QLatin1Char(' ');
            ancho = std::max(ancho, (fija ? fmn : fm).horizontalAdvance(t));
        }
        g.anchos[static_cast<std::size_t>(c)] = static_cast<int>(std::ceil(ancho * tpp));
    }
    g.altoFila = static_cast<int>(std::ceil((std::max(fm.height(), fmn.height()) + 3.0) * tpp));
}

namespace {

// Printer units from twips.
struct Escala {
    double ppt;  // device pixels per twip
    [[nodiscard]] double d(double twips) const { return twips * ppt; }
};

}  // namespace

FinImpresion ImprimirGrilla(QPainter& p, QPrinter& impresora, const Grilla& g,
                            const ParametrosGrilla& par, const BloqueTitulo* titulo, int yInicial) {
    FinImpresion fin;
    const int f1 = std::max(0, par.primeraFila);
    const int f2 = par.ultimaFila < 0 || par.ultimaFila >= g.filas() ? g.filas() - 1 : par.ultimaFila;
    const int cIni = std::max(0, par.primeraColumna);
    const int cFin =
        par.ultimaColumna < 0 || par.ultimaColumna >= g.columnas() ? g.columnas() - 1 : par.ultimaColumna;
    if (f2 < f1 || cFin < cIni) {
        return fin;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    p.save();
    const int res = impresora.resolution();
    const Escala e{res / 1440.0};
    const QRect area = impresora.pageLayout().paintRectPixels(res);
    const double PW = area.width() / e.ppt;
    const double PH = area.height() / e.ppt;
    // A "printer pixel" of the rules, taken at 300 dpi so that they show on any resolution.
    const double pixel = std::max(1.0, res / 300.0);

    Grilla medida;
    const Grilla* gm = &g;
    if (g.anchos.size() < static_cast<std::size_t>(g.columnas()) || g.altoFila <= 0) {
        medida = g;
        MedirGrilla(medida, QFont(Q(par.fuente), std::max(1, par.tamano)));
        gm = &medida;
    }
    const double h = std::max(1.0, static_cast<double>(par.factorAlto) * gm->altoFila);
    auto w = [&](int c) { return std::max(1.0, static_cast<double>(par.factorAncho) * gm->anchos[static_cast<std::size_t>(c)]); };
    const int FR = g.filasFijas;
    const int FC = g.columnasFijas;

    QFont fuenteFija(Q(par.fuenteFija), std::max(1, par.tamanoFija));
    fuenteFija.setBold(true);
    QFont fuenteCelda(Q(par.fuente), std::max(1, par.tamano));
    fuenteCelda.setBold(false);
    const QColor gris(192, 192, 192);
    p.setBackgroundMode(par.sombreado ? Qt::TransparentMode : Qt::OpaqueMode);
    p.setBackground(Qt::white);

    int r0 = f1;
    int c0 = cIni;
    bool primera = true;
    for (;;) {
        if (!primera) {
            impresora.newPage();
        }
        double y0 = primera && yInicial >= 0 ? yInicial : par.margenSuperior;
        if (r0 == f1) {
            if (primera && c0 == cIni && titulo != nullptr) {
                QFont ft(titulo->fuente, 10);
                ft.setBold(true);
                p.setFont(ft);
                p.setPen(QPen(Qt::black, pixel));
                const QFontMetricsF fm(ft, &impresora);
                double y = e.d(y0);
                for (const QString& l : titulo->lineas) {
                    p.drawText(QPointF(e.d(par.margenIzquierdo), y + fm.ascent()), l);
                    y += fm.height();
                }
            }
            y0 += par.altoEncabezado;
        }
        // Rows and columns of this band; at least one of each, clipped when too big.
        const int n = std::max(1, static_cast<int>(std::floor((PH - y0 - par.margenInferior) / h)));
        const int r1 = std::min(r0 + n - 1, f2);
        const double libre = PW - par.margenIzquierdo - par.margenDerecho;
        double suma = w(c0);
        int c1 = c0;
        while (c1 + 1 <= cFin && suma + w(c1 + 1) < libre) {
            ++c1;
            suma += w(c1);
        }
        const double x0 = par.margenIzquierdo;
        const double x1 = x0 + suma;
        const double y1 = y0 + h * (r1 - r0 + 1);
        p.setClipRect(QRectF(e.d(x0), e.d(y0), e.d(x1 - x0) + 2 * pixel, e.d(y1 - y0) + 2 * pixel));

        if (par.sombreado) {
            if (c0 < FC) {
                double xf = x0;
                for (int c = c0; c < std::min(FC, c1 + 1); ++c) {
                    xf += w(c);
                }
                p.fillRect(QRectF(e.d(x0), e.d(y0), e.d(xf - x0), e.d(y1 - y0)), gris);
            }
            if (r0 < FR) {
                const double yf = y0 + h * (std::min(FR, r1 + 1) - r0);
                p.fillRect(QRectF(e.d(x0), e.d(y0), e.d(x1 - x0), e.d(yf - y0)), gris);
            }
        }
        // Vertical rules at each column's right edge.
        double x = x0;
        for (int c = c0; c <= c1; ++c) {
            x += w(c);
            p.setPen(QPen(Qt::black, c == FC - 1 ? 3 * pixel : pixel));
            p.drawLine(QPointF(e.d(x), e.d(y0)), QPointF(e.d(x), e.d(y1)));
        }
        // Rows: the rule above, then the cells.
        double y = y0;
        for (int r = r0; r <= r1; ++r) {
            p.setPen(QPen(Qt::black, r == FR ? 3 * pixel : pixel));
            p.drawLine(QPointF(e.d(x0), e.d(y)), QPointF(e.d(x1), e.d(y)));
            if (g.esNota(r)) {
                // A note across the row, over the column rules, from the left edge of the band
                // that holds the first column.
                p.fillRect(QRectF(e.d(x0), e.d(y) + pixel, e.d(x1 - x0), e.d(h) - pixel),
                           Qt::white);
                if (c0 == 0) {
                    p.setFont(fuenteCelda);
                    p.setPen(QPen(Qt::black, pixel));
                    const QFontMetricsF fm(fuenteCelda, &impresora);
                    const double top = e.d(y) + (e.d(h) - fm.height()) / 2.0;
                    const double izq = e.d(x0) + fm.horizontalAdvance(QLatin1Char(' '));
                    p.drawText(QPointF(izq, top + fm.ascent()), Q(g.celda(r, 0)));
                }
                y += h;
                continue;
            }
            double xc = x0;
            for (int c = c0; c <= c1; ++c) {
                const bool fija = r < FR || c < FC;
                const QFont& f = fija ? fuenteFija : fuenteCelda;
                p.setFont(f);
                p.setPen(QPen(Qt::black, pixel));
                const QFontMetricsF fm(f, &impresora);
                const QString t = Q(g.celda(r, c));
                const double blanco = fm.horizontalAdvance(QLatin1Char(' '));
                const double ancho = fm.horizontalAdvance(t);
                const double izq = e.d(xc);
                const double der = e.d(xc + w(c));
                double xt = izq + blanco;
                switch (g.alineacionCelda(r, c)) {
                case Alineacion::Izquierda:
                    xt = izq + blanco;
                    break;
                case Alineacion::Derecha:
                    xt = der - blanco - ancho;
                    break;
                case Alineacion::Centro:
                    xt = (izq + der - ancho) / 2.0;
                    break;
                }
                const double top = e.d(y) + (e.d(h) - fm.height()) / 2.0;
                if (!t.isEmpty()) {
                    p.drawText(QPointF(xt, top + fm.ascent()), t);
                }
                xc += w(c);
            }
            y += h;
        }
        p.setPen(QPen(Qt::black, 3 * pixel));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(e.d(x0), e.d(y0), e.d(x1 - x0), e.d(y1 - y0)));
        p.setPen(QPen(Qt::black, pixel));
        p.setClipping(false);
        ++fin.paginas;
        fin.y = static_cast<int>(std::ceil(y1));
        primera = false;
        if (c1 < cFin) {
            c0 = c1 + 1;
        } else if (r1 < f2) {
            r0 = r1 + 1;
            c0 = cIni;
        } else {
            break;
        }
    }
    p.restore();
    QGuiApplication::restoreOverrideCursor();
    return fin;
}

bool ImprimirGrilla(QPrinter& impresora, const Grilla& g, const ParametrosGrilla& par,
                    const BloqueTitulo* titulo) {
    QPainter p;
    if (!p.begin(&impresora)) {
        return false;
    }
    ImprimirGrilla(p, impresora, g, par, titulo);
    return p.end();
}

QString TituloAnalisis(Programa prog, Metodo metodo, bool ingles) {
    switch (metodo) {
    case Metodo::Propio:
        if (prog == Programa::Janbu) {
            return QStringLiteral("ANALISIS DE ESTABILIDAD - METODO DE JANBU");
        }
        return Tx(ingles, "ANALISIS DE ESTABILIDAD - METODO DE BISHOP",
                  "STABILITY ANALYSIS - BISHOP METHOD");
    case Metodo::Ordinario:
        return Tx(ingles, "ANALISIS DE ESTABILIDAD - METODO ORDINARIO",
                  "STABILITY ANALYSIS - ORDINARY METHOD");
    case Metodo::Spencer:
        return Tx(ingles, "ANALISIS DE ESTABILIDAD - METODO DE SPENCER",
                  "STABILITY ANALYSIS - SPENCER METHOD");
    case Metodo::MorgensternPrice:
        return Tx(ingles, "ANALISIS DE ESTABILIDAD - METODO DE MORGENSTERN-PRICE",
                  "STABILITY ANALYSIS - MORGENSTERN-PRICE METHOD");
    }
    return {};
}

QStringList LineasTituloTabla(Programa prog, bool ingles, const QString& usuario,
                              const Estudio& e, const QString& rutaEstudio, Metodo metodo) {
    QStringList l;
    l << usuario;
    l << TituloAnalisis(prog, metodo, ingles);
    for (const std::string& t : e.titulos) {
        l << Q(t);
    }
    if (prog == Programa::Bishop) {
        l << QStringLiteral("Centro del círculo (") + Q(FormatoFixed(e.circulo.Xc)) +
                 QStringLiteral(" , ") + Q(FormatoFixed(e.circulo.Yc)) + QLatin1Char(')');
    }
    l << QStringLiteral("Aceleración Horizontal ") +
             Q(FormatoFixed(static_cast<double>(e.aceleracionHorizontal) / 100.0)) +
             QStringLiteral(" G");
    // The path keeps its case: on this system two files may differ only by it.
    l << rutaEstudio;
    return l;
}

}  // namespace talud::gui
