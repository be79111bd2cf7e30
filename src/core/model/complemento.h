// The companion file of a study: the data the project file has no room for (the random input of
// a probabilistic analysis), in a small versioned text file beside it with the same base name
// and the extension ".KSA". Its format is described in the README.
#pragma once

#include <string>
#include <string_view>

#include "model/aleatorias.h"
#include "model/archivo.h"

namespace talud {

// First line of the current version.
inline constexpr std::string_view kCabeceraComplemento = "TALUD-COMPLEMENTO 1";

// The companion of a study file: its extension replaced by ".KSA" (".ksa" when the study's is
// lower case), or ".KSA" appended when it has none.
std::string RutaComplemento(const std::string& archivoEstudio);

// The bytes of the companion file (UTF-8, LF line ends).
std::string TextoComplemento(const DatosAleatorios& d);

// Reads the bytes of a companion file; `nombre` names it in the message. On failure `d` is left
// as it was and `error` says the line and what was expected.
bool LeerComplementoDeTexto(std::string_view texto, const std::string& nombre, DatosAleatorios& d,
                            std::string& error, bool ingles = false);

// Reads the companion of the study file `archivoEstudio` into `d`. No companion: `d` is reset to
// the defaults and the result is ok. A damaged one: `d` is reset with `sinLeer` set and the
// result carries the message (the study itself stays usable).
ResultadoArchivo LeerComplemento(const std::string& archivoEstudio, DatosAleatorios& d,
                                 bool ingles = false);

// Reads a study (LeerEstudio) and its companion (LeerComplemento into `e.aleatorias`) as one
// pair, under the folder's lock that saves take, so that both come from the same save. The
// study's outcome is returned, the companion's goes to `complemento`.
ResultadoArchivo LeerEstudioConComplemento(const std::string& archivo, Estudio& e, bool ingles,
                                           std::string* version, ResultadoArchivo& complemento);

// Writes the companion of `archivoEstudio` atomically, or removes an old one when `d` holds
// nothing; leaves the file alone when `d.sinLeer` (a damaged file that was never replaced).
ResultadoArchivo GrabarComplemento(const std::string& archivoEstudio, const DatosAleatorios& d,
                                   bool ingles = false);

}  // namespace talud
