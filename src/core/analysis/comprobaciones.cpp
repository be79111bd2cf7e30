// Checks shared by the factor-of-safety commands of both programs.
#include "analysis/comprobaciones.h"

#include <charconv>
#include <cmath>

namespace talud {

namespace {

// True when |v| is within kCoordenadaMaxima; a NaN compares false, so it counts as out of range.
bool dentro(double v) { return std::fabs(v) <= kCoordenadaMaxima; }

bool lineaDentro(const Polilinea& l) {
    for (const Punto& p : l.p) {
        if (!dentro(p.X) || !dentro(p.Y)) {
            return false;
        }
    }
    return true;
}

// Walks every coordinate the study holds and returns false at the first that is out of range; the
// reservoir level is checked last.
bool coordenadasDentro(const Estudio& e) {
    if (!lineaDentro(e.superficie) || !lineaDentro(e.nivelFreatico)) {
        return false;
    }
    for (const InterfaceSuelo& i : e.interfaces) {
        if (!lineaDentro(i.linea)) {
            return false;
        }
    }
    for (const CargaConcentrada& c : e.cargasConcentradas) {
        if (!dentro(c.X) || !dentro(c.Y)) {
            return false;
        }
    }
    for (const CargaDistribuida& c : e.cargasDistribuidas) {
        // The load's right end, X + Ancho, is checked as well, summed in double.
        if (!dentro(c.X) || !dentro(c.Y) || !dentro(static_cast<double>(c.X) + c.Ancho)) {
            return false;
        }
    }
    for (const CargaHorizontal& c : e.cargasHorizontales) {
        if (!dentro(c.X) || !dentro(c.Y)) {
            return false;
        }
    }
    for (const CapaGeotextil& c : e.capasGeotextil) {
        if (!dentro(c.Y)) {
            return false;
        }
    }
    return dentro(e.nivelEmbalse);
}

}  // namespace

// Returns the first failed check, in this order, or Ninguno when all pass; a NaN slice width fails
// the positivity test because it is written as !(x > 0).
Mensaje ComprobarEjesSuperficieAncho(const Estudio& e) {
    if (!e.ejes.EjesDefinidos()) {
        return Mensaje::SinEjes;
    }
    if (e.superficie.n() < 2) {
        return Mensaje::SinSuperficie;
    }
    if (!(e.anchoDovela > 0.0F)) {
        return Mensaje::SinAnchoDovela;
    }
    if (e.anchoDovela < kAnchoDovelaMinimo) {
        return Mensaje::AnchoDovelaPequeno;
    }
    if (!coordenadasDentro(e)) {
        return Mensaje::CoordenadaFueraDeRango;
    }
    return Mensaje::Ninguno;
}

// True when either end of the arc lies above the ordinate of the circle's centre.
bool ArcoSobreSuCentro(const Estudio& e) {
    return e.arco.yA > e.circulo.Yc || e.arco.yB > e.circulo.Yc;
}

Mensaje ComprobarNumeroDovelas(const Estudio& e, double xA, double xB, std::string& ancho) {
    const double b = e.anchoDovela;
    // Slice count, for example |10 - 0| / 0.5 = 20; a zero width gives infinity or NaN, which the
    // test below rejects.
    const double n = std::fabs(xB - xA) / b;
    if (b > 0.0 && std::isfinite(n) && n <= kMaxDovelas) {
        return Mensaje::Ninguno;
    }
    // On failure the width is written into ancho for the message, in the shortest form that reads
    // back exactly.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, e.anchoDovela);
    ancho.assign(buf, res.ptr);
    return Mensaje::DemasiadasDovelas;
}

Mensaje ComprobarSuelos(const Estudio& e, const std::string& nombreSuelo0, std::string& nombre) {
    // Inclusive bound: soil 0 plus one soil per interface, so suelos needs interfaces.size() + 1
    // entries, and any missing entry reports SinPropiedades.
    for (std::size_t j = 0; j <= e.interfaces.size(); ++j) {
        Mensaje m = Mensaje::Ninguno;
        if (j >= e.suelos.size() || e.suelos[j].SinPropiedades()) {
            m = Mensaje::SinPropiedades;
        } else {
            // Written so that a NaN fails too.
            const Suelo& s = e.suelos[j];
            if (!(s.PesoEspecifico >= 0.0F) || !(s.Cohesion >= 0.0F) || !(s.AnguloFriccion >= 0.0F) ||
                !(s.AnguloFriccion < 90.0F) || !std::isfinite(s.PesoEspecifico) || !std::isfinite(s.Cohesion)) {
                m = Mensaje::PropiedadesFueraDeRango;
            }
        }
        if (m != Mensaje::Ninguno) {
            // Soil 0 is named by the caller; soil j is named after interface j - 1.
            nombre = j == 0 ? nombreSuelo0 : "Interface <" + e.interfaces[j - 1].Nombre + ">";
            return m;
        }
    }
    return Mensaje::Ninguno;
}

}  // namespace talud
