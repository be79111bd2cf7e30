// Machine names of the random input's properties, distributions and sampling methods.
#include "model/aleatorias.h"

namespace talud {

const char* ClavePropiedad(Propiedad p) {
    switch (p) {
    case Propiedad::PesoEspecifico:
        return "gamma";
    case Propiedad::Cohesion:
        return "c";
    case Propiedad::AnguloFriccion:
        return "phi";
    case Propiedad::Sismo:
        return "seismic";
    case Propiedad::NivelFreatico:
        return "water";
    }
    return "c";
}

const char* ClaveDistribucion(Distribucion d) {
    switch (d) {
    case Distribucion::Normal:
        return "normal";
    case Distribucion::Lognormal:
        return "lognormal";
    }
    return "normal";
}

const char* ClaveMuestreo(Muestreo m) {
    switch (m) {
    case Muestreo::MonteCarlo:
        return "monte-carlo";
    case Muestreo::HipercuboLatino:
        return "latin-hypercube";
    }
    return "monte-carlo";
}

bool PropiedadDeClave(const std::string& s, Propiedad& p) {
    for (Propiedad q : {Propiedad::PesoEspecifico, Propiedad::Cohesion, Propiedad::AnguloFriccion,
                        Propiedad::Sismo, Propiedad::NivelFreatico}) {
        if (s == ClavePropiedad(q)) {
            p = q;
            return true;
        }
    }
    return false;
}

bool DistribucionDeClave(const std::string& s, Distribucion& d) {
    for (Distribucion q : {Distribucion::Normal, Distribucion::Lognormal}) {
        if (s == ClaveDistribucion(q)) {
            d = q;
            return true;
        }
    }
    return false;
}

}  // namespace talud
