// The DXF export of the section: an ASCII file with one ENTITIES section of LINE, ARC and TEXT
// entities on named layers, for CAD programs. Coordinates in metres, angles in degrees.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/mensajes.h"
#include "model/estudio.h"

namespace talud {

struct OpcionesDxf {
    Programa prog = Programa::Bishop;
    std::vector<bool> ver;  // the view switches in menu order (labels written)
    bool dovelas = false;   // slices outlined and numbered
};

// Longest layer name CAD readers take.
inline constexpr std::size_t kMaxNombreCapaDxf = 255;

// A layer name that CAD programs accept: characters that a layer name cannot hold
// (< > / \ " : ; ? * | = ` , and control characters) become '_', blanks at both ends are
// dropped, the name is cut to kMaxNombreCapaDxf characters and an empty name becomes
// `sustituto`.
std::string NombreCapaDxf(const std::string& nombre, const std::string& sustituto);

// The bytes of the DXF file of the study: Windows-1252, CR LF line ends. The study is not
// changed (the arc and the reinforcement start abscissas are worked out on a copy).
std::string TextoDxf(const Estudio& e, const OpcionesDxf& op);

// Writes the DXF file as ArchivoSalida writes (a device or pipe in place, else through a
// temporary file renamed over `archivo`). On failure nothing is left behind, false is returned
// and `motivo`, when given, says why.
bool GrabarDxf(const std::string& archivo, const Estudio& e, const OpcionesDxf& op,
               std::string* motivo = nullptr);

}  // namespace talud
