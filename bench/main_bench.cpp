// Runs the core benchmarks, then prints the figures they are judged by, each measured in this
// same run: one Bishop factor on the example, a circle at full capacity against one on the
// example, searches and janbu's batch mode at full capacity against the example.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "resumen_bench.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    talud::bench::Resumen r;
    benchmark::RunSpecifiedBenchmarks(&r);
    std::printf("\nFigures (real time, this run):\n");
    r.tiempo("one Bishop factor on the example", "BM_BishopEjemplo", 1e-6, "us", 5);
    r.razon("a circle at full capacity / a circle on the example", "BM_BishopCompleto",
            "BM_BishopEjemplo", 4);
    r.razonPorDovela("the same per slice", "BM_BishopCompleto", "BM_BishopEjemplo", 4);
    r.razon("5 x 5 search at full capacity / the example's default search",
            "BM_BusquedaCompleta/5", "BM_BusquedaEjemplo", 100);
    r.tiempo("20 x 20 search at full capacity, two threads", "BM_BusquedaCompleta/20", 1.0, "s",
             1.0);
    r.razon("janbu --batch at full capacity / on the example (the program)",
            "BM_ProgramaJanbuLoteCompleto", "BM_ProgramaJanbuLoteEjemplo", 20);
    // The same work without the programs' start-up, which is most of the example's run.
    r.razon("janbu --batch at full capacity / on the example (in process)", "BM_JanbuLoteCompleto",
            "BM_JanbuLoteEjemplo", 0);
    r.tiempo("10 000 probabilistic samples on one surface, two threads", "Probabilistico/2/0", 1.0, "s",
             0.5);
    r.tiempo("20 samples with a default-grid search each, two threads", "ProbabilisticoBusqueda/0", 1.0, "s",
             1.2);
    r.tiempo("20 samples with a polyline search each (janbu), two threads", "ProbabilisticoBusqueda/1", 1.0,
             "s", 1.2);
    benchmark::Shutdown();
    return 0;
}
