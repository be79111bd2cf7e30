// Batch mode of both programs: read a study, print its summary or its factors of safety
// (plain or JSON), convert it to the current file version. Never needs a display.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "analysis/busqueda.h"
#include "base/mensajes.h"
#include "analysis/metodos.h"
#include "batch/lote_probabilistico.h"
#include "model/estudio.h"

namespace talud {

struct OpcionesLote {
    std::string archivo;        // the study
    std::string guardar;        // --save OUT.KSL
    std::string imagen;         // --picture OUT.png
    std::string informe;        // --report OUT.pdf
    bool completo = false;      // --full: the full report instead of the printed one
    std::string dxf;            // --dxf OUT.DXF
    int ancho = 1600;           // --size WxH
    int alto = 1000;
    bool json = false;          // --json
    bool dovelas = false;       // --slices
    bool resumen = false;       // --summary: only the study's summary
    bool tabla = false;         // --table: the calculation table of each surface, tab-separated
    std::string exportarTabla;  // --export-table OUT.txt | OUT.xlsx
    std::string imprimirTabla;  // --print-table OUT.pdf
    bool ingles = false;        // --lang en
    double epsilon = 0.01;      // --epsilon E, else the user's settings
    bool epsilonDado = false;
    bool buscar = false;        // --search: the critical-surface search
    bool rejillaDada = false;   // --grid X0,Y0,X1,Y1,NX,NY
    CajaBusqueda rejilla;
    std::string metodo;         // --method NAME: bishop|janbu (the program's own), ordinary, spencer, mp
    bool todosMetodos = false;  // --methods all: every method of the program side by side
    double limiteTiempo = 0.0;  // --time-limit S: the run ends (status 1) after S seconds; 0 none
    OpcionesLoteProbabilistico probabilistico;  // --probabilistic and its options
    // Not an argument: the search's result, set for the picture exporter, which draws its map.
    const ResultadoBusqueda* busqueda = nullptr;
    // Not an argument: the probabilistic analysis's result, whose histogram the picture draws.
    const ResultadoProbabilistico* resultadoProbabilistico = nullptr;
};

// Parses the arguments that follow the program name. Returns false with a message on a usage
// error. `--batch` itself is accepted and ignored.
bool LeerArgumentosLote(const std::vector<std::string>& args, OpcionesLote& op, std::string& error);

// Renders the drawing of the study to a PNG file; provided by the GUI library. Returns an empty
// string on success, else the reason.
using ExportadorImagen =
    std::function<std::string(Estudio& e, Programa prog, const OpcionesLote& op)>;

// The method `--method` names (the program's own when none, or a name this program lacks).
Metodo MetodoLote(const OpcionesLote& op, Programa prog);

// Prints the calculation tables of every saved surface to the PDF file `op.imprimirTabla`;
// provided by the GUI library. Returns an empty string on success, else the reason.
using ImpresorTablas =
    std::function<std::string(Estudio& e, Programa prog, const OpcionesLote& op)>;

// Prints the report (data and solution, drawing and tables of every saved surface; with
// `completo`, the full report) to a PDF file; provided by the GUI library. Returns an empty string on success, else the reason.
using ExportadorInforme = ExportadorImagen;

// Runs batch mode. Exit status: 0 success, 1 a file refused or not read or written, 2 usage.
// `verPreferencias` are the view switches of the user's settings (the DXF labels).
int EjecutarLote(const std::vector<std::string>& args, Programa prog, std::ostream& out,
                 std::ostream& err, const ExportadorImagen& imagen = {},
                 double epsilonPreferencias = 0.01, const ImpresorTablas& impresor = {},
                 const ExportadorInforme& informe = {},
                 const std::vector<bool>& verPreferencias = {});

// Short text summary of a study (file version, titles, counts, axes).
void EscribirResumen(std::ostream& out, const Estudio& e, const std::string& version);

}  // namespace talud
