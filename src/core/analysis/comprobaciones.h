// Checks shared by the factor-of-safety commands of both programs, in their order.
#pragma once

#include <string>

#include "base/mensajes.h"
#include "model/estudio.h"

namespace talud {

// What an analysis accepts: a slice width of at least 1 mm, coordinates within ±1e6 m, at most
// 5000 slices in one surface (memory and time grow with the number of slices).
inline constexpr float kAnchoDovelaMinimo = 0.001F;   // [m]
inline constexpr double kCoordenadaMaxima = 1.0e6;    // [m]
inline constexpr int kMaxDovelas = 5000;

// Axes defined, a ground surface of at least two points, a slice width > 0 and of at least
// kAnchoDovelaMinimo, every coordinate of the section (ground, water table, interfaces, loads,
// reinforcement, reservoir level) within ±kCoordenadaMaxima: the first that fails, or Mensaje::Ninguno.
Mensaje ComprobarEjesSuperficieAncho(const Estudio& e);

// Whether a surface spanning the abscissas [xA, xB] can be cut at the study's slice width into at
// most kMaxDovelas slices; else Mensaje::DemasiadasDovelas with the slice width, as the message
// shows it, in `ancho`.
Mensaje ComprobarNumeroDovelas(const Estudio& e, double xA, double xB, std::string& ancho);

// Whether the failure arc of the current circle (ArcoFalla done) meets the ground above its
// centre's elevation at either end: past the circle's leftmost or rightmost point the arc turns
// back over itself, and vertical slices follow only its lower half.
bool ArcoSobreSuCentro(const Estudio& e);

// The first soil, from layer 0 down, without properties (unit weight 0, or both cohesion and
// friction angle 0: SinPropiedades) or with properties no soil has (a negative unit weight or
// cohesion, a friction angle below 0 or from 90 degrees up: PropiedadesFueraDeRango). Its name
// as the message gives it goes to `nombre`: `nombreSuelo0` for layer 0, "Interface <NAME>" for
// the others. Ninguno when every soil has sound properties.
Mensaje ComprobarSuelos(const Estudio& e, const std::string& nombreSuelo0, std::string& nombre);

}  // namespace talud
