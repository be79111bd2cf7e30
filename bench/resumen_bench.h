// A console reporter that also keeps each benchmark's real time per iteration, so that a
// benchmark program can print its figures (ratios between benchmarks of the same run) at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace talud::bench {

class Resumen : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0) {
                m_segundos[r.benchmark_name()] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
                const auto dovelas = r.counters.find("slices");
                if (dovelas != r.counters.end()) {
                    m_dovelas[r.benchmark_name()] = dovelas->second.value;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Real seconds per iteration of the benchmark whose name begins with `nombre`; NaN if absent.
    [[nodiscard]] double segundos(const std::string& nombre) const {
        for (const auto& [n, s] : m_segundos) {
            if (n == nombre || n.rfind(nombre + "/", 0) == 0) {
                return s;
            }
        }
        return NAN;
    }

    // One line of the figures: a time in the unit given, against its target.
    void tiempo(const char* que, const std::string& nombre, double unidad, const char* simbolo,
                double meta) const {
        const double v = segundos(nombre) / unidad;
        std::printf("  %-58s %10.3f %-3s (target <= %g %s)%s\n", que, v, simbolo, meta, simbolo,
                    std::isfinite(v) ? (v <= meta ? "" : "  ABOVE TARGET") : "  not run");
    }

    // One line of the figures: the ratio of two benchmarks of this run against its target, or
    // for reference only when `meta` is not positive.
    void razon(const char* que, const std::string& a, const std::string& b, double meta) const {
        const double v = segundos(a) / segundos(b);
        if (!(meta > 0.0)) {
            std::printf("  %-58s %10.2f x   (for reference)%s\n", que, v, std::isfinite(v) ? "" : "  not run");
            return;
        }
        std::printf("  %-58s %10.2f x   (target <= %g x)%s\n", que, v, meta,
                    std::isfinite(v) ? (v <= meta ? "" : "  ABOVE TARGET") : "  not run");
    }

    // The same ratio per slice of each, from their "slices" counters.
    void razonPorDovela(const char* que, const std::string& a, const std::string& b, double meta) const {
        const double v = (segundos(a) / contador(m_dovelas, a)) / (segundos(b) / contador(m_dovelas, b));
        std::printf("  %-58s %10.2f x   (target <= %g x)%s\n", que, v, meta,
                    std::isfinite(v) ? (v <= meta ? "" : "  ABOVE TARGET") : "  not run");
    }

private:
    static double contador(const std::map<std::string, double>& m, const std::string& nombre) {
        const auto i = m.find(nombre);
        return i == m.end() || !(i->second > 0.0) ? NAN : i->second;
    }

    std::map<std::string, double> m_segundos;
    std::map<std::string, double> m_dovelas;
};

}  // namespace talud::bench
