// Batch mode: arguments, the study summary, conversion to the current file version and the
// factors of safety of every surface of a study, as text or JSON.
#include "batch/lote.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <ostream>
#include <sstream>
#include <thread>

#include "analysis/bishop.h"
#include "analysis/comprobaciones.h"
#include "analysis/janbu.h"
#include "analysis/metodos.h"
#include "analysis/tabla.h"
#include "batch/argumentos.h"
#include "batch/json.h"
#include "batch/lote_dxf.h"
#include "geometry/geometria.h"
#include "model/archivo.h"
#include "model/complemento.h"
#include "output/dxf.h"
#include "output/grilla.h"

namespace talud {

namespace {

const char* nombrePrograma(Programa p) { return p == Programa::Bishop ? "bishop" : "janbu"; }

bool leerReal(const std::string& s, double& v) {
    const char* fin = s.data() + s.size();
    auto res = std::from_chars(s.data(), fin, v);
    return res.ec == std::errc() && res.ptr == fin && std::isfinite(v);
}

bool leerEntero(const std::string& s, int& v) {
    const char* fin = s.data() + s.size();
    auto res = std::from_chars(s.data(), fin, v);
    return res.ec == std::errc() && res.ptr == fin;
}

// Shortest text that reads back as the same double.
std::string num(double v) {
    if (!std::isfinite(v)) {
        return "null";
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// The factor as computed, with 7 significant digits.
std::string num7(float v) {
    if (!std::isfinite(v)) {
        return "null";
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v),
                             std::chars_format::general, 7);
    return std::string(buf, res.ptr);
}


std::string lista(const std::vector<double>& v) {
    std::string s = "[";
    for (std::size_t i = 0; i < v.size(); ++i) {
        s += (i ? "," : "") + num(v[i]);
    }
    return s + "]";
}

// What --method and --methods add to a surface's line.
struct LineaMetodo {
    const char* metodo = nullptr;       // the method's machine name
    bool conLambda = false;
    double lambda = 0.0;
    std::vector<ResultadoMetodo> metodos;  // --methods all: every method, the program's own first
};

struct Linea {
    std::string superficie;  // "current" or the saved number
    std::string nombre;      // may be empty
    bool conNombre = false;
    Estado estado = Estado::FaltanDatos;
    Mensaje mensaje = Mensaje::Ninguno;
    std::string nombreMensaje;
    float F = 1.0F;
    int iteraciones = 0;
    std::string dovelas;  // JSON of sections and slices, with --slices
    std::string tabla;    // the calculation table, with --table
    TablaCalculo celdas;  // the same as cells, with --export-table
    LineaMetodo m;        // with --method or --methods
    std::vector<Aviso> avisos;
    Comprobacion comprobacion;  // janbu's own method: the check against complete equilibrium
};

// A factor is printed only where the analysis found one: positive and finite.
bool factorValido(float F) { return std::isfinite(F) && F > 0.0F; }

// The status a surface's line shows: a converged factor that nothing verified is "unverified".
const char* estadoLinea(const Linea& l) {
    if (l.estado == Estado::Convergido &&
        std::find(l.avisos.begin(), l.avisos.end(), Aviso::SinVerificar) != l.avisos.end()) {
        return "unverified";
    }
    return NombreEstado(l.estado);
}

// "warnings": the status when it is a failure of the analysis, then what the factor carries.
std::string avisosJson(const Linea& l) {
    std::string s = "\"warnings\":[";
    bool primero = true;
    auto anadir = [&](const char* clave) {
        s += (primero ? "\"" : ",\"") + std::string(clave) + "\"";
        primero = false;
    };
    if (l.estado == Estado::NoConvergente || l.estado == Estado::NoAdmisible) {
        anadir(NombreEstado(l.estado));
    }
    for (const Aviso a : l.avisos) {
        anadir(ClaveAviso(a));
    }
    return s + "]";
}

std::string comprobacionJson(const Comprobacion& c) {
    auto valor = [](double v) { return std::isfinite(v) ? num7(static_cast<float>(v)) : std::string("null"); };
    return "\"check\":{\"spencer\":" + valor(c.spencer) + ",\"mp\":" + valor(c.mp) +
           ",\"ratio\":" + (std::isfinite(c.razon) ? num(c.razon) : std::string("null")) +
           ",\"sharpest_turn\":" + num(c.giro) + ",\"turn_at\":[" + num(c.xGiro) + "," + num(c.yGiro) +
           "]}";
}

std::string seccionesJson(const std::vector<Seccion>& ss) {
    std::string s = "[";
    for (std::size_t i = 0; i < ss.size(); ++i) {
        const Seccion& c = ss[i];
        s += i ? "," : "";
        s += "{\"section\":" + std::to_string(i + 1) + ",\"x1\":" + num(c.x1) + ",\"x2\":" + num(c.x2) +
             ",\"corners\":[";
        for (std::size_t k = 0; k < 4; ++k) {
            s += (k ? "," : "") + std::string("[") + num(c.esquinas[k].X) + "," + num(c.esquinas[k].Y) + "]";
        }
        s += "],\"water_ratio\":" + num(c.rw) + ",\"gamma\":" + num(c.gamma) + ",\"c\":" + num(c.c) +
             ",\"phi\":" + num(c.phi) + ",\"soil\":" + std::to_string(c.suelo) + "}";
    }
    return s + "]";
}

std::string dovelasBishopJson(const ResultadoBishop& r) {
    std::string s = "\"sections\":" + seccionesJson(r.corte.secciones) + ",\"slices\":[";
    for (std::size_t i = 0; i < r.corte.dovelas.size(); ++i) {
        const DovelaBishop& d = r.corte.dovelas[i];
        s += i ? "," : "";
        s += "{\"section\":" + std::to_string(d.seccion) + ",\"slice\":" + std::to_string(d.k) +
             ",\"number\":" + std::to_string(d.numero) + ",\"xl\":" + num(d.xl) + ",\"xr\":" + num(d.xr) +
             ",\"b\":" + num(d.b) + ",\"gl\":" + num(d.gl) + ",\"gr\":" + num(d.gr) + ",\"gm\":" + num(d.gm) +
             ",\"bl\":" + num(d.bl) + ",\"br\":" + num(d.br) + ",\"bm\":" + num(d.bm) + ",\"h\":" + num(d.h) +
             ",\"ln\":" + num(d.ln) + ",\"cos\":" + num(d.cosA) + ",\"sin\":" + num(d.sinA) +
             ",\"tan\":" + num(d.tanA) + ",\"Q\":" + num(d.Q) + ",\"W\":" + num(d.W) + ",\"U\":" + num(d.U) +
             ",\"water_ratio\":" + num(d.rw) + ",\"rm\":" + num(d.rm) + ",\"S\":" + num(d.S) +
             ",\"Gt\":" + num(d.Gt) + ",\"Rw\":" + num(d.Rw) + ",\"c\":" + num(d.c) + ",\"phi\":" + num(d.phi) +
             ",\"W_sin\":" + num(d.W * d.sinA) + "}";
    }
    s += "],\"passes\":[";
    for (std::size_t p = 0; p < r.pasadas.size(); ++p) {
        const PasadaBishop& pa = r.pasadas[p];
        s += p ? "," : "";
        s += "{\"fs\":" + num7(pa.F) + ",\"sum_resisting\":" + num(pa.sumaResistente) +
             ",\"sum_driving\":" + num(pa.sumaMotora) + ",\"sum_Gt\":" + num(pa.sumaGt) +
             ",\"malpha\":" + lista(pa.malpha) + ",\"resisting\":" + lista(pa.resistente) + "}";
    }
    return s + "]";
}

std::string dovelasJanbuJson(const ResultadoJanbu& r) {
    std::string s = "\"ends\":[" + num(r.extremos.X1) + "," + num(r.extremos.Y1) + "," +
                    num(r.extremos.X2) + "," + num(r.extremos.Y2) + "]";
    s += ",\"sections\":" + seccionesJson(r.secciones) + ",\"slices\":[";
    for (std::size_t i = 0; i < r.dovelas.size(); ++i) {
        const DovelaJanbu& d = r.dovelas[i];
        s += i ? "," : "";
        s += "{\"section\":" + std::to_string(d.seccion) + ",\"slice\":" + std::to_string(d.k) +
             ",\"number\":" + std::to_string(d.numero) + ",\"xl\":" + num(d.xl) + ",\"xr\":" + num(d.xr) +
             ",\"b\":" + num(d.b) + ",\"gl\":" + num(d.gl) + ",\"gr\":" + num(d.gr) + ",\"bl\":" + num(d.bl) +
             ",\"br\":" + num(d.br) + ",\"h\":" + num(d.h) + ",\"tan\":" + num(d.tanA) + ",\"p\":" + num(d.p) +
             ",\"u\":" + num(d.u) + ",\"water_ratio\":" + num(d.rw) + ",\"c\":" + num(d.c) +
             ",\"tan_phi\":" + num(d.tanPhi) + ",\"strip_load\":" + num(d.cargaFaja) + ",\"Q\":" + num(d.Q) +
             ",\"zQ\":" + num(d.zQ) + ",\"ht\":" + num(d.ht) + ",\"tan_t\":" + num(d.tanAt) + "}";
    }
    s += "],\"iterations\":[";
    for (std::size_t k = 0; k < r.iteraciones.size(); ++k) {
        const IteracionJanbu& it = r.iteraciones[k];
        s += k ? "," : "";
        s += "{\"iteration\":" + std::to_string(it.numero) + ",\"fs\":" + num7(it.F) +
             ",\"sum_B\":" + num(it.sumaB) + ",\"sum_A1\":" + num(it.sumaAp) + ",\"sum_A\":" + num(it.sumaA) +
             ",\"sum_dE\":" + num(it.sumaDE) + ",\"sum_dT\":" + num(it.sumaDT) + ",\"B\":" + lista(it.B) +
             ",\"A1\":" + lista(it.Ap) + ",\"n\":" + lista(it.n) + ",\"A\":" + lista(it.A) +
             ",\"dE\":" + lista(it.dE) + ",\"E\":" + lista(it.E) + ",\"E_prev\":" + lista(it.Eprev) +
             ",\"dE_dx\":" + lista(it.dEdx) + ",\"dQ_dx\":" + lista(it.dQdx) + ",\"T\":" + lista(it.T) +
             ",\"dT\":" + lista(it.dT) + ",\"t\":" + lista(it.t) + "}";
    }
    return s + "]";
}

// Each surface of the study made current in turn (the current one first, then the saved ones,
// or only the current one), the study given back as it was.
template <typename Fn>
void recorrerSuperficies(Estudio& e, Programa prog, Fn&& una, bool soloActual = false) {
    if (prog == Programa::Bishop) {
        const CirculoFalla actual = e.circulo;
        const ArcoDeFalla arco = e.arco;
        una(std::string("current"), std::string(), false);
        for (std::size_t i = 0; i < e.circulosGuardados.size() && !soloActual; ++i) {
            e.circulo = e.circulosGuardados[i];
            una(std::to_string(i + 1), std::string(), false);
        }
        e.circulo = actual;
        e.arco = arco;
        return;
    }
    const Polilinea actual = e.superficies[0].linea;
    una(std::string("current"), std::string(), false);
    for (std::size_t i = 1; i < e.superficies.size() && !soloActual; ++i) {
        e.superficies[0].linea = e.superficies[i].linea;
        una(std::to_string(i), e.superficies[i].Nombre, true);
    }
    e.superficies[0].linea = actual;
}

// The program's own method on the current surface.
Linea lineaPropia(Estudio& e, Programa prog, const OpcionesLote& ol, const OpcionesCalculo& op,
                  const std::string& id, const std::string& nombre, bool conNombre) {
    const bool exportar = !ol.exportarTabla.empty();
    if (prog == Programa::Bishop) {
        const ResultadoBishop r = CalcularFSBishop(e, op);
        Linea l{id, nombre, conNombre, r.estado, r.mensaje, r.nombre, r.F, r.iteraciones, {}, {}, {}, {},
                r.avisos, {}};
        if (ol.dovelas) {
            l.dovelas = dovelasBishopJson(r);
        }
        if (ol.tabla || exportar) {
            l.celdas = TablaBishop(e, r, ol.ingles);
            l.tabla = ol.tabla ? TextoTabulado(l.celdas) : std::string();
        }
        return l;
    }
    const ResultadoJanbu r = CalcularFSJanbu(e, op);
    Linea l{id, nombre, conNombre, r.estado, r.mensaje, r.nombre, r.F, r.contador, {}, {}, {}, {},
            r.avisos, r.comprobacion};
    if (ol.dovelas) {
        l.dovelas = dovelasJanbuJson(r);
    }
    if (ol.tabla || exportar) {
        l.celdas = TablaJanbu(r, ol.ingles);
        l.tabla = ol.tabla ? TextoTabulado(l.celdas) : std::string();
    }
    return l;
}

std::string dovelasMetodoJson(const ResultadoMetodo& r) {
    std::string s = "\"sections\":" + seccionesJson(r.secciones) + ",\"moment_point\":[" + num(r.xm) +
                    "," + num(r.ym) + "],\"slices\":[";
    for (std::size_t i = 0; i < r.dovelas.size(); ++i) {
        const DovelaMetodo& d = r.dovelas[i];
        s += i ? "," : "";
        s += "{\"number\":" + std::to_string(d.numero) + ",\"xl\":" + num(d.xl) + ",\"xr\":" + num(d.xr) +
             ",\"gl\":" + num(d.gl) + ",\"gr\":" + num(d.gr) + ",\"bl\":" + num(d.bl) + ",\"br\":" + num(d.br) +
             ",\"alpha\":" + num(d.alpha) + ",\"W\":" + num(d.W) + ",\"U\":" + num(d.U) + ",\"N\":" + num(d.N) +
             ",\"T\":" + num(d.T) + ",\"EL\":" + num(d.EL) + ",\"ER\":" + num(d.ER) + ",\"XL\":" + num(d.XL) +
             ",\"XR\":" + num(d.XR) + "}";
    }
    return s + "]";
}

OpcionesCalculo opcionesLote(const OpcionesLote& ol) {
    OpcionesCalculo op;
    op.epsilon = ol.epsilon;
    op.maxIteraciones = kMaxIteracionesLote;
    op.modoTabla = ol.dovelas || ol.tabla || !ol.exportarTabla.empty();
    return op;
}

// One of the other methods (--method) on the current surface.
Linea lineaMetodo(Estudio& e, Programa prog, const OpcionesLote& ol, const OpcionesCalculo& op,
                  Metodo m, const std::string& id, const std::string& nombre, bool conNombre) {
    const ResultadoMetodo r = CalcularFSMetodo(e, prog, m, op);
    Linea l{id, nombre, conNombre, r.estado, r.mensaje, r.nombre, r.F, r.iteraciones, {}, {}, {}, {},
           r.avisos, r.comprobacion};
    l.m.metodo = ClaveMetodo(m, prog);
    l.m.conLambda = r.conLambda;
    l.m.lambda = r.lambda;
    if (ol.dovelas) {
        l.dovelas = dovelasMetodoJson(r);
    }
    if (ol.tabla || !ol.exportarTabla.empty()) {
        l.celdas = TablaMetodo(r, ol.ingles);
        l.tabla = ol.tabla ? TextoTabulado(l.celdas) : std::string();
    }
    return l;
}

constexpr Metodo kMetodos[] = {Metodo::Propio, Metodo::Ordinario, Metodo::Spencer,
                               Metodo::MorgensternPrice};

// Every surface (or only the current one) by the chosen method, with every method besides it
// for --methods all; each line goes to `cada` as soon as it is computed, so that no table or
// slice list is held for more than one surface at a time.
template <typename Fn>
void calcularCada(Estudio& e, Programa prog, const OpcionesLote& ol, Metodo metodo, Fn&& cada,
                  bool soloActual = false) {
    const OpcionesCalculo op = opcionesLote(ol);
    const bool otro = metodo != Metodo::Propio;
    recorrerSuperficies(
        e, prog,
        [&](const std::string& id, const std::string& nombre, bool conNombre) {
            Linea l = otro ? lineaMetodo(e, prog, ol, op, metodo, id, nombre, conNombre)
                           : lineaPropia(e, prog, ol, op, id, nombre, conNombre);
            if (!ol.metodo.empty() && !otro) {
                l.m.metodo = ClaveMetodo(Metodo::Propio, prog);
            }
            if (ol.todosMetodos) {
                for (Metodo m : kMetodos) {
                    ResultadoMetodo r = CalcularFSMetodo(e, prog, m, op);
                    r.secciones.clear();
                    r.secciones.shrink_to_fit();
                    r.dovelas.clear();
                    r.dovelas.shrink_to_fit();
                    l.m.metodos.push_back(std::move(r));
                }
            }
            cada(l);
        },
        soloActual);
}

std::string metodosJson(const Linea& l, Programa prog, bool ingles) {
    std::string s = "\"methods\":{";
    for (std::size_t i = 0; i < l.m.metodos.size(); ++i) {
        const ResultadoMetodo& r = l.m.metodos[i];
        s += i ? "," : "";
        s += std::string("\"") + ClaveMetodo(r.metodo, prog) + "\":{\"fs\":" +
             (r.convergido() ? num7(r.F) : std::string("null")) + ",\"status\":\"" + NombreEstado(r.estado) +
             "\"";
        if (r.conLambda) {
            s += ",\"lambda\":" + (r.convergido() ? num(r.lambda) : std::string("null"));
        }
        if (!r.convergido()) {
            s += ",\"message\":" + TextoJson(TextoMensaje(r.mensaje, ingles, r.nombre));
        }
        s += "}";
    }
    return s + "}";
}

// Whether `s` ends in `fin`, letters compared without regard to case.
bool terminaEn(const std::string& s, const std::string& fin) {
    if (s.size() < fin.size()) {
        return false;
    }
    for (std::size_t i = 0; i < fin.size(); ++i) {
        const char a = s[s.size() - fin.size() + i];
        const char b = fin[i];
        if ((a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) != b) {
            return false;
        }
    }
    return true;
}

// The calculation tables as a text file (the current surface) or a workbook (every surface
// computed, the current one first, a sheet written as each surface is computed). Returns an
// empty string on success, else the reason.
std::string exportarTablas(Estudio& e, Programa prog, const OpcionesLote& op, Metodo metodo) {
    const std::string& ruta = op.exportarTabla;
    if (terminaEn(ruta, ".txt")) {
        std::string fallo;
        bool hay = false;
        calcularCada(
            e, prog, op, metodo,
            [&](Linea& l) {
                if (l.estado != Estado::Convergido) {
                    return;
                }
                hay = true;
                ParametrosGrilla par;
                par.rutaExportacion = ruta.substr(0, ruta.size() - 4) + ".xlsx";
                fallo = ExportarTextoGrilla(GrillaDeTabla(l.celdas, prog), par, ruta);
            },
            true);
        if (!hay) {
            return "the current surface has no calculation table";
        }
        return fallo.empty() ? std::string() : "cannot write " + fallo;
    }
    const std::size_t superficies =
        prog == Programa::Bishop ? e.circulosGuardados.size() + 1 : e.superficies.size();
    LibroXlsx libro(ruta);
    if (!libro.abrir(superficies)) {
        return "cannot write the workbook (" + libro.terminar() + ")";
    }
    std::size_t hojas = 0;
    bool ok = true;
    calcularCada(e, prog, op, metodo, [&](Linea& l) {
        if (l.estado != Estado::Convergido || !ok) {
            return;
        }
        std::string nombre;
        if (l.superficie == "current") {
            nombre = op.ingles ? "Current" : "Actual";
        } else if (prog == Programa::Janbu && !l.nombre.empty()) {
            nombre = l.nombre;
        } else {
            nombre = (prog == Programa::Bishop ? (op.ingles ? "Circle " : "Círculo ")
                                               : (op.ingles ? "Surface " : "Superficie ")) +
                     l.superficie;
        }
        ok = libro.agregarHoja(nombre, GrillaDeTabla(l.celdas, prog));
        ++hojas;
    });
    if (hojas == 0) {
        return "no surface has a calculation table";
    }
    const std::string motivo = libro.terminar();
    return motivo.empty() ? std::string() : "cannot write the workbook (" + motivo + ")";
}

// X0,Y0,X1,Y1,NX,NY
bool leerRejilla(const std::string& v, CajaBusqueda& c) {
    std::vector<std::string> partes;
    std::size_t desde = 0;
    for (;;) {
        const auto coma = v.find(',', desde);
        partes.push_back(v.substr(desde, coma == std::string::npos ? std::string::npos : coma - desde));
        if (coma == std::string::npos) {
            break;
        }
        desde = coma + 1;
    }
    return partes.size() == 6 && leerReal(partes[0], c.x0) && leerReal(partes[1], c.y0) &&
           leerReal(partes[2], c.x1) && leerReal(partes[3], c.y1) && leerEntero(partes[4], c.nx) &&
           leerEntero(partes[5], c.ny) && c.x0 < c.x1 && c.y0 < c.y1 && c.nx >= 1 && c.ny >= 1 &&
           c.nx <= kMaxNodosRejilla && c.ny <= kMaxNodosRejilla;
}

std::string fijo(double v, int decimales) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimales);
    return std::string(buf, res.ptr);
}

// The search, its report and, with --save, the study with the minimum as its current surface.
// With --picture, the drawing as the window shows it after the search: the minimum as the
// current surface with its factor, and the map of the search.
int buscarLote(Estudio& e, Programa prog, const OpcionesLote& op, std::ostream& out, std::ostream& err,
               const ExportadorImagen& imagen, Metodo metodo) {
    const char* programa = nombrePrograma(prog);
    OpcionesBusqueda ob;
    ob.metodo = metodo;
    ob.epsilon = op.epsilon;
    ob.cajaDada = op.rejillaDada;
    ob.caja = op.rejilla;
    const bool circulos = prog == Programa::Bishop;
    if (!circulos && op.rejillaDada) {
        err << programa << ": --grid is a grid of circle centres; janbu searches polylines\n"
            << "usage: " << programa << " --batch STUDY.KSL --search [--json] [--epsilon E] [--save OUT.KSL]\n";
        return 2;
    }
    if (!op.imagen.empty() && !imagen) {
        err << programa << ": this build cannot draw pictures\n";
        return 2;
    }
    const ResultadoBusqueda r = circulos ? BuscarCirculoCritico(e, ob) : BuscarPoligonalCritica(e, ob);
    // The soil a refusal names.
    std::string nombreMensaje;
    if (r.mensaje == Mensaje::SinPropiedades || r.mensaje == Mensaje::PropiedadesFueraDeRango) {
        ComprobarSuelos(e, circulos && !e.suelos.empty() ? e.suelos[0].Nombre : std::string("Superficie"),
                            nombreMensaje);
    }
    if (!op.imagen.empty()) {
        Estudio dibujado = e;
        if (r.hallado && circulos) {
            dibujado.circulo = r.circulo;
            ArcoFalla(dibujado);
        } else if (r.hallado) {
            dibujado.superficies[0].linea = r.poligonal;
        }
        OpcionesLote conMapa = op;
        conMapa.busqueda = &r;
        const std::string motivo = imagen(dibujado, prog, conMapa);
        if (!motivo.empty()) {
            err << programa << ": " << op.imagen << ": " << motivo << "\n";
            return 1;
        }
    }
    // A search that finds nothing has nothing to save: the run fails and says so, so that a
    // file left from an earlier run is not taken for its result.
    auto nadaQueGrabar = [&]() {
        if (r.hallado || op.guardar.empty()) {
            return 0;
        }
        std::string m = r.mensaje != Mensaje::Ninguno ? TextoMensaje(r.mensaje, op.ingles, nombreMensaje) : "";
        for (char& ch : m) {
            if (ch == '\n' || ch == '\r') {
                ch = ' ';
            }
        }
        err << programa << ": " << op.guardar << ": not written: "
            << (circulos ? "no critical circle found" : "no critical polyline found")
            << (m.empty() ? "" : " (" + m + ")") << "\n";
        return 1;
    };
    if (r.hallado && !op.guardar.empty() && !circulos) {
        e.superficies[0].linea = r.poligonal;
        const ResultadoArchivo grabado = GrabarEstudio(op.guardar, e, op.ingles);
        if (!grabado.ok) {
            err << programa << ": " << op.guardar << ": " << grabado.mensaje << "\n";
            return 1;
        }
    }
    if (r.hallado && !op.guardar.empty() && circulos) {
        // The file keeps no first point for the current circle, so the minimum is also
        // appended to the saved circles, where it keeps it.
        e.circulo = r.circulo;
        ArcoFalla(e);
        if (static_cast<int>(e.circulosGuardados.size()) < kMaxCirculos) {
            e.circulosGuardados.push_back(r.circulo);
        }
        const ResultadoArchivo grabado = GrabarEstudio(op.guardar, e, op.ingles);
        if (!grabado.ok) {
            err << programa << ": " << op.guardar << ": " << grabado.mensaje << "\n";
            return 1;
        }
    }
    if (op.json) {
        std::ostringstream o;
        o << "{\"file\":" << TextoJson(op.archivo) << ",\"program\":\"" << programa
          << "\",\"epsilon\":" << num(op.epsilon) << ",\"search\":{\"fs\":"
          << (r.hallado ? num7(r.F) : "null") << ",\"status\":\"" << NombreEstado(r.estado) << "\"";
        if (r.mensaje != Mensaje::Ninguno) {
            o << ",\"message\":" << TextoJson(TextoMensaje(r.mensaje, op.ingles, nombreMensaje));
        }
        o << ",\"surface\":";
        if (r.hallado && !circulos) {
            o << "{\"points\":[";
            for (std::size_t k = 0; k < r.poligonal.p.size(); ++k) {
                o << (k ? "," : "") << "[" << num(r.poligonal.p[k].X) << "," << num(r.poligonal.p[k].Y) << "]";
            }
            o << "]}";
        } else if (r.hallado) {
            o << "{\"xc\":" << num(r.circulo.Xc) << ",\"yc\":" << num(r.circulo.Yc)
              << ",\"radius\":" << num(r.radio) << ",\"first_point\":" << r.circulo.PrimerPunto << "}";
        } else {
            o << "null";
        }
        o << ",\"tried\":" << r.intentadas << ",\"skipped\":" << r.omitidas
          << ",\"not_convergent\":" << r.noConvergentes << ",\"seconds\":" << num(r.segundos);
        if (!circulos) {
            auto valor = [](double v) { return std::isfinite(v) ? num7(static_cast<float>(v)) : std::string("null"); };
            o << ",\"method\":\"" << ClaveMetodo(r.metodo, prog) << "\",\"not_admissible\":" << r.noAdmisibles
              << ",\"unverified\":" << r.sinVerificar << ",\"check\":{\"spencer\":"
              << (r.hallado ? valor(r.spencer) : "null") << ",\"mp\":" << (r.hallado ? valor(r.mp) : "null")
              << "}";
            o << "}}\n";
            out << o.str();
            return nadaQueGrabar();
        }
        o << ",\"grid\":{\"x0\":" << num(r.caja.x0) << ",\"y0\":" << num(r.caja.y0)
          << ",\"x1\":" << num(r.caja.x1) << ",\"y1\":" << num(r.caja.y1) << ",\"nx\":" << r.caja.nx
          << ",\"ny\":" << r.caja.ny << "}}}\n";
        out << o.str();
        return nadaQueGrabar();
    }
    out << "file: " << op.archivo << "\n";
    if (circulos) {
        out << "search grid: x " << num(r.caja.x0) << " to " << num(r.caja.x1) << ", y " << num(r.caja.y0)
            << " to " << num(r.caja.y1) << ", " << r.caja.nx << " x " << r.caja.ny << " centres\n";
    }
    if (r.hallado && circulos) {
        out << "critical circle: centre (" << fijo(r.circulo.Xc, 3) << ", " << fijo(r.circulo.Yc, 3)
            << "), radius " << fijo(r.radio, 3) << ", first point " << r.circulo.PrimerPunto << "\n";
    } else if (r.hallado) {
        out << "critical polyline:";
        for (const Punto& p : r.poligonal.p) {
            out << " (" << fijo(p.X, 3) << ", " << fijo(p.Y, 3) << ")";
        }
        out << "\n";
    }
    if (r.hallado) {
        out << "factor of safety: " << fijo(r.F, 3);
        if (!circulos) {
            out << " (" << NombreMetodo(r.metodo, prog, op.ingles) << "; Spencer "
                << (std::isfinite(r.spencer) ? fijo(r.spencer, 3) : "-") << ", Morgenstern-Price "
                << (std::isfinite(r.mp) ? fijo(r.mp, 3) : "-") << ")";
        }
        out << "\n";
    }
    if (!r.hallado) {
        std::string m = r.mensaje != Mensaje::Ninguno ? TextoMensaje(r.mensaje, op.ingles, nombreMensaje) : "";
        for (char& ch : m) {
            if (ch == '\n' || ch == '\r') {
                ch = ' ';
            }
        }
        out << (circulos ? "no critical circle found" : "no critical polyline found")
            << (m.empty() ? "" : ": " + m) << "\n";
    }
    out << "status: " << NombreEstado(r.estado) << "\n"
        << (circulos ? "circles" : "surfaces") << " tried: " << r.intentadas << ", skipped: " << r.omitidas
        << ", not convergent: " << r.noConvergentes;
    if (!circulos) {
        out << ", not admissible: " << r.noAdmisibles << ", unverified: " << r.sinVerificar;
    }
    out << "\n"
        << "seconds: " << fijo(r.segundos, 3) << "\n";
    return nadaQueGrabar();
}

}  // namespace

bool LeerArgumentosLote(const std::vector<std::string>& args, OpcionesLote& op, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto valor = [&](std::string& v) { return ValorOpcion(args, i, v, error); };
        std::string v;
        if (a == "--batch") {
            continue;
        }
        if (LeerArgumentoProbabilistico(args, i, op.probabilistico, error)) {
            if (!error.empty()) {
                return false;
            }
            continue;
        }
        if (a == "--json") {
            op.json = true;
        } else if (a == "--slices") {
            op.dovelas = true;
        } else if (a == "--table") {
            op.tabla = true;
        } else if (a == "--search") {
            op.buscar = true;
        } else if (a == "--grid") {
            if (!valor(v)) {
                return false;
            }
            if (!leerRejilla(v, op.rejilla)) {
                error = "--grid expects X0,Y0,X1,Y1,NX,NY with X0 < X1, Y0 < Y1 and 1 to " +
                        std::to_string(kMaxNodosRejilla) + " nodes each way, not " + v;
                return false;
            }
            op.rejillaDada = true;
        } else if (a == "--method") {
            if (!valor(op.metodo)) {
                return false;
            }
        } else if (a == "--methods") {
            if (!valor(v)) {
                return false;
            }
            if (v != "all") {
                error = "--methods expects all, not " + v;
                return false;
            }
            op.todosMetodos = true;
        } else if (a == "--summary") {
            op.resumen = true;
        } else if (a == "--save") {
            if (!valor(op.guardar)) {
                return false;
            }
        } else if (a == "--picture") {
            if (!valor(op.imagen)) {
                return false;
            }
        } else if (a == "--report") {
            if (!valor(op.informe)) {
                return false;
            }
        } else if (a == "--full") {
            op.completo = true;
        } else if (a == "--dxf") {
            if (!valor(op.dxf)) {
                return false;
            }
        } else if (a == "--export-table") {
            if (!valor(op.exportarTabla)) {
                return false;
            }
            if (!terminaEn(op.exportarTabla, ".txt") && !terminaEn(op.exportarTabla, ".xlsx")) {
                error = "--export-table expects a file ending in .txt or .xlsx, not " + op.exportarTabla;
                return false;
            }
        } else if (a == "--print-table") {
            if (!valor(op.imprimirTabla)) {
                return false;
            }
        } else if (a == "--size") {
            if (!valor(v)) {
                return false;
            }
            const auto x = v.find_first_of("xX");
            if (x == std::string::npos || !leerEntero(v.substr(0, x), op.ancho) ||
                !leerEntero(v.substr(x + 1), op.alto) || op.ancho < 16 || op.alto < 16 ||
                op.ancho > 20000 || op.alto > 20000) {
                error = "--size expects WIDTHxHEIGHT in pixels (16 to 20000), not " + v;
                return false;
            }
        } else if (a == "--epsilon") {
            if (!valor(v)) {
                return false;
            }
            if (!leerReal(v, op.epsilon) || !(op.epsilon > 0.0)) {
                error = "--epsilon expects a number greater than zero, not " + v;
                return false;
            }
            op.epsilonDado = true;
        } else if (a == "--time-limit") {
            if (!valor(v)) {
                return false;
            }
            if (!leerReal(v, op.limiteTiempo) || !(op.limiteTiempo > 0.0) || op.limiteTiempo > 1e9) {
                error = "--time-limit expects a number of seconds greater than zero, not " + v;
                return false;
            }
        } else if (a == "--lang") {
            if (!valor(v)) {
                return false;
            }
            if (v != "en" && v != "es") {
                error = "--lang expects en or es, not " + v;
                return false;
            }
            op.ingles = v == "en";
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else if (op.archivo.empty()) {
            op.archivo = a;
        } else {
            error = "more than one study given: " + a;
            return false;
        }
    }
    if (op.archivo.empty()) {
        error = "no study given";
        return false;
    }
    if (op.completo && op.informe.empty()) {
        error = "--full needs --report";
        return false;
    }
    if (op.rejillaDada && !op.buscar) {
        error = "--grid needs --search";
        return false;
    }
    if (op.buscar && (op.resumen || op.tabla || op.dovelas)) {
        error = "--search cannot be combined with --summary, --table or --slices";
        return false;
    }
    if (!op.metodo.empty() && op.todosMetodos) {
        error = "--method and --methods cannot be combined";
        return false;
    }
    if (op.buscar && op.todosMetodos) {
        error = "--search cannot be combined with --methods";
        return false;
    }
    if (op.todosMetodos && (op.tabla || op.dovelas || !op.exportarTabla.empty())) {
        error = "--methods cannot be combined with --table, --slices or --export-table";
        return false;
    }
    return ValidarArgumentosProbabilistico(op, error);
}

void EscribirResumen(std::ostream& out, const Estudio& e, const std::string& version) {
    out << "version: " << version << "\n";
    for (std::size_t i = 0; i < e.titulos.size(); ++i) {
        out << "title " << i + 1 << ": " << e.titulos[i] << "\n";
    }
    out << "ground points: " << e.superficie.n() << "\n"
        << "water-table points: " << e.nivelFreatico.n() << "\n"
        << "interfaces: " << e.interfaces.size();
    for (const InterfaceSuelo& it : e.interfaces) {
        out << " [" << it.Nombre << ": " << it.linea.n() << " points]";
    }
    out << "\n"
        << "concentrated loads: " << e.cargasConcentradas.size() << "\n"
        << "distributed loads: " << e.cargasDistribuidas.size() << "\n"
        << "horizontal loads: " << e.cargasHorizontales.size() << "\n"
        << "reinforcement layers: " << e.capasGeotextil.size() << "\n"
        << "text notes: " << e.textos.size() << "\n"
        << "saved circles: " << e.circulosGuardados.size() << "\n"
        << "saved failure surfaces: " << (e.superficies.empty() ? 0 : e.superficies.size() - 1) << "\n"
        << "axes: XStart " << num(e.ejes.XStart) << ", YStart " << num(e.ejes.YStart) << ", XLength "
        << num(e.ejes.XLength) << ", YLength " << num(e.ejes.YLength) << ", XTick " << num(e.ejes.XTick)
        << ", YTick " << num(e.ejes.YTick) << "\n";
}

namespace {

// Ends the process with status 1 once the time limit of --time-limit has passed. The message goes
// straight to the standard error of the process: the run may be anywhere when it comes. A file
// being written then is left as it was (its temporary file is removed at the next write).
class Vigilante {
  public:
    Vigilante(const char* programa, double segundos) {
        if (!(segundos > 0.0)) {
            return;
        }
        m_hilo = std::thread([this, programa, segundos] {
            std::unique_lock<std::mutex> l(m_m);
            const auto limite = std::chrono::steady_clock::now() +
                                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(segundos));
            if (!m_cv.wait_until(l, limite, [this] { return m_fin; })) {
                char seg[64];
                const auto res = std::to_chars(seg, seg + sizeof seg, segundos);
                const std::string m = std::string(programa) + ": time limit of " +
                                      std::string(seg, res.ptr) + " s reached; the run was stopped\n";
                [[maybe_unused]] const auto w = ::write(2, m.data(), m.size());
                std::_Exit(1);
            }
        });
    }
    ~Vigilante() {
        if (m_hilo.joinable()) {
            {
                const std::lock_guard<std::mutex> l(m_m);
                m_fin = true;
            }
            m_cv.notify_all();
            m_hilo.join();
        }
    }
    Vigilante(const Vigilante&) = delete;
    Vigilante& operator=(const Vigilante&) = delete;

  private:
    std::thread m_hilo;
    std::mutex m_m;
    std::condition_variable m_cv;
    bool m_fin = false;
};

int ejecutarLote(const std::vector<std::string>& args, Programa prog, std::ostream& out,
                 std::ostream& err, const ExportadorImagen& imagen, double epsilonPreferencias,
                 const ImpresorTablas& impresor, const ExportadorInforme& informe,
                 const std::vector<bool>& verPreferencias) {
    const char* programa = nombrePrograma(prog);
    OpcionesLote op;
    op.epsilon = epsilonPreferencias > 0.0 ? epsilonPreferencias : 0.01;
    std::string error;
    // The methods this program computes, by their machine names.
    std::string claves;
    for (Metodo m : kMetodos) {
        claves += (claves.empty() ? "" : "|") + std::string(ClaveMetodo(m, prog));
    }
    auto uso = [&]() {
        err << programa << ": " << error << "\n"
            << "usage: " << programa
            << " --batch STUDY.KSL [--summary] [--json [--slices]] [--table] [--export-table OUT.txt|OUT.xlsx] [--print-table OUT.pdf] [--epsilon E] [--save OUT.KSL]"
               " [--picture OUT.png [--size WxH]] [--report OUT.pdf [--full]] [--dxf OUT.DXF] [--lang en|es]"
               " [--method " << claves << " | --methods all] [--time-limit S]\n"
            << "       " << programa << " --batch STUDY.KSL --search"
            << (prog == Programa::Bishop ? " [--grid X0,Y0,X1,Y1,NX,NY]" : " [--method janbu|spencer|mp]")
            << " [--json] [--epsilon E] [--save OUT.KSL] [--picture OUT.png [--size WxH]] [--lang en|es] [--time-limit S]\n"
            << "       " << programa << " --batch STUDY.KSL --probabilistic [--surface current|N | --search]"
               " [--samples N] [--seed S] [--lhs] [--vary SOIL:PROP:DIST:SD[:MIN:MAX] ...] [--json] [--picture OUT.png]\n";
        return 2;
    };
    if (!LeerArgumentosLote(args, op, error)) {
        return uso();
    }
    Metodo metodo = Metodo::Propio;
    if (!op.metodo.empty() && !MetodoDeClave(op.metodo, prog, metodo)) {
        const Programa otro = prog == Programa::Bishop ? Programa::Janbu : Programa::Bishop;
        error = op.metodo == ClaveMetodo(Metodo::Propio, otro)
                    ? "--method " + op.metodo + " is the method of the other program; " + programa +
                          " computes " + claves
                    : "--method expects one of " + claves + ", not " + op.metodo;
        return uso();
    }
    const bool otroMetodo = !op.metodo.empty() && metodo != Metodo::Propio;
    if (op.buscar && otroMetodo && (prog == Programa::Bishop || metodo == Metodo::Ordinario)) {
        error = "--search cannot be combined with --method " + op.metodo +
                (prog == Programa::Bishop ? ": bishop searches circles by simplified Bishop"
                                          : ": janbu's search is driven by janbu, spencer or mp");
        return uso();
    }
    const Vigilante vigilante(programa, op.limiteTiempo);
    Estudio e;
    e.Reiniciar(op.ingles);
    std::string version;
    // The companion file's data travel with the study (into --save) and feed --probabilistic.
    ResultadoArchivo c;
    const ResultadoArchivo leido = LeerEstudioConComplemento(op.archivo, e, op.ingles, &version, c);
    if (!leido.ok) {
        err << programa << ": " << op.archivo << ": " << leido.mensaje << "\n";
        return 1;
    }
    if (!c.ok) {
        std::replace(c.mensaje.begin(), c.mensaje.end(), '\n', ' ');
        // The analysis that needs the file stops; any other command goes on without it.
        if (op.probabilistico.activo && op.probabilistico.variar.empty()) {
            err << programa << ": " << c.mensaje << "\n";
            return 1;
        }
        err << programa << ": warning: " << c.mensaje << "\n";
    }
    if (op.probabilistico.activo) {
        return EjecutarProbabilisticoLote(e, prog, op, out, err, imagen);
    }
    if (op.buscar) {
        return buscarLote(e, prog, op, out, err, imagen, metodo);
    }
    if (!op.guardar.empty()) {
        const ResultadoArchivo grabado = GrabarEstudio(op.guardar, e, op.ingles);
        if (!grabado.ok) {
            err << programa << ": " << op.guardar << ": " << grabado.mensaje << "\n";
            return 1;
        }
    }
    if (!op.imagen.empty()) {
        if (!imagen) {
            err << programa << ": this build cannot draw pictures\n";
            return 2;
        }
        const std::string motivo = imagen(e, prog, op);
        if (!motivo.empty()) {
            err << programa << ": " << op.imagen << ": " << motivo << "\n";
            return 1;
        }
    }
    if (!op.dxf.empty()) {
        OpcionesDxf od;
        od.prog = prog;
        od.ver = verPreferencias;
        od.dovelas = true;  // "&Dovelas" is checked when the window starts
        std::string motivo;
        if (!GrabarDxf(op.dxf, e, od, &motivo)) {
            err << programa << ": " << op.dxf << ": cannot write the DXF file (" << motivo << ")\n";
            return 1;
        }
    }
    if (!op.informe.empty()) {
        if (!informe) {
            err << programa << ": this build cannot print reports\n";
            return 2;
        }
        const std::string motivo = informe(e, prog, op);
        if (!motivo.empty()) {
            err << programa << ": " << op.informe << ": " << motivo << "\n";
            return 1;
        }
    }
    if (!op.imprimirTabla.empty()) {
        if (!impresor) {
            err << programa << ": this build cannot print\n";
            return 2;
        }
        const std::string motivo = impresor(e, prog, op);
        if (!motivo.empty()) {
            err << programa << ": " << op.imprimirTabla << ": " << motivo << "\n";
            return 1;
        }
    }
    if (!op.exportarTabla.empty()) {
        const std::string motivo = exportarTablas(e, prog, op, metodo);
        if (!motivo.empty()) {
            err << programa << ": " << op.exportarTabla << ": " << motivo << "\n";
            return 1;
        }
    }
    const bool soloArchivo = !op.guardar.empty() || !op.imagen.empty() ||
                             !op.exportarTabla.empty() || !op.imprimirTabla.empty() ||
                             !op.dxf.empty() || !op.informe.empty();
    // Writing files prints nothing on standard output; the summary only when asked for.
    if (op.resumen || (soloArchivo && !op.json)) {
        if (op.resumen) {
            out << "file: " << op.archivo << "\n";
            EscribirResumen(out, e, version);
        }
        return 0;
    }
    // A factor only where the run settled on one: a run that did not settle, or was stopped,
    // has its status and no number.
    auto conF = [](const Linea& l) {
        return l.estado == Estado::Convergido && factorValido(l.F) && l.mensaje != Mensaje::FactorNoPositivo;
    };
    // Every output below is written surface by surface as each is computed.
    if (op.json) {
        out << "{\"file\":" << TextoJson(op.archivo) << ",\"program\":\"" << programa << "\",\"epsilon\":"
            << num(op.epsilon);
        if (!op.metodo.empty()) {
            out << ",\"method\":\"" << ClaveMetodo(metodo, prog) << "\"";
        }
        out << ",\"surfaces\":[";
        bool primera = true;
        calcularCada(e, prog, op, metodo, [&](Linea& l) {
            std::ostringstream o;
            o << (primera ? "" : ",") << "{\"surface\":"
              << (l.superficie == "current" ? "\"current\"" : l.superficie)
              << ",\"name\":" << (l.conNombre ? TextoJson(l.nombre) : "null")
              << ",\"fs\":" << (conF(l) ? num7(l.F) : "null")
              << ",\"iterations\":" << l.iteraciones << ",\"status\":\"" << estadoLinea(l) << "\"";
            if (l.estado != Estado::Convergido) {
                o << ",\"message\":" << TextoJson(TextoMensaje(l.mensaje, op.ingles, l.nombreMensaje));
            }
            if (l.comprobacion.hecha) {
                const std::string motivo = TextoComprobacion(l.F, l.comprobacion, op.ingles);
                if (l.estado == Estado::NoAdmisible || !std::isfinite(l.comprobacion.referencia)) {
                    o << ",\"reason\":" << TextoJson(motivo);
                }
                o << "," << comprobacionJson(l.comprobacion);
            }
            o << "," << avisosJson(l);
            if (l.m.metodo != nullptr) {
                o << ",\"method\":\"" << l.m.metodo << "\"";
            }
            if (l.m.conLambda) {
                o << ",\"lambda\":" << (l.estado == Estado::Convergido ? num(l.m.lambda) : "null");
            }
            if (op.todosMetodos) {
                o << "," << metodosJson(l, prog, op.ingles);
            }
            if (op.dovelas) {
                o << "," << l.dovelas;
            }
            o << "}";
            out << o.str();
            primera = false;
        });
        out << "]}\n";
        return 0;
    }
    if (op.tabla) {
        // A surface refused before any pass has no table: its reason goes to standard error,
        // and the run ends with status 1 once the other tables are written.
        bool rechazada = false;
        calcularCada(e, prog, op, metodo, [&](Linea& l) {
            if (l.estado == Estado::FaltanDatos || l.estado == Estado::SuperficieInvalida) {
                err << programa << ": " << op.archivo << ": surface " << l.superficie << ": "
                    << TextoMensaje(l.mensaje, op.ingles, l.nombreMensaje) << "\n";
                rechazada = true;
                return;
            }
            out << "# surface " << l.superficie << "\r\n" << l.tabla;
        });
        return rechazada ? 1 : 0;
    }
    out << "file: " << op.archivo << "\n";
    EscribirResumen(out, e, version);
    if (op.todosMetodos) {
        // One column per method, the program's own first; the surfaces' names set the width of
        // the first.
        auto etiqueta = [](const std::string& id, const std::string& nombre, bool conNombre) {
            return id + (conNombre && !nombre.empty() ? " (" + nombre + ")" : "");
        };
        std::size_t primera = std::string("surface").size();
        recorrerSuperficies(e, prog, [&](const std::string& id, const std::string& nombre, bool conNombre) {
            primera = std::max(primera, etiqueta(id, nombre, conNombre).size());
        });
        auto columna = [&out](const std::string& t, std::size_t ancho, bool izquierda) {
            const std::size_t n = t.size() < ancho ? ancho - t.size() : 1;
            out << (izquierda ? t + std::string(n, ' ') : std::string(n, ' ') + t);
        };
        constexpr std::size_t kAncho = 16;
        columna("surface", primera, true);
        for (Metodo m : kMetodos) {
            columna(ClaveMetodo(m, prog), kAncho, false);
        }
        out << "\n";
        calcularCada(e, prog, op, metodo, [&](Linea& l) {
            columna(etiqueta(l.superficie, l.nombre, l.conNombre), primera, true);
            for (const ResultadoMetodo& r : l.m.metodos) {
                columna(r.convergido() ? fijo(std::fabs(static_cast<double>(r.F)), 3) : NombreEstado(r.estado),
                        kAncho, false);
            }
            out << "\n";
        });
        return 0;
    }
    if (!op.metodo.empty()) {
        out << "method: " << NombreMetodo(metodo, prog, op.ingles) << "\n";
    }
    calcularCada(e, prog, op, metodo, [&](Linea& l) {
        out << l.superficie;
        if (l.conNombre && !l.nombre.empty()) {
            out << " (" << l.nombre << ")";
        }
        out << ": ";
        if (l.estado == Estado::Convergido) {
            char buf[64];
            const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(static_cast<double>(l.F)),
                                           std::chars_format::fixed, 3);
            out << std::string(buf, res.ptr) << " (";
            if (l.m.conLambda) {
                out << "lambda " << fijo(l.m.lambda, 3) << ", ";
            }
            out << l.iteraciones << " it.)";
            for (const Aviso a : l.avisos) {
                out << " [" << ClaveAviso(a) << "]";
            }
        } else {
            std::string m = TextoMensaje(l.mensaje, op.ingles, l.nombreMensaje);
            if (l.estado == Estado::NoAdmisible) {
                m += ": " + TextoComprobacion(l.F, l.comprobacion, op.ingles);
            }
            for (char& ch : m) {
                if (ch == '\n' || ch == '\r') {
                    ch = ' ';
                }
            }
            while (!m.empty() && m.back() == ' ') {
                m.pop_back();
            }
            out << m;
        }
        out << "\n";
    });
    return 0;
}

}  // namespace

int EjecutarLote(const std::vector<std::string>& args, Programa prog, std::ostream& out,
                 std::ostream& err, const ExportadorImagen& imagen, double epsilonPreferencias,
                 const ImpresorTablas& impresor, const ExportadorInforme& informe,
                 const std::vector<bool>& verPreferencias) {
    int r = 0;
    try {
        // The DXF import's --time-limit (every other command starts its own once it has read it).
        const Vigilante vigilante(nombrePrograma(prog),
                                  PideImportarDxf(args) ? LimiteTiempoImportacion(args) : 0.0);
        r = PideImportarDxf(args) ? ImportarDxfLote(args, prog, out, err)
                                  : ejecutarLote(args, prog, out, err, imagen, epsilonPreferencias,
                                                 impresor, informe, verPreferencias);
    } catch (const std::bad_alloc&) {
        // At the command's edge: whatever was being written is dropped by its writer and the old
        // file stays.
        err << nombrePrograma(prog) << ": not enough memory for this command\n";
        return 1;
    }
    out.flush();
    if (!out) {
        err << nombrePrograma(prog) << ": the output could not be written\n";
        return 1;
    }
    return r;
}

Metodo MetodoLote(const OpcionesLote& op, Programa prog) {
    Metodo m = Metodo::Propio;
    if (op.metodo.empty() || !MetodoDeClave(op.metodo, prog, m)) {
        return Metodo::Propio;
    }
    return m;
}

}  // namespace talud
