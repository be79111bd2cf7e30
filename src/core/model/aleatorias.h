// The random input of a probabilistic analysis kept with a study: which soil properties (and the
// seismic coefficient and the water table's level) vary, how, and the sampling settings. The
// mean of every variable is the study's own value.
#pragma once

#include <string>
#include <vector>

namespace talud {

enum class Propiedad {
    PesoEspecifico,  // gamma [T/m3]
    Cohesion,        // c [T/m2]
    AnguloFriccion,  // phi [degrees]
    Sismo,           // seismic coefficient [% of g]
    NivelFreatico,   // vertical offset of the whole water table [m], mean 0
};

enum class Distribucion { Normal, Lognormal };

enum class Muestreo { MonteCarlo, HipercuboLatino };

// One random variable. `suelo` is the layer (0 under the ground surface, j under interface j);
// it is ignored for the seismic coefficient and the water table.
struct VariableAleatoria {
    int suelo = 0;
    Propiedad propiedad = Propiedad::Cohesion;
    Distribucion distribucion = Distribucion::Normal;
    double desviacion = 0.0;  // standard deviation in the property's units, >= 0
    bool conMinimo = false;   // truncation bounds in the property's units
    double minimo = 0.0;
    bool conMaximo = false;
    double maximo = 0.0;
    friend bool operator==(const VariableAleatoria&, const VariableAleatoria&) = default;
};

// Correlation coefficient between the cohesion and the friction angle of one soil (of their
// underlying normal variables when lognormal), in (-1, 1).
struct CorrelacionSuelo {
    int suelo = 0;
    double rho = 0.0;
    friend bool operator==(const CorrelacionSuelo&, const CorrelacionSuelo&) = default;
};

inline constexpr int kMuestrasPorDefecto = 1000;
inline constexpr int kMaxMuestras = 10000000;

struct DatosAleatorios {
    std::vector<VariableAleatoria> variables;
    std::vector<CorrelacionSuelo> correlaciones;
    Muestreo muestreo = Muestreo::MonteCarlo;
    int muestras = kMuestrasPorDefecto;
    unsigned long long semilla = 1;
    bool buscar = false;  // a new critical-surface search for every sample
    // The companion file beside the study could not be read: saving leaves it as it is until
    // these data are set again, so that a damaged file is never silently replaced by nothing.
    bool sinLeer = false;

    // No variable and the default settings: nothing worth a companion file.
    [[nodiscard]] bool vacios() const {
        return variables.empty() && correlaciones.empty() && muestreo == Muestreo::MonteCarlo &&
               muestras == kMuestrasPorDefecto && semilla == 1 && !buscar;
    }
    friend bool operator==(const DatosAleatorios&, const DatosAleatorios&) = default;
};

// Machine names: "gamma", "c", "phi", "seismic", "water"; "normal", "lognormal";
// "monte-carlo", "latin-hypercube".
const char* ClavePropiedad(Propiedad p);
const char* ClaveDistribucion(Distribucion d);
const char* ClaveMuestreo(Muestreo m);
bool PropiedadDeClave(const std::string& s, Propiedad& p);
bool DistribucionDeClave(const std::string& s, Distribucion& d);

// True for the properties of a soil (gamma, c, phi).
inline bool PropiedadDeSuelo(Propiedad p) {
    return p == Propiedad::PesoEspecifico || p == Propiedad::Cohesion || p == Propiedad::AnguloFriccion;
}

}  // namespace talud
