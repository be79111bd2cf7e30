// Other limit-equilibrium methods on the same slices as the program's own: the ordinary method of
// slices, Spencer's method and Morgenstern-Price with a half-sine interslice function. Each works
// on the sections, slices, weights, water, loads, reinforcement, reservoir and seismic forces that
// "Factor de Seguridad" builds, so that only the method differs.
#pragma once

#include <string>
#include <vector>

#include "analysis/bishop.h"
#include "analysis/dovelas.h"
#include "analysis/janbu.h"
#include "base/mensajes.h"
#include "base/metodo.h"
#include "analysis/opciones.h"
#include "model/estudio.h"

namespace talud {

// One slice with the forces found by the method [Ton, per metre of section].
struct DovelaMetodo {
    int numero = 0;  // global slice number, 1..m left to right
    double xl = 0, xr = 0;
    double gl = 0, gr = 0;  // ground elevations at the edges
    double bl = 0, br = 0;  // base elevations at the edges
    double alpha = 0;       // base inclination [rad], positive where the base rises to the right
    double W = 0;           // weight including vertical loads
    double U = 0;           // pore-water force on the base
    double N = 0;           // total base normal force
    double T = 0;           // mobilised base shear force
    double EL = 0, ER = 0;  // interslice normal force on the left and right edges
    double XL = 0, XR = 0;  // interslice shear force on the left and right edges
};

struct ResultadoMetodo {
    Metodo metodo = Metodo::Propio;
    Programa programa = Programa::Bishop;
    Estado estado = Estado::FaltanDatos;
    Mensaje mensaje = Mensaje::Ninguno;
    std::string nombre;  // the soil or interface a message names
    float F = 1.0F;      // the factor (moment equilibrium for the ordinary method)
    bool conLambda = false;  // Spencer and Morgenstern-Price
    double lambda = 0.0;     // interslice force scale at the solution
    double Fm = 0.0, Ff = 0.0;  // moment and force equilibrium factors at the solution
    double xm = 0.0, ym = 0.0;  // point the moments are taken about
    int iteraciones = 0;
    std::vector<Seccion> secciones;
    std::vector<DovelaMetodo> dovelas;
    std::vector<Aviso> avisos;  // what the factor carries besides its status
    Comprobacion comprobacion;  // Janbu's own method: its check against complete equilibrium
    [[nodiscard]] bool convergido() const { return estado == Estado::Convergido; }
};

// "Factor de Seguridad" by method `m` on the current circle (bishop) or polyline (janbu): the
// same checks and slicing as the program's own method. Propio runs the program's own method.
// Writes only the derived arc fields of the study.
ResultadoMetodo CalcularFSMetodo(Estudio& e, Programa prog, Metodo m, const OpcionesCalculo& op);

// ---------------------------------------------------------------------------------------------
// The slices as forces, common to every method. Coordinates in metres, forces in Ton per metre
// of section; x to the right, y upwards. The slopes of both programs face left: the mass slides
// towards -x, a base inclination alpha > 0 (base rising to the right) drives it.

// A force on a slice other than its weight, its base forces and the interslice forces: fx
// positive towards +x, fy positive upwards, applied at (x, y).
struct FuerzaExterna {
    int dovela = 0;  // 0-based index of the slice it acts on
    double fx = 0.0, fy = 0.0;
    double x = 0.0, y = 0.0;
    // A strength mobilised by the factor as the soil's is (the force acting is (fx, fy) / F):
    // the reinforcement of `bishop`, which adds its moment to the resisting ones.
    bool movilizada = false;
};

// One slice with its straight base from (xl, bl) to (xr, br).
struct DovelaFuerzas {
    int numero = 0;
    double xl = 0, xr = 0;
    double gl = 0, gr = 0;
    double bl = 0, br = 0;
    double alpha = 0;  // base inclination [rad], positive rising to the right
    double W = 0;   // weight including vertical loads [Ton], down through x = xW
    double xW = 0;
    double xb = 0, yb = 0;  // point of the base where its normal and shear forces act
    double U = 0;   // pore-water force on the base, normal to it (pressure times base length)
    double c = 0;   // base cohesion [T/m2]
    double tanPhi = 0;
};

struct CorteMetodo {
    std::vector<Seccion> secciones;
    std::vector<DovelaFuerzas> dovelas;          // left to right, contiguous
    std::vector<FuerzaExterna> externas;          // seismic, reservoir, reinforcement, loads
    double xm = 0.0, ym = 0.0;                    // the default moment point
};

// The forces of the slices of a circle as `bishop` models them: the base forces on the arc where
// its tangent is parallel to the slice's chord, the weight on the vertical through that point,
// the seismic force kh W there too, reservoir water normal to the top, reinforcement strength at
// its layer where the arc crosses it, mobilised by the factor. Moments are taken about the
// centre. (Simplified Bishop counts the reservoir water by its moment alone, and mobilises it by
// the factor; here it is a load on the slice, so that Fm at lambda = 0 is his factor when there
// is no reservoir.)
CorteMetodo FuerzasBishop(const Estudio& e, const CorteBishop& corte);

// The forces of the slices of a polyline as `janbu` models them (horizontal loads included, the
// reinforcement as a force), the base forces at the middle of each base, the weight at mid-width.
// Moments are taken about the centre of the circle through the surface's ends and its lowest
// point, or above the middle of its chord where those points are collinear.
CorteMetodo FuerzasJanbu(const Estudio& e, const ResultadoJanbu& r);

// The interslice force function of a method at abscissa x on a mass from xA to xB: 1 (Spencer),
// sin(pi (x - xA) / (xB - xA)) (Morgenstern-Price), 0 (ordinary and any other).
double FuncionEntreDovelas(Metodo m, double x, double xA, double xB);

// Factors of the general limit-equilibrium formulation at interslice scale lambda (X = lambda
// f(x) E): Fm from moment equilibrium about (xo, yo), Ff from horizontal force equilibrium, each
// iterated until it reproduces itself within `tolerancia`, the base normal force of each slice
// from its vertical equilibrium with the interslice shear. Each starts from Fm0 and Ff0 (0: the
// force factor from the moment factor found). `valido` false (with the reason in `mensaje`) when
// a factor does not settle, a denominator is not positive or a value is not finite.
struct FactoresLambda {
    bool valido = false;
    Mensaje mensaje = Mensaje::Ninguno;
    double Fm = 0.0, Ff = 0.0;
    int pasadas = 0;  // passes over the slices
};
FactoresLambda FactoresEquilibrio(const CorteMetodo& c, Metodo m, double lambda, double xo,
                                  double yo, double tolerancia, double Fm0 = 1.0, double Ff0 = 0.0);

// Solves method `m` (not Propio) on the slices, moments about (xo, yo). Fills every field of the
// result but the sections.
ResultadoMetodo ResolverMetodo(const CorteMetodo& c, Metodo m, const OpcionesCalculo& op,
                               double xo, double yo);

// As CalcularFSMetodo, moments about (xo, yo) instead of the method's own point.
ResultadoMetodo CalcularFSMetodo(Estudio& e, Programa prog, Metodo m, const OpcionesCalculo& op,
                                 double xo, double yo);

// The range of lambda the rigorous methods search for the solution.
inline constexpr double kLambdaMinimo = -1.5;
inline constexpr double kLambdaMaximo = 1.5;
// Where no lambda in that range brings the factors together, the search goes on in the direction
// of sliding up to this.
inline constexpr double kLambdaAmpliado = 5.0;

}  // namespace talud
