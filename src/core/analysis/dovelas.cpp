// Division abscissas, sections and slices of a failure circle, and the section rules shared
// with the polyline analysis.
#include "analysis/dovelas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "geometry/geometria.h"

namespace talud {

namespace {

const Punto& punto(const Polilinea& l, int i) { return l.p[static_cast<std::size_t>(i)]; }

double xMaxTerreno(const Estudio& e) {
    double xmax = 0.0;
    for (const Punto& p : e.superficie.p) {
        xmax = std::max(xmax, static_cast<double>(p.X));
    }
    return xmax;
}

}  // namespace

bool CotaLinea(const Polilinea& l, double x, double& y) {
    return talud::CotaLinea(l, x, kToleranciaAbscisa, y);
}

double CotaTerrenoCorte(const Estudio& e, double x) {
    double y = 0.0;
    return CotaLinea(e.superficie, x, y) ? y : 0.0;
}

std::vector<CapaActiva> CapasActivas(const Estudio& e) {
    std::vector<CapaActiva> activas;
    CapasActivas(e, activas);
    return activas;
}

void CapasActivas(const Estudio& e, std::vector<CapaActiva>& activas) {
    activas.clear();
    activas.reserve(e.capasGeotextil.size());
    const bool hayTipo = !e.geotextil.Descripcion.empty() || e.geotextil.TensionUltima != 0.0F;
    const double xmax = xMaxTerreno(e);
    if (e.capasGeotextil.empty() || !hayTipo || !(xmax > 0.0)) {
        return;
    }
    // Each layer starts where the horizontal at its elevation first meets the ground, walking
    // the ground in point order: the first segment whose elevation range holds the layer's and
    // on which the two meet. The segments are taken in blocks, and a block whose elevation
    // range cannot hold the layer's is passed over whole.
    const Polilinea& s = e.superficie;
    auto probar = [&](std::size_t i, const Punto& a, const Punto& b) {
        const CapaGeotextil& capa = e.capasGeotextil[i];
        const float Y = capa.Y;
        if (Y < std::min(a.Y, b.Y) || Y > std::max(a.Y, b.Y)) {
            return false;
        }
        double x = 0.0;
        double y = 0.0;
        if (!InterseccionSegmentos(a.X, a.Y, b.X, b.Y, 0.0, Y, xmax, Y, x, y)) {
            return false;
        }
        // A layer at a vertex's elevation starts at that vertex, not at a rounding of it.
        if (Y == a.Y) {
            x = a.X;
        } else if (Y == b.Y) {
            x = b.X;
        }
        activas.push_back(CapaActiva{static_cast<int>(i), capa.Y, capa.L, static_cast<float>(x)});
        return true;
    };
    constexpr int kBloque = 8;
    struct Rango {
        float lo;
        float hi;
        bool todo;  // holds a segment whose range does not compare (NaN): always tried
    };
    const int ns = std::max(0, s.n() - 1);
    std::vector<Rango> bloques(static_cast<std::size_t>((ns + kBloque - 1) / kBloque),
                               Rango{std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(), false});
    for (int k = 0; k < ns; ++k) {
        const Punto& a = punto(s, k);
        const Punto& b = punto(s, k + 1);
        Rango& r = bloques[static_cast<std::size_t>(k / kBloque)];
        const float lo = std::min(a.Y, b.Y);
        const float hi = std::max(a.Y, b.Y);
        r.todo = r.todo || std::isnan(lo) || std::isnan(hi);
        r.lo = std::min(r.lo, lo);
        r.hi = std::max(r.hi, hi);
    }
    for (std::size_t i = 0; i < e.capasGeotextil.size(); ++i) {
        const float Y = e.capasGeotextil[i].Y;
        const bool comparable = !std::isnan(Y);
        bool hallada = false;
        for (std::size_t j = 0; j < bloques.size() && !hallada; ++j) {
            const Rango& r = bloques[j];
            if (comparable && !r.todo && (Y < r.lo || Y > r.hi)) {
                continue;
            }
            const int fin = std::min(ns, static_cast<int>(j + 1) * kBloque);
            for (int k = static_cast<int>(j) * kBloque; k < fin && !hallada; ++k) {
                hallada = probar(i, punto(s, k), punto(s, k + 1));
            }
        }
    }
}

namespace {

// Where the section rules may start walking each line and where they may stop. The rules look
// for the first segment, in point order, that holds a section; in a line whose abscissas never
// decrease no segment ending left of the section can hold it, and once a segment starts right
// of it none after does either. A line that lies below every base of the circle holds nothing.
// Neighbouring sections share an edge, and both rules evaluate the same segment at both edges:
// each line keeps its last two elevations.
// A line that lies, over what a section's rules read of it, below the section's base by more
// than the tolerance can lift it, takes no part in them either: it is no level of the unit
// weight and no candidate for the base soil.
struct PistasSeccion {
    detalle::LineaCorte* lineas = nullptr;  // the water table, then each interface
    const int* empinados = nullptr;         // the lines' counts of steep segments
    const int* activas = nullptr;           // the interfaces not left out, in order
    int nActivas = 0;
};

// A segment is gentle when it rises or falls by at most this much per unit of abscissa.
constexpr double kPendiente = 100.0;

// The elevation a line must stay under, below a section's lower base corner `base`, for the
// tolerance not to lift it there on a gentle slope, with room for rounding.
double limiteBajoBase(double base) {
    return base - (2.0 + kPendiente) * kToleranciaAbscisa - 1e-6 * (1.0 + std::fabs(base));
}

// True when the rules for a section [x1, x2] read nothing of the line (abscissas never
// decreasing) at or above base - tolerance: the vertices from its first segment reaching
// x2 - tol on to the first past x1 + tol, joined by gentle segments, all lie under `limite`.
bool debajoDeLaBase(const Polilinea& l, const int* empinados, int desde, double x1, double limite) {
    const double tol = kToleranciaAbscisa;
    for (int v = desde; v < l.n(); ++v) {
        const Punto& p = punto(l, v);
        if (!(p.Y < limite)) {
            return false;
        }
        if (v > desde) {
            const auto i = static_cast<std::size_t>(v);
            if (empinados[i] != empinados[i - 1]) {
                return false;
            }
            if (p.X > x1 + tol) {
                return true;
            }
        }
    }
    return true;
}

// With the hints (`kPistas`) or without them (`pistas` is then null).
template <bool kPistas>
void propiedades(const Estudio& e, Seccion& s, PistasSeccion* pistas);

}  // namespace

void PropiedadesSeccion(const Estudio& e, Seccion& s) { propiedades<false>(e, s, nullptr); }

namespace {

template <bool kPistas>
void propiedades(const Estudio& e, Seccion& s, PistasSeccion* pistas) {
    const double x1 = s.x1;
    const double x2 = s.x2;
    const double g1 = s.esquinas[0].Y;
    const double g2 = s.esquinas[1].Y;
    const double b3 = s.esquinas[2].Y;
    const double b4 = s.esquinas[3].Y;
    const double G = (g1 + g2) / 2.0;
    const double Bm = (b3 + b4) / 2.0;

    // Water ratio from the corners (the slices take their own water from the water table).
    s.rw = 0.0F;
    const Polilinea& nf = e.nivelFreatico;
    const bool aguaMonotona = kPistas && pistas->lineas[0].monotona;
    if (aguaMonotona) {
        // From the first segment whose right end reaches the section's left edge.
        int& k = pistas->lineas[0].desde;
        while (k + 1 < nf.n() && punto(nf, k + 1).X < x1) {
            ++k;
        }
    }
    for (int j = kPistas ? pistas->lineas[0].desde : 0; j + 1 < nf.n(); ++j) {
        const Punto& a = punto(nf, j);
        const Punto& b = punto(nf, j + 1);
        if (aguaMonotona && a.X > x1) {
            break;
        }
        if (!(a.X <= x1 && x1 <= b.X)) {
            continue;
        }
        if (!((b4 <= a.Y && a.Y <= g1) || (b3 <= b.Y && b.Y <= g2))) {
            continue;
        }
        if (a.X <= x2 && x2 <= b.X && G != Bm) {
            const double wL = CotaEnSegmento(a, b, x1);
            const double wR = CotaEnSegmento(a, b, x2);
            const double r = ((wL + wR) / 2.0 - Bm) / (G - Bm);
            s.rw = static_cast<float>(std::max(0.0, r));
        }
    }

    // Each interface in turn for both rules below: the levels of the average unit weight and
    // the candidates for the base soil.
    const double tol = kToleranciaAbscisa;
    const int m = static_cast<int>(e.interfaces.size());
    struct Nivel {
        double z;
        int suelo;
    };
    std::array<Nivel, kMaxInterfaces> niveles;
    int nn = 0;
    int arriba = 0;
    double zArriba = 0.0;
    int sobre = 0;
    double zSobre = 0.0;
    const int nInterfaces = kPistas ? pistas->nActivas : m;
    const double limite = limiteBajoBase(std::min(b3, b4));
    for (int orden = 0; orden < nInterfaces; ++orden) {
        const int j = kPistas ? pistas->activas[orden] : orden;
        const Polilinea& l = e.interfaces[static_cast<std::size_t>(j)].linea;
        detalle::LineaCorte* lc = kPistas ? &pistas->lineas[j + 1] : nullptr;
        const bool monotona = kPistas && lc->monotona;
        if (monotona) {
            // From the first segment whose right end reaches the section's right edge less the
            // tolerance.
            int& k = lc->desde;
            while (k + 1 < l.n() && punto(l, k + 1).X < x2 - tol) {
                ++k;
            }
            if (debajoDeLaBase(l, pistas->empinados + lc->empinados, k, x1, limite)) {
                continue;
            }
        }
        const int desde = kPistas ? lc->desde : 0;
        // The line's elevation on segment k at x; the right edge's is kept for the next section,
        // whose left edge it is.
        auto cota = [&](int k, double x) {
            if (kPistas && lc->kCota == k && lc->xCota == x) {
                return lc->zCota;
            }
            const double z = CotaEnSegmento(punto(l, k), punto(l, k + 1), x);
            if (kPistas && x == x2) {
                lc->kCota = k;
                lc->xCota = x;
                lc->zCota = z;
            }
            return z;
        };
        auto candidata = [&](double z, bool enBase) {
            if (enBase) {
                if (sobre == 0 || z < zSobre) {
                    sobre = j + 1;
                    zSobre = z;
                }
            } else if (z > Bm && (arriba == 0 || z < zArriba)) {
                arriba = j + 1;
                zArriba = z;
            }
        };
        if (monotona && desde + 1 < l.n()) {
            // The usual case: one segment spans the section and no other starts in it. Both
            // rules then read that segment alone, at both edges.
            const Punto& a = punto(l, desde);
            const Punto& b = punto(l, desde + 1);
            if (a.X != b.X && a.X <= x1 + tol && a.X < x2 - tol && b.X >= x2 - tol && b.X > x1 + tol) {
                const double zl = cota(desde, x1);
                const double zr = cota(desde, x2);
                if (b4 - tol <= zl && zl <= g1 + tol && b3 - tol <= zr && zr <= g2 + tol) {
                    niveles[static_cast<std::size_t>(nn++)] = Nivel{(zl + zr) / 2.0, j + 1};
                }
                candidata((zl + zr) / 2.0, std::fabs(zl - b4) <= tol && std::fabs(zr - b3) <= tol);
                continue;
            }
        }

        // Average unit weight: layers between the interface levels crossing both edges. A
        // vertex within the merge tolerance of an edge counts as lying on it, so that a boundary
        // moved onto a neighbouring abscissa still finds the segment the interface follows
        // across the section.
        for (int k = desde; k + 1 < l.n(); ++k) {
            const Punto& a = punto(l, k);
            const Punto& b = punto(l, k + 1);
            if (monotona && a.X > x1 + tol) {
                break;
            }
            if (a.X == b.X || std::min(a.X, b.X) > x1 + tol || std::max(a.X, b.X) < x2 - tol) {
                continue;
            }
            const double zl = cota(k, x1);
            const double zr = cota(k, x2);
            if (b4 - tol <= zl && zl <= g1 + tol && b3 - tol <= zr && zr <= g2 + tol) {
                niveles[static_cast<std::size_t>(nn++)] = Nivel{(zl + zr) / 2.0, j + 1};
                break;
            }
        }

        // Base soil: the lowest interface lying above the mean base elevation. An interface on
        // which the base itself lies (both base corners within the tolerance of it) is not
        // decided by rounding: the base runs along it, and both soils are candidates.
        bool hay = false;
        bool enBase = false;
        double z = 0.0;
        for (int k = desde; k + 1 < l.n() && !hay; ++k) {
            const Punto& a = punto(l, k);
            const Punto& b = punto(l, k + 1);
            if (a.X >= x2 - tol) {
                z = a.Y;
                hay = true;
            } else if (a.X <= x1 + tol && b.X >= x2 - tol) {
                const double zl = cota(k, x1);
                const double zr = cota(k, x2);
                z = (zl + zr) / 2.0;
                hay = true;
                enBase = std::fabs(zl - b4) <= tol && std::fabs(zr - b3) <= tol;
            }
        }
        if (hay) {
            candidata(z, enBase);
        }
    }

    std::sort(niveles.begin(), niveles.begin() + nn,
              [](const Nivel& a, const Nivel& b) { return a.z < b.z; });
    const double gamma0 = e.suelos[0].PesoEspecifico;
    if (G - Bm > 0.0) {
        double suma = 0.0;
        double previo = Bm;
        for (int i = 0; i < nn; ++i) {
            const Nivel& nv = niveles[static_cast<std::size_t>(i)];
            suma += e.suelos[static_cast<std::size_t>(nv.suelo)].PesoEspecifico * (nv.z - previo);
            previo = nv.z;
        }
        suma += gamma0 * (G - previo);
        s.gamma = static_cast<float>(suma / (G - Bm));
    } else {
        s.gamma = static_cast<float>(gamma0);
    }
    const int base = sobre != 0 ? sobre : arriba;
    s.suelo = base;
    s.sueloArriba = sobre != 0 ? arriba : -1;
    s.c = e.suelos[static_cast<std::size_t>(base)].Cohesion;
    s.phi = e.suelos[static_cast<std::size_t>(base)].AnguloFriccion;
}

}  // namespace

int NumeroDovelas(double ancho, double anchoDovela) {
    // The width is a decimal typed by the user and stored in single precision (0.1 is stored a
    // little above 0.1): a quotient within a millionth below an integer is that integer.
    const double q = ancho / anchoDovela + 1e-6;
    if (!std::isfinite(q) || q < 1.0) {
        return 1;
    }
    return static_cast<int>(std::min(std::floor(q), static_cast<double>(kMaxDovelasSeccion)));
}

double CargaVerticalEn(const Estudio& e, double xl, double xr, double* soloDistribuidas) {
    double q = 0.0;
    for (const CargaConcentrada& c : e.cargasConcentradas) {
        if (xl < c.X && c.X <= xr) {
            q += c.P;
        }
    }
    double faja = 0.0;
    for (const CargaDistribuida& d : e.cargasDistribuidas) {
        const double s = d.X;
        const double f = static_cast<double>(d.X) + d.Ancho;
        const bool izquierda = xl > s && xl > f;
        const bool derecha = xr < s && xr < f;
        if (!izquierda && !derecha) {
            faja += d.q * (std::min(f, xr) - std::max(s, xl));
        }
    }
    if (soloDistribuidas != nullptr) {
        *soloDistribuidas = faja;
    }
    return q + faja;
}

bool CotaFreaticaMedia(const Estudio& e, double xl, double xr, double& w) {
    double wl = 0.0;
    double wr = 0.0;
    if (!CotaLinea(e.nivelFreatico, xl, wl) || !CotaLinea(e.nivelFreatico, xr, wr)) {
        return false;
    }
    w = (wl + wr) / 2.0;
    return true;
}

bool OrillaEmbalse(const Estudio& e, double& xS, double& yS) {
    const double xmax = xMaxTerreno(e);
    if (!(xmax > 0.0)) {
        return false;
    }
    const double nivel = e.nivelEmbalse;
    const Polilinea& s = e.superficie;
    for (int i = 0; i + 1 < s.n(); ++i) {
        const Punto& a = punto(s, i);
        const Punto& b = punto(s, i + 1);
        if (!(a.Y <= nivel && nivel <= b.Y)) {
            continue;
        }
        double x = 0.0;
        double y = 0.0;
        if (InterseccionSegmentos(a.X, a.Y, b.X, b.Y, 0.0, nivel, xmax, nivel, x, y)) {
            xS = x;
            yS = y;
            return true;
        }
    }
    return false;
}

AguaEmbalse EmpujeEmbalse(const Estudio& e, double xl, double gl, double xr, double gr,
                          double xOrilla) {
    AguaEmbalse a;
    const double nivel = e.nivelEmbalse;
    const double gf = e.pesoEspecificoFluido;
    if (!(gf > 0.0) || !(nivel > 0.0) || xr > xOrilla || gr > nivel) {
        return a;
    }
    const double dl = nivel - gl;
    const double dr = nivel - gr;
    a.Lt = std::hypot(xl - xr, gl - gr);
    a.P = a.Lt * gf * (dl + dr) / 2.0;
    a.xp = xl + (xr - xl) / 3.0;
    a.yp = gl + (gr - gl) / 3.0;
    return a;
}

void OrdenarAbscisas(std::vector<double>& xs) {
    if (xs.empty()) {
        return;
    }
    std::sort(xs.begin(), xs.end());
    const double ultimo = xs.back();
    std::size_t n = 1;
    for (std::size_t i = 1; i < xs.size(); ++i) {
        if (xs[i] - xs[n - 1] > kToleranciaAbscisa) {
            xs[n++] = xs[i];
        }
    }
    xs.resize(n);
    // The far end stays exact: it is where the surface leaves the ground.
    if (n >= 2) {
        xs[n - 1] = ultimo;
    } else if (ultimo - xs[0] > 0.0) {
        xs.push_back(ultimo);
    }
}

namespace {

bool dentro(const Estudio& e, double x, double y, double r2) {
    const double dx = x - e.circulo.Xc;
    const double dy = y - e.circulo.Yc;
    return dx * dx + dy * dy < r2;
}

// Every crossing of the circle with the segment a-b (in point order, left to right), exactly:
// a segment that dips under the arc and comes out again gives both of its crossings, and each
// lies where the line meets the arc, so that the section edges there find the line on the base.
int cortesCirculo(const Estudio& e, double x1, double y1, double x2, double y2, double r2,
                  std::array<double, 2>& xs) {
    double ra = 0.0;
    double rb = 0.0;
    if (!(x1 < x2) || !RaicesCirculoRecta(e.circulo.Xc, e.circulo.Yc, r2, x1, y1, x2, y2, ra, rb)) {
        return 0;
    }
    int n = 0;
    for (const double x : {ra, rb}) {
        if (x1 <= x && x <= x2 && (n == 0 || x != xs[0])) {
            xs[static_cast<std::size_t>(n++)] = x;
        }
    }
    return n;
}

// Segments steeper than this are always cut exactly: the margins below rest on a root of a
// gentler line lying well within them of the true one.
constexpr double kPendienteGuarda = kPendiente;

bool abscisasCrecientes(const Polilinea& l) {
    for (int i = 1; i < l.n(); ++i) {
        if (!(punto(l, i - 1).X <= punto(l, i).X)) {
            return false;
        }
    }
    return true;
}

// Elevations of a polyline at abscissas that never decrease from one call to the next, exactly
// as CotaLinea gives them. When the line's own abscissas never decrease, the first segment
// holding x is the first whose right end reaches x, found by walking on from the last one.
class Recorrido {
public:
    Recorrido(const Polilinea& l, bool creciente) : m_l(l), m_creciente(creciente) {}
    bool cota(double x, double& y) {
        if (!m_creciente || !(x >= m_x)) {
            return CotaLinea(m_l, x, y);
        }
        m_x = x;
        const int n = m_l.n();
        while (m_k + 1 < n && punto(m_l, m_k + 1).X < x) {
            ++m_k;
        }
        if (m_k + 1 < n && punto(m_l, m_k).X <= x) {
            y = CotaEnSegmento(punto(m_l, m_k), punto(m_l, m_k + 1), x);
            return true;
        }
        return CotaLinea(m_l, x, y);  // beyond the ends: their tolerance
    }

private:
    const Polilinea& m_l;
    bool m_creciente;
    int m_k = 0;
    double m_x = -std::numeric_limits<double>::infinity();
};

// First point of a line whose abscissas never decrease at or right of x (n when none), and
// first point right of x.
int primerPuntoDesde(const Polilinea& l, double x) {
    return static_cast<int>(std::lower_bound(l.p.begin(), l.p.end(), x,
                                             [](const Punto& p, double v) { return p.X < v; }) -
                            l.p.begin());
}
int primerPuntoTras(const Polilinea& l, double x) {
    return static_cast<int>(std::upper_bound(l.p.begin(), l.p.end(), x,
                                             [](double v, const Punto& p) { return v < p.X; }) -
                            l.p.begin());
}

}  // namespace

void detalle::PrepararLineas(const Estudio& e, std::vector<LineaCorte>& lineas, std::vector<int>& empinados) {
    lineas.assign(e.interfaces.size() + 1, LineaCorte{});
    std::size_t total = e.nivelFreatico.p.size();
    for (const auto& i : e.interfaces) {
        total += i.linea.p.size();
    }
    empinados.resize(total);
    std::size_t desde = 0;
    for (std::size_t j = 0; j < lineas.size(); ++j) {
        const Polilinea& l = j == 0 ? e.nivelFreatico : e.interfaces[j - 1].linea;
        lineas[j].monotona = abscisasCrecientes(l);
        lineas[j].empinados = desde;
        for (std::size_t v = 0; v < l.p.size(); ++v) {
            int n = 0;
            if (v > 0) {
                const Punto& p = l.p[v];
                const Punto& q = l.p[v - 1];
                const bool suave = std::fabs(static_cast<double>(p.Y) - q.Y) <=
                                   kPendienteGuarda * (static_cast<double>(p.X) - q.X);
                n = empinados[desde + v - 1] + (suave ? 0 : 1);
            }
            empinados[desde + v] = n;
        }
        desde += l.p.size();
    }
}

PropiedadesEnOrden::PropiedadesEnOrden(const Estudio& e) {
    detalle::PrepararLineas(e, m_lineas, m_empinados);
    m_activas.resize(e.interfaces.size());
    for (std::size_t j = 0; j < m_activas.size(); ++j) {
        m_activas[j] = static_cast<int>(j);
    }
}

void PropiedadesEnOrden::operator()(const Estudio& e, Seccion& s) {
    PistasSeccion pistas;
    pistas.lineas = m_lineas.data();
    pistas.empinados = m_empinados.data();
    pistas.activas = m_activas.data();
    pistas.nActivas = static_cast<int>(m_activas.size());
    propiedades<true>(e, s, &pistas);
}

CortadorCirculos::CortadorCirculos(const Estudio& e) { Preparar(e); }

// Points and layers are compared byte for byte: they hold no padding.
static_assert(sizeof(Punto) == 2 * sizeof(float) && sizeof(CapaGeotextil) == 3 * sizeof(float));

void CortadorCirculos::Preparar(const Estudio& e) {
    // What the tables below are made from, byte for byte: when none of it has changed since
    // the last call (one study's factor worked out again for another circle), they stand.
    m_huellaNueva.clear();
    auto bytes = [this](const void* p, std::size_t n) {
        if (n > 0) {
            const std::size_t hasta = m_huellaNueva.size();
            m_huellaNueva.resize(hasta + n);
            std::memcpy(m_huellaNueva.data() + hasta, p, n);
        }
    };
    auto linea = [&bytes](const Polilinea& l) {
        const std::size_t n = l.p.size();
        bytes(&n, sizeof n);
        bytes(l.p.data(), n * sizeof(Punto));
    };
    linea(e.superficie);
    linea(e.nivelFreatico);
    const std::size_t ni = e.interfaces.size();
    bytes(&ni, sizeof ni);
    for (const InterfaceSuelo& i : e.interfaces) {
        linea(i.linea);
    }
    const std::size_t nc = e.capasGeotextil.size();
    bytes(&nc, sizeof nc);
    bytes(e.capasGeotextil.data(), nc * sizeof(CapaGeotextil));
    bytes(&e.geotextil.TensionUltima, sizeof e.geotextil.TensionUltima);
    bytes(&e.nivelEmbalse, sizeof e.nivelEmbalse);
    bytes(&e.pesoEspecificoFluido, sizeof e.pesoEspecificoFluido);
    if (m_preparado && m_huellaNueva == m_huella) {
        return;
    }
    std::swap(m_huella, m_huellaNueva);
    m_preparado = true;

    m_tension = e.geotextil.TensionUltima;
    m_capas.clear();
    if (m_tension > 0.0) {
        CapasActivas(e, m_capas);
    }
    double yS = 0.0;
    m_xOrilla = 0.0;
    m_hayOrilla = OrillaEmbalse(e, m_xOrilla, yS);
    m_hayEmbalse = e.pesoEspecificoFluido > 0.0F && e.nivelEmbalse > 0.0F;
    m_terrenoMonotono = abscisasCrecientes(e.superficie);
    detalle::PrepararLineas(e, m_lineas, m_empinados);
    m_xs.reserve(64);
    m_activas.reserve(e.interfaces.size());
}

bool CortadorCirculos::sinCortes(const Punto& a, const Punto& b) const {
    const double x1 = a.X;
    const double x2 = b.X;
    // No crossing is looked for on a segment that does not run to the right, and none counts
    // outside the arc's span.
    if (!(x1 < x2) || x2 < m_xA || x1 > m_xB) {
        return true;
    }
    const double y1 = a.Y;
    const double y2 = b.Y;
    if (!(std::fabs(y2 - y1) <= kPendienteGuarda * (x2 - x1))) {
        return false;
    }
    // Wholly outside the circle by the margin: the segment's box is that far from the centre.
    const double dx = std::max({x1 - m_xc, 0.0, m_xc - x2});
    const double dy = std::max({std::min(y1, y2) - m_yc, 0.0, m_yc - std::max(y1, y2)});
    const double lejos = m_r + m_holgura;
    if (dx * dx + dy * dy > lejos * lejos) {
        return true;
    }
    // Wholly inside it by the margin: both ends that deep (the disc is convex).
    const double cerca = m_r - m_holgura;
    if (cerca > 0.0) {
        const double d1 = (x1 - m_xc) * (x1 - m_xc) + (y1 - m_yc) * (y1 - m_yc);
        const double d2 = (x2 - m_xc) * (x2 - m_xc) + (y2 - m_yc) * (y2 - m_yc);
        return d1 < cerca * cerca && d2 < cerca * cerca;
    }
    return false;
}

void CortadorCirculos::cortesSegmento(const Estudio& e, const Punto& a, const Punto& b,
                                      std::vector<double>& xs) const {
    if (sinCortes(a, b)) {
        return;
    }
    std::array<double, 2> cortes{};
    const int n = cortesCirculo(e, a.X, a.Y, b.X, b.Y, m_r2, cortes);
    for (int i = 0; i < n; ++i) {
        const double x = cortes[static_cast<std::size_t>(i)];
        if (m_xA <= x && x <= m_xB) {
            xs.push_back(x);
        }
    }
}

void CortadorCirculos::abscisasLinea(const Estudio& e, int cual, std::vector<double>& xs) {
    const Polilinea& l = cual == 0 ? e.nivelFreatico : e.interfaces[static_cast<std::size_t>(cual - 1)].linea;
    const int n = l.n();
    detalle::LineaCorte& t = m_lineas[static_cast<std::size_t>(cual)];
    t.omitir = false;
    t.kCota = -1;
    if (!t.monotona) {
        // Every vertex and every segment.
        t.primero = 0;
        t.ultimo = n - 2;
        for (const Punto& p : l.p) {
            if (dentro(e, p.X, p.Y, m_r2) && m_xA <= p.X && p.X <= m_xB) {
                xs.push_back(p.X);
            }
        }
        for (int j = 1; j < n; ++j) {
            cortesSegmento(e, punto(l, j - 1), punto(l, j), xs);
        }
        return;
    }
    // The segments that reach the arc's span widened by the tolerance: from the first whose
    // right end reaches it to the last that starts within it.
    const double tol = kToleranciaAbscisa;
    t.primero = std::max(0, primerPuntoDesde(l, m_xA - tol) - 1);
    t.ultimo = std::min(n - 2, primerPuntoTras(l, m_xB + tol) - 1);
    // A line that lies there, and at its next vertex, wholly below the circle's lowest point by
    // the margin, gently enough that the tolerance cannot lift it, holds no vertex inside the
    // circle, no crossing and no section edge: it is left out for this circle.
    const int ultimoVertice = std::min(t.ultimo + 1, n - 1);
    const int* empinados = m_empinados.data() + t.empinados;
    const bool suave = ultimoVertice <= t.primero || empinados[ultimoVertice] == empinados[t.primero];
    float ymax = -std::numeric_limits<float>::infinity();
    for (int i = t.primero; i <= ultimoVertice; ++i) {
        ymax = std::max(ymax, punto(l, i).Y);
    }
    const double fondo = m_yc - m_r - m_holgura - (2.0 + kPendienteGuarda) * tol;
    if (suave && ymax < fondo) {
        t.omitir = true;
        return;
    }
    for (int i = primerPuntoDesde(l, m_xA); i < n && l.p[static_cast<std::size_t>(i)].X <= m_xB; ++i) {
        const Punto& p = punto(l, i);
        if (dentro(e, p.X, p.Y, m_r2)) {
            xs.push_back(p.X);
        }
    }
    for (int j = t.primero; j <= t.ultimo; ++j) {
        cortesSegmento(e, punto(l, j), punto(l, j + 1), xs);
    }
}

void CortadorCirculos::Cortar(const Estudio& e, CorteBishop& corte) {
    corte.secciones.clear();
    corte.dovelas.clear();
    corte.xOrilla = 0.0;
    // The arc's ends in full precision: the exit is the very crossing appended below.
    double yA = 0.0;
    double yB = 0.0;
    int salida = 0;
    if (!PuntoEntrada(e, m_xA, yA) || !SalidaCirculo(e, m_xB, yB, &salida)) {
        return;
    }
    m_r2 = RadioCuadrado(e);
    m_r = std::sqrt(m_r2);
    m_xc = e.circulo.Xc;
    m_yc = e.circulo.Yc;
    // Beyond the rounding of any root on a line of the drawing's extent.
    m_holgura = 0.01 + 1e-5 * (std::fabs(m_xc) + std::fabs(m_yc) + m_r);

    std::vector<double>& xs = m_xs;
    xs.clear();
    xs.push_back(m_xA);
    // Ground surface from the entry point to the exit: its vertices inside the circle, then the
    // exit, the first crossing found walking right.
    const Polilinea& s = e.superficie;
    for (int i = e.circulo.PrimerPunto; i <= salida; ++i) {
        const Punto& b = punto(s, i);
        if (dentro(e, b.X, b.Y, m_r2) && m_xA <= b.X && b.X <= m_xB) {
            xs.push_back(b.X);
        }
    }
    if (m_xA <= m_xB) {
        xs.push_back(m_xB);
    }
    for (int cual = 0; cual < static_cast<int>(m_lineas.size()); ++cual) {
        abscisasLinea(e, cual, xs);
    }
    if (m_tension > 0.0) {
        for (const CapaActiva& c : m_capas) {
            const double fin = static_cast<double>(c.X0) + c.L;
            if (dentro(e, c.X0, c.Y, m_r2) && m_xA <= c.X0 && c.X0 <= m_xB) {
                xs.push_back(c.X0);
            }
            if (dentro(e, fin, c.Y, m_r2) && m_xA <= fin && fin <= m_xB) {
                xs.push_back(fin);
            }
            cortesSegmento(e, Punto{c.X0, c.Y}, Punto{static_cast<float>(fin), c.Y}, xs);
        }
    }
    if (m_hayOrilla && m_xA <= m_xOrilla && m_xOrilla <= m_xB) {
        xs.push_back(m_xOrilla);
        corte.xOrilla = m_xOrilla;
    }
    OrdenarAbscisas(xs);

    seccionesYPropiedades(e, corte);
    dovelas(e, corte);
    cargas(e, corte);
    refuerzo(corte);
}

double CortadorCirculos::cotaCirculo(double x) const {
    const double dx = x - m_xc;
    return m_yc - std::sqrt(std::fabs(m_r2 - dx * dx));
}

void CortadorCirculos::seccionesYPropiedades(const Estudio& e, CorteBishop& corte) {
    const std::vector<double>& xs = m_xs;
    const std::size_t ns = xs.size() >= 2 ? xs.size() - 1 : 0;
    corte.secciones.reserve(ns);
    m_bordes.resize(xs.size());
    Recorrido terreno(e.superficie, m_terrenoMonotono);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        double y = 0.0;
        m_bordes[i].terreno = terreno.cota(xs[i], y) ? y : 0.0;
        m_bordes[i].base = cotaCirculo(xs[i]);
    }
    // Each line's walk starts at its first segment reaching the arc's span and moves on with
    // the sections; the interfaces left out for this circle are not walked at all.
    m_activas.clear();
    for (std::size_t c = 0; c < m_lineas.size(); ++c) {
        detalle::LineaCorte& l = m_lineas[c];
        l.desde = l.monotona ? l.primero : 0;
        if (c > 0 && !l.omitir) {
            m_activas.push_back(static_cast<int>(c) - 1);
        }
    }
    PistasSeccion pistas;
    pistas.lineas = m_lineas.data();
    pistas.empinados = m_empinados.data();
    pistas.activas = m_activas.data();
    pistas.nActivas = static_cast<int>(m_activas.size());
    for (std::size_t i = 0; i < ns; ++i) {
        Seccion& sec = corte.secciones.emplace_back();
        sec.x1 = xs[i];
        sec.x2 = xs[i + 1];
        sec.esquinas[0] = Punto{static_cast<float>(sec.x1), static_cast<float>(m_bordes[i].terreno)};
        sec.esquinas[1] = Punto{static_cast<float>(sec.x2), static_cast<float>(m_bordes[i + 1].terreno)};
        sec.esquinas[2] = Punto{static_cast<float>(sec.x2), static_cast<float>(m_bordes[i + 1].base)};
        sec.esquinas[3] = Punto{static_cast<float>(sec.x1), static_cast<float>(m_bordes[i].base)};
        propiedades<true>(e, sec, &pistas);
    }
}

void CortadorCirculos::dovelas(const Estudio& e, CorteBishop& corte) {
    const double ancho = e.anchoDovela;
    const bool hayFreatico = e.nivelFreatico.n() >= 2;
    const std::size_t ns = corte.secciones.size();
    m_numero.resize(ns);
    std::size_t total = 0;
    for (std::size_t i = 0; i < ns; ++i) {
        const Seccion& sec = corte.secciones[i];
        m_numero[i] = NumeroDovelas(sec.x2 - sec.x1, ancho);
        total += static_cast<std::size_t>(m_numero[i]);
    }
    corte.dovelas.reserve(total);
    m_xl.resize(total);
    m_xr.resize(total);
    Recorrido freatico(e.nivelFreatico, m_lineas[0].monotona);
    double wl = 0.0;
    bool hayWl = hayFreatico && ns > 0 && freatico.cota(corte.secciones[0].x1, wl);
    const double nivel = e.nivelEmbalse;
    const double xOrilla = corte.xOrilla;
    // The circle, the edges and the output arrays in locals: writing a slice could otherwise
    // be taken to change any of them.
    const double xc = m_xc;
    const double yc = m_yc;
    const bool hayEmbalse = m_hayEmbalse;
    const Borde* bordes = m_bordes.data();
    const int* numeros = m_numero.data();
    double* xls = m_xl.data();
    double* xrs = m_xr.data();
    // Neighbouring sections mostly rest on one soil: its tangent is taken once.
    float phiPrevio = std::numeric_limits<float>::quiet_NaN();
    double tanPrevia = 0.0;
    int numero = 0;
    // Each slice begins where the one before it ends; the slices part the arc's span when
    // every one is wider than nothing.
    bool particion = true;
    for (std::size_t i = 0; i < ns; ++i) {
        const Seccion& sec = corte.secciones[i];
        const double W = sec.x2 - sec.x1;
        const double g1 = bordes[i].terreno;
        const double g2 = bordes[i + 1].terreno;
        const int n = numeros[i];
        const double b = W / n;
        const double dg = (g2 - g1) / n;
        if (!(sec.phi == phiPrevio)) {
            phiPrevio = sec.phi;
            tanPrevia = std::tan(sec.phi * kGrado);
        }
        const double tanPhi = tanPrevia;
        // Neighbouring slices share one abscissa, and so the base and the water table there.
        double bl = bordes[i].base;
        for (int k = 1; k <= n; ++k) {
            // The last slice ends on the section's end.
            const double xl = k == 1 ? sec.x1 : sec.x1 + b * (k - 1);
            const double xr = k == n ? sec.x2 : sec.x1 + b * k;
            particion = particion && xl < xr;
            xls[numero] = xl;
            xrs[numero] = xr;
            const double xm = (xl + xr) / 2.0;
            const double gl = g1 + dg * (k - 1);
            const double gr = g1 + dg * k;
            const double gm = g1 + dg * (k - 0.5);
            const double br = k == n ? bordes[i + 1].base : cotaCirculo(xr);
            const double bm = (bl + br) / 2.0;
            const double h = gm - bm;
            const double db = br - bl;
            // hypot, not the square root of the sum of squares: the last bit of the base length
            // can decide whether a slowly settling iteration is warned of.
            const double ln = std::hypot(b, db);
            const double cosA = b / ln;
            const double sinA = db / ln;
            const double ym = (bm + gm) / 2.0;
            // Pore water from the water table over the slice's own width.
            double wr = 0.0;
            const bool hayWr = hayFreatico && freatico.cota(xr, wr);
            double U = 0.0;
            if (hayWl && hayWr) {
                const double w = (wl + wr) / 2.0;
                U = 1.0 * std::max(0.0, w - bm) * b;
            }
            wl = wr;
            hayWl = hayWr;
            // Reservoir water on the slice top, as a moment about the centre over the radius.
            double Rw = 0.0;
            double Pv = 0.0;
            if (hayEmbalse && !(xr > xOrilla || gr > nivel)) {
                const AguaEmbalse agua = EmpujeEmbalse(e, xl, gl, xr, gr, xOrilla);
                if (agua.P > 0.0 && m_r > 0.0) {
                    const double tc = AnguloDireccion(agua.xp, agua.yp, xc, yc);
                    const double tt = AnguloDireccion(agua.xp, agua.yp, xr, gr);
                    const double dc = std::hypot(agua.xp - xc, agua.yp - yc);
                    Rw = std::cos(tt - tc) * dc * agua.P / m_r;
                }
                // Its vertical part weighs on the slice's base.
                if (agua.P > 0.0 && agua.Lt > 0.0) {
                    Pv = agua.P * b / agua.Lt;
                }
            }
            corte.dovelas.push_back(DovelaBishop{
                .seccion = static_cast<int>(i) + 1,
                .k = k,
                .numero = ++numero,
                .xl = xl,
                .xr = xr,
                .b = b,
                .gl = gl,
                .gr = gr,
                .gm = gm,
                .bl = bl,
                .br = br,
                .bm = bm,
                .h = h,
                .ln = ln,
                .cosA = cosA,
                .sinA = sinA,
                .tanA = sinA / cosA,
                .U = U,
                .rw = h * b > 0.0 ? U / (h * b) : 0.0,
                .rm = std::sqrt((xm - xc) * (xm - xc) + (ym - yc) * (ym - yc)),
                .Rw = Rw,
                .Pv = Pv,
                .c = sec.c,
                .phi = sec.phi,
                .tanPhi = tanPhi,
            });
            bl = br;
        }
    }
    m_particion = particion;
}

void CortadorCirculos::cargas(const Estudio& e, CorteBishop& corte) {
    std::vector<DovelaBishop>& ds = corte.dovelas;
    const std::size_t nd = ds.size();
    // The slices part (xA, xB] into intervals (xl, xr]: each point load falls in one of them,
    // and each strip load covers a run of them, found by abscissa. Every slice adds its loads
    // in the order of the study's lists, as CargaVerticalEn does.
    if (!m_particion) {
        for (DovelaBishop& d : ds) {
            d.Q = CargaVerticalEn(e, d.xl, d.xr);
        }
    } else if (!e.cargasConcentradas.empty() || !e.cargasDistribuidas.empty()) {
        m_cargas.assign(nd, Cargas{0.0, 0.0});
        // The slices' edges in arrays of their own: the searches below read nothing else of
        // them, and a study at full capacity has hundreds of slices.
        const double* xl = m_xl.data();
        const double* xr = m_xr.data();
        // First slice whose right edge reaches x. Loads are mostly listed left to right: from
        // the previous answer on when x is not left of the previous abscissa.
        std::size_t kPrevia = 0;
        double xPrevia = -std::numeric_limits<double>::infinity();
        auto primeraHasta = [&](double x) {
            std::size_t k = kPrevia;
            if (x >= xPrevia) {
                while (k < nd && xr[k] < x) {
                    ++k;
                }
            } else {
                k = static_cast<std::size_t>(std::lower_bound(xr, xr + nd, x) - xr);
            }
            kPrevia = k;
            xPrevia = x;
            return k;
        };
        for (const CargaConcentrada& c : e.cargasConcentradas) {
            const std::size_t k = primeraHasta(c.X);
            if (k < nd && xl[k] < c.X && c.X <= xr[k]) {
                m_cargas[k].puntuales += c.P;
            }
        }
        kPrevia = 0;
        xPrevia = -std::numeric_limits<double>::infinity();
        for (const CargaDistribuida& f : e.cargasDistribuidas) {
            const double s = f.X;
            const double t = static_cast<double>(f.X) + f.Ancho;
            std::size_t k = 0;
            double hasta = std::numeric_limits<double>::infinity();
            if (!std::isnan(s) && !std::isnan(t)) {
                k = primeraHasta(std::min(s, t));
                hasta = std::max(s, t);
            }
            for (; k < nd && !(xl[k] > hasta); ++k) {
                const bool izquierda = xl[k] > s && xl[k] > t;
                const bool derecha = xr[k] < s && xr[k] < t;
                if (!izquierda && !derecha) {
                    m_cargas[k].fajas += f.q * (std::min(t, xr[k]) - std::max(s, xl[k]));
                }
            }
        }
        for (std::size_t k = 0; k < nd; ++k) {
            ds[k].Q = m_cargas[k].puntuales + m_cargas[k].fajas;
        }
    }
    const double kh = e.aceleracionHorizontal / 100.0;
    for (DovelaBishop& d : ds) {
        const Seccion& sec = corte.secciones[static_cast<std::size_t>(d.seccion - 1)];
        d.W = d.Q + d.h * d.b * sec.gamma;
        d.S = kh * d.W * d.cosA;
    }
}

void CortadorCirculos::refuerzo(CorteBishop& corte) const {
    // Reinforcement: each layer crossing the arc below the centre and inside its own extent
    // adds its strength once, on the first slice whose base spans the layer's elevation.
    const double T = m_tension;
    const double R = m_r;
    if (!(T > 0.0 && R > 0.0)) {
        return;
    }
    std::vector<DovelaBishop>& ds = corte.dovelas;
    const double tol = kToleranciaAbscisa;
    for (const CapaActiva& c : m_capas) {
        const double dy = c.Y - m_yc;
        if (!(m_yc - c.Y > 0.0) || dy * dy > m_r2) {
            continue;
        }
        const double dx = std::sqrt(m_r2 - dy * dy);
        const double fin = static_cast<double>(c.X0) + c.L;
        for (const double xc : {m_xc + dx, m_xc - dx}) {
            if (xc < c.X0 || xc > fin || xc < m_xA || xc > m_xB) {
                continue;
            }
            auto cubre = [&](const DovelaBishop& d) {
                return d.xl - tol <= xc && xc <= d.xr + tol && std::min(d.bl, d.br) - tol <= c.Y &&
                       c.Y <= std::max(d.bl, d.br) + tol;
            };
            // Slices in order of abscissa: those that can hold xc form one run.
            std::size_t desde = 0;
            std::size_t hasta = ds.size();
            if (m_particion) {
                const double* xl = m_xl.data();
                const double* xr = m_xr.data();
                desde = static_cast<std::size_t>(
                    std::lower_bound(xr, xr + hasta, xc, [tol](double x, double v) { return x + tol < v; }) - xr);
                hasta = static_cast<std::size_t>(
                    std::find_if(xl + desde, xl + hasta, [&](double x) { return x - tol > xc; }) - xl);
            }
            auto it = ds.begin() + static_cast<std::ptrdiff_t>(desde);
            const auto ultima = ds.begin() + static_cast<std::ptrdiff_t>(hasta);
            it = std::find_if(it, ultima, cubre);
            if (it != ultima) {
                it->Gt += T * (m_yc - c.Y) / R;
                break;
            }
        }
    }
}

CorteBishop CalcularDovelas(const Estudio& e) {
    CorteBishop corte;
    CortadorCirculos(e).Cortar(e, corte);
    return corte;
}

}  // namespace talud
