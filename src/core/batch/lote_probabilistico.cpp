// Batch mode's probabilistic analysis.
#include "batch/lote_probabilistico.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <sstream>

#include "analysis/probabilistico.h"
#include "batch/argumentos.h"
#include "batch/lote.h"
#include "batch/json.h"
#include "model/numero.h"

namespace talud {

namespace {

// Gives the name used as the prefix of every message and in the JSON "program" field.
const char* nombrePrograma(Programa p) { return p == Programa::Bishop ? "bishop" : "janbu"; }

// Writes the shortest form that reads back to the same double, with to_chars; a non-finite value
// becomes JSON null.
std::string num(double v) {
    if (!std::isfinite(v)) {
        return "null";
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Writes seven significant digits of a float widened to double, so 1.2345678f gives "1.234568". A
// non-finite value becomes null.
std::string num7(float v) {
    if (!std::isfinite(v)) {
        return "null";
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::general, 7);
    return std::string(buf, r.ptr);
}

// Writes fixed decimals for the text report: fijo(1.23456, 3) gives "1.235". Infinities keep their
// sign and NaN prints "none".
std::string fijo(double v, int decimales) {
    if (std::isinf(v)) {
        return v > 0 ? "inf" : "-inf";
    }
    if (!std::isfinite(v)) {
        return "none";
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimales);
    return std::string(buf, r.ptr);
}


// Splits on every ':' and keeps empty fields: "0:c:normal:5::" gives six parts, the last two
// empty, which is how a --vary bound is left unset. An empty string gives one empty part.
std::vector<std::string> partes(const std::string& s) {
    std::vector<std::string> p;
    std::size_t a = 0;
    for (;;) {
        const std::size_t b = s.find(':', a);
        p.push_back(s.substr(a, b == std::string::npos ? std::string::npos : b - a));
        if (b == std::string::npos) {
            return p;
        }
        a = b + 1;
    }
}

// A soil by number (0 under the ground surface, j under interface j) or by interface name.
bool sueloDe(const Estudio& e, const std::string& s, int& suelo) {
    // Anything that parses as an integer is judged only as a soil number, so an out-of-range "7"
    // fails without trying the interface names. A name matching interface j gives soil j + 1.
    if (LeerEnteroCompleto(s, suelo)) {
        return suelo >= 0 && suelo < static_cast<int>(e.suelos.size());
    }
    for (std::size_t j = 0; j < e.interfaces.size(); ++j) {
        if (e.interfaces[j].Nombre == s) {
            suelo = static_cast<int>(j) + 1;
            return true;
        }
    }
    return false;
}

// A reliability index as the JSON means it: a number, or why there is none (null there).
std::string indice(double beta, const ResultadoProbabilistico& r) {
    // Tells apart the two reasons a beta is missing: a non-finite mean means no sample gave a
    // factor, otherwise the factors had zero spread.
    if (std::isfinite(beta)) {
        return fijo(beta, 3);
    }
    if (!std::isfinite(r.media)) {
        return "- (not defined: no sample gave a factor)";
    }
    return "- (not defined: the factors do not vary, standard deviation 0)";
}

// The status of the run: "no-factor" when samples were computed and none gave a factor.
const char* EstadoProbabilistico(const ResultadoProbabilistico& r) {
    return NingunFactor(r) ? "no-factor" : NombreEstado(r.estado);
}

// Returns a quoted string for search or for the current surface (0), and the bare surface number
// otherwise.
std::string superficieJson(const ResultadoProbabilistico& r) {
    if (r.buscar) {
        return "\"search\"";
    }
    return r.superficie == 0 ? "\"current\"" : std::to_string(r.superficie);
}

}  // namespace

// Returns false only for an argument that is not one of its options, so the caller can try other
// parsers. A true return can still carry a bad value in error.
bool LeerArgumentoProbabilistico(const std::vector<std::string>& args, std::size_t& i,
                                 OpcionesLoteProbabilistico& op, std::string& error) {
    const std::string& a = args[i];
    auto valor = [&](std::string& v) { return ValorOpcion(args, i, v, error); };
    std::string v;
    if (a == "--probabilistic") {
        op.activo = true;
    } else if (a == "--lhs") {
        op.lhs = true;
    } else if (a == "--surface") {
        if (valor(v)) {
            int n = 0;
            // Accepts "current" or a whole number of at least 1; "0" and "-2" are refused.
            if (v != "current" && (!LeerEnteroCompleto(v, n) || n < 1)) {
                error = "--surface expects current or the number of a saved surface, not " + v;
            } else {
                op.superficie = v;
            }
        }
    } else if (a == "--samples") {
        if (valor(v)) {
            if (!LeerEnteroCompleto(v, op.muestras) || op.muestras < 1 || op.muestras > kMaxMuestras) {
                error = "--samples expects a whole number from 1 to " + std::to_string(kMaxMuestras) + ", not " + v;
            }
            // The "given" flags are set even when the value is invalid, so
            // ValidarArgumentosProbabilistico still sees that the option was used.
            op.muestrasDadas = true;
        }
    } else if (a == "--seed") {
        if (valor(v)) {
            if (!LeerEnteroCompleto(v, op.semilla)) {
                error = "--seed expects a whole number from 0 to 18446744073709551615, not " + v;
            }
            op.semillaDada = true;
        }
    } else if (a == "--vary") {
        if (valor(v)) {
            // --vary and --correlate can repeat; their values are kept in order and parsed later
            // against the study in AplicarArgumentosProbabilistico.
            op.variar.push_back(v);
        }
    } else if (a == "--correlate") {
        if (valor(v)) {
            op.correlacionar.push_back(v);
        }
    } else {
        return false;
    }
    return true;
}

// Without --probabilistic, any of its own options is a usage error. With it, every option that
// writes a deterministic result conflicts.
bool ValidarArgumentosProbabilistico(const OpcionesLote& op, std::string& error) {
    const OpcionesLoteProbabilistico& p = op.probabilistico;
    if (!p.activo) {
        if (!p.superficie.empty() || p.muestrasDadas || p.semillaDada || p.lhs || !p.variar.empty() ||
            !p.correlacionar.empty()) {
            error = "--surface, --samples, --seed, --lhs, --vary and --correlate need --probabilistic";
            return false;
        }
        return true;
    }
    if (op.resumen || op.tabla || op.dovelas || op.todosMetodos || !op.guardar.empty() || !op.informe.empty() ||
        !op.dxf.empty() || !op.exportarTabla.empty() || !op.imprimirTabla.empty()) {
        error = "--probabilistic cannot be combined with --summary, --table, --slices, --methods, --save, "
                "--report, --dxf, --export-table or --print-table";
        return false;
    }
    if (op.buscar && !p.superficie.empty()) {
        error = "--surface cannot be combined with --search: every sample searches its own critical surface";
        return false;
    }
    return true;
}

bool AplicarArgumentosProbabilistico(const Estudio& e, const OpcionesLoteProbabilistico& op, bool buscar,
                                     DatosAleatorios& d, std::string& error) {
    // Any --vary replaces the companion file's variables and its correlations, and clears sinLeer.
    // --correlate alone adds to the correlations already there.
    if (!op.variar.empty()) {
        d.variables.clear();
        d.correlaciones.clear();
        d.sinLeer = false;
    }
    for (const std::string& s : op.variar) {
        const std::vector<std::string> c = partes(s);
        VariableAleatoria v;
        // SOIL:PROP:DIST:SD[:MIN:MAX], or seismic|water:DIST:SD[:MIN:MAX].
        Propiedad p = Propiedad::Cohesion;
        // A first field naming a property that belongs to no soil (seismic or water) makes the
        // entry global and moves DIST to index 1. "seismic:normal:0.02" has three parts (k + 2
        // with k = 1); "1:phi:lognormal:2:20:40" has six (k + 4 with k = 2).
        const bool global = !c.empty() && PropiedadDeClave(c[0], p) && !PropiedadDeSuelo(p);
        const std::size_t k = global ? 1 : 2;  // index of DIST
        // Only both bounds or neither are accepted, so a single bound needs an empty field, as in
        // "0:c:normal:5:1:".
        if (!(c.size() == k + 2 || c.size() == k + 4)) {
            error = "--vary expects SOIL:PROP:DIST:SD[:MIN:MAX] (or seismic|water:DIST:SD[:MIN:MAX]), not " + s;
            return false;
        }
        if (global) {
            v.propiedad = p;
        } else {
            if (!PropiedadDeClave(c[1], v.propiedad) || !PropiedadDeSuelo(v.propiedad)) {
                error = "--vary " + s + ": unknown property " + c[1] + " (expected c, phi or gamma)";
                return false;
            }
            if (!sueloDe(e, c[0], v.suelo)) {
                // The message lists the valid soil numbers and then the interface names after a
                // colon, separated by commas.
                error = "--vary " + s + ": soil " + c[0] + " does not exist (the study has soils 0 to " +
                        std::to_string(e.suelos.size() - 1);
                for (const InterfaceSuelo& it : e.interfaces) {
                    error += (&it == &e.interfaces.front() ? ": " : ", ") + it.Nombre;
                }
                error += ")";
                return false;
            }
        }
        if (!DistribucionDeClave(c[k], v.distribucion)) {
            error = "--vary " + s + ": unknown distribution " + c[k] + " (expected normal or lognormal)";
            return false;
        }
        // A standard deviation of 0 is accepted; only a negative value or non-numeric text fails.
        if (!LeerDobleCompleto(c[k + 1], v.desviacion) || v.desviacion < 0.0) {
            error = "--vary " + s + ": the standard deviation must be a number not below zero, not " + c[k + 1];
            return false;
        }
        if (c.size() == k + 4) {
            v.conMinimo = !c[k + 2].empty();
            v.conMaximo = !c[k + 3].empty();
            // An empty bound field leaves that side unbounded, and MIN < MAX is checked only when
            // both are present.
            if ((v.conMinimo && !LeerDobleCompleto(c[k + 2], v.minimo)) || (v.conMaximo && !LeerDobleCompleto(c[k + 3], v.maximo)) ||
                (v.conMinimo && v.conMaximo && !(v.minimo < v.maximo))) {
                error = "--vary " + s + ": the bounds must be numbers with MIN < MAX (either may be empty)";
                return false;
            }
        }
        d.variables.push_back(v);
    }
    for (const std::string& s : op.correlacionar) {
        const std::vector<std::string> c = partes(s);
        CorrelacionSuelo r;
        // RHO must lie strictly inside (-1, 1), so ±1 is refused.
        if (c.size() != 2 || !LeerDobleCompleto(c[1], r.rho) || !(r.rho > -1.0 && r.rho < 1.0)) {
            error = "--correlate expects SOIL:RHO with -1 < RHO < 1, not " + s;
            return false;
        }
        if (!sueloDe(e, c[0], r.suelo)) {
            error = "--correlate " + s + ": soil " + c[0] + " does not exist";
            return false;
        }
        d.correlaciones.push_back(r);
    }
    // Samples, seed and LHS override the companion file only when given; otherwise its values
    // stay.
    if (op.muestrasDadas) {
        d.muestras = op.muestras;
    }
    if (op.semillaDada) {
        d.semilla = op.semilla;
    }
    if (op.lhs) {
        d.muestreo = Muestreo::HipercuboLatino;
    }
    // --search forces a search and --surface forces a fixed surface; with neither, the companion
    // file's choice is kept.
    if (buscar) {
        d.buscar = true;
    } else if (!op.superficie.empty()) {
        d.buscar = false;
    }
    return true;
}

// Builds one JSON object with non-finite numbers written as null. The variables listed are the
// study's, and each gets the p05/p95 sensitivity keys only if r has an entry at that index.
std::string JsonProbabilistico(const Estudio& e, const ResultadoProbabilistico& r) {
    std::ostringstream o;
    o << "{\"surface\":" << superficieJson(r) << ",\"samples\":" << r.calculadas << ",\"method\":\""
      << ClaveMuestreo(r.muestreo) << "\",\"seed\":" << r.semilla << ",\"deterministic\":" << num7(r.deterministico)
      << ",\"mean\":" << num(r.media) << ",\"sd\":" << num(r.desviacion) << ",\"pf\":" << num(r.pf)
      << ",\"pf_error\":" << num(r.errorPf) << ",\"beta_normal\":" << num(r.betaNormal)
      << ",\"beta_lognormal\":" << num(r.betaLognormal) << ",\"min\":" << num(r.minimo) << ",\"max\":" << num(r.maximo)
      << ",\"no_factor\":" << r.sinFactor << ",\"histogram\":{\"edges\":[";
    for (std::size_t i = 0; i < r.histograma.bordes.size(); ++i) {
        o << (i ? "," : "") << num(r.histograma.bordes[i]);
    }
    o << "],\"counts\":[";
    for (std::size_t i = 0; i < r.histograma.cuentas.size(); ++i) {
        o << (i ? "," : "") << r.histograma.cuentas[i];
    }
    o << "]},\"variables\":[";
    const DatosAleatorios& d = e.aleatorias;
    for (std::size_t j = 0; j < d.variables.size(); ++j) {
        const VariableAleatoria& v = d.variables[j];
        // Global variables (seismic, water) have no soil, so "soil" is null for them.
        o << (j ? "," : "") << "{\"soil\":" << (PropiedadDeSuelo(v.propiedad) ? std::to_string(v.suelo) : "null")
          << ",\"name\":" << TextoJson(RotuloVariable(e, v)) << ",\"property\":\"" << ClavePropiedad(v.propiedad)
          << "\",\"distribution\":\"" << ClaveDistribucion(v.distribucion) << "\",\"mean\":" << num(MediaVariable(e, v))
          << ",\"sd\":" << num(v.desviacion) << ",\"min\":" << (v.conMinimo ? num(v.minimo) : "null")
          << ",\"max\":" << (v.conMaximo ? num(v.maximo) : "null");
        if (j < r.sensibilidad.size()) {
            const Sensibilidad& s = r.sensibilidad[j];
            o << ",\"p05\":" << num(s.bajo) << ",\"p95\":" << num(s.alto) << ",\"fs_p05\":" << num7(s.Fbajo)
              << ",\"fs_p95\":" << num7(s.Falto);
        }
        o << "}";
    }
    o << "],\"correlations\":[";
    for (std::size_t j = 0; j < d.correlaciones.size(); ++j) {
        o << (j ? "," : "") << "{\"soil\":" << d.correlaciones[j].suelo << ",\"rho\":" << num(d.correlaciones[j].rho)
          << "}";
    }
    o << "],\"status\":\"" << EstadoProbabilistico(r) << "\",\"seconds\":" << num(r.segundos) << "}";
    return o.str();
}

// The header shows "K of N" samples only when fewer were computed than were requested.
void EscribirProbabilistico(std::ostream& out, const Estudio& e, const ResultadoProbabilistico& r) {
    const DatosAleatorios& d = e.aleatorias;
    out << "probabilistic analysis: "
        << (r.buscar ? std::string("a search for every sample")
                     : (r.superficie == 0 ? std::string("current surface") : "surface " + std::to_string(r.superficie)))
        << ", " << (r.calculadas < r.muestras ? std::to_string(r.calculadas) + " of " : std::string())
        << r.muestras << " samples (" << ClaveMuestreo(r.muestreo) << "), seed " << r.semilla << "\n";
    for (std::size_t j = 0; j < d.variables.size(); ++j) {
        const VariableAleatoria& v = d.variables[j];
        out << "variable " << RotuloVariable(e, v) << ": " << ClaveDistribucion(v.distribucion) << ", mean "
            << num(MediaVariable(e, v)) << ", sd " << num(v.desviacion);
        if (v.conMinimo || v.conMaximo) {
            out << ", bounds " << (v.conMinimo ? num(v.minimo) : "-") << " to " << (v.conMaximo ? num(v.maximo) : "-");
        }
        if (j < r.sensibilidad.size()) {
            out << "; F " << fijo(r.sensibilidad[j].Fbajo, 3) << " at " << num(r.sensibilidad[j].bajo) << " (5 %), "
                << fijo(r.sensibilidad[j].Falto, 3) << " at " << num(r.sensibilidad[j].alto) << " (95 %)";
        }
        out << "\n";
    }
    for (const CorrelacionSuelo& c : d.correlaciones) {
        out << "correlation of c and phi, soil " << c.suelo << ": " << num(c.rho) << "\n";
    }
    out << "deterministic factor: " << fijo(r.deterministico, 3) << "\n"
        << "mean factor: " << fijo(r.media, 4) << "\n"
        << "standard deviation: " << fijo(r.desviacion, 4) << "\n"
        << "probability of failure P(F < 1): " << fijo(r.pf, 5) << " +/- " << fijo(r.errorPf, 5) << "\n"
        << "reliability index (normal): " << indice(r.betaNormal, r) << "\n"
        << "reliability index (lognormal): " << indice(r.betaLognormal, r) << "\n"
        << "minimum factor: " << fijo(r.minimo, 3) << ", maximum factor: " << fijo(r.maximo, 3) << "\n"
        << "samples computed: " << r.calculadas << ", no factor: " << r.sinFactor << "\n"
        << (NingunFactor(r) ? "result: none, no sample gave a factor of safety\n" : "")
        << "status: " << EstadoProbabilistico(r) << "\n"
        << "seconds: " << fijo(r.segundos, 3) << "\n";
}

// The order of the checks matters. Argument errors exit 2 before the study is analysed, and file
// problems exit 1; after the analysis, the exit status is 1 when no sample gave a factor.
int EjecutarProbabilisticoLote(Estudio& e, Programa prog, const OpcionesLote& op, std::ostream& out,
                               std::ostream& err,
                               const std::function<std::string(Estudio&, Programa, const OpcionesLote&)>& imagen) {
    const char* programa = nombrePrograma(prog);
    auto uso = [&](const std::string& error) {
        err << programa << ": " << error << "\n"
            << "usage: " << programa
            << " --batch STUDY.KSL --probabilistic [--surface current|N | --search] [--samples N] [--seed S] [--lhs]"
               " [--vary SOIL:PROP:DIST:SD[:MIN:MAX] ...] [--correlate SOIL:RHO ...] [--json] [--epsilon E]"
               " [--picture OUT.png [--size WxH]] [--lang en|es] [--time-limit S]\n";
        return 2;
    };
    // Only the program's own method is allowed, because the analysis runs every sample by that
    // method.
    if (!op.metodo.empty() && MetodoLote(op, prog) != Metodo::Propio) {
        return uso("--probabilistic computes every sample by the program's own method, not --method " + op.metodo);
    }
    // When the companion file could not be read, the variables must come from --vary. Without it
    // the run ends with status 1, not as a usage error.
    if (e.aleatorias.sinLeer && op.probabilistico.variar.empty()) {
        err << programa << ": " << op.archivo << ": the companion file could not be read; give the random "
            << "variables with --vary\n";
        return 1;
    }
    std::string error;
    if (!AplicarArgumentosProbabilistico(e, op.probabilistico, op.buscar, e.aleatorias, error)) {
        return uso(error);
    }
    if (e.aleatorias.variables.empty()) {
        return uso("no random variables: give them with --vary or in the study's companion file");
    }
    // A picture request with no drawing function exits 2 before any analysis time is spent.
    if (!op.imagen.empty() && !imagen) {
        err << programa << ": this build cannot draw pictures\n";
        return 2;
    }
    OpcionesProbabilistico opp;
    opp.epsilon = op.epsilon;
    opp.ingles = true;  // batch mode's messages are in English
    // The text was already checked as an integer of at least 1 in LeerArgumentoProbabilistico.
    // "current" leaves opp.superficie at its default.
    if (!op.probabilistico.superficie.empty() && op.probabilistico.superficie != "current") {
        LeerEnteroCompleto(op.probabilistico.superficie, opp.superficie);
    }
    opp.busqueda.epsilon = op.epsilon;
    opp.busqueda.cajaDada = op.rejillaDada;
    opp.busqueda.caja = op.rejilla;
    const ResultadoProbabilistico r = AnalisisProbabilistico(e, prog, opp);
    if (!r.error.empty()) {
        // Variables of the companion file that do not fit the study, or a saved surface it lacks.
        err << programa << ": " << op.archivo << ": " << r.error << "\n";
        // The status is 1 when the fault lies only in the files and 2 when --vary or --surface
        // from the command line caused it.
        return op.probabilistico.variar.empty() && op.probabilistico.superficie.empty() ? 1 : 2;
    }
    // Missing data in the deterministic study stops the run. The message is flattened to one line
    // with status 1.
    if (r.estadoDeterministico == Estado::FaltanDatos) {
        std::string m = TextoMensaje(r.mensaje, op.ingles, r.nombre);
        for (char& ch : m) {
            if (ch == '\n' || ch == '\r') {
                ch = ' ';
            }
        }
        err << programa << ": " << op.archivo << ": " << m << "\n";
        return 1;
    }
    // No sample gave a factor: there is no result, and the run fails saying so.
    const int estado = NingunFactor(r) ? 1 : 0;
    if (estado != 0) {
        err << programa << ": " << op.archivo << ": no result: none of the " << r.calculadas
            << " samples gave a factor of safety\n";
    }
    if (!op.imagen.empty()) {
        // The picture gets a copy of the options pointing at r, which stays alive until this
        // function returns. A failed picture exits 1 whatever estado is.
        OpcionesLote conResultado = op;
        conResultado.resultadoProbabilistico = &r;
        const std::string motivo = imagen(e, prog, conResultado);
        if (!motivo.empty()) {
            err << programa << ": " << op.imagen << ": " << motivo << "\n";
            return 1;
        }
        // With a picture and no --json, nothing is written to out.
        if (!op.json) {
            return estado;
        }
    }
    // The JSON line wraps the file, program and epsilon around the probabilistic object.
    if (op.json) {
        out << "{\"file\":" << TextoJson(op.archivo) << ",\"program\":\"" << programa << "\",\"epsilon\":" << num(op.epsilon)
            << ",\"probabilistic\":" << JsonProbabilistico(e, r) << "}\n";
        return estado;
    }
    // The text report is written when neither --json nor a picture was asked for.
    out << "file: " << op.archivo << "\n";
    EscribirProbabilistico(out, e, r);
    return estado;
}

}  // namespace talud
