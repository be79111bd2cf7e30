// One benchmark figure's work repeated a given number of times on one thread, with callgrind's
// instrumentation on only around the repetitions:
//   valgrind --tool=callgrind --instr-atstart=no talud_medir bishop-ejemplo 100
// gives the instructions of 100 factors, whatever else runs on the machine.
// `talud_medir --write FILE.KSL` saves the study at full capacity.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "analysis/bishop.h"
#include "analysis/busqueda.h"
#include "batch/lote.h"
#include "estudios_bench.h"

using namespace talud;

namespace {

double bishop(Estudio& e) {
    OpcionesCalculo op;
    op.maxIteraciones = 1000;
    return CalcularFSBishop(e, op).F;
}

double busqueda(const Estudio& e, int n) {
    OpcionesBusqueda op;
    op.hilos = 1;
    if (n > 0) {
        op.cajaDada = true;
        op.caja = CajaPorDefecto(e);
        op.caja.nx = op.caja.ny = n;
    }
    return BuscarCirculoCritico(e, op).F;
}

double lote(const std::string& archivo) {
    std::ostringstream out;
    std::ostringstream err;
    EjecutarLote({"--batch", archivo}, Programa::Janbu, out, err);
    return static_cast<double>(out.str().size());
}

}  // namespace

int main(int argc, char** argv) {
    Estudio ejemplo = bench::estudioEjemplo();
    Estudio completo = bench::estudioCompleto();
    // `talud_medir --write FILE.KSL` saves the study at full capacity, to run the programs on it.
    if (argc == 3 && std::string(argv[1]) == "--write") {
        return GrabarEstudio(argv[2], completo).ok ? 0 : 1;
    }
    const std::string archivoEjemplo = std::string(TALUD_DATA) + "/examples/ejemplo.KSL";
    const std::string archivoCompleto = TemporalJunto("/tmp/talud_medir") + ".KSL";
    const std::map<std::string, std::function<double()>> figuras{
        {"bishop-ejemplo", [&] { return bishop(ejemplo); }},
        {"bishop-completo", [&] { return bishop(completo); }},
        {"busqueda-ejemplo", [&] { return busqueda(ejemplo, 0); }},
        {"busqueda-completa-5", [&] { return busqueda(completo, 5); }},
        {"busqueda-completa-20", [&] { return busqueda(completo, 20); }},
        {"janbu-lote-ejemplo", [&] { return lote(archivoEjemplo); }},
        {"janbu-lote-completo", [&] { return lote(archivoCompleto); }},
    };
    const auto f = argc >= 2 ? figuras.find(argv[1]) : figuras.end();
    if (f == figuras.end()) {
        std::fprintf(stderr, "usage: talud_medir FIGURE [REPETITIONS]; figures:");
        for (const auto& [nombre, _] : figuras) {
            std::fprintf(stderr, " %s", nombre.c_str());
        }
        std::fprintf(stderr, "\n");
        return 2;
    }
    const int n = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 1;
    if (f->first == "janbu-lote-completo" && !GrabarEstudio(archivoCompleto, completo).ok) {
        std::fprintf(stderr, "cannot write %s\n", archivoCompleto.c_str());
        return 1;
    }
    double v = 0.0;
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < n; ++i) {
        v = f->second();
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    std::remove(archivoCompleto.c_str());
    std::printf("%s x %d: %.7g\n", f->first.c_str(), n, v);
    return 0;
}
