// Critical-surface search. Every trial is a full "Factor de Seguridad" run on a private copy of
// the study; the work is shared among threads by index and every result lands in its own slot,
// so the reduction (in index order, ties to the lower index) never depends on the threads.
#include "analysis/busqueda.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "analysis/bishop.h"
#include "analysis/comprobaciones.h"
#include "analysis/janbu.h"
#include "analysis/opciones.h"
#include "geometry/geometria.h"

namespace talud {

namespace {

using Reloj = std::chrono::steady_clock;
constexpr float kSinFactor = std::numeric_limits<float>::infinity();

struct Contadores {
    long intentadas = 0;
    long omitidas = 0;
    long noConvergentes = 0;
    void sumar(const Contadores& o) {
        intentadas += o.intentadas;
        omitidas += o.omitidas;
        noConvergentes += o.noConvergentes;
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
// study. The caller's progress callback is called from this thread; when it returns false the
// tasks not yet started are left undone. Returns false when stopped.
template <class Tarea>
bool Repartir(const Estudio& e, long n, int hilos, const Tarea& tarea,
              const std::function<bool(long, long)>& avance, const std::atomic<long>& hechos,
              long total) {
    std::atomic<long> siguiente{0};
    std::atomic<bool> parar{false};
    std::atomic<int> activos{0};
    auto trabajar = [&]() {
        Estudio copia = e;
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
    } else {
        ++c.omitidas;
    }
    return kSinFactor;
}

float circulo(Estudio& l, float xc, float yc, int pp, const OpcionesCalculo& oc, Contadores& c) {
    l.circulo.Xc = xc;
    l.circulo.Yc = yc;
    l.circulo.PrimerPunto = static_cast<std::int16_t>(pp);
    const ResultadoBishop r = CalcularFSBishop(l, oc);
    return clasificar(r.estado, r.F, c);
}

struct Refinado {
    float F = kSinFactor;
    float xc = 0.0F;
    float yc = 0.0F;
    int pp = 0;
    Contadores c;
};

// Pattern search on the centre for one first point: the eight neighbours at the current step,
// a move to the best one that is lower, else the step halves; it ends once four halvings are
// done and a whole step size lowered the factor by less than the closing tolerance, or the
// step falls below a millimetre.
Refinado refinar(Estudio& l, float xc, float yc, int pp, float F, double hx, double hy,
                 const OpcionesCalculo& oc) {
    Refinado r;
    r.F = F;
    r.xc = xc;
    r.yc = yc;
    r.pp = pp;
    static constexpr int kDir[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    float alInicioDelPaso = F;
    int mitades = 0;
    for (int vuelta = 0; vuelta < 2000; ++vuelta) {
        float mejorF = r.F;
        float mx = r.xc;
        float my = r.yc;
        for (const auto& d : kDir) {
            const auto x = static_cast<float>(r.xc + d[0] * hx);
            const auto y = static_cast<float>(r.yc + d[1] * hy);
            if (x == r.xc && y == r.yc) {
                continue;
            }
            const float f = circulo(l, x, y, pp, oc, r.c);
            if (f < mejorF) {
                mejorF = f;
                mx = x;
                my = y;
            }
        }
        if (mejorF < r.F) {
            r.F = mejorF;
            r.xc = mx;
            r.yc = my;
            continue;
        }
        ++mitades;
        const bool poco = static_cast<double>(alInicioDelPaso - r.F) < oc.epsilon;
        alInicioDelPaso = r.F;
        hx *= 0.5;
        hy *= 0.5;
        if ((mitades >= 4 && poco) || (hx < 1e-3 && hy < 1e-3)) {
            break;
        }
    }
    return r;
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
    res.mensaje = ComprobarEjesSuperficieAncho(e);
    std::string nombre;
    if (res.mensaje == Mensaje::Ninguno &&
        SueloSinPropiedades(e, e.suelos.empty() ? std::string() : e.suelos[0].Nombre, nombre)) {
        res.mensaje = Mensaje::SinPropiedades;
    }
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
    const bool completo = Repartir(
        e, celdas, hilos,
        [&](long k, Estudio& l) {
            const int i = static_cast<int>(k % caja.nx);
            const int j = static_cast<int>(k / caja.nx);
            const auto xc = static_cast<float>(caja.x(i));
            const auto yc = static_cast<float>(caja.y(j));
            Contadores c;
            for (int q = 0; q < np; ++q) {
                factores[static_cast<std::size_t>(k * np + q)] = circulo(l, xc, yc, p0 + q, oc, c);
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

    std::vector<Refinado> refinados(inicios.size());
    bool refinado = false;
    if (completo) {
        const double hx = caja.nx > 1 ? (caja.x1 - caja.x0) / (caja.nx - 1) : std::max(1.0, (caja.x1 - caja.x0) / 4);
        const double hy = caja.ny > 1 ? (caja.y1 - caja.y0) / (caja.ny - 1) : std::max(1.0, (caja.y1 - caja.y0) / 4);
        std::vector<char> listo(inicios.size(), 0);
        const bool todo = Repartir(
            e, static_cast<long>(inicios.size()), hilos,
            [&](long s, Estudio& l) {
                const Inicio& in = inicios[static_cast<std::size_t>(s)];
                const int i = static_cast<int>(in.celda % caja.nx);
                const int j = static_cast<int>(in.celda / caja.nx);
                refinados[static_cast<std::size_t>(s)] =
                    refinar(l, static_cast<float>(caja.x(i)), static_cast<float>(caja.y(j)), p0 + in.q, in.F,
                            hx, hy, oc);
                listo[static_cast<std::size_t>(s)] = 1;
            },
            op.alAvanzar, hechos, total);
        refinado = todo;
        for (std::size_t s = 0; s < inicios.size(); ++s) {
            if (listo[s]) {
                suma.sumar(refinados[s].c);
            }
        }
        if (!todo) {
            for (std::size_t s = 0; s < inicios.size(); ++s) {
                if (!listo[s]) {
                    refinados[s] = Refinado{};
                }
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
