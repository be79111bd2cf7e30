// Reading and writing of the reinforcement type list.
#include "model/geotextiles.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#if defined(__unix__)
#include <unistd.h>
#endif

#include "model/archivo.h"
#include "model/codificacion.h"
#include "model/lectura.h"
#include "base/escritura.h"
#include "model/numero.h"

namespace talud {

namespace {

// A line of text holds no control character but the tab.
bool EsTexto(std::string_view linea) {
    for (const char c : linea) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\t') || b == 0x7F) {
            return false;
        }
    }
    return true;
}

std::string_view Recortar(std::string_view s) {
    const auto blanco = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blanco(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blanco(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Splits the bytes into lines ending in LF, CR LF or CR; a last line without an end counts.
std::vector<std::string_view> Lineas(std::string_view bytes) {
    std::vector<std::string_view> lineas;
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') {
            lineas.push_back(bytes.substr(inicio, i - inicio));
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
            inicio = i + 1;
        }
    }
    if (inicio < bytes.size()) {
        lineas.push_back(bytes.substr(inicio));
    }
    return lineas;
}

}  // namespace

ListaGeotextiles LeerGeotextilesDeTexto(std::string_view bytes) {
    ListaGeotextiles r;
    r.existe = true;
    const std::vector<std::string_view> lineas = Lineas(bytes);
    // Blank lines at the very end are not a damaged record.
    std::size_t fin = lineas.size();
    while (fin > 0 && Recortar(lineas[fin - 1]).empty()) {
        --fin;
    }
    std::size_t i = 0;
    while (i < fin) {
        const std::string_view descripcion = Recortar(lineas[i]);
        float t = 0.0F;
        const bool valido = !descripcion.empty() && EsTexto(descripcion) && i + 1 < fin &&
                            LeerReal(Recortar(lineas[i + 1]), t) == EstadoNumero::Valido &&
                            std::isfinite(t) && t > 0.0F;
        if (!valido) {
            // One line is dropped and reading goes on: a damaged line, a line too many or one
            // missing all fall back into step at the next description followed by its tension.
            if (r.lineaError == 0) {
                r.lineaError = static_cast<int>(i) + 1;
            }
            ++r.lineasOmitidas;
            ++i;
            continue;
        }
        r.tipos.push_back(Geotextil{Cp1252AUtf8(descripcion), t});
        i += 2;
    }
    r.completa = r.lineasOmitidas == 0;
    return r;
}

ListaGeotextiles LeerGeotextiles(const std::string& archivo) {
    std::string bytes;
    const Lectura l = LeerArchivoLimitado(archivo, kLimiteArchivoDatos, bytes);
    if (l == Lectura::NoExiste) {
        ListaGeotextiles r;
        r.existe = false;
        return r;
    }
    if (l != Lectura::Leido) {
        ListaGeotextiles r;
        r.existe = true;
        r.legible = false;
        r.completa = false;
        r.motivo = l;
        return r;
    }
    return LeerGeotextilesDeTexto(bytes);
}

std::string TextoGeotextiles(const std::vector<Geotextil>& tipos) {
    std::string t;
    for (const Geotextil& g : tipos) {
        std::string d = Utf8ACp1252(g.Descripcion);
        for (char& c : d) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x20 || b == 0x7F) {
                c = ' ';
            }
        }
        t += std::string(Recortar(d));
        t += "\r\n";
        t += TextoReal(std::isfinite(g.TensionUltima) ? g.TensionUltima : 0.0F);
        t += "\r\n";
    }
    return t;
}

std::string CopiaGeotextiles(const std::string& archivo) { return archivo + ".bak"; }

bool GrabarGeotextiles(const std::string& archivo, const std::vector<Geotextil>& tipos,
                       std::string& error, bool conCopia) {
    if (conCopia) {
        std::string viejo;
        if (LeerArchivoLimitado(archivo, kLimiteArchivoDatos, viejo) == Lectura::Leido &&
            !EscribirArchivo(CopiaGeotextiles(archivo), viejo).empty()) {
            error = CopiaGeotextiles(archivo);
            return false;
        }
    }
    if (EscribirArchivo(archivo, TextoGeotextiles(tipos)).empty()) {
        return true;
    }
    error = archivo;
    return false;
}

}  // namespace talud
