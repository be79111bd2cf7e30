// Checks shared by the factor-of-safety commands of both programs, in their order.
#pragma once

#include <string>

#include "analysis/mensajes.h"
#include "model/estudio.h"

namespace talud {

// Axes defined, a ground surface of at least two points, a slice width > 0: the first that
// fails, or Mensaje::Ninguno.
Mensaje ComprobarEjesSuperficieAncho(const Estudio& e);

// The first soil, from layer 0 down, without properties (unit weight 0, or both cohesion and
// friction angle 0). Its name as the message gives it goes to `nombre`: `nombreSuelo0` for
// layer 0, "Interface <NAME>" for the others. False when every soil has its properties.
bool SueloSinPropiedades(const Estudio& e, const std::string& nombreSuelo0, std::string& nombre);

}  // namespace talud
