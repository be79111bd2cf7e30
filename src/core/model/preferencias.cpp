// Reading and writing of the settings file, line by line in its fixed layout.
#include "model/preferencias.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "model/codificacion.h"
#include "model/lectura.h"
#include "base/escritura.h"

namespace talud {

namespace {

// True when `s` is valid UTF-8 with at least one multi-byte sequence.
bool EsUtf8Multibyte(const std::string& s) {
    bool multibyte = false;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        if (b < 0x80) {
            ++i;
            continue;
        }
        if ((b & 0xE0) == 0xC0) {
            n = 1;
        } else if ((b & 0xF0) == 0xE0) {
            n = 2;
        } else if ((b & 0xF8) == 0xF0) {
            n = 3;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        multibyte = true;
        i += n + 1;
    }
    return multibyte;
}

std::string Mayusculas(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return s;
}

// The number at the start of `t` (after blanks); false when `t` does not start with one.
bool NumeroInicial(const std::string& t, double& v) {
    std::string s = RecortarBlancos(t);
    if (!s.empty() && s[0] == '+') {
        s.erase(0, 1);
    }
    if (!s.empty() && s[0] == '.') {
        s.insert(0, "0");
    } else if (s.size() > 1 && s[0] == '-' && s[1] == '.') {
        s.insert(1, "0");
    }
    double x = 0.0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
    if (ec != std::errc{} || ptr == s.data() || !std::isfinite(x)) {
        return false;
    }
    v = x;
    return true;
}

// The value of a "Name = value" line: the text after the first "=", trimmed. False when the
// line has no "=".
bool ValorLinea(const std::string& linea, std::string& valor) {
    const auto pos = linea.find('=');
    if (pos == std::string::npos) {
        return false;
    }
    valor = RecortarBlancos(linea.substr(pos + 1));
    return true;
}

std::string Numero(float v) {
    std::array<char, 32> buf{};
    const auto [ptr, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    if (ec != std::errc{}) {
        return "0";
    }
    return std::string(buf.data(), ptr);
}

std::int16_t Entero16(double v) {
    return static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
}

bool NombreSimple(const std::string& s) {
    return !s.empty() && s.find('/') == std::string::npos && s.find('\\') == std::string::npos &&
           s != "." && s != "..";
}

}  // namespace

int NumeroSwitchesVer(Programa prog) { return prog == Programa::Janbu ? 8 : 7; }

const char* NombreArchivoPreferencias(Programa prog) {
    return prog == Programa::Janbu ? "JANBU.INI" : "BISHOP.INI";
}

Preferencias PreferenciasPorDefecto(Programa prog) {
    Preferencias p;
    p.ver.assign(static_cast<std::size_t>(NumeroSwitchesVer(prog)), false);
    p.ver.back() = true;
    return p;
}

Preferencias LeerPreferenciasDeTexto(const std::string& bruto, Programa prog) {
    Preferencias p = PreferenciasPorDefecto(prog);
    const std::string texto = EsUtf8Multibyte(bruto) ? bruto : Cp1252AUtf8(bruto);
    std::vector<std::string> lineas;
    {
        std::istringstream in(texto);
        std::string l;
        while (std::getline(in, l)) {
            if (!l.empty() && l.back() == '\r') {
                l.pop_back();
            }
            lineas.push_back(l);
        }
    }
    const auto linea = [&](std::size_t i, std::string& out) {
        if (i >= lineas.size()) {
            return false;
        }
        out = lineas[i];
        return true;
    };

    std::string l;
    std::string v;
    double x = 0.0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (linea(2 + i, l) && NumeroInicial(l, x)) {
            p.margenes[i] = static_cast<float>(x);
        }
    }
    // Lines 7 to 15: "Name = value". A value that is not a number reads as 0.
    const auto numero = [&](std::size_t i, double& out) {
        if (!linea(i, l) || !ValorLinea(l, v)) {
            return false;
        }
        out = 0.0;
        NumeroInicial(v, out);
        return true;
    };
    if (numero(6, x)) {
        p.ajusteX = static_cast<float>(x);
    }
    if (numero(7, x)) {
        p.ajusteY = static_cast<float>(x);
    }
    if (numero(8, x) && x > 0.0 && x < 1e30) {
        p.epsilon = static_cast<float>(x);
    }
    if (linea(9, l) && ValorLinea(l, v) && !v.empty() && v.size() <= kMaxNombreFuente) {
        p.fuenteNombre = v;
    }
    if (numero(10, x) && std::lround(x) > 0 && std::lround(x) <= 500) {
        p.fuenteTamano = Entero16(x);
    }
    if (linea(11, l) && ValorLinea(l, v)) {
        p.imprimirColor = Mayusculas(v) == "TRUE" || (NumeroInicial(v, x) && x != 0.0);
    }
    if (numero(12, x) && std::lround(x) > 0 && std::lround(x) <= 100) {
        p.grosorLineaSuperficie = Entero16(x);
    }
    if (numero(13, x)) {
        p.mostrarPistas = std::lround(x) != 0;
    }
    if (linea(14, l) && ValorLinea(l, v) && NombreSimple(v)) {
        p.directorioSkin = v;
    }
    // Line 16 is the heading of the view switches; one line per switch follows.
    const std::size_t n = p.ver.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (!linea(16 + k, l)) {
            break;
        }
        const std::string s = Mayusculas(RecortarBlancos(l));
        if (s == "#TRUE#") {
            p.ver[k] = true;
        } else if (s == "#FALSE#") {
            p.ver[k] = false;
        }
    }
    // The recent files follow the heading "Archivos Recientes", to the end of the file.
    std::size_t inicio = lineas.size();
    for (std::size_t i = std::min<std::size_t>(16, lineas.size()); i < lineas.size(); ++i) {
        if (Mayusculas(RecortarBlancos(lineas[i])) == "ARCHIVOS RECIENTES") {
            inicio = i + 1;
            break;
        }
    }
    for (std::size_t i = inicio; i < lineas.size(); ++i) {
        if (RecortarBlancos(lineas[i]).empty()) {
            continue;
        }
        if (static_cast<int>(p.recientes.size()) >= kMaxRecientes) {
            break;
        }
        if (lineas[i].size() > kMaxRutaReciente) {
            continue;
        }
        p.recientes.push_back(lineas[i]);
    }
    return p;
}

Preferencias LeerPreferencias(const std::string& archivo, Programa prog, bool* existia,
                              Lectura* lectura) {
    std::string bytes;
    const Lectura l = LeerArchivoLimitado(archivo, kLimiteArchivoDatos, bytes);
    if (existia != nullptr) {
        *existia = l == Lectura::Leido;
    }
    if (lectura != nullptr) {
        *lectura = l;
    }
    if (l != Lectura::Leido) {
        return PreferenciasPorDefecto(prog);
    }
    return LeerPreferenciasDeTexto(bytes, prog);
}

std::string TextoPreferencias(const Preferencias& p, Programa prog) {
    std::string s;
    const auto linea = [&s](const std::string& t) { s += t + "\r\n"; };
    linea(prog == Programa::Janbu ? "JANBU4" : "KASTRIL4");
    linea("Márgenes");
    for (const float m : p.margenes) {
        linea(Numero(m));
    }
    linea("Ajuste X = " + Numero(p.ajusteX));
    linea("Ajuste Y = " + Numero(p.ajusteY));
    linea("Epsilon = " + Numero(p.epsilon));
    linea("Fuente Nombre = " + p.fuenteNombre);
    linea("Fuente Tamaño = " + std::to_string(p.fuenteTamano));
    linea(std::string("Impresión a Color = ") + (p.imprimirColor ? "True" : "False"));
    linea("Grosor Línea Superficie = " + std::to_string(p.grosorLineaSuperficie));
    linea(std::string("Mostrar Pistas = ") + (p.mostrarPistas ? "-1" : "0"));
    linea("Directorio Skin = " + p.directorioSkin);
    linea("Switches Edición-Ver");
    const auto n = static_cast<std::size_t>(NumeroSwitchesVer(prog));
    for (std::size_t k = 0; k < n; ++k) {
        linea(k < p.ver.size() && p.ver[k] ? "#TRUE#" : "#FALSE#");
    }
    linea("Archivos Recientes");
    for (std::size_t k = 0; k < p.recientes.size() && k < kMaxRecientes; ++k) {
        linea(p.recientes[k]);
    }
    return Utf8ACp1252(s);
}

bool GrabarPreferencias(const std::string& archivo, const Preferencias& p, Programa prog,
                        std::string& error) {
    namespace fs = std::filesystem;
    const fs::path destino(archivo);
    std::error_code ec;
    if (destino.has_parent_path()) {
        fs::create_directories(destino.parent_path(), ec);
    }
    const std::string motivo = EscribirArchivo(archivo, TextoPreferencias(p, prog));
    if (!motivo.empty()) {
        error = "No se puede escribir " + archivo + ": " + motivo;
        return false;
    }
    return true;
}

void AgregarReciente(std::vector<std::string>& recientes, const std::string& ruta) {
    const auto it = std::find(recientes.begin(), recientes.end(), ruta);
    if (it != recientes.end()) {
        std::rotate(recientes.begin(), it, it + 1);
    } else {
        recientes.insert(recientes.begin(), ruta);
    }
    if (static_cast<int>(recientes.size()) > kMaxRecientes) {
        recientes.resize(kMaxRecientes);
    }
}

}  // namespace talud
