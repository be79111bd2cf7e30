// The slicing of circles against its plain definition, written out here as the rules read: every
// vertex of every line inside the circle, every crossing of every segment, every section rule
// over every segment of every line, every load tested against every slice, every reinforcement
// layer tried on every ground segment. Over random layered studies with many lines, loads and
// layers (lines that run back, vertical steps, vertices shared by several lines, loads on slice
// boundaries) the fast slicing must give the very same sections and slices, whether it cuts one
// circle or reuses its tables and buffers over many.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "analysis/bishop.h"
#include "analysis/dovelas.h"
#include "analysis/janbu.h"
#include "geometry/geometria.h"
#include "model/archivo.h"

namespace talud {
namespace {

// ----- The plain definition -------------------------------------------------------------------

bool dentroRef(const Estudio& e, double x, double y, double r2) {
    const double dx = x - e.circulo.Xc;
    const double dy = y - e.circulo.Yc;
    return dx * dx + dy * dy < r2;
}

// Each layer starts where the horizontal at its elevation first meets the ground, in point order.
std::vector<CapaActiva> capasRef(const Estudio& e) {
    std::vector<CapaActiva> activas;
    // xmax starts at zero, so a ground lying wholly at non-positive abscissas gives no active
    // layers. The horizontal probe below runs from 0 to xmax.
    double xmax = 0.0;
    for (const Punto& p : e.superficie.p) {
        xmax = std::max(xmax, static_cast<double>(p.X));
    }
    // A reinforcement type counts as present when it has a description or a nonzero ultimate
    // tension. Layers without a type are all dropped.
    const bool hayTipo = !e.geotextil.Descripcion.empty() || e.geotextil.TensionUltima != 0.0F;
    if (e.capasGeotextil.empty() || !hayTipo || !(xmax > 0.0)) {
        return activas;
    }
    const Polilinea& s = e.superficie;
    for (std::size_t i = 0; i < e.capasGeotextil.size(); ++i) {
        const CapaGeotextil& capa = e.capasGeotextil[i];
        // The ground segments are walked in point order, not sorted by abscissa. The break keeps
        // only the first segment whose elevation range holds the layer and whose crossing with the
        // probe succeeds, so a ground that turns back still gives each layer one start.
        for (int k = 0; k + 1 < s.n(); ++k) {
            const Punto& a = s.p[static_cast<std::size_t>(k)];
            const Punto& b = s.p[static_cast<std::size_t>(k + 1)];
            if (capa.Y < std::min(a.Y, b.Y) || capa.Y > std::max(a.Y, b.Y)) {
                continue;
            }
            double x = 0.0;
            double y = 0.0;
            if (InterseccionSegmentos(a.X, a.Y, b.X, b.Y, 0.0, capa.Y, xmax, capa.Y, x, y)) {
                // When the layer's elevation equals an endpoint's, that endpoint's own abscissa is
                // taken, the first end ahead of the second. A flat stretch at the layer's
                // elevation therefore starts the layer at the segment's first vertex, not at a
                // computed crossing.
                x = capa.Y == a.Y ? a.X : (capa.Y == b.Y ? b.X : x);
                activas.push_back(CapaActiva{static_cast<int>(i), capa.Y, capa.L, static_cast<float>(x)});
                break;
            }
        }
    }
    return activas;
}

// The exit: the first crossing walking right from the entry point, every segment tried.
bool salidaRef(const Estudio& e, double& xB, double& yB) {
    // The walk starts at segment PrimerPunto-1..PrimerPunto. The i >= 1 test makes a PrimerPunto
    // below one give no exit instead of indexing before the first point.
    for (int i = e.circulo.PrimerPunto; i >= 1 && i < e.superficie.n(); ++i) {
        const Punto& a = e.superficie.p[static_cast<std::size_t>(i - 1)];
        const Punto& b = e.superficie.p[static_cast<std::size_t>(i)];
        if (CorteCirculoSegmento(e, a.X, a.Y, b.X, b.Y, xB, yB)) {
            return true;
        }
    }
    return false;
}

// Requiring x1 < x2 means vertical segments and segments that run back add no crossings here.
// Their vertices still count through the vertex rule in lineaRef.
void cortesRef(const Estudio& e, double x1, double y1, double x2, double y2, double r2, double xA,
               double xB, std::vector<double>& xs) {
    double ra = 0.0;
    double rb = 0.0;
    if (!(x1 < x2) || !RaicesCirculoRecta(e.circulo.Xc, e.circulo.Yc, r2, x1, y1, x2, y2, ra, rb)) {
        return;
    }
    int n = 0;
    double primera = 0.0;
    for (const double x : {ra, rb}) {
        // A root is taken once per segment. A tangent giving two equal roots adds one abscissa. A
        // root off the arc's span [xA, xB] still counts as the first one, but is not stored.
        if (x1 <= x && x <= x2 && (n == 0 || x != primera)) {
            primera = n == 0 ? x : primera;
            ++n;
            if (xA <= x && x <= xB) {
                xs.push_back(x);
            }
        }
    }
}

// Every vertex strictly inside the circle and within the arc's span, then every crossing of every
// segment, all pushed unsorted. The same abscissa may appear more than once.
void lineaRef(const Estudio& e, const Polilinea& l, double r2, double xA, double xB, std::vector<double>& xs) {
    for (const Punto& p : l.p) {
        if (dentroRef(e, p.X, p.Y, r2) && xA <= p.X && p.X <= xB) {
            xs.push_back(p.X);
        }
    }
    for (int j = 1; j < l.n(); ++j) {
        const Punto& a = l.p[static_cast<std::size_t>(j - 1)];
        const Punto& b = l.p[static_cast<std::size_t>(j)];
        cortesRef(e, a.X, a.Y, b.X, b.Y, r2, xA, xB, xs);
    }
}

CorteBishop corteRef(const Estudio& e) {
    CorteBishop corte;
    double xA = 0.0;
    double yA = 0.0;
    double xB = 0.0;
    double yB = 0.0;
    // Without an entry or an exit, the result is the default cut with no sections and no slices.
    if (!PuntoEntrada(e, xA, yA) || !salidaRef(e, xB, yB)) {
        return corte;
    }
    const double r2 = RadioCuadrado(e);
    const double R = std::sqrt(r2);
    const double Xc = e.circulo.Xc;
    const double Yc = e.circulo.Yc;
    const double T = e.geotextil.TensionUltima;
    const std::vector<CapaActiva> capas = capasRef(e);
    // The entry abscissa is always the first boundary. The ground walk below adds the exit.
    std::vector<double> xs{xA};
    const Polilinea& s = e.superficie;
    // Ground vertices are taken only from the entry segment on. The first segment crossed within
    // the arc adds its crossing and ends the walk, so vertices beyond the exit never become
    // boundaries.
    for (int i = e.circulo.PrimerPunto; i < s.n(); ++i) {
        const Punto& a = s.p[static_cast<std::size_t>(i - 1)];
        const Punto& b = s.p[static_cast<std::size_t>(i)];
        if (dentroRef(e, b.X, b.Y, r2) && xA <= b.X && b.X <= xB) {
            xs.push_back(b.X);
        }
        double x = 0.0;
        double y = 0.0;
        if (CorteCirculoSegmento(e, a.X, a.Y, b.X, b.Y, x, y) && xA <= x && x <= xB) {
            xs.push_back(x);
            break;
        }
    }
    lineaRef(e, e.nivelFreatico, r2, xA, xB, xs);
    for (const InterfaceSuelo& it : e.interfaces) {
        lineaRef(e, it.linea, r2, xA, xB, xs);
    }
    // Layers cut the slicing only when the tension is positive. Each becomes a two-point
    // horizontal line from X0 to X0+L, which runs through the same vertex and crossing rules.
    if (T > 0.0) {
        for (const CapaActiva& c : capas) {
            const double fin = static_cast<double>(c.X0) + c.L;
            Polilinea capa;
            capa.p = {Punto{c.X0, c.Y}, Punto{static_cast<float>(fin), c.Y}};
            lineaRef(e, capa, r2, xA, xB, xs);
        }
    }
    double xS = 0.0;
    double yS = 0.0;
    // The reservoir shore becomes a boundary only inside the arc's span. Only then is it recorded
    // in xOrilla, which EmpujeEmbalse reads for every slice.
    if (OrillaEmbalse(e, xS, yS) && xA <= xS && xS <= xB) {
        xs.push_back(xS);
        corte.xOrilla = xS;
    }
    OrdenarAbscisas(xs);
    // Consecutive abscissas after ordering bound one section each. n abscissas give n-1 sections,
    // and one or none give no sections.
    const std::size_t ns = xs.size() >= 2 ? xs.size() - 1 : 0;
    for (std::size_t i = 0; i < ns; ++i) {
        Seccion sec;
        sec.x1 = xs[i];
        sec.x2 = xs[i + 1];
        // The corners run ground-left, ground-right, circle-right, circle-left, stored as floats.
        // The exact comparison in diferencia sees this rounding.
        sec.esquinas = {Punto{static_cast<float>(sec.x1), static_cast<float>(CotaTerrenoCorte(e, sec.x1))},
                        Punto{static_cast<float>(sec.x2), static_cast<float>(CotaTerrenoCorte(e, sec.x2))},
                        Punto{static_cast<float>(sec.x2), static_cast<float>(CotaCirculo(e, sec.x2))},
                        Punto{static_cast<float>(sec.x1), static_cast<float>(CotaCirculo(e, sec.x1))}};
        PropiedadesSeccion(e, sec);
        corte.secciones.push_back(sec);
    }
    // The acceleration is in percent: 15 gives kh = 0.15.
    const double kh = e.aceleracionHorizontal / 100.0;
    int numero = 0;
    for (std::size_t i = 0; i < ns; ++i) {
        const Seccion& sec = corte.secciones[i];
        const double g1 = CotaTerrenoCorte(e, sec.x1);
        const double g2 = CotaTerrenoCorte(e, sec.x2);
        // The ground is interpolated linearly across the section, not sampled at each slice. For
        // example, a section from 10 to 13 with three slices and ground from 30 to 33 gives b = 1,
        // dg = 1, and a second slice with gl = 31, gr = 32 and gm = 31.5.
        const int n = NumeroDovelas(sec.x2 - sec.x1, e.anchoDovela);
        const double b = (sec.x2 - sec.x1) / n;
        const double dg = (g2 - g1) / n;
        for (int k = 1; k <= n; ++k) {
            DovelaBishop d;
            // seccion and k count from one within their section. numero runs on across all
            // sections.
            d.seccion = static_cast<int>(i) + 1;
            d.k = k;
            d.numero = ++numero;
            d.b = b;
            // The end slices take the section's own abscissas, so the last xr equals x2 exactly
            // rather than x1 + b*n with its rounding.
            d.xl = k == 1 ? sec.x1 : sec.x1 + b * (k - 1);
            d.xr = k == n ? sec.x2 : sec.x1 + b * k;
            d.gl = g1 + dg * (k - 1);
            d.gr = g1 + dg * k;
            d.gm = g1 + dg * (k - 0.5);
            d.bl = CotaCirculo(e, d.xl);
            d.br = CotaCirculo(e, d.xr);
            // bm is the mean of the base ends, the chord's midpoint, not the circle's elevation at
            // the middle abscissa.
            d.bm = (d.bl + d.br) / 2.0;
            d.h = d.gm - d.bm;
            // The base chord gives the direction cosines. sinA is negative where the base descends
            // to the right.
            d.ln = std::hypot(b, d.br - d.bl);
            d.cosA = b / d.ln;
            d.sinA = (d.br - d.bl) / d.ln;
            d.tanA = d.sinA / d.cosA;
            // rm is the distance from the centre to the point midway between the base and ground
            // mid-elevations at the slice's middle abscissa.
            d.rm = std::hypot((d.xl + d.xr) / 2.0 - Xc, (d.bm + d.gm) / 2.0 - Yc);
            d.Q = CargaVerticalEn(e, d.xl, d.xr);
            d.W = d.Q + d.h * b * sec.gamma;
            double w = 0.0;
            // Pore pressure counts only where the mean table is above the base midpoint. For
            // example, w = 18, bm = 15 and b = 2 give U = 6. A table below the base gives zero,
            // and a table of fewer than two points leaves U untouched.
            if (e.nivelFreatico.n() >= 2 && CotaFreaticaMedia(e, d.xl, d.xr, w)) {
                d.U = std::max(0.0, w - d.bm) * b;
            }
            // The ratio is zero for a slice without positive area, which keeps the division
            // defined.
            d.rw = d.h * b > 0.0 ? d.U / (d.h * b) : 0.0;
            // For example, kh = 0.15, W = 10 and cosA = 0.8 give S = 1.2.
            d.S = kh * d.W * d.cosA;
            const AguaEmbalse agua = EmpujeEmbalse(e, d.xl, d.gl, d.xr, d.gr, corte.xOrilla);
            // The push's contribution takes the cosine of the angle between the direction from the
            // push point to the centre and the direction from that point to the slice's top right
            // corner. It is scaled by the distance to the centre and divided by R, and skipped
            // when there is no push or R is zero.
            if (agua.P > 0.0 && R > 0.0) {
                const double tc = AnguloDireccion(agua.xp, agua.yp, Xc, Yc);
                const double tt = AnguloDireccion(agua.xp, agua.yp, d.xr, d.gr);
                d.Rw = std::cos(tt - tc) * std::hypot(agua.xp - Xc, agua.yp - Yc) * agua.P / R;
            }
            d.c = sec.c;
            d.phi = sec.phi;
            d.tanPhi = std::tan(sec.phi * kGrado);
            corte.dovelas.push_back(d);
        }
    }
    // Each layer adds force at most once. The right crossing Xc+dx is tried before the left, and
    // the break stops after the first crossing that finds a slice.
    if (T > 0.0 && R > 0.0) {
        for (const CapaActiva& c : capas) {
            const double dy = c.Y - Yc;
            // Layers at or above the centre are skipped, as are layers the circle does not reach
            // vertically.
            if (!(Yc - c.Y > 0.0) || dy * dy > r2) {
                continue;
            }
            const double dx = std::sqrt(r2 - dy * dy);
            const double fin = static_cast<double>(c.X0) + c.L;
            for (const double xc : {Xc + dx, Xc - dx}) {
                if (xc < c.X0 || xc > fin || xc < xA || xc > xB) {
                    continue;
                }
                const double tol = kToleranciaAbscisa;
                // The first slice in slicing order whose abscissa range and base elevation range
                // hold the crossing, within the tolerance, takes the force. For example, T = 3,
                // Yc-Y = 8 and R = 10 add 2.4 to Gt.
                auto it = std::find_if(corte.dovelas.begin(), corte.dovelas.end(), [&](const DovelaBishop& d) {
                    return d.xl - tol <= xc && xc <= d.xr + tol && std::min(d.bl, d.br) - tol <= c.Y &&
                           c.Y <= std::max(d.bl, d.br) + tol;
                });
                if (it != corte.dovelas.end()) {
                    it->Gt += T * (Yc - c.Y) / R;
                    break;
                }
            }
        }
    }
    return corte;
}

// ----- Random studies -------------------------------------------------------------------------

class Azar {
public:
    // A fixed seed makes every run of a test draw the same studies and circles, so a failing case
    // number can be replayed.
    explicit Azar(unsigned semilla) : m_rng(semilla) {}
    double u() { return m_u(m_rng); }
    double entre(double a, double b) { return a + (b - a) * u(); }
    // This gives an integer from a to b inclusive. The modulo folds back the count itself should
    // u()*(b-a+1) round up to it. For example, entero(1, 12) with u = 0.5 gives 7.
    int entero(int a, int b) { return a + static_cast<int>(u() * (b - a + 1)) % (b - a + 1); }

private:
    std::mt19937 m_rng;
    std::uniform_real_distribution<double> m_u{0.0, 1.0};
};

float f(double v) { return static_cast<float>(v); }

// A layered slope: many interfaces on a common abscissa grid (their vertices one above the
// other) or on their own, sometimes a line that runs back or steps vertically, a water table,
// many point and strip loads (some on ground vertices), reinforcement layers, a reservoir.
Estudio estudioAzar(Azar& a) {
    Estudio e;
    e.ejes = Ejes{0, 0, 200, 100, 10, 10, 1};
    // The ground is flat at 20 left of xt, rises linearly by H up to xc, and stays at 20+H beyond.
    // With xt = 40, H = 20 and xc = 70, the ground at x = 55 is 30.
    const double xt = a.entre(20, 60);
    const double H = a.entre(10, 30);
    const double xc = xt + H * a.entre(0.8, 2.5);
    const double paso = a.u() < 0.5 ? 2.0 : a.entre(1.0, 6.0);
    auto terreno = [&](double x) { return x < xt ? 20.0 : (x < xc ? 20 + H * (x - xt) / (xc - xt) : 20 + H); };
    for (double x = 0; x <= 198.0; x += paso) {
        e.superficie.p.push_back({f(x), f(terreno(x))});
    }
    const int ni = a.entero(1, 12);
    // On the grid, each interface uses the ground's step, so all their vertices stand at the same
    // abscissas, one above the other.
    const bool rejilla = a.u() < 0.5;
    for (int j = 0; j < ni; ++j) {
        e.agregarInterface("I" + std::to_string(j + 1));
        Polilinea& l = e.interfaces.back().linea;
        // The drop below 19 grows with j but is drawn anew for each line, so interfaces may cross
        // one another.
        const double z0 = 19 - j * a.entre(0.8, 3.0);
        const double pendiente = a.entre(-0.05, 0.08);
        const double pasoL = rejilla ? paso : a.entre(1.5, 15.0);
        for (double x = 0; x <= 198.0; x += pasoL) {
            // Each vertex is kept at least 0.3 below the ground.
            l.p.push_back({f(x), f(std::min(z0 + pendiente * x + a.entre(-0.5, 0.5), terreno(x) - 0.3))});
        }
        // In one line in ten with more than four vertices, an inner vertex takes its predecessor's
        // abscissa (a vertical step) or a smaller one (a line that runs back).
        if (a.u() < 0.1 && l.n() > 4) {
            // A vertical step, or a vertex that runs back.
            const auto k = static_cast<std::size_t>(a.entero(1, l.n() - 2));
            l.p[k].X = a.u() < 0.5 ? l.p[k - 1].X : l.p[k - 1].X - f(a.entre(0.1, 1.0));
        }
    }
    for (Suelo& s : e.suelos) {
        s.PesoEspecifico = f(a.entre(1.6, 2.2));
        s.Cohesion = f(a.entre(0.2, 3.0));
        s.AnguloFriccion = f(a.entre(15, 38));
    }
    // In four studies out of five there is a water table, at 0.6 to 0.9 of the ground elevation,
    // on the ground's step or three times it.
    if (a.u() < 0.8) {
        for (double x = 0; x <= 198.0; x += paso * (a.u() < 0.5 ? 1 : 3)) {
            e.nivelFreatico.p.push_back({f(x), f(terreno(x) * a.entre(0.6, 0.9))});
        }
    }
    // Each round adds one point load and one strip load. About 30% sit on a ground vertex's
    // abscissa, and one strip in ten has a negative width.
    const int nc = a.entero(0, kMaxElementos);
    for (int i = 0; i < nc; ++i) {
        const Punto& v = e.superficie.p[static_cast<std::size_t>(a.entero(0, e.superficie.n() - 1))];
        const float x = a.u() < 0.3 ? v.X : f(a.entre(0, 198));
        e.cargasConcentradas.push_back({x, f(terreno(x)), f(a.entre(0.5, 5))});
        const float ancho = f(a.u() < 0.1 ? -a.entre(0.5, 3) : a.entre(0, 6));
        e.cargasDistribuidas.push_back({f(a.u() < 0.3 ? v.X : a.entre(0, 198)), 0, f(a.entre(0.2, 2)), ancho});
    }
    if (a.u() < 0.6) {
        e.geotextil = Geotextil{"G", f(a.entre(1, 5))};
        const int nl = a.entero(1, kMaxElementos);
        for (int i = 0; i < nl; ++i) {
            const auto& g = e.superficie.p[static_cast<std::size_t>(a.entero(0, e.superficie.n() - 1))];
            // One layer in five sits at a ground vertex's elevation, which tests the endpoint rule
            // in capasRef.
            e.capasGeotextil.push_back({a.u() < 0.2 ? g.Y : f(a.entre(18, 22 + H)), f(a.entre(3, 40)), 0});
        }
        // The lengths are computed only after every layer is in place.
        CalcularLongitudGeotextiles(e);
    }
    if (a.u() < 0.3) {
        // The reservoir level is always above the toe's flat ground at 20.
        e.nivelEmbalse = f(a.entre(21, 20 + H * 0.6));
    }
    e.aceleracionHorizontal = a.u() < 0.3 ? f(a.entre(5, 20)) : 0.0F;
    static const float anchos[] = {0.2F, 0.5F, 0.7F, 1.0F, 1.5F, 3.0F};
    e.anchoDovela = anchos[a.entero(0, 5)];
    return e;
}

bool circuloAzar(Azar& a, Estudio& e) {
    // Each try anchors PrimerPunto at segment i and places the centre from 10 left to 80 right of
    // the segment's first vertex, and 2 to 120 above it. After 100 rejected tries, the last circle
    // is left on the study.
    for (int intento = 0; intento < 100; ++intento) {
        const int i = a.entero(1, e.superficie.n() - 1);
        const Punto& p = e.superficie.p[static_cast<std::size_t>(i - 1)];
        e.circulo = CirculoFalla{f(p.X + a.entre(-10, 80)), f(p.Y + a.entre(2, 120)), static_cast<std::int16_t>(i)};
        if (ArcoFalla(e)) {
            return true;
        }
    }
    return false;
}

// ----- Comparison -----------------------------------------------------------------------------

// Every field the same; the base length and the direction cosines, and the terms made from
// them, to the last few bits (the two may take the square root of a sum of squares differently).
std::string diferencia(const CorteBishop& a, const CorteBishop& b) {
    // Exact equality also covers zeros and equal infinities. Otherwise the gap may be 1e-13 of the
    // summed magnitudes, so 1 against 1 + 1e-14 passes.
    auto casi = [](double x, double y) { return x == y || std::fabs(x - y) <= 1e-13 * (std::fabs(x) + std::fabs(y)); };
    if (a.xOrilla != b.xOrilla) {
        return "shore";
    }
    if (a.secciones.size() != b.secciones.size()) {
        return "section count " + std::to_string(a.secciones.size()) + " / " + std::to_string(b.secciones.size());
    }
    for (std::size_t i = 0; i < a.secciones.size(); ++i) {
        const Seccion& s = a.secciones[i];
        const Seccion& t = b.secciones[i];
        // The corners, soils and properties must match exactly, not within a tolerance.
        if (s.x1 != t.x1 || s.x2 != t.x2 || s.esquinas != t.esquinas || s.rw != t.rw || s.gamma != t.gamma ||
            s.c != t.c || s.phi != t.phi || s.suelo != t.suelo || s.sueloArriba != t.sueloArriba) {
            return "section " + std::to_string(i + 1);
        }
    }
    if (a.dovelas.size() != b.dovelas.size()) {
        return "slice count";
    }
    for (std::size_t k = 0; k < a.dovelas.size(); ++k) {
        const DovelaBishop& d = a.dovelas[k];
        const DovelaBishop& g = b.dovelas[k];
        const bool igual = d.seccion == g.seccion && d.k == g.k && d.numero == g.numero && d.xl == g.xl &&
                           d.xr == g.xr && d.b == g.b && d.gl == g.gl && d.gr == g.gr && d.gm == g.gm &&
                           d.bl == g.bl && d.br == g.br && d.bm == g.bm && d.h == g.h && d.Q == g.Q &&
                           d.W == g.W && d.U == g.U && d.rw == g.rw && d.Gt == g.Gt && d.Rw == g.Rw &&
                           d.c == g.c && d.phi == g.phi && d.tanPhi == g.tanPhi;
        // Only the terms built from the square root of a sum of squares get the tolerance.
        const bool casiIgual = casi(d.ln, g.ln) && casi(d.cosA, g.cosA) && casi(d.sinA, g.sinA) &&
                               casi(d.tanA, g.tanA) && casi(d.rm, g.rm) && casi(d.S, g.S);
        if (!igual || !casiIgual) {
            return "slice " + std::to_string(k + 1);
        }
    }
    return {};
}

TEST(Cortador, ActiveLayersAsEachLayerWalkingTheGround) {
    // Studies without layers are skipped. More than 150 of the 400 must be tried for the check to
    // count.
    Azar a(5150);
    int pruebas = 0;
    for (int caso = 0; caso < 400; ++caso) {
        Estudio e = estudioAzar(a);
        if (e.capasGeotextil.empty()) {
            continue;
        }
        if (caso % 3 == 0) {
            // A ground that turns back on itself, with flat steps at the layers' elevations.
            e.superficie.p.push_back({e.superficie.p.back().X - 30, e.capasGeotextil[0].Y});
            e.superficie.p.push_back({e.superficie.p.back().X - 20, e.capasGeotextil[0].Y});
            e.superficie.p.push_back({e.superficie.p.back().X + 80, 5});
        }
        ++pruebas;
        const std::vector<CapaActiva> r = capasRef(e);
        const std::vector<CapaActiva> c = CapasActivas(e);
        // ASSERT stops the test on a size mismatch, which keeps the indexing below in range.
        ASSERT_EQ(c.size(), r.size()) << caso;
        for (std::size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(c[i].indice, r[i].indice) << caso;
            EXPECT_EQ(c[i].X0, r[i].X0) << caso << " layer " << r[i].indice;
            EXPECT_EQ(c[i].Y, r[i].Y);
            EXPECT_EQ(c[i].L, r[i].L);
        }
    }
    EXPECT_GT(pruebas, 150);
}

TEST(Cortador, SameSectionsAndSlicesAsThePlainRules) {
    Azar a(2718);
    int circulos = 0;
    int fallos = 0;
    long secciones = 0;
    for (int caso = 0; caso < 120 && fallos < 5; ++caso) {
        const Estudio base = estudioAzar(a);
        // Circles are set on a copy, so the study each cutter was built on is never modified by
        // them.
        Estudio e = base;
        // One cutter and one output buffer serve all 25 circles. Stale tables or buffer contents
        // from an earlier circle would show as differences.
        CortadorCirculos reusado(e);  // one for every circle of this study
        CorteBishop corte;
        for (int k = 0; k < 25 && fallos < 5; ++k) {
            if (!circuloAzar(a, e)) {
                continue;
            }
            ++circulos;
            double xB = 0;
            double yB = 0;
            double xR = 0;
            double yR = 0;
            ASSERT_TRUE(SalidaCirculo(e, xB, yB));
            ASSERT_TRUE(salidaRef(e, xR, yR));
            // The exit must agree to the bit before the sections are compared.
            EXPECT_EQ(xB, xR);
            const CorteBishop ref = corteRef(e);
            secciones += static_cast<long>(ref.secciones.size());
            reusado.Cortar(e, corte);
            // Both the reused cutter and a fresh CalcularDovelas are held against the same
            // reference.
            for (const auto& [que, d] : {std::pair{"reused", diferencia(corte, ref)},
                                         std::pair{"single", diferencia(CalcularDovelas(e), ref)}}) {
                if (!d.empty()) {
                    ++fallos;
                    ADD_FAILURE() << que << " slicing, case " << caso << " circle " << k << " ("
                                  << e.circulo.Xc << ", " << e.circulo.Yc << ", " << e.circulo.PrimerPunto
                                  << "): " << d;
                }
            }
        }
    }
    std::printf("[ property ] slicing as the plain rules: %d circles, %ld sections, %d failures\n", circulos,
                secciones, fallos);
    // At least 2000 accepted circles are required, so that the property is exercised broadly.
    EXPECT_GT(circulos, 2000);
}

// Janbu's sections, whose lines are walked once from left to right, have the properties the
// plain rules give each of them alone, on polylines that follow random circles and on some with
// a flat stretch laid along an interface.
TEST(Cortador, JanbuSectionsAsThePlainRules) {
    Azar a(1414);
    int poligonales = 0;
    long secciones = 0;
    int fallos = 0;
    for (int caso = 0; caso < 150 && fallos < 5; ++caso) {
        Estudio e = estudioAzar(a);
        for (int k = 0; k < 6 && fallos < 5; ++k) {
            if (!circuloAzar(a, e)) {
                continue;
            }
            const double xc = e.circulo.Xc;
            const double yc = e.circulo.Yc;
            const double r = std::sqrt(RadioCuadrado(e));
            const int nv = a.entero(3, 14);
            Polilinea l;
            // The polyline reaches half a unit beyond the arc at each end.
            const double x0 = e.arco.xA - 0.5;
            const double x1 = e.arco.xB + 0.5;
            for (int v = 0; v <= nv; ++v) {
                const double x = x0 + (x1 - x0) * v / nv;
                // Clamping at zero keeps the root defined past the circle's span, where the vertex
                // falls to the centre's elevation.
                const double d = std::max(0.0, r * r - (x - xc) * (x - xc));
                l.p.push_back({f(x), f(yc - std::sqrt(d))});
            }
            // In three tries out of ten with interfaces, the middle vertex is moved to an
            // interface's elevation, when CotaLinea finds one at that abscissa.
            if (!e.interfaces.empty() && a.u() < 0.3 && nv > 4) {
                // A vertex moved onto an interface, so that a base may run along it.
                const auto& in = e.interfaces[static_cast<std::size_t>(a.entero(0, static_cast<int>(e.interfaces.size()) - 1))].linea;
                double z = 0.0;
                Punto& p = l.p[static_cast<std::size_t>(nv / 2)];
                if (CotaLinea(in, p.X, z)) {
                    p.Y = f(z);
                }
            }
            e.superficieActual().linea = l;
            ResultadoJanbu rj;
            CalcularDovelasJanbu(e, rj);
            if (rj.secciones.empty()) {
                continue;
            }
            ++poligonales;
            for (const Seccion& s : rj.secciones) {
                ++secciones;
                // Each section is recomputed alone on a copy, and its properties must equal
                // Janbu's exactly.
                Seccion p = s;
                PropiedadesSeccion(e, p);
                if (p.rw != s.rw || p.gamma != s.gamma || p.c != s.c || p.phi != s.phi || p.suelo != s.suelo ||
                    p.sueloArriba != s.sueloArriba) {
                    ++fallos;
                    ADD_FAILURE() << "case " << caso << " polyline " << k << ", section [" << s.x1 << ", " << s.x2
                                  << "]: gamma " << s.gamma << " / " << p.gamma << ", soil " << s.suelo << " / "
                                  << p.suelo << ", above " << s.sueloArriba << " / " << p.sueloArriba << ", rw "
                                  << s.rw << " / " << p.rw;
                }
            }
        }
    }
    std::printf("[ property ] janbu sections as the plain rules: %d polylines, %ld sections, %d failures\n",
                poligonales, secciones, fallos);
    EXPECT_GT(poligonales, 400);
}

// The factor of a circle through the search's path (tables and buffers reused from one circle to
// the next) is the command's factor, to the bit.
TEST(Cortador, ReusedRunsGiveTheCommandsFactor) {
    Azar a(31);
    int circulos = 0;
    for (int caso = 0; caso < 30; ++caso) {
        Estudio e = estudioAzar(a);
        // The cutter and result r are reused over every circle of the study. CalcularFSBishop
        // without them builds its own.
        CortadorCirculos cortador(e);
        ResultadoBishop r;
        OpcionesCalculo op;
        op.maxIteraciones = 500;
        for (int k = 0; k < 20; ++k) {
            if (!circuloAzar(a, e)) {
                continue;
            }
            ++circulos;
            const ResultadoBishop solo = CalcularFSBishop(e, op);
            CalcularFSBishop(e, op, cortador, r);
            EXPECT_EQ(r.estado, solo.estado);
            EXPECT_EQ(r.mensaje, solo.mensaje);
            EXPECT_EQ(r.iteraciones, solo.iteraciones);
            // The factor must match exactly, as must the state, message and iteration count.
            EXPECT_EQ(r.F, solo.F) << caso << " " << k;
            EXPECT_EQ(r.corte.dovelas.size(), solo.corte.dovelas.size());
        }
    }
    EXPECT_GT(circulos, 400);
}

}  // namespace
}  // namespace talud
