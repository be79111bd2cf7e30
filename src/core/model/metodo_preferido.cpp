// The user's method of "Factor de Seguridad", kept between runs.
#include "model/metodo_preferido.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/archivo.h"
#include "model/codificacion.h"

namespace talud {

const char* NombreArchivoMetodo(Programa prog) {
    return prog == Programa::Janbu ? "JANBUM.INI" : "BISHOPM.INI";
}

Metodo LeerMetodoPreferido(const std::string& archivo, Programa prog) {
    std::ifstream in(archivo, std::ios::binary);
    std::string linea;
    while (in && std::getline(in, linea)) {
        const auto igual = linea.find('=');
        if (igual == std::string::npos || RecortarBlancos(linea.substr(0, igual)) != "Metodo") {
            continue;
        }
        Metodo m = Metodo::Propio;
        if (MetodoDeClave(RecortarBlancos(linea.substr(igual + 1)), prog, m)) {
            return m;
        }
        break;
    }
    return Metodo::Propio;
}

bool GrabarMetodoPreferido(const std::string& archivo, Programa prog, Metodo m) {
    // The user's settings folder may not exist yet on a first run.
    const std::filesystem::path destino(archivo);
    std::error_code ec;
    if (destino.has_parent_path()) {
        std::filesystem::create_directories(destino.parent_path(), ec);
    }
    return EscribirArchivoAtomico(archivo, std::string("Metodo = ") + ClaveMetodo(m, prog) + "\r\n");
}

}  // namespace talud
