// Reading and writing the companion file of a study.
#include "model/complemento.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "model/estudio.h"
#include "model/lectura.h"
#include "model/numero.h"
#include "base/escritura.h"

namespace talud {

namespace {

std::string real(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::vector<std::string> campos(const std::string& linea) {
    std::vector<std::string> c;
    std::istringstream in(linea);
    std::string w;
    while (in >> w) {
        c.push_back(w);
    }
    return c;
}

bool terminaEnKslMinuscula(const std::string& a) {
    return a.size() >= 4 && a.compare(a.size() - 4, 4, ".ksl") == 0;
}

bool conExtensionKsl(const std::string& a) {
    if (a.size() < 4 || a[a.size() - 4] != '.') {
        return false;
    }
    std::string x = a.substr(a.size() - 3);
    for (char& ch : x) {
        ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
    }
    return x == "KSL";
}

}  // namespace

std::string RutaComplemento(const std::string& archivoEstudio) {
    if (!conExtensionKsl(archivoEstudio)) {
        return archivoEstudio + ".KSA";
    }
    return archivoEstudio.substr(0, archivoEstudio.size() - 4) +
           (terminaEnKslMinuscula(archivoEstudio) ? ".ksa" : ".KSA");
}

std::string TextoComplemento(const DatosAleatorios& d) {
    std::string t(kCabeceraComplemento);
    t += "\n# Random input of the probabilistic analysis; the means are the study's values.\n";
    t += "sampling " + std::string(ClaveMuestreo(d.muestreo)) + "\n";
    t += "samples " + std::to_string(d.muestras) + "\n";
    t += "seed " + std::to_string(d.semilla) + "\n";
    t += std::string("surface ") + (d.buscar ? "search" : "current") + "\n";
    for (const VariableAleatoria& v : d.variables) {
        t += "variable " + (PropiedadDeSuelo(v.propiedad) ? std::to_string(v.suelo) : std::string("-")) +
             " " + ClavePropiedad(v.propiedad) + " " + ClaveDistribucion(v.distribucion) + " " +
             real(v.desviacion) + " " + (v.conMinimo ? real(v.minimo) : "-") + " " +
             (v.conMaximo ? real(v.maximo) : "-") + "\n";
    }
    for (const CorrelacionSuelo& c : d.correlaciones) {
        t += "correlation " + std::to_string(c.suelo) + " " + real(c.rho) + "\n";
    }
    return t;
}

bool LeerComplementoDeTexto(std::string_view texto, const std::string& nombre, DatosAleatorios& salida,
                            std::string& error, bool ingles) {
    DatosAleatorios d;
    std::size_t pos = 0;
    int numero = 0;
    bool cabecera = false;
    auto fallo = [&](const std::string& es, const std::string& en) {
        error = nombre + (ingles ? ", line " : ", línea ") + std::to_string(numero) + ": " + (ingles ? en : es);
        return false;
    };
    while (pos < texto.size()) {
        std::size_t fin = texto.find('\n', pos);
        if (fin == std::string_view::npos) {
            fin = texto.size();
        }
        std::string linea(texto.substr(pos, fin - pos));
        pos = fin + 1;
        ++numero;
        if (!linea.empty() && linea.back() == '\r') {
            linea.pop_back();
        }
        if (linea.find('\0') != std::string::npos) {
            return fallo("el archivo no es de texto", "the file is not text");
        }
        if (const std::size_t h = linea.find('#'); h != std::string::npos) {
            linea.erase(h);  // a comment, whole line or after the values
        }
        while (!linea.empty() && (linea.back() == ' ' || linea.back() == '\t')) {
            linea.pop_back();
        }
        if (!cabecera) {
            if (linea.rfind("TALUD-COMPLEMENTO ", 0) == 0 && linea != kCabeceraComplemento) {
                return fallo("versión desconocida del archivo complementario (se esperaba \"" +
                                 std::string(kCabeceraComplemento) + "\")",
                             "unknown version of the companion file (expected \"" +
                                 std::string(kCabeceraComplemento) + "\")");
            }
            if (linea != kCabeceraComplemento) {
                return fallo("se esperaba \"" + std::string(kCabeceraComplemento) + "\"",
                             "expected \"" + std::string(kCabeceraComplemento) + "\"");
            }
            cabecera = true;
            continue;
        }
        const std::vector<std::string> c = campos(linea);
        if (c.empty()) {
            continue;
        }
        const std::string& k = c[0];
        if (k == "sampling" && c.size() == 2) {
            if (c[1] == ClaveMuestreo(Muestreo::MonteCarlo)) {
                d.muestreo = Muestreo::MonteCarlo;
            } else if (c[1] == ClaveMuestreo(Muestreo::HipercuboLatino)) {
                d.muestreo = Muestreo::HipercuboLatino;
            } else {
                return fallo("se esperaba monte-carlo o latin-hypercube, no " + c[1],
                             "expected monte-carlo or latin-hypercube, not " + c[1]);
            }
        } else if (k == "samples" && c.size() == 2) {
            if (!LeerEnteroCompleto(c[1], d.muestras) || d.muestras < 1 || d.muestras > kMaxMuestras) {
                return fallo("número de muestras no válido: " + c[1], "invalid number of samples: " + c[1]);
            }
        } else if (k == "seed" && c.size() == 2) {
            if (!LeerEnteroCompleto(c[1], d.semilla)) {
                return fallo("semilla no válida: " + c[1], "invalid seed: " + c[1]);
            }
        } else if (k == "surface" && c.size() == 2) {
            if (c[1] != "current" && c[1] != "search") {
                return fallo("se esperaba current o search, no " + c[1], "expected current or search, not " + c[1]);
            }
            d.buscar = c[1] == "search";
        } else if (k == "variable" && c.size() == 7) {
            VariableAleatoria v;
            if (!PropiedadDeClave(c[2], v.propiedad)) {
                return fallo("propiedad desconocida: " + c[2], "unknown property: " + c[2]);
            }
            if (PropiedadDeSuelo(v.propiedad)) {
                if (!LeerEnteroCompleto(c[1], v.suelo) || v.suelo < 0 || v.suelo > kMaxInterfaces) {
                    return fallo("número de suelo no válido: " + c[1], "invalid soil number: " + c[1]);
                }
            } else if (c[1] != "-") {
                return fallo("se esperaba - en lugar del suelo, no " + c[1], "expected - for the soil, not " + c[1]);
            }
            if (!DistribucionDeClave(c[3], v.distribucion)) {
                return fallo("distribución desconocida: " + c[3], "unknown distribution: " + c[3]);
            }
            if (!LeerDobleCompleto(c[4], v.desviacion) || v.desviacion < 0.0) {
                return fallo("desviación estándar no válida: " + c[4], "invalid standard deviation: " + c[4]);
            }
            v.conMinimo = c[5] != "-";
            v.conMaximo = c[6] != "-";
            if ((v.conMinimo && !LeerDobleCompleto(c[5], v.minimo)) || (v.conMaximo && !LeerDobleCompleto(c[6], v.maximo)) ||
                (v.conMinimo && v.conMaximo && !(v.minimo < v.maximo))) {
                return fallo("límites no válidos: " + c[5] + " " + c[6], "invalid bounds: " + c[5] + " " + c[6]);
            }
            d.variables.push_back(v);
        } else if (k == "correlation" && c.size() == 3) {
            CorrelacionSuelo r;
            if (!LeerEnteroCompleto(c[1], r.suelo) || r.suelo < 0 || r.suelo > kMaxInterfaces) {
                return fallo("número de suelo no válido: " + c[1], "invalid soil number: " + c[1]);
            }
            if (!LeerDobleCompleto(c[2], r.rho) || !(r.rho > -1.0 && r.rho < 1.0)) {
                return fallo("coeficiente de correlación no válido (entre -1 y 1): " + c[2],
                             "invalid correlation coefficient (between -1 and 1): " + c[2]);
            }
            d.correlaciones.push_back(r);
        } else {
            return fallo("línea no reconocida: " + linea, "unrecognised line: " + linea);
        }
    }
    if (!cabecera) {
        numero = 1;
        return fallo("el archivo está vacío", "the file is empty");
    }
    salida = std::move(d);
    return true;
}

ResultadoArchivo LeerComplemento(const std::string& archivoEstudio, DatosAleatorios& d, bool ingles) {
    const std::string ruta = RutaComplemento(archivoEstudio);
    d = DatosAleatorios{};
    std::string bytes;
    const Lectura l = LeerArchivoLimitado(ruta, kLimiteArchivoDatos, bytes);
    if (l == Lectura::NoExiste) {
        return {};
    }
    std::string error;
    if (l != Lectura::Leido) {
        error = TextoLectura(l, ruta, kLimiteArchivoDatos, ingles);
    } else if (LeerComplementoDeTexto(bytes, ruta, d, error, ingles)) {
        return {};
    }
    d = DatosAleatorios{};
    d.sinLeer = true;
    return ResultadoArchivo{
        false, (ingles ? "The companion file of the study could not be read; its random variables are "
                         "not loaded and the file is left as it is until they are set again.\n"
                       : "No se pudo leer el archivo complementario del estudio; sus variables "
                         "aleatorias no se cargan y el archivo queda como está hasta que se definan "
                         "de nuevo.\n") +
                   error};
}

ResultadoArchivo LeerEstudioConComplemento(const std::string& archivo, Estudio& e, bool ingles,
                                           std::string* version, ResultadoArchivo& complemento) {
    const CerrojoPar cerrojo(archivo, CerrojoPar::Modo::Lectura);
    complemento = {};
    ResultadoArchivo r = LeerEstudio(archivo, e, ingles, version);
    if (r.ok) {
        complemento = LeerComplemento(archivo, e.aleatorias, ingles);
    }
    return r;
}

ResultadoArchivo GrabarComplemento(const std::string& archivoEstudio, const DatosAleatorios& d, bool ingles) {
    const std::string ruta = RutaComplemento(archivoEstudio);
    if (d.sinLeer) {
        return {};
    }
    if (d.vacios()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(ruta, ec))) {
            std::filesystem::remove(ruta, ec);
            if (ec) {
                return ResultadoArchivo{false, (ingles ? "Could not remove the old companion file "
                                                       : "No se pudo borrar el archivo complementario antiguo ") +
                                                   ruta};
            }
        }
        return {};
    }
    if (EscribirArchivoAtomico(ruta, TextoComplemento(d))) {
        return {};
    }
    return ResultadoArchivo{false, ingles ? "Could not write file " + ruta : "No se pudo grabar el archivo " + ruta};
}

}  // namespace talud
