// Janbu's generalised procedure of slices on the current polyline failure surface, with
// interslice forces and a line of thrust at one third of the slice height.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "analysis/dovelas.h"
#include "base/mensajes.h"
#include "analysis/opciones.h"

namespace talud {

// Where the current failure polyline crosses the ground; valid when it crosses exactly twice.
struct ExtremosFalla {
    bool valido = false;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
ExtremosFalla ExtremosSuperficieFalla(const Estudio& e);

// Elevation of the current failure polyline at x (first segment holding x). Abscissas within
// kToleranciaAbscisa outside the polyline's range take the elevation of its end segment.
double CotaSuperficieFalla(const Estudio& e, double x);

// One slice with its fixed quantities.
struct DovelaJanbu {
    int seccion = 0;
    int k = 0;
    int numero = 0;
    double xl = 0, xr = 0, b = 0;
    double gl = 0, gr = 0, bl = 0, br = 0;
    double h = 0;       // height at mid-width
    double tanA = 0;    // base inclination, positive rising to the right
    double p = 0;       // vertical stress on the base [T/m2]
    double u = 0;       // pore pressure on the base [T/m2]
    double c = 0;       // c' [T/m2]
    double tanPhi = 0;  // tan phi'
    double phi = 0;     // phi' [degrees]
    double gamma = 0;   // section's average unit weight
    double rw = 0;      // the slice's water ratio u / h
    double cargaFaja = 0;  // strip load on the slice [Ton]
    double Q = 0;       // horizontal force, positive towards the toe (driving) [Ton]
    double zQ = 0;      // height of Q above the base at the right edge [m]
    double ht = 0;      // line of thrust above the base at the right edge [m]
    double tanAt = 0;   // slope of the line of thrust
    double B0 = 0;      // Q + p tan(alpha) b
    double Ap0 = 0;     // (c' + (p - u) tan phi') b
};

// One outer iteration as the calculation table shows it. Per slice J (index J-1).
struct IteracionJanbu {
    int numero = 0;  // 0 = the initial pass
    bool directa = false;  // the state of the direct solution of the equations (the root reported)
    std::vector<double> Eprev, dEdx, dQdx, T, dT, t;  // interslice values (previous iteration's
                                                      // when this one converged)
    std::vector<double> B, Ap, n, A, dE, E;
    double sumaB = 0, sumaAp = 0, sumaA = 0, sumaDE = 0, sumaDT = 0;
    float F = 1.0F;
};

struct ResultadoJanbu {
    Estado estado = Estado::FaltanDatos;
    Mensaje mensaje = Mensaje::Ninguno;
    std::string nombre;
    ExtremosFalla extremos;
    std::vector<Seccion> secciones;
    std::vector<DovelaJanbu> dovelas;
    std::vector<IteracionJanbu> iteraciones;  // in table mode
    double xOrilla = 0.0;
    float F = 1.0F;
    int contador = 0;  // outer iteration count shown in the caption
    // A converged factor is the root of the equations found by their direct solution near where
    // the iteration settled (or where it gave up); `asentado` is where it settled (NaN when the
    // direct solution took over), for the tolerance warning.
    float asentado = std::numeric_limits<float>::quiet_NaN();
    Comprobacion comprobacion;  // the check against complete equilibrium (CalcularFSJanbu)
    std::vector<Aviso> avisos;
    [[nodiscard]] bool convergido() const { return estado == Estado::Convergido; }
};

// The command "Factor de Seguridad" of janbu: checks in order (left-to-right order included),
// slicing, iteration and, for a converged factor, its check against complete equilibrium on the
// same slices (status NoAdmisible far below it, warning SinVerificar where none settles). Does
// not change the study.
ResultadoJanbu CalcularFSJanbu(const Estudio& e, const OpcionesCalculo& op);

// Sections and slices of the current polyline between its ground crossings.
void CalcularDovelasJanbu(const Estudio& e, ResultadoJanbu& r);
// The checks of "Factor de Seguridad" on the polyline surface (drawn, the soils' properties, its
// ends on the ground, its direction, the number of slices) and then its slices into `j`. On a
// failed check returns false with `estado` and `mensaje` set and `nombre` naming what failed.
bool DovelasPoligonal(const Estudio& e, ResultadoJanbu& j, Estado& estado, Mensaje& mensaje,
                      std::string& nombre);

// The iteration on slices already cut.
void ResolverJanbu(const OpcionesCalculo& op, ResultadoJanbu& r);

// The check of a converged factor against Spencer (else Morgenstern-Price) on the same slices.
void ComprobarJanbu(const Estudio& e, const OpcionesCalculo& op, ResultadoJanbu& r);

// The sharpest turn of the current failure polyline at a vertex between its ground crossings
// [degrees], and where it is.
double GiroMaximo(const Estudio& e, const ExtremosFalla& x, double& xg, double& yg);

namespace detalle {

// The interslice shear forces T (T_m = 0) that the interslice forces give back at a factor F held
// fixed, solved directly, into it.T with the table quantities of that state; `residuo` is the
// factor equation's residual F - ΣA/ΣB there. Every array of `it` must hold one value per slice.
// False when the system is singular, some n-alpha is not positive or a value is not finite.
bool CortantesDirectas(const std::vector<DovelaJanbu>& dv, double F, IteracionJanbu& it,
                       double& residuo);

}  // namespace detalle

// Left-to-right check of the ground surface, interfaces, water table and, for janbu, the
// current failure polyline. Returns Mensaje::Ninguno when nothing is drawn right to left.
Mensaje VerificarSentido(const Estudio& e, Programa prog, std::string& nombre);

}  // namespace talud
