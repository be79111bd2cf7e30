// Probabilistic analysis by sampling the random input and computing each sample's factor of
// safety with the program's own "Factor de Seguridad" (or its search).
#include "analysis/probabilistico.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <thread>

#include "analysis/bishop.h"
#include "analysis/janbu.h"
#include "analysis/opciones.h"

namespace talud {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kSinFactor = std::numeric_limits<float>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kMaxRechazos = 1000;     // redraws of a value outside its bounds before clamping
constexpr double kMasaMinima = 1e-3;   // least share of a distribution its bounds may keep
constexpr double kFriccionMaxima = 89.0;  // friction angles are kept below this [degrees]

// The distribution of one variable: its normal parameters (of ln X when lognormal) and bounds.
struct Ley {
    Distribucion d = Distribucion::Normal;
    double media = 0.0;  // the variable's own mean
    double mu = 0.0, sigma = 0.0;
    double lo = -kInf, hi = kInf;
    [[nodiscard]] double valor(double z) const {
        return d == Distribucion::Normal ? mu + sigma * z : std::exp(mu + sigma * z);
    }
    [[nodiscard]] double normalizada(double x) const {
        if (d == Distribucion::Lognormal) {
            return x <= 0.0 ? -kInf : (std::log(x) - mu) / sigma;
        }
        return (x - mu) / sigma;
    }
    [[nodiscard]] bool dentro(double x) const { return x >= lo && x <= hi; }
    [[nodiscard]] bool fija() const { return sigma == 0.0; }
};

Ley leyDe(const Estudio& e, const VariableAleatoria& v) {
    Ley l;
    l.d = v.distribucion;
    l.media = MediaVariable(e, v);
    const double s = v.desviacion;
    if (v.distribucion == Distribucion::Lognormal && l.media > 0.0) {
        const double cv = s / l.media;
        l.sigma = std::sqrt(std::log1p(cv * cv));
        l.mu = std::log(l.media) - 0.5 * l.sigma * l.sigma;
    } else {
        l.mu = l.media;
        l.sigma = s;
    }
    // Physical limits where no bound is given: no negative unit weight, cohesion, friction angle
    // or seismic coefficient, and a friction angle below 90 degrees.
    if (v.conMinimo) {
        l.lo = v.minimo;
    } else if (v.propiedad != Propiedad::NivelFreatico) {
        l.lo = 0.0;
    }
    if (v.conMaximo) {
        l.hi = v.maximo;
    } else if (v.propiedad == Propiedad::AnguloFriccion) {
        l.hi = kFriccionMaxima;
    }
    return l;
}

std::string nombreSuelo(const Estudio& e, int s, bool ingles) {
    if (s == 0) {
        return e.suelos.empty() ? std::string(nombreSuperficie(ingles)) : e.suelos[0].Nombre;
    }
    return "Interface " + (s < static_cast<int>(e.suelos.size()) ? e.suelos[static_cast<std::size_t>(s)].Nombre
                                                                   : std::to_string(s));
}

// Writes the value of one variable into the working copy; `base` is the study at its means.
void aplicar(Estudio& c, const Estudio& base, const VariableAleatoria& v, double x) {
    switch (v.propiedad) {
    case Propiedad::PesoEspecifico:
        c.suelos[static_cast<std::size_t>(v.suelo)].PesoEspecifico = static_cast<float>(x);
        break;
    case Propiedad::Cohesion:
        c.suelos[static_cast<std::size_t>(v.suelo)].Cohesion = static_cast<float>(x);
        break;
    case Propiedad::AnguloFriccion:
        c.suelos[static_cast<std::size_t>(v.suelo)].AnguloFriccion = static_cast<float>(x);
        break;
    case Propiedad::Sismo:
        c.aceleracionHorizontal = static_cast<float>(x);
        break;
    case Propiedad::NivelFreatico:
        for (std::size_t k = 0; k < c.nivelFreatico.p.size(); ++k) {
            c.nivelFreatico.p[k].Y = static_cast<float>(static_cast<double>(base.nivelFreatico.p[k].Y) + x);
        }
        break;
    }
}

// The value the study holds for a variable (the water table's offset is 0 at the mean).
void restaurar(Estudio& c, const Estudio& base, const VariableAleatoria& v) {
    if (v.propiedad == Propiedad::NivelFreatico) {
        c.nivelFreatico = base.nivelFreatico;
        return;
    }
    if (PropiedadDeSuelo(v.propiedad)) {
        c.suelos[static_cast<std::size_t>(v.suelo)] = base.suelos[static_cast<std::size_t>(v.suelo)];
        return;
    }
    c.aceleracionHorizontal = base.aceleracionHorizontal;
}

// The factor of a converged run with a finite positive value; else no factor.
template <typename Resultado>
float FactorDe(const Resultado& r) {
    return r.convergido() && std::isfinite(r.F) && r.F > 0.0F ? r.F : kSinFactor;
}

// One analysis of the working copy: the factor when it converged to a positive value, else NaN.
struct Evaluador {
    Programa prog = Programa::Bishop;
    bool buscar = false;
    OpcionesCalculo oc;
    OpcionesBusqueda ob;

    float operator()(Estudio& c, CirculoFalla* circulo, Polilinea* poligonal) const {
        if (buscar) {
            const ResultadoBusqueda r = prog == Programa::Bishop ? BuscarCirculoCritico(c, ob)
                                                                 : BuscarPoligonalCritica(c, ob);
            if (!r.hallado || r.estado != Estado::Convergido || !std::isfinite(r.F) || !(r.F > 0.0F)) {
                return kSinFactor;
            }
            if (circulo != nullptr) {
                *circulo = r.circulo;
            }
            if (poligonal != nullptr) {
                *poligonal = r.poligonal;
            }
            return r.F;
        }
        if (prog == Programa::Bishop) {
            const ResultadoBishop r = CalcularFSBishop(c, oc);
            return FactorDe(r);
        }
        return FactorDe(CalcularFSJanbu(c, oc));
    }
};

int numeroHilos(int pedidos) {
    if (pedidos > 0) {
        return std::min(pedidos, 64);
    }
    const unsigned h = std::thread::hardware_concurrency();
    return h == 0 ? 1 : static_cast<int>(std::min(h, 64U));
}

// SplitMix64's finaliser: a bijection of 64-bit words that scatters neighbouring inputs.
std::uint64_t mezclar(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// The generator of one sample: its stream depends only on the seed, the sample's index and the
// use (`flujo`), so that the samples come out the same whichever thread computes them. For one
// seed and use, distinct indices give distinct seeds of the engine (every step is a bijection),
// and seeding std::mt19937_64 from one word costs a fraction of a factor of safety, where a
// std::seed_seq would cost several. (std::mt19937_64 is specified exactly; the
// std::normal_distribution of the C++ library is not, so the same seed gives the same samples
// with this toolchain's standard library, not necessarily with another's.)
std::mt19937_64 generador(unsigned long long semilla, unsigned long long indice, unsigned long long flujo) {
    const std::uint64_t base = mezclar(static_cast<std::uint64_t>(semilla) ^ mezclar(flujo));
    return std::mt19937_64(mezclar(base + static_cast<std::uint64_t>(indice) * 0x9e3779b97f4a7c15ULL));
}

// The random input prepared for sampling.
struct Plan {
    std::vector<VariableAleatoria> vars;
    std::vector<Ley> leyes;
    std::vector<int> pareja;     // index of the correlated partner (the phi of a c and back), -1
    std::vector<double> rho;     // the pair's coefficient (on the c's entry)
    std::vector<std::vector<std::uint32_t>> estratos;  // Latin hypercube: the stratum of each sample
    Muestreo muestreo = Muestreo::MonteCarlo;
    unsigned long long semilla = 1;
    int n = 0;
};

Plan preparar(const Estudio& e, const DatosAleatorios& d, int n) {
    Plan p;
    p.vars = d.variables;
    p.muestreo = d.muestreo;
    p.semilla = d.semilla;
    p.n = n;
    const std::size_t k = p.vars.size();
    p.pareja.assign(k, -1);
    p.rho.assign(k, 0.0);
    for (const VariableAleatoria& v : p.vars) {
        p.leyes.push_back(leyDe(e, v));
    }
    for (const CorrelacionSuelo& c : d.correlaciones) {
        int ic = -1, ip = -1;
        for (std::size_t j = 0; j < k; ++j) {
            if (PropiedadDeSuelo(p.vars[j].propiedad) && p.vars[j].suelo == c.suelo) {
                if (p.vars[j].propiedad == Propiedad::Cohesion) {
                    ic = static_cast<int>(j);
                } else if (p.vars[j].propiedad == Propiedad::AnguloFriccion) {
                    ip = static_cast<int>(j);
                }
            }
        }
        if (ic >= 0 && ip >= 0) {
            p.pareja[static_cast<std::size_t>(ic)] = ip;
            p.pareja[static_cast<std::size_t>(ip)] = ic;
            p.rho[static_cast<std::size_t>(ic)] = c.rho;
        }
    }
    if (p.muestreo == Muestreo::HipercuboLatino) {
        for (std::size_t j = 0; j < k; ++j) {
            std::vector<std::uint32_t> perm(static_cast<std::size_t>(n));
            std::iota(perm.begin(), perm.end(), 0U);
            std::mt19937_64 g = generador(p.semilla, j, 0x4c48u);
            std::shuffle(perm.begin(), perm.end(), g);
            p.estratos.push_back(std::move(perm));
        }
    }
    return p;
}

// Correlates the standard normals of c and phi by the Cholesky factor of their 2x2 matrix.
void correlacionar(const Plan& p, std::vector<double>& z) {
    for (std::size_t j = 0; j < p.vars.size(); ++j) {
        if (p.pareja[j] >= 0 && p.vars[j].propiedad == Propiedad::Cohesion) {
            const auto q = static_cast<std::size_t>(p.pareja[j]);
            const double r = p.rho[j];
            z[q] = r * z[j] + std::sqrt(1.0 - r * r) * z[q];
        }
    }
}

// The values of sample i.
void muestra(const Plan& p, long i, std::vector<double>& z, std::vector<double>& x) {
    const std::size_t k = p.vars.size();
    std::mt19937_64 g = generador(p.semilla, static_cast<unsigned long long>(i), 0x4d43u);
    std::normal_distribution<double> normal(0.0, 1.0);
    if (p.muestreo == Muestreo::HipercuboLatino) {
        std::uniform_real_distribution<double> uniforme(0.0, 1.0);
        for (std::size_t j = 0; j < k; ++j) {
            double u = (p.estratos[j][static_cast<std::size_t>(i)] + uniforme(g)) / p.n;
            u = std::clamp(u, 1e-300, std::nextafter(1.0, 0.0));
            z[j] = PhiInversa(u);
        }
    } else {
        for (std::size_t j = 0; j < k; ++j) {
            z[j] = normal(g);
        }
    }
    correlacionar(p, z);
    for (std::size_t j = 0; j < k; ++j) {
        x[j] = p.leyes[j].fija() ? p.leyes[j].media : p.leyes[j].valor(z[j]);
    }
    // Truncation: a value outside its bounds is drawn again (with its correlated partner, so that
    // the pair keeps its joint law), up to a cap after which it is held at the nearer bound.
    for (std::size_t j = 0; j < k; ++j) {
        const Ley& l = p.leyes[j];
        const int q = p.pareja[j];
        auto fuera = [&]() {
            return (!l.fija() && !l.dentro(x[j])) ||
                   (q >= 0 && !p.leyes[static_cast<std::size_t>(q)].fija() &&
                    !p.leyes[static_cast<std::size_t>(q)].dentro(x[static_cast<std::size_t>(q)]));
        };
        for (int intento = 0; intento < kMaxRechazos && fuera(); ++intento) {
            z[j] = normal(g);
            if (q >= 0) {
                const auto qq = static_cast<std::size_t>(q);
                z[qq] = normal(g);
                const std::size_t ic = p.vars[j].propiedad == Propiedad::Cohesion ? j : qq;
                const std::size_t ip = ic == j ? qq : j;
                const double r = p.rho[ic];
                z[ip] = r * z[ic] + std::sqrt(1.0 - r * r) * z[ip];
                x[qq] = p.leyes[qq].fija() ? p.leyes[qq].media : p.leyes[qq].valor(z[qq]);
            }
            x[j] = l.fija() ? l.media : l.valor(z[j]);
        }
        if (!l.fija()) {
            x[j] = std::clamp(x[j], l.lo, l.hi);
        }
        if (q >= 0) {
            const auto qq = static_cast<std::size_t>(q);
            if (!p.leyes[qq].fija()) {
                x[qq] = std::clamp(x[qq], p.leyes[qq].lo, p.leyes[qq].hi);
            }
        }
    }
}

}  // namespace

double Phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// Rational approximation of the inverse normal distribution function (relative error below
// 1.2e-9), polished by one step of Halley's method on erfc to full double precision.
double PhiInversa(double p) {
    if (!(p > 0.0)) {
        return -kInf;
    }
    if (!(p < 1.0)) {
        return kInf;
    }
    static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
                                   1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
    static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                                   6.680131188771972e+01,  -1.328068155288572e+01};
    static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                                   -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
    static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                                   3.754408661907416e+00};
    constexpr double pBajo = 0.02425;
    double x = 0.0;
    if (p < pBajo) {
        const double q = std::sqrt(-2.0 * std::log(p));
        x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1.0);
    } else if (p <= 1.0 - pBajo) {
        const double q = p - 0.5;
        const double r = q * q;
        x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
            (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1.0);
    } else {
        const double q = std::sqrt(-2.0 * std::log1p(-p));
        x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1.0);
    }
    const double err = Phi(x) - p;
    const double u = err * std::sqrt(2.0 * 3.14159265358979323846) * std::exp(0.5 * x * x);
    return x - u / (1.0 + 0.5 * x * u);
}

double MediaVariable(const Estudio& e, const VariableAleatoria& v) {
    const auto s = static_cast<std::size_t>(v.suelo);
    switch (v.propiedad) {
    case Propiedad::PesoEspecifico:
        return s < e.suelos.size() ? e.suelos[s].PesoEspecifico : 0.0;
    case Propiedad::Cohesion:
        return s < e.suelos.size() ? e.suelos[s].Cohesion : 0.0;
    case Propiedad::AnguloFriccion:
        return s < e.suelos.size() ? e.suelos[s].AnguloFriccion : 0.0;
    case Propiedad::Sismo:
        return e.aceleracionHorizontal;
    case Propiedad::NivelFreatico:
        return 0.0;
    }
    return 0.0;
}

double FractilVariable(const Estudio& e, const VariableAleatoria& v, double p) {
    const Ley l = leyDe(e, v);
    if (l.fija()) {
        return l.media;
    }
    const double fa = std::isfinite(l.lo) ? Phi(l.normalizada(l.lo)) : 0.0;
    const double fb = std::isfinite(l.hi) ? Phi(l.normalizada(l.hi)) : 1.0;
    return std::clamp(l.valor(PhiInversa(fa + p * (fb - fa))), l.lo, l.hi);
}

std::string RotuloVariable(const Estudio& e, const VariableAleatoria& v) {
    if (!PropiedadDeSuelo(v.propiedad)) {
        return ClavePropiedad(v.propiedad);
    }
    const std::string nombre = v.suelo < static_cast<int>(e.suelos.size())
                                   ? e.suelos[static_cast<std::size_t>(v.suelo)].Nombre
                                   : std::to_string(v.suelo);
    return std::string(ClavePropiedad(v.propiedad)) + " (" + nombre + ")";
}

std::string RotuloVariable(const Estudio& e, const VariableAleatoria& v, bool ingles) {
    switch (v.propiedad) {
    case Propiedad::Sismo:
        return ingles ? "seismic [% g]" : "sismo [% g]";
    case Propiedad::NivelFreatico:
        return ingles ? "water table [m]" : "nivel freático [m]";
    case Propiedad::PesoEspecifico:
    case Propiedad::Cohesion:
    case Propiedad::AnguloFriccion:
        break;
    }
    // The layer under the ground surface keeps the name the study gives it unless it is the
    // default one, which is said in the language asked.
    std::string nombre = v.suelo < static_cast<int>(e.suelos.size())
                             ? e.suelos[static_cast<std::size_t>(v.suelo)].Nombre
                             : std::to_string(v.suelo);
    if (v.suelo == 0 && nombre == nombreSuperficie(false)) {
        nombre = nombreSuperficie(ingles);
    }
    return std::string(ClavePropiedad(v.propiedad)) + " (" + nombre + ")";
}

const char* UnidadesVariable(const VariableAleatoria& v) {
    switch (v.propiedad) {
    case Propiedad::PesoEspecifico:
        return "T/m3";
    case Propiedad::Cohesion:
        return "T/m2";
    case Propiedad::AnguloFriccion:
        return "\xC2\xB0";
    case Propiedad::Sismo:
        return "% g";
    case Propiedad::NivelFreatico:
        return "m";
    }
    return "";
}

std::string ValidarAleatorias(const Estudio& e, const DatosAleatorios& d, bool ingles) {
    const int suelos = static_cast<int>(e.suelos.size());
    auto txt = [ingles](const std::string& es, const std::string& en) { return ingles ? en : es; };
    if (d.variables.empty()) {
        return txt("No hay variables aleatorias", "There are no random variables");
    }
    if (d.muestras < 1 || d.muestras > kMaxMuestras) {
        return txt("El número de muestras debe estar entre 1 y ", "The number of samples must be between 1 and ") +
               std::to_string(kMaxMuestras);
    }
    for (std::size_t j = 0; j < d.variables.size(); ++j) {
        const VariableAleatoria& v = d.variables[j];
        const std::string que = ClavePropiedad(v.propiedad);
        if (PropiedadDeSuelo(v.propiedad) && (v.suelo < 0 || v.suelo >= suelos)) {
            return txt("El suelo " + std::to_string(v.suelo) + " no existe (el estudio tiene los suelos 0 a " +
                           std::to_string(suelos - 1) + ")",
                       "Soil " + std::to_string(v.suelo) + " does not exist (the study has soils 0 to " +
                           std::to_string(suelos - 1) + ")");
        }
        const std::string rot = RotuloVariable(e, v);
        if (!std::isfinite(v.desviacion) || v.desviacion < 0.0) {
            return txt("La desviación estándar de " + rot + " es negativa", "The standard deviation of " + rot +
                                                                                 " is negative");
        }
        if (v.distribucion == Distribucion::Lognormal && !(MediaVariable(e, v) > 0.0)) {
            return txt("Una variable lognormal necesita una media positiva: " + rot,
                       "A lognormal variable needs a positive mean: " + rot);
        }
        if (v.conMinimo && v.conMaximo && !(v.minimo < v.maximo)) {
            return txt("Los límites de " + rot + " no son válidos", "The bounds of " + rot + " are not valid");
        }
        for (std::size_t i = 0; i < j; ++i) {
            const VariableAleatoria& w = d.variables[i];
            if (w.propiedad == v.propiedad && (!PropiedadDeSuelo(v.propiedad) || w.suelo == v.suelo)) {
                return txt("La variable " + rot + " está repetida", "The variable " + rot + " is given twice");
            }
        }
        const Ley l = leyDe(e, v);
        if (!l.fija()) {
            const double fa = std::isfinite(l.lo) ? Phi(l.normalizada(l.lo)) : 0.0;
            const double fb = std::isfinite(l.hi) ? Phi(l.normalizada(l.hi)) : 1.0;
            if (!(fb - fa >= kMasaMinima)) {
                return txt("Los límites de " + rot + " dejan casi nada de su distribución",
                           "The bounds of " + rot + " leave almost none of its distribution");
            }
        }
    }
    for (const CorrelacionSuelo& c : d.correlaciones) {
        if (c.suelo < 0 || c.suelo >= suelos) {
            return txt("El suelo " + std::to_string(c.suelo) + " de la correlación no existe",
                       "Soil " + std::to_string(c.suelo) + " of the correlation does not exist");
        }
        if (!(c.rho > -1.0 && c.rho < 1.0)) {
            return txt("El coeficiente de correlación debe estar entre -1 y 1",
                       "The correlation coefficient must lie between -1 and 1");
        }
        int n = 0;
        for (const VariableAleatoria& v : d.variables) {
            n += PropiedadDeSuelo(v.propiedad) && v.suelo == c.suelo &&
                 (v.propiedad == Propiedad::Cohesion || v.propiedad == Propiedad::AnguloFriccion);
        }
        if (n != 2) {
            return txt("La correlación del suelo " + nombreSuelo(e, c.suelo, ingles) +
                           " necesita c y phi aleatorios",
                       "The correlation of soil " + nombreSuelo(e, c.suelo, ingles) + " needs c and phi random");
        }
    }
    return {};
}

bool NingunFactor(const ResultadoProbabilistico& r) { return r.calculadas > 0 && r.sinFactor == r.calculadas; }

void EstadisticasProbabilistico(ResultadoProbabilistico& r) {
    long n = 0;
    long fallos = 0;
    double suma = 0.0;
    r.minimo = kInf;
    r.maximo = -kInf;
    for (const float f : r.factores) {
        if (!std::isfinite(f)) {
            continue;
        }
        ++n;
        suma += f;
        fallos += f < 1.0F;
        r.minimo = std::min(r.minimo, static_cast<double>(f));
        r.maximo = std::max(r.maximo, static_cast<double>(f));
    }
    r.calculadas = static_cast<long>(r.factores.size());
    r.sinFactor = r.calculadas - n;
    r.histograma = {};
    if (n == 0) {
        r.media = r.desviacion = r.pf = r.errorPf = r.betaNormal = r.betaLognormal = r.minimo = r.maximo = kNaN;
        return;
    }
    r.media = suma / static_cast<double>(n);
    double s2 = 0.0;
    for (const float f : r.factores) {
        if (std::isfinite(f)) {
            s2 += (f - r.media) * (f - r.media);
        }
    }
    r.desviacion = n > 1 ? std::sqrt(s2 / static_cast<double>(n - 1)) : 0.0;
    r.pf = static_cast<double>(fallos) / static_cast<double>(n);
    r.errorPf = std::sqrt(r.pf * (1.0 - r.pf) / static_cast<double>(n));
    r.betaNormal = r.desviacion > 0.0 ? (r.media - 1.0) / r.desviacion : (r.media > 1.0 ? kInf : -kInf);
    const double v = r.desviacion / r.media;
    r.betaLognormal = v > 0.0 ? std::log(r.media / std::sqrt(1.0 + v * v)) / std::sqrt(std::log1p(v * v))
                              : (r.media > 1.0 ? kInf : -kInf);
    // Histogram: about the square root of the count of bins, 10 to 50, over [min, max].
    const int bins = r.maximo > r.minimo
                         ? std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))), 10, 50)
                         : 1;
    const double lo = r.maximo > r.minimo ? r.minimo : r.minimo - 0.005;
    const double hi = r.maximo > r.minimo ? r.maximo : r.maximo + 0.005;
    r.histograma.bordes.resize(static_cast<std::size_t>(bins) + 1);
    for (int b = 0; b <= bins; ++b) {
        r.histograma.bordes[static_cast<std::size_t>(b)] = lo + (hi - lo) * b / bins;
    }
    r.histograma.bordes.back() = hi;
    r.histograma.cuentas.assign(static_cast<std::size_t>(bins), 0);
    for (const float f : r.factores) {
        if (std::isfinite(f)) {
            const int b = std::clamp(static_cast<int>((f - lo) / (hi - lo) * bins), 0, bins - 1);
            ++r.histograma.cuentas[static_cast<std::size_t>(b)];
        }
    }
}

ResultadoProbabilistico AnalisisProbabilistico(const Estudio& e, Programa prog, const OpcionesProbabilistico& op) {
    const auto t0 = std::chrono::steady_clock::now();
    ResultadoProbabilistico r;
    const DatosAleatorios& d = e.aleatorias;
    r.programa = prog;
    r.superficie = op.superficie;
    r.buscar = d.buscar;
    r.muestreo = d.muestreo;
    r.semilla = d.semilla;
    r.muestras = d.muestras;
    r.error = ValidarAleatorias(e, d, op.ingles);
    if (r.error.empty() && !d.buscar && op.superficie > 0) {
        const std::size_t guardadas = prog == Programa::Bishop ? e.circulosGuardados.size()
                                                               : e.superficies.size() - 1;
        if (static_cast<std::size_t>(op.superficie) > guardadas) {
            r.error = op.ingles ? "Surface " + std::to_string(op.superficie) + " does not exist (the study has " +
                                      std::to_string(guardadas) + " saved)"
                                : "La superficie " + std::to_string(op.superficie) +
                                      " no existe (el estudio tiene " + std::to_string(guardadas) + " grabadas)";
        }
    }
    if (!r.error.empty()) {
        return r;
    }
    // The study at its means, with the chosen surface made current.
    Estudio base = e;
    if (!d.buscar && op.superficie > 0) {
        if (prog == Programa::Bishop) {
            base.circulo = e.circulosGuardados[static_cast<std::size_t>(op.superficie - 1)];
        } else {
            base.superficies[0].linea = e.superficies[static_cast<std::size_t>(op.superficie)].linea;
        }
    }
    Evaluador ev;
    ev.prog = prog;
    ev.buscar = d.buscar;
    ev.oc.epsilon = op.epsilon > 0.0 ? op.epsilon : 0.01;
    ev.oc.maxIteraciones = kMaxIteracionesLote;
    ev.ob = op.busqueda;
    ev.ob.epsilon = ev.oc.epsilon;
    ev.ob.hilos = 1;  // the samples share the threads among them
    ev.ob.alAvanzar = {};

    // The deterministic analysis at the means, with its message when it cannot be done.
    {
        Estudio c = base;
        if (d.buscar) {
            const ResultadoBusqueda rb = prog == Programa::Bishop ? BuscarCirculoCritico(c, ev.ob)
                                                                  : BuscarPoligonalCritica(c, ev.ob);
            r.estadoDeterministico = rb.estado;
            r.mensaje = rb.mensaje;
            r.deterministico = rb.hallado && rb.estado == Estado::Convergido ? rb.F : kSinFactor;
        } else if (prog == Programa::Bishop) {
            const ResultadoBishop rb = CalcularFSBishop(c, ev.oc);
            r.estadoDeterministico = rb.estado;
            r.mensaje = rb.mensaje;
            r.nombre = rb.nombre;
            r.deterministico = FactorDe(rb);
        } else {
            const ResultadoJanbu rj = CalcularFSJanbu(c, ev.oc);
            r.estadoDeterministico = rj.estado;
            r.mensaje = rj.mensaje;
            r.nombre = rj.nombre;
            r.deterministico = FactorDe(rj);
        }
        // A study that cannot be analysed at all (no axes, no surface, no properties...) is
        // refused as "Factor de Seguridad" refuses it.
        if (r.estadoDeterministico == Estado::FaltanDatos) {
            return r;
        }
        r.mensaje = Mensaje::Ninguno;
        r.nombre.clear();
    }

    const Plan plan = preparar(base, d, d.muestras);
    const long n = d.muestras;
    r.factores.assign(static_cast<std::size_t>(n), kSinFactor);
    if (d.buscar && prog == Programa::Bishop) {
        r.circulos.assign(static_cast<std::size_t>(n), CirculoFalla{});
    } else if (d.buscar) {
        r.poligonales.assign(static_cast<std::size_t>(n), Polilinea{});
    }
    std::vector<char> hecha(static_cast<std::size_t>(n), 0);
    std::atomic<long> siguiente{0};
    std::atomic<long> hechas{0};
    std::atomic<bool> parar{false};
    std::atomic<int> activos{0};
    constexpr long kBloque = 8;
    auto trabajar = [&]() {
        Estudio c(base);
        std::vector<double> z(plan.vars.size()), x(plan.vars.size());
        for (;;) {
            if (parar.load(std::memory_order_relaxed)) {
                break;
            }
            const long desde = siguiente.fetch_add(kBloque);
            if (desde >= n) {
                break;
            }
            const long hasta = std::min(n, desde + kBloque);
            for (long i = desde; i < hasta; ++i) {
                muestra(plan, i, z, x);
                for (std::size_t j = 0; j < plan.vars.size(); ++j) {
                    aplicar(c, base, plan.vars[j], x[j]);
                }
                const auto ii = static_cast<std::size_t>(i);
                r.factores[ii] = ev(c, r.circulos.empty() ? nullptr : &r.circulos[ii],
                                    r.poligonales.empty() ? nullptr : &r.poligonales[ii]);
                hecha[ii] = 1;
            }
            hechas.fetch_add(hasta - desde, std::memory_order_relaxed);
        }
        activos.fetch_sub(1);
    };
    const int h = static_cast<int>(std::max<long>(1, std::min<long>(numeroHilos(op.hilos), (n + kBloque - 1) / kBloque)));
    activos = h;
    std::vector<std::thread> hs;
    hs.reserve(static_cast<std::size_t>(h));
    for (int i = 0; i < h; ++i) {
        hs.emplace_back(trabajar);
    }
    bool cancelado = false;
    if (op.alAvanzar) {
        while (activos.load() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            if (!op.alAvanzar(hechas.load(), n)) {
                parar = true;
                cancelado = true;
                break;
            }
        }
    }
    for (std::thread& t : hs) {
        t.join();
    }
    // A stopped run keeps the samples computed: those not reached leave the list.
    if (cancelado) {
        std::vector<float> f;
        std::vector<CirculoFalla> cs;
        std::vector<Polilinea> ps;
        for (std::size_t i = 0; i < hecha.size(); ++i) {
            if (hecha[i] != 0) {
                f.push_back(r.factores[i]);
                if (!r.circulos.empty()) {
                    cs.push_back(r.circulos[i]);
                }
                if (!r.poligonales.empty()) {
                    ps.push_back(r.poligonales[i]);
                }
            }
        }
        r.factores = std::move(f);
        r.circulos = std::move(cs);
        r.poligonales = std::move(ps);
    }
    EstadisticasProbabilistico(r);

    // Sensitivity: each variable at its 5 % and 95 % fractiles, the others at their means. It
    // takes two analyses per variable, so a stopped run has it too, except with a search per
    // sample, where each of them is a whole search the user did not wait for.
    if (!cancelado || !d.buscar) {
        Estudio c(base);
        for (const VariableAleatoria& v : plan.vars) {
            Sensibilidad s;
            s.bajo = FractilVariable(base, v, 0.05);
            s.alto = FractilVariable(base, v, 0.95);
            aplicar(c, base, v, s.bajo);
            s.Fbajo = ev(c, nullptr, nullptr);
            aplicar(c, base, v, s.alto);
            s.Falto = ev(c, nullptr, nullptr);
            restaurar(c, base, v);
            r.sensibilidad.push_back(s);
        }
    }
    r.estado = cancelado ? Estado::Cancelado : Estado::Convergido;
    r.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return r;
}

}  // namespace talud
