// Simplified Bishop factor of safety of the current failure circle: moment equilibrium about
// the centre, with the base normal force from vertical equilibrium of each slice.
#pragma once

#include <string>
#include <vector>

#include "analysis/dovelas.h"
#include "base/mensajes.h"
#include "analysis/opciones.h"

namespace talud {

// One pass of the fixed-point iteration (kept in table mode).
struct PasadaBishop {
    std::vector<double> malpha;      // m-alpha of each slice
    std::vector<double> resistente;  // (c b + (W - U) tan phi) / m-alpha of each slice
    double sumaResistente = 0.0;     // includes reinforcement and reservoir terms
    double sumaMotora = 0.0;         // sum of W sin(alpha) + S
    double sumaGt = 0.0;
    float F = 1.0F;                  // factor after this pass
};

struct ResultadoBishop {
    Estado estado = Estado::FaltanDatos;
    Mensaje mensaje = Mensaje::Ninguno;
    std::string nombre;  // soil name for SinPropiedades
    CorteBishop corte;
    std::vector<PasadaBishop> pasadas;
    float F = 1.0F;       // last factor computed; converged only when positive
    int iteraciones = 0;  // passes done
    std::vector<Aviso> avisos;  // negative m-alpha, a factor sensitive to the tolerance
    [[nodiscard]] bool convergido() const { return estado == Estado::Convergido; }
};

// The command "Factor de Seguridad": the checks in order, the arc, the slices and the iteration.
// Writes only the derived arc fields of the study.
ResultadoBishop CalcularFSBishop(Estudio& e, const OpcionesCalculo& op);

// The same for one of many circles of a study whose own checks (axes, ground, slice width, the
// soils' properties) have passed: the circle's checks, the arc, the slices cut by `cortador`
// (made for this study) and the iteration, into `r`, whose buffers are reused.
void CalcularFSBishop(Estudio& e, const OpcionesCalculo& op, CortadorCirculos& cortador,
                      ResultadoBishop& r);

// The iteration alone on slices already cut (F starts at 1).
void ResolverBishop(const CorteBishop& corte, const OpcionesCalculo& op, ResultadoBishop& r);

}  // namespace talud
