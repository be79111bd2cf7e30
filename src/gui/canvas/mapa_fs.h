// The factor-of-safety map of a circle search: the least factor at each grid centre drawn as
// filled contour bands over the box of centres, a legend of the bands and the minimum marked.
#pragma once

#include <QSizeF>
#include <vector>

#include "analysis/busqueda.h"
#include "canvas/vista.h"

class QPainter;

namespace talud::gui {

struct MapaFS {
    CajaBusqueda caja;
    std::vector<double> valores;  // row by row, NaN where no circle converged
    double xMin = 0.0, yMin = 0.0;  // centre of the minimum
    float F = 0.0F;
    [[nodiscard]] bool vacio() const { return valores.empty(); }
};

// Ten bands from the least factor upwards, each a tenth of the range up to twice the least.
void PintarMapaFS(QPainter& p, const Vista& v, QSizeF tamano, const MapaFS& m, bool ingles);

}  // namespace talud::gui
