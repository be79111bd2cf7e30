// The shipped data folder and the colour schemes read from it.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>

#include "base/mensajes.h"

namespace talud::gui {

// Colour slots 1..10 of a scheme (index 0 unused).
struct Colores {
    std::array<QColor, 11> slot;
    [[nodiscard]] const QColor& operator[](int i) const {
        return slot[static_cast<std::size_t>(i)];
    }
};

// The built-in scheme, used when no "COLORS.DAT" can be read.
Colores ColoresPorDefecto();

// The folder of the shipped data: beside the program, in the installed share folder, or the
// source tree's data folder of this build. Empty when none exists.
QString DirectorioDatos();

// Makes `dir` the data folder for the rest of the run (tests with their own schemes and
// files); empty returns to the search above.
void FijarDirectorioDatos(const QString& dir);

// A file of the data folder ("PISTAS.DAT"), its name matched without regard to case; empty
// when it does not exist.
QString ArchivoDatos(const QString& nombre);

// The folder holding the colour-scheme folders "SKIN*".
QString DirectorioEsquemas();

// The "SKIN*" folders, in directory order.
QStringList EsquemasDisponibles();

// Reads "COLORS.DAT" of a scheme (nine values in bishop, ten in janbu, 0x00BBGGRR) into the
// slots; false (and `c` unchanged) when the file is missing, short, not numeric or holds a value
// above 0xFFFFFF.
bool LeerColores(const QString& esquema, Programa prog, Colores& c);

// Colour of the standard 16-colour palette.
QColor ColorPaleta(int i);

}  // namespace talud::gui
