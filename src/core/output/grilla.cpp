// Grid cells, alignments, the export text file, the clipboard text and the .xlsx workbook.
#include "output/grilla.h"

#include "model/archivo.h"
#include "base/escritura.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <cstdint>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#if defined(__unix__)
#include <unistd.h>
#endif

namespace talud {

namespace {

const std::string kVacia;


// The print form of an integer on a parameter line: a blank before it when not negative, and
// a blank after it.
std::string impresion(long v) {
    return (v >= 0 ? " " : "") + std::to_string(v) + " ";
}

int ultima(int pedida, int cuenta) { return pedida < 0 || pedida >= cuenta ? cuenta - 1 : pedida; }

}  // namespace

const std::string& Grilla::celda(int fila, int columna) const {
    if (fila < 0 || fila >= filas() || columna < 0) {
        return kVacia;
    }
    const auto& f = celdas[static_cast<std::size_t>(fila)];
    return static_cast<std::size_t>(columna) < f.size() ? f[static_cast<std::size_t>(columna)]
                                                        : kVacia;
}

Alineacion Grilla::alineacionCelda(int fila, int columna) const {
    const auto c = static_cast<std::size_t>(columna);
    if (fila < filasFijas || columna < columnasFijas) {
        return c < alineacionFija.size() ? alineacionFija[c] : Alineacion::Izquierda;
    }
    return c < alineacion.size() ? alineacion[c] : Alineacion::Izquierda;
}

bool Grilla::esNota(int fila) const {
    return std::binary_search(filasNota.begin(), filasNota.end(), fila);
}

int CentimetrosATwips(double cm) {
    if (!std::isfinite(cm)) {
        return 0;
    }
    const double t = std::nearbyint(cm * 567.0);  // the default rounding: half to even
    return static_cast<int>(std::clamp(t, -32768.0, 32767.0));
}

Grilla GrillaDeTabla(const TablaCalculo& t, Programa prog) {
    Grilla g;
    g.celdas = t.celdas;
    g.filasFijas = t.filasFijas;
    g.filasNota = t.filasNota;
    std::sort(g.filasNota.begin(), g.filasNota.end());
    g.columnasFijas = prog == Programa::Bishop ? 1 : 0;
    const auto n = static_cast<std::size_t>(t.columnas());
    for (auto& f : g.celdas) {
        f.resize(n);
    }
    g.alineacionFija.assign(n, Alineacion::Centro);
    g.alineacion.assign(n, Alineacion::Derecha);
    if (n > 0) {
        g.alineacion[0] = prog == Programa::Bishop ? Alineacion::Izquierda : Alineacion::Centro;
    }
    return g;
}

bool LeerNumeroCelda(std::string_view texto, double& valor) {
    while (!texto.empty() && texto.front() == ' ') {
        texto.remove_prefix(1);
    }
    while (!texto.empty() && texto.back() == ' ') {
        texto.remove_suffix(1);
    }
    bool negativo = false;
    if (!texto.empty() && (texto.front() == '+' || texto.front() == '-')) {
        negativo = texto.front() == '-';
        texto.remove_prefix(1);
    }
    // Digits with at most one point, then an optional exponent: nothing else (no "inf", no comma).
    std::size_t i = 0;
    std::size_t digitos = 0;
    while (i < texto.size() && texto[i] >= '0' && texto[i] <= '9') {
        ++i;
        ++digitos;
    }
    if (i < texto.size() && texto[i] == '.') {
        ++i;
        while (i < texto.size() && texto[i] >= '0' && texto[i] <= '9') {
            ++i;
            ++digitos;
        }
    }
    if (digitos == 0) {
        return false;
    }
    if (i < texto.size() && (texto[i] == 'e' || texto[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < texto.size() && (texto[j] == '+' || texto[j] == '-')) {
            ++j;
        }
        std::size_t exp = 0;
        while (j < texto.size() && texto[j] >= '0' && texto[j] <= '9') {
            ++j;
            ++exp;
        }
        if (exp == 0) {
            return false;
        }
        i = j;
    }
    if (i != texto.size()) {
        return false;
    }
    double v = 0.0;
    const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), v);
    if (r.ec != std::errc() || r.ptr != texto.data() + texto.size() || !std::isfinite(v)) {
        return false;
    }
    valor = negativo ? -v : v;
    return true;
}

std::string FormatoGeneralNumero(double v) {
    if (v == 0.0 || !std::isfinite(v)) {
        return "0";
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return std::string(buf, r.ptr);
}

std::string TextoExportacion(const Grilla& g, const ParametrosGrilla& par) {
    const int f1 = std::max(0, par.primeraFila);
    const int f2 = ultima(par.ultimaFila, g.filas());
    const int c1 = std::max(0, par.primeraColumna);
    const int c2 = ultima(par.ultimaColumna, g.columnas());
    const int nc = std::max(1, c2 - c1 + 1);
    std::string s;
    auto parametro = [&](const std::string& valor) {
        s += valor;
        s += '\t';
        for (int i = 1; i < nc; ++i) {
            s += "0\t";
        }
        s += "\r\n";
    };
    parametro("\"" + par.rutaExportacion + "\"");
    parametro(impresion(std::max(0, f2 - f1 + 1)));
    parametro(impresion(g.filasFijas));
    parametro(impresion(std::max(0, c2 - c1 + 1)));
    parametro(impresion(par.sombreado ? -1 : 0));
    parametro("True");
    for (int linea = 0; linea < 2; ++linea) {
        for (int c = c1; c <= c2; ++c) {
            const auto i = static_cast<std::size_t>(c);
            Alineacion a = i < g.alineacionFija.size() ? g.alineacionFija[i] : Alineacion::Izquierda;
            if (linea == 1 && c >= g.columnasFijas) {
                a = i < g.alineacion.size() ? g.alineacion[i] : Alineacion::Izquierda;
            }
            s += std::to_string(static_cast<int>(a));
            s += '\t';
        }
        s += "\r\n";
    }
    for (int f = f1; f <= f2; ++f) {
        for (int c = c1; c <= c2; ++c) {
            const std::string& t = g.celda(f, c);
            double v = 0.0;
            if (LeerNumeroCelda(t, v)) {
                s += FormatoGeneralNumero(v);
            } else {
                s += '"';
                for (const char ch : t) {
                    if (ch != '"') {
                        s += ch;
                    }
                }
                s += '"';
            }
            s += '\t';
        }
        s += "\r\n";
    }
    return s;
}

std::string TextoCopia(const Grilla& g, int fila1, int fila2, int col1, int col2) {
    if (fila1 > fila2) {
        std::swap(fila1, fila2);
    }
    if (col1 > col2) {
        std::swap(col1, col2);
    }
    if (fila1 == fila2) {
        fila1 = 0;
        fila2 = g.filas() - 1;
    }
    if (col1 == col2) {
        col1 = 0;
        col2 = g.columnas() - 1;
    }
    std::string s;
    for (int f = std::max(0, fila1); f <= std::min(fila2, g.filas() - 1); ++f) {
        if (f > std::max(0, fila1)) {
            s += '\r';
        }
        for (int c = std::max(0, col1); c <= std::min(col2, g.columnas() - 1); ++c) {
            if (c > std::max(0, col1)) {
                s += '\t';
            }
            s += g.celda(f, c);
        }
    }
    return s;
}

bool EscribirArchivoSeguro(const std::string& archivo, const std::string& bytes) {
    return EscribirArchivoAtomico(archivo, bytes);
}

std::string ExportarTextoGrilla(const Grilla& g, const ParametrosGrilla& par,
                                const std::string& archivoTexto) {
    const std::string texto = TextoExportacion(g, par);
    if (!EscribirArchivoSeguro(archivoTexto, texto)) {
        return archivoTexto;
    }
    const std::filesystem::path hoja =
        std::filesystem::path(archivoTexto).parent_path() / "HOJACALC.TXT";
    if (!EscribirArchivoSeguro(hoja.string(), texto)) {
        return hoja.string();
    }
    return {};
}

namespace {

// Folded for comparing sheet names as the spreadsheet does, without regard to case (ASCII and
// the accented letters of Latin-1 written in UTF-8).
std::string plegado(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 'A' && c <= 'Z') {
            r += static_cast<char>(c - 'A' + 'a');
        } else if (c == 0xC3 && i + 1 < s.size()) {
            auto d = static_cast<unsigned char>(s[i + 1]);
            if (d >= 0x80 && d <= 0x9E && d != 0x97) {
                d = static_cast<unsigned char>(d + 0x20);
            }
            r += static_cast<char>(c);
            r += static_cast<char>(d);
            ++i;
        } else {
            r += static_cast<char>(c);
        }
    }
    return r;
}

// Cut at a character boundary of the UTF-8 text.
std::string recortar(const std::string& s, std::size_t max) {
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (caracteres == max) {
                return s.substr(0, i);
            }
            ++caracteres;
        }
    }
    return s;
}

void quitarApostrofos(std::string& s) {
    while (!s.empty() && s.front() == '\'') {
        s.erase(0, 1);
    }
    while (!s.empty() && s.back() == '\'') {
        s.pop_back();
    }
}

int decimales(std::string_view t) {
    const auto e = t.find_first_of("eE");
    if (e != std::string_view::npos) {
        return -2;  // written in exponent form: keep the general format
    }
    const auto p = t.find('.');
    if (p == std::string_view::npos) {
        return 0;
    }
    std::size_t n = 0;
    for (std::size_t i = p + 1; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        ++n;
    }
    return static_cast<int>(std::min<std::size_t>(n, 15));
}

// A number written after an equals sign, as the janbu table writes its factor ("= 1.74 "): the
// number, which the workbook keeps as a number shown with the sign before it.
bool numeroTrasIgual(std::string_view t, double& v) {
    while (!t.empty() && t.front() == ' ') {
        t.remove_prefix(1);
    }
    if (t.empty() || t.front() != '=') {
        return false;
    }
    t.remove_prefix(1);
    return LeerNumeroCelda(t, v);
}

}  // namespace

std::string NombreHojaLibro(const std::string& pedido, std::set<std::string>& usados, std::size_t n) {
    std::string base;
    for (const char ch : pedido) {
        const auto u = static_cast<unsigned char>(ch);
        base += std::string_view("[]:*?/\\").find(ch) == std::string_view::npos && u >= 0x20 && u != 0x7F
                    ? ch
                    : '_';
    }
    quitarApostrofos(base);
    // "History" is kept by the spreadsheet for itself.
    if (base.empty() || plegado(base) == "history") {
        base = "Hoja" + std::to_string(n);
    }
    std::string nombre = recortar(base, 31);
    quitarApostrofos(nombre);
    for (int k = 2; nombre.empty() || usados.count(plegado(nombre)) > 0; ++k) {
        const std::string sufijo = " (" + std::to_string(k) + ")";
        std::string corto = recortar(base, 31 - sufijo.size());
        quitarApostrofos(corto);
        nombre = corto + sufijo;
    }
    usados.insert(plegado(nombre));
    return nombre;
}

struct LibroXlsx::Datos {
    ArchivoSalida salida;
    lxw_workbook* libro = nullptr;
    // Formats by (fixed, alignment, decimals; -1 text, -2 general number; "= " before it).
    std::map<std::tuple<bool, int, int, bool>, lxw_format*> formatos;
    std::set<std::string> usados;
    std::size_t hojas = 0;
    std::string error;

    explicit Datos(const std::string& archivo) : salida(archivo) {}

    lxw_format* formato(bool fija, Alineacion a, int dec, bool igual = false) {
        const auto clave = std::make_tuple(fija, static_cast<int>(a), dec, igual);
        auto it = formatos.find(clave);
        if (it != formatos.end()) {
            return it->second;
        }
        lxw_format* f = workbook_add_format(libro);
        if (fija) {
            format_set_bold(f);
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, 0xC0C0C0);
            format_set_border(f, LXW_BORDER_THIN);
        }
        format_set_align(f, a == Alineacion::Derecha  ? LXW_ALIGN_RIGHT
                            : a == Alineacion::Centro ? LXW_ALIGN_CENTER
                                                      : LXW_ALIGN_LEFT);
        if (dec >= 0 || igual) {
            std::string num = dec == -2 ? "General" : "0";
            if (dec > 0) {
                num += "." + std::string(static_cast<std::size_t>(dec), '0');
            }
            if (igual) {
                num = "\"= \"" + num;
            }
            format_set_num_format(f, num.c_str());
        }
        formatos.emplace(clave, f);
        return f;
    }
};

LibroXlsx::LibroXlsx(const std::string& archivo) : m_d(std::make_unique<Datos>(archivo)) {}

LibroXlsx::~LibroXlsx() {
    if (m_d->libro != nullptr) {
        // Never finished: the new file is dropped with everything the library holds.
        lxw_workbook_free(m_d->libro);
        m_d->libro = nullptr;
    }
}

bool LibroXlsx::abrir(std::size_t hojasPrevistas) {
    if (!m_d->salida.abrir()) {
        m_d->error = m_d->salida.error();
        return false;
    }
    // Each sheet is written to a file of its own as its rows come, so that memory does not grow
    // with the number of sheets; that needs one open file per sheet until the end.
    lxw_workbook_options op{};
    op.constant_memory = LXW_FALSE;
    struct rlimit lim {};
    if (hojasPrevistas > 8 && ::getrlimit(RLIMIT_NOFILE, &lim) == 0) {
        const rlim_t necesarias = static_cast<rlim_t>(hojasPrevistas) + 64;
        if (lim.rlim_cur < necesarias) {
            // The hard limit too where the process may raise it (a privileged run).
            rlimit mas = lim;
            mas.rlim_cur = necesarias;
            mas.rlim_max = std::max(lim.rlim_max, necesarias);
            if (::setrlimit(RLIMIT_NOFILE, &mas) != 0 && lim.rlim_max >= necesarias) {
                mas.rlim_max = lim.rlim_max;
                ::setrlimit(RLIMIT_NOFILE, &mas);
            }
            ::getrlimit(RLIMIT_NOFILE, &lim);
        }
        op.constant_memory = static_cast<std::uint8_t>(lim.rlim_cur >= necesarias ? LXW_TRUE : LXW_FALSE);
    }
    const std::string ruta = m_d->salida.rutaAbierta();
    m_d->libro = workbook_new_opt(ruta.c_str(), &op);
    if (m_d->libro == nullptr) {
        m_d->error = "cannot create the workbook";
        m_d->salida.descartar();
        return false;
    }
    return true;
}

bool LibroXlsx::agregarHoja(const std::string& nombrePedido, const Grilla& g) {
    if (m_d->libro == nullptr || !m_d->error.empty()) {
        return false;
    }
    ++m_d->hojas;
    const std::string nombre = NombreHojaLibro(nombrePedido, m_d->usados, m_d->hojas);
    lxw_worksheet* hoja = workbook_add_worksheet(m_d->libro, nombre.c_str());
    if (hoja == nullptr) {
        m_d->error = "cannot add the sheet " + nombre;
        return false;
    }
    bool ok = true;
    const int filas = std::min(g.filas(), static_cast<int>(LXW_ROW_MAX));
    const int cols = std::min(g.columnas(), static_cast<int>(LXW_COL_MAX));
    for (int f = 0; f < filas; ++f) {
        for (int c = 0; c < cols; ++c) {
            const std::string& t = g.celda(f, c);
            const bool fija = f < g.filasFijas || c < g.columnasFijas;
            const Alineacion a = g.alineacionCelda(f, c);
            const auto fr = static_cast<lxw_row_t>(f);
            const auto fc = static_cast<lxw_col_t>(c);
            double v = 0.0;
            lxw_error err = LXW_NO_ERROR;
            if (LeerNumeroCelda(t, v)) {
                err = worksheet_write_number(hoja, fr, fc, v, m_d->formato(fija, a, decimales(t)));
            } else if (numeroTrasIgual(t, v)) {
                const std::string_view n = std::string_view(t).substr(t.find('=') + 1);
                err = worksheet_write_number(hoja, fr, fc, v, m_d->formato(fija, a, decimales(n), true));
            } else if (!t.empty()) {
                err = worksheet_write_string(hoja, fr, fc, t.c_str(), m_d->formato(fija, a, -1));
            } else if (fija) {
                err = worksheet_write_blank(hoja, fr, fc, m_d->formato(fija, a, -1));
            }
            ok = ok && err == LXW_NO_ERROR;
        }
    }
    for (int c = 0; c < cols; ++c) {
        double ancho = 0.0;
        if (static_cast<std::size_t>(c) < g.anchos.size() && g.anchos[static_cast<std::size_t>(c)] > 0) {
            // Twips to screen pixels (15 a pixel), then to characters of the default font.
            ancho = (g.anchos[static_cast<std::size_t>(c)] / 15.0 - 5.0) / 7.0;
        } else {
            std::size_t largo = 0;
            for (int f = 0; f < filas; ++f) {
                largo = std::max(largo, g.celda(f, c).size());
            }
            ancho = static_cast<double>(largo) + 2.0;
        }
        ancho = std::clamp(ancho, 2.0, 255.0);
        worksheet_set_column(hoja, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), ancho, nullptr);
    }
    if (g.filasFijas > 0) {
        worksheet_freeze_panes(hoja, static_cast<lxw_row_t>(g.filasFijas),
                               static_cast<lxw_col_t>(g.columnasFijas));
    }
    if (!ok) {
        m_d->error = "cannot write the sheet " + nombre;
    }
    return ok;
}

std::string LibroXlsx::terminar() {
    if (m_d->libro == nullptr) {
        return m_d->error.empty() ? "the workbook is not open" : m_d->error;
    }
    bool ok = m_d->error.empty();
    if (ok && m_d->hojas == 0) {
        ok = workbook_add_worksheet(m_d->libro, nullptr) != nullptr;
    }
    // The library prints its own lines about a failure on standard error; the caller reports it
    // once, with the reason.
    std::fflush(stderr);
    const int errorEstandar = ::dup(2);
    const int nulo = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (errorEstandar >= 0 && nulo >= 0) {
        ::dup2(nulo, 2);
    }
    errno = 0;
    const lxw_error cierre = workbook_close(m_d->libro);
    const int errorSistema = errno;
    if (errorEstandar >= 0 && nulo >= 0) {
        ::dup2(errorEstandar, 2);
    }
    if (nulo >= 0) {
        ::close(nulo);
    }
    if (errorEstandar >= 0) {
        ::close(errorEstandar);
    }
    m_d->libro = nullptr;
    if (!ok || cierre != LXW_NO_ERROR) {
        m_d->salida.descartar();
        if (m_d->error.empty()) {
            m_d->error = cierre == LXW_NO_ERROR ? std::string("cannot write the workbook")
                         : errorSistema != 0    ? std::error_code(errorSistema, std::generic_category()).message()
                                                : std::string(lxw_strerror(cierre));
        }
        return m_d->error;
    }
    if (!m_d->salida.terminar()) {
        return m_d->salida.error();
    }
    return {};
}

std::string EscribirLibro(const std::string& archivo, const std::vector<HojaLibro>& hojas) {
    LibroXlsx libro(archivo);
    if (!libro.abrir(hojas.size())) {
        return libro.terminar();
    }
    for (const HojaLibro& h : hojas) {
        if (!libro.agregarHoja(h.nombre, h.grilla)) {
            break;
        }
    }
    return libro.terminar();
}

}  // namespace talud
