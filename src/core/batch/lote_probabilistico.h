// Batch mode's probabilistic analysis: its options (--probabilistic, --surface, --samples,
// --seed, --lhs, --vary, --correlate) and the run that prints its results as text or JSON.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace talud {

struct Estudio;
struct DatosAleatorios;
struct OpcionesLote;
struct ResultadoProbabilistico;
enum class Programa;

struct OpcionesLoteProbabilistico {
    bool activo = false;         // --probabilistic
    std::string superficie;      // --surface current|N (empty: current)
    bool muestrasDadas = false;  // --samples N
    int muestras = 0;
    bool semillaDada = false;    // --seed S
    unsigned long long semilla = 0;
    bool lhs = false;            // --lhs
    std::vector<std::string> variar;        // --vary SOIL:PROP:DIST:SD[:MIN:MAX], read with the study
    std::vector<std::string> correlacionar; // --correlate SOIL:RHO
};

// When args[i] is one of these options, reads it (and its value, advancing i) and returns true;
// `error` is set on a malformed value. Returns false for any other argument.
bool LeerArgumentoProbabilistico(const std::vector<std::string>& args, std::size_t& i,
                                 OpcionesLoteProbabilistico& op, std::string& error);

// Checks the combination with the other options once all are read; false with `error`.
bool ValidarArgumentosProbabilistico(const OpcionesLote& op, std::string& error);

// The random input of the command line applied to `d` (the companion file's data): --vary
// replaces the variables and correlations, the sampling options replace the settings. False
// with `error` naming what is wrong (a soil the study lacks, a negative SD, an unknown
// distribution or property).
bool AplicarArgumentosProbabilistico(const Estudio& e, const OpcionesLoteProbabilistico& op,
                                     bool buscar, DatosAleatorios& d, std::string& error);

// The results in the batch JSON member "probabilistic" (without the name) and as text lines.
std::string JsonProbabilistico(const Estudio& e, const ResultadoProbabilistico& r);
void EscribirProbabilistico(std::ostream& out, const Estudio& e, const ResultadoProbabilistico& r);

// Runs --probabilistic on a study just read (its companion file's data in `e.aleatorias`) and
// prints the results; `imagen` draws the histogram for --picture. Exit status as EjecutarLote.
int EjecutarProbabilisticoLote(
    Estudio& e, Programa prog, const OpcionesLote& op, std::ostream& out, std::ostream& err,
    const std::function<std::string(Estudio&, Programa, const OpcionesLote&)>& imagen);

}  // namespace talud
