// `ImprimirTablasSF`: the calculation tables of chosen saved failure surfaces printed one after
// another on one print job, for the printed report and batch mode.
#pragma once

#include <functional>

#include <QString>

#include <vector>

#include "base/mensajes.h"
#include "analysis/tabla.h"
#include "batch/lote.h"
#include "model/preferencias.h"
#include "model/estudio.h"
#include "output/grilla.h"

class QPainter;
class QPrinter;

namespace talud::gui {

struct OpcionesTablasSF {
    Programa prog = Programa::Bishop;
    bool ingles = false;
    double epsilon = 0.01;
    Metodo metodo = Metodo::Propio;
    QString usuario;       // first line of each title block
    QString rutaEstudio;   // last line of each title block
    QString fuenteTitulo = QStringLiteral("Arial");
    ParametrosGrilla parametros;  // margins and fonts; the ranges are set per table
};

// The printed calculation table of the current circle (`bishop`) or polyline (`janbu`, its
// printed form: a long run keeps its first and last passes) in table mode; false when the run
// does not give one (a check fails, it does not converge).
bool TablaActual(Estudio& e, const OpcionesTablasSF& op, TablaCalculo& tabla);

// Prints the tables of the saved surfaces `elegidas` (1-based: circles in `bishop`, polylines in
// `janbu`) in that order on the painter active on `impresora`, a new page before every table
// after the first (and before the first when `nuevaPaginaAntes`). The current surface is
// restored. Returns the number of tables printed. Does not end the job.
int ImprimirTablasSF(QPainter& p, QPrinter& impresora, Estudio& e, const OpcionesTablasSF& op,
                     const std::vector<int>& elegidas, bool nuevaPaginaAntes = false);

// The table printer of batch mode: every saved surface's table into a PDF file, written beside
// the target and renamed over it.
// `usuario` gives the name printed in the title blocks; it is asked for only when tables are
// printed.
ImpresorTablas CrearImpresorTablas(const Preferencias& pref, std::function<QString()> usuario);

}  // namespace talud::gui
