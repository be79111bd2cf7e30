// The calculation table of one surface on an open print job.
#pragma once

#include "analysis/tabla.h"
#include "model/preferencias.h"

class QPainter;
class QPrinter;

namespace talud::gui {

// Prints `t` from the top of the current page, going on to further pages as needed.
void ImprimirTablaCalculo(QPrinter& impresora, QPainter& p, const TablaCalculo& t,
                          const Preferencias& pref, bool ingles);

}  // namespace talud::gui
