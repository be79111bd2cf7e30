// Other limit-equilibrium methods on the same slices as the program's own: the ordinary method of
// slices, Spencer's method and Morgenstern-Price with a half-sine interslice function. Each works
// on the sections, slices, weights, water, loads, reinforcement, reservoir and seismic forces that
// "Factor de Seguridad" builds, so that only the method differs.
#pragma once

#include <string>
#include <vector>

#include "analysis/dovelas.h"
#include "analysis/mensajes.h"
#include "analysis/opciones.h"
#include "model/estudio.h"

namespace talud {

enum class Metodo {
    Propio,            // the program's own: simplified Bishop (bishop), generalised procedure (janbu)
    Ordinario,         // ordinary method of slices: moment equilibrium, no interslice forces
    Spencer,           // interslice force at a constant inclination; force and moment equilibrium
    MorgensternPrice,  // interslice force function f(x) = sin(pi (x - xA) / (xB - xA)), same equilibrium
};

// Machine name of a method: "bishop" or "janbu" for Propio (by program), "ordinary", "spencer", "mp".
const char* ClaveMetodo(Metodo m, Programa prog);

// The method named by a machine name; the program's own name and "own" both give Propio.
// False for an unknown name or the other program's own method.
bool MetodoDeClave(const std::string& clave, Programa prog, Metodo& m);

// Name shown in the panel, the table and the report: "Bishop Simplificado" / "Simplified Bishop",
// "Janbu Generalizado" / "Generalised Janbu", "Ordinario" / "Ordinary", "Spencer",
// "Morgenstern-Price".
std::string NombreMetodo(Metodo m, Programa prog, bool ingles);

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
    [[nodiscard]] bool convergido() const { return estado == Estado::Convergido; }
};

// "Factor de Seguridad" by method `m` on the current circle (bishop) or polyline (janbu): the
// same checks and slicing as the program's own method. Propio runs the program's own method.
// Writes only the derived arc fields of the study.
ResultadoMetodo CalcularFSMetodo(Estudio& e, Programa prog, Metodo m, const OpcionesCalculo& op);

}  // namespace talud
