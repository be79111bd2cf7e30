// The project file (".KSL"): reader of every version, writer of the current one, and the
// recomputation of reinforcement layers after an older file is read.
#pragma once

#include <string>
#include <string_view>

#include "model/estudio.h"

namespace talud {

// Outcome of reading or writing a project file; `mensaje` is for the user, in the language asked.
struct ResultadoArchivo {
    bool ok = true;
    std::string mensaje;
};

// First field of the file ("KASTRIL3.3", "KASTRIL4", "KASTRIL3", "JANBU4" or anything else);
// empty when the file cannot be opened. `archivo` is the full path, extension included.
std::string TipoArchivo(const std::string& archivo);

// Reads a study. A file whose first field is not a known version is refused and `e` is left
// as it was; a file that is truncated, malformed, over a capacity or not text is refused and
// `e` is left empty (as after Reiniciar). `ingles` chooses the language of the messages and
// the name of soil 0.
// `version`, when given, receives the first line of a file read ("KASTRIL3.3", "KASTRIL4"...).
ResultadoArchivo LeerEstudio(const std::string& archivo, Estudio& e, bool ingles = false,
                             std::string* version = nullptr);

// The same on bytes already in memory; `nombre` names the source in messages.
ResultadoArchivo LeerEstudioDeTexto(std::string_view bytes, const std::string& nombre, Estudio& e,
                                    bool ingles = false, std::string* version = nullptr);

// Writes the study in the current version (Windows-1252, CR LF) to a temporary file beside the
// target and renames it over the target, so a failed save never destroys the previous file.
ResultadoArchivo GrabarEstudio(const std::string& archivo, const Estudio& e, bool ingles = false);

// A fresh temporary name beside `archivo` (same folder, so a rename stays on one file system).
std::string TemporalJunto(const std::string& archivo);

// Writes `bytes` to a temporary file beside `archivo`, flushed to disk, and renames it over
// `archivo`; false (leaving any old file untouched and no temporary behind) on any failure.
bool EscribirArchivoAtomico(const std::string& archivo, const std::string& bytes);

// The bytes GrabarEstudio writes.
std::string TextoEstudio(const Estudio& e);

// Recomputes X0 and L of every reinforcement layer from the ground surface.
void CalcularLongitudGeotextiles(Estudio& e);

}  // namespace talud
