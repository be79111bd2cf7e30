// Texts of the windows in the program's language and the number forms of the screen.
#pragma once

#include <QString>

#include <string>

#include "base/mensajes.h"

namespace talud::gui {

// The Spanish or the English text (both UTF-8 literals).
inline QString Tx(bool ingles, const char* es, const char* en) {
    return QString::fromUtf8(ingles ? en : es);
}

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

// "##0.00": at least one integer digit and exactly two decimals, never "-0.00".
QString FormatoNumero(double v);

// Shortest general decimal form of a single-precision value (5, 2.5, 12.25), no exponent.
QString FormatoGeneral(double v);

// General form preceded by a blank when not negative.
QString FormatoSigno(double v);

// "Estabilidad de Kastril - Método de Bishop" and its siblings.
QString TituloPrograma(Programa prog, bool ingles);

// Title of the message boxes that carry the application's default title.
QString TituloAplicacion();

}  // namespace talud::gui
