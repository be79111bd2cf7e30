// Critical-surface search. Every trial is a full "Factor de Seguridad" run on a private copy of
// the study; the work is shared among threads by index and every result lands in its own slot,
// so the reduction (in index order, ties to the lower index) never depends on the threads.
#include "analysis/busqueda.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>

#include "analysis/bishop.h"
#include "analysis/comprobaciones.h"
#include "analysis/janbu.h"
#include "analysis/opciones.h"
#include "geometry/geometria.h"

namespace talud {

namespace {

// The step of a pattern search: halved when no move lowers the factor; the search ends after
// at least four halvings once a whole step size gained less than the closing tolerance, or when
// the step is under a millimetre.
struct PasoPatron {
    double hx;
    double hy;
    float alInicio;
    int mitades = 0;
    // Halves the step after a sweep without improvement; false when the search should end.
    bool reducir(float F, double epsilon) {
        ++mitades;
        const bool poco = static_cast<double>(alInicio - F) < epsilon;
        alInicio = F;
        hx *= 0.5;
        hy *= 0.5;
        return !((mitades >= 4 && poco) || (hx < 1e-3 && hy < 1e-3));
    }
};


using Reloj = std::chrono::steady_clock;
constexpr float kSinFactor = std::numeric_limits<float>::infinity();

struct Contadores {
    long intentadas = 0;
    long omitidas = 0;
    long noConvergentes = 0;
    long noAdmisibles = 0;
    long sinVerificar = 0;
    void sumar(const Contadores& o) {
        intentadas += o.intentadas;
        omitidas += o.omitidas;
        noConvergentes += o.noConvergentes;
        noAdmisibles += o.noAdmisibles;
        sinVerificar += o.sinVerificar;
    }
};

int numeroHilos(int pedidos) {
    if (pedidos > 0) {
        return std::min(pedidos, 64);
    }
    const unsigned h = std::thread::hardware_concurrency();
    return h == 0 ? 1 : static_cast<int>(std::min(h, 64U));
}

// Runs tarea(k, copia) for every k in [0, n) on `hilos` threads, each with its own copy of the
// study (or its own `Contexto` made from the study). The caller's progress callback is called
// from this thread; when it returns false the tasks not yet started are left undone. Returns
// false when stopped.
template <class Contexto = Estudio, class Tarea>
bool Repartir(const Estudio& e, long n, int hilos, const Tarea& tarea,
              const std::function<bool(long, long)>& avance, const std::atomic<long>& hechos,
              long total) {
    std::atomic<long> siguiente{0};
    std::atomic<bool> parar{false};
    std::atomic<int> activos{0};
    auto trabajar = [&]() {
        Contexto copia(e);
        for (;;) {
            if (parar.load(std::memory_order_relaxed)) {
                break;
            }
            const long k = siguiente.fetch_add(1);
            if (k >= n) {
                break;
            }
            tarea(k, copia);
        }
        activos.fetch_sub(1);
    };
    const int h = static_cast<int>(std::max<long>(1, std::min<long>(hilos, n)));
    activos = h;
    std::vector<std::thread> hs;
    hs.reserve(static_cast<std::size_t>(h));
    for (int i = 0; i < h; ++i) {
        hs.emplace_back(trabajar);
    }
    bool completo = true;
    if (avance) {
        while (activos.load() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            if (!avance(hechos.load(), total)) {
                parar = true;
                completo = false;
                break;
            }
        }
    }
    for (std::thread& t : hs) {
        t.join();
    }
    return completo && siguiente.load() >= n;
}

OpcionesCalculo opcionesAnalisis(const OpcionesBusqueda& op) {
    OpcionesCalculo oc;
    oc.epsilon = op.epsilon > 0.0 ? op.epsilon : 0.01;
    oc.maxIteraciones = kMaxIteracionesLote;
    return oc;
}

// Classifies one analysis: the factor when it converged to a positive value, else infinity.
float clasificar(Estado estado, float F, Contadores& c) {
    ++c.intentadas;
    if (estado == Estado::Convergido && std::isfinite(F) && F > 0.0F) {
        return F;
    }
    if (estado == Estado::NoConvergente || estado == Estado::Cancelado) {
        ++c.noConvergentes;
    } else if (estado == Estado::NoAdmisible) {
        ++c.noAdmisibles;
    } else {
        ++c.omitidas;
    }
    return kSinFactor;
}

// What a worker of the circle search keeps from one circle to the next: its copy of the study,
// the slicing's tables and buffers for it, and the result whose buffers each run reuses.
struct ContextoCirculo {
    explicit ContextoCirculo(const Estudio& e) : estudio(e), cortador(estudio) {}
    Estudio estudio;
    CortadorCirculos cortador;
    ResultadoBishop r;
};

float circulo(ContextoCirculo& x, float xc, float yc, int pp, const OpcionesCalculo& oc, Contadores& c) {
    Estudio& l = x.estudio;
    l.circulo.Xc = xc;
    l.circulo.Yc = yc;
    l.circulo.PrimerPunto = static_cast<std::int16_t>(pp);
    CalcularFSBishop(l, oc, x.cortador, x.r);
    const auto aviso = [&x](Aviso a) { return std::find(x.r.avisos.begin(), x.r.avisos.end(), a) != x.r.avisos.end(); };
    if (x.r.estado == Estado::Convergido && (aviso(Aviso::ArcoSobreCentro) || aviso(Aviso::MAlfaNegativo))) {
        // An arc that meets the ground above its centre turns back over itself past the
        // circle's leftmost or rightmost point; vertical slices follow only its lower half, and
        // the mass would end in a vertical face that carries no strength. A factor at which
        // some slice's m-alpha is negative asks a negative normal force of that slice's base
        // (deep circles rising steeply at the toe settle on such tiny factors): it is a root of
        // the equation but no state of the slope. Neither circle can be the critical one.
        ++c.intentadas;
        ++c.omitidas;
        return kSinFactor;
    }
    return clasificar(x.r.estado, x.r.F, c);
}

// The refinement of one start: a pattern search on the centre for one first point, with the
// eight neighbours at the current step, a move to the best one that is lower, else the step
// halves; it ends once four halvings are done and a whole step size lowered the factor by less
// than the closing tolerance, or the step falls below a millimetre, or after kMaxVueltas sweeps.
constexpr int kMaxVueltas = 2000;

struct Refinado {
    float F = kSinFactor;
    float xc = 0.0F;
    float yc = 0.0F;
    int pp = 0;
    Contadores c;
    PasoPatron paso{0.0, 0.0, kSinFactor};
    int vueltas = 0;
    bool terminado = false;
};

Refinado iniciarRefinado(float xc, float yc, int pp, float F, double hx, double hy) {
    Refinado r;
    r.F = F;
    r.xc = xc;
    r.yc = yc;
    r.pp = pp;
    r.paso = PasoPatron{hx, hy, F};
    return r;
}

// A start is left once its step has halved twice and its factor still lies above the best of
// the first starts by more than this fraction: it then sits at a local minimum on the scale of
// half the grid's spacing, and the finer steps move a factor by far less.
constexpr double kMargenPoda = 0.10;
constexpr int kMitadesPoda = 2;
// A start still at twice the best of the first starts after this many sweeps is walking down a
// slope that leads away from the slope's failure (flatter and flatter circles at the crest,
// whose factor falls without end towards no minimum): it is left there.
constexpr int kVueltasLejos = 20;
constexpr double kLejos = 2.0;
// The starts refined in full before the others, the lowest on the grid: they set the level the
// others must come near.
constexpr std::size_t kPrimerosInicios = 4;

// Goes on with the pattern search of `r` until it ends, until its step has halved twice with
// its factor above `umbral`, or until it has walked kVueltasLejos sweeps at kLejos times `lejos`.
void refinar(ContextoCirculo& x, Refinado& r, const OpcionesCalculo& oc,
             float umbral = std::numeric_limits<float>::infinity(), float lejos = std::numeric_limits<float>::infinity()) {
    static constexpr int kDir[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    // The centres computed last: after a move, three of the new centre's neighbours (and the
    // old centre) were neighbours of the old one. One centre and first point give one factor.
    struct Visto {
        float xc;
        float yc;
        float F;
    };
    std::array<Visto, 32> vistos{};
    std::size_t nVistos = 0;
    auto factor = [&](float xn, float yn) {
        const std::size_t n = std::min(nVistos, vistos.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (vistos[i].xc == xn && vistos[i].yc == yn) {
                return vistos[i].F;
            }
        }
        const float f = circulo(x, xn, yn, r.pp, oc, r.c);
        vistos[nVistos++ % vistos.size()] = Visto{xn, yn, f};
        return f;
    };
    while (!r.terminado) {
        if (r.vueltas >= kVueltasLejos && static_cast<double>(r.F) > kLejos * static_cast<double>(lejos)) {
            r.terminado = true;
            break;
        }
        if (r.vueltas++ >= kMaxVueltas) {
            r.terminado = true;
            break;
        }
        float mejorF = r.F;
        float mx = r.xc;
        float my = r.yc;
        for (const auto& d : kDir) {
            const auto xn = static_cast<float>(r.xc + d[0] * r.paso.hx);
            const auto yn = static_cast<float>(r.yc + d[1] * r.paso.hy);
            if (xn == r.xc && yn == r.yc) {
                continue;
            }
            const float f = factor(xn, yn);
            if (f < mejorF) {
                mejorF = f;
                mx = xn;
                my = yn;
            }
        }
        if (mejorF < r.F) {
            r.F = mejorF;
            r.xc = mx;
            r.yc = my;
            continue;
        }
        if (!r.paso.reducir(r.F, oc.epsilon) || (r.F > umbral && r.paso.mitades >= kMitadesPoda)) {
            r.terminado = true;
        }
    }
}

// The checks of "Factor de Seguridad" that no trial surface can pass when they fail: axes,
// ground, slice width and the soils' properties.
Mensaje ComprobarAnalizable(const Estudio& e) {
    const Mensaje m = ComprobarEjesSuperficieAncho(e);
    std::string nombre;
    if (m == Mensaje::Ninguno) {
        return ComprobarSuelos(e, e.suelos.empty() ? std::string() : e.suelos[0].Nombre, nombre);
    }
    return m;
}

}  // namespace

CajaBusqueda CajaPorDefecto(const Estudio& e) {
    CajaBusqueda c;
    if (e.superficie.n() == 0) {
        return c;
    }
    float xmin = e.superficie.p[0].X;
    float xmax = xmin;
    float ymin = e.superficie.p[0].Y;
    float ymax = ymin;
    for (const Punto& p : e.superficie.p) {
        xmin = std::min(xmin, p.X);
        xmax = std::max(xmax, p.X);
        ymin = std::min(ymin, p.Y);
        ymax = std::max(ymax, p.Y);
    }
    const double ancho = static_cast<double>(xmax) - xmin;
    const double alto = static_cast<double>(ymax) - ymin;
    c.x0 = xmin;
    c.x1 = xmax;
    c.y0 = ymax + 0.1 * alto;
    c.y1 = ymax + std::max(ancho, 2.0 * alto);
    if (c.y1 <= c.y0) {
        c.y1 = c.y0 + 1.0;
    }
    if (c.x1 <= c.x0) {
        c.x1 = c.x0 + 1.0;
    }
    return c;
}

ResultadoBusqueda BuscarCirculoCritico(const Estudio& e, const OpcionesBusqueda& op) {
    const auto inicio = Reloj::now();
    ResultadoBusqueda res;
    res.caja = op.cajaDada ? op.caja : CajaPorDefecto(e);
    res.caja.nx = std::clamp(op.cajaDada ? op.caja.nx : 20, 1, kMaxNodosRejilla);
    res.caja.ny = std::clamp(op.cajaDada ? op.caja.ny : 20, 1, kMaxNodosRejilla);
    const CajaBusqueda caja = res.caja;
    const long celdas = static_cast<long>(caja.nx) * caja.ny;
    res.mapa.assign(static_cast<std::size_t>(celdas), std::numeric_limits<double>::quiet_NaN());
    auto terminar = [&]() {
        res.segundos = std::chrono::duration<double>(Reloj::now() - inicio).count();
        return res;
    };

    // The study must be analysable at all: the command's own checks.
    res.mensaje = ComprobarAnalizable(e);
    if (res.mensaje != Mensaje::Ninguno) {
        res.estado = Estado::FaltanDatos;
        return terminar();
    }
    // Every ground point but the last can be the entry point (the arc walks right from it).
    const int ultimo = e.superficie.n() - 1;
    const int p0 = op.primerDesde > 0 ? std::max(1, op.primerDesde) : 1;
    const int p1 = op.primerHasta > 0 ? std::min(ultimo, op.primerHasta) : ultimo;
    if (p1 < p0) {
        res.estado = Estado::SuperficieInvalida;
        res.mensaje = Mensaje::SinCirculo;
        return terminar();
    }
    const int np = p1 - p0 + 1;
    const OpcionesCalculo oc = opcionesAnalisis(op);
    const int hilos = numeroHilos(op.hilos);

    // Grid stage: every centre with every first point.
    std::vector<float> factores(static_cast<std::size_t>(celdas * np), kSinFactor);
    std::vector<Contadores> cuentas(static_cast<std::size_t>(celdas));
    std::vector<char> hecha(static_cast<std::size_t>(celdas), 0);
    std::atomic<long> hechos{0};
    const long total = celdas * np;
    const bool completo = Repartir<ContextoCirculo>(
        e, celdas, hilos,
        [&](long k, ContextoCirculo& x) {
            const int i = static_cast<int>(k % caja.nx);
            const int j = static_cast<int>(k / caja.nx);
            const auto xc = static_cast<float>(caja.x(i));
            const auto yc = static_cast<float>(caja.y(j));
            Contadores c;
            for (int q = 0; q < np; ++q) {
                factores[static_cast<std::size_t>(k * np + q)] = circulo(x, xc, yc, p0 + q, oc, c);
            }
            cuentas[static_cast<std::size_t>(k)] = c;
            hecha[static_cast<std::size_t>(k)] = 1;
            hechos.fetch_add(np, std::memory_order_relaxed);
        },
        op.alAvanzar, hechos, total);

    Contadores suma;
    for (long k = 0; k < celdas; ++k) {
        if (!hecha[static_cast<std::size_t>(k)]) {
            continue;
        }
        suma.sumar(cuentas[static_cast<std::size_t>(k)]);
        float m = kSinFactor;
        for (int q = 0; q < np; ++q) {
            m = std::min(m, factores[static_cast<std::size_t>(k * np + q)]);
        }
        if (std::isfinite(m)) {
            res.mapa[static_cast<std::size_t>(k)] = m;
        }
    }

    // Starts of the refinement: the two lowest grid centres of each first point, in order.
    struct Inicio {
        long celda;
        int q;
        float F;
    };
    std::vector<Inicio> inicios;
    for (int q = 0; q < np; ++q) {
        long a = -1;
        long b = -1;
        auto f = [&](long k) { return factores[static_cast<std::size_t>(k * np + q)]; };
        for (long k = 0; k < celdas; ++k) {
            if (!hecha[static_cast<std::size_t>(k)] || !std::isfinite(f(k))) {
                continue;
            }
            if (a < 0 || f(k) < f(a)) {
                b = a;
                a = k;
            } else if (b < 0 || f(k) < f(b)) {
                b = k;
            }
        }
        for (const long k : {a, b}) {
            if (k >= 0) {
                inicios.push_back({k, q, f(k)});
            }
        }
    }

    // Refinement: every start to its end, each worker slicing with its own tables.
    std::vector<Refinado> refinados(inicios.size());
    bool refinado = false;
    if (completo) {
        const double hx = caja.nx > 1 ? (caja.x1 - caja.x0) / (caja.nx - 1) : std::max(1.0, (caja.x1 - caja.x0) / 4);
        const double hy = caja.ny > 1 ? (caja.y1 - caja.y0) / (caja.ny - 1) : std::max(1.0, (caja.y1 - caja.y0) / 4);
        for (std::size_t s = 0; s < inicios.size(); ++s) {
            const Inicio& in = inicios[s];
            const int i = static_cast<int>(in.celda % caja.nx);
            const int j = static_cast<int>(in.celda / caja.nx);
            refinados[s] = iniciarRefinado(static_cast<float>(caja.x(i)), static_cast<float>(caja.y(j)),
                                           p0 + in.q, in.F, hx, hy);
        }
        // The lowest starts first, in full; then the others, each left once it cannot come
        // near the best of those. The level depends on the first starts alone, so the result
        // does not depend on the threads.
        std::vector<std::size_t> orden(inicios.size());
        for (std::size_t s = 0; s < orden.size(); ++s) {
            orden[s] = s;
        }
        std::stable_sort(orden.begin(), orden.end(),
                         [&inicios](std::size_t a, std::size_t b) { return inicios[a].F < inicios[b].F; });
        const std::size_t primeros = std::min(kPrimerosInicios, orden.size());
        std::vector<char> listo(inicios.size(), 0);
        bool todo = Repartir<ContextoCirculo>(
            e, static_cast<long>(primeros), hilos,
            [&](long k, ContextoCirculo& x) {
                const std::size_t s = orden[static_cast<std::size_t>(k)];
                refinar(x, refinados[s], oc);
                listo[s] = 1;
            },
            op.alAvanzar, hechos, total);
        float mejorPrimero = kSinFactor;
        for (std::size_t k = 0; k < primeros; ++k) {
            mejorPrimero = std::min({mejorPrimero, refinados[orden[k]].F, inicios[orden[k]].F});
        }
        const auto umbral = static_cast<float>(static_cast<double>(mejorPrimero) * (1.0 + kMargenPoda));
        if (todo && primeros < orden.size()) {
            todo = Repartir<ContextoCirculo>(
                e, static_cast<long>(orden.size() - primeros), hilos,
                [&](long k, ContextoCirculo& x) {
                    const std::size_t s = orden[primeros + static_cast<std::size_t>(k)];
                    refinar(x, refinados[s], oc, umbral, mejorPrimero);
                    listo[s] = 1;
                },
                op.alAvanzar, hechos, total);
        }
        refinado = todo;
        for (std::size_t s = 0; s < inicios.size(); ++s) {
            if (listo[s]) {
                suma.sumar(refinados[s].c);
            } else {
                refinados[s] = Refinado{};
            }
        }
    }

    // The minimum: the grid's (its starts) and the refined ones, in index order.
    Refinado mejor;
    for (const Inicio& in : inicios) {
        if (in.F < mejor.F) {
            mejor.F = in.F;
            mejor.xc = static_cast<float>(caja.x(static_cast<int>(in.celda % caja.nx)));
            mejor.yc = static_cast<float>(caja.y(static_cast<int>(in.celda / caja.nx)));
            mejor.pp = p0 + in.q;
        }
    }
    for (const Refinado& r : refinados) {
        if (r.F < mejor.F) {
            mejor.F = r.F;
            mejor.xc = r.xc;
            mejor.yc = r.yc;
            mejor.pp = r.pp;
        }
    }
    res.intentadas = suma.intentadas;
    res.omitidas = suma.omitidas;
    res.noConvergentes = suma.noConvergentes;
    res.hallado = std::isfinite(mejor.F);
    if (res.hallado) {
        res.F = mejor.F;
        res.circulo.Xc = mejor.xc;
        res.circulo.Yc = mejor.yc;
        res.circulo.PrimerPunto = static_cast<std::int16_t>(mejor.pp);
        Estudio c = e;
        c.circulo = res.circulo;
        res.radio = std::sqrt(RadioCuadrado(c));
    }
    // The lowest distinct circles: refined ones first (they win ties), then the grid's.
    {
        std::vector<SuperficieMenor> todas;
        auto anadir = [&](float F, float xc, float yc, int pp) {
            if (!std::isfinite(F)) {
                return;
            }
            SuperficieMenor m;
            m.F = F;
            m.circulo.Xc = xc;
            m.circulo.Yc = yc;
            m.circulo.PrimerPunto = static_cast<std::int16_t>(pp);
            todas.push_back(m);
        };
        for (const Refinado& r : refinados) {
            anadir(r.F, r.xc, r.yc, r.pp);
        }
        for (long k = 0; k < celdas; ++k) {
            if (!hecha[static_cast<std::size_t>(k)]) {
                continue;
            }
            for (int q = 0; q < np; ++q) {
                anadir(factores[static_cast<std::size_t>(k * np + q)], static_cast<float>(caja.x(static_cast<int>(k % caja.nx))),
                       static_cast<float>(caja.y(static_cast<int>(k / caja.nx))), p0 + q);
            }
        }
        std::stable_sort(todas.begin(), todas.end(),
                         [](const SuperficieMenor& a, const SuperficieMenor& b) { return a.F < b.F; });
        for (const SuperficieMenor& m : todas) {
            if (res.menores.size() >= static_cast<std::size_t>(kMenores)) {
                break;
            }
            const bool repetida = std::any_of(res.menores.begin(), res.menores.end(), [&](const SuperficieMenor& o) {
                return o.circulo.Xc == m.circulo.Xc && o.circulo.Yc == m.circulo.Yc &&
                       o.circulo.PrimerPunto == m.circulo.PrimerPunto;
            });
            if (!repetida) {
                res.menores.push_back(m);
            }
        }
    }
    if (!completo || !refinado) {
        res.estado = Estado::Cancelado;
    } else if (res.hallado) {
        res.estado = Estado::Convergido;
    } else {
        res.estado = Estado::SuperficieInvalida;
        res.mensaje = Mensaje::NoCortaTerreno;
    }
    return terminar();
}


namespace {

// Trial polyline: ends at abscissas xL and xR on the ground, inner vertices evenly spaced
// between them at the given elevations.
struct Forma {
    double xL = 0.0;
    double xR = 0.0;
    std::vector<double> y;  // inner vertices
};

std::vector<Punto> puntosDe(const Estudio& e, const Forma& f) {
    const int n = static_cast<int>(f.y.size()) + 2;
    std::vector<Punto> p;
    p.reserve(static_cast<std::size_t>(n));
    p.push_back({static_cast<float>(f.xL), static_cast<float>(CotaTerreno(e, f.xL))});
    for (int k = 1; k + 1 < n; ++k) {
        const double x = f.xL + (f.xR - f.xL) * k / (n - 1);
        p.push_back({static_cast<float>(x), static_cast<float>(f.y[static_cast<std::size_t>(k - 1)])});
    }
    p.push_back({static_cast<float>(f.xR), static_cast<float>(CotaTerreno(e, f.xR))});
    return p;
}

struct Rangos {
    double a0, a1, b0, b1;
};

// How far under an interface the flat bottom of a block start runs [m].
constexpr double kBajoInterface = 0.05;

// Least ratio of a candidate's factor to complete equilibrium's on the same slices.
constexpr double kAcuerdoBusqueda = 0.95;

// `umbral`: a factor not below it is of no use to the caller, which only looks for lower ones;
// such a polyline is not checked against complete equilibrium, and its factor is returned as it is.
float poligonal(Estudio& l, const Forma& f, const Rangos& r, Metodo metodo, const OpcionesCalculo& oc,
                Contadores& c, float umbral = std::numeric_limits<float>::infinity()) {
    if (f.xL < r.a0 || f.xL > r.a1 || f.xR < r.b0 || f.xR > r.b1 || !(f.xL < f.xR)) {
        return kSinFactor;
    }
    std::vector<Punto> p = puntosDe(l, f);
    if (!PoligonalAdmisible(l, p)) {
        return kSinFactor;  // not a mechanism: not an analysis either
    }
    l.superficies[0].linea.p = std::move(p);
    if (metodo != Metodo::Propio) {
        const ResultadoMetodo rm = CalcularFSMetodo(l, Programa::Janbu, metodo, oc);
        return clasificar(rm.estado, rm.F, c);
    }
    // A candidate must agree with complete equilibrium more closely than a single surface does,
    // so that the minimum does not sit on the threshold; one that nothing verifies is never the
    // minimum.
    OpcionesCalculo estricta = oc;
    estricta.admisibleMinimo = kAcuerdoBusqueda;
    estricta.comprobarJanbu = false;
    ResultadoJanbu rj = CalcularFSJanbu(l, estricta);
    if (rj.convergido() && !(rj.F < umbral)) {
        ++c.intentadas;
        return rj.F;
    }
    if (rj.convergido()) {
        ComprobarJanbu(l, estricta, rj);
    }
    if (rj.convergido() &&
        std::find(rj.avisos.begin(), rj.avisos.end(), Aviso::SinVerificar) != rj.avisos.end()) {
        ++c.intentadas;
        ++c.sinVerificar;
        return kSinFactor;
    }
    return clasificar(rj.estado, rj.F, c);
}

struct RefinadoPoligonal {
    float F = kSinFactor;
    Forma f;
    Contadores c;
};

// Moves one variable at a time (left end, right end, then each inner vertex) by plus and minus
// its step, keeping every move that lowers the factor; when a whole sweep lowers nothing the
// steps halve. Stops as the circle refinement does.
RefinadoPoligonal refinarPoligonal(Estudio& l, const Forma& inicio, float F, const Rangos& rg,
                                   double hx, double hy, Metodo metodo, const OpcionesCalculo& oc) {
    RefinadoPoligonal r;
    r.f = inicio;
    r.F = F;
    PasoPatron paso{hx, hy, F};
    const std::size_t nv = r.f.y.size() + 2;
    for (int vuelta = 0; vuelta < 400; ++vuelta) {
        bool mejoro = false;
        for (std::size_t v = 0; v < nv; ++v) {
            for (const double signo : {1.0, -1.0}) {
                Forma g = r.f;
                if (v == 0) {
                    g.xL += signo * paso.hx;
                } else if (v == 1) {
                    g.xR += signo * paso.hx;
                } else {
                    g.y[v - 2] += signo * paso.hy;
                }
                const float f = poligonal(l, g, rg, metodo, oc, r.c, r.F);
                if (f < r.F) {
                    r.F = f;
                    r.f = std::move(g);
                    mejoro = true;
                    break;
                }
            }
        }
        if (mejoro) {
            continue;
        }
        if (!paso.reducir(r.F, oc.epsilon)) {
            break;
        }
    }
    return r;
}

}  // namespace

void RangosPorDefecto(const Estudio& e, double& entradaDesde, double& entradaHasta,
                      double& salidaDesde, double& salidaHasta) {
    entradaDesde = entradaHasta = salidaDesde = salidaHasta = 0.0;
    if (e.superficie.n() == 0) {
        return;
    }
    float xmin = e.superficie.p[0].X;
    float xmax = xmin;
    for (const Punto& p : e.superficie.p) {
        xmin = std::min(xmin, p.X);
        xmax = std::max(xmax, p.X);
    }
    const double medio = 0.5 * (static_cast<double>(xmin) + xmax);
    entradaDesde = xmin;
    entradaHasta = medio;
    salidaDesde = medio;
    salidaHasta = xmax;
}

// Largest turn of the base at one vertex: sharper kinks are no sliding mechanism of one body
// and the interslice iteration is not trustworthy on them.
constexpr double kGiroMaximo = 20.0 * kGrado;

bool PoligonalAdmisible(const Estudio& e, const std::vector<Punto>& p) {
    if (p.size() < 2) {
        return false;
    }
    // Base inclination limits of the Rankine wedges: 45° + φ/2 where the mass moves down its
    // base (active), 45° - φ/2 where it rises out at the toe (passive), with the widest φ bounds.
    double phiMin = 90.0;
    double phiMax = 0.0;
    for (const Suelo& s : e.suelos) {
        if (!s.SinPropiedades()) {
            phiMin = std::min(phiMin, static_cast<double>(s.AnguloFriccion));
            phiMax = std::max(phiMax, static_cast<double>(s.AnguloFriccion));
        }
    }
    if (phiMin > phiMax) {
        phiMin = phiMax = 0.0;
    }
    const double activo = std::tan((45.0 + 0.5 * phiMax) * kGrado);
    const double pasivo = std::tan((45.0 - 0.5 * phiMin) * kGrado);
    // The mass moves towards the lower end.
    const bool haciaIzquierda = p.back().Y >= p.front().Y;
    double pendiente = -std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k + 1 < p.size(); ++k) {
        const double dx = static_cast<double>(p[k + 1].X) - p[k].X;
        if (!(dx > 0.0)) {
            return false;
        }
        const double m = (static_cast<double>(p[k + 1].Y) - p[k].Y) / dx;
        if (m < pendiente - 1e-9) {
            return false;
        }
        if (k > 0 && std::atan(m) - std::atan(pendiente) > kGiroMaximo) {
            return false;
        }
        const double subida = haciaIzquierda ? m : -m;  // positive: down towards the movement
        if (subida > activo || -subida > pasivo) {
            return false;
        }
        pendiente = m;
        if (k > 0 && !(static_cast<double>(p[k].Y) < CotaTerreno(e, p[k].X))) {
            return false;
        }
    }
    return true;
}

ResultadoBusqueda BuscarPoligonalCritica(const Estudio& e, const OpcionesBusqueda& op) {
    const auto inicio = Reloj::now();
    ResultadoBusqueda res;
    auto terminar = [&]() {
        res.segundos = std::chrono::duration<double>(Reloj::now() - inicio).count();
        return res;
    };
    res.mensaje = ComprobarAnalizable(e);
    if (res.mensaje != Mensaje::Ninguno) {
        res.estado = Estado::FaltanDatos;
        return terminar();
    }
    Rangos rg{};
    if (op.rangosDados) {
        rg = Rangos{std::min(op.entradaDesde, op.entradaHasta), std::max(op.entradaDesde, op.entradaHasta),
                    std::min(op.salidaDesde, op.salidaHasta), std::max(op.salidaDesde, op.salidaHasta)};
    } else {
        RangosPorDefecto(e, rg.a0, rg.a1, rg.b0, rg.b1);
    }
    const int vertices = std::clamp(op.vertices, 3, kMaxPuntos);
    const int interiores = vertices - 2;
    const OpcionesCalculo oc = opcionesAnalisis(op);
    const int hilos = numeroHilos(op.hilos);

    // Starts: ends at five places in each range, a bowl of five depths below the chord.
    constexpr int kLugares = 5;
    constexpr int kHondos = 5;
    std::vector<Forma> formas;
    for (int a = 0; a < kLugares; ++a) {
        for (int b = 0; b < kLugares; ++b) {
            const double xL = rg.a0 + (rg.a1 - rg.a0) * a / (kLugares - 1);
            const double xR = rg.b0 + (rg.b1 - rg.b0) * b / (kLugares - 1);
            if (!(xL < xR)) {
                continue;
            }
            const double yL = CotaTerreno(e, xL);
            const double yR = CotaTerreno(e, xR);
            const double largo = std::hypot(xR - xL, yR - yL);
            for (int h = 1; h <= kHondos; ++h) {
                Forma f;
                f.xL = xL;
                f.xR = xR;
                const double hondo = largo * 0.08 * h;
                for (int k = 1; k <= interiores; ++k) {
                    const double t = static_cast<double>(k) / (vertices - 1);
                    f.y.push_back(yL + (yR - yL) * t - hondo * 4.0 * t * (1.0 - t));
                }
                // The same bowl with its bottom held just under each interface it crosses: a
                // block sliding on a weaker layer, which a smooth bowl never follows.
                for (const InterfaceSuelo& capa : e.interfaces) {
                    Forma bloque = f;
                    bool cruza = false;
                    for (int k = 1; k <= interiores; ++k) {
                        const double x = xL + (xR - xL) * k / (vertices - 1);
                        double yc = 0.0;
                        if (!CotaLinea(capa.linea, x, 0.0, yc)) {
                            continue;
                        }
                        double& y = bloque.y[static_cast<std::size_t>(k - 1)];
                        if (y < yc - kBajoInterface) {
                            y = yc - kBajoInterface;
                            cruza = true;
                        }
                    }
                    if (cruza) {
                        formas.push_back(std::move(bloque));
                    }
                }
                formas.push_back(std::move(f));
            }
        }
    }
    const long nf = static_cast<long>(formas.size());
    std::vector<float> factores(formas.size(), kSinFactor);
    std::vector<Contadores> cuentas(formas.size());
    std::vector<char> hecha(formas.size(), 0);
    std::atomic<long> hechos{0};
    const bool completo = Repartir(
        e, nf, hilos,
        [&](long k, Estudio& l) {
            const auto i = static_cast<std::size_t>(k);
            factores[i] = poligonal(l, formas[i], rg, op.metodo, oc, cuentas[i]);
            hecha[i] = 1;
            hechos.fetch_add(1, std::memory_order_relaxed);
        },
        op.alAvanzar, hechos, nf);
    Contadores suma;
    std::vector<std::size_t> orden;
    for (std::size_t i = 0; i < formas.size(); ++i) {
        if (hecha[i]) {
            suma.sumar(cuentas[i]);
            if (std::isfinite(factores[i])) {
                orden.push_back(i);
            }
        }
    }
    std::stable_sort(orden.begin(), orden.end(),
                     [&](std::size_t a, std::size_t b) { return factores[a] < factores[b]; });
    orden.resize(std::min(orden.size(), static_cast<std::size_t>(std::max(1, op.inicios))));

    std::vector<RefinadoPoligonal> refinados(orden.size());
    bool refinado = false;
    if (completo && !orden.empty()) {
        const double ancho = std::max(rg.b1, rg.a1) - std::min(rg.a0, rg.b0);
        const double hx = std::max({(rg.a1 - rg.a0) / 8, (rg.b1 - rg.b0) / 8, 0.01 * ancho});
        const double hy = std::max(0.02 * ancho, 0.01);
        std::vector<char> listo(orden.size(), 0);
        refinado = Repartir(
            e, static_cast<long>(orden.size()), hilos,
            [&](long s, Estudio& l) {
                const auto i = static_cast<std::size_t>(s);
                refinados[i] = refinarPoligonal(l, formas[orden[i]], factores[orden[i]], rg, hx, hy,
                                                op.metodo, oc);
                listo[i] = 1;
            },
            op.alAvanzar, hechos, nf);
        for (std::size_t i = 0; i < orden.size(); ++i) {
            if (listo[i]) {
                suma.sumar(refinados[i].c);
            } else {
                refinados[i] = RefinadoPoligonal{};
            }
        }
    } else if (completo) {
        refinado = true;
    }
    RefinadoPoligonal mejor;
    for (const std::size_t i : orden) {
        if (factores[i] < mejor.F) {
            mejor.F = factores[i];
            mejor.f = formas[i];
        }
    }
    for (const RefinadoPoligonal& r : refinados) {
        if (r.F < mejor.F) {
            mejor.F = r.F;
            mejor.f = r.f;
        }
    }
    res.intentadas = suma.intentadas;
    res.omitidas = suma.omitidas;
    res.noConvergentes = suma.noConvergentes;
    res.noAdmisibles = suma.noAdmisibles;
    res.sinVerificar = suma.sinVerificar;
    res.metodo = op.metodo;
    res.hallado = std::isfinite(mejor.F);
    if (res.hallado) {
        res.F = mejor.F;
        res.poligonal.p = puntosDe(e, mejor.f);
        // The checks that make the minimum believable: both complete-equilibrium methods on it.
        Estudio l = e;
        l.superficies[0].linea = res.poligonal;
        for (const Metodo m : {Metodo::Spencer, Metodo::MorgensternPrice}) {
            const ResultadoMetodo rm = CalcularFSMetodo(l, Programa::Janbu, m, oc);
            if (rm.convergido()) {
                (m == Metodo::Spencer ? res.spencer : res.mp) = rm.F;
            }
        }
    }
    // The lowest distinct polylines: refined ones first (they win ties), then the trials'.
    {
        std::vector<std::pair<float, const Forma*>> todas;
        for (const RefinadoPoligonal& r : refinados) {
            if (std::isfinite(r.F)) {
                todas.emplace_back(r.F, &r.f);
            }
        }
        for (std::size_t i = 0; i < formas.size(); ++i) {
            if (hecha[i] && std::isfinite(factores[i])) {
                todas.emplace_back(factores[i], &formas[i]);
            }
        }
        std::stable_sort(todas.begin(), todas.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [F, f] : todas) {
            if (res.menores.size() >= static_cast<std::size_t>(kMenores)) {
                break;
            }
            SuperficieMenor m;
            m.F = F;
            m.poligonal.p = puntosDe(e, *f);
            const bool repetida = std::any_of(res.menores.begin(), res.menores.end(),
                                              [&](const SuperficieMenor& o) { return o.poligonal.p == m.poligonal.p; });
            if (!repetida) {
                res.menores.push_back(std::move(m));
            }
        }
    }
    if (!completo || !refinado) {
        res.estado = Estado::Cancelado;
    } else if (res.hallado) {
        res.estado = Estado::Convergido;
    } else {
        res.estado = Estado::SuperficieInvalida;
        res.mensaje = Mensaje::NoCortaTerreno;
    }
    return terminar();
}

}  // namespace talud
