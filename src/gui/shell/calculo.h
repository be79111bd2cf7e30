// The factor of safety of the current failure surface, with what the drawing and the panel
// need of it, for either program.
#pragma once

#include <string>

#include "analysis/mensajes.h"
#include "analysis/opciones.h"
#include "canvas/escena.h"
#include "model/estudio.h"

namespace talud::gui {

struct CalculoFS {
    Estado estado = Estado::FaltanDatos;
    Mensaje mensaje = Mensaje::Ninguno;
    std::string nombre;  // the soil or interface a message names
    float F = 1.0F;      // last factor computed
    int iteraciones = 0;
    DibujoCalculo dibujo;  // sections and slices, for the calculation view
};

// Runs the analysis of `prog` on the current circle or polyline. Writes only the derived arc
// fields of the study.
CalculoFS CalcularFS(Estudio& e, Programa prog, const OpcionesCalculo& op);

}  // namespace talud::gui
