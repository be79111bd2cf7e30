// Reading and writing of the reinforcement type list.
#include "model/geotextiles.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#if defined(__unix__)
#include <unistd.h>
#endif

#include "model/codificacion.h"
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
    std::size_t i = 0;
    // Blank lines at the very end are not a damaged record.
    std::size_t fin = lineas.size();
    while (fin > 0 && Recortar(lineas[fin - 1]).empty()) {
        --fin;
    }
    while (i < fin) {
        const std::string_view descripcion = Recortar(lineas[i]);
        if (descripcion.empty() || !EsTexto(descripcion) || i + 1 >= fin) {
            break;
        }
        const std::string_view tension = Recortar(lineas[i + 1]);
        float t = 0.0F;
        if (LeerReal(tension, t) != EstadoNumero::Valido || !std::isfinite(t) || !(t > 0.0F)) {
            break;
        }
        r.tipos.push_back(Geotextil{Cp1252AUtf8(descripcion), t});
        i += 2;
    }
    if (i < fin) {
        r.completa = false;
        r.lineaError = static_cast<int>(i) + 1;
    }
    return r;
}

ListaGeotextiles LeerGeotextiles(const std::string& archivo) {
    std::error_code ec;
    if (!std::filesystem::exists(archivo, ec)) {
        ListaGeotextiles r;
        r.existe = false;
        return r;
    }
    std::ifstream in(archivo, std::ios::binary);
    if (!in) {
        ListaGeotextiles r;
        r.existe = true;
        r.legible = false;
        r.completa = false;
        r.lineaError = 1;
        return r;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        ListaGeotextiles r = LeerGeotextilesDeTexto(bytes);
        r.legible = false;
        r.completa = false;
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

bool GrabarGeotextiles(const std::string& archivo, const std::vector<Geotextil>& tipos,
                       std::string& error) {
    const std::string bytes = TextoGeotextiles(tipos);
    static std::atomic<unsigned> contador{0};
    const auto marca = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string temporal = archivo + ".~" + std::to_string(marca) + "." +
                                 std::to_string(contador.fetch_add(1)) + ".tmp";
    std::FILE* f = std::fopen(temporal.c_str(), "wbx");
    if (f == nullptr) {
        error = archivo;
        return false;
    }
    bool escrito = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    escrito = escrito && std::fflush(f) == 0;
#if defined(__unix__)
    escrito = escrito && ::fsync(::fileno(f)) == 0;
#endif
    const bool cerrado = std::fclose(f) == 0;
    std::error_code ec;
    if (escrito && cerrado) {
        std::filesystem::rename(temporal, archivo, ec);
        if (!ec) {
            return true;
        }
    }
    std::filesystem::remove(temporal, ec);
    error = archivo;
    return false;
}

}  // namespace talud
