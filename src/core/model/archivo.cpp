// The project file (".KSL"): a field-by-field reader of every version and the writer of the
// current one, Windows-1252 with CR LF on disk and UTF-8 in memory.
#include "model/archivo.h"
#include "model/complemento.h"
#include "model/lectura.h"

#if defined(__unix__)
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <system_error>
#include <utility>

#include "geometry/geometria.h"
#include "model/codificacion.h"
#include "model/numero.h"
#include "base/escritura.h"

namespace talud {

namespace {

constexpr std::string_view kVersion33 = "KASTRIL3.3";
constexpr std::string_view kVersion4 = "KASTRIL4";
constexpr std::string_view kVersion3 = "KASTRIL3";
constexpr std::string_view kVersionJanbu4 = "JANBU4";

// No study at full capacity comes near this size; anything larger is not a study.
constexpr std::size_t kTamanoMaximo = 64U * 1024U * 1024U;

// What a field holds, for the messages.
struct Campo {
    const char* es;
    const char* en;
};

constexpr Campo kTitulo{"título", "title"};
constexpr Campo kXStart{"coordenada inicial X de los ejes", "axes X start"};
constexpr Campo kYStart{"coordenada inicial Y de los ejes", "axes Y start"};
constexpr Campo kXTick{"marcas X de los ejes", "axes X tick"};
constexpr Campo kYTick{"marcas Y de los ejes", "axes Y tick"};
constexpr Campo kXLength{"longitud X de los ejes", "axes X length"};
constexpr Campo kYLength{"longitud Y de los ejes", "axes Y length"};
constexpr Campo kRadio{"radio de los marcadores", "marker radius"};
constexpr Campo kAnchoDovela{"ancho de dovela", "slice width"};
constexpr Campo kAceleracion{"aceleración horizontal", "horizontal acceleration"};
constexpr Campo kNSuperficie{"número de puntos de la superficie", "number of surface points"};
constexpr Campo kNFreatico{"número de puntos del nivel freático", "number of water-table points"};
constexpr Campo kNConcentradas{"número de cargas concentradas", "number of concentrated loads"};
constexpr Campo kNDistribuidas{"número de cargas distribuidas", "number of distributed loads"};
constexpr Campo kNHorizontales{"número de cargas horizontales", "number of horizontal loads"};
constexpr Campo kNInterfaces{"número de interfaces", "number of interfaces"};
constexpr Campo kNTextos{"número de textos", "number of text notes"};
constexpr Campo kNCapas{"número de capas de geotextil", "number of reinforcement layers"};
constexpr Campo kNCirculos{"número de círculos guardados", "number of saved circles"};
constexpr Campo kNSuperficiesFalla{"número de superficies de falla guardadas",
                                   "number of saved failure surfaces"};
constexpr Campo kNPuntosInterface{"número de puntos de la interface", "number of interface points"};
constexpr Campo kNPuntosFalla{"número de puntos de la superficie de falla",
                              "number of failure-surface points"};
constexpr Campo kDescripcion{"descripción del geotextil", "reinforcement description"};
constexpr Campo kTension{"tensión última del geotextil", "reinforcement ultimate tension"};
constexpr Campo kX{"coordenada X", "X coordinate"};
constexpr Campo kY{"coordenada Y", "Y coordinate"};
constexpr Campo kNombreInterface{"nombre de la interface", "interface name"};
constexpr Campo kPeso{"peso específico", "unit weight"};
constexpr Campo kCohesion{"cohesión", "cohesion"};
constexpr Campo kFriccion{"ángulo de fricción", "friction angle"};
constexpr Campo kDadas{"indicador de propiedades dadas", "properties-given flag"};
constexpr Campo kP{"carga P", "load P"};
constexpr Campo kQ{"carga q", "load q"};
constexpr Campo kAnchoCarga{"ancho de la carga", "load width"};
constexpr Campo kH{"carga H", "load H"};
constexpr Campo kTexto{"texto", "text note"};
constexpr Campo kCapaY{"elevación de la capa de geotextil", "reinforcement layer elevation"};
constexpr Campo kCapaL{"longitud de la capa de geotextil", "reinforcement layer length"};
constexpr Campo kCapaX0{"inicio X0 de la capa de geotextil", "reinforcement layer start X0"};
constexpr Campo kMarca{"marca de sección", "section marker"};
constexpr Campo kAngulo{"ángulo del arco de falla", "failure arc angle"};
constexpr Campo kXc{"centro Xc del círculo", "circle centre Xc"};
constexpr Campo kYc{"centro Yc del círculo", "circle centre Yc"};
constexpr Campo kPrimerPunto{"primer punto del círculo", "circle first point"};
constexpr Campo kNombreSuperficie{"nombre de la superficie de falla", "failure surface name"};
constexpr Campo kNivel{"nivel del embalse", "reservoir level"};
constexpr Campo kPesoFluido{"peso específico del fluido", "fluid unit weight"};

std::string sinExtension(const std::string& archivo) {
    return std::filesystem::path(archivo).replace_extension().string();
}

bool esBlanco(char c) {
    return c == ' ' || c == '\t';
}
bool esFinDeLinea(char c) {
    return c == '\r' || c == '\n';
}

std::string_view recortar(std::string_view s) {
    while (!s.empty() && esBlanco(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && esBlanco(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// A field as it appears in a message: at most a few characters, in UTF-8.
std::string muestra(std::string_view campo) {
    constexpr std::size_t kMax = 24;
    std::string s = Cp1252AUtf8(campo.substr(0, kMax));
    if (campo.size() > kMax) {
        s += "...";
    }
    return s;
}

// Reads the fields of a project file in order. The first failure is kept and every later read
// returns an empty value at once, so a version reader runs straight through and checks ok()
// at the end; counts read after a failure are 0, so no loop runs on a bad count.
class Lector {
  public:
    Lector(std::string_view bytes, std::string nombre, bool ingles)
        : m_b(bytes), m_nombre(std::move(nombre)), m_ingles(ingles) {}

    [[nodiscard]] bool ok() const { return !m_error; }
    [[nodiscard]] const std::string& mensaje() const { return m_mensaje; }

    // True when only blanks and line ends remain.
    [[nodiscard]] bool fin() const {
        for (std::size_t i = m_i; i < m_b.size(); ++i) {
            if (!esBlanco(m_b[i]) && !esFinDeLinea(m_b[i])) {
                return false;
            }
        }
        return true;
    }

    float real(const Campo& c) {
        std::string_view t;
        if (!campoNumerico(c, t)) {
            return 0.0F;
        }
        float v = 0.0F;
        switch (LeerReal(t, v)) {
        case EstadoNumero::Valido:
            return v;
        case EstadoNumero::NoEsNumero:
            fallaNoNumero(c, t, false);
            return 0.0F;
        case EstadoNumero::FueraDeRango:
            fallaRango(c, t);
            return 0.0F;
        }
        return 0.0F;
    }

    // A 16-bit integer field (flags, point numbers).
    std::int16_t entero16(const Campo& c) {
        long v = 0;
        if (!entero(c, std::numeric_limits<std::int16_t>::min(),
                    std::numeric_limits<std::int16_t>::max(), v)) {
            return 0;
        }
        return static_cast<std::int16_t>(v);
    }

    // A count of items, 0..maximo.
    int cuenta(const Campo& c, int maximo) {
        long v = 0;
        constexpr long kGrande = 1000000000L;
        if (!entero(c, -kGrande, kGrande, v)) {
            return 0;
        }
        const int linea = m_lineaCampo;
        if (v < 0) {
            falla(m_ingles ? enLinea(linea) + ": " + c.en + " = " + std::to_string(v) +
                                 " cannot be negative."
                           : enLinea(linea) + ": " + c.es + " = " + std::to_string(v) +
                                 " no puede ser negativo.");
            return 0;
        }
        if (v > maximo) {
            falla(m_ingles ? enLinea(linea) + ": " + c.en + " = " + std::to_string(v) +
                                 " exceeds the capacity of " + std::to_string(maximo) + "."
                           : enLinea(linea) + ": " + c.es + " = " + std::to_string(v) +
                                 " supera la capacidad de " + std::to_string(maximo) + ".");
            return 0;
        }
        return static_cast<int>(v);
    }

    // A string field: the whole next line without leading and trailing blanks.
    std::string cadena(const Campo& c) {
        std::string_view l;
        if (!lineaEntera(c, l)) {
            return {};
        }
        return Cp1252AUtf8(recortar(l));
    }

    // The whole next line exactly (text notes, names of saved failure surfaces).
    std::string linea(const Campo& c) {
        std::string_view l;
        if (!lineaEntera(c, l)) {
            return {};
        }
        return Cp1252AUtf8(l);
    }

    Punto punto() {
        Punto p;
        p.X = real(kX);
        p.Y = real(kY);
        return p;
    }

  private:
    std::string_view m_b;
    std::size_t m_i = 0;
    int m_linea = 1;       // line of the read position
    int m_lineaCampo = 1;  // line where the last number field began
    std::string m_nombre;
    bool m_ingles;
    bool m_error = false;
    std::string m_mensaje;

    // Consumes the line end at m_i (CR LF, LF or a lone CR).
    void saltarFinDeLinea() {
        if (m_b[m_i] == '\r' && m_i + 1 < m_b.size() && m_b[m_i + 1] == '\n') {
            ++m_i;
        }
        ++m_i;
        ++m_linea;
    }

    std::string enLinea(int linea) const {
        return m_ingles ? "File " + m_nombre + " is not valid at line " + std::to_string(linea)
                        : "El archivo " + m_nombre + " no es válido en la línea " +
                              std::to_string(linea);
    }

    void falla(std::string mensaje) {
        if (!m_error) {
            m_error = true;
            m_mensaje = std::move(mensaje);
        }
    }

    void fallaFin(const Campo& c) {
        falla(m_ingles ? "File " + m_nombre + " ends early at line " + std::to_string(m_linea) +
                             ": the " + c.en + " is missing."
                       : "El archivo " + m_nombre + " termina antes de tiempo en la línea " +
                             std::to_string(m_linea) + ": falta " + c.es + ".");
    }

    void fallaNoNumero(const Campo& c, std::string_view t, bool entero) {
        const std::string que = m_ingles ? (entero ? "a whole number" : "a number")
                                         : (entero ? "un número entero" : "un número");
        falla(m_ingles ? enLinea(m_lineaCampo) + ": expected " + que + " (" + c.en +
                             ") but found \"" + muestra(t) + "\"."
                       : enLinea(m_lineaCampo) + ": se esperaba " + que + " (" + c.es +
                             ") y se encontró \"" + muestra(t) + "\".");
    }

    void fallaRango(const Campo& c, std::string_view t) {
        falla(m_ingles ? enLinea(m_lineaCampo) + ": the number \"" + muestra(t) + "\" (" + c.en +
                             ") is out of range."
                       : enLinea(m_lineaCampo) + ": el número \"" + muestra(t) + "\" (" + c.es +
                             ") está fuera de rango.");
    }

    // Isolates the next number field: blanks and line ends before it are skipped; it ends at a
    // comma, a blank or a line end; blanks after it and one comma or line end are consumed.
    bool campoNumerico(const Campo& c, std::string_view& t) {
        if (m_error) {
            return false;
        }
        while (m_i < m_b.size()) {
            if (esBlanco(m_b[m_i])) {
                ++m_i;
            } else if (esFinDeLinea(m_b[m_i])) {
                saltarFinDeLinea();
            } else {
                break;
            }
        }
        if (m_i >= m_b.size()) {
            fallaFin(c);
            return false;
        }
        m_lineaCampo = m_linea;
        const std::size_t inicio = m_i;
        while (m_i < m_b.size() && m_b[m_i] != ',' && !esBlanco(m_b[m_i]) &&
               !esFinDeLinea(m_b[m_i])) {
            ++m_i;
        }
        t = m_b.substr(inicio, m_i - inicio);
        while (m_i < m_b.size() && esBlanco(m_b[m_i])) {
            ++m_i;
        }
        if (m_i < m_b.size()) {
            if (m_b[m_i] == ',') {
                ++m_i;
            } else if (esFinDeLinea(m_b[m_i])) {
                saltarFinDeLinea();
            }
        }
        if (t.empty()) { // a comma where a number should be
            fallaNoNumero(c, ",", false);
            return false;
        }
        return true;
    }

    bool entero(const Campo& c, long minimo, long maximo, long& v) {
        std::string_view t;
        if (!campoNumerico(c, t)) {
            return false;
        }
        switch (LeerEntero(t, minimo, maximo, v)) {
        case EstadoNumero::Valido:
            return true;
        case EstadoNumero::NoEsNumero:
            fallaNoNumero(c, t, true);
            return false;
        case EstadoNumero::FueraDeRango:
            fallaRango(c, t);
            return false;
        }
        return false;
    }

    bool lineaEntera(const Campo& c, std::string_view& l) {
        if (m_error) {
            return false;
        }
        if (m_i >= m_b.size()) {
            fallaFin(c);
            return false;
        }
        const std::size_t inicio = m_i;
        while (m_i < m_b.size() && !esFinDeLinea(m_b[m_i])) {
            ++m_i;
        }
        l = m_b.substr(inicio, m_i - inicio);
        if (m_i < m_b.size()) {
            saltarFinDeLinea();
        }
        return true;
    }
};

// First field of the bytes: the first line without leading and trailing blanks.
std::string_view primerCampo(std::string_view b) {
    const std::size_t fin = b.find_first_of("\r\n");
    return recortar(b.substr(0, fin));
}

bool versionConocida(std::string_view v) {
    return v == kVersion33 || v == kVersion4 || v == kVersion3 || v == kVersionJanbu4;
}

// The first byte that no text file holds (control bytes other than TAB, CR and LF, DEL and the
// bytes Windows-1252 leaves undefined); npos when there is none.
std::size_t primerByteNoTexto(std::string_view b, int& linea) {
    linea = 1;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const auto c = static_cast<unsigned char>(b[i]);
        if (c == '\n' || (c == '\r' && (i + 1 >= b.size() || b[i + 1] != '\n'))) {
            ++linea;
        } else if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F || ByteIndefinidoCp1252(c)) {
            return i;
        }
    }
    return std::string_view::npos;
}

void leerPolilinea(Lector& r, int n, Polilinea& linea) {
    linea.p.clear();
    for (int k = 0; k < n && r.ok(); ++k) {
        linea.p.push_back(r.punto());
    }
}

// Titles, axes, slice width and seismic coefficient (the same in every version).
void leerEncabezado(Lector& r, Estudio& e, bool conInicio) {
    for (auto& t : e.titulos) {
        t = r.cadena(kTitulo);
    }
    const float xs = r.real(kXStart);
    const float ys = r.real(kYStart);
    if (conInicio) {
        e.ejes.XStart = xs;
        e.ejes.YStart = ys;
    }
    e.ejes.XTick = r.real(kXTick);
    e.ejes.YTick = r.real(kYTick);
    e.ejes.XLength = r.real(kXLength);
    e.ejes.YLength = r.real(kYLength);
    e.ejes.MarkerRadius = r.real(kRadio);
    e.anchoDovela = r.real(kAnchoDovela);
    e.aceleracionHorizontal = r.real(kAceleracion);
}

// Ground surface, water table, interfaces and the soils of layers 0..m.
void leerGeometria(Lector& r, Estudio& e, int nSuperficie, int nFreatico, int m) {
    leerPolilinea(r, nSuperficie, e.superficie);
    leerPolilinea(r, nFreatico, e.nivelFreatico);
    for (int j = 0; j < m && r.ok(); ++j) {
        const int n = r.cuenta(kNPuntosInterface, kMaxPuntos);
        const std::string nombre = r.cadena(kNombreInterface);
        e.agregarInterface(nombre);
        leerPolilinea(r, n, e.interfaces.back().linea);
    }
    for (Suelo& s : e.suelos) {
        s.PesoEspecifico = r.real(kPeso);
        s.Cohesion = r.real(kCohesion);
        s.AnguloFriccion = r.real(kFriccion);
        s.PropiedadesDadas = r.entero16(kDadas);
    }
}

void leerConcentradas(Lector& r, Estudio& e, int n) {
    for (int k = 0; k < n && r.ok(); ++k) {
        CargaConcentrada c;
        c.X = r.real(kX);
        c.Y = r.real(kY);
        c.P = r.real(kP);
        e.cargasConcentradas.push_back(c);
    }
}

void leerDistribuidas(Lector& r, Estudio& e, int n) {
    for (int k = 0; k < n && r.ok(); ++k) {
        CargaDistribuida c;
        c.X = r.real(kX);
        c.Y = r.real(kY);
        c.q = r.real(kQ);
        c.Ancho = r.real(kAnchoCarga);
        e.cargasDistribuidas.push_back(c);
    }
}

void leerHorizontales(Lector& r, Estudio& e, int n) {
    for (int k = 0; k < n && r.ok(); ++k) {
        CargaHorizontal c;
        c.X = r.real(kX);
        c.Y = r.real(kY);
        c.H = r.real(kH);
        e.cargasHorizontales.push_back(c);
    }
}

void leerTextos(Lector& r, Estudio& e, int n) {
    for (int k = 0; k < n && r.ok(); ++k) {
        Texto t;
        t.X = r.real(kX);
        t.Y = r.real(kY);
        t.texto = r.linea(kTexto);
        e.textos.push_back(t);
    }
}

void leerCapas(Lector& r, Estudio& e, int n, bool conX0) {
    for (int k = 0; k < n && r.ok(); ++k) {
        CapaGeotextil c;
        c.Y = r.real(kCapaY);
        c.L = r.real(kCapaL);
        if (conX0) {
            c.X0 = r.real(kCapaX0);
        }
        e.capasGeotextil.push_back(c);
    }
}

void leerCirculos(Lector& r, Estudio& e, int n) {
    for (int k = 0; k < n && r.ok(); ++k) {
        CirculoFalla c;
        c.Xc = r.real(kXc);
        c.Yc = r.real(kYc);
        c.PrimerPunto = r.entero16(kPrimerPunto);
        e.circulosGuardados.push_back(c);
    }
}

// Slots 0..n of the polyline failure surfaces: a name for the saved ones, the point count, then
// X and Y of each point one per line.
void leerSuperficiesFalla(Lector& r, Estudio& e, int n) {
    e.superficies.assign(static_cast<std::size_t>(n) + 1, SuperficieFalla{});
    for (int s = 0; s <= n && r.ok(); ++s) {
        SuperficieFalla& sf = e.superficies[static_cast<std::size_t>(s)];
        if (s >= 1) {
            sf.Nombre = r.linea(kNombreSuperficie);
        }
        leerPolilinea(r, r.cuenta(kNPuntosFalla, kMaxPuntos), sf.linea);
    }
}

void leer33(Lector& r, Estudio& e) {
    leerEncabezado(r, e, true);
    const int nSup = r.cuenta(kNSuperficie, kMaxPuntos);
    const int nFre = r.cuenta(kNFreatico, kMaxPuntos);
    const int nCon = r.cuenta(kNConcentradas, kMaxElementos);
    const int nDis = r.cuenta(kNDistribuidas, kMaxElementos);
    const int nHor = r.cuenta(kNHorizontales, kMaxElementos);
    const int m = r.cuenta(kNInterfaces, kMaxInterfaces);
    const int nTex = r.cuenta(kNTextos, kMaxElementos);
    const int nCap = r.cuenta(kNCapas, kMaxElementos);
    e.geotextil.Descripcion = r.cadena(kDescripcion);
    e.geotextil.TensionUltima = r.real(kTension);
    leerGeometria(r, e, nSup, nFre, m);
    leerConcentradas(r, e, nCon);
    leerDistribuidas(r, e, nDis);
    leerHorizontales(r, e, nHor);
    leerTextos(r, e, nTex);
    leerCapas(r, e, nCap, true);
    r.cadena(kMarca); // "BISHOP"
    const int nCir = r.cuenta(kNCirculos, kMaxCirculos);
    e.arco.anguloInicio = r.real(kAngulo);
    e.arco.anguloFin = r.real(kAngulo);
    e.circulo.Xc = r.real(kXc);
    e.circulo.Yc = r.real(kYc);
    leerCirculos(r, e, nCir);
    r.cadena(kMarca); // "JANBU"
    leerSuperficiesFalla(r, e, r.cuenta(kNSuperficiesFalla, kMaxSuperficies));
    if (r.ok() && !r.fin()) {
        e.nivelEmbalse = r.real(kNivel);
        if (r.ok() && !r.fin()) {
            e.pesoEspecificoFluido = r.real(kPesoFluido);
        }
    }
}

void leer4(Lector& r, Estudio& e, bool conInicio) {
    leerEncabezado(r, e, conInicio);
    const int nSup = r.cuenta(kNSuperficie, kMaxPuntos);
    const int nFre = r.cuenta(kNFreatico, kMaxPuntos);
    const int nCon = r.cuenta(kNConcentradas, kMaxElementos);
    const int nDis = r.cuenta(kNDistribuidas, kMaxElementos);
    const int m = r.cuenta(kNInterfaces, kMaxInterfaces);
    const int nCir = r.cuenta(kNCirculos, kMaxCirculos);
    e.arco.anguloInicio = r.real(kAngulo);
    e.arco.anguloFin = r.real(kAngulo);
    const int nTex = r.cuenta(kNTextos, kMaxElementos);
    const int nCap = r.cuenta(kNCapas, kMaxElementos);
    e.geotextil.Descripcion = r.cadena(kDescripcion);
    e.geotextil.TensionUltima = r.real(kTension);
    leerGeometria(r, e, nSup, nFre, m);
    e.circulo.Xc = r.real(kXc);
    e.circulo.Yc = r.real(kYc);
    leerCirculos(r, e, nCir);
    leerConcentradas(r, e, nCon);
    leerDistribuidas(r, e, nDis);
    leerTextos(r, e, nTex);
    leerCapas(r, e, nCap, false);
}

void leerJanbu4(Lector& r, Estudio& e) {
    leerEncabezado(r, e, true);
    const int nSup = r.cuenta(kNSuperficie, kMaxPuntos);
    const int nFre = r.cuenta(kNFreatico, kMaxPuntos);
    const int nCon = r.cuenta(kNConcentradas, kMaxElementos);
    const int nDis = r.cuenta(kNDistribuidas, kMaxElementos);
    const int nHor = r.cuenta(kNHorizontales, kMaxElementos);
    const int m = r.cuenta(kNInterfaces, kMaxInterfaces);
    const int nSF = r.cuenta(kNSuperficiesFalla, kMaxSuperficies);
    const int nTex = r.cuenta(kNTextos, kMaxElementos);
    const int nCap = r.cuenta(kNCapas, kMaxElementos);
    e.geotextil.Descripcion = r.cadena(kDescripcion);
    e.geotextil.TensionUltima = r.real(kTension);
    leerGeometria(r, e, nSup, nFre, m);
    leerSuperficiesFalla(r, e, nSF);
    leerConcentradas(r, e, nCon);
    leerDistribuidas(r, e, nDis);
    leerHorizontales(r, e, nHor);
    leerTextos(r, e, nTex);
    leerCapas(r, e, nCap, false);
}

std::string mensajeNoKastril(const std::string& nombre, bool ingles) {
    const std::string base = sinExtension(nombre);
    return ingles ? "File " + base + " does not contain KASTRIL data"
                  : "El archivo " + base + " no contiene datos de KASTRIL";
}

// Writing: every line ends CR LF; strings go out in Windows-1252 with any line end turned into
// a blank so that a string stays on its line.
class Escritor {
  public:
    void linea(std::string_view s) {
        m_s.append(s);
        m_s.append("\r\n");
    }
    void cadena(const std::string& s) {
        std::string b = Utf8ACp1252(s);
        std::replace_if(b.begin(), b.end(), esFinDeLinea, ' ');
        linea(b);
    }
    // A line in the print form.
    void reales(std::initializer_list<float> vs) {
        std::string l;
        for (const float v : vs) {
            if (!l.empty()) {
                l.push_back(' ');
            }
            l += ImpresionReal(v);
        }
        linea(l);
    }
    void entero(long v) { linea(ImpresionEntero(v)); }
    void punto(const Punto& p) { reales({p.X, p.Y}); }
    std::string& texto() { return m_s; }

  private:
    std::string m_s;
};

// The file keeps no first point for the current circle: it passes through ground point 1, unless
// that circle does not cut the ground; then through the first ground point from which it does,
// so that a study saved with a later first point computes again. The arc read from the file is
// kept as it was.
void ElegirPrimerPunto(Estudio& e) {
    const ArcoDeFalla leido = e.arco;
    e.circulo.PrimerPunto = 1;
    if (!ArcoFalla(e)) {
        // The last ground point has no segment after it to leave the ground by.
        for (int i = 2; i < e.superficie.n(); ++i) {
            e.circulo.PrimerPunto = static_cast<std::int16_t>(i);
            if (ArcoFalla(e)) {
                break;
            }
            e.circulo.PrimerPunto = 1;
        }
    }
    e.arco = leido;
}

} // namespace

std::string TipoArchivo(const std::string& archivo) {
    std::FILE* f = std::fopen(archivo.c_str(), "rb");
    if (f == nullptr) {
        return {};
    }
    std::array<char, 256> buf{};
    const std::size_t n = std::fread(buf.data(), 1, buf.size(), f);
    std::fclose(f);
    return Cp1252AUtf8(primerCampo(std::string_view(buf.data(), n)));
}

ResultadoArchivo LeerEstudioDeTexto(std::string_view bytes, const std::string& nombre, Estudio& e,
                                    bool ingles, std::string* versionLeida) {
    const std::string_view version = primerCampo(bytes);
    if (!versionConocida(version)) {
        return {false, mensajeNoKastril(nombre, ingles)};
    }
    Estudio nuevo;
    nuevo.Reiniciar(ingles);
    int lineaMala = 0;
    const std::size_t malo = primerByteNoTexto(bytes, lineaMala);
    if (malo != std::string_view::npos) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        const auto b = static_cast<unsigned char>(bytes[malo]);
        const std::string hex = {'0', 'x', kHex[b >> 4U], kHex[b & 0xFU]};
        e = std::move(nuevo);
        return {false, ingles ? "File " + nombre + " is not a text file: it holds byte " + hex +
                                    " at line " + std::to_string(lineaMala) + "."
                              : "El archivo " + nombre +
                                    " no es un archivo de texto: contiene "
                                    "el byte " +
                                    hex + " en la línea " + std::to_string(lineaMala) + "."};
    }
    Lector r(bytes, nombre, ingles);
    r.cadena(kMarca); // the version, already known
    if (version == kVersion33) {
        leer33(r, nuevo);
    } else if (version == kVersionJanbu4) {
        leerJanbu4(r, nuevo);
    } else {
        leer4(r, nuevo, version == kVersion4);
    }
    if (!r.ok()) {
        e.Reiniciar(ingles);
        return {false, r.mensaje()};
    }
    if (version != kVersion33) {
        CalcularLongitudGeotextiles(nuevo);
    }
    ElegirPrimerPunto(nuevo);
    e = std::move(nuevo);
    if (versionLeida != nullptr) {
        *versionLeida = std::string(version);
    }
    return {};
}

ResultadoArchivo LeerEstudio(const std::string& archivo, Estudio& e, bool ingles,
                             std::string* versionLeida) {
    // Only a regular file, opened without waiting: a pipe nobody writes to or a device is
    // refused at once instead of holding the program.
    std::string bytes;
    const Lectura leido = LeerArchivoLimitado(archivo, kTamanoMaximo, bytes);
    if (leido == Lectura::Leido) {
        return LeerEstudioDeTexto(bytes, archivo, e, ingles, versionLeida);
    }
    if (leido == Lectura::DemasiadoGrande) {
        return {false, ingles ? "File " + archivo + " is too large to be a study."
                              : "El archivo " + archivo + " es demasiado grande para ser un estudio."};
    }
    std::error_code ec;
    if (leido == Lectura::NoRegular && !std::filesystem::is_directory(archivo, ec)) {
        return {false, ingles ? "File " + archivo + " is not a regular file: a study is read from a file only."
                              : "El archivo " + archivo +
                                    " no es un archivo regular: un estudio solo se lee de un archivo."};
    }
    return {false, ingles ? "Could not open file " + archivo + "."
                          : "No se pudo abrir el archivo " + archivo + "."};
}

std::string TextoEstudio(const Estudio& e) {
    Escritor w;
    w.linea(kVersion33);
    for (const auto& t : e.titulos) {
        w.cadena(t);
    }
    w.reales({e.ejes.XStart, e.ejes.YStart});
    w.reales({e.ejes.XTick, e.ejes.YTick});
    w.reales({e.ejes.XLength, e.ejes.YLength, e.ejes.MarkerRadius});
    w.reales({e.anchoDovela, e.aceleracionHorizontal});
    const auto n = [](const auto& v) { return static_cast<long>(v.size()); };
    w.entero(e.superficie.n());
    w.entero(e.nivelFreatico.n());
    w.entero(n(e.cargasConcentradas));
    w.entero(n(e.cargasDistribuidas));
    w.entero(n(e.cargasHorizontales));
    w.entero(n(e.interfaces));
    w.entero(n(e.textos));
    w.entero(n(e.capasGeotextil));
    w.cadena(e.geotextil.Descripcion);
    w.reales({e.geotextil.TensionUltima});
    for (const Punto& p : e.superficie.p) {
        w.punto(p);
    }
    for (const Punto& p : e.nivelFreatico.p) {
        w.punto(p);
    }
    for (const InterfaceSuelo& i : e.interfaces) {
        w.entero(i.linea.n());
        w.cadena(i.Nombre);
        for (const Punto& p : i.linea.p) {
            w.punto(p);
        }
    }
    // One soil per layer 0..m, whatever the soil list holds.
    for (std::size_t j = 0; j <= e.interfaces.size(); ++j) {
        const Suelo s = j < e.suelos.size() ? e.suelos[j] : Suelo{};
        w.reales({s.PesoEspecifico});
        w.reales({s.Cohesion});
        w.reales({s.AnguloFriccion});
        w.entero(s.PropiedadesDadas);
    }
    for (const CargaConcentrada& c : e.cargasConcentradas) {
        w.reales({c.X});
        w.reales({c.Y});
        w.reales({c.P});
    }
    for (const CargaDistribuida& c : e.cargasDistribuidas) {
        w.reales({c.X});
        w.reales({c.Y});
        w.reales({c.q});
        w.reales({c.Ancho});
    }
    for (const CargaHorizontal& c : e.cargasHorizontales) {
        w.reales({c.X});
        w.reales({c.Y});
        w.reales({c.H});
    }
    for (const Texto& t : e.textos) {
        w.reales({t.X});
        w.reales({t.Y});
        w.cadena(t.texto);
    }
    for (const CapaGeotextil& c : e.capasGeotextil) {
        w.reales({c.Y});
        w.reales({c.L});
        w.reales({c.X0});
    }
    w.linea("BISHOP");
    w.entero(n(e.circulosGuardados));
    w.reales({e.arco.anguloInicio, e.arco.anguloFin});
    w.reales({e.circulo.Xc});
    w.reales({e.circulo.Yc});
    for (const CirculoFalla& c : e.circulosGuardados) {
        w.reales({c.Xc});
        w.reales({c.Yc});
        w.entero(c.PrimerPunto);
    }
    w.linea("JANBU");
    const long guardadas = e.superficies.empty() ? 0 : n(e.superficies) - 1;
    w.entero(guardadas);
    const SuperficieFalla vacia;
    for (long s = 0; s <= guardadas; ++s) {
        const SuperficieFalla& sf =
            e.superficies.empty() ? vacia : e.superficies[static_cast<std::size_t>(s)];
        if (s >= 1) {
            w.cadena(sf.Nombre);
        }
        w.linea(std::to_string(sf.linea.n()));
        for (const Punto& p : sf.linea.p) {
            w.linea(TextoReal(p.X));
            w.linea(TextoReal(p.Y));
        }
    }
    w.reales({e.nivelEmbalse});
    w.reales({e.pesoEspecificoFluido});
    return std::move(w.texto());
}

std::string TemporalJunto(const std::string& archivo) {
    static std::atomic<unsigned> contador{0};
    const auto marca = std::chrono::steady_clock::now().time_since_epoch().count();
    return archivo + ".~" + std::to_string(marca) + "." + std::to_string(contador.fetch_add(1)) +
           ".tmp";
}

bool EscribirArchivoAtomico(const std::string& archivo, const std::string& bytes) {
    return EscribirArchivo(archivo, bytes).empty();
}

ResultadoArchivo GrabarEstudio(const std::string& archivo, const Estudio& e, bool ingles) {
    const std::string bytes = TextoEstudio(e);
    // Nothing is written that the reader would refuse: the bytes are read back first.
    {
        Estudio releido;
        const ResultadoArchivo r = LeerEstudioDeTexto(bytes, archivo, releido, ingles);
        if (!r.ok) {
            return ResultadoArchivo{false, (ingles ? "The study was not saved to " + archivo +
                                                         ": the file written could not be read back. "
                                                   : "El estudio no se grabó en " + archivo +
                                                         ": el archivo grabado no se podría volver a leer. ") +
                                               r.mensaje};
        }
    }
    // The study and its companion are written as one pair under the folder's lock.
    const CerrojoPar cerrojo(archivo, CerrojoPar::Modo::Escritura);
    if (cerrojo.ocupado()) {
        return ResultadoArchivo{false, ingles ? "The study was not saved to " + archivo +
                                                    ": another program is saving it at this moment."
                                              : "El estudio no se grabó en " + archivo +
                                                    ": otro programa lo está grabando en este momento."};
    }
    if (EscribirArchivoAtomico(archivo, bytes)) {
        return GrabarComplemento(archivo, e.aleatorias, ingles);
    }
    return ResultadoArchivo{false, ingles ? "Could not write file " + archivo
                                          : "No se pudo grabar el archivo " + archivo};
}

void CalcularLongitudGeotextiles(Estudio& e) {
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    const auto& pts = e.superficie.p;
    double xmax = 0.0;
    for (const Punto& p : pts) {
        xmax = std::max(xmax, static_cast<double>(p.X));
    }
    for (CapaGeotextil& capa : e.capasGeotextil) {
        const double y = capa.Y;
        for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
            const Punto& a = pts[k];
            const Punto& b = pts[k + 1];
            if (!(a.Y <= y && y <= b.Y)) {
                continue;
            }
            double xi = 0.0;
            double yi = y;
            if (InterseccionSegmentos(a.X, a.Y, b.X, b.Y, 0.0, y, xmax, y, xi, yi)) {
                if (!(std::fabs(xi) <= kFloatMax) || !(std::fabs(xmax - xi) <= kFloatMax)) {
                    break; // a degenerate crossing that no single can hold
                }
                capa.X0 = static_cast<float>(xi);
                capa.L = static_cast<float>(xmax - xi);
                break;
            }
        }
    }
}

} // namespace talud
