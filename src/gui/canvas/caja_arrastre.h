// A box dragged with the mouse on the drawing area (the box of trial centres of a circle search):
// a rubber band follows the mouse from the press to the release; Esc cancels.
#pragma once

#include <functional>

#include "model/estudio.h"

class QString;

namespace talud::gui {

class Lienzo;

// A box in world coordinates [m], x0 < x1 and y0 < y1.
struct CajaMundo {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};

// Waits, with the rest of the window held still, until the user drags a box on `lienzo` with
// the left button (true, `caja` the box with its corners snapped as every point of the drawing
// is) or presses Esc or closes the window (false, `caja` untouched). A click without a drag is
// not a box and is ignored. `indicacion` is shown on the drawing meanwhile; `alMover` is told
// the snapped mouse point as it moves (the status line).
bool ArrastrarCaja(Lienzo* lienzo, const QString& indicacion, CajaMundo& caja,
                   const std::function<void(Punto)>& alMover = {});

} // namespace talud::gui
