// The user's settings kept between runs ("BISHOP.INI" / "JANBU.INI"): reading with defaults for
// whatever cannot be read, atomic writing, and the recent-files list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/mensajes.h"
#include "model/lectura.h"

namespace talud {

inline constexpr int kMaxRecientes = 4;
inline constexpr int kMaxSwitchesVer = 8;
// Longer font names and recent paths are not names of anything: they read as missing.
inline constexpr std::size_t kMaxNombreFuente = 255;
inline constexpr std::size_t kMaxRutaReciente = 4096;

struct Preferencias {
    std::array<float, 4> margenes{0.5F, 0.5F, 0.5F, 0.5F};  // left, right, top, bottom [cm]
    float ajusteX = 0.0F;  // snapping step in x [m], 0 = none
    float ajusteY = 0.0F;
    float epsilon = 0.01F;  // closing tolerance of the iterations, always > 0
    std::string fuenteNombre = "Arial";
    std::int16_t fuenteTamano = 8;  // [points]
    bool imprimirColor = true;
    std::int16_t grosorLineaSuperficie = 1;
    bool mostrarPistas = true;
    std::string directorioSkin = "SKIN01";
    std::vector<bool> ver;                // the view switches in menu order (7 bishop, 8 janbu)
    std::vector<std::string> recientes;   // paths without extension, most recent first

    friend bool operator==(const Preferencias&, const Preferencias&) = default;
};

// Number of view switches of each program.
int NumeroSwitchesVer(Programa prog);

// The settings of a first start: only the last view switch checked.
Preferencias PreferenciasPorDefecto(Programa prog);

// Name of the settings file of each program.
const char* NombreArchivoPreferencias(Programa prog);

// Reads the settings file (Windows-1252, any line ends). A missing file gives the defaults;
// a line that is missing or not of the expected shape gives the default of that setting; a
// value after "=" that is not a number gives 0, except where 0 is not allowed (tolerance, font
// size, line thickness), which keep their defaults. `existia` tells whether the file was read.
// Only a regular file of at most 1 MB is read; anything else gives the defaults, and `lectura`
// says what became of the file (TextoLectura gives the reason for the user).
Preferencias LeerPreferencias(const std::string& archivo, Programa prog, bool* existia = nullptr,
                              Lectura* lectura = nullptr);

// The same on text already in memory (UTF-8 or Windows-1252).
Preferencias LeerPreferenciasDeTexto(const std::string& texto, Programa prog);

// The bytes of the settings file: Windows-1252, CR LF line ends, numbers with a decimal point.
std::string TextoPreferencias(const Preferencias& p, Programa prog);

// Writes the file as ArchivoSalida writes (a temporary file renamed over it); on failure the old
// file stays as it was and `error` says why.
bool GrabarPreferencias(const std::string& archivo, const Preferencias& p, Programa prog,
                        std::string& error);

// Puts `ruta` at the top of the recent files (moving it up when present), keeping at most four.
void AgregarReciente(std::vector<std::string>& recientes, const std::string& ruta);

}  // namespace talud
