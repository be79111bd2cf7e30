// Cost of a factor by the other methods against simplified Bishop on the same circle of the
// example study: the whole command (checks, slicing and solution) and the solution alone on
// slices already cut.
#include <benchmark/benchmark.h>

#include <string>

#include "analysis/bishop.h"
#include "analysis/metodos.h"
#include "geometry/geometria.h"
#include "model/archivo.h"

namespace {

using namespace talud;

Estudio estudioEjemplo() {
    Estudio e;
    LeerEstudio(std::string(TALUD_DATA) + "/examples/ejemplo.KSL", e);
    return e;
}

OpcionesCalculo opciones() {
    OpcionesCalculo op;
    op.maxIteraciones = 1000;
    return op;
}

void BM_ComandoBishop(benchmark::State& st) {
    Estudio e = estudioEjemplo();
    const OpcionesCalculo op = opciones();
    ResultadoBishop r = CalcularFSBishop(e, op);
    if (!r.convergido()) {
        st.SkipWithError("the circle does not converge");
        return;
    }
    for (auto _ : st) {
        r = CalcularFSBishop(e, op);
        benchmark::DoNotOptimize(r.F);
    }
    st.counters["slices"] = static_cast<double>(r.corte.dovelas.size());
    st.counters["passes"] = r.iteraciones;
}

void BM_ComandoMetodo(benchmark::State& st, Metodo m) {
    Estudio e = estudioEjemplo();
    const OpcionesCalculo op = opciones();
    ResultadoMetodo r = CalcularFSMetodo(e, Programa::Bishop, m, op);
    if (!r.convergido()) {
        st.SkipWithError("the circle does not converge");
        return;
    }
    for (auto _ : st) {
        r = CalcularFSMetodo(e, Programa::Bishop, m, op);
        benchmark::DoNotOptimize(r.F);
    }
    st.counters["slices"] = static_cast<double>(r.dovelas.size());
    st.counters["passes"] = r.iteraciones;
}

// The solutions alone, on the same slices.
void BM_ResolverBishop(benchmark::State& st) {
    Estudio e = estudioEjemplo();
    const OpcionesCalculo op = opciones();
    ResultadoBishop r = CalcularFSBishop(e, op);
    if (!r.convergido()) {
        st.SkipWithError("the circle does not converge");
        return;
    }
    for (auto _ : st) {
        ResolverBishop(r.corte, op, r);
        benchmark::DoNotOptimize(r.F);
    }
    st.counters["slices"] = static_cast<double>(r.corte.dovelas.size());
    st.counters["passes"] = r.iteraciones;
}

void BM_ResolverMetodo(benchmark::State& st, Metodo m) {
    Estudio e = estudioEjemplo();
    const OpcionesCalculo op = opciones();
    if (!ArcoFalla(e)) {
        st.SkipWithError("no arc");
        return;
    }
    const CorteMetodo c = FuerzasBishop(e, CalcularDovelas(e));
    ResultadoMetodo r = ResolverMetodo(c, m, op, c.xm, c.ym);
    if (!r.convergido()) {
        st.SkipWithError("the circle does not converge");
        return;
    }
    for (auto _ : st) {
        r = ResolverMetodo(c, m, op, c.xm, c.ym);
        benchmark::DoNotOptimize(r.F);
    }
    st.counters["slices"] = static_cast<double>(r.dovelas.size());
    st.counters["passes"] = r.iteraciones;
}

BENCHMARK(BM_ComandoBishop);
BENCHMARK_CAPTURE(BM_ComandoMetodo, Ordinario, Metodo::Ordinario);
BENCHMARK_CAPTURE(BM_ComandoMetodo, Spencer, Metodo::Spencer);
BENCHMARK_CAPTURE(BM_ComandoMetodo, MorgensternPrice, Metodo::MorgensternPrice);
BENCHMARK(BM_ResolverBishop);
BENCHMARK_CAPTURE(BM_ResolverMetodo, Spencer, Metodo::Spencer);
BENCHMARK_CAPTURE(BM_ResolverMetodo, MorgensternPrice, Metodo::MorgensternPrice);

}  // namespace
