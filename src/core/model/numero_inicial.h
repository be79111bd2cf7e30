// The leading number of a typed answer ("15%" reads 15), as the input boxes read it.
#pragma once

#include <string_view>

#include "model/numero.h"

namespace talud {

// Skips leading blanks and reads the longest prefix that follows the number syntax of
// `LeerReal`. Text without a leading number reads as 0 (NoEsNumero, `valor` = 0); a leading
// number too large for a single is out of range (`valor` unchanged). Negative zero reads as 0.
EstadoNumero LeerRealInicial(std::string_view texto, float& valor);

}  // namespace talud
