// Defaults and capacity rules of the study model.
#include "model/estudio.h"

namespace talud {

bool Polilinea::agregar(Punto pt) {
    if (llena()) {
        return false;
    }
    p.push_back(pt);
    return true;
}

const char* nombreSuperficie(bool ingles) { return ingles ? "Surface" : "Superficie"; }

void Estudio::Reiniciar(bool ingles) {
    *this = Estudio{};
    suelos[0].Nombre = nombreSuperficie(ingles);
}

bool Estudio::agregarInterface(const std::string& nombre) {
    if (static_cast<int>(interfaces.size()) >= kMaxInterfaces) {
        return false;
    }
    interfaces.push_back(InterfaceSuelo{nombre, {}});
    Suelo s;
    s.Nombre = nombre;
    suelos.push_back(s);
    return true;
}

}  // namespace talud
