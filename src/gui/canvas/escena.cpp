// Drawing of the study on any paint device: axes, entities with symbols, colours and labels,
// the overlay of the current tool, the calculation views and the factor-of-safety panel.
#include "canvas/escena.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "analysis/janbu.h"
#include "geometry/geometria.h"
#include "shell/textos.h"

namespace talud::gui {

namespace {

// Bounded loops over tick marks and arrows, whatever the data say.
constexpr int kMaxPasos = 5000;

}  // namespace

// The view maps the axes onto the paper box when printing and onto the whole size otherwise; the
// font is set once so every label and metric below uses it.
Escena::Escena(QPainter& p, QSizeF tamano, Estudio& e, const OpcionesDibujo& op)
    : m_p(p), m_e(e), m_op(op),
      m_vista(op.papel.activo ? Vista(e.ejes, op.papel.caja, tamano) : Vista(e.ejes, tamano)) {
    m_p.setFont(op.fuente);
}

// On paper the metrics are taken against the painter's device, so text widths match its resolution
// rather than the screen's.
QFontMetricsF Escena::metricas() const {
    return papel() ? QFontMetricsF(m_p.font(), m_p.device()) : QFontMetricsF(m_p.font());
}

// Widths are given in screen pixels and scaled by papel.pixel, so a 1-pixel pen keeps its
// proportion on paper; flat caps and miter joins end each stroke exactly at its points.
void Escena::pluma(const QColor& c, double ancho, Qt::PenStyle estilo) {
    QPen pen(c, ancho * m_op.papel.pixel, estilo);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    m_p.setPen(pen);
}

QPolygonF Escena::polilinea(const Polilinea& l) const {
    QPolygonF poly;
    poly.reserve(l.n());
    for (const Punto& pt : l.p) {
        poly << m_vista.aPixel(pt.X, pt.Y);
    }
    return poly;
}

QString Escena::coordenadas(double X, double Y) const {
    return QStringLiteral("(") + FormatoNumero(X) + QLatin1Char(',') + FormatoNumero(Y) +
           QLatin1Char(')');
}

// save/restore keeps the caller's pen and brush, so a marker can be drawn between other strokes
// without resetting them.
void Escena::marcador(double X, double Y) {
    const double r = m_vista.radioMarcadorPx();
    m_p.save();
    pluma(m_op.colores[3]);
    m_p.setBrush(Qt::NoBrush);
    m_p.drawEllipse(m_vista.aPixel(X, Y), r, r);
    m_p.restore();
}

void Escena::etiqueta(const QString& texto, double X, double Y, int ancla) {
    EscribirTexto(m_p, texto, m_vista.aPixel(X, Y), ancla);
}

void Escena::etiquetaCoordenadas(double X, double Y, int ancla) {
    EscribirEtiqueta(m_p, FormaEtiqueta::Coordenadas, X, Y, m_vista.aPixel(X, Y), ancla);
}

// Starts at 0, so an empty surface or one lying wholly at negative abscissas gives 0, which the
// reservoir and geotextile drawing take as no surface.
double Escena::maxXSuperficie() const {
    double m = 0.0;
    for (const Punto& pt : m_e.superficie.p) {
        m = std::max(m, static_cast<double>(pt.X));
    }
    return m;
}

// Entities are drawn in a fixed order; the one handled by the tool in `omitir` is skipped here so
// that DibujarSeleccion draws it afterwards with its markers. Interfaces are 1-based and only
// `interfaceActual` is skipped; horizontal loads are drawn only in the Janbu program.
void Escena::DibujarTodo(int omitir, int interfaceActual) {
    if (!m_vista.valida()) {
        return;
    }
    const Programa prog = m_op.prog;
    DibujarEjes();
    if (omitir != herramienta::kSuperficie) {
        DibujarSuperficie(false);
    }
    if (omitir != herramienta::kFreatico) {
        DibujarNivelFreatico(false);
    }
    for (int k = 1; k <= static_cast<int>(m_e.interfaces.size()); ++k) {
        if (omitir == herramienta::kInterface && k == interfaceActual) {
            continue;
        }
        DibujarInterface(k, false);
    }
    if (omitir != herramienta::kCargaP) {
        DibujarCargasP(false);
    }
    if (omitir != herramienta::kCargaQ) {
        DibujarCargasQ(false);
    }
    if (prog == Programa::Janbu && omitir != herramienta::CargaH(prog)) {
        DibujarCargasH(false);
    }
    if (omitir != herramienta::Geotextil(prog)) {
        DibujarGeotextiles(false);
    }
    if (omitir != herramienta::Textos(prog)) {
        DibujarTextos(false);
    }
}

void Escena::DibujarEjes() {
    if (!m_vista.valida()) {
        return;
    }
    const Ejes& ej = m_e.ejes;
    const double lx = ej.XLength;
    const double ly = ej.YLength;
    const QColor negro(Qt::black);
    pluma(negro);
    m_p.setBrush(Qt::NoBrush);
    // Both axes start at the world origin of the drawing: the vertical one from YLength down to 0,
    // the horizontal one from 0 to XLength.
    m_p.drawLine(m_vista.imagen(0, ly), m_vista.imagen(0, 0));
    m_p.drawLine(m_vista.imagen(0, 0), m_vista.imagen(lx, 0));

    // The grid is a dotted frame plus interior lines at each tick multiple lying at least one tick
    // before the far side; the 1e-9 relative slack keeps rounding from dropping the last one.
    // Example: XLength 10 and XTick 2 give lines at 2, 4, 6 and 8, with 10 on the frame.
    if (m_op.cuadricula) {
        pluma(negro, 1.0, Qt::DotLine);
        m_p.drawRect(QRectF(m_vista.imagen(0, ly), m_vista.imagen(lx, 0)));
        pluma(ColorPaleta(7), 1.0, Qt::DotLine);
        if (ej.XTick > 0.0F) {
            for (int k = 1; k < kMaxPasos && k * static_cast<double>(ej.XTick) <= lx - ej.XTick + 1e-9 * lx; ++k) {
                const double x = k * static_cast<double>(ej.XTick);
                m_p.drawLine(m_vista.imagen(x, 0), m_vista.imagen(x, ly));
            }
        }
        if (ej.YTick > 0.0F) {
            for (int k = 1; k < kMaxPasos && k * static_cast<double>(ej.YTick) <= ly - ej.YTick + 1e-9 * ly; ++k) {
                const double y = k * static_cast<double>(ej.YTick);
                m_p.drawLine(m_vista.imagen(0, y), m_vista.imagen(lx, y));
            }
        }
        pluma(negro);
    }

    const QFontMetricsF fm = metricas();
    if (papel()) {
        // On paper: labels without tick marks, the last one at the end of each axis.
        const auto rotulos = [&](double largoEje, double paso, float inicio, bool horizontal) {
            const auto poner = [&](double v) {
                const QString t = FormatoGeneral(inicio + static_cast<float>(v));
                if (horizontal) {
                    EscribirTexto(m_p, t, m_vista.imagen(v, 0), 4);
                } else {
                    // Vertical-axis labels are shifted left by the width of one digit to clear the
                    // axis line.
                    EscribirTexto(m_p, t,
                                  m_vista.imagen(0, v) -
                                      QPointF(fm.horizontalAdvance(QStringLiteral("0")), 0),
                                  2);
                }
            };
            if (paso > 0.0) {
                for (int k = 0; k < kMaxPasos; ++k) {
                    const double v = k * paso;
                    if (v > largoEje - paso + 1e-7 * largoEje) {
                        break;
                    }
                    poner(v);
                }
            }
            poner(largoEje);
        };
        rotulos(lx, ej.XTick, ej.XStart, true);
        rotulos(ly, ej.YTick, ej.YStart, false);
        return;
    }
    // On screen each tick multiple up to the axis length (within a relative 1e-7) gets a mark and
    // a label: X marks half a text height below the axis, Y marks one digit's width to its left,
    // each label at the mark's outer end.
    if (ej.XTick > 0.0F) {
        const double largo = fm.height() / 2.0;
        for (int k = 0; k < kMaxPasos; ++k) {
            const double i = k * static_cast<double>(ej.XTick);
            if (i > lx * (1.0 + 1e-7)) {
                break;
            }
            const QPointF a = m_vista.imagen(i, 0);
            const QPointF b = a + QPointF(0, largo);
            m_p.drawLine(a, b);
            EscribirTexto(m_p, FormatoGeneral(ej.XStart + static_cast<float>(i)), b, 4);
        }
    }
    if (ej.YTick > 0.0F) {
        const double largo = fm.horizontalAdvance(QStringLiteral("0"));
        for (int k = 0; k < kMaxPasos; ++k) {
            const double j = k * static_cast<double>(ej.YTick);
            if (j > ly * (1.0 + 1e-7)) {
                break;
            }
            const QPointF a = m_vista.imagen(0, j);
            const QPointF b = a - QPointF(largo, 0);
            m_p.drawLine(a, b);
            EscribirTexto(m_p, FormatoGeneral(ej.YStart + static_cast<float>(j)), b, 2);
        }
    }
}

void Escena::DibujarSuperficie(bool editado) {
    const Polilinea& s = m_e.superficie;
    const QColor c = m_op.colores[9];
    // An empty surface draws no line, yet the reservoir is still tried; it returns at once because
    // maxXSuperficie then gives 0.
    if (s.n() > 0) {
        // Thicker than the other lines: the paper thickness when printing, 2 pixels on screen.
        pluma(c, papel() ? m_op.papel.grosor : 2.0);
        m_p.drawPolyline(polilinea(s));
        pluma(c);
        if (m_op.verSuperficie()) {
            for (const Punto& pt : s.p) {
                etiquetaCoordenadas(pt.X, pt.Y, 3);
            }
            // The last surface point carries the name of the first soil.
            etiqueta(Q(m_e.suelos.at(0).Nombre), s.p.back().X, s.p.back().Y, 4);
        }
        if (editado) {
            for (const Punto& pt : s.p) {
                marcador(pt.X, pt.Y);
            }
        }
    }
    DibujarEmbalse();
}

void Escena::DibujarEmbalse() {
    const double nivel = m_e.nivelEmbalse;
    const double gamma = m_e.pesoEspecificoFluido;
    const Polilinea& s = m_e.superficie;
    const double xmax = maxXSuperficie();
    // Drawn only with a nonzero level and fluid unit weight and a surface reaching positive
    // abscissas; the water line runs from abscissa 0 to where the level first meets the surface,
    // scanning segments left to right.
    if (nivel == 0.0 || gamma == 0.0 || xmax <= 0.0) {
        return;
    }
    const bool soloSubida = m_op.prog == Programa::Janbu;
    bool hallado = false;
    double xr = 0.0;
    for (int i = 0; i + 1 < s.n() && !hallado; ++i) {
        const Punto& a = s.p[static_cast<std::size_t>(i)];
        const Punto& b = s.p[static_cast<std::size_t>(i + 1)];
        // In Janbu only a rising segment counts, otherwise a segment in either direction. Example:
        // surface (0,2)-(10,8) and level 5 cross at x 5, so the line goes from (0,5) to (5,5).
        const bool abraza = soloSubida ? (a.Y <= nivel && nivel <= b.Y)
                                       : (std::min(a.Y, b.Y) <= nivel && nivel <= std::max(a.Y, b.Y));
        double x = 0.0;
        double y = nivel;
        if (abraza && InterseccionSegmentos(a.X, a.Y, b.X, b.Y, 0.0, nivel, xmax, nivel, x, y)) {
            hallado = true;
            xr = x;
        }
    }
    if (!hallado) {
        return;
    }
    // Black on paper unless colour printing is on.
    const QColor cian = papel() && !m_op.imprimirColor ? QColor(Qt::black) : ColorPaleta(3);
    pluma(cian, 2.0);
    m_p.drawLine(m_vista.aPixel(0.0, nivel), m_vista.aPixel(xr, nivel));
    pluma(cian);
    if (m_op.verSuperficie()) {
        etiqueta(QStringLiteral(" (") + FormatoNumero(xr) + QLatin1Char(',') +
                     FormatoNumero(nivel) + QLatin1Char(')'),
                 xr, nivel, 5);
        // The fluid unit weight goes at abscissa XStart on the water line.
        etiqueta(QStringLiteral(" ") + FormatoSigno(gamma) + QStringLiteral("[T/m3]"),
                 m_e.ejes.XStart, nivel, 5);
    }
}

void Escena::DibujarNivelFreatico(bool editado) {
    const Polilinea& l = m_e.nivelFreatico;
    if (l.n() == 0) {
        return;
    }
    const QColor c = m_op.colores[5];
    // Dashed on paper, dotted on screen.
    pluma(c, 1.0, papel() ? Qt::DashLine : Qt::DotLine);
    m_p.drawPolyline(polilinea(l));
    pluma(c);
    if (m_op.verFreatico()) {
        for (const Punto& pt : l.p) {
            etiquetaCoordenadas(pt.X, pt.Y, 3);
        }
    }
    if (editado) {
        for (const Punto& pt : l.p) {
            marcador(pt.X, pt.Y);
        }
    }
}

void Escena::DibujarInterface(int k, bool editado) {
    // `k` is 1-based; an out-of-range index or an empty line draws nothing.
    if (k < 1 || k > static_cast<int>(m_e.interfaces.size())) {
        return;
    }
    const InterfaceSuelo& inter = m_e.interfaces[static_cast<std::size_t>(k - 1)];
    const Polilinea& l = inter.linea;
    if (l.n() == 0) {
        return;
    }
    const QColor c = m_op.colores[2];
    pluma(c);
    m_p.drawPolyline(polilinea(l));
    if (m_op.verInterfaces()) {
        for (const Punto& pt : l.p) {
            etiquetaCoordenadas(pt.X, pt.Y, 3);
        }
        etiqueta(Q(inter.Nombre), l.p.back().X, l.p.back().Y, 4);
    }
    if (editado) {
        for (const Punto& pt : l.p) {
            marcador(pt.X, pt.Y);
        }
    }
}

void Escena::DibujarPunta(QPointF tip, double lado) {
    // Four relative moves in pixels (y down): (+3, 0), (-3, +3), (-3, -3), (+3, 0).
    const double l = px(lado);
    const QPointF a = tip + QPointF(l, 0);
    const QPointF b = a + QPointF(-l, l);
    const QPointF c = b + QPointF(-l, -l);
    const QPointF d = c + QPointF(l, 0);
    const std::array<QPointF, 5> pts{tip, a, b, c, d};
    m_p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
}

void Escena::DibujarCargasP(bool editado) {
    if (m_e.cargasConcentradas.empty()) {
        return;
    }
    const QColor c = m_op.colores[6];
    pluma(c);
    m_p.setBrush(Qt::NoBrush);
    // On paper the shafts are a forty-eighth of the page high, with 6-pixel arrowheads.
    const double largo = m_vista.pixeles().height() / (papel() ? 48.0 : 24.0);
    const double punta = papel() ? 6.0 : 3.0;
    for (const CargaConcentrada& q : m_e.cargasConcentradas) {
        const QPointF tip = m_vista.aPixel(q.X, q.Y);
        const QPointF arriba = tip - QPointF(0, largo);
        m_p.drawLine(arriba, tip);
        DibujarPunta(tip, punta);
        if (m_op.verCargasP()) {
            EscribirEtiqueta(m_p, FormaEtiqueta::CoordenadasBlanco, q.X, q.Y, tip, 4);
            EscribirEtiqueta(m_p, FormaEtiqueta::Toneladas, q.P, 0.0, arriba, 3);
        }
        if (editado) {
            marcador(q.X, q.Y);
        }
    }
}

void Escena::DibujarCargasQ(bool editado) {
    if (m_e.cargasDistribuidas.empty()) {
        return;
    }
    const QColor c = m_op.colores[7];
    pluma(c);
    m_p.setBrush(Qt::NoBrush);
    // The bar stands `alto`, a sixty-fourth of the view height, above the loaded strip; arrows
    // fall from it every ninety-sixth of the world width across the view, plus one at the far end.
    const double alto = m_vista.pixeles().height() / 64.0;
    const double paso = m_vista.anchoMundo() / 96.0;
    for (const CargaDistribuida& q : m_e.cargasDistribuidas) {
        const QPointF izq = m_vista.aPixel(q.X, q.Y) - QPointF(0, alto);
        const QPointF der = m_vista.aPixel(q.X + q.Ancho, q.Y) - QPointF(0, alto);
        m_p.drawLine(izq, der);
        const auto flecha = [&](double x) {
            const QPointF tip = m_vista.aPixel(x, q.Y);
            m_p.drawLine(tip - QPointF(0, alto), tip);
            DibujarPunta(tip);
        };
        // Example: a view 96 m wide gives arrows every 1 m, and Ancho 3.5 puts them at 0, 1, 2, 3
        // and 3.5 m from X. kMaxPasos bounds the loop for a tiny step or a huge width.
        for (int k = 0; k < kMaxPasos && k * paso <= q.Ancho; ++k) {
            flecha(q.X + k * paso);
        }
        // The end arrow is drawn in every case, so when Ancho is a whole multiple of the step it
        // falls on the loop's last arrow.
        flecha(static_cast<double>(q.X) + q.Ancho);
        if (m_op.verCargasQ()) {
            EscribirEtiqueta(m_p, FormaEtiqueta::CoordenadasBlanco, q.X, q.Y,
                             m_vista.aPixel(q.X, q.Y), 4);
            // The load and width label sits at the left end of the bar.
            EscribirEtiqueta(m_p, FormaEtiqueta::CargaRepartida, q.q, q.Ancho, izq, 5);
        }
        if (editado) {
            marcador(q.X, q.Y);
        }
    }
}

void Escena::DibujarCargasH(bool editado) {
    if (m_e.cargasHorizontales.empty()) {
        return;
    }
    const QColor c = m_op.colores[10];
    pluma(c);
    m_p.setBrush(Qt::NoBrush);
    // On paper the shafts are a forty-eighth of the page wide, with 6-pixel arrowheads.
    const double largo = papel() ? m_vista.pixeles().width() / 48.0 / m_vista.pxPorX()
                                 : m_vista.anchoMundo() / 24.0;
    const double l = px(papel() ? 6.0 : 3.0);
    for (const CargaHorizontal& h : m_e.cargasHorizontales) {
        const QPointF tip = m_vista.aPixel(h.X, h.Y);
        const QPointF cola = m_vista.aPixel(h.X - largo, h.Y);
        m_p.drawLine(cola, tip);
        // The head is a triangle pointing right: from above the tip to its right, to below it and
        // back to the tip, with the line from the tip to the top point closing it.
        const std::array<QPointF, 4> punta{tip + QPointF(0, -l), tip + QPointF(l, 0),
                                           tip + QPointF(0, l), tip};
        m_p.drawLine(tip, punta[0]);
        m_p.drawPolyline(punta.data(), static_cast<int>(punta.size()));
        if (m_op.verCargasH()) {
            EscribirEtiqueta(m_p, FormaEtiqueta::CoordenadasBlanco, h.X, h.Y, tip, 4);
            EscribirEtiqueta(m_p, FormaEtiqueta::Toneladas, h.H, 0.0, cola, 3);
        }
        if (editado) {
            marcador(h.X, h.Y);
        }
    }
}

void Escena::DibujarGeotextiles(bool editado) {
    const Geotextil& tipo = m_e.geotextil;
    const bool hayTipo = !tipo.Descripcion.empty() || tipo.TensionUltima != 0.0F;
    const double xmax = maxXSuperficie();
    // Nothing is drawn without a layer type (a description or a nonzero ultimate tension), without
    // layers, or without a surface at positive abscissas.
    if (m_e.capasGeotextil.empty() || !hayTipo || xmax <= 0.0) {
        return;
    }
    // Each layer's start abscissa is found again from the ground surface (-1 when it does not
    // meet it); the analyses read the same rule.
    for (CapaGeotextil& capa : m_e.capasGeotextil) {
        // Every X0 is cleared to -1 first, so a layer that CapasActivas does not return keeps -1;
        // each returned layer gets its abscissa written back into the study.
        capa.X0 = -1.0F;
    }
    const std::vector<CapaActiva> activas = CapasActivas(m_e);
    const QColor c = m_op.colores[1];
    // Each layer is a cross-hatched band reaching a three-hundredth of the view height above and
    // below its elevation, from X0 to X0+L.
    const double media = m_vista.pixeles().height() / 300.0;
    bool primera = true;
    for (const CapaActiva& a : activas) {
        m_e.capasGeotextil.at(static_cast<std::size_t>(a.indice)).X0 = a.X0;
        pluma(c);
        m_p.setBrush(QBrush(c, Qt::DiagCrossPattern));
        const QPointF p1 = m_vista.aPixel(a.X0, a.Y) - QPointF(0, media);
        const QPointF p2 = m_vista.aPixel(static_cast<double>(a.X0) + a.L, a.Y) + QPointF(0, media);
        m_p.drawRect(QRectF(p1, p2).normalized());
        m_p.setBrush(Qt::NoBrush);
        if (m_op.verGeotextil()) {
            const QPointF punto = m_vista.aPixel(xmax, a.Y) - QPointF(0, media);
            // The first drawn layer's label, at the surface's right end, also names the geotextile
            // type and its ultimate tension; later layers show only their elevation.
            if (primera) {
                EscribirTexto(m_p,
                              Q(tipo.Descripcion) + QStringLiteral(" [") +
                                  FormatoSigno(tipo.TensionUltima) + QStringLiteral(" T/m] ") +
                                  TextoEtiqueta(FormaEtiqueta::Cota, a.Y),
                              punto, 7);
            } else {
                EscribirEtiqueta(m_p, FormaEtiqueta::Cota, a.Y, 0.0, punto, 7);
            }
        }
        primera = false;
    }
    m_p.setBrush(Qt::NoBrush);
    pluma(Qt::black);
    if (editado) {
        for (const CapaActiva& a : activas) {
            // The edit marker is at each layer's far end, X0+L, the same point the selection
            // marker uses.
            marcador(static_cast<double>(a.X0) + a.L, a.Y);
        }
    }
}

void Escena::DibujarTextos(bool editado) {
    const QFontMetricsF fm = metricas();
    for (const Texto& t : m_e.textos) {
        const QString s = Q(t.texto);
        pluma(Qt::black);
        const QPointF p = m_vista.aPixel(t.X, t.Y);
        EscribirTexto(m_p, s, p, 0);
        // When edited, a box of the text's width and height is drawn centred on its point, with
        // the marker at that point.
        if (editado) {
            const double w = fm.horizontalAdvance(s);
            const double h = fm.height();
            pluma(m_op.colores[3]);
            m_p.setBrush(Qt::NoBrush);
            m_p.drawRect(QRectF(p.x() - w / 2, p.y() - h / 2, w, h));
            marcador(t.X, t.Y);
        }
    }
}

void Escena::DibujarCirculo(const CirculoFalla& c, bool editado) {
    if (!m_vista.valida()) {
        return;
    }
    // The circle to draw is put into the study for a while because ArcoFalla and PuntoEntrada read
    // it from there; the arc they compute is then read from m_e.arco.
    const CirculoFalla actual = m_e.circulo;
    m_e.circulo = c;
    const bool valido = ArcoFalla(m_e);
    double xA = 0.0;
    double yA = 0.0;
    const bool hayA = PuntoEntrada(m_e, xA, yA);
    const ArcoDeFalla arco = m_e.arco;
    // An invalid arc is drawn in palette colour 7 instead of the failure colour.
    const QColor color = valido ? m_op.colores[8] : ColorPaleta(7);
    const QPointF centro = m_vista.aPixel(c.Xc, c.Yc);
    // Without an entry point A no arc or radius is drawn, only the centre; the radius is the
    // distance from the centre to A.
    if (hayA) {
        const double radio = std::hypot(xA - c.Xc, yA - c.Yc);
        double a0 = arco.anguloInicio;
        double a1 = arco.anguloFin;
        // An end angle not after the start gives no usable span, so the whole circle is drawn.
        if (a1 <= a0) {
            a0 = 0.0;
            a1 = kDosPi;
        }
        QPolygonF poly;
        const auto punto = [&](double ang) {
            return m_vista.aPixel(c.Xc + radio * std::cos(ang), c.Yc + radio * std::sin(ang));
        };
        // Steps of kGrado, at most 400 points, then the end angle itself so the arc reaches it
        // exactly.
        for (double a = a0; a < a1 && poly.size() < 400; a += kGrado) {
            poly << punto(a);
        }
        poly << punto(a1);
        pluma(color, papel() ? m_op.papel.grosor : 1.0);
        m_p.drawPolyline(poly);
        // Dotted radii to the entry point and, for a valid arc, to the exit point.
        pluma(m_op.colores[8], 1.0, Qt::DotLine);
        m_p.drawLine(centro, m_vista.aPixel(xA, yA));
        if (valido) {
            m_p.drawLine(centro, m_vista.aPixel(arco.xB, arco.yB));
        }
    }
    pluma(Qt::black);
    m_p.setBrush(Qt::black);
    m_p.drawEllipse(centro, px(1.5), px(1.5));
    m_p.setBrush(Qt::NoBrush);
    // Labels are left off on paper when sinEtiquetasFalla is set.
    if (m_op.verFalla() && !(papel() && m_op.papel.sinEtiquetasFalla)) {
        pluma(m_op.colores[8]);
        EscribirTexto(m_p, coordenadas(c.Xc, c.Yc), centro, 3);
        if (papel() && valido) {
            // The printed drawing also labels the exit point.
            EscribirTexto(m_p, QLatin1Char(' ') + coordenadas(arco.xB, arco.yB),
                          m_vista.aPixel(arco.xB, arco.yB), 6);
        }
    }
    if (editado) {
        const double r = m_vista.radioMarcadorPx();
        pluma(m_op.colores[4]);
        m_p.setBrush(m_op.colores[4]);
        m_p.drawEllipse(centro, r, r);
        m_p.setBrush(Qt::NoBrush);
    }
    // The arc of the current circle stays in the study; another circle's arc is not kept.
    m_e.circulo = actual;
    // The arc is recomputed only when another circle was drawn, so m_e.arco again belongs to the
    // current circle.
    if (!(c == actual)) {
        ArcoFalla(m_e);
    }
}

void Escena::DibujarSuperficieFalla(int slot, bool editado) {
    if (!m_vista.valida() || slot < 0 || slot >= static_cast<int>(m_e.superficies.size())) {
        return;
    }
    // The colour follows the study's failure surface as ExtremosSuperficieFalla judges it; when
    // that is not valid the line is drawn in palette colour 7.
    const bool valida = ExtremosSuperficieFalla(m_e).valido;
    const QColor color = valida ? m_op.colores[8] : ColorPaleta(7);
    const Polilinea& l = m_e.superficies[static_cast<std::size_t>(slot)].linea;
    if (l.n() == 0) {
        return;
    }
    pluma(color, papel() ? m_op.papel.grosor : 1.0);
    m_p.drawPolyline(polilinea(l));
    if (m_op.verFalla() && !(papel() && m_op.papel.sinEtiquetasFalla)) {
        for (const Punto& pt : l.p) {
            etiquetaCoordenadas(pt.X, pt.Y, 3);
        }
    }
    if (editado) {
        for (const Punto& pt : l.p) {
            marcador(pt.X, pt.Y);
        }
    }
}

void Escena::DibujarDovela(const TiraDibujo& t) {
    // Palette colour 9 only when colour printing is on, black otherwise, on screen as well.
    const QColor c = m_op.imprimirColor ? ColorPaleta(9) : QColor(Qt::black);
    pluma(c);
    // Closed outline: ground left, ground right, base right, base left, back to ground left.
    const std::array<QPointF, 5> pts{m_vista.aPixel(t.xl, t.gl), m_vista.aPixel(t.xr, t.gr),
                                     m_vista.aPixel(t.xr, t.br), m_vista.aPixel(t.xl, t.bl),
                                     m_vista.aPixel(t.xl, t.gl)};
    m_p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
    // The number sits at the mean abscissa and the mean of the four corner ordinates.
    etiqueta(QString::number(t.numero), (t.xl + t.xr) / 2.0, (t.gl + t.gr + t.bl + t.br) / 4.0, 0);
}

void Escena::DibujarSecciones(const DibujoCalculo& calculo) {
    const QColor c = m_op.colores[8];
    bool subida = true;
    for (const Seccion& s : calculo.secciones) {
        // Corners 3, 2, 1, 4 (base right, ground right, ground left, base left).
        QPolygonF poly;
        // `esquinas` is 0-based, so corners 3, 2, 1, 4 are q[2], q[1], q[0], q[3].
        const auto& q = s.esquinas;
        poly << m_vista.aPixel(q[2].X, q[2].Y) << m_vista.aPixel(q[1].X, q[1].Y)
             << m_vista.aPixel(q[0].X, q[0].Y) << m_vista.aPixel(q[3].X, q[3].Y);
        if (calculo.circular && calculo.radio > 0.0) {
            // Along the circle from corner 4 towards corner 3 in steps of ten degrees.
            const double a4 = AnguloDireccion(calculo.xc, calculo.yc, q[3].X, q[3].Y);
            // a3 is raised by 2π when below a4, so the walk always runs counter-clockwise.
            // Example: a4 350° and a3 10° become 350° to 370°, giving points at 350°, 360° and
            // 370°; the polygon is capped at 100 points.
            double a3 = AnguloDireccion(calculo.xc, calculo.yc, q[2].X, q[2].Y);
            if (a3 < a4) {
                a3 += kDosPi;
            }
            for (double a = a4; a <= a3 + 1e-12 && poly.size() < 100; a += kDiezGrados) {
                poly << m_vista.aPixel(calculo.xc + calculo.radio * std::cos(a),
                                       calculo.yc + calculo.radio * std::sin(a));
            }
        }
        pluma(c);
        // Hatching alternates direction from one section to the next so neighbouring sections stay
        // distinct.
        m_p.setBrush(QBrush(c, subida ? Qt::BDiagPattern : Qt::FDiagPattern));
        m_p.drawPolygon(poly);
        subida = !subida;
    }
    m_p.setBrush(Qt::NoBrush);
    pluma(Qt::black);
}

void Escena::DibujarSeleccion(const EstadoEdicion& ed, const DibujoCalculo* calculo) {
    if (!m_vista.valida()) {
        return;
    }
    const Programa prog = m_op.prog;
    const int t = ed.herramienta;
    const bool janbu = prog == Programa::Janbu;
    // In Janbu slot 0 holds the current surface and later slots the saved ones; outside Janbu the
    // saved circles are drawn, and the current one only under the failure tool when a circle
    // exists.
    if (ed.todasSuperficies) {
        // Every saved surface alone; the current one only as edited with its tool.
        if (janbu) {
            for (int i = 1; i < static_cast<int>(m_e.superficies.size()); ++i) {
                DibujarSuperficieFalla(i, false);
            }
            if (t == herramienta::Falla(prog)) {
                DibujarSuperficieFalla(0, true);
            }
        } else {
            for (const CirculoFalla& c : m_e.circulosGuardados) {
                DibujarCirculo(c, false);
            }
            if (t == herramienta::Falla(prog) && HayCirculoActual(m_e)) {
                DibujarCirculo(m_e.circulo, true);
            }
        }
        return;
    }
    // Otherwise the entity of the current tool is drawn again with its markers, over the gap
    // DibujarTodo left for it.
    if (t == herramienta::kSuperficie) {
        if (!janbu) {
            DibujarGeotextiles(false);
        }
        DibujarSuperficie(true);
    } else if (t == herramienta::kFreatico) {
        DibujarNivelFreatico(true);
    } else if (t == herramienta::kInterface) {
        DibujarInterface(ed.interfaceActual, true);
    } else if (t == herramienta::kCargaP) {
        DibujarCargasP(true);
    } else if (t == herramienta::kCargaQ) {
        DibujarCargasQ(true);
    } else if (t == herramienta::CargaH(prog)) {
        DibujarCargasH(true);
    } else if (t == herramienta::Geotextil(prog)) {
        DibujarGeotextiles(true);
    } else if (t == herramienta::Textos(prog)) {
        DibujarTextos(true);
    } else if (t == herramienta::Falla(prog)) {
        if (janbu) {
            DibujarSuperficieFalla(0, true);
        } else if (HayCirculoActual(m_e)) {
            DibujarCirculo(m_e.circulo, true);
        }
    } else if (janbu) {
        // Without the failure tool the current surface is shown as it is, not edited: the
        // polyline as bishop shows its circle.
        DibujarSuperficieFalla(0, false);
    } else if (HayCirculoActual(m_e)) {
        DibujarCirculo(m_e.circulo, false);
    }

    // The selected point or item.
    if (ed.seleccionado > 0 && t != herramienta::FactorSeguridad(prog)) {
        const auto i = static_cast<std::size_t>(ed.seleccionado - 1);
        bool hay = false;
        Punto p;
        const auto de = [&](const auto& lista, auto punto) {
            if (i < lista.size()) {
                hay = true;
                p = punto(lista[i]);
            }
        };
        if (t == herramienta::kSuperficie) {
            de(m_e.superficie.p, [](const Punto& q) { return q; });
        } else if (t == herramienta::kFreatico) {
            de(m_e.nivelFreatico.p, [](const Punto& q) { return q; });
        } else if (t == herramienta::kInterface && ed.interfaceActual >= 1 &&
                   ed.interfaceActual <= static_cast<int>(m_e.interfaces.size())) {
            de(m_e.interfaces[static_cast<std::size_t>(ed.interfaceActual - 1)].linea.p,
               [](const Punto& q) { return q; });
        } else if (t == herramienta::kCargaP) {
            de(m_e.cargasConcentradas, [](const CargaConcentrada& q) { return Punto{q.X, q.Y}; });
        } else if (t == herramienta::kCargaQ) {
            de(m_e.cargasDistribuidas, [](const CargaDistribuida& q) { return Punto{q.X, q.Y}; });
        } else if (t == herramienta::CargaH(prog)) {
            de(m_e.cargasHorizontales, [](const CargaHorizontal& q) { return Punto{q.X, q.Y}; });
        } else if (t == herramienta::Geotextil(prog)) {
            // A geotextile layer is marked at its far end X0+L, using the X0 that
            // DibujarGeotextiles wrote.
            de(m_e.capasGeotextil,
               [](const CapaGeotextil& q) { return Punto{q.X0 + q.L, q.Y}; });
        } else if (t == herramienta::Textos(prog)) {
            de(m_e.textos, [](const Texto& q) { return Punto{q.X, q.Y}; });
        } else if (t == herramienta::Falla(prog)) {
            if (janbu) {
                de(m_e.superficies[0].linea.p, [](const Punto& q) { return q; });
            } else {
                // For a circle the point is its centre, present only when HayCirculoActual holds.
                hay = HayCirculoActual(m_e);
                p = {m_e.circulo.Xc, m_e.circulo.Yc};
            }
        }
        if (hay) {
            const double r = m_vista.radioMarcadorPx();
            pluma(m_op.colores[4]);
            m_p.setBrush(m_op.colores[4]);
            m_p.drawEllipse(m_vista.aPixel(p.X, p.Y), r, r);
            m_p.setBrush(Qt::NoBrush);
        }
    }

    if (ed.arrastrando && ed.seleccionado > 0) {
        DibujarArrastre(ed);
    }

    // The calculation is drawn last, over the entities: slices when `dovelas` is set, sections
    // otherwise.
    if (calculo != nullptr && !calculo->vacio()) {
        if (m_op.dovelas) {
            for (const TiraDibujo& d : calculo->dovelas) {
                DibujarDovela(d);
            }
        } else {
            DibujarSecciones(*calculo);
        }
    }
}

void Escena::DibujarArrastre(const EstadoEdicion& ed) {
    const Programa prog = m_op.prog;
    const int t = ed.herramienta;
    const Polilinea* l = nullptr;
    if (t == herramienta::kSuperficie) {
        l = &m_e.superficie;
    } else if (t == herramienta::kFreatico) {
        l = &m_e.nivelFreatico;
    } else if (t == herramienta::kInterface && ed.interfaceActual >= 1 &&
               ed.interfaceActual <= static_cast<int>(m_e.interfaces.size())) {
        l = &m_e.interfaces[static_cast<std::size_t>(ed.interfaceActual - 1)].linea;
    } else if (prog == Programa::Janbu && t == herramienta::Falla(prog)) {
        l = &m_e.superficies[0].linea;
    }
    // Only polylines get rubber lines; loads, texts, layers and circles show just the dot at the
    // drag point.
    const QPointF m = m_vista.aPixel(ed.puntoArrastre.X, ed.puntoArrastre.Y);
    if (l != nullptr) {
        // `i` is the 0-based vertex and the mouse is joined to its neighbours. Example:
        // seleccionado 3 gives i 2, so lines run from vertex 1 and from vertex 3 to the mouse; the
        // first vertex has no left neighbour.
        const int i = ed.seleccionado - 1;
        pluma(m_op.colores[3]);
        if (i >= 1 && i - 1 < l->n()) {
            const Punto& a = l->p[static_cast<std::size_t>(i - 1)];
            m_p.drawLine(m_vista.aPixel(a.X, a.Y), m);
        }
        if (i + 1 < l->n()) {
            const Punto& b = l->p[static_cast<std::size_t>(i + 1)];
            m_p.drawLine(m, m_vista.aPixel(b.X, b.Y));
        }
    }
    const double r = m_vista.radioMarcadorPx();
    pluma(m_op.colores[4]);
    m_p.setBrush(m_op.colores[4]);
    m_p.drawEllipse(m, r, r);
    m_p.setBrush(Qt::NoBrush);
}

bool HayCirculoActual(const Estudio& e) {
    // A centre at the origin counts as no circle.
    return e.circulo.Xc != 0.0F || e.circulo.Yc != 0.0F;
}

int HerramientaOmitida(const EstadoEdicion& ed, Programa prog) {
    // Only the entity tools from kSuperficie to Textos(prog) leave their entity to
    // DibujarSeleccion; any other tool gives 0.
    return ed.herramienta >= herramienta::kSuperficie && ed.herramienta <= herramienta::Textos(prog)
               ? ed.herramienta
               : 0;
}

QFont FuentePanelFS() {
    QFont f(QStringLiteral("Arial"), 10);
    f.setBold(true);
    return f;
}

QRectF RectPanelFS(QSizeF area, const QFont& fuente, const QString& texto) {
    const QFontMetricsF fm(fuente);
    // Width is the text's advance plus 24 px and height its line height plus 14 px; the panel is
    // centred across and its top placed at a fifth of the height. Example: an 800×500 area and
    // text 176 px wide give a 200 px panel at x 300, y 100.
    const double w = fm.horizontalAdvance(texto) + 24.0;
    const double h = fm.height() + 14.0;
    return {std::round((area.width() - w) / 2.0), std::round(area.height() / 5.0), std::ceil(w),
            std::ceil(h)};
}

void PintarPanelFS(QPainter& p, const QRectF& r, const QFont& fuente, const QString& texto) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(ColorPaleta(7));
    p.drawRect(r);
    // Raised border: light above and left, dark below and right.
    const QRectF in = r.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Qt::white, 1.0));
    p.drawLine(in.topLeft(), in.topRight());
    p.drawLine(in.topLeft(), in.bottomLeft());
    p.setPen(QPen(ColorPaleta(8), 1.0));
    p.drawLine(in.bottomLeft(), in.bottomRight());
    p.drawLine(in.topRight(), in.bottomRight());
    p.setPen(Qt::black);
    p.setFont(fuente);
    p.drawText(r, Qt::AlignCenter, texto);
    p.restore();
}

void PintarEscena(QPainter& p, QSizeF tamano, Estudio& e, const OpcionesDibujo& op,
                  const EstadoEdicion& ed, const DibujoCalculo* calculo, const QString& panel,
                  const MapaFS* mapa, bool ingles) {
    // Layers in order: white ground, every entity but the edited one, the edited entity with
    // selection and calculation, then the factor-of-safety map and finally the panel on top. The
    // map is given the scene's view so it lines up with the drawing.
    p.fillRect(QRectF(QPointF(0, 0), tamano), Qt::white);
    Escena escena(p, tamano, e, op);
    escena.DibujarTodo(HerramientaOmitida(ed, op.prog), ed.interfaceActual);
    escena.DibujarSeleccion(ed, calculo);
    if (mapa != nullptr) {
        PintarMapaFS(p, escena.vista(), tamano, *mapa, ingles);
    }
    if (!panel.isEmpty()) {
        const QFont f = FuentePanelFS();
        PintarPanelFS(p, RectPanelFS(tamano, f, panel), f, panel);
    }
}

}  // namespace talud::gui
