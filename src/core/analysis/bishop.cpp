// Simplified Bishop: checks of the command, slicing of the arc and the fixed-point iteration
// F = [Σ (c b + (W + Pv - U) tan φ)/mα + Σ Gt] / Σ (W sin α + kh W cos α - Rw).
// Reservoir water standing on a slice weighs on its base (Pv, the vertical part of the water's
// push on the slice top), as the pore pressure under it counts that water; the water's push
// is a known force, so its moment about the centre (Rw, over the radius) lessens the driving
// moment rather than adding to the strength that the factor divides. Then a slope under still
// water has the factor of the same slope with buoyant unit weights, and the equation is moment
// equilibrium of the forces that complete equilibrium describes, with no interslice shear.
#include "analysis/bishop.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "analysis/comprobaciones.h"
#include "geometry/geometria.h"

namespace talud {

namespace {

// What each pass reads of a slice, in one place: m-alpha = cos a (1 + tan a tan phi / F), and
// the slice's resisting term (c b + (W + Pv - U) tan phi) / m-alpha + Gt.
struct TerminosDovela {
    double cosA;
    double tanAtanPhi;
    double numerador;
    double Gt;
};

// m-alpha of a slice in a pass at F. The divisions bound a pass: tan a tan phi / F is taken as a
// product with 1/F, worked out once per pass, which leaves one division per slice; it can differ
// from the quotient in its last bit only. Where 1/F overflows (F below 1e-308) the quotient is taken.
struct FactorDePasada {
    double F;
    double inversa;
    bool producto;
    explicit FactorDePasada(double f) : F(f), inversa(1.0 / f), producto(std::isfinite(inversa)) {}
    [[nodiscard]] double malfa(const TerminosDovela& t) const {
        return t.cosA * (1.0 + (producto ? t.tanAtanPhi * inversa : t.tanAtanPhi / F));
    }
};

void LlenarTerminos(const std::vector<DovelaBishop>& ds, std::vector<TerminosDovela>& t) {
    t.resize(ds.size());
    for (std::size_t i = 0; i < ds.size(); ++i) {
        const DovelaBishop& d = ds[i];
        t[i] = TerminosDovela{d.cosA, d.tanA * d.tanPhi, d.c * d.b + (d.W + d.Pv - d.U) * d.tanPhi,
                              d.Gt};
    }
}

// Warnings of a converged factor: a slice whose m-alpha is negative at it (its base normal force
// is no state of the slope), and a factor that the iteration still moves by more than 1 % on the
// way to a hundredth of the closing tolerance.
void AvisosBishop(const std::vector<TerminosDovela>& ts, double sumaMotora, double epsilon,
                  ResultadoBishop& r) {
    auto paso = [&](double F, bool& negativo) {
        double resistente = 0.0;
        const FactorDePasada p(F);
        for (const TerminosDovela& t : ts) {
            const double ma = p.malfa(t);
            negativo = negativo || ma < 0.0;
            resistente += t.numerador / ma + t.Gt;
        }
        return resistente / sumaMotora;
    };
    bool negativo = false;
    double F = r.F;
    // The pass that finds the sign of m-alpha at the factor is also the first step onwards.
    double Fn = paso(F, negativo);
    if (negativo) {
        r.avisos.push_back(Aviso::MAlfaNegativo);
    }
    for (int k = 0; k < 1000; ++k) {
        if (k > 0) {
            bool n = false;
            Fn = paso(F, n);
        }
        if (!std::isfinite(Fn) || Fn == 0.0) {
            return;
        }
        const double cambio = std::fabs(Fn - F);
        F = Fn;
        if (cambio <= epsilon / 100.0) {
            break;
        }
    }
    if (std::fabs(F - static_cast<double>(r.F)) > 0.01 * std::fabs(static_cast<double>(r.F))) {
        r.avisos.push_back(Aviso::SensibleTolerancia);
    }
}

}  // namespace

void ResolverBishop(const CorteBishop& corte, const OpcionesCalculo& op, ResultadoBishop& r) {
    const std::vector<DovelaBishop>& ds = corte.dovelas;
    r.F = 1.0F;
    r.iteraciones = 0;
    r.pasadas.clear();
    r.avisos.clear();
    if (ds.empty()) {
        r.estado = Estado::SuperficieInvalida;
        r.mensaje = Mensaje::CirculoNoValido;
        return;
    }
    // The parts that do not depend on the factor.
    double sumaMotora = 0.0;
    double magnitudMotora = 0.0;  // the same terms without their signs
    double sumaGt = 0.0;
    double sumaRw = 0.0;
    for (const DovelaBishop& d : ds) {
        sumaMotora += d.W * d.sinA + d.S - d.Rw;
        magnitudMotora += std::fabs(d.W * d.sinA) + std::fabs(d.S) + std::fabs(d.Rw);
        sumaGt += d.Gt;
        sumaRw += d.Rw;
    }
    if (!std::isfinite(sumaMotora) || !std::isfinite(sumaGt) || !std::isfinite(sumaRw)) {
        r.estado = Estado::NoConvergente;
        r.mensaje = Mensaje::ValorNoFinito;
        return;
    }
    // Driving moments that cancel down to rounding noise leave no factor: its quotient would
    // be of any size and sign, and a huge one no longer changes between passes.
    if (std::fabs(sumaMotora) <= 1e-9 * magnitudMotora) {
        r.estado = Estado::NoConvergente;
        r.mensaje = Mensaje::SumaMotoraNula;
        return;
    }
    // Kept between calls on each thread: a search computes thousands of circles on each. A run
    // that hands control back after each pass (alIterar) may see another factor computed on this
    // thread before it goes on, and keeps its terms to itself.
    thread_local std::vector<TerminosDovela> compartidos;
    std::vector<TerminosDovela> propios;
    std::vector<TerminosDovela>& ts = op.alIterar ? propios : compartidos;
    LlenarTerminos(ds, ts);
    for (;;) {
        const double Fprevio = r.F;
        PasadaBishop* pasada = nullptr;
        if (op.modoTabla) {
            // As GuardarPasada: past kMaxValoresTabla values the last pass kept is reused.
            if (r.pasadas.empty() || (r.pasadas.size() + 1) * std::max<std::size_t>(ds.size(), 1) <=
                                         kMaxValoresTabla) {
                r.pasadas.emplace_back();
            }
            pasada = &r.pasadas.back();
            pasada->malpha.resize(ds.size());
            pasada->resistente.resize(ds.size());
        }
        double sumaResistente = 0.0;
        const FactorDePasada p(Fprevio);
        for (std::size_t i = 0; i < ts.size(); ++i) {
            const TerminosDovela& t = ts[i];
            const double ma = p.malfa(t);
            if (ma == 0.0) {
                r.estado = Estado::NoConvergente;
                r.mensaje = Mensaje::DenominadorNulo;
                if (pasada != nullptr) {
                    r.pasadas.pop_back();
                }
                return;
            }
            const double parte = t.numerador / ma;
            sumaResistente += parte + t.Gt;
            if (pasada != nullptr) {
                pasada->malpha[i] = ma;
                pasada->resistente[i] = parte;
            }
        }
        const float F = static_cast<float>(sumaResistente / sumaMotora);
        if (!std::isfinite(sumaResistente) || !std::isfinite(F)) {
            r.estado = Estado::NoConvergente;
            r.mensaje = Mensaje::ValorNoFinito;
            if (op.modoTabla) {
                r.pasadas.pop_back();
            }
            return;
        }
        r.F = F;
        ++r.iteraciones;
        if (pasada != nullptr) {
            pasada->sumaResistente = sumaResistente;
            pasada->sumaMotora = sumaMotora;
            pasada->sumaGt = sumaGt;
            pasada->F = F;
        }
        if (std::fabs(Fprevio - static_cast<double>(F)) <= op.epsilon) {
            if (!(F > 0.0F)) {
                // Resisting and driving moments of opposite signs: no sliding mass to hold.
                r.estado = Estado::NoConvergente;
                r.mensaje = Mensaje::FactorNoPositivo;
                return;
            }
            r.estado = Estado::Convergido;
            r.mensaje = Mensaje::Ninguno;
            AvisosBishop(ts, sumaMotora, op.epsilon, r);
            return;
        }
        if (F == 0.0F) {
            // mα would need a division by zero in the next pass.
            r.estado = Estado::NoConvergente;
            r.mensaje = Mensaje::DenominadorNulo;
            return;
        }
        if (op.alIterar && !op.alIterar(r.iteraciones, F)) {
            r.estado = Estado::Cancelado;
            r.mensaje = Mensaje::Cancelado;
            return;
        }
        if (op.maxIteraciones > 0 && r.iteraciones >= op.maxIteraciones) {
            r.estado = Estado::NoConvergente;
            r.mensaje = Mensaje::SinConvergencia;
            return;
        }
    }
}

namespace {

// The current circle has an entry point and a centre apart from it.
bool hayCirculo(const Estudio& e) {
    double xA = 0.0;
    double yA = 0.0;
    return PuntoEntrada(e, xA, yA) &&
           !(static_cast<double>(e.circulo.Xc) == xA && static_cast<double>(e.circulo.Yc) == yA);
}

}  // namespace

ResultadoBishop CalcularFSBishop(Estudio& e, const OpcionesCalculo& op) {
    ResultadoBishop r;
    r.estado = Estado::FaltanDatos;
    r.mensaje = ComprobarEjesSuperficieAncho(e);
    if (r.mensaje != Mensaje::Ninguno) {
        return r;
    }
    if (!hayCirculo(e)) {
        r.mensaje = Mensaje::SinCirculo;
        return r;
    }
    static const std::string kSinNombre;
    if (const Mensaje ms = ComprobarSuelos(e, e.suelos.empty() ? kSinNombre : e.suelos[0].Nombre, r.nombre);
        ms != Mensaje::Ninguno) {
        r.mensaje = ms;
        return r;
    }
    // The slicer's working space is kept between calls on each thread, made ready for this
    // study each time. A run that hands control back after each pass (alIterar) may see another
    // factor computed on this thread before it goes on, and cuts with a slicer of its own.
    thread_local CortadorCirculos compartido;
    std::optional<CortadorCirculos> propio;
    CortadorCirculos& cortador = op.alIterar ? propio.emplace() : compartido;
    cortador.Preparar(e);
    CalcularFSBishop(e, op, cortador, r);
    return r;
}

void CalcularFSBishop(Estudio& e, const OpcionesCalculo& op, CortadorCirculos& cortador,
                      ResultadoBishop& r) {
    r.estado = Estado::FaltanDatos;
    r.mensaje = Mensaje::Ninguno;
    r.F = 1.0F;
    r.iteraciones = 0;
    r.pasadas.clear();
    r.avisos.clear();
    r.corte.secciones.clear();
    r.corte.dovelas.clear();
    r.corte.xOrilla = 0.0;
    if (!hayCirculo(e)) {
        r.mensaje = Mensaje::SinCirculo;
        return;
    }
    if (!ArcoFalla(e)) {
        r.estado = Estado::SuperficieInvalida;
        r.mensaje = Mensaje::NoCortaTerreno;
        return;
    }
    r.mensaje = ComprobarNumeroDovelas(e, e.arco.xA, e.arco.xB, r.nombre);
    if (r.mensaje != Mensaje::Ninguno) {
        return;
    }
    cortador.Cortar(e, r.corte);
    ResolverBishop(r.corte, op, r);
    if (r.estado == Estado::Convergido && ArcoSobreSuCentro(e)) {
        r.avisos.push_back(Aviso::ArcoSobreCentro);
    }
}

}  // namespace talud
