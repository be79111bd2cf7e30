// The methods by name, the slices of either program as forces, and "Factor de Seguridad" by a
// chosen method on the current circle or polyline.
#include "analysis/metodos.h"

#include <algorithm>
#include <cmath>

#include "analysis/comprobaciones.h"
#include "geometry/geometria.h"

namespace talud {

namespace {

// The numbering, edges, ground and base elevations and base inclination of a slice of either
// program, which every method's slice repeats.
template <class Destino, class Origen>
void CopiarGeometria(Destino& o, const Origen& d) {
    o.numero = d.numero;
    o.xl = d.xl;
    o.xr = d.xr;
    o.gl = d.gl;
    o.gr = d.gr;
    o.bl = d.bl;
    o.br = d.br;
    o.alpha = std::atan2(d.br - d.bl, d.xr - d.xl);
}

const Polilinea& LineaFalla(const Estudio& e) {
    static const Polilinea vacia;
    return e.superficies.empty() ? vacia : e.superficies.front().linea;
}

// Reservoir water on a slice top as a force normal to the top, pressing into the slice.
void AgregarEmbalse(const Estudio& e, int i, double xl, double gl, double xr, double gr,
                    double xOrilla, std::vector<FuerzaExterna>& externas) {
    const AguaEmbalse agua = EmpujeEmbalse(e, xl, gl, xr, gr, xOrilla);
    if (agua.P > 0.0 && agua.Lt > 0.0) {
        externas.push_back(FuerzaExterna{i, agua.P * (gr - gl) / agua.Lt,
                                         -agua.P * (xr - xl) / agua.Lt, agua.xp, agua.yp});
    }
}

}  // namespace

CorteMetodo FuerzasBishop(const Estudio& e, const CorteBishop& corte) {
    CorteMetodo c;
    c.secciones = corte.secciones;
    c.xm = e.circulo.Xc;
    c.ym = e.circulo.Yc;
    const double kh = e.aceleracionHorizontal / 100.0;
    const double Xc = e.circulo.Xc;
    const double Yc = e.circulo.Yc;
    const double r2 = RadioCuadrado(e);
    const double R = std::sqrt(r2);
    const std::size_t n = corte.dovelas.size();
    c.dovelas.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const DovelaBishop& d = corte.dovelas[i];
        DovelaFuerzas s;
        CopiarGeometria(s, d);
        s.W = d.W;
        // The moment arms of simplified Bishop: R sin(alpha) for the weight, R for the shear.
        s.xb = Xc + R * d.sinA;
        s.yb = Yc - R * d.cosA;
        s.xW = s.xb;
        // The slice's pore force u b is the vertical part of the pressure on its base.
        s.U = d.cosA > 0.0 ? d.U / d.cosA : 0.0;
        s.c = d.c;
        s.tanPhi = d.tanPhi;
        c.dovelas.push_back(s);
        const int k = static_cast<int>(i);
        // The seismic force kh W acts on the base: its moment about the centre is
        // kh W R cos(alpha).
        if (kh != 0.0) {
            c.externas.push_back(FuerzaExterna{k, -kh * d.W, 0.0, s.xb, s.yb});
        }
        AgregarEmbalse(e, k, d.xl, d.gl, d.xr, d.gr, corte.xOrilla, c.externas);
    }

    // Reinforcement: each layer crossing the arc below the centre and inside its own extent holds
    // once, on the slice whose base spans the layer's elevation, at the crossing.
    const double T = e.geotextil.TensionUltima;
    if (T > 0.0 && r2 > 0.0 && n > 0) {
        const double xA = corte.dovelas.front().xl;
        const double xB = corte.dovelas.back().xr;
        for (const CapaActiva& capa : CapasActivas(e)) {
            const double dy = capa.Y - Yc;
            if (!(Yc - capa.Y > 0.0) || dy * dy > r2) {
                continue;
            }
            const double dx = std::sqrt(r2 - dy * dy);
            const double fin = static_cast<double>(capa.X0) + capa.L;
            for (const double xc : {Xc + dx, Xc - dx}) {
                if (xc < capa.X0 || xc > fin || xc < xA || xc > xB) {
                    continue;
                }
                auto it = std::find_if(corte.dovelas.begin(), corte.dovelas.end(),
                                       [&](const DovelaBishop& d) {
                                           return d.xl - kToleranciaAbscisa <= xc &&
                                                  xc <= d.xr + kToleranciaAbscisa &&
                                                  std::min(d.bl, d.br) - kToleranciaAbscisa <= capa.Y &&
                                                  capa.Y <= std::max(d.bl, d.br) + kToleranciaAbscisa;
                                       });
                if (it != corte.dovelas.end()) {
                    c.externas.push_back(FuerzaExterna{
                        static_cast<int>(it - corte.dovelas.begin()), T, 0.0, xc, capa.Y, true});
                    break;
                }
            }
        }
    }
    return c;
}

CorteMetodo FuerzasJanbu(const Estudio& e, const ResultadoJanbu& r) {
    CorteMetodo c;
    c.secciones = r.secciones;
    const double kh = e.aceleracionHorizontal / 100.0;
    const std::size_t n = r.dovelas.size();
    c.dovelas.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const DovelaJanbu& d = r.dovelas[i];
        const int k = static_cast<int>(i);
        DovelaFuerzas s;
        CopiarGeometria(s, d);
        s.W = d.gamma * d.h * d.b + CargaVerticalEn(e, d.xl, d.xr);
        s.xW = (d.xl + d.xr) / 2.0;
        s.xb = s.xW;
        s.yb = (d.bl + d.br) / 2.0;
        s.U = d.u * std::hypot(d.b, d.br - d.bl);
        s.c = d.c;
        s.tanPhi = d.tanPhi;
        c.dovelas.push_back(s);
        for (const CargaHorizontal& h : e.cargasHorizontales) {
            if (d.xl < h.X && h.X <= d.xr && d.br < h.Y && h.Y <= d.gr) {
                c.externas.push_back(FuerzaExterna{k, h.H, 0.0, h.X, h.Y});
            }
        }
        // The seismic force on the soil of the slice, at half its height at the right edge.
        const double Fs = kh * d.gamma * d.h * d.b;
        if (Fs != 0.0) {
            c.externas.push_back(FuerzaExterna{k, -Fs, 0.0, s.xW, (d.gr + d.br) / 2.0});
        }
        AgregarEmbalse(e, k, d.xl, d.gl, d.xr, d.gr, r.xOrilla, c.externas);
    }

    // Each reinforcement layer holds once, on the slice whose base it crosses.
    const double T = e.geotextil.TensionUltima;
    const Polilinea& f = LineaFalla(e);
    if (T > 0.0 && n > 0) {
        for (const CapaActiva& capa : CapasActivas(e)) {
            const Punto a{capa.X0, capa.Y};
            const Punto b{capa.X0 + capa.L, capa.Y};
            bool aplicada = false;
            for (int j = 0; j + 1 < f.n() && !aplicada; ++j) {
                const Punto& p3 = f.p[static_cast<std::size_t>(j)];
                const Punto& p4 = f.p[static_cast<std::size_t>(j + 1)];
                double xc = a.X;
                double yc = a.Y;
                if (!InterseccionSegmentos(a.X, a.Y, b.X, b.Y, p3.X, p3.Y, p4.X, p4.Y, xc, yc)) {
                    continue;
                }
                int elegida = -1;
                int porAbscisa = -1;
                for (std::size_t i = 0; i < n && elegida < 0; ++i) {
                    const DovelaJanbu& d = r.dovelas[i];
                    if (xc < d.xl - kToleranciaAbscisa || xc > d.xr + kToleranciaAbscisa) {
                        continue;
                    }
                    if (porAbscisa < 0) {
                        porAbscisa = static_cast<int>(i);
                    }
                    const double tol = kToleranciaAbscisa * (1.0 + std::fabs(d.tanA));
                    if (std::min(d.bl, d.br) - tol <= capa.Y &&
                        capa.Y <= std::max(d.bl, d.br) + tol) {
                        elegida = static_cast<int>(i);
                    }
                }
                if (elegida < 0) {
                    elegida = porAbscisa;
                }
                if (elegida >= 0) {
                    c.externas.push_back(FuerzaExterna{elegida, T, 0.0, xc, capa.Y});
                    aplicada = true;
                }
            }
        }
    }

    // The moment point: centre of the circle through the ends and the lowest base point.
    const ExtremosFalla& x = r.extremos;
    double xb = x.X1;
    double yb = x.Y1;
    for (const DovelaFuerzas& s : c.dovelas) {
        for (const auto& [px, py] : {std::pair{s.xl, s.bl}, std::pair{s.xr, s.br}}) {
            if (py < yb) {
                xb = px;
                yb = py;
            }
        }
    }
    double X = 0.0;
    double Y = 0.0;
    double R = 0.0;
    const double cuerda = std::hypot(x.X2 - x.X1, x.Y2 - x.Y1);
    const bool enExtremo = std::hypot(xb - x.X1, yb - x.Y1) <= kToleranciaAbscisa ||
                           std::hypot(xb - x.X2, yb - x.Y2) <= kToleranciaAbscisa;
    if (!enExtremo && CirculoPorTresPuntos(x.X1, x.Y1, xb, yb, x.X2, x.Y2, X, Y, R) &&
        std::isfinite(X) && std::isfinite(Y) && R <= 100.0 * std::max(cuerda, 1.0)) {
        c.xm = X;
        c.ym = Y;
    } else {
        // Collinear (or nearly so): above the middle of the chord, at half its length over the
        // higher end.
        c.xm = (x.X1 + x.X2) / 2.0;
        c.ym = std::max(x.Y1, x.Y2) + cuerda / 2.0;
    }
    return c;
}

namespace {

// The program's own method as a method result.
ResultadoMetodo DePropio(Estudio& e, Programa prog, const OpcionesCalculo& op) {
    ResultadoMetodo r;
    r.metodo = Metodo::Propio;
    r.programa = prog;
    if (prog == Programa::Bishop) {
        const ResultadoBishop b = CalcularFSBishop(e, op);
        r.estado = b.estado;
        r.mensaje = b.mensaje;
        r.nombre = b.nombre;
        r.F = b.F;
        r.Fm = b.F;
        r.iteraciones = b.iteraciones;
        r.avisos = b.avisos;
        r.secciones = b.corte.secciones;
        r.xm = e.circulo.Xc;
        r.ym = e.circulo.Yc;
        const double F = b.F;
        for (const DovelaBishop& d : b.corte.dovelas) {
            DovelaMetodo o;
            CopiarGeometria(o, d);
            o.W = d.W;
            o.U = d.cosA > 0.0 ? d.U / d.cosA : 0.0;
            // The base forces of the simplified method at its factor: vertical equilibrium of
            // each slice without interslice shear.
            const double ma = d.cosA + d.sinA * d.tanPhi / F;
            if (b.convergido() && ma != 0.0 && F != 0.0) {
                const double Nef = (d.W - d.U - d.c * d.ln * d.sinA / F) / ma;
                o.N = Nef + o.U;
                o.T = (d.c * d.ln + Nef * d.tanPhi) / F;
            }
            r.dovelas.push_back(o);
        }
        return r;
    }
    const ResultadoJanbu j = CalcularFSJanbu(e, op);
    r.estado = j.estado;
    r.mensaje = j.mensaje;
    r.nombre = j.nombre;
    r.F = j.F;
    r.Ff = j.F;
    r.iteraciones = j.contador;
    r.avisos = j.avisos;
    r.comprobacion = j.comprobacion;
    r.secciones = j.secciones;
    const IteracionJanbu* ultima = j.iteraciones.empty() ? nullptr : &j.iteraciones.back();
    for (std::size_t i = 0; i < j.dovelas.size(); ++i) {
        const DovelaJanbu& d = j.dovelas[i];
        DovelaMetodo o;
        CopiarGeometria(o, d);
        o.W = d.gamma * d.h * d.b + CargaVerticalEn(e, d.xl, d.xr);
        o.U = d.u * std::hypot(d.b, d.br - d.bl);
        if (ultima != nullptr && j.convergido() && i < ultima->A.size() && j.F != 0.0F) {
            // Shear from the horizontal projection A, normal force from vertical equilibrium
            // with the interslice shear difference (E summed from the toe is minus the
            // compression).
            const double cosA = std::cos(o.alpha);
            const double sinA = std::sin(o.alpha);
            o.T = ultima->A[i] * cosA / j.F;
            o.N = ((d.p + ultima->t[i]) * d.b - o.T * sinA) / cosA;
            o.ER = -ultima->E[i];
            o.EL = i > 0 ? -ultima->E[i - 1] : 0.0;
            o.XR = i + 1 < j.dovelas.size() ? ultima->T[i] : 0.0;
            o.XL = i > 0 ? ultima->T[i - 1] : 0.0;
        }
        r.dovelas.push_back(o);
    }
    return r;
}

// The checks and the slices of the program's own command, as forces. False with the result's
// status and message written when the command stops before the analysis.
bool Cortar(Estudio& e, Programa prog, ResultadoMetodo& r, CorteMetodo& c) {
    r.estado = Estado::FaltanDatos;
    r.mensaje = ComprobarEjesSuperficieAncho(e);
    if (r.mensaje != Mensaje::Ninguno) {
        return false;
    }
    if (prog == Programa::Bishop) {
        double xA = 0.0;
        double yA = 0.0;
        if (!PuntoEntrada(e, xA, yA) ||
            (static_cast<double>(e.circulo.Xc) == xA && static_cast<double>(e.circulo.Yc) == yA)) {
            r.mensaje = Mensaje::SinCirculo;
            return false;
        }
        if (const Mensaje ms = ComprobarSuelos(e, e.suelos.empty() ? std::string() : e.suelos[0].Nombre, r.nombre);
            ms != Mensaje::Ninguno) {
            r.mensaje = ms;
            return false;
        }
        if (!ArcoFalla(e)) {
            r.estado = Estado::SuperficieInvalida;
            r.mensaje = Mensaje::NoCortaTerreno;
            return false;
        }
        r.mensaje = ComprobarNumeroDovelas(e, e.arco.xA, e.arco.xB, r.nombre);
        if (r.mensaje != Mensaje::Ninguno) {
            return false;
        }
        c = FuerzasBishop(e, CalcularDovelas(e));
        if (c.dovelas.empty()) {
            r.estado = Estado::SuperficieInvalida;
            r.mensaje = Mensaje::CirculoNoValido;
            return false;
        }
        return true;
    }
    ResultadoJanbu j;
    if (!DovelasPoligonal(e, j, r.estado, r.mensaje, r.nombre)) {
        return false;
    }
    c = FuerzasJanbu(e, j);
    if (c.dovelas.empty()) {
        r.estado = Estado::SuperficieInvalida;
        r.mensaje = Mensaje::SuperficieNoValida;
        return false;
    }
    return true;
}

ResultadoMetodo Calcular(Estudio& e, Programa prog, Metodo m, const OpcionesCalculo& op,
                         const double* xo, const double* yo) {
    if (m == Metodo::Propio) {
        return DePropio(e, prog, op);
    }
    ResultadoMetodo r;
    r.metodo = m;
    r.programa = prog;
    r.conLambda = m == Metodo::Spencer || m == Metodo::MorgensternPrice;
    CorteMetodo c;
    if (!Cortar(e, prog, r, c)) {
        return r;
    }
    const std::string nombre = r.nombre;
    r = ResolverMetodo(c, m, op, xo != nullptr ? *xo : c.xm, yo != nullptr ? *yo : c.ym);
    r.nombre = nombre;
    r.programa = prog;
    r.secciones = std::move(c.secciones);
    if (prog == Programa::Bishop && r.estado == Estado::Convergido && ArcoSobreSuCentro(e)) {
        r.avisos.push_back(Aviso::ArcoSobreCentro);
    }
    return r;
}

}  // namespace

ResultadoMetodo CalcularFSMetodo(Estudio& e, Programa prog, Metodo m, const OpcionesCalculo& op) {
    return Calcular(e, prog, m, op, nullptr, nullptr);
}

ResultadoMetodo CalcularFSMetodo(Estudio& e, Programa prog, Metodo m, const OpcionesCalculo& op,
                                 double xo, double yo) {
    return Calcular(e, prog, m, op, &xo, &yo);
}

}  // namespace talud
