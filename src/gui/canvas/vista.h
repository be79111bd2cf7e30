// The world-to-picture transform of the drawing area, coordinate snapping and the placing of
// labels by anchor.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>

#include "model/estudio.h"

class QPainter;

namespace talud::gui {

// Maps world coordinates [m] to device pixels of a picture of a given size. The axes box
// [0, LX] x [0, LY] of the picture system (X - X0, Y - Y0) fills the picture less 5 % of LX at
// each side and 10 % of LY above and below; y grows upwards in the world, downwards in pixels.
class Vista {
public:
    Vista() = default;
    Vista(const Ejes& ejes, QSizeF pixeles);
    // The axes box stretched over the rectangle `caja` of a page of `pagina` pixels (each
    // direction with its own scale), as the printed drawing fills the printable area.
    Vista(const Ejes& ejes, const QRectF& caja, QSizeF pagina);

    [[nodiscard]] bool valida() const;
    // Picture system (already shifted by the axis starts) to pixels.
    [[nodiscard]] QPointF imagen(double x, double y) const;
    // World to pixels.
    [[nodiscard]] QPointF aPixel(double X, double Y) const { return imagen(X - m_x0, Y - m_y0); }
    // Pixels to world, not snapped.
    [[nodiscard]] Punto aMundo(QPointF px) const;

    // Picture width and height in world units (1.1 LX and 1.2 LY).
    [[nodiscard]] double anchoMundo() const { return 1.1 * m_lx; }
    [[nodiscard]] double altoMundo() const { return 1.2 * m_ly; }
    [[nodiscard]] double pxPorX() const { return m_sx; }
    [[nodiscard]] double pxPorY() const { return m_sy; }
    // Marker radius r = picture width / 200, in world units and in pixels.
    [[nodiscard]] double radioMarcador() const { return anchoMundo() / 200.0; }
    [[nodiscard]] double radioMarcadorPx() const { return m_px.width() / 200.0; }
    [[nodiscard]] QSizeF pixeles() const { return m_px; }
    [[nodiscard]] double lx() const { return m_lx; }
    [[nodiscard]] double ly() const { return m_ly; }
    [[nodiscard]] double x0() const { return m_x0; }
    [[nodiscard]] double y0() const { return m_y0; }

private:
    double m_x0 = 0.0;
    double m_y0 = 0.0;
    double m_lx = 0.0;
    double m_ly = 0.0;
    QSizeF m_px;
    double m_sx = 0.0;     // pixels per metre across and up
    double m_sy = 0.0;
    double m_izq = 0.0;    // pixel column of the vertical axis
    double m_base = 0.0;   // pixel row of the horizontal axis
};

// The axes box [0, LX] x [0, LY] in the pixels of a picture of size `pixeles`, whatever the axes:
// the picture less 5 % of LX at each side and 10 % of LY above and below.
QRectF CajaEjes(QSizeF pixeles);

// The multiple of `paso` nearest to v, counted from 0; half-way goes up.
float AjustarValor(float v, float paso);

// The mouse position in world coordinates, each coordinate snapped when its step is positive.
Punto MundoAjustado(const Vista& vista, QPointF px, float pasoX, float pasoY);

// Writes `texto` so that the pixel point `punto` sits at anchor `ancla` of its bounding box
// (0 centre; 1 begins at x; 2 ends at x; 3 above y; 4 below y; 5 begins, above; 6 begins, below;
// 7 ends, above; 8 ends, below). Any other anchor writes at the point as the text's top left.
void EscribirTexto(QPainter& p, const QString& texto, QPointF punto, int ancla);

// The labels made of numbers, which a drawing at full capacity writes by the thousand.
enum class FormaEtiqueta : std::uint8_t {
    Coordenadas,        // "(a,b)", each in "0.00"
    CoordenadasBlanco,  // " (a,b)"
    Toneladas,          // a in the general form, then "[Ton]"
    CargaRepartida,     // "a[Ton/m] x b [m]", both in the general form
    Cota,               // "Y = a [m]", a in "0.00"
};
QString TextoEtiqueta(FormaEtiqueta forma, double a, double b = 0.0);

// EscribirTexto of TextoEtiqueta(forma, a, b). On the screen the laid-out label is kept by its
// form and numbers, so that a redraw formats and lays out only the labels it has not met yet.
void EscribirEtiqueta(QPainter& p, FormaEtiqueta forma, double a, double b, QPointF punto,
                      int ancla);

// The top-left corner of a w x h text box placed at `punto` by one of EscribirTexto's anchors.
QPointF EsquinaTexto(QPointF punto, double w, double h, int ancla);

}  // namespace talud::gui
