// The factor of safety of the current failure surface, with what the drawing and the panel
// need of it, for either program.
#pragma once

#include <string>

#include "base/mensajes.h"
#include "analysis/metodos.h"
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
    bool conLambda = false;  // Spencer and Morgenstern-Price: the interslice force scale found
    double lambda = 0.0;
    std::vector<Aviso> avisos;  // what the factor carries besides its status
    Comprobacion comprobacion;  // janbu's own method: its check against complete equilibrium
    DibujoCalculo dibujo;  // sections and slices, for the calculation view
};

// The short marks of a factor's warnings for the panel: "  — sin verificar"..., empty without.
std::string MarcasAvisos(const std::vector<Aviso>& avisos, bool ingles);

// Runs the analysis of `prog` on the current circle or polyline by method `metodo`. Writes only
// the derived arc fields of the study.
CalculoFS CalcularFS(Estudio& e, Programa prog, const OpcionesCalculo& op,
                     Metodo metodo = Metodo::Propio);

// The panel's caption of a factor: "Factor de Seguridad", naming the method when it is not the
// program's own, with lambda for the methods that find one.
std::string PrefijoFactor(Programa prog, Metodo metodo, const CalculoFS& c, bool ingles);

}  // namespace talud::gui
