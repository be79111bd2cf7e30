// Checks shared by the factor-of-safety commands of both programs.
#include "analysis/comprobaciones.h"

namespace talud {

Mensaje ComprobarEjesSuperficieAncho(const Estudio& e) {
    if (!e.ejes.EjesDefinidos()) {
        return Mensaje::SinEjes;
    }
    if (e.superficie.n() < 2) {
        return Mensaje::SinSuperficie;
    }
    if (!(e.anchoDovela > 0.0F)) {
        return Mensaje::SinAnchoDovela;
    }
    return Mensaje::Ninguno;
}

bool SueloSinPropiedades(const Estudio& e, const std::string& nombreSuelo0, std::string& nombre) {
    for (std::size_t j = 0; j <= e.interfaces.size(); ++j) {
        if (j >= e.suelos.size() || e.suelos[j].SinPropiedades()) {
            nombre = j == 0 ? nombreSuelo0 : "Interface <" + e.interfaces[j - 1].Nombre + ">";
            return true;
        }
    }
    return false;
}

}  // namespace talud
