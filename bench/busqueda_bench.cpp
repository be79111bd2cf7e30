// Critical-circle search on the ACADS 1(a) homogeneous slope: circles per second on one thread
// and on every core, for a 60 x 60 grid of centres (about 11,000 circles with the refinement).
#include <benchmark/benchmark.h>

#include <thread>

#include "analysis/busqueda.h"
#include "model/archivo.h"

namespace {

using namespace talud;

void BusquedaACADS1a(benchmark::State& st) {
    Estudio e;
    if (!LeerEstudio(std::string(TALUD_DATA) + "/verification/acads1a.KSL", e).ok) {
        st.SkipWithError("acads1a.KSL not read");
        return;
    }
    OpcionesBusqueda op;
    op.cajaDada = true;
    op.caja = CajaBusqueda{20, 36, 70, 85, 60, 60};
    op.hilos = static_cast<int>(st.range(0));
    long circulos = 0;
    float F = 0.0F;
    for (auto _ : st) {
        const ResultadoBusqueda r = BuscarCirculoCritico(e, op);
        circulos += r.intentadas;
        F = r.F;
        benchmark::DoNotOptimize(F);
    }
    st.counters["circles"] = benchmark::Counter(static_cast<double>(circulos) / static_cast<double>(st.iterations()));
    st.counters["circles_per_s"] = benchmark::Counter(static_cast<double>(circulos), benchmark::Counter::kIsRate);
}
BENCHMARK(BusquedaACADS1a)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
