// The methods of limit equilibrium the programs offer, by machine name and by the name shown.
#include "base/metodo.h"

namespace talud {

const char* ClaveMetodo(Metodo m, Programa prog) {
    switch (m) {
    case Metodo::Propio:
        return prog == Programa::Bishop ? "bishop" : "janbu";
    case Metodo::Ordinario:
        return "ordinary";
    case Metodo::Spencer:
        return "spencer";
    case Metodo::MorgensternPrice:
        return "mp";
    }
    return "";
}

bool MetodoDeClave(const std::string& clave, Programa prog, Metodo& m) {
    if (clave == "own" || clave == ClaveMetodo(Metodo::Propio, prog)) {
        m = Metodo::Propio;
        return true;
    }
    for (Metodo otro : {Metodo::Ordinario, Metodo::Spencer, Metodo::MorgensternPrice}) {
        if (clave == ClaveMetodo(otro, prog)) {
            m = otro;
            return true;
        }
    }
    return false;
}

std::string NombreMetodo(Metodo m, Programa prog, bool ingles) {
    switch (m) {
    case Metodo::Propio:
        if (prog == Programa::Bishop) {
            return ingles ? "Simplified Bishop" : "Bishop Simplificado";
        }
        return ingles ? "Generalised Janbu" : "Janbu Generalizado";
    case Metodo::Ordinario:
        return ingles ? "Ordinary" : "Ordinario";
    case Metodo::Spencer:
        return "Spencer";
    case Metodo::MorgensternPrice:
        return "Morgenstern-Price";
    }
    return {};
}

}  // namespace talud
