// The method of "Factor de Seguridad" chosen by the user, kept between runs in a small settings
// file of its own beside the program's settings file (whose layout stays as it is).
#pragma once

#include <string>

#include "base/metodo.h"

namespace talud {

// "BISHOPM.INI" / "JANBUM.INI".
const char* NombreArchivoMetodo(Programa prog);

// The method kept in `archivo`: the program's own when the file is missing, unreadable or names
// no method of this program.
Metodo LeerMetodoPreferido(const std::string& archivo, Programa prog);

// Writes "Metodo = <name>" through a temporary file renamed over `archivo`, creating its folder.
bool GrabarMetodoPreferido(const std::string& archivo, Programa prog, Metodo m);

}  // namespace talud
