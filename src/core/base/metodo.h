// The methods of limit equilibrium the programs offer: which, by machine name (batch options,
// settings) and by the name shown in the windows, tables and reports.
#pragma once

#include <string>

#include "base/mensajes.h"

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

}  // namespace talud
