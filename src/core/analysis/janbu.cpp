// Janbu's generalised procedure of slices on a polyline failure surface: ground crossings,
// division abscissas, straight-based slices with their forces, and the iteration of the factor
// of safety together with the interslice shear forces and a fixed line of thrust.
#include "analysis/janbu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>

#include "analysis/comprobaciones.h"
#include "analysis/metodos.h"
#include "geometry/geometria.h"

namespace talud {

namespace {

constexpr double kPesoAgua = 1.0;             // unit weight of pore water [T/m3]
constexpr int kMaxPasadasInternas = 10000;    // an inner loop that neither settles nor grows
constexpr double kMaxFloat = static_cast<double>(std::numeric_limits<float>::max());

const Polilinea& LineaFalla(const Estudio& e) {
    static const Polilinea vacia;
    return e.superficies.empty() ? vacia : e.superficies.front().linea;
}

const Punto& Pt(const Polilinea& l, int i) { return l.p[static_cast<std::size_t>(i)]; }

bool Finito(double v) { return std::isfinite(v); }

// Crossings of every segment of `a` with every segment of `b`, `a` in the outer loop. With a
// tolerance, an end point within it of the other segment's line lies on that line.
template <typename Fn>
void Cortes(const Polilinea& a, const Polilinea& b, Fn&& alCortar, double tolerancia = 0.0) {
    for (int i = 0; i + 1 < a.n(); ++i) {
        const Punto& p1 = Pt(a, i);
        const Punto& p2 = Pt(a, i + 1);
        for (int j = 0; j + 1 < b.n(); ++j) {
            const Punto& p3 = Pt(b, j);
            const Punto& p4 = Pt(b, j + 1);
            double x = p1.X;
            double y = p1.Y;
            const bool corta =
                tolerancia > 0.0
                    ? InterseccionSegmentosTolerante(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X,
                                                     p4.Y, tolerancia, x, y)
                    : InterseccionSegmentos(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y, x, y);
            if (corta) {
                alCortar(x, y);
            }
        }
    }
}

}  // namespace

ExtremosFalla ExtremosSuperficieFalla(const Estudio& e) {
    ExtremosFalla r;
    int cuenta = 0;
    // An end typed on a ground segment lies on it within the merge tolerance, whatever the
    // rounding of its coordinates; a crossing through a vertex shared by two segments is found
    // twice and counts once.
    const Polilinea& f = LineaFalla(e);
    const Polilinea& s = e.superficie;
    auto alCortar = [&](double x, double y) {
        if (cuenta >= 1 && std::fabs(x - r.X1) <= kToleranciaAbscisa &&
            std::fabs(y - r.Y1) <= kToleranciaAbscisa) {
            return;
        }
        if (cuenta >= 2 && std::fabs(x - r.X2) <= kToleranciaAbscisa &&
            std::fabs(y - r.Y2) <= kToleranciaAbscisa) {
            return;
        }
        ++cuenta;
        if (cuenta == 1) {
            r.X1 = x;
            r.Y1 = y;
        } else if (cuenta == 2) {
            r.X2 = x;
            r.Y2 = y;
        }
    };
    Cortes(f, s, alCortar, kToleranciaAbscisa);
    r.valido = cuenta == 2;
    return r;
}

double CotaSuperficieFalla(const Estudio& e, double x) {
    double y = 0.0;
    return CotaLinea(LineaFalla(e), x, y) ? static_cast<float>(y) : 0.0;
}

Mensaje VerificarSentido(const Estudio& e, Programa prog, std::string& nombre) {
    auto alReves = [](const Polilinea& l) {
        return l.n() >= 2 && static_cast<double>(l.p.back().X) - l.p.front().X < 0.0;
    };
    nombre.clear();
    if (alReves(e.superficie)) {
        return Mensaje::SentidoSuperficie;
    }
    for (const InterfaceSuelo& i : e.interfaces) {
        if (alReves(i.linea)) {
            nombre = i.Nombre;
            return Mensaje::SentidoInterface;
        }
    }
    if (alReves(e.nivelFreatico)) {
        return Mensaje::SentidoFreatico;
    }
    if (prog == Programa::Janbu && alReves(LineaFalla(e))) {
        return Mensaje::SentidoSuperficieFalla;
    }
    return Mensaje::Ninguno;
}

void CalcularDovelasJanbu(const Estudio& e, ResultadoJanbu& r) {
    r.secciones.clear();
    r.dovelas.clear();
    r.xOrilla = 0.0;
    if (!r.extremos.valido) {
        r.extremos = ExtremosSuperficieFalla(e);
    }
    if (!r.extremos.valido) {
        return;
    }
    const Polilinea& f = LineaFalla(e);
    const double lo = std::min(r.extremos.X1, r.extremos.X2);
    const double hi = std::max(r.extremos.X1, r.extremos.X2);
    auto dentro = [lo, hi](double x) { return lo < x && x < hi; };
    auto sobreBase = [&](double x, double y) {
        return dentro(x) && y > CotaSuperficieFalla(e, x);
    };

    // Division abscissas: every x at which something changes along the surface.
    std::vector<double> xs{r.extremos.X1, r.extremos.X2};
    auto agregar = [&xs](double x, double) { xs.push_back(x); };
    for (const Punto& p : f.p) {
        if (dentro(p.X)) {
            xs.push_back(p.X);
        }
    }
    for (int i = 0; i + 1 < e.superficie.n(); ++i) {
        if (dentro(Pt(e.superficie, i).X)) {
            xs.push_back(Pt(e.superficie, i).X);
        }
    }
    for (const Punto& p : e.nivelFreatico.p) {
        if (sobreBase(p.X, p.Y)) {
            xs.push_back(p.X);
        }
    }
    Cortes(f, e.nivelFreatico, agregar);
    for (const InterfaceSuelo& in : e.interfaces) {
        for (const Punto& p : in.linea.p) {
            if (sobreBase(p.X, p.Y)) {
                xs.push_back(p.X);
            }
        }
    }
    for (int i = 0; i + 1 < f.n(); ++i) {
        Polilinea tramo;
        tramo.p = {Pt(f, i), Pt(f, i + 1)};
        for (const InterfaceSuelo& in : e.interfaces) {
            Cortes(tramo, in.linea, agregar);
        }
    }
    const double T = e.geotextil.TensionUltima;
    std::vector<CapaActiva> capas;
    if (T > 0.0) {
        capas = CapasActivas(e);
    }
    for (const CapaActiva& c : capas) {
        const double x0 = c.X0;
        const double x1 = static_cast<double>(c.X0) + c.L;
        if (sobreBase(x0, c.Y)) {
            xs.push_back(x0);
        }
        if (sobreBase(x1, c.Y)) {
            xs.push_back(x1);
        }
        Polilinea capa;
        capa.p = {Punto{c.X0, c.Y}, Punto{c.X0 + c.L, c.Y}};
        Cortes(capa, f, agregar);
    }
    double xS = 0.0;
    double yS = 0.0;
    if (OrillaEmbalse(e, xS, yS) && lo <= xS && xS <= hi) {
        xs.push_back(xS);
        r.xOrilla = xS;
    }
    // Crossings beyond the ground crossings lie outside the sliding mass.
    std::erase_if(xs, [lo, hi](double x) { return !Finito(x) || x < lo || x > hi; });
    OrdenarAbscisas(xs);

    // Sections with straight bases between consecutive abscissas.
    auto cotaTerreno = [&e](double x) { return CotaTerrenoCorte(e, x); };
    PropiedadesEnOrden propiedades(e);
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        Seccion s;
        s.x1 = xs[i];
        s.x2 = xs[i + 1];
        if (!(s.x2 > s.x1)) {
            continue;
        }
        auto punto = [](double x, double y) {
            return Punto{static_cast<float>(x), static_cast<float>(y)};
        };
        s.esquinas = {punto(s.x1, cotaTerreno(s.x1)), punto(s.x2, cotaTerreno(s.x2)),
                      punto(s.x2, CotaSuperficieFalla(e, s.x2)),
                      punto(s.x1, CotaSuperficieFalla(e, s.x1))};
        propiedades(e, s);
        r.secciones.push_back(s);
    }

    // Slices: the quantities that do not depend on the factor.
    const double ancho = e.anchoDovela;
    const double kh = e.aceleracionHorizontal / 100.0;
    std::vector<double> momentos;
    int numero = 0;
    for (std::size_t si = 0; si < r.secciones.size(); ++si) {
        const Seccion& s = r.secciones[si];
        const double W = s.x2 - s.x1;
        const int n = NumeroDovelas(W, ancho);
        const double b = W / n;
        const double gL = s.esquinas[0].Y;
        const double gR = s.esquinas[1].Y;
        const double bR = s.esquinas[2].Y;
        const double bL = s.esquinas[3].Y;
        const double dg = (gR - gL) / n;
        const double db = (bR - bL) / n;
        const double gamma = Finito(s.gamma) ? s.gamma : 0.0;
        for (int k = 1; k <= n; ++k) {
            DovelaJanbu d;
            d.seccion = static_cast<int>(si) + 1;
            d.k = k;
            d.numero = ++numero;
            // Neighbouring slices share one abscissa, and the last ends on the section's end.
            d.xl = k == 1 ? s.x1 : s.x1 + b * (k - 1);
            d.xr = k == n ? s.x2 : s.x1 + b * k;
            d.b = b;
            d.gl = gL + dg * (k - 1);
            d.gr = d.gl + dg;
            d.bl = bL + db * (k - 1);
            d.br = d.bl + db;
            const double bm = bL + db * (k - 0.5);
            d.h = (gL + dg * (k - 0.5)) - bm;
            d.tanA = db / b;
            d.ht = std::fabs(d.gr - d.br) / 3.0;
            const double tl = d.bl + std::fabs(d.gl - d.bl) / 3.0;
            d.tanAt = (d.br + d.ht - tl) / b;
            d.gamma = gamma;
            d.c = s.c;
            d.phi = s.phi;
            d.tanPhi = std::tan(s.phi * kGrado);

            // Pore pressure from the water table at mid-width, not capped at the ground.
            double w = 0.0;
            if (CotaLinea(e.nivelFreatico, (d.xl + d.xr) / 2.0, w)) {
                d.u = kPesoAgua * std::max(0.0, w - bm);
            }
            d.rw = d.h > 0.0 ? d.u / (kPesoAgua * d.h) : 0.0;

            // Reservoir water on the top, split into its vertical and horizontal parts.
            const AguaEmbalse agua = EmpujeEmbalse(e, d.xl, d.gl, d.xr, d.gr, r.xOrilla);
            double Pv = 0.0;
            double Ph = 0.0;
            if (agua.P != 0.0 && agua.Lt > 0.0) {
                Pv = agua.P * b / agua.Lt;
                Ph = agua.P * (d.gr - d.gl) / agua.Lt;
            }
            double faja = 0.0;
            const double carga = CargaVerticalEn(e, d.xl, d.xr, &faja);
            d.cargaFaja = faja;
            d.p = gamma * d.h + (carga + Pv) / b;
            if (s.sueloArriba >= 0) {
                // The base runs along an interface: the weaker of the soils above and below it
                // at this slice's effective normal stress.
                const Suelo& otro = e.suelos[static_cast<std::size_t>(s.sueloArriba)];
                const double tanOtro = std::tan(otro.AnguloFriccion * kGrado);
                const double sigma = d.p - d.u;
                if (otro.Cohesion + sigma * tanOtro < d.c + sigma * d.tanPhi) {
                    d.c = otro.Cohesion;
                    d.phi = otro.AnguloFriccion;
                    d.tanPhi = tanOtro;
                }
            }

            // Horizontal force, positive towards the toe (-x): what drives adds, what holds
            // the mass back subtracts. M is its moment about the base at the right edge.
            double Q = 0.0;
            double M = 0.0;
            for (const CargaHorizontal& c : e.cargasHorizontales) {
                if (d.xl < c.X && c.X <= d.xr && d.br < c.Y && c.Y <= d.gr) {
                    Q -= c.H;
                    M -= (c.Y - d.br) * c.H;
                }
            }
            const double Fs = kh * gamma * d.h * b;
            Q += Fs;
            M += ((d.gr - d.br) / 2.0) * Fs;
            if (Ph != 0.0) {
                const double zm = (d.gl + d.gr + d.bl + d.br) / 4.0;
                Q -= Ph;
                M -= (zm - agua.yp) * Ph;
            }
            d.Q = Q;
            momentos.push_back(M);
            r.dovelas.push_back(d);
        }
    }

    // Each reinforcement layer holds once, on the slice whose base it crosses.
    for (const CapaActiva& c : capas) {
        Polilinea capa;
        capa.p = {Punto{c.X0, c.Y}, Punto{c.X0 + c.L, c.Y}};
        bool aplicada = false;
        Cortes(capa, f, [&](double xc, double) {
            if (aplicada) {
                return;
            }
            const double Y = c.Y;
            DovelaJanbu* elegida = nullptr;
            DovelaJanbu* porAbscisa = nullptr;
            std::size_t indice = 0;
            std::size_t indiceAbscisa = 0;
            for (std::size_t j = 0; j < r.dovelas.size() && elegida == nullptr; ++j) {
                DovelaJanbu& d = r.dovelas[j];
                if (xc < d.xl - kToleranciaAbscisa || xc > d.xr + kToleranciaAbscisa) {
                    continue;
                }
                if (porAbscisa == nullptr) {
                    porAbscisa = &d;
                    indiceAbscisa = j;
                }
                const double tol = kToleranciaAbscisa * (1.0 + std::fabs(d.tanA));
                if (std::min(d.bl, d.br) - tol <= Y && Y <= std::max(d.bl, d.br) + tol) {
                    elegida = &d;
                    indice = j;
                }
            }
            if (elegida == nullptr) {
                elegida = porAbscisa;
                indice = indiceAbscisa;
            }
            if (elegida != nullptr) {
                elegida->Q -= T;
                momentos[indice] -= (Y - elegida->br) * T;
                aplicada = true;
            }
        });
    }

    for (std::size_t j = 0; j < r.dovelas.size(); ++j) {
        DovelaJanbu& d = r.dovelas[j];
        d.zQ = d.Q > 0.0 ? momentos[j] / d.Q : 0.0;
        d.B0 = d.Q + d.p * d.tanA * d.b;
        d.Ap0 = (d.c + (d.p - d.u) * d.tanPhi) * d.b;
    }
}

namespace {

// n-alpha of every slice and A = A'/n at the factor F; the sum of A.
double SumaA(const std::vector<DovelaJanbu>& dv, IteracionJanbu& it, double F) {
    double sA = 0.0;
    for (std::size_t j = 0; j < dv.size(); ++j) {
        const double tA = dv[j].tanA;
        it.n[j] = (1.0 + tA * dv[j].tanPhi / F) / (1.0 + tA * tA);
        it.A[j] = it.Ap[j] / it.n[j];
        sA += it.A[j];
    }
    return sA;
}

// The root of F = ΣA(F)/ΣB among the factors at which every n-alpha is positive, nearest to
// `inicio`, by bracketing and bisection. Successive substitution finds the same root wherever it
// settles; this serves where it does not (a slope of the equation steeper than one at the root).
bool RaizFactor(const std::vector<DovelaJanbu>& dv, IteracionJanbu& it, double sB, double inicio,
                float& F) {
    // Below the largest -tan(alpha) tan(phi) some n-alpha is not positive.
    double fmin = 1e-3;
    for (const DovelaJanbu& d : dv) {
        fmin = std::max(fmin, -d.tanA * d.tanPhi * (1.0 + 1e-9) + 1e-9);
    }
    const double fmax = 1e4;
    if (!(fmin < fmax)) {
        return false;
    }
    auto h = [&](double f) { return f - SumaA(dv, it, f) / sB; };
    constexpr int kPuntos = 400;
    const double razon = std::pow(fmax / fmin, 1.0 / kPuntos);
    double mejor = std::numeric_limits<double>::quiet_NaN();
    double fa = fmin;
    double ha = h(fa);
    for (int k = 1; k <= kPuntos; ++k) {
        const double fb = fa * razon;
        const double hb = h(fb);
        if (Finito(ha) && Finito(hb) && ((ha <= 0.0 && hb >= 0.0) || (ha >= 0.0 && hb <= 0.0))) {
            double lo = fa;
            double hi = fb;
            double hlo = ha;
            for (int i = 0; i < 200 && hi - lo > 1e-12 * hi; ++i) {
                const double med = (lo + hi) / 2.0;
                const double hm = h(med);
                if ((hm <= 0.0) == (hlo <= 0.0)) {
                    lo = med;
                    hlo = hm;
                } else {
                    hi = med;
                }
            }
            const double raiz = (lo + hi) / 2.0;
            if (!Finito(mejor) || std::fabs(raiz - inicio) < std::fabs(mejor - inicio)) {
                mejor = raiz;
            }
        }
        fa = fb;
        ha = hb;
    }
    if (!Finito(mejor)) {
        return false;
    }
    F = static_cast<float>(mejor);
    it.sumaA = SumaA(dv, it, F);
    it.F = F;
    return Finito(it.sumaA);
}

// The inner loop: the factor with the interslice shear held, by successive substitution from
// `F`. Where substitution grows apart, the root is bracketed instead; false (with the status
// written) when there is none or a denominator is zero.
bool FactorConCortantes(const std::vector<DovelaJanbu>& dv, double eps, IteracionJanbu& it,
                        float& F, Estado& estado, Mensaje& mensaje) {
    const std::size_t m = dv.size();
    double sB = 0.0;
    double sAp = 0.0;
    for (std::size_t j = 0; j < m; ++j) {
        it.B[j] = dv[j].B0 + it.dT[j] * dv[j].tanA;
        it.Ap[j] = dv[j].Ap0 + it.dT[j] * dv[j].tanPhi;
        sB += it.B[j];
        sAp += it.Ap[j];
    }
    it.sumaB = sB;
    it.sumaAp = sAp;
    if (!Finito(sB) || !Finito(sAp)) {
        estado = Estado::NoConvergente;
        mensaje = Mensaje::ValorNoFinito;
        return false;
    }
    if (sB == 0.0) {
        estado = Estado::NoConvergente;
        mensaje = Mensaje::SumaMotoraNula;
        return false;
    }
    const double inicio = F;
    double dPrev = 0.0;
    for (int pasada = 0;; ++pasada) {
        const float Fb = F;
        if (Fb == 0.0F) {
            estado = Estado::NoConvergente;
            mensaje = Mensaje::DenominadorNulo;
            return false;
        }
        double sA = 0.0;
        for (std::size_t j = 0; j < m; ++j) {
            const double tA = dv[j].tanA;
            const double n = (1.0 + tA * dv[j].tanPhi / Fb) / (1.0 + tA * tA);
            if (n == 0.0) {
                estado = Estado::NoConvergente;
                mensaje = Mensaje::DenominadorNulo;
                return false;
            }
            it.n[j] = n;
            it.A[j] = it.Ap[j] / n;
            sA += it.A[j];
        }
        it.sumaA = sA;
        const double Fd = sA / sB;
        if (!Finito(Fd) || std::fabs(Fd) > kMaxFloat) {
            estado = Estado::NoConvergente;
            mensaje = Mensaje::ValorNoFinito;
            return false;
        }
        F = static_cast<float>(Fd);
        it.F = F;
        const double d = std::fabs(static_cast<double>(F) - Fb);
        if ((pasada > 0 && d > dPrev) || pasada + 1 >= kMaxPasadasInternas) {
            if (sB > 0.0 && RaizFactor(dv, it, sB, inicio, F)) {
                return true;
            }
            estado = Estado::NoConvergente;
            mensaje = Mensaje::JanbuNoConvergente;
            return false;
        }
        dPrev = d;
        if (d <= eps) {
            return true;
        }
    }
}

// Interslice forces from the factor: the normal forces E summed from the toe and the shear
// forces T at the slice boundaries from the line of thrust (T_m = 0 at the crest). Writes dE,
// E (keeping the previous E), dEdx, dQdx and `T` (which may be another array than it.T).
void FuerzasEntreDovelas(const std::vector<DovelaJanbu>& dv, float F, IteracionJanbu& it,
                         std::vector<double>& T) {
    const std::size_t m = dv.size();
    double E = 0.0;
    double sDE = 0.0;
    for (std::size_t j = 0; j < m; ++j) {
        it.Eprev[j] = it.E[j];
        it.dE[j] = it.B[j] - it.A[j] / F;
        E += it.dE[j];
        it.E[j] = E;
        sDE += it.dE[j];
    }
    it.sumaDE = sDE;
    for (std::size_t j = 0; j + 1 < m; ++j) {
        const double bb = dv[j].b + dv[j + 1].b;
        it.dEdx[j] = (it.dE[j] + it.dE[j + 1]) / bb;
        it.dQdx[j] = (dv[j].Q + dv[j + 1].Q) / bb;
        // E is summed from the toe, so it is minus the interslice compression; moment
        // equilibrium of a slice about its base then gives the shear on its right face.
        T[j] = -it.E[j] * dv[j].tanAt - dv[j].ht * it.dEdx[j] + dv[j].zQ * it.dQdx[j];
    }
    it.dEdx[m - 1] = 0.0;
    it.dQdx[m - 1] = 0.0;
    T[m - 1] = 0.0;
}

// Shear differences dT and t = dT / b from the boundary shear forces.
void DiferenciasCortante(const std::vector<DovelaJanbu>& dv, IteracionJanbu& it) {
    double Tant = 0.0;
    double sDT = 0.0;
    for (std::size_t j = 0; j < dv.size(); ++j) {
        it.dT[j] = it.T[j] - Tant;
        Tant = it.T[j];
        it.t[j] = it.dT[j] / dv[j].b;
        sDT += it.dT[j];
    }
    it.sumaDT = sDT;
}

// The outer iteration seeks shear forces T that reproduce themselves: T = Φ(T), where Φ solves
// the factor with T held and recomputes the interslice forces. Plain substitution T <- Φ(T)
// grows apart wherever Φ stretches some direction by more than one, which the line of thrust
// does on many ordinary surfaces. Anderson mixing over the last few steps (the least-squares
// combination of past steps whose change is smallest) settles there as well; its fixed point is
// the same T = Φ(T), so the solution does not move.
constexpr int kMemoriaAnderson = 8;
// Largest number of slices for which the shear forces are solved directly when the iteration
// does not settle (a dense system: memory and time grow with the square and cube of it).
constexpr std::size_t kMaxDovelasSolucionDirecta = 2000;
// Steps taken back before the iteration gives up, and outer iterations before the direct
// solution is tried: the iteration settles in a few dozen where it settles at all, and one whose
// change has not fallen for kPasadasSinMejora passes is not contracting.
constexpr int kRetrocesosMaximos = 40;
constexpr int kIteracionesAntesDeResolver = 60;
constexpr int kPasadasSinMejora = 15;
constexpr int kMaxPulidosFallidos = 3;
// A factor this close to zero is a collapse of the iteration, not a solution.
constexpr double kFactorColapsado = 1e-3;

// Least-squares coefficients γ minimising |g - Σ γ_i ΔG_i| (normal equations, k <= 8).
bool CoeficientesAnderson(const std::vector<std::vector<double>>& dG, int k,
                          const std::vector<double>& g, std::array<double, kMemoriaAnderson>& gamma) {
    std::array<std::array<double, kMemoriaAnderson + 1>, kMemoriaAnderson> M{};
    double traza = 0.0;
    for (int i = 0; i < k; ++i) {
        for (int j = 0; j <= i; ++j) {
            double sum = 0.0;
            for (std::size_t n = 0; n < g.size(); ++n) {
                sum += dG[static_cast<std::size_t>(i)][n] * dG[static_cast<std::size_t>(j)][n];
            }
            M[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = sum;
            M[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = sum;
        }
        double sum = 0.0;
        for (std::size_t n = 0; n < g.size(); ++n) {
            sum += dG[static_cast<std::size_t>(i)][n] * g[n];
        }
        M[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = sum;
        traza += M[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)];
    }
    if (!(traza > 0.0) || !Finito(traza)) {
        return false;
    }
    for (int i = 0; i < k; ++i) {
        M[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] += 1e-12 * traza;
    }
    // Gaussian elimination with partial pivoting on the augmented k x (k+1) system.
    for (int c = 0; c < k; ++c) {
        int piv = c;
        for (int r = c + 1; r < k; ++r) {
            if (std::fabs(M[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) >
                std::fabs(M[static_cast<std::size_t>(piv)][static_cast<std::size_t>(c)])) {
                piv = r;
            }
        }
        std::swap(M[static_cast<std::size_t>(c)], M[static_cast<std::size_t>(piv)]);
        const double d = M[static_cast<std::size_t>(c)][static_cast<std::size_t>(c)];
        if (d == 0.0) {
            return false;
        }
        for (int r = c + 1; r < k; ++r) {
            const double fct = M[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] / d;
            for (int j = c; j <= k; ++j) {
                M[static_cast<std::size_t>(r)][static_cast<std::size_t>(j)] -=
                    fct * M[static_cast<std::size_t>(c)][static_cast<std::size_t>(j)];
            }
        }
    }
    for (int i = k - 1; i >= 0; --i) {
        double sum = M[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
        for (int j = i + 1; j < k; ++j) {
            sum -= M[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * gamma[static_cast<std::size_t>(j)];
        }
        gamma[static_cast<std::size_t>(i)] = sum / M[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)];
        if (!Finito(gamma[static_cast<std::size_t>(i)])) {
            return false;
        }
    }
    return true;
}

// The shear forces that reproduce themselves at a given factor, solved directly: with F held,
// the interslice forces are affine in T, so T = M T + c is one linear system. Writes T into
// it.T (with dT, t) and the factor equation's residual F - ΣA/ΣB; false when the system is
// singular or a value is not finite.
//
// With F held, dE_j = c0_j + k_j dT_j, k_j = tan α_j - tan φ_j / (n_j F). A shear force T_i
// changes dE_i by k_i and dE_{i+1} by -k_{i+1}; the normal force E_r, summed from the toe, by
// v_i = k_i - k_{i+1} for every r > i. Row r of (I - M) is therefore
//     tan αt_r Σ_{i<r} v_i T_i  +  l_r T_{r-1}  +  D_r T_r  +  U_r T_{r+1},
// a prefix sum with one vector v shared by every row, plus three terms about the diagonal. Any
// combination of two rows keeps that shape, so the elimination of the lower Hessenberg system
// (clearing the entry above the diagonal from the last column back, with a choice of pivot
// between the two rows that hold it) runs on rows of five numbers: work of the order of n.
struct FilaCortantes {
    // a Σ_{i<p} v_i T_i + x[0] T_p + x[1] T_{p+1} + x[2] T_{p+2} = rhs
    long p = 0;
    double a = 0.0;
    std::array<double, 3> x{};
    double rhs = 0.0;
};

bool CortantesDirectas(const std::vector<DovelaJanbu>& dv, double F, IteracionJanbu& it,
                       std::vector<FilaCortantes>& filas, std::vector<double>& T0,
                       std::vector<double>& Tn, double& residuo) {
    const std::size_t m = dv.size();
    const std::size_t n = m - 1;  // T_0 .. T_{m-2}; T_{m-1} = 0
    for (std::size_t j = 0; j < m; ++j) {
        const double tA = dv[j].tanA;
        it.n[j] = (1.0 + tA * dv[j].tanPhi / F) / (1.0 + tA * tA);
        if (!(it.n[j] > 0.0)) {
            return false;
        }
    }
    // Φ_F(T) for the T in it.T, into Tn.
    auto phi = [&]() {
        DiferenciasCortante(dv, it);
        for (std::size_t j = 0; j < m; ++j) {
            it.B[j] = dv[j].B0 + it.dT[j] * dv[j].tanA;
            it.Ap[j] = dv[j].Ap0 + it.dT[j] * dv[j].tanPhi;
            it.A[j] = it.Ap[j] / it.n[j];
        }
        FuerzasEntreDovelas(dv, static_cast<float>(F), it, Tn);
    };
    // c = Φ(0).
    std::fill(it.T.begin(), it.T.end(), 0.0);
    phi();
    std::copy(Tn.begin(), Tn.end(), T0.begin());
    // The interslice forces divide A by the factor as a float.
    const double Ff = static_cast<float>(F);
    auto k = [&](std::size_t j) { return dv[j].tanA - dv[j].tanPhi / it.n[j] / Ff; };
    // v_i is kept in it.t, which the state of the solution rewrites.
    std::vector<double>& v = it.t;
    for (std::size_t i = 0; i < n; ++i) {
        v[i] = k(i) - k(i + 1);
    }
    filas.resize(n);
    for (std::size_t r = 0; r < n; ++r) {
        const double bb = dv[r].b + dv[r + 1].b;
        const double kr = k(r);
        const double kr1 = k(r + 1);
        const double u = dv[r].tanAt;
        const double ht = dv[r].ht;
        FilaCortantes& f = filas[r];
        f.p = static_cast<long>(r) - 1;
        f.a = u;
        f.x[0] = r > 0 ? u * v[r - 1] - ht * kr / bb : 0.0;
        f.x[1] = 1.0 + u * kr + ht * (kr - kr1) / bb;
        f.x[2] = r + 1 < n ? ht * kr1 / bb : 0.0;
        f.rhs = T0[r];
    }
    // The coefficient of T_col in a row (the prefix sum holds those below p).
    auto coef = [](const FilaCortantes& f, long col) {
        const long d = col - f.p;
        return d >= 0 && d <= 2 ? f.x[static_cast<std::size_t>(d)] : 0.0;
    };
    // The row rewritten from p - 1: its prefix sum gives up its last term. Only rows whose
    // third coefficient is already zero are moved.
    auto bajar = [&v](FilaCortantes& f) {
        const double t = f.p >= 1 ? f.a * v[static_cast<std::size_t>(f.p - 1)] : 0.0;
        f.x[2] = f.x[1];
        f.x[1] = f.x[0];
        f.x[0] = t;
        --f.p;
    };
    for (std::size_t c = n - 1; c >= 1; --c) {
        const std::size_t r = c - 1;  // the row with an entry above the diagonal in column c
        const auto col = static_cast<long>(c);
        if (std::fabs(coef(filas[r], col)) > std::fabs(coef(filas[c], col))) {
            std::swap(filas[r], filas[c]);
            // Row c now reaches column c only; row r reaches column c through the former row c.
        }
        const double d = coef(filas[c], col);
        if (!(std::fabs(d) > 1e-300) || !Finito(d)) {
            return false;
        }
        FilaCortantes& fr = filas[r];
        const double fac = coef(fr, col) / d;
        FilaCortantes fc = filas[c];
        // Both rows on one p, the lower one.
        while (fc.p > fr.p) {
            bajar(fc);
        }
        while (fr.p > fc.p) {
            bajar(fr);
        }
        if (fac != 0.0) {
            fr.a -= fac * fc.a;
            for (std::size_t q = 0; q < 3; ++q) {
                fr.x[q] -= fac * fc.x[q];
            }
            fr.rhs -= fac * fc.rhs;
        }
        // Column c is the row's last one (p + 2 = c): cleared exactly.
        fr.x[2] = 0.0;
        if (c == 1) {
            break;
        }
    }
    // Forward substitution with the prefix sums S_q = Σ_{i<=q} v_i T_i (kept in Tn, which the
    // state of the solution rewrites).
    std::vector<double>& S = Tn;
    for (std::size_t i = 0; i < n; ++i) {
        const FilaCortantes& f = filas[i];
        double sum = f.rhs;
        if (f.p >= 1) {
            sum -= f.a * S[static_cast<std::size_t>(f.p - 1)];
        }
        const auto col = static_cast<long>(i);
        for (long q = std::max<long>(f.p, 0); q < col; ++q) {
            sum -= coef(f, q) * it.T[static_cast<std::size_t>(q)];
        }
        const double d = coef(f, col);
        if (!(std::fabs(d) > 1e-300) || !Finito(d)) {
            return false;
        }
        it.T[i] = sum / d;
        S[i] = (i > 0 ? S[i - 1] : 0.0) + v[i] * it.T[i];
    }
    it.T[m - 1] = 0.0;
    phi();
    double sA = 0.0;
    double sB = 0.0;
    for (std::size_t j = 0; j < m; ++j) {
        sA += it.A[j];
        sB += it.B[j];
    }
    it.sumaA = sA;
    it.sumaB = sB;
    residuo = F - sA / sB;
    return Finito(residuo) && sB > 0.0;
}

// Where the iteration does not settle: the factor at which the directly solved shear forces
// satisfy the factor equation, nearest to `cerca`, among the factors at which every n-alpha is
// positive. True with it.T, F and the table quantities of that solution.
bool SolucionDirecta(const std::vector<DovelaJanbu>& dv, double cerca, IteracionJanbu& it,
                     float& F) {
    const std::size_t m = dv.size();
    if (m < 2 || m > kMaxDovelasSolucionDirecta) {
        return false;
    }
    std::vector<FilaCortantes> matriz;
    std::vector<double> T0(m, 0.0);
    std::vector<double> Tn(m, 0.0);
    double fmin = 1e-2;
    for (const DovelaJanbu& d : dv) {
        fmin = std::max(fmin, -d.tanA * d.tanPhi * (1.0 + 1e-9) + 1e-9);
    }
    const double fmax = 1e3;
    if (!(fmin < fmax)) {
        return false;
    }
    constexpr int kPuntos = 80;
    const double razon = std::pow(fmax / fmin, 1.0 / kPuntos);
    double mejor = std::numeric_limits<double>::quiet_NaN();
    double fa = fmin * razon;
    double ha = 0.0;
    bool hayA = CortantesDirectas(dv, fa, it, matriz, T0, Tn, ha);
    for (int k = 2; k <= kPuntos; ++k) {
        const double fb = fa * razon;
        double hb = 0.0;
        const bool hayB = CortantesDirectas(dv, fb, it, matriz, T0, Tn, hb);
        if (hayA && hayB && ((ha <= 0.0) != (hb <= 0.0))) {
            double lo = fa;
            double hi = fb;
            double hlo = ha;
            bool bien = true;
            for (int i = 0; i < 60 && hi - lo > 1e-9 * hi; ++i) {
                const double med = (lo + hi) / 2.0;
                double hm = 0.0;
                if (!CortantesDirectas(dv, med, it, matriz, T0, Tn, hm)) {
                    bien = false;
                    break;
                }
                if ((hm <= 0.0) == (hlo <= 0.0)) {
                    lo = med;
                    hlo = hm;
                } else {
                    hi = med;
                }
            }
            // A sign change across a pole of the system is not a root: the residual there is large.
            double hr = 0.0;
            const double raiz = (lo + hi) / 2.0;
            if (bien && CortantesDirectas(dv, raiz, it, matriz, T0, Tn, hr) &&
                std::fabs(hr) <= 1e-6 * (1.0 + raiz) &&
                (!Finito(mejor) || std::fabs(raiz - cerca) < std::fabs(mejor - cerca))) {
                mejor = raiz;
            }
        }
        fa = fb;
        ha = hb;
        hayA = hayB;
    }
    if (!Finito(mejor)) {
        return false;
    }
    double h = 0.0;
    if (!CortantesDirectas(dv, mejor, it, matriz, T0, Tn, h)) {
        return false;
    }
    F = static_cast<float>(mejor);
    it.F = F;
    return true;
}

// The root of the factor equation, with the shear forces solved directly, within `alcance` of
// a factor `Fs` where the iteration settled: secant steps from Fs, else the nearest sign change
// on a scan of that range, closed by regula falsi. True with the state of the root in `it`.
bool PulirRaiz(const std::vector<DovelaJanbu>& dv, double Fs, double alcance, IteracionJanbu& it,
               float& F) {
    const std::size_t m = dv.size();
    if (m < 2 || m > kMaxDovelasSolucionDirecta || !(Fs > 0.0) || !(alcance > 0.0)) {
        return false;
    }
    std::vector<FilaCortantes> matriz;
    std::vector<double> T0(m, 0.0);
    std::vector<double> Tn(m, 0.0);
    auto h = [&](double f, double& r) { return CortantesDirectas(dv, f, it, matriz, T0, Tn, r); };
    // A root: the residual vanishes to rounding (a sign change across a pole of the system does
    // not).
    auto esRaiz = [](double f, double r) { return std::fabs(r) <= 1e-7 * (1.0 + f); };
    double raiz = std::numeric_limits<double>::quiet_NaN();
    {
        double x0 = Fs;
        double h0 = 0.0;
        double x1 = Fs * (1.0 + 1e-3);
        double h1 = 0.0;
        if (h(x0, h0) && h(x1, h1)) {
            for (int k = 0; k < 12; ++k) {
                if (esRaiz(x1, h1)) {
                    raiz = x1;
                    break;
                }
                if (h1 == h0) {
                    break;
                }
                const double xs = x1 - h1 * (x1 - x0) / (h1 - h0);
                if (!Finito(xs) || std::fabs(xs - Fs) > alcance) {
                    break;
                }
                x0 = x1;
                h0 = h1;
                x1 = xs;
                if (!h(x1, h1)) {
                    break;
                }
            }
        }
    }
    if (!Finito(raiz)) {
        constexpr int kTramos = 8;
        double mejor = std::numeric_limits<double>::quiet_NaN();
        double xa = std::max(Fs - alcance, 1e-3);
        double ha = 0.0;
        bool va = h(xa, ha);
        for (int k = 1; k <= kTramos; ++k) {
            const double xb = std::max(Fs - alcance, 1e-3) +
                              (Fs + alcance - std::max(Fs - alcance, 1e-3)) * k / kTramos;
            double hb = 0.0;
            const bool vb = h(xb, hb);
            if (va && vb && (ha <= 0.0) != (hb <= 0.0)) {
                // Regula falsi (Illinois) within the bracket.
                double lo = xa;
                double hi = xb;
                double hlo = ha;
                double hhi = hb;
                double x = lo;
                double hx = hlo;
                bool bien = false;
                for (int i = 0; i < 60; ++i) {
                    x = (lo * hhi - hi * hlo) / (hhi - hlo);
                    if (!Finito(x) || !h(x, hx)) {
                        break;
                    }
                    if (esRaiz(x, hx) || hi - lo <= 1e-12 * hi) {
                        bien = esRaiz(x, hx);
                        break;
                    }
                    if ((hx <= 0.0) == (hlo <= 0.0)) {
                        lo = x;
                        hlo = hx;
                        hhi /= 2.0;
                    } else {
                        hi = x;
                        hhi = hx;
                        hlo /= 2.0;
                    }
                }
                if (bien && (!Finito(mejor) || std::fabs(x - Fs) < std::fabs(mejor - Fs))) {
                    mejor = x;
                }
            }
            xa = xb;
            ha = hb;
            va = vb;
        }
        raiz = mejor;
    }
    double r = 0.0;
    if (!Finito(raiz) || std::fabs(raiz - Fs) > alcance || !h(raiz, r)) {
        return false;
    }
    F = static_cast<float>(raiz);
    it.F = F;
    return true;
}

}  // namespace

void ResolverJanbu(const OpcionesCalculo& op, ResultadoJanbu& r) {
    r.iteraciones.clear();
    r.F = 1.0F;
    r.contador = 0;
    r.mensaje = Mensaje::Ninguno;
    const std::vector<DovelaJanbu>& dv = r.dovelas;
    const std::size_t m = dv.size();
    auto termina = [&r](Estado es, Mensaje me) {
        r.estado = es;
        r.mensaje = me;
    };
    if (m == 0) {
        termina(Estado::SuperficieInvalida, Mensaje::SuperficieNoValida);
        return;
    }
    for (const DovelaJanbu& d : dv) {
        if (!Finito(d.B0) || !Finito(d.Ap0) || !Finito(d.Q) || !Finito(d.zQ) ||
            !Finito(d.tanA) || !Finito(d.tanPhi) || !Finito(d.tanAt) || !Finito(d.ht) ||
            !(d.b > 0.0)) {
            termina(Estado::NoConvergente, Mensaje::ValorNoFinito);
            return;
        }
    }
    const double eps = op.epsilon > 0.0 && Finito(op.epsilon) ? op.epsilon : 0.01;

    // Working arrays sized once per run; the loop below does not allocate outside table mode.
    IteracionJanbu it;
    for (std::vector<double>* v : {&it.Eprev, &it.dEdx, &it.dQdx, &it.T, &it.dT, &it.t, &it.B,
                                   &it.Ap, &it.n, &it.A, &it.dE, &it.E}) {
        v->assign(m, 0.0);
    }
    IteracionJanbu prueba = it;  // the residual check works on a copy
    std::vector<double> Tnuevo(m, 0.0);
    std::vector<double> g(m, 0.0);       // Φ(T) - T at the current state
    std::vector<double> Tprevio(m, 0.0);  // the previous state and its g
    std::vector<double> gPrevio(m, 0.0);
    std::vector<std::vector<double>> dX(kMemoriaAnderson, std::vector<double>(m, 0.0));
    std::vector<std::vector<double>> dG(kMemoriaAnderson, std::vector<double>(m, 0.0));
    int historia = 0;   // steps kept (at most kMemoriaAnderson)
    int siguiente = 0;  // slot for the next one
    std::vector<double> Tmejor(m, 0.0);  // the state with the smallest change so far
    std::vector<double> gMejor(m, 0.0);
    double cambioMejor = std::numeric_limits<double>::infinity();
    int pasadaMejor = 0;  // the last pass that lowered the best change by a tenth
    int pulidosFallidos = 0;  // settlings with no root of the equations near
    float Fmejor = 1.0F;
    double paso = 1.0;  // fraction of a plain step taken from the best state after a failure
    float F = 1.0F;
    double Fo = 1.0;
    int contador = 0;
    Estado estado = Estado::NoConvergente;
    Mensaje mensaje = Mensaje::Ninguno;
    auto volverAlMejor = [&]() {
        // Forget the history and take a shorter plain step from the best state.
        historia = 0;
        siguiente = 0;
        paso /= 2.0;
        for (std::size_t j = 0; j < m; ++j) {
            it.T[j] = Tmejor[j] + paso * gMejor[j];
        }
        DiferenciasCortante(dv, it);
        F = Fmejor;
    };
    int retrocesos = 0;
    float Finicial = 1.0F;  // the factor without interslice shear, where the search starts
    bool directaIntentada = false;
    // Where the iteration gives up, the shear forces are solved directly; the run converges when
    // that finds the solution, which it does wherever the equations have one.
    auto rescate = [&]() {
        if (directaIntentada || !op.acelerarJanbu) {
            return false;
        }
        directaIntentada = true;
        float Fd = F;
        if (!SolucionDirecta(dv, Finicial, it, Fd)) {
            return false;
        }
        F = Fd;
        r.F = F;
        r.contador = contador;
        if (op.modoTabla) {
            it.directa = true;
            GuardarPasada(r.iteraciones, it, it.E.size());
        }
        termina(Estado::Convergido, Mensaje::Ninguno);
        return true;
    };
    for (;;) {
        it.numero = contador;
        const bool hayFactor = FactorConCortantes(dv, eps, it, F, estado, mensaje);
        if (!hayFactor) {
            if (contador == 0 || !op.acelerarJanbu || ++retrocesos > kRetrocesosMaximos) {
                // Without a factor for the initial pass the procedure cannot start: its own
                // message stands.
                if (contador > 0 && rescate()) {
                    return;
                }
                r.F = F;
                termina(estado, mensaje);
                return;
            }
            volverAlMejor();
            continue;
        }
        if (contador == 0) {
            Finicial = F;
        }
        r.F = F;
        r.contador = contador;
        if ((contador == kIteracionesAntesDeResolver ||
             (contador >= kPasadasSinMejora && contador - pasadaMejor >= kPasadasSinMejora)) &&
            rescate()) {
            return;
        }
        if (std::fabs(F) < kFactorColapsado) {
            // The factor has collapsed towards zero, where the equations divide by it: no
            // solution lies there.
            if (rescate()) {
                return;
            }
            termina(Estado::NoConvergente, Mensaje::JanbuNoConvergente);
            return;
        }
        if (std::fabs(Fo - F) <= eps) {
            // The factor has settled; it is the solution only when the interslice forces it
            // implies give it back: one plain step from here must not move it.
            std::copy(it.B.begin(), it.B.end(), prueba.B.begin());
            std::copy(it.A.begin(), it.A.end(), prueba.A.begin());
            std::copy(it.E.begin(), it.E.end(), prueba.E.begin());
            FuerzasEntreDovelas(dv, F, prueba, prueba.T);
            DiferenciasCortante(dv, prueba);
            float Fr = F;
            Estado e2 = estado;
            Mensaje m2 = mensaje;
            // The shear forces must settle too: a plain step that moves them by more than their
            // own size is no converged state, however little the factor moved.
            double escalaT = 0.0;
            double pasoT = 0.0;
            for (std::size_t j = 0; j < m; ++j) {
                escalaT = std::max(escalaT, std::fabs(it.T[j]));
                pasoT = std::max(pasoT, std::fabs(prueba.T[j] - it.T[j]));
            }
            // (At the initial pass the shear forces are an assumption, zero: only the factor
            // can be asked to settle there.)
            const bool contrae = escalaT == 0.0 || pasoT <= escalaT + 1e-3 * std::fabs(it.sumaB);
            if (FactorConCortantes(dv, eps, prueba, Fr, e2, m2) &&
                std::fabs(static_cast<double>(Fr) - F) <= eps && contrae) {
                if (!(F > 0.0F)) {
                    // Resisting and driving terms of opposite signs: no sliding mass to hold.
                    termina(Estado::NoConvergente, Mensaje::FactorNoPositivo);
                    return;
                }
                // A positive factor at which some base normal force would change sign (n-alpha
                // not positive) is a root of the equations but not a state of the slope.
                const bool admisible =
                    std::all_of(it.n.begin(), it.n.end(), [](double n) { return n > 0.0; });
                if (admisible && m > kMaxDovelasSolucionDirecta) {
                    // Too many slices for the direct solution: the settled state stands.
                    if (op.modoTabla) {
                        GuardarPasada(r.iteraciones, it, it.E.size());
                    }
                    r.asentado = F;
                    termina(Estado::Convergido, Mensaje::Ninguno);
                    return;
                }
                if (admisible) {
                    // The factor reported is the root of the equations themselves, found by
                    // their direct solution near where the iteration settled; where none lies
                    // within the tolerance (or 1 %), the settling was an accident of the
                    // iteration.
                    const float Fs = F;
                    const double alcance = std::max(eps, 0.01 * static_cast<double>(F));
                    if (op.modoTabla) {
                        r.iteraciones.push_back(it);
                    }
                    prueba = it;
                    float Fp = F;
                    if (PulirRaiz(dv, F, alcance, prueba, Fp) &&
                        std::all_of(prueba.n.begin(), prueba.n.end(), [](double n) { return n > 0.0; })) {
                        prueba.numero = contador;
                        prueba.directa = true;
                        if (op.modoTabla) {
                            r.iteraciones.push_back(prueba);
                        }
                        r.F = Fp;
                        r.asentado = Fs;
                        termina(Estado::Convergido, Mensaje::Ninguno);
                        return;
                    }
                    if (op.modoTabla) {
                        r.iteraciones.pop_back();
                    }
                    // No root near: the factor only paused. The iteration goes on, a few times
                    // at most, before the settling counts as an accident.
                    if (++pulidosFallidos >= kMaxPulidosFallidos) {
                        termina(Estado::NoConvergente, Mensaje::JanbuNoConvergente);
                        return;
                    }
                } else {
                    if (rescate()) {
                        return;
                    }
                    termina(Estado::NoConvergente, Mensaje::JanbuNoConvergente);
                    return;
                }
            }
        }
        Fo = F;

        // Interslice forces and the change they ask of the shear forces.
        FuerzasEntreDovelas(dv, F, it, Tnuevo);
        double cambio = 0.0;
        for (std::size_t j = 0; j < m; ++j) {
            g[j] = Tnuevo[j] - it.T[j];
            cambio = std::max(cambio, std::fabs(g[j]));
        }
        if (!Finito(cambio)) {
            if (!op.acelerarJanbu || ++retrocesos > kRetrocesosMaximos) {
                if (rescate()) {
                    return;
                }
                termina(Estado::NoConvergente, Mensaje::ValorNoFinito);
                return;
            }
            volverAlMejor();
            continue;
        }
        if (cambio < cambioMejor) {
            if (cambio < 0.9 * cambioMejor) {
                pasadaMejor = contador;
            }
            cambioMejor = cambio;
            Fmejor = F;
            std::copy(it.T.begin(), it.T.end(), Tmejor.begin());
            std::copy(g.begin(), g.end(), gMejor.begin());
        } else if (op.acelerarJanbu && cambio > 1e3 * cambioMejor + 1e-9) {
            // Far worse than the best state: the history no longer describes the equations.
            if (++retrocesos > kRetrocesosMaximos) {
                if (rescate()) {
                    return;
                }
                termina(Estado::NoConvergente, Mensaje::JanbuNoConvergente);
                return;
            }
            volverAlMejor();
            continue;
        }
        if (contador > 0) {
            std::vector<double>& x = dX[static_cast<std::size_t>(siguiente)];
            std::vector<double>& y = dG[static_cast<std::size_t>(siguiente)];
            for (std::size_t j = 0; j < m; ++j) {
                x[j] = it.T[j] - Tprevio[j];
                y[j] = g[j] - gPrevio[j];
            }
            siguiente = (siguiente + 1) % kMemoriaAnderson;
            historia = std::min(historia + 1, kMemoriaAnderson);
        }
        std::copy(it.T.begin(), it.T.end(), Tprevio.begin());
        std::copy(g.begin(), g.end(), gPrevio.begin());
        std::array<double, kMemoriaAnderson> gamma{};
        const bool mezcla =
            op.acelerarJanbu && historia > 0 && CoeficientesAnderson(dG, historia, g, gamma);
        for (std::size_t j = 0; j < m; ++j) {
            double t = it.T[j] + g[j];
            if (mezcla) {
                for (int i = 0; i < historia; ++i) {
                    t -= gamma[static_cast<std::size_t>(i)] *
                         (dX[static_cast<std::size_t>(i)][j] + dG[static_cast<std::size_t>(i)][j]);
                }
            }
            it.T[j] = t;
        }
        it.T[m - 1] = 0.0;
        DiferenciasCortante(dv, it);
        if (!Finito(it.sumaDE) || !Finito(it.sumaDT)) {
            termina(Estado::NoConvergente, Mensaje::ValorNoFinito);
            return;
        }

        if (op.alIterar && !op.alIterar(contador, F)) {
            termina(Estado::Cancelado, Mensaje::Cancelado);
            return;
        }
        if (op.modoTabla) {
            GuardarPasada(r.iteraciones, it, it.E.size());
        }
        ++contador;
        if (op.maxIteraciones > 0 && contador >= op.maxIteraciones) {
            termina(Estado::NoConvergente, Mensaje::SinConvergencia);
            return;
        }
    }
}

bool detalle::CortantesDirectas(const std::vector<DovelaJanbu>& dv, double F, IteracionJanbu& it,
                                double& residuo) {
    if (dv.size() < 2) {
        return false;
    }
    std::vector<FilaCortantes> filas;
    std::vector<double> T0(dv.size(), 0.0);
    std::vector<double> Tn(dv.size(), 0.0);
    return talud::CortantesDirectas(dv, F, it, filas, T0, Tn, residuo);
}

bool DovelasPoligonal(const Estudio& e, ResultadoJanbu& j, Estado& estado, Mensaje& mensaje,
                      std::string& nombre) {
    if (LineaFalla(e).n() < 2) {
        mensaje = Mensaje::SinCirculo;
        return false;
    }
    if (const Mensaje ms = ComprobarSuelos(e, "Superficie", nombre); ms != Mensaje::Ninguno) {
        mensaje = ms;
        return false;
    }
    j.extremos = ExtremosSuperficieFalla(e);
    if (!j.extremos.valido) {
        estado = Estado::SuperficieInvalida;
        mensaje = Mensaje::SuperficieNoValida;
        return false;
    }
    const Mensaje sentido = VerificarSentido(e, Programa::Janbu, nombre);
    if (sentido != Mensaje::Ninguno) {
        mensaje = sentido;
        return false;
    }
    mensaje = ComprobarNumeroDovelas(e, j.extremos.X1, j.extremos.X2, nombre);
    if (mensaje != Mensaje::Ninguno) {
        return false;
    }
    CalcularDovelasJanbu(e, j);
    return true;
}

ResultadoJanbu CalcularFSJanbu(const Estudio& e, const OpcionesCalculo& op) {
    ResultadoJanbu r;
    r.estado = Estado::FaltanDatos;
    r.mensaje = ComprobarEjesSuperficieAncho(e);
    if (r.mensaje != Mensaje::Ninguno) {
        return r;
    }
    if (!DovelasPoligonal(e, r, r.estado, r.mensaje, r.nombre)) {
        return r;
    }
    ResolverJanbu(op, r);
    if (r.convergido() && op.comprobarJanbu) {
        ComprobarJanbu(e, op, r);
    }
    return r;
}

double GiroMaximo(const Estudio& e, const ExtremosFalla& x, double& xg, double& yg) {
    const Polilinea& l = LineaFalla(e);
    double giro = 0.0;
    xg = x.X1;
    yg = x.Y1;
    // The base runs from the entry crossing through the vertices between the crossings to the
    // exit crossing.
    std::vector<std::pair<double, double>> p{{x.X1, x.Y1}};
    for (int i = 0; i < l.n(); ++i) {
        const double px = Pt(l, i).X;
        if (px > x.X1 + kToleranciaAbscisa && px < x.X2 - kToleranciaAbscisa) {
            p.emplace_back(px, Pt(l, i).Y);
        }
    }
    p.emplace_back(x.X2, x.Y2);
    for (std::size_t k = 1; k + 1 < p.size(); ++k) {
        const double a1 = std::atan2(p[k].second - p[k - 1].second, p[k].first - p[k - 1].first);
        const double a2 = std::atan2(p[k + 1].second - p[k].second, p[k + 1].first - p[k].first);
        const double g = std::fabs(a2 - a1) / kGrado;
        if (g > giro) {
            giro = g;
            xg = p[k].first;
            yg = p[k].second;
        }
    }
    return giro;
}

void ComprobarJanbu(const Estudio& e, const OpcionesCalculo& op, ResultadoJanbu& r) {
    Comprobacion& c = r.comprobacion;
    c = Comprobacion{};
    c.hecha = true;
    c.giro = GiroMaximo(e, r.extremos, c.xGiro, c.yGiro);
    OpcionesCalculo o;
    o.epsilon = op.epsilon;
    o.maxIteraciones = kMaxIteracionesLote;
    const CorteMetodo cm = FuerzasJanbu(e, r);
    const ResultadoMetodo s = ResolverMetodo(cm, Metodo::Spencer, o, cm.xm, cm.ym);
    if (s.convergido()) {
        c.spencer = s.F;
        c.referencia = s.F;
    } else {
        const ResultadoMetodo mp = ResolverMetodo(cm, Metodo::MorgensternPrice, o, cm.xm, cm.ym);
        if (mp.convergido()) {
            c.mp = mp.F;
            c.referencia = mp.F;
            c.porMP = true;
        }
    }
    const float Fs = r.asentado;
    if (std::isfinite(Fs) && std::fabs(static_cast<double>(Fs) - r.F) > 0.01 * std::fabs(r.F)) {
        r.avisos.push_back(Aviso::SensibleTolerancia);
    }
    if (!std::isfinite(c.referencia)) {
        r.avisos.push_back(Aviso::SinVerificar);
        return;
    }
    c.razon = static_cast<double>(r.F) / c.referencia;
    if (!(c.razon >= op.admisibleMinimo)) {
        r.estado = Estado::NoAdmisible;
        r.mensaje = Mensaje::NoAdmisible;
    }
}

}  // namespace talud
