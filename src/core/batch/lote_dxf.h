// Batch command of the DXF import: a study made from the lines of a drawing, or the lines of a
// study replaced by those of a drawing, written to a study file.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "base/mensajes.h"
#include "model/importar_dxf.h"

namespace talud {

// True when the arguments ask for the import (--import-dxf).
bool PideImportarDxf(const std::vector<std::string>& args);

// Parses ROLE=LAYER,... (roles ground, water, interface:NAME, polyline[:NAME]) into the roles of
// the layers, in the order given; false with a message on a malformed list or a role the program
// lacks (polyline in bishop).
bool LeerRolesCapas(const std::string& lista, Programa prog, std::vector<AsignacionCapa>& roles,
                    std::string& error);

// The seconds of a valid `--time-limit S` among the arguments; 0 when none is given (or its value
// is not valid, which ImportarDxfLote refuses as a usage error).
double LimiteTiempoImportacion(const std::vector<std::string>& args);

// Runs `--import-dxf IN.DXF [--layers ROLE=LAYER,...] [--units m|cm|mm|ft|in] [--offset DX,DY]
// [--tolerance T] [--simplify] [--into STUDY.KSL] --save OUT.KSL [--summary] [--lang en|es]
// [--time-limit S]` (the time limit is kept by the caller, see LimiteTiempoImportacion). With
// --into the study's companion file is read and written with the new study, less the random
// input of interfaces the section no longer has (a warning names each).
// Exit status: 0 written, 1 the drawing or a file refused (one line, nothing written), 2 usage.
int ImportarDxfLote(const std::vector<std::string>& args, Programa prog, std::ostream& out,
                    std::ostream& err);

} // namespace talud
