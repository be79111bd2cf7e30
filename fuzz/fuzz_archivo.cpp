// libFuzzer target for the project-file reader: any bytes are refused cleanly or read into a
// study that the writer and the reader carry through unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/archivo.h"

namespace {

[[noreturn]] void violacion(const char* que) {
    (void)que;
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
    using namespace talud;
    const std::string_view bytes(reinterpret_cast<const char*>(datos), tamano);
    Estudio previo;
    previo.Reiniciar();
    previo.titulos[0] = "previo";
    Estudio e = previo;
    const ResultadoArchivo r = LeerEstudioDeTexto(bytes, "fuzz.KSL", e);
    if (!r.ok) {
        if (r.mensaje.empty() || r.mensaje.find_first_of("\r\n") != std::string::npos) {
            violacion("message");
        }
        Estudio vacio;
        vacio.Reiniciar();
        if (!(e == previo) && !(e == vacio)) {
            violacion("study after a refusal");
        }
        return 0;
    }
    if (e.superficie.n() > kMaxPuntos || e.interfaces.size() > kMaxInterfaces ||
        e.suelos.size() != e.interfaces.size() + 1 || e.superficies.empty() ||
        e.superficies.size() > kMaxSuperficies + 1) {
        violacion("capacity");
    }
    const std::string escrito = TextoEstudio(e);
    Estudio otra;
    if (!LeerEstudioDeTexto(escrito, "otra.KSL", otra).ok || !(otra == e) ||
        TextoEstudio(otra) != escrito) {
        violacion("round trip");
    }
    return 0;
}
