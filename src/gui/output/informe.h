// The printed output of a study: the data and solution (`ImprimirInforme`), the drawing scaled
// to the printable area (`ImprimirDibujo`) and the calculation tables of the chosen saved
// surfaces (`ImprimirTablasSF`), in one print job on a QPrinter (a printer or a PDF file).
#pragma once

#include <QFont>
#include <QString>

#include <vector>

#include "analysis/metodos.h"
#include "canvas/escena.h"
#include "model/estudio.h"
#include "model/preferencias.h"

class QPainter;
class QPrinter;

namespace talud::gui {

// What the print dialog chose for one print command.
struct EleccionImpresion {
    std::vector<int> superficies;  // saved surface numbers (1-based), in list order
    bool datos = true;             // data and solution
    bool grafico = false;          // the drawing
    bool tablas = false;           // the calculation tables
    bool resaltar = false;         // sliding mass hatched on the drawing
    int grosor = 1;                // ground and failure-surface line thickness, 1 to 5
};

// Everything the print job reads besides the study.
struct ContextoImpresion {
    Programa prog = Programa::Bishop;
    bool ingles = false;
    QString usuario;   // the user or business name
    QString ruta;      // the study's path without extension
    Preferencias pref;       // margins, font, colour printing, closing tolerance
    OpcionesDibujo dibujo;   // view switches, grid, slices and colours as on the screen
    int maxIteraciones = 0;  // pass limit of the calculations (0: none)
    Metodo metodo = Metodo::Propio;  // method of the factors and tables
};

// The print job on `impresora`, already set up (printer or PDF file). Every chosen part begins
// on a new page. The study is left as it was. False, with the reason in `error`, when the
// printer cannot be started.
bool ImprimirEstudio(QPrinter& impresora, Estudio& e, const ContextoImpresion& ctx,
                     const EleccionImpresion& el, QString& error);

// The saved surfaces of the study: circles (bishop) or polylines 1..n (janbu).
int NumeroSuperficiesGuardadas(const Estudio& e, Programa prog);

}  // namespace talud::gui
