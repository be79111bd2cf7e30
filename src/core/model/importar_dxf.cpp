// DXF import: a check of the file's group structure, the reading of its entities through the
// dime library, the joining of pieces into lines and the building of the study's lines.
#include "model/importar_dxf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <tuple>
#include <utility>

#include <dime/Input.h>
#include <dime/Model.h>
#include <dime/State.h>
#include <dime/entities/Arc.h>
#include <dime/entities/Entity.h>
#include <dime/entities/Insert.h>
#include <dime/entities/LWPolyline.h>
#include <dime/entities/Polyline.h>
#include <dime/sections/HeaderSection.h>

#include "model/codificacion.h"
#include "model/lectura.h"

#if defined(__SANITIZE_ADDRESS__)
// Two faults of the dime library that the sanitizer build would otherwise stop at, in every
// program that can read a drawing: it leaks a few bytes of every light polyline it reads (the
// leak checker passes over that library, and only that one), and it frees with delete the names
// it took with new[] in the records it keeps of entities it has no class for (SEQEND, ENDBLK),
// which the address checker cannot pass over for one library only: that one check
// (alloc_dealloc_mismatch) is off in those programs; every other check stays.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdime.so\n";
}
extern "C" const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0";
}
#endif

namespace talud {

namespace {

constexpr double kPiDxf = 3.14159265358979;

std::string texto(bool ingles, const std::string& en, const std::string& es) {
    return ingles ? en : es;
}

std::string fijo(double v, int decimales = 3) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimales);
    std::string s(buf, r.ptr);
    if (s.find_first_not_of("-0.") == std::string::npos) {
        s.erase(0, s[0] == '-' ? 1 : 0);
    }
    return s;
}

std::string lugar(PuntoDxf p) {
    return "(" + fijo(p.x) + ", " + fijo(p.y) + ")";
}

std::string_view recortar(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

bool entero(std::string_view s, long long& v) {
    s = recortar(s);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
    }
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool real(std::string_view s, double& v) {
    s = recortar(s);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
    }
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

// The kind of value a group code carries (the DXF reference's ranges).
enum class TipoValor { Texto, Real, Entero };

TipoValor tipoDe(long long c) {
    if ((c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) ||
        (c >= 460 && c <= 469) || (c >= 1010 && c <= 1059)) {
        return TipoValor::Real;
    }
    if ((c >= 60 && c <= 99) || (c >= 160 && c <= 179) || (c >= 270 && c <= 299) ||
        (c >= 370 && c <= 389) || (c >= 400 && c <= 409) || (c >= 420 && c <= 429) ||
        (c >= 440 && c <= 459) || (c >= 1060 && c <= 1071)) {
        return TipoValor::Entero;
    }
    return TipoValor::Texto;
}

// Checks that the bytes are a well-formed ASCII DXF before the library reads them: pairs of a
// group code and a value, every code a number of the DXF ranges, every numeric value a number,
// sections opened and closed, counts of vertices within the file, and the closing EOF. The
// library trusts its input; a truncated or damaged file must never reach it. `util` receives the
// groups of the sections the import reads (HEADER, BLOCKS, ENTITIES).
struct Grupo {
    long long codigo;
    std::string_view valor;
};
bool comprobarEstructura(std::string_view b, const std::string& nombre, std::string& error,
                         bool ingles, std::vector<Grupo>& util) {
    auto falla = [&](std::size_t linea, const std::string& en, const std::string& es) {
        error = nombre + texto(ingles, ": line " + std::to_string(linea) + ": " + en,
                               ": línea " + std::to_string(linea) + ": " + es);
        return false;
    };
    if (b.substr(0, 18) == "AutoCAD Binary DXF") {
        error = nombre + texto(ingles, ": a binary DXF file; save the drawing as ASCII DXF",
                               ": es un DXF binario; guarde el dibujo como DXF ASCII");
        return false;
    }
    if (b.find('\0') != std::string_view::npos) {
        error = nombre + texto(ingles, ": not a text file", ": no es un archivo de texto");
        return false;
    }
    std::vector<std::string_view> lineas;
    for (std::size_t i = 0; i < b.size();) {
        std::size_t f = b.find('\n', i);
        if (f == std::string_view::npos) {
            f = b.size();
        }
        lineas.push_back(b.substr(i, f - i));
        i = f + 1;
    }
    // Blank lines after the end are allowed.
    while (!lineas.empty() && recortar(lineas.back()).empty()) {
        lineas.pop_back();
    }
    if (lineas.empty()) {
        error = nombre + texto(ingles, ": the file is empty", ": el archivo está vacío");
        return false;
    }
    const std::size_t pares = lineas.size() / 2;
    bool enSeccion = false;
    bool esperaNombreSeccion = false;
    bool guardar = false;
    util.clear();
    bool fin = false;
    std::string entidad;
    for (std::size_t k = 0; k < pares; ++k) {
        const std::size_t n = 2 * k + 1; // 1-based line of the code
        long long c = 0;
        if (!entero(lineas[2 * k], c) || c < -5 || c > 1071) {
            return falla(n,
                         "a group code was expected, found \"" +
                             std::string(recortar(lineas[2 * k]).substr(0, 40)) + "\"",
                         "se esperaba un código de grupo y hay \"" +
                             std::string(recortar(lineas[2 * k]).substr(0, 40)) + "\"");
        }
        const std::string_view v = lineas[2 * k + 1];
        if (v.size() > 2048) {
            return falla(n + 1, "a value longer than 2048 characters",
                         "un valor de más de 2048 caracteres");
        }
        const TipoValor t = tipoDe(c);
        if (t == TipoValor::Real) {
            double x = 0.0;
            if (!real(v, x)) {
                return falla(n + 1,
                             "a number was expected for group " + std::to_string(c) + ", found \"" +
                                 std::string(recortar(v).substr(0, 40)) + "\"",
                             "se esperaba un número para el grupo " + std::to_string(c) +
                                 " y hay \"" + std::string(recortar(v).substr(0, 40)) + "\"");
            }
        } else if (t == TipoValor::Entero) {
            long long x = 0;
            double xr = 0.0;
            if (!entero(v, x)) {
                // Some writers put a decimal point in integer groups.
                if (!real(v, xr) || xr != std::floor(xr) || std::fabs(xr) > 4e18) {
                    return falla(n + 1,
                                 "an integer was expected for group " + std::to_string(c) +
                                     ", found \"" + std::string(recortar(v).substr(0, 40)) + "\"",
                                 "se esperaba un entero para el grupo " + std::to_string(c) +
                                     " y hay \"" + std::string(recortar(v).substr(0, 40)) + "\"");
                }
                x = static_cast<long long>(xr);
            }
            // Each integer within the size of its group (8, 16 or 32 bits, as the DXF reference
            // and the library read them).
            long long minimo = -2147483648LL;
            long long maximo = 4294967295LL;
            if (c >= 280 && c <= 289) {
                minimo = -128;
                maximo = 127;
            } else if ((c >= 60 && c <= 79) || (c >= 170 && c <= 179) || (c >= 270 && c <= 279) ||
                       (c >= 370 && c <= 389) || (c >= 400 && c <= 409) ||
                       (c >= 1060 && c <= 1070)) {
                minimo = -32768;
                maximo = 32767;
            } else if ((c >= 160 && c <= 169) || (c >= 450 && c <= 459)) {
                minimo = std::numeric_limits<long long>::min();
                maximo = std::numeric_limits<long long>::max();
            }
            if (x < minimo || x > maximo) {
                return falla(n + 1,
                             "the integer " + std::to_string(x) + " is out of range for group " +
                                 std::to_string(c),
                             "el entero " + std::to_string(x) + " está fuera del rango del grupo " +
                                 std::to_string(c));
            }
            // A count of vertices or control points is never more than the file holds.
            const bool cuenta =
                (entidad == "LWPOLYLINE" && c == 90) || (entidad == "SPLINE" && c >= 72 && c <= 74);
            if (cuenta && (x < 0 || static_cast<std::size_t>(x) > pares)) {
                return falla(
                    n + 1,
                    "a count of " + std::to_string(x) + " points that the file does not hold",
                    "una cuenta de " + std::to_string(x) + " puntos que el archivo no tiene");
            }
        }
        const std::string_view valor = recortar(v);
        if (esperaNombreSeccion) {
            if (c != 2) {
                return falla(n, "a section without a name", "una sección sin nombre");
            }
            esperaNombreSeccion = false;
            guardar = valor == "HEADER" || valor == "BLOCKS" || valor == "ENTITIES";
            if (guardar) {
                util.push_back({0, "SECTION"});
            }
        }
        if (guardar) {
            util.push_back({c, v.substr(0, v.size() - (!v.empty() && v.back() == '\r' ? 1 : 0))});
        }
        if (c == 0) {
            entidad = std::string(valor);
            if (valor == "SECTION") {
                if (enSeccion) {
                    return falla(n, "a section opened inside another",
                                 "una sección abierta dentro de otra");
                }
                enSeccion = true;
                esperaNombreSeccion = true;
            } else if (valor == "ENDSEC") {
                if (!enSeccion) {
                    return falla(n, "ENDSEC without its section", "ENDSEC sin su sección");
                }
                enSeccion = false;
                guardar = false;
            } else if (valor == "EOF") {
                if (enSeccion) {
                    return falla(n, "the file ends inside a section",
                                 "el archivo termina dentro de una sección");
                }
                fin = true;
                if (k + 1 != pares || lineas.size() % 2 != 0) {
                    return falla(n + 2, "data after the end of the file (EOF)",
                                 "hay datos tras el final del archivo (EOF)");
                }
                break;
            } else if (!enSeccion) {
                return falla(n, "\"" + std::string(valor.substr(0, 40)) + "\" outside any section",
                             "\"" + std::string(valor.substr(0, 40)) + "\" fuera de toda sección");
            }
        }
    }
    if (!fin) {
        error = nombre + texto(ingles, ": the file is cut short (it does not end with EOF)",
                               ": el archivo está cortado (no termina con EOF)");
        return false;
    }
    return true;
}

// What one block, or model space, gives: its own pieces and their points, and its references to
// blocks with the copies each makes (the columns by the rows of an array of references).
struct Contenido {
    double trozos = 0.0;
    double puntos = 0.0;
    std::vector<std::pair<std::string, double>> referencias;
};

// The text the library reads, and what the import needs to check before and to undo after.
struct ParaLector {
    std::string texto;
    int ignoradas = 0;              // entities of the ENTITIES section left out
    std::vector<std::string> capas; // the layer names, by the number the library is given instead
    Contenido modelo;
    std::map<std::string, Contenido> bloques;
};

// Vertices of one light polyline the library is given: it corrupts its memory on more than
// 32 768, so a longer one is given as pieces of this many that share their joints.
constexpr std::size_t kVerticesPorTrozo = 30000;

// Points an arc gives at most (chords of at most 15 degrees over a whole turn).
constexpr double kPuntosArco = 25.0;

// The name of a block or layer as the library keeps it: without its leading blanks.
std::string_view sinBlancosDelante(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    return s;
}

void agregarGrupo(std::string& out, long long codigo, std::string_view valor) {
    out += std::to_string(codigo);
    out += '\n';
    out += valor;
    out += '\n';
}

// A light polyline of more than kVerticesPorTrozo vertices (the groups [i, f) of `g`), written as
// several that share their end vertices; a closed one ends its last piece at its first vertex.
void partirPolilineaLigera(const std::vector<Grupo>& g, std::size_t i, std::size_t f,
                           const std::string& capa, std::string& out) {
    auto deVertice = [](long long c) {
        return c == 10 || c == 20 || c == 30 || c == 40 || c == 41 || c == 42 || c == 91;
    };
    std::vector<std::size_t> cabecera;
    std::vector<std::size_t> resto;
    std::vector<std::pair<std::size_t, std::size_t>> vertices; // groups of each vertex
    long long banderas = 0;
    for (std::size_t k = i + 1; k < f; ++k) {
        const long long c = g[k].codigo;
        if (c == 10) {
            vertices.push_back({k, k + 1});
        } else if (!vertices.empty() && deVertice(c) && vertices.back().second == k) {
            vertices.back().second = k + 1;
        } else if (c == 70) {
            entero(g[k].valor, banderas);
        } else if (c != 90 && c != 8) {
            (vertices.empty() ? cabecera : resto).push_back(k);
        }
    }
    const bool cerrada = (banderas & 1) != 0;
    if (cerrada) {
        vertices.push_back(vertices.front());
    }
    for (std::size_t a = 0; a + 1 < vertices.size(); a += kVerticesPorTrozo - 1) {
        const std::size_t b = std::min(vertices.size(), a + kVerticesPorTrozo);
        agregarGrupo(out, 0, "LWPOLYLINE");
        agregarGrupo(out, 8, capa);
        for (const std::size_t k : cabecera) {
            agregarGrupo(out, g[k].codigo, g[k].valor);
        }
        agregarGrupo(out, 90, std::to_string(b - a));
        agregarGrupo(out, 70, std::to_string(banderas & ~1LL));
        for (std::size_t v = a; v < b; ++v) {
            for (std::size_t k = vertices[v].first; k < vertices[v].second; ++k) {
                agregarGrupo(out, g[k].codigo, g[k].valor);
            }
        }
        for (const std::size_t k : resto) {
            agregarGrupo(out, g[k].codigo, g[k].valor);
        }
    }
}

// The text the library reads: the kept sections with only the entities the import takes (lines,
// polylines with their vertices, arcs, block references and definitions) in model space. The
// library never sees tables, classes, objects, texts, hatches and the like, which the import does
// not need and whose records the library frees with the wrong operator. A reference's attributes
// are left out with its flag that announces them. Layer names are given as numbers (the library
// copies a name of 1024 characters or more without its end, and looks names up one by one), and
// a light polyline longer than the library takes is given in pieces. What every block and model
// space give is counted on the way.
ParaLector textoParaLector(const std::vector<Grupo>& g) {
    static const std::set<std::string_view> tomadas = {"LINE",   "LWPOLYLINE", "POLYLINE", "VERTEX",
                                                       "SEQEND", "ARC",        "INSERT",   "BLOCK",
                                                       "ENDBLK", "SECTION",    "ENDSEC"};
    ParaLector r;
    std::string& out = r.texto;
    std::map<std::string, std::size_t, std::less<>> numeroCapa;
    auto capa = [&](std::string_view n) {
        const auto it = numeroCapa.find(n);
        std::size_t k = 0;
        if (it != numeroCapa.end()) {
            k = it->second;
        } else {
            k = r.capas.size();
            numeroCapa.emplace(std::string(n), k);
            r.capas.emplace_back(n);
        }
        return "#" + std::to_string(k);
    };
    bool enEntidades = false;
    bool enBloques = false;
    Contenido* contenido = nullptr; // of the block being defined, or of model space
    bool saltarSerie = false; // the vertices or attributes of an entity left out, up to SEQEND
    std::size_t i = 0;
    while (i < g.size()) {
        // One entity: its type and its groups up to the next group 0.
        std::size_t f = i + 1;
        while (f < g.size() && g[f].codigo != 0) {
            ++f;
        }
        const std::string_view tipo = g[i].valor;
        bool papel = false;
        bool atributos = false;
        for (std::size_t k = i + 1; k < f; ++k) {
            papel = papel || (g[k].codigo == 67 && recortar(g[k].valor) == "1");
            atributos = atributos || (g[k].codigo == 66 && recortar(g[k].valor) == "1");
        }
        bool tomar = tomadas.count(tipo) != 0 && !papel;
        if (tipo == "SECTION") {
            enEntidades = f < g.size() && i + 1 < f && g[i + 1].valor == "ENTITIES";
            enBloques = f < g.size() && i + 1 < f && g[i + 1].valor == "BLOCKS";
            contenido = enEntidades ? &r.modelo : nullptr;
        }
        if (saltarSerie && (tipo == "VERTEX" || tipo == "ATTRIB" || tipo == "SEQEND")) {
            saltarSerie = tipo != "SEQEND";
            tomar = false;
        } else if (tipo == "POLYLINE" && !tomar) {
            saltarSerie = true;
        } else if (tipo == "INSERT" && tomar && atributos) {
            saltarSerie = true;
        }
        if (!tomar) {
            if (enEntidades && tipo != "VERTEX" && tipo != "SEQEND" && tipo != "ATTRIB") {
                ++r.ignoradas;
            }
            i = f;
            continue;
        }
        // What the entity gives.
        std::string nombreCapa = "0";
        std::string bloque;
        double columnas = 1.0;
        double filas = 1.0;
        std::size_t vertices = 0;
        for (std::size_t k = i + 1; k < f; ++k) {
            long long v = 0;
            if (g[k].codigo == 8) {
                nombreCapa = std::string(sinBlancosDelante(g[k].valor));
            } else if (g[k].codigo == 2) {
                bloque = std::string(sinBlancosDelante(g[k].valor));
            } else if (g[k].codigo == 70 && tipo == "INSERT" && entero(g[k].valor, v)) {
                columnas = std::max(1.0, static_cast<double>(v));
            } else if (g[k].codigo == 71 && tipo == "INSERT" && entero(g[k].valor, v)) {
                filas = std::max(1.0, static_cast<double>(v));
            } else if (g[k].codigo == 10) {
                ++vertices;
            }
        }
        if (tipo == "BLOCK" && enBloques) {
            contenido = &r.bloques[bloque];
        } else if (tipo == "ENDBLK") {
            contenido = nullptr;
        } else if (contenido != nullptr) {
            if (tipo == "LINE") {
                contenido->trozos += 1.0;
                contenido->puntos += 2.0;
            } else if (tipo == "LWPOLYLINE" || tipo == "POLYLINE") {
                contenido->trozos += 1.0;
                contenido->puntos += static_cast<double>(vertices);
            } else if (tipo == "VERTEX") {
                contenido->puntos += 1.0;
            } else if (tipo == "ARC") {
                contenido->trozos += 1.0;
                contenido->puntos += kPuntosArco;
            } else if (tipo == "INSERT") {
                contenido->referencias.push_back({bloque, columnas * filas});
            }
        }
        if (tipo == "LWPOLYLINE" && vertices > kVerticesPorTrozo) {
            partirPolilineaLigera(g, i, f, capa(nombreCapa), out);
            i = f;
            continue;
        }
        for (std::size_t k = i; k < f; ++k) {
            if (tipo == "INSERT" && g[k].codigo == 66) {
                continue;
            }
            if (g[k].codigo == 8) {
                agregarGrupo(out, 8, capa(sinBlancosDelante(g[k].valor)));
            } else {
                agregarGrupo(out, g[k].codigo, g[k].valor);
            }
        }
        i = f;
    }
    out += "0\nEOF\n";
    return r;
}

// A count as a message gives it: whole, or in powers of ten when it is huge.
std::string cantidad(double v) {
    char buf[64];
    const auto r = v < 1e15 ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 0)
                            : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific,
                                            2);
    return std::string(buf, r.ptr);
}

// Checks what the library is to read: no block refers to itself, directly or through others (the
// library would follow such a reference for ever), and the drawing with every reference exploded
// gives no more pieces and points than the import takes, nor pieces on more layers. A refusal
// names the block that gives the most.
bool comprobarContenido(const ParaLector& p, const std::string& nombre, std::string& error,
                        bool ingles) {
    if (p.capas.size() > kMaxCapasDxf) {
        error = nombre + texto(ingles,
                               ": the drawing's lines lie on " + std::to_string(p.capas.size()) +
                                   " layers; an import takes at most " +
                                   std::to_string(kMaxCapasDxf),
                               ": las líneas del dibujo están en " + std::to_string(p.capas.size()) +
                                   " capas; una importación admite como máximo " +
                                   std::to_string(kMaxCapasDxf));
        return false;
    }
    // Pieces and points of each block with its references exploded, by a depth-first walk of its
    // own (a chain of many blocks must not run the stack out).
    struct Total {
        double trozos = 0.0;
        double puntos = 0.0;
    };
    constexpr double kTope = 1e300; // counts stay finite
    std::map<std::string, Total> total;
    std::map<std::string, int> estado; // 1 being walked, 2 done
    auto sumar = [&](const Contenido& c, Total& t) {
        t = {c.trozos, c.puntos};
        for (const auto& [b, copias] : c.referencias) {
            const auto it = total.find(b);
            if (it != total.end()) {
                t.trozos = std::min(kTope, t.trozos + copias * it->second.trozos);
                t.puntos = std::min(kTope, t.puntos + copias * it->second.puntos);
            }
        }
    };
    for (const auto& [raiz, c0] : p.bloques) {
        if (estado[raiz] != 0) {
            continue;
        }
        std::vector<std::pair<const std::string*, std::size_t>> pila{{&raiz, 0}};
        estado[raiz] = 1;
        while (!pila.empty()) {
            auto& [n, siguiente] = pila.back();
            const Contenido& c = p.bloques.at(*n);
            if (siguiente < c.referencias.size()) {
                const std::string& m = c.referencias[siguiente++].first;
                const auto it = p.bloques.find(m);
                if (it == p.bloques.end()) {
                    continue; // a block the drawing does not define gives nothing
                }
                int& e = estado[m];
                if (e == 1) {
                    error = nombre +
                            texto(ingles, ": block \"" + m + "\" contains a reference to itself",
                                  ": el bloque \"" + m + "\" contiene una referencia a sí mismo");
                    return false;
                }
                if (e == 0) {
                    e = 1;
                    pila.push_back({&it->first, 0});
                }
                continue;
            }
            sumar(c, total[*n]);
            estado[*n] = 2;
            pila.pop_back();
        }
    }
    Total t;
    sumar(p.modelo, t);
    if (t.trozos <= kMaxTrozosDxf && t.puntos <= kMaxPuntosDxf) {
        return true;
    }
    // The block that gives the most where it is placed in model space (all its references
    // together), measured against the limits; it is named unless the drawing's own pieces give
    // more.
    auto peso = [](const Total& d) {
        return std::max(d.trozos / kMaxTrozosDxf, d.puntos / kMaxPuntosDxf);
    };
    std::map<std::string, Total> colocado;
    for (const auto& [b, copias] : p.modelo.referencias) {
        const auto it = total.find(b);
        if (it != total.end()) {
            Total& d = colocado[b];
            d.trozos = std::min(kTope, d.trozos + copias * it->second.trozos);
            d.puntos = std::min(kTope, d.puntos + copias * it->second.puntos);
        }
    }
    const std::string* mayor = nullptr;
    Total deMayor;
    for (const auto& [b, d] : colocado) {
        if (mayor == nullptr || peso(d) > peso(deMayor)) {
            mayor = &b;
            deMayor = d;
        }
    }
    const std::string limite =
        texto(ingles,
              "; an import takes at most " + cantidad(kMaxTrozosDxf) + " pieces and " +
                  cantidad(kMaxPuntosDxf) + " points",
              "; una importación admite como máximo " + cantidad(kMaxTrozosDxf) + " trozos y " +
                  cantidad(kMaxPuntosDxf) + " puntos");
    if (mayor != nullptr && peso(deMayor) >= peso({p.modelo.trozos, p.modelo.puntos})) {
        error = nombre + texto(ingles,
                               ": block \"" + *mayor + "\" gives " + cantidad(deMayor.trozos) +
                                   " pieces with " + cantidad(deMayor.puntos) +
                                   " points where it is placed",
                               ": el bloque \"" + *mayor + "\" da " + cantidad(deMayor.trozos) +
                                   " trozos con " + cantidad(deMayor.puntos) +
                                   " puntos donde está insertado") +
                limite;
    } else {
        error = nombre + texto(ingles,
                               ": the drawing gives " + cantidad(t.trozos) + " pieces with " +
                                   cantidad(t.puntos) + " points",
                               ": el dibujo da " + cantidad(t.trozos) + " trozos con " +
                                   cantidad(t.puntos) + " puntos") +
                limite;
    }
    return false;
}

// A layer name of the file in UTF-8 (files before R2007 are in the Windows code page).
std::string nombreUtf8(const char* n) {
    const std::string s = n == nullptr ? std::string() : std::string(n);
    // Valid UTF-8 stays; anything else is read as Windows-1252.
    std::size_t i = 0;
    while (i < s.size()) {
        const auto u = static_cast<unsigned char>(s[i]);
        std::size_t largo = u < 0x80         ? 1
                            : (u >> 5) == 6  ? 2
                            : (u >> 4) == 14 ? 3
                            : (u >> 3) == 30 ? 4
                                             : 0;
        if (largo == 0 || i + largo > s.size()) {
            return Cp1252AUtf8(s);
        }
        for (std::size_t k = 1; k < largo; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) {
                return Cp1252AUtf8(s);
            }
        }
        i += largo;
    }
    return s;
}

struct Recolector {
    DibujoDxf* d = nullptr;
    const std::vector<std::string>* capas = nullptr; // the layer names by the library's numbers
    std::map<std::string, std::size_t> indice;
    int profundidad = 0; // blocks being exploded
    bool demasiado = false;

    CapaDxf& capa(const std::string& n) {
        const auto it = indice.find(n);
        if (it != indice.end()) {
            return d->capas[it->second];
        }
        indice[n] = d->capas.size();
        d->capas.push_back(CapaDxf{n, {}, 0});
        return d->capas.back();
    }

    // The file's name of the layer the library calls `n` (its number, or "0" for an entity that
    // names none).
    const char* nombreCapa(const char* n) const {
        std::size_t k = 0;
        if (n != nullptr && n[0] == '#') {
            const std::string_view v(n + 1);
            const auto res = std::from_chars(v.data(), v.data() + v.size(), k);
            if (res.ec == std::errc() && res.ptr == v.data() + v.size() && k < capas->size()) {
                return (*capas)[k].c_str();
            }
        }
        return n;
    }
};

PuntoDxf transformar(const dimeState* st, double x, double y, double z = 0.0) {
    dimeVec3f v(static_cast<dxfdouble>(x), static_cast<dxfdouble>(y), static_cast<dxfdouble>(z));
    dimeMatrix m;
    st->getMatrix(m);
    m.multMatrixVec(v);
    return {v.x, v.y};
}

// The vertices of an entity that gives its own geometry (a line, a 2-D polyline), in world
// coordinates.
void puntosGeometria(const dimeState* st, dimeEntity* e, TrozoDxf& t) {
    dimeArray<dimeVec3f> v;
    dimeArray<int> idx;
    dimeVec3f ext;
    dxfdouble grosor = 0.0;
    e->extractGeometry(v, idx, ext, grosor);
    for (int i = 0; i < v.count(); ++i) {
        const dimeVec3f p = v[i];
        t.p.push_back(transformar(st, p.x, p.y, p.z));
    }
}

bool entidad(const dimeState* st, dimeEntity* e, void* datos) {
    auto& r = *static_cast<Recolector*>(datos);
    const int tipo = e->typeId();
    if (tipo == dimeBase::dimeBlockType) {
        // Nested references are followed as deep as the drawing has them, within reason.
        if (++r.profundidad > 16) {
            r.demasiado = true;
            return false;
        }
        return true;
    }
    if (std::string_view(e->getEntityName()) == "ENDBLK") {
        --r.profundidad;
        return true;
    }
    std::string capa = nombreUtf8(r.nombreCapa(e->getLayerName()));
    if (capa == "0" && st->getCurrentInsert() != nullptr) {
        capa = nombreUtf8(r.nombreCapa(st->getCurrentInsert()->getLayerName()));
    }
    TrozoDxf t;
    if (tipo == dimeBase::dimeLineType) {
        puntosGeometria(st, e, t);
    } else if (tipo == dimeBase::dimeLWPolylineType) {
        const auto* l = static_cast<const dimeLWPolyline*>(e);
        const int n = l->getNumVertices();
        const dxfdouble* xs = l->getXCoords();
        const dxfdouble* ys = l->getYCoords();
        const dxfdouble* bs = l->getBulges();
        for (int i = 0; i < n && xs != nullptr && ys != nullptr; ++i) {
            t.p.push_back(transformar(st, xs[i], ys[i], l->getElevation()));
            if (bs != nullptr && bs[i] != 0.0 && (i + 1 < n || (l->getFlags() & 1) != 0)) {
                ++r.capa(capa).curvas;
            }
        }
        t.cerrado = (l->getFlags() & 1) != 0;
    } else if (tipo == dimeBase::dimePolylineType) {
        const auto* l = static_cast<const dimePolyline*>(e);
        if (l->getType() != dimePolyline::POLYLINE || (l->getFlags() & 0x08) != 0) {
            ++r.d->ignoradas; // meshes, polyface meshes and 3-D polylines
            return true;
        }
        puntosGeometria(st, e, t);
        t.cerrado = (l->getFlags() & 1) != 0;
        if (t.cerrado && t.p.size() > 2 && t.p.front().x == t.p.back().x &&
            t.p.front().y == t.p.back().y) {
            t.p.pop_back();
        }
    } else if (tipo == dimeBase::dimeArcType) {
        const auto* a = static_cast<const dimeArc*>(e);
        dimeVec3f c;
        a->getCenter(c);
        const double r0 = a->getRadius();
        // The angles within one turn, whatever their size: the arc runs counterclockwise from
        // the start to the end, a whole turn when they are the same.
        double a0 = std::fmod(static_cast<double>(a->getStartAngle()), 360.0);
        double a1 = std::fmod(static_cast<double>(a->getEndAngle()), 360.0);
        if (!(r0 > 0.0) || !std::isfinite(a0) || !std::isfinite(a1)) {
            ++r.d->ignoradas;
            return true;
        }
        a0 += a0 < 0.0 ? 360.0 : 0.0;
        a1 += a1 < 0.0 ? 360.0 : 0.0;
        if (a1 <= a0) {
            a1 += 360.0;
        }
        // At most 24 chords (kPuntosArco points).
        const int partes = std::clamp(static_cast<int>(std::ceil((a1 - a0) / 15.0)), 1, 24);
        for (int i = 0; i <= partes; ++i) {
            const double ang = (a0 + (a1 - a0) * i / partes) * kPiDxf / 180.0;
            t.p.push_back(transformar(st, c.x + r0 * std::cos(ang), c.y + r0 * std::sin(ang), c.z));
        }
    } else {
        if (tipo != dimeBase::dimeInsertType) {
            ++r.d->ignoradas;
        }
        return true;
    }
    for (const PuntoDxf& p : t.p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1e12 ||
            std::fabs(p.y) > 1e12) {
            ++r.d->ignoradas;
            return true;
        }
    }
    if (t.p.size() >= 2) {
        r.capa(capa).trozos.push_back(std::move(t));
    }
    return true;
}

struct CierreArchivo {
    void operator()(FILE* f) const { std::fclose(f); }
};

double distancia(PuntoDxf a, PuntoDxf b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

bool LeerDxfDeTexto(std::string_view bytes, const std::string& nombre, DibujoDxf& d,
                    std::string& error, bool ingles) {
    d = DibujoDxf{};
    std::vector<Grupo> grupos;
    if (!comprobarEstructura(bytes, nombre, error, ingles, grupos)) {
        return false;
    }
    ParaLector lector = textoParaLector(grupos);
    grupos = {};
    if (!comprobarContenido(lector, nombre, error, ingles)) {
        return false;
    }
    std::string& copia = lector.texto;
    const std::unique_ptr<FILE, CierreArchivo> f(fmemopen(copia.data(), copia.size(), "r"));
    if (!f) {
        error = nombre +
                texto(ingles, ": not enough memory to read it", ": no hay memoria para leerlo");
        return false;
    }
    dimeInput in;
    dimeModel modelo;
    // The library writes its own complaints to the standard error; they are kept out of the
    // program's output (the message below says what went wrong).
    char* quejas = nullptr;
    std::size_t largoQuejas = 0;
    FILE* const errorAnterior = stderr;
    FILE* const captura = open_memstream(&quejas, &largoQuejas);
    if (captura != nullptr) {
        stderr = captura;
    }
    const bool leidoBien = in.setFileHandle(f.get()) && modelo.read(&in);
    if (captura != nullptr) {
        stderr = errorAnterior;
        std::fclose(captura);
        std::free(quejas);
    }
    if (!leidoBien) {
        error = nombre +
                texto(ingles, ": the DXF file could not be read (an entity or block is damaged)",
                      ": no se pudo leer el archivo DXF (hay una entidad o un bloque dañado)");
        return false;
    }
    Recolector r;
    r.d = &d;
    r.capas = &lector.capas;
    modelo.traverseEntities(entidad, &r, false, true, false);
    d.ignoradas += lector.ignoradas;
    if (r.demasiado) {
        d = DibujoDxf{};
        error = nombre + texto(ingles, ": block references nested more than 16 deep",
                               ": referencias a bloques anidadas a más de 16 niveles");
        return false;
    }
    if (const auto* h = static_cast<const dimeHeaderSection*>(modelo.findSection("HEADER"));
        h != nullptr) {
        int codigos[4] = {};
        dimeParam valores[4];
        if (h->getVariable("$INSUNITS", codigos, valores, 4) >= 1 && codigos[0] == 70) {
            d.unidades = valores[0].int16_data;
        }
    }
    return true;
}

bool LeerDxf(const std::string& archivo, DibujoDxf& d, std::string& error, bool ingles) {
    d = DibujoDxf{};
    std::string bytes;
    const Lectura l = LeerArchivoLimitado(archivo, kMaxTamanoDxf, bytes);
    if (l != Lectura::Leido) {
        error = TextoLectura(l, archivo, kMaxTamanoDxf, ingles);
        if (error.empty()) {
            error = archivo + texto(ingles, ": the file does not exist", ": el archivo no existe");
        }
        return false;
    }
    return LeerDxfDeTexto(bytes, archivo, d, error, ingles);
}

double MetrosPorUnidadDxf(int insunits) {
    switch (insunits) {
    case 1:
        return 0.0254;
    case 2:
        return 0.3048;
    case 4:
        return 0.001;
    case 5:
        return 0.01;
    case 6:
        return 1.0;
    default:
        return 0.0;
    }
}

LineasCapa UnirTrozos(const CapaDxf& capa, double tolerancia) {
    LineasCapa out;
    const std::size_t n = capa.trozos.size();
    // The two ends of every piece, grouped into places where ends meet within the tolerance.
    std::vector<PuntoDxf> extremos(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        extremos[2 * i] = capa.trozos[i].p.front();
        extremos[2 * i + 1] = capa.trozos[i].p.back();
    }
    std::vector<std::size_t> grupo(2 * n);
    std::iota(grupo.begin(), grupo.end(), std::size_t{0});
    auto raiz = [&](std::size_t k) {
        while (grupo[k] != k) {
            grupo[k] = grupo[grupo[k]];
            k = grupo[k];
        }
        return k;
    };
    auto unir = [&](std::size_t a, std::size_t b) { grupo[raiz(a)] = raiz(b); };
    // The ends in cells of a grid half the tolerance wide: two ends of one cell lie within the
    // tolerance of each other, and ends within the tolerance lie at most two cells apart. (Where
    // the coordinates are too large for cells that small, the cells are wider and every pair in
    // them is measured.)
    double lejos = 0.0;
    for (const PuntoDxf& p : extremos) {
        lejos = std::max({lejos, std::fabs(p.x), std::fabs(p.y)});
    }
    double celda = tolerancia / 2.0;
    const bool exacta = celda > 0.0 && lejos / celda < 1e15;
    if (!exacta) {
        celda = std::max(lejos / 1e15, std::numeric_limits<double>::min());
    }
    struct EnCelda {
        long long cx;
        long long cy;
        std::size_t k;
    };
    std::vector<EnCelda> celdas(2 * n);
    for (std::size_t k = 0; k < 2 * n; ++k) {
        celdas[k] = {static_cast<long long>(std::floor(extremos[k].x / celda)),
                     static_cast<long long>(std::floor(extremos[k].y / celda)), k};
    }
    auto antes = [](const EnCelda& a, const EnCelda& b) {
        return std::tie(a.cx, a.cy, a.k) < std::tie(b.cx, b.cy, b.k);
    };
    std::sort(celdas.begin(), celdas.end(), antes);
    auto cerca = [&](std::size_t a, std::size_t b) {
        return distancia(extremos[a], extremos[b]) <= tolerancia;
    };
    for (std::size_t a = 0; a < celdas.size();) {
        std::size_t b = a + 1;
        while (b < celdas.size() && celdas[b].cx == celdas[a].cx && celdas[b].cy == celdas[a].cy) {
            ++b;
        }
        for (std::size_t i = a + 1; i < b; ++i) {
            for (std::size_t j = exacta ? i - 1 : a; j < i; ++j) {
                if (exacta || cerca(celdas[i].k, celdas[j].k)) {
                    unir(celdas[i].k, celdas[j].k);
                }
            }
        }
        // The box of this cell's ends: an end of another cell farther than the tolerance from
        // it is near none of them.
        double x0 = INFINITY;
        double x1 = -INFINITY;
        double y0 = INFINITY;
        double y1 = -INFINITY;
        for (std::size_t i = a; i < b; ++i) {
            const PuntoDxf q = extremos[celdas[i].k];
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        auto cercaDeLaCaja = [&](PuntoDxf q) {
            return std::hypot(std::max({x0 - q.x, 0.0, q.x - x1}),
                              std::max({y0 - q.y, 0.0, q.y - y1})) <= tolerancia;
        };
        // The cells after this one within two in each direction (the others see this one).
        for (long long dx = 0; dx <= 2; ++dx) {
            for (long long dy = -2; dy <= 2; ++dy) {
                if (dx == 0 && dy <= 0) {
                    continue;
                }
                const EnCelda buscada{celdas[a].cx + dx, celdas[a].cy + dy, 0};
                std::size_t c = static_cast<std::size_t>(
                    std::lower_bound(celdas.begin(), celdas.end(), buscada, antes) -
                    celdas.begin());
                bool unidas = false;
                for (; c < celdas.size() && celdas[c].cx == buscada.cx &&
                       celdas[c].cy == buscada.cy && !unidas;
                     ++c) {
                    if (exacta && raiz(celdas[c].k) == raiz(celdas[a].k)) {
                        break; // both cells already one place
                    }
                    if (!cercaDeLaCaja(extremos[celdas[c].k])) {
                        continue;
                    }
                    for (std::size_t i = a; i < b; ++i) {
                        if (cerca(celdas[i].k, celdas[c].k)) {
                            unir(celdas[i].k, celdas[c].k);
                            // Each cell is one place: one joint makes the two one.
                            if (exacta) {
                                unidas = true;
                                break;
                            }
                        }
                    }
                }
            }
        }
        a = b;
    }
    // A piece whose points all lie within the tolerance of its first (a zero-length line) joins
    // nothing and is dropped.
    std::vector<bool> corto(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& p = capa.trozos[i].p;
        corto[i] = std::all_of(p.begin(), p.end(),
                               [&](PuntoDxf q) { return distancia(q, p.front()) <= tolerancia; });
    }
    // The ends at each place (a closed piece is a line of its own), the places in the order of
    // their first end in the file.
    std::vector<std::size_t> lugarDeRaiz(2 * n, SIZE_MAX);
    std::vector<std::size_t> lugarDe(2 * n, SIZE_MAX);
    std::vector<std::vector<std::size_t>> enLugar;
    for (std::size_t k = 0; k < 2 * n; ++k) {
        if (capa.trozos[k / 2].cerrado || corto[k / 2]) {
            continue;
        }
        std::size_t& l = lugarDeRaiz[raiz(k)];
        if (l == SIZE_MAX) {
            l = enLugar.size();
            enLugar.emplace_back();
        }
        lugarDe[k] = l;
        enLugar[l].push_back(k);
    }
    for (const std::vector<std::size_t>& ks : enLugar) {
        if (ks.size() > 2) {
            out.problema = LineasCapa::Problema::Rama;
            out.lugar = extremos[ks.front()];
            break;
        }
    }
    std::vector<bool> usado(n, false);
    auto agregar = [&](std::vector<PuntoDxf>& linea, const std::vector<PuntoDxf>& p, bool alReves) {
        const std::size_t m = p.size();
        for (std::size_t j = 0; j < m; ++j) {
            const PuntoDxf q = p[alReves ? m - 1 - j : j];
            if (!linea.empty() && j == 0) {
                continue; // the joint, already there
            }
            linea.push_back(q);
        }
    };
    // The first end at the place of end k whose piece is not yet used (k's own piece is). Each
    // place keeps where its search stopped: a used piece stays used.
    std::vector<std::size_t> desde(enLugar.size(), 0);
    auto siguiente = [&](std::size_t k) -> std::size_t {
        const std::size_t l = lugarDe[k];
        if (l == SIZE_MAX) {
            return SIZE_MAX;
        }
        const std::vector<std::size_t>& ks = enLugar[l];
        while (desde[l] < ks.size() && usado[ks[desde[l]] / 2]) {
            ++desde[l];
        }
        return desde[l] < ks.size() ? ks[desde[l]] : SIZE_MAX;
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (usado[i]) {
            continue;
        }
        const TrozoDxf& t = capa.trozos[i];
        if (corto[i]) {
            continue;
        }
        usado[i] = true;
        std::vector<PuntoDxf> linea;
        if (t.cerrado) {
            linea = t.p;
            linea.push_back(t.p.front());
            if (out.problema == LineasCapa::Problema::Ninguno) {
                out.problema = LineasCapa::Problema::Cerrada;
                out.lugar = t.p.front();
            }
            out.puntos += static_cast<int>(linea.size());
            out.lineas.push_back(std::move(linea));
            continue;
        }
        agregar(linea, t.p, false);
        // Forwards from the piece's last end, then backwards from its first.
        std::size_t k = 2 * i + 1;
        for (std::size_t o = siguiente(k); o != SIZE_MAX; o = siguiente(k)) {
            usado[o / 2] = true;
            const bool alReves = o % 2 == 1;
            agregar(linea, capa.trozos[o / 2].p, alReves);
            k = alReves ? o - 1 : o + 1;
        }
        // The points before the first piece, gathered from the joint outwards and turned round
        // at the end.
        std::vector<PuntoDxf> atras;
        k = 2 * i;
        for (std::size_t o = siguiente(k); o != SIZE_MAX; o = siguiente(k)) {
            usado[o / 2] = true;
            // The piece's points running away from the joint, the joint left out: as drawn when
            // the joint is its first end, reversed when it is its last.
            const std::vector<PuntoDxf>& p = capa.trozos[o / 2].p;
            const bool primero = o % 2 == 0;
            if (primero) {
                atras.insert(atras.end(), p.begin() + 1, p.end());
            } else {
                atras.insert(atras.end(), p.rbegin() + 1, p.rend());
            }
            k = primero ? o + 1 : o - 1;
        }
        linea.insert(linea.begin(), atras.rbegin(), atras.rend());
        if (linea.size() > 2 && distancia(linea.front(), linea.back()) <= tolerancia &&
            out.problema == LineasCapa::Problema::Ninguno) {
            out.problema = LineasCapa::Problema::Cerrada;
            out.lugar = linea.front();
        }
        out.puntos += static_cast<int>(linea.size());
        out.lineas.push_back(std::move(linea));
    }
    return out;
}

std::vector<AsignacionCapa> SugerirRoles(const DibujoDxf& d, Programa prog) {
    auto mayusculas = [](std::string s) {
        for (char& c : s) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        return s;
    };
    auto contiene = [](const std::string& s, std::initializer_list<const char*> ps) {
        return std::any_of(ps.begin(), ps.end(),
                           [&](const char* p) { return s.find(p) != std::string::npos; });
    };
    // The export's layers that are not lines of the section.
    static const std::set<std::string> propias = {
        "COORDENADAS", "TEXTOS",       "CIRCULO",      "GEOTEXTIL", "CONCENTRADAS",
        "VERTICALES",  "DISTRIBUIDAS", "HORIZONTALES", "DOVELAS",   "NUMERACION"};
    std::vector<AsignacionCapa> roles;
    bool hayFalla = false;
    bool haySuperficie = false;
    bool hayFreatico = false;
    // In a drawing of the program's own export the ground and the water table are exactly
    // SUPERFICIE and NAF, and every other layer of lines is an interface, whatever its name.
    bool propiaSuperficie = false;
    bool propioFreatico = false;
    for (const CapaDxf& c : d.capas) {
        const std::string m = mayusculas(c.nombre);
        propiaSuperficie = propiaSuperficie || m == "SUPERFICIE";
        propioFreatico = propioFreatico || m == "NAF";
    }
    for (const CapaDxf& c : d.capas) {
        AsignacionCapa a{c.nombre, RolCapa::Ignorar, ""};
        const std::string m = mayusculas(c.nombre);
        if (propias.count(m) != 0) {
            // ignored
        } else if (m == "FALLA" || contiene(m, {"FAILURE", "SLIP", "FALLA"})) {
            if (prog == Programa::Janbu && !hayFalla) {
                a.rol = RolCapa::Falla;
                hayFalla = true;
            }
        } else if (propiaSuperficie
                       ? m == "SUPERFICIE"
                       : contiene(m, {"TERRENO", "GROUND", "SUPERF", "TOPO", "SURFACE"})) {
            a.rol = RolCapa::Superficie;
        } else if (propioFreatico
                       ? m == "NAF"
                       : contiene(m, {"FREATIC", "WATER", "NAF", "NIVEL", "PHREATIC", "AGUA"})) {
            a.rol = RolCapa::Freatico;
        } else if (m != "0" && m != "DEFPOINTS") {
            a.rol = RolCapa::Interface;
            a.nombre = c.nombre;
        }
        // One ground and one water table: a second layer of the kind is left to the user.
        if ((a.rol == RolCapa::Superficie && haySuperficie) ||
            (a.rol == RolCapa::Freatico && hayFreatico)) {
            a.rol = RolCapa::Ignorar;
        }
        haySuperficie = haySuperficie || a.rol == RolCapa::Superficie;
        hayFreatico = hayFreatico || a.rol == RolCapa::Freatico;
        roles.push_back(std::move(a));
    }
    return roles;
}

double SimplificarLinea(std::vector<PuntoDxf>& p, std::size_t maximo) {
    const std::size_t n = p.size();
    if (n <= maximo || maximo < 2) {
        return 0.0;
    }
    std::vector<std::size_t> ant(n);
    std::vector<std::size_t> sig(n);
    for (std::size_t i = 0; i < n; ++i) {
        ant[i] = i == 0 ? 0 : i - 1;
        sig[i] = i + 1;
    }
    // Change of elevation at point i if it were dropped (the chord of its neighbours at its x).
    auto costo = [&](std::size_t i) {
        const PuntoDxf a = p[ant[i]];
        const PuntoDxf b = p[sig[i]];
        const double t = b.x - a.x > 0.0 ? (p[i].x - a.x) / (b.x - a.x) : 0.5;
        return std::fabs(p[i].y - (a.y + t * (b.y - a.y)));
    };
    std::set<std::pair<double, std::size_t>> cola;
    std::vector<double> c(n, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        c[i] = costo(i);
        cola.insert({c[i], i});
    }
    std::vector<bool> fuera(n, false);
    std::size_t quedan = n;
    while (quedan > maximo && !cola.empty()) {
        const std::size_t i = cola.begin()->second;
        cola.erase(cola.begin());
        fuera[i] = true;
        --quedan;
        sig[ant[i]] = sig[i];
        ant[sig[i]] = ant[i];
        for (const std::size_t j : {ant[i], sig[i]}) {
            if (j != 0 && j + 1 != n) {
                cola.erase({c[j], j});
                c[j] = costo(j);
                cola.insert({c[j], j});
            }
        }
    }
    // The largest change of elevation at a dropped point against the line that stays.
    std::vector<PuntoDxf> q;
    for (std::size_t i = 0; i < n; ++i) {
        if (!fuera[i]) {
            q.push_back(p[i]);
        }
    }
    double peor = 0.0;
    std::size_t s = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!fuera[i]) {
            continue;
        }
        while (s + 2 < q.size() && q[s + 1].x < p[i].x) {
            ++s;
        }
        const PuntoDxf a = q[s];
        const PuntoDxf b = q[s + 1];
        const double t = b.x - a.x > 0.0 ? (p[i].x - a.x) / (b.x - a.x) : 0.5;
        peor = std::max(peor, std::fabs(p[i].y - (a.y + t * (b.y - a.y))));
    }
    p = std::move(q);
    return peor;
}

namespace {

const char* nombreRol(RolCapa r, bool ingles) {
    switch (r) {
    case RolCapa::Superficie:
        return ingles ? "the ground surface" : "la superficie del terreno";
    case RolCapa::Freatico:
        return ingles ? "the water table" : "el nivel freático";
    case RolCapa::Interface:
        return ingles ? "an interface" : "una interfaz";
    case RolCapa::Falla:
        return ingles ? "a failure surface" : "una superficie de falla";
    case RolCapa::Ignorar:
        break;
    }
    return "";
}

// One line of a layer in metres, left to right, points merged, checked and within capacity.
bool prepararLinea(std::vector<PuntoDxf> p, const std::string& capa,
                   const OpcionesImportacionDxf& op, Polilinea& out,
                   std::vector<std::string>& avisos, std::string& error) {
    const bool ing = op.ingles;
    for (PuntoDxf& q : p) {
        q.x = q.x * op.metrosPorUnidad + op.dx;
        q.y = q.y * op.metrosPorUnidad + op.dy;
    }
    if (p.back().x < p.front().x) {
        std::reverse(p.begin(), p.end());
    }
    // Points closer than the tolerance are one; the line's ends stay where they are.
    std::vector<PuntoDxf> q;
    for (const PuntoDxf& a : p) {
        if (!q.empty() && distancia(q.back(), a) <= op.tolerancia) {
            if (&a == &p.back() && q.size() > 1) {
                q.back() = a;
            }
            continue;
        }
        q.push_back(a);
    }
    if (q.size() < 2) {
        error = texto(ing, "Layer \"" + capa + "\": its line is shorter than the tolerance",
                      "Capa \"" + capa + "\": su línea es más corta que la tolerancia");
        return false;
    }
    for (std::size_t i = 1; i < q.size(); ++i) {
        const double dx = q[i].x - q[i - 1].x;
        if (std::fabs(dx) <= op.tolerancia) {
            error =
                texto(ing,
                      "Layer \"" + capa + "\": vertical step at x = " + fijo(q[i].x) +
                          " m (y from " + fijo(q[i - 1].y) + " to " + fijo(q[i].y) +
                          " m); the lines of a study go from left to right without vertical steps",
                      "Capa \"" + capa + "\": escalón vertical en x = " + fijo(q[i].x) +
                          " m (y de " + fijo(q[i - 1].y) + " a " + fijo(q[i].y) +
                          " m); las líneas del estudio van de izquierda a derecha sin escalones "
                          "verticales");
            return false;
        }
        if (dx < 0.0) {
            error = texto(
                ing,
                "Layer \"" + capa + "\": overhang at " + lugar(q[i - 1]) +
                    ": the line turns back to the left; the lines of a study go from left to right",
                "Capa \"" + capa + "\": voladizo en " + lugar(q[i - 1]) +
                    ": la línea vuelve hacia la izquierda; las líneas del estudio van de izquierda "
                    "a derecha");
            return false;
        }
    }
    if (q.size() > static_cast<std::size_t>(kMaxPuntos)) {
        if (!op.simplificar) {
            error = texto(ing,
                          "Layer \"" + capa + "\" has " + std::to_string(q.size()) +
                              " points; a line of the study holds at most " +
                              std::to_string(kMaxPuntos) + " (simplify it to keep " +
                              std::to_string(kMaxPuntos) + ")",
                          "La capa \"" + capa + "\" tiene " + std::to_string(q.size()) +
                              " puntos; una línea del estudio admite como máximo " +
                              std::to_string(kMaxPuntos) + " (simplifíquela para quedarse con " +
                              std::to_string(kMaxPuntos) + ")");
            return false;
        }
        const std::size_t antes = q.size();
        const double cambio = SimplificarLinea(q, static_cast<std::size_t>(kMaxPuntos));
        avisos.push_back(texto(
            ing,
            "Layer \"" + capa + "\": " + std::to_string(antes) + " points reduced to " +
                std::to_string(q.size()) + " (elevation changed by at most " + fijo(cambio) + " m)",
            "Capa \"" + capa + "\": " + std::to_string(antes) + " puntos reducidos a " +
                std::to_string(q.size()) + " (cota cambiada como máximo " + fijo(cambio) + " m)"));
    }
    out.p.clear();
    for (const PuntoDxf& a : q) {
        if (std::fabs(a.x) > 1e6 || std::fabs(a.y) > 1e6) {
            error = texto(
                ing, "Layer \"" + capa + "\": point " + lugar(a) + " m lies beyond 1 000 000 m",
                "Capa \"" + capa + "\": el punto " + lugar(a) + " m está a más de 1 000 000 m");
            return false;
        }
        out.p.push_back({static_cast<float>(a.x), static_cast<float>(a.y)});
    }
    return true;
}

// The random input of the soils after the interfaces are replaced: each variable and correlation
// of old layer j goes to every new layer in `nuevos[j]`; those of a layer whose interface is gone
// are dropped and named in `avisos`. The seismic coefficient and the water table stay as they are.
void renumerarAleatorias(Estudio& e, const std::vector<std::vector<int>>& nuevos, bool ingles,
                         std::vector<std::string>* avisos) {
    DatosAleatorios& d = e.aleatorias;
    auto destinos = [&](int j) -> const std::vector<int>* {
        return j >= 0 && static_cast<std::size_t>(j) < nuevos.size() &&
                       !nuevos[static_cast<std::size_t>(j)].empty()
                   ? &nuevos[static_cast<std::size_t>(j)]
                   : nullptr;
    };
    std::map<int, std::string> perdidos; // old layer -> what of it is dropped
    auto perder = [&](int j, const std::string& que) {
        std::string& p = perdidos[j];
        p += (p.empty() ? "" : ", ") + que;
    };
    std::vector<VariableAleatoria> variables;
    for (const VariableAleatoria& v : d.variables) {
        if (!PropiedadDeSuelo(v.propiedad)) {
            variables.push_back(v);
        } else if (const auto* a = destinos(v.suelo)) {
            for (const int k : *a) {
                variables.push_back(v);
                variables.back().suelo = k;
            }
        } else {
            perder(v.suelo, ClavePropiedad(v.propiedad));
        }
    }
    std::vector<CorrelacionSuelo> correlaciones;
    for (const CorrelacionSuelo& c : d.correlaciones) {
        if (const auto* a = destinos(c.suelo)) {
            for (const int k : *a) {
                correlaciones.push_back(c);
                correlaciones.back().suelo = k;
            }
        } else {
            perder(c.suelo, ingles ? "correlation c-phi" : "correlación c-phi");
        }
    }
    d.variables = std::move(variables);
    d.correlaciones = std::move(correlaciones);
    for (const auto& [j, que] : perdidos) {
        if (avisos == nullptr) {
            break;
        }
        const bool conNombre = j >= 1 && static_cast<std::size_t>(j) <= e.interfaces.size();
        const std::string suelo =
            conNombre ? "\"" + e.interfaces[static_cast<std::size_t>(j) - 1].Nombre + "\""
                      : std::to_string(j);
        avisos->push_back(texto(
            ingles,
            "the random input of soil " + suelo + " (" + que +
                ") is dropped: the section has no interface of that name",
            "los datos aleatorios del suelo " + suelo + " (" + que +
                ") se descartan: la sección no tiene ninguna interfaz con ese nombre"));
    }
}

double redondo(double paso) {
    const double e = std::pow(10.0, std::floor(std::log10(paso)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * e >= paso) {
            return m * e;
        }
    }
    return 10.0 * e;
}

} // namespace

std::string NombreDeCapa(const std::string& capa, const std::string& sustituto) {
    std::string s;
    s.reserve(capa.size());
    for (std::size_t i = 0; i < capa.size(); ++i) {
        const auto u = static_cast<unsigned char>(capa[i]);
        const auto v = i + 1 < capa.size() ? static_cast<unsigned char>(capa[i + 1]) : 0U;
        if (u < 0x20 || u == 0x7F) {
            s += '_';
        } else if (u == 0xC2 && v >= 0x80 && v <= 0x9F) {
            s += '_'; // a control character of the second block (U+0080 to U+009F)
            ++i;
        } else {
            s += capa[i];
        }
    }
    // At most kMaxNombreDeCapa characters: the cut falls before the first byte of a character.
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0U) != 0x80U && ++caracteres > kMaxNombreDeCapa) {
            s.resize(i);
            break;
        }
    }
    const auto ini = s.find_first_not_of(' ');
    if (ini == std::string::npos) {
        return sustituto;
    }
    return s.substr(ini, s.find_last_not_of(' ') - ini + 1);
}

bool ArmarSeccion(const DibujoDxf& d, const std::vector<AsignacionCapa>& roles,
                  const OpcionesImportacionDxf& op, SeccionImportada& s, std::string& error) {
    s = SeccionImportada{};
    const bool ing = op.ingles;
    if (!(op.metrosPorUnidad > 0.0) || !(op.tolerancia > 0.0)) {
        error = texto(ing, "The unit and the tolerance must be greater than zero",
                      "La unidad y la tolerancia deben ser mayores que cero");
        return false;
    }
    const double tolUnidades = op.tolerancia / op.metrosPorUnidad;
    int superficies = 0;
    std::size_t capasInterface = 0;
    std::size_t capasGuardadas = 0;
    for (const AsignacionCapa& a : roles) {
        superficies += a.rol == RolCapa::Superficie ? 1 : 0;
        capasInterface += a.rol == RolCapa::Interface ? 1 : 0;
        capasGuardadas += a.rol == RolCapa::Falla && !a.nombre.empty() ? 1 : 0;
    }
    if (superficies == 0) {
        error = texto(ing, "No layer is the ground surface",
                      "Ninguna capa es la superficie del terreno");
        return false;
    }
    // Each layer gives at least one line: too many layers are refused before any is joined.
    if (capasInterface > static_cast<std::size_t>(kMaxInterfaces)) {
        error = texto(ing,
                      "The layers give " + std::to_string(capasInterface) +
                          " interfaces; a study holds at most " + std::to_string(kMaxInterfaces),
                      "Las capas dan " + std::to_string(capasInterface) +
                          " interfaces; un estudio admite como máximo " +
                          std::to_string(kMaxInterfaces));
        return false;
    }
    if (capasGuardadas > static_cast<std::size_t>(kMaxSuperficies)) {
        error = texto(ing,
                      "The layers give " + std::to_string(capasGuardadas) +
                          " named failure surfaces; a study keeps at most " +
                          std::to_string(kMaxSuperficies),
                      "Las capas dan " + std::to_string(capasGuardadas) +
                          " superficies de falla con nombre; un estudio guarda como máximo " +
                          std::to_string(kMaxSuperficies));
        return false;
    }
    std::map<std::string_view, const CapaDxf*> porNombre;
    for (const CapaDxf& c : d.capas) {
        porNombre.emplace(c.nombre, &c);
    }
    bool conFreatico = false;
    for (const AsignacionCapa& a : roles) {
        if (a.rol == RolCapa::Ignorar) {
            continue;
        }
        const auto donde = porNombre.find(a.capa);
        const CapaDxf* const it = donde == porNombre.end() ? nullptr : donde->second;
        if (it == nullptr) {
            error = texto(ing, "The drawing has no lines on layer \"" + a.capa + "\"",
                          "El dibujo no tiene líneas en la capa \"" + a.capa + "\"");
            return false;
        }
        if ((a.rol == RolCapa::Superficie && superficies > 1) ||
            (a.rol == RolCapa::Freatico && conFreatico)) {
            error = texto(
                ing, "Layer \"" + a.capa + "\": only one layer can be " + nombreRol(a.rol, true),
                "Capa \"" + a.capa + "\": solo una capa puede ser " + nombreRol(a.rol, false));
            return false;
        }
        const LineasCapa l = UnirTrozos(*it, tolUnidades);
        auto enMetros = [&](PuntoDxf p) {
            return PuntoDxf{p.x * op.metrosPorUnidad + op.dx, p.y * op.metrosPorUnidad + op.dy};
        };
        if (l.problema == LineasCapa::Problema::Rama) {
            error = texto(ing,
                          "Layer \"" + a.capa + "\": three or more pieces meet at " +
                              lugar(enMetros(l.lugar)) + "; a line of the study has no branches",
                          "Capa \"" + a.capa + "\": tres o más trozos se unen en " +
                              lugar(enMetros(l.lugar)) + "; una línea del estudio no tiene ramas");
            return false;
        }
        if (l.problema == LineasCapa::Problema::Cerrada) {
            error = texto(
                ing,
                "Layer \"" + a.capa + "\": the line closes on itself at " +
                    lugar(enMetros(l.lugar)) + "; a line of the study goes from left to right",
                "Capa \"" + a.capa + "\": la línea se cierra sobre sí misma en " +
                    lugar(enMetros(l.lugar)) + "; una línea del estudio va de izquierda a derecha");
            return false;
        }
        if (l.lineas.size() > 1 && a.rol != RolCapa::Interface) {
            error = texto(
                ing,
                "Layer \"" + a.capa + "\" holds " + std::to_string(l.lineas.size()) +
                    " separate lines (one ends at " + lugar(enMetros(l.lineas[0].back())) + "); " +
                    nombreRol(a.rol, true) + " is one line",
                "La capa \"" + a.capa + "\" tiene " + std::to_string(l.lineas.size()) +
                    " líneas separadas (una termina en " + lugar(enMetros(l.lineas[0].back())) +
                    "); " + nombreRol(a.rol, false) + " es una sola línea");
            return false;
        }
        if (it->curvas > 0) {
            s.avisos.push_back(
                texto(ing,
                      "Layer \"" + a.capa + "\": " + std::to_string(it->curvas) +
                          " arc segments of polylines taken as straight chords",
                      "Capa \"" + a.capa + "\": " + std::to_string(it->curvas) +
                          " tramos en arco de polilíneas tomados como cuerdas rectas"));
        }
        for (const std::vector<PuntoDxf>& linea : l.lineas) {
            Polilinea p;
            if (!prepararLinea(linea, a.capa, op, p, s.avisos, error)) {
                return false;
            }
            switch (a.rol) {
            case RolCapa::Superficie:
                s.superficie = std::move(p);
                break;
            case RolCapa::Freatico:
                s.freatico = std::move(p);
                conFreatico = true;
                break;
            case RolCapa::Interface:
                s.interfaces.push_back(
                    {NombreDeCapa(a.nombre.empty() ? a.capa : a.nombre,
                                  "INTERFACE_" + std::to_string(s.interfaces.size() + 1)),
                     std::move(p)});
                break;
            case RolCapa::Falla:
                s.fallas.push_back(
                    {a.nombre.empty() ? std::string()
                                      : NombreDeCapa(a.nombre, "FALLA_" + std::to_string(
                                                                              s.fallas.size())),
                     std::move(p)});
                break;
            case RolCapa::Ignorar:
                break;
            }
        }
    }
    if (s.interfaces.size() > static_cast<std::size_t>(kMaxInterfaces)) {
        error = texto(ing,
                      "The layers give " + std::to_string(s.interfaces.size()) +
                          " interfaces; a study holds at most " + std::to_string(kMaxInterfaces),
                      "Las capas dan " + std::to_string(s.interfaces.size()) +
                          " interfaces; un estudio admite como máximo " +
                          std::to_string(kMaxInterfaces));
        return false;
    }
    const auto guardadas =
        std::count_if(s.fallas.begin(), s.fallas.end(),
                      [](const SuperficieFalla& f) { return !f.Nombre.empty(); });
    if (guardadas > kMaxSuperficies) {
        error = texto(ing,
                      "The layers give " + std::to_string(guardadas) +
                          " named failure surfaces; a study keeps at most " +
                          std::to_string(kMaxSuperficies),
                      "Las capas dan " + std::to_string(guardadas) +
                          " superficies de falla con nombre; un estudio guarda como máximo " +
                          std::to_string(kMaxSuperficies));
        return false;
    }
    std::vector<const Polilinea*> todas{&s.superficie, &s.freatico};
    for (const InterfaceSuelo& i : s.interfaces) {
        todas.push_back(&i.linea);
    }
    for (const SuperficieFalla& f : s.fallas) {
        todas.push_back(&f.linea);
    }
    s.ejes = EjesAjustados(todas);
    return true;
}

Ejes EjesAjustados(const std::vector<const Polilinea*>& lineas) {
    double x0 = INFINITY;
    double x1 = -INFINITY;
    double y0 = INFINITY;
    double y1 = -INFINITY;
    for (const Polilinea* l : lineas) {
        for (const Punto& p : l->p) {
            x0 = std::min(x0, static_cast<double>(p.X));
            x1 = std::max(x1, static_cast<double>(p.X));
            y0 = std::min(y0, static_cast<double>(p.Y));
            y1 = std::max(y1, static_cast<double>(p.Y));
        }
    }
    Ejes e;
    if (!std::isfinite(x0)) {
        return e;
    }
    const double ancho = std::max(x1 - x0, 1.0);
    const double marca = redondo(ancho / 10.0);
    // A margin of a twentieth of the width at both sides and below; above, room for the centres of
    // failure circles: the drawing is at least 0.6 times as high as it is wide.
    const double xs = std::floor((x0 - ancho / 20.0) / marca) * marca;
    const double xf = std::ceil((x1 + ancho / 20.0) / marca) * marca;
    const double ys = std::floor((y0 - ancho / 20.0) / marca) * marca;
    const double yf = std::max(std::ceil((y1 + ancho / 10.0) / marca) * marca,
                               ys + std::ceil(0.6 * (xf - xs) / marca) * marca);
    e.XStart = static_cast<float>(xs);
    e.YStart = static_cast<float>(ys);
    e.XLength = static_cast<float>(xf - xs);
    e.YLength = static_cast<float>(yf - ys);
    e.XTick = static_cast<float>(marca);
    e.YTick = static_cast<float>(marca);
    e.MarkerRadius = static_cast<float>(1.1 * e.XLength / 200.0);
    return e;
}

void AplicarSeccion(Estudio& e, const SeccionImportada& s, bool reemplazar, bool ingles,
                    std::vector<std::string>* avisos) {
    if (!reemplazar) {
        e.Reiniciar(ingles);
        e.ejes = s.ejes;
    } else {
        // The axes stay when they hold the section.
        bool dentro = e.ejes.EjesDefinidos();
        auto cubre = [&](const Polilinea& l) {
            for (const Punto& p : l.p) {
                dentro = dentro && p.X >= e.ejes.XStart && p.X <= e.ejes.XStart + e.ejes.XLength &&
                         p.Y >= e.ejes.YStart && p.Y <= e.ejes.YStart + e.ejes.YLength;
            }
        };
        cubre(s.superficie);
        cubre(s.freatico);
        for (const InterfaceSuelo& i : s.interfaces) {
            cubre(i.linea);
        }
        for (const SuperficieFalla& f : s.fallas) {
            cubre(f.linea);
        }
        if (!dentro) {
            e.ejes = s.ejes;
        }
    }
    e.superficie = s.superficie;
    e.nivelFreatico = s.freatico;
    // Each interface keeps the soil of the old interface of its name; `nuevos[j]` are the new
    // layers that take the soil of old layer j (0 the one under the ground).
    std::vector<Suelo> suelos{e.suelos.empty() ? Suelo{nombreSuperficie(ingles)} : e.suelos[0]};
    std::vector<std::vector<int>> nuevos(e.interfaces.size() + 1);
    nuevos[0].push_back(0);
    for (const InterfaceSuelo& i : s.interfaces) {
        Suelo su{i.Nombre};
        for (std::size_t k = 0; reemplazar && k < e.interfaces.size() && k + 1 < e.suelos.size();
             ++k) {
            if (e.interfaces[k].Nombre == i.Nombre) {
                su = e.suelos[k + 1];
                nuevos[k + 1].push_back(static_cast<int>(suelos.size()));
                break;
            }
        }
        suelos.push_back(su);
    }
    if (reemplazar) {
        renumerarAleatorias(e, nuevos, ingles, avisos);
    }
    e.interfaces = s.interfaces;
    e.suelos = std::move(suelos);
    if (!s.fallas.empty()) {
        if (e.superficies.empty()) {
            e.superficies.emplace_back();
        }
        e.superficies[0].linea = s.fallas.front().linea;
        for (const SuperficieFalla& f : s.fallas) {
            if (!f.Nombre.empty() &&
                e.superficies.size() <= static_cast<std::size_t>(kMaxSuperficies)) {
                e.superficies.push_back(f);
            }
        }
    }
}

} // namespace talud
