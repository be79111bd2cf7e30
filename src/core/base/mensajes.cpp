// Texts of the factor-of-safety messages in Spanish and English.
#include "base/mensajes.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace talud {

namespace {
std::string sentido(const std::string& primera, bool ingles) {
    if (ingles) {
        return primera + "\nfrom left to right, necessary condition\nfor the right analysis of the "
                         "slope model.\n\nPlease make any necessary adjustments.";
    }
    return primera + "\nde izquierda a derecha, condición necesaria \npara el correcto "
                     "funcionamiento del programa.\n\nPor favor corrija esta situación si es "
                     "necesario.";
}
}  // namespace

std::string TextoMensaje(Mensaje m, bool ingles, const std::string& nombre) {
    switch (m) {
    case Mensaje::Ninguno:
        return {};
    case Mensaje::SinEjes:
        return ingles ? "You must specify Axes values" : "No se han definido los valores de los Ejes";
    case Mensaje::SinSuperficie:
        return ingles ? "You must define the slope surface" : "No se ha definido la superficie";
    case Mensaje::SinAnchoDovela:
        return ingles ? "You must specify a slice width" : "No se han definido el ancho de dovela";
    case Mensaje::SinCirculo:
        return ingles ? "There's no Failure Surface" : "No hay Círculo de Falla";
    case Mensaje::SinPropiedades:
        return (ingles ? "You must specify Physical properties for "
                       : "No se han definido las propiedades físicas de la ") +
               nombre;
    case Mensaje::PropiedadesFueraDeRango:
        return (ingles ? "The physical properties of " + nombre +
                             " are out of range: unit weight and cohesion cannot be negative, and the "
                             "friction angle must be at least 0 and less than 90 degrees"
                       : "Las propiedades físicas de la " + nombre +
                             " están fuera de rango: el peso específico y la cohesión no pueden ser "
                             "negativos, y el ángulo de fricción debe ser de 0 o más y menor de 90 grados");
    case Mensaje::NoCortaTerreno:
        return ingles ? "Failure Surface does not intercept the slope"
                      : "La Superficie de Falla no Corta el Terreno";
    case Mensaje::CirculoNoValido:
        return ingles ? "Actual circle does not define a valid failure surface"
                      : "El círculo actual no define una superficie de falla válida";
    case Mensaje::SuperficieNoValida:
        return ingles ? "Current failure surface is not valid"
                      : "La superficie de falla no es válida";
    case Mensaje::LineaNoValida:
        return ingles ? "The current line does not define a valid failure surface"
                      : "La línea actual no define una superficie de falla válida";
    case Mensaje::SentidoSuperficie:
        return sentido(ingles ? "It seems that the surface has not been drawn"
                              : "Al parecer la superficie no ha sido dibujada",
                       ingles);
    case Mensaje::SentidoInterface:
        return sentido(ingles ? "It seems that interface " + nombre + " has not been drawn"
                              : "Al parecer la interfaz " + nombre + " no ha sido dibujada",
                       ingles);
    case Mensaje::SentidoFreatico:
        return sentido(ingles ? "It seems that the water table has not been drawn"
                              : "Al parecer el Nivel Freático no ha sido dibujado",
                       ingles);
    case Mensaje::SentidoSuperficieFalla:
        return sentido(ingles ? "It seems that the failure surface has not been drawn"
                              : "Al parecer la Superficie de falla no ha sido dibujada",
                       ingles);
    case Mensaje::JanbuNoConvergente:
        return ingles ? "The JANBU method does not converge for\nthis particular failure surface; "
                        "choose another\nsimilar one and compute the Security Factor again\n\n"
                      : "El método de JANBU no es convergente para\nesta superficie de falla particular; "
                        "elija otra\nsimilar y recalcule el Factor de Seguridad\n\n";
    case Mensaje::SinConvergencia:
        return ingles ? "The Security Factor does not settle; choose another similar failure "
                        "surface"
                      : "El Factor de Seguridad no se estabiliza; elija otra superficie de falla "
                        "similar";
    case Mensaje::SumaMotoraNula:
        return ingles ? "The sum of driving forces is zero: the Security Factor cannot be "
                        "computed for this failure surface"
                      : "La suma de las fuerzas motoras es nula: no se puede calcular el Factor "
                        "de Seguridad de esta superficie de falla";
    case Mensaje::DenominadorNulo:
        return ingles ? "A slice gives a zero denominator (m alpha = 0): the Security Factor "
                        "cannot be computed for this failure surface"
                      : "Una dovela da un denominador nulo (m alfa = 0): no se puede calcular el "
                        "Factor de Seguridad de esta superficie de falla";
    case Mensaje::ValorNoFinito:
        return ingles ? "The calculation gave a value that is not a number: check the data of "
                        "the model"
                      : "El cálculo dio un valor que no es un número: revise los datos del "
                        "modelo";
    case Mensaje::Cancelado:
        return ingles ? "Calculation stopped" : "Cálculo interrumpido";
    case Mensaje::SinLambda:
        return ingles ? "No λ between -1.5 and 1.5 satisfies both force and moment equilibrium: "
                        "choose another similar failure surface"
                      : "No existe λ entre -1.5 y 1.5 con equilibrio de fuerzas y de momentos: "
                        "elija otra superficie de falla similar";
    case Mensaje::DenominadorNoPositivo:
        return ingles ? "A slice gives a base normal force with a denominator that is not positive "
                        "(m alpha <= 0): the Security Factor cannot be computed for this failure "
                        "surface"
                      : "Una dovela da una fuerza normal en la base con denominador no positivo "
                        "(m alfa <= 0): no se puede calcular el Factor de Seguridad de esta "
                        "superficie de falla";
    case Mensaje::FactorNoPositivo:
        return ingles ? "The Security Factor found is not positive: the failure surface does not "
                        "define a sliding mass for this method"
                      : "El Factor de Seguridad hallado no es positivo: la superficie de falla no "
                        "define una masa deslizante para este método";
    case Mensaje::AnchoDovelaPequeno:
        return ingles ? "The slice width must be at least 1 mm (0.001 m)"
                      : "El ancho de dovela debe ser de al menos 1 mm (0.001 m)";
    case Mensaje::CoordenadaFueraDeRango:
        return ingles ? "The model has coordinates beyond 1000000 m: check the data of the model"
                      : "El modelo tiene coordenadas de más de 1000000 m: revise los datos del "
                        "modelo";
    case Mensaje::DemasiadasDovelas:
        return ingles ? "The slice width of " + nombre +
                            " m would cut this failure surface into more than 5000 slices: "
                            "choose a wider slice width"
                      : "El ancho de dovela de " + nombre +
                            " m cortaría esta superficie de falla en más de 5000 dovelas: elija "
                            "un ancho de dovela mayor";
    case Mensaje::NoAdmisible:
        return ingles ? "No admissible solution" : "Sin solución admisible";
    }
    return {};
}

const char* ClaveAviso(Aviso a) {
    switch (a) {
    case Aviso::SinVerificar:
        return "unverified";
    case Aviso::MAlfaNegativo:
        return "negative-malpha";
    case Aviso::NAlfaNegativo:
        return "negative-nalpha";
    case Aviso::SensibleTolerancia:
        return "tolerance-sensitive";
    case Aviso::ArcoSobreCentro:
        return "above-centre";
    }
    return "";
}

std::string TextoAviso(Aviso a, bool ingles) {
    switch (a) {
    case Aviso::SinVerificar:
        return ingles ? "Unverified: no complete-equilibrium method (Spencer, Morgenstern-Price) "
                        "settles on these slices"
                      : "Sin verificar: ningún método de equilibrio completo (Spencer, "
                        "Morgenstern-Price) converge en estas dovelas";
    case Aviso::MAlfaNegativo:
        return ingles ? "Negative m alpha on some slice: the base normal force there is not a "
                        "state of the slope"
                      : "m alfa negativo en alguna dovela: su fuerza normal en la base no es un "
                        "estado del talud";
    case Aviso::NAlfaNegativo:
        return ingles ? "Negative n alpha on some slice: the base normal force there is not a "
                        "state of the slope"
                      : "n alfa negativo en alguna dovela: su fuerza normal en la base no es un "
                        "estado del talud";
    case Aviso::SensibleTolerancia:
        return ingles ? "The factor moves by more than 1 % when the closing tolerance is divided "
                        "by 100"
                      : "El factor cambia en más de un 1 % al dividir por 100 la tolerancia de "
                        "cierre";
    case Aviso::ArcoSobreCentro:
        return ingles ? "The circle meets the ground above its centre: the slices follow only its "
                        "lower half, and the mass ends in a vertical face there; choose a higher "
                        "centre"
                      : "El círculo corta el terreno por encima de su centro: las dovelas siguen "
                        "solo su mitad inferior y la masa termina allí en una cara vertical; elija "
                        "un centro más alto";
    }
    return {};
}

std::string TextoAvisos(const std::vector<Aviso>& avisos, bool ingles) {
    std::string s;
    for (const Aviso a : avisos) {
        s += (s.empty() ? "" : "\n") + TextoAviso(a, ingles);
    }
    return s;
}

std::string TextoComprobacion(float F, const Comprobacion& c, bool ingles) {
    std::array<char, 400> b{};
    const char* metodo = c.porMP ? "Morgenstern-Price" : "Spencer";
    if (!c.hecha) {
        return {};
    }
    if (!std::isfinite(c.referencia)) {
        std::snprintf(b.data(), b.size(),
                      ingles ? "Neither Spencer nor Morgenstern-Price settles on these slices; "
                               "sharpest turn of the base %.1f\xC2\xB0 at (%.2f, %.2f)"
                             : "Ni Spencer ni Morgenstern-Price convergen en estas dovelas; "
                               "giro mayor de la base %.1f\xC2\xB0 en (%.2f, %.2f)",
                      c.giro, c.xGiro, c.yGiro);
        return b.data();
    }
    const double abajo = 100.0 * (1.0 - static_cast<double>(F) / c.referencia);
    if (abajo > 0.0) {
        std::snprintf(b.data(), b.size(),
                      ingles ? "Janbu's factor %.3f lies %.1f %% below %s's %.3f on the same "
                               "slices;\nsharpest turn of the base %.1f\xC2\xB0 at (%.2f, %.2f)"
                             : "El factor de Janbu %.3f queda un %.1f %% por debajo del de %s, "
                               "%.3f, en las mismas dovelas;\ngiro mayor de la base %.1f\xC2\xB0 "
                               "en (%.2f, %.2f)",
                      static_cast<double>(F), abajo, metodo, c.referencia, c.giro, c.xGiro,
                      c.yGiro);
    } else {
        std::snprintf(b.data(), b.size(),
                      ingles ? "%s's factor on the same slices: %.3f"
                             : "Factor de %s en las mismas dovelas: %.3f",
                      metodo, c.referencia);
    }
    return b.data();
}

const char* NombreEstado(Estado e) {
    switch (e) {
    case Estado::Convergido:
        return "converged";
    case Estado::NoConvergente:
        return "not-convergent";
    case Estado::SuperficieInvalida:
        return "invalid-surface";
    case Estado::FaltanDatos:
        return "missing-data";
    case Estado::Cancelado:
        return "cancelled";
    case Estado::NoAdmisible:
        return "not-admissible";
    }
    return "";
}

}  // namespace talud
