// Statuses and message keys of the factor-of-safety commands, with their texts in both languages.
#pragma once

#include <limits>
#include <string>
#include <vector>

namespace talud {

enum class Programa { Bishop, Janbu };

enum class Estado {
    Convergido,         // the iteration settled within the closing tolerance
    NoConvergente,      // it diverged, or did not settle within the pass limit
    SuperficieInvalida, // the circle or polyline does not define a failure surface
    FaltanDatos,        // a check before the analysis failed
    Cancelado,          // the caller's callback asked to stop
    // The equations have a root, but it is no state of the slope: Janbu's factor lies far below
    // the factor of complete equilibrium on the same slices (see Comprobacion).
    NoAdmisible,
};

enum class Mensaje {
    Ninguno,
    SinEjes,                  // axes not defined
    SinSuperficie,            // fewer than two ground points
    SinAnchoDovela,           // slice width not > 0
    SinCirculo,               // no failure circle / polyline
    SinPropiedades,           // a soil lacks properties (see `suelo`)
    PropiedadesFueraDeRango,  // a soil's unit weight or cohesion is negative, or its friction
                              // angle lies outside [0, 90) degrees (see `suelo`)
    NoCortaTerreno,           // the circle does not cut the ground (command check)
    CirculoNoValido,          // the current circle does not define a valid failure surface
    SuperficieNoValida,       // the polyline does not cross the ground exactly twice (command)
    LineaNoValida,            // the same, from the table and printing callers
    SentidoSuperficie,        // ground surface drawn right to left
    SentidoInterface,         // an interface drawn right to left (see `suelo`)
    SentidoFreatico,          // water table drawn right to left
    SentidoSuperficieFalla,   // failure polyline drawn right to left
    JanbuNoConvergente,       // Janbu's inner loop diverged
    SinConvergencia,          // no settling within the pass limit
    SumaMotoraNula,           // the sum of driving moments or forces is zero
    DenominadorNulo,          // a zero m-alpha or n-alpha
    ValorNoFinito,            // a non-finite value arose
    Cancelado,                // stopped by the user
    SinLambda,                // no interslice scale gives both force and moment equilibrium
    DenominadorNoPositivo,    // a base normal force's denominator is not positive
    FactorNoPositivo,         // the factor found is zero or negative
    AnchoDovelaPequeno,       // slice width under kAnchoDovelaMinimo
    CoordenadaFueraDeRango,   // a coordinate of the study beyond kCoordenadaMaxima
    DemasiadasDovelas,        // the surface would be cut into more than kMaxDovelas slices
                              // (`nombre`: the slice width as the message shows it)
    NoAdmisible,              // no admissible solution (see Comprobacion for the reason)
};

// What a reported factor carries besides its status, wherever it is shown.
enum class Aviso {
    SinVerificar,        // no complete-equilibrium method settled on the same slices
    MAlfaNegativo,       // some slice has m-alpha < 0 at the factor (simplified Bishop)
    NAlfaNegativo,       // some slice has n-alpha < 0 at the factor (Janbu)
    SensibleTolerancia,  // the factor moves by more than 1 % between the tolerance and 1/100 of it
    ArcoSobreCentro,     // the circle meets the ground above its centre: vertical slices follow
                         // only its lower half, and the mass ends in a vertical face there
};

// Machine name of a warning: "unverified", "negative-malpha", "negative-nalpha",
// "tolerance-sensitive".
const char* ClaveAviso(Aviso a);

// One line naming the warning in the program's language.
std::string TextoAviso(Aviso a, bool ingles);

// Janbu's factor checked against complete equilibrium (force and moment) on the same slices.
struct Comprobacion {
    static constexpr double kNada = std::numeric_limits<double>::quiet_NaN();
    bool hecha = false;         // the check ran
    double spencer = kNada;     // Spencer's factor on the same slices (NaN: none found)
    double mp = kNada;          // Morgenstern-Price's (NaN: none found or not needed)
    double referencia = kNada;  // the factor compared: Spencer's, else Morgenstern-Price's
    bool porMP = false;         // the reference is Morgenstern-Price's
    double razon = kNada;       // the factor over the reference
    double giro = 0.0;          // sharpest turn of the base at a vertex [degrees]
    double xGiro = 0.0, yGiro = 0.0;  // where it is [m]
};

// The reason a factor is not admissible, or why it stands unverified, in one or two lines:
// how far below the reference it lies, the reference, and the sharpest turn of the base.
std::string TextoComprobacion(float F, const Comprobacion& c, bool ingles);

// The warnings' texts, one per line.
std::string TextoAvisos(const std::vector<Aviso>& avisos, bool ingles);

// The text of a message in the program's language. `nombre` completes the messages that name
// a soil (SinPropiedades: "Superficie" or "Interface <NAME>") or an interface (SentidoInterface).
std::string TextoMensaje(Mensaje m, bool ingles, const std::string& nombre = {});

// Short machine name of a status: "converged", "not-convergent", "invalid-surface",
// "missing-data", "cancelled", "not-admissible".
const char* NombreEstado(Estado e);

}  // namespace talud
