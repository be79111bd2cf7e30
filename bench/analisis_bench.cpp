// Cost of one factor of safety (slicing included) for a circle and a polyline, on the example
// study and on a study at full capacity, and the cost per slice.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analysis/bishop.h"
#include "analysis/janbu.h"
#include "geometry/geometria.h"
#include "model/archivo.h"

namespace {

using namespace talud;

// A layered slope rising to the right with every list at its capacity.
Estudio estudioCompleto() {
    Estudio e;
    e.ejes = Ejes{0, 0, 200, 100, 10, 10, 1};
    auto terreno = [](double x) { return x < 60 ? 20.0 : (x < 120 ? 20 + (x - 60) * 0.5 : 50.0); };
    for (int i = 0; i < kMaxPuntos; ++i) {
        const float x = 2.0F * static_cast<float>(i);
        e.superficie.p.push_back({x, static_cast<float>(terreno(x))});
        e.nivelFreatico.p.push_back({x, static_cast<float>(terreno(x) * 0.8 - 2)});
    }
    for (int j = 0; j < kMaxInterfaces; ++j) {
        e.agregarInterface("CAPA" + std::to_string(j + 1));
        for (int i = 0; i < kMaxPuntos; ++i) {
            const float x = 2.0F * static_cast<float>(i);
            e.interfaces.back().linea.p.push_back(
                {x, static_cast<float>(18 - 1.5 * j + 0.02 * x + 0.3 * std::sin(x))});
        }
    }
    for (std::size_t j = 0; j < e.suelos.size(); ++j) {
        e.suelos[j].PesoEspecifico = 1.8F + 0.01F * static_cast<float>(j);
        e.suelos[j].Cohesion = 1.0F + 0.2F * static_cast<float>(j);
        e.suelos[j].AnguloFriccion = 25.0F + 0.3F * static_cast<float>(j);
    }
    for (int i = 0; i < kMaxElementos; ++i) {
        const float x = 120.0F + 0.7F * static_cast<float>(i);
        e.cargasConcentradas.push_back({x, 50, 1});
        e.cargasDistribuidas.push_back({x, 50, 0.5F, 2});
        e.cargasHorizontales.push_back({x, 50.5F, 0.2F});
        e.capasGeotextil.push_back({20.5F + 0.29F * static_cast<float>(i), 30, 0});
        e.textos.push_back({x, 60, "nota"});
    }
    e.geotextil = Geotextil{"Geomalla", 2};
    CalcularLongitudGeotextiles(e);
    e.nivelEmbalse = 25;
    e.aceleracionHorizontal = 5;
    e.anchoDovela = 1;
    e.circulo = CirculoFalla{100, 110, 31};  // enters at x = 60
    // The failure polyline follows the circle, a little beyond both ends of its arc.
    ArcoFalla(e);
    const double R = std::sqrt(RadioCuadrado(e));
    const double a0 = e.arco.anguloInicio - 0.02;
    const double a1 = e.arco.anguloFin + 0.02;
    for (int i = 0; i <= 40; ++i) {
        const double a = a0 + (a1 - a0) * i / 40.0;
        e.superficies[0].linea.p.push_back({static_cast<float>(e.circulo.Xc + R * std::cos(a)),
                                            static_cast<float>(e.circulo.Yc + R * std::sin(a))});
    }
    return e;
}

Estudio estudioEjemplo() {
    Estudio e;
    LeerEstudio(std::string(TALUD_DATA) + "/examples/ejemplo.KSL", e);
    return e;
}

void correrBishop(benchmark::State& st, Estudio e) {
    OpcionesCalculo op;
    op.maxIteraciones = 1000;
    ResultadoBishop r = CalcularFSBishop(e, op);
    if (r.estado != Estado::Convergido) {
        st.SkipWithError("the circle does not converge");
        return;
    }
    for (auto _ : st) {
        r = CalcularFSBishop(e, op);
        benchmark::DoNotOptimize(r.F);
    }
    st.counters["slices"] = static_cast<double>(r.corte.dovelas.size());
    st.counters["passes"] = r.iteraciones;
    st.counters["per_slice"] = benchmark::Counter(
        static_cast<double>(r.corte.dovelas.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void correrJanbu(benchmark::State& st, const Estudio& e) {
    OpcionesCalculo op;
    op.maxIteraciones = 1000;
    // Measured whether or not the run settles: a run that stops early is reported as such.
    ResultadoJanbu r = CalcularFSJanbu(e, op);
    for (auto _ : st) {
        r = CalcularFSJanbu(e, op);
        benchmark::DoNotOptimize(r.F);
    }
    st.counters["slices"] = static_cast<double>(r.dovelas.size());
    st.counters["iterations"] = r.contador;
    st.counters["converged"] = r.estado == Estado::Convergido ? 1 : 0;
    st.counters["per_slice"] = benchmark::Counter(
        static_cast<double>(r.dovelas.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}

void BM_BishopEjemplo(benchmark::State& st) { correrBishop(st, estudioEjemplo()); }
void BM_BishopCompleto(benchmark::State& st) { correrBishop(st, estudioCompleto()); }
void BM_JanbuEjemplo(benchmark::State& st) { correrJanbu(st, estudioEjemplo()); }
void BM_JanbuCompleto(benchmark::State& st) { correrJanbu(st, estudioCompleto()); }
// The same without its hundred reinforcement layers, on which the iteration settles.
void BM_JanbuCompletoSinRefuerzo(benchmark::State& st) {
    Estudio e = estudioCompleto();
    e.capasGeotextil.clear();
    correrJanbu(st, e);
}

// Slicing alone against the slice width: the cost per slice.
void BM_BishopPorDovela(benchmark::State& st) {
    Estudio e = estudioEjemplo();
    e.anchoDovela = 4.0F / static_cast<float>(st.range(0));
    correrBishop(st, e);
}

BENCHMARK(BM_BishopEjemplo);
BENCHMARK(BM_BishopCompleto);
BENCHMARK(BM_JanbuEjemplo);
BENCHMARK(BM_JanbuCompleto);
BENCHMARK(BM_JanbuCompletoSinRefuerzo);
BENCHMARK(BM_BishopPorDovela)->Arg(4)->Arg(16)->Arg(64);

}  // namespace
