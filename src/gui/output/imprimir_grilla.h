// Printing of a grid of text cells (`ImprimirGrilla`): bands across then down, the title block
// on the first page, shaded and ruled headings, per-column alignment. Works on the grid's data,
// not on a widget, so the table window, the printed report and batch mode share it.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <string>

#include "base/mensajes.h"
#include "analysis/metodos.h"
#include "model/estudio.h"
#include "output/grilla.h"

class QPainter;
class QPrinter;

namespace talud::gui {

// The title block: lines printed bold at size 10 in `fuente`, one under the other.
struct BloqueTitulo {
    QString fuente = QStringLiteral("Arial");
    QStringList lineas;
};

// Where a printing ended: pages used and the y of the bottom of the last band [twips from the
// top of the printable area], for a caller that goes on printing below it.
struct FinImpresion {
    int paginas = 0;
    int y = 0;
};

// Screen pixels to twips and back, by the screen's logical resolution (15 twips at 96 dpi).
double TwipsPorPixel();

// Fills the column widths (the widest text of the column with one blank each side) and the
// row height (text height plus 3 pixels) of a grid in twips, measured in `fuente`.
void MedirGrilla(Grilla& g, const QFont& fuente);

// `ImprimirGrilla`: prints rows and columns of the ranges of `par` with the painter `p`, already
// active on `impresora`. Begins no page before its first band and a new page before every further
// band; never ends the job. The first page starts at `yInicial` [twips] when it is >= 0, else at
// the top margin. `titulo` (may be null) is printed once at the top of the first page.
FinImpresion ImprimirGrilla(QPainter& p, QPrinter& impresora, const Grilla& g,
                            const ParametrosGrilla& par, const BloqueTitulo* titulo = nullptr,
                            int yInicial = -1);

// The same as a job of its own: opens `impresora` (a CUPS printer or a PDF file), prints and
// ends the job. False when the printer cannot be opened.
bool ImprimirGrilla(QPrinter& impresora, const Grilla& g, const ParametrosGrilla& par,
                    const BloqueTitulo* titulo = nullptr);

// The heading that names the method whose numbers follow it: "ANALISIS DE ESTABILIDAD -
// METODO DE BISHOP" (`bishop`'s own), "... METODO DE JANBU" (`janbu`'s own, in both
// languages), "... METODO DE SPENCER" and so on for the other methods.
QString TituloAnalisis(Programa prog, Metodo metodo, bool ingles);

// Lines of the title block of the calculation tables: the user name, the method, the three
// titles, the circle's centre (`bishop`), the seismic coefficient and the study's path.
QStringList LineasTituloTabla(Programa prog, bool ingles, const QString& usuario,
                              const Estudio& e, const QString& rutaEstudio,
                              Metodo metodo = Metodo::Propio);

}  // namespace talud::gui
