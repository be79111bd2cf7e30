// DXF export: the frame, the entity records and the section's entities in their fixed order.
#include "output/dxf.h"

#include "model/archivo.h"
#include "base/escritura.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "analysis/janbu.h"
#include "geometry/geometria.h"
#include "model/codificacion.h"

namespace talud {

namespace {

// Trailing zeros and a bare point removed; "-0" becomes "0".
std::string recortar(std::string s) {
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') {
            s.pop_back();
        }
        if (!s.empty() && s.back() == '.') {
            s.pop_back();
        }
    }
    if (s == "-0" || s.empty()) {
        return "0";
    }
    return s;
}

// General form of a stored single: the shortest decimal that reads back as the same value.
std::string general(float v) {
    if (!std::isfinite(v)) {
        return "0";
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return recortar(std::string(buf, r.ptr));
}

// A computed value (slice corners, radius, angles): six decimals at most.
std::string decimal(double v) {
    if (!std::isfinite(v) || std::fabs(v) > 1e15) {
        return "0";
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return recortar(std::string(buf, r.ptr));
}

// "##0.00": two decimals, never "-0.00".
std::string dosDecimales(double v) {
    if (!std::isfinite(v) || std::fabs(v) > 1e15) {
        v = 0.0;
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    std::string s(buf, r.ptr);
    if (s == "-0.00") {
        s = "0.00";
    }
    return s;
}

std::string etiquetaCoordenadas(double x, double y, bool conBlanco) {
    return std::string(conBlanco ? " (" : "(") + dosDecimales(x) + "," + dosDecimales(y) + ")";
}

// One view switch of the program, counted in menu order.
struct Vistas {
    const OpcionesDxf& op;
    [[nodiscard]] bool sw(int i) const {
        return i >= 0 && i < static_cast<int>(op.ver.size()) && op.ver[static_cast<std::size_t>(i)];
    }
    [[nodiscard]] bool janbu() const { return op.prog == Programa::Janbu; }
    [[nodiscard]] bool superficie() const { return sw(0); }
    [[nodiscard]] bool freatico() const { return sw(1); }
    [[nodiscard]] bool interfaces() const { return sw(2); }
    [[nodiscard]] bool cargasP() const { return sw(3); }
    [[nodiscard]] bool cargasQ() const { return sw(4); }
    [[nodiscard]] bool cargasH() const { return janbu() && sw(5); }
    [[nodiscard]] bool geotextil() const { return sw(janbu() ? 6 : 5); }
    [[nodiscard]] bool falla() const { return sw(janbu() ? 7 : 6); }
};

class Escritor {
public:
    explicit Escritor(double alturaTexto) : m_alto(alturaTexto) {}

    void grupo(int codigo, std::string_view valor) {
        m_s += std::to_string(codigo);
        m_s += "\r\n";
        m_s += valor;
        m_s += "\r\n";
    }

    // A point in the plane: x under `codigo`, y under `codigo` + 10, z = 0 under `codigo` + 20.
    void punto(int codigo, double x, double y) {
        grupo(codigo, decimal(x));
        grupo(codigo + 10, decimal(y));
        grupo(codigo + 20, "0");
    }

    void linea(const std::string& capa, double x1, double y1, double x2, double y2) {
        grupo(0, "LINE");
        grupo(8, capa);
        punto(10, x1, y1);
        punto(11, x2, y2);
    }

    void arco(const std::string& capa, double xc, double yc, double r, double a0, double a1) {
        grupo(0, "ARC");
        grupo(8, capa);
        punto(10, xc, yc);
        grupo(40, decimal(r));
        grupo(50, decimal(a0));
        grupo(51, decimal(a1));
    }

    void texto(const std::string& capa, double x, double y, const std::string& t, int h, int v) {
        grupo(0, "TEXT");
        grupo(8, capa);
        punto(10, x, y);
        grupo(40, decimal(m_alto));
        grupo(1, valorTexto(t));
        grupo(72, std::to_string(h));
        grupo(73, std::to_string(v));
        punto(11, x, y);
    }

    [[nodiscard]] std::string& bytes() { return m_s; }

private:
    // A group value is one line: control characters become blanks.
    static std::string valorTexto(const std::string& t) {
        std::string s = Utf8ACp1252(t);
        for (char& c : s) {
            if (static_cast<unsigned char>(c) < 0x20) {
                c = ' ';
            }
        }
        return s;
    }

    double m_alto;
    std::string m_s;
};

// A polyline as consecutive LINEs, each followed by the label of its first point; the last
// point's label after the last LINE.
void polilinea(Escritor& w, const Polilinea& l, const std::string& capa, bool etiquetas) {
    if (l.n() < 2) {
        return;
    }
    for (int i = 0; i + 1 < l.n(); ++i) {
        const Punto& a = l.p[static_cast<std::size_t>(i)];
        const Punto& b = l.p[static_cast<std::size_t>(i + 1)];
        w.linea(capa, a.X, a.Y, b.X, b.Y);
        if (etiquetas) {
            w.texto("COORDENADAS", a.X, a.Y, etiquetaCoordenadas(a.X, a.Y, false), 1, 1);
        }
    }
    if (etiquetas) {
        const Punto& u = l.p.back();
        w.texto("COORDENADAS", u.X, u.Y, etiquetaCoordenadas(u.X, u.Y, false), 1, 1);
    }
}

// One slice as four LINEs and its number.
void dovela(Escritor& w, int numero, double xl, double xr, double gl, double gr, double bl,
            double br) {
    w.linea("DOVELAS", xl, gl, xr, gr);
    w.linea("DOVELAS", xr, gr, xr, br);
    w.linea("DOVELAS", xr, br, xl, bl);
    w.linea("DOVELAS", xl, bl, xl, gl);
    w.texto("NUMERACION", (xl + xr) / 2.0, (gl + gr + br + bl) / 4.0, std::to_string(numero), 1, 1);
}

// The slices of the current surface, cut as the analysis cuts them but without the division
// abscissas of the reinforcement and of the reservoir shore.
void dovelas(Escritor& w, const Estudio& e, Programa prog, bool arcoValido) {
    if (!(e.anchoDovela > 0.0F)) {
        return;
    }
    Estudio s = e;
    s.geotextil.TensionUltima = 0.0F;
    s.nivelEmbalse = 0.0F;
    if (prog == Programa::Bishop) {
        if (!arcoValido) {
            return;
        }
        const CorteBishop corte = CalcularDovelas(s);
        for (const DovelaBishop& d : corte.dovelas) {
            dovela(w, d.numero, d.xl, d.xr, d.gl, d.gr, d.bl, d.br);
        }
    } else {
        ResultadoJanbu r;
        r.extremos = ExtremosSuperficieFalla(s);
        if (!r.extremos.valido) {
            return;
        }
        CalcularDovelasJanbu(s, r);
        for (const DovelaJanbu& d : r.dovelas) {
            dovela(w, d.numero, d.xl, d.xr, d.gl, d.gr, d.bl, d.br);
        }
    }
}

}  // namespace

std::string NombreCapaDxf(const std::string& nombre, const std::string& sustituto) {
    std::string s;
    s.reserve(nombre.size());
    for (const char c : nombre) {
        const auto u = static_cast<unsigned char>(c);
        const bool prohibido = u < 0x20 || u == 0x7F || std::string_view("<>/\\\":;?*|=`,").find(c) !=
                                                                 std::string_view::npos;
        s += prohibido ? '_' : c;
    }
    const auto ini = s.find_first_not_of(' ');
    if (ini == std::string::npos) {
        return sustituto;
    }
    s = s.substr(ini, s.find_last_not_of(' ') - ini + 1);
    // CAD readers take at most 255 characters (one byte each in Windows-1252).
    if (s.size() > kMaxNombreCapaDxf) {
        s.resize(kMaxNombreCapaDxf);
        s.erase(s.find_last_not_of(' ') + 1);
    }
    return s;
}

std::string TextoDxf(const Estudio& estudio, const OpcionesDxf& op) {
    Estudio e = estudio;
    const Vistas ver{op};
    const bool janbu = op.prog == Programa::Janbu;
    const double lx = e.ejes.XLength;
    const double ly = e.ejes.YLength;
    // Text height: twice the marker radius, one two-hundredth of the drawing's width (1.1 LX).
    Escritor w(2.0 * 1.1 * lx / 200.0);
    w.grupo(0, "SECTION");
    w.grupo(2, "ENTITIES");

    polilinea(w, e.superficie, "SUPERFICIE", ver.superficie());
    polilinea(w, e.nivelFreatico, "NAF", ver.freatico());
    for (std::size_t k = 0; k < e.interfaces.size(); ++k) {
        const InterfaceSuelo& in = e.interfaces[k];
        polilinea(w, in.linea, NombreCapaDxf(Utf8ACp1252(in.Nombre), "INTERFACE_" + std::to_string(k + 1)),
                  ver.interfaces());
    }

    // Failure surface.
    bool arcoValido = false;
    if (janbu) {
        polilinea(w, e.superficieActual().linea, "FALLA", ver.falla());
    } else {
        arcoValido = ArcoFalla(e);
        if (arcoValido) {
            const CirculoFalla& c = e.circulo;
            const ArcoDeFalla& a = e.arco;
            const double r = std::hypot(static_cast<double>(c.Xc) - a.xA, static_cast<double>(c.Yc) - a.yA);
            w.arco("CIRCULO", c.Xc, c.Yc, r, a.anguloInicio / kPi * 180.0, a.anguloFin / kPi * 180.0);
            w.linea("CIRCULO", c.Xc, c.Yc, a.xA, a.yA);
            w.linea("CIRCULO", c.Xc, c.Yc, a.xB, a.yB);
            if (ver.falla()) {
                w.texto("COORDENADAS", c.Xc, c.Yc, etiquetaCoordenadas(c.Xc, c.Yc, false), 1, 1);
                w.texto("COORDENADAS", a.xB, a.yB, etiquetaCoordenadas(a.xB, a.yB, true), 1, 1);
            }
        }
    }

    // Reinforcement: each layer from where it meets a rising ground segment to the largest
    // ground abscissa.
    const Geotextil& g = e.geotextil;
    if (!e.capasGeotextil.empty() && !g.Descripcion.empty() && g.TensionUltima != 0.0F) {
        double xmax = 0.0;
        for (const Punto& p : e.superficie.p) {
            xmax = std::max(xmax, static_cast<double>(p.X));
        }
        bool primera = true;
        const Polilinea& s = e.superficie;
        for (std::size_t k = 0; k < e.capasGeotextil.size() && xmax > 0.0; ++k) {
            const double Y = e.capasGeotextil[k].Y;
            for (int i = 0; i + 1 < s.n(); ++i) {
                const Punto& a = s.p[static_cast<std::size_t>(i)];
                const Punto& b = s.p[static_cast<std::size_t>(i + 1)];
                double x = 0.0;
                double y = Y;
                if (!(a.Y <= Y && Y <= b.Y) ||
                    !InterseccionSegmentos(a.X, a.Y, b.X, b.Y, 0.0, Y, xmax, Y, x, y)) {
                    continue;
                }
                w.linea("GEOTEXTIL", x, Y, xmax, Y);
                if (ver.geotextil()) {
                    std::string t = "Y = " + dosDecimales(Y) + " [m]";
                    if (primera) {
                        t = g.Descripcion + " [" + general(g.TensionUltima) + " T/m] " + t;
                    }
                    w.texto("TEXTOS", xmax, Y, t, 1, 1);
                }
                primera = false;
                break;
            }
        }
    }

    // Vertical point loads: shafts first, then their labels.
    const std::string capaP = janbu ? "VERTICALES" : "CONCENTRADAS";
    const double lc = ly / 24.0;
    for (const CargaConcentrada& c : e.cargasConcentradas) {
        w.linea(capaP, c.X, c.Y + lc, c.X, c.Y);
    }
    if (ver.cargasP()) {
        for (const CargaConcentrada& c : e.cargasConcentradas) {
            w.texto("COORDENADAS", c.X, c.Y, etiquetaCoordenadas(c.X, c.Y, true), 1, 3);
            w.texto("TEXTOS", c.X, c.Y + lc, general(c.P) + "[Ton]", 1, 1);
        }
    }

    // Strip loads: an outline open at the bottom.
    const double ld = ly / 64.0;
    for (const CargaDistribuida& q : e.cargasDistribuidas) {
        const double x2 = static_cast<double>(q.X) + q.Ancho;
        w.linea("DISTRIBUIDAS", q.X, q.Y + ld, x2, q.Y + ld);
        w.linea("DISTRIBUIDAS", q.X, q.Y + ld, q.X, q.Y);
        w.linea("DISTRIBUIDAS", x2, q.Y + ld, x2, q.Y);
    }
    if (ver.cargasQ()) {
        for (const CargaDistribuida& q : e.cargasDistribuidas) {
            w.texto("COORDENADAS", q.X, q.Y, etiquetaCoordenadas(q.X, q.Y, true), 1, 3);
            w.texto("TEXTOS", q.X, q.Y + ld,
                    general(q.q) + "[Ton/m] x " + general(q.Ancho) + " [m]", 0, 1);
        }
    }

    // Horizontal loads (janbu), pointing towards +x.
    if (janbu) {
        const double lh = lx / 24.0;
        for (const CargaHorizontal& h : e.cargasHorizontales) {
            w.linea("HORIZONTALES", h.X - lh, h.Y, h.X, h.Y);
        }
        if (ver.cargasH()) {
            for (const CargaHorizontal& h : e.cargasHorizontales) {
                w.texto("COORDENADAS", h.X, h.Y, etiquetaCoordenadas(h.X, h.Y, true), 1, 3);
                w.texto("TEXTOS", h.X - lh, h.Y, general(h.H) + "[Ton]", 1, 1);
            }
        }
    }

    for (const Texto& t : e.textos) {
        w.texto("TEXTOS", t.X, t.Y, t.texto, 1, 1);
    }

    if (op.dovelas) {
        dovelas(w, e, op.prog, arcoValido);
    }

    w.grupo(0, "ENDSEC");
    w.grupo(0, "EOF");
    return std::move(w.bytes());
}

bool GrabarDxf(const std::string& archivo, const Estudio& e, const OpcionesDxf& op, std::string* motivo) {
    const std::string error = EscribirArchivo(archivo, TextoDxf(e, op));
    if (motivo != nullptr) {
        *motivo = error;
    }
    return error.empty();
}

}  // namespace talud
