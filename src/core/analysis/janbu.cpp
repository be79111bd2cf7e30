// Janbu's generalised procedure of slices on a polyline failure surface: ground crossings,
// division abscissas, straight-based slices with their forces, and the iteration of the factor
// of safety together with the interslice shear forces and a fixed line of thrust.
#include "analysis/janbu.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/comprobaciones.h"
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

// Crossings of every segment of `a` with every segment of `b`, `a` in the outer loop.
template <typename Fn>
void Cortes(const Polilinea& a, const Polilinea& b, Fn&& alCortar) {
    for (int i = 0; i + 1 < a.n(); ++i) {
        const Punto& p1 = Pt(a, i);
        const Punto& p2 = Pt(a, i + 1);
        for (int j = 0; j + 1 < b.n(); ++j) {
            const Punto& p3 = Pt(b, j);
            const Punto& p4 = Pt(b, j + 1);
            double x = p1.X;
            double y = p1.Y;
            if (InterseccionSegmentos(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y, x, y)) {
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
    for (int i = 0; i + 1 < f.n(); ++i) {
        const Punto& p1 = Pt(f, i);
        const Punto& p2 = Pt(f, i + 1);
        for (int j = 0; j + 1 < s.n(); ++j) {
            const Punto& p3 = Pt(s, j);
            const Punto& p4 = Pt(s, j + 1);
            double x = p1.X;
            double y = p1.Y;
            if (InterseccionSegmentosTolerante(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y,
                                               kToleranciaAbscisa, x, y)) {
                alCortar(x, y);
            }
        }
    }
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
        PropiedadesSeccion(e, s);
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

// The inner loop: the factor with the interslice shear held, by successive substitution from
// `F`. False (with the status written) when it grows apart or meets a zero denominator.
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
        if (pasada > 0 && d > dPrev) {
            estado = Estado::NoConvergente;
            mensaje = Mensaje::JanbuNoConvergente;
            return false;
        }
        dPrev = d;
        if (d <= eps) {
            return true;
        }
        if (pasada + 1 >= kMaxPasadasInternas) {
            estado = Estado::NoConvergente;
            mensaje = Mensaje::JanbuNoConvergente;
            return false;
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

// Damping of the outer iteration: the shear forces move by this fraction of the change the
// equations ask for, halved whenever the change grows instead of shrinking. A fixed point of
// the damped iteration is a fixed point of the plain one, so the solution does not move.
constexpr double kAmortiguamientoMinimo = 1.0 / 256.0;
// Iterations at the smallest damping with a growing change before the run is given up.
constexpr int kCrecimientosMaximos = 50;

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
    IteracionJanbu prueba = it;       // the residual check works on a copy
    std::vector<double> Tnuevo(m, 0.0);
    float F = 1.0F;
    double Fo = 1.0;
    int contador = 0;
    double omega = 1.0;
    double cambioPrevio = std::numeric_limits<double>::infinity();
    int crecimientos = 0;
    Estado estado = Estado::NoConvergente;
    Mensaje mensaje = Mensaje::Ninguno;
    for (;;) {
        it.numero = contador;
        if (!FactorConCortantes(dv, eps, it, F, estado, mensaje)) {
            r.F = F;
            termina(estado, mensaje);
            return;
        }
        r.F = F;
        r.contador = contador;

        if (std::fabs(Fo - F) <= eps) {
            // The factor has settled; it is the solution only when the interslice forces it
            // implies give it back: one undamped step from here must not move it.
            std::copy(it.B.begin(), it.B.end(), prueba.B.begin());
            std::copy(it.A.begin(), it.A.end(), prueba.A.begin());
            std::copy(it.E.begin(), it.E.end(), prueba.E.begin());
            FuerzasEntreDovelas(dv, F, prueba, prueba.T);
            DiferenciasCortante(dv, prueba);
            float Fr = F;
            if (FactorConCortantes(dv, eps, prueba, Fr, estado, mensaje) &&
                std::fabs(static_cast<double>(Fr) - F) <= eps) {
                if (op.modoTabla) {
                    r.iteraciones.push_back(it);
                }
                termina(Estado::Convergido, Mensaje::Ninguno);
                return;
            }
        }
        Fo = F;

        // Interslice forces, and the damped step of the shear forces towards them.
        FuerzasEntreDovelas(dv, F, it, Tnuevo);
        double cambio = 0.0;
        for (std::size_t j = 0; j < m; ++j) {
            cambio = std::max(cambio, std::fabs(Tnuevo[j] - it.T[j]));
        }
        if (!Finito(cambio)) {
            termina(Estado::NoConvergente, Mensaje::ValorNoFinito);
            return;
        }
        if (contador > 0 && cambio > cambioPrevio) {
            if (omega > kAmortiguamientoMinimo) {
                omega = std::max(omega / 2.0, kAmortiguamientoMinimo);
            } else if (++crecimientos >= kCrecimientosMaximos) {
                termina(Estado::NoConvergente, Mensaje::JanbuNoConvergente);
                return;
            }
        } else {
            crecimientos = 0;
        }
        cambioPrevio = cambio;
        for (std::size_t j = 0; j < m; ++j) {
            it.T[j] += omega * (Tnuevo[j] - it.T[j]);
        }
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
            r.iteraciones.push_back(it);
        }
        ++contador;
        if (op.maxIteraciones > 0 && contador >= op.maxIteraciones) {
            termina(Estado::NoConvergente, Mensaje::SinConvergencia);
            return;
        }
    }
}

ResultadoJanbu CalcularFSJanbu(const Estudio& e, const OpcionesCalculo& op) {
    ResultadoJanbu r;
    r.estado = Estado::FaltanDatos;
    r.mensaje = ComprobarEjesSuperficieAncho(e);
    if (r.mensaje != Mensaje::Ninguno) {
        return r;
    }
    if (LineaFalla(e).n() < 2) {
        r.mensaje = Mensaje::SinCirculo;
        return r;
    }
    if (SueloSinPropiedades(e, "Superficie", r.nombre)) {
        r.mensaje = Mensaje::SinPropiedades;
        return r;
    }
    r.extremos = ExtremosSuperficieFalla(e);
    if (!r.extremos.valido) {
        r.estado = Estado::SuperficieInvalida;
        r.mensaje = Mensaje::SuperficieNoValida;
        return r;
    }
    const Mensaje sentido = VerificarSentido(e, Programa::Janbu, r.nombre);
    if (sentido != Mensaje::Ninguno) {
        r.mensaje = sentido;
        return r;
    }
    CalcularDovelasJanbu(e, r);
    ResolverJanbu(op, r);
    return r;
}

}  // namespace talud
