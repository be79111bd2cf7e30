// Grids of text cells as they are printed, exported and copied: the cells, the fixed rows and
// columns, the alignments and widths, and the pure text forms of the export and the copy.
#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/mensajes.h"
#include "analysis/tabla.h"

namespace talud {

// Alignment codes of the grid: 0 left, 1 right, 2 centred.
enum class Alineacion : int { Izquierda = 0, Derecha = 1, Centro = 2 };

struct Grilla {
    std::vector<std::vector<std::string>> celdas;  // [row][column], every row as wide
    int filasFijas = 1;
    int columnasFijas = 0;
    std::vector<Alineacion> alineacionFija;  // per column: the fixed cells (headings)
    std::vector<Alineacion> alineacion;      // per column: the body cells
    std::vector<int> anchos;                 // per column [twips]; empty: not measured yet
    int altoFila = 0;                        // [twips]; 0: not measured yet
    // Body rows whose first cell is a note written across the whole row from its left edge:
    // not measured with the columns, no column rules through it. Sorted.
    std::vector<int> filasNota;

    [[nodiscard]] int filas() const { return static_cast<int>(celdas.size()); }
    [[nodiscard]] int columnas() const {
        return celdas.empty() ? 0 : static_cast<int>(celdas[0].size());
    }
    // The text of a cell; empty outside the grid.
    [[nodiscard]] const std::string& celda(int fila, int columna) const;
    // Alignment of a cell: the fixed-cell one for fixed cells, else the column's.
    [[nodiscard]] Alineacion alineacionCelda(int fila, int columna) const;
    [[nodiscard]] bool esNota(int fila) const;
};

// `ParametrosGrilla`: what the caller sets before printing or exporting a grid.
struct ParametrosGrilla {
    std::string fuenteFija = "Arial";  // fixed cells, printed bold
    int tamanoFija = 9;
    std::string fuente = "Arial";      // body cells
    int tamano = 9;
    int primeraFila = 0;
    int ultimaFila = -1;     // -1: the last row of the grid
    int primeraColumna = 0;
    int ultimaColumna = -1;  // -1: the last column of the grid
    int margenIzquierdo = 0;  // [twips]
    int margenSuperior = 0;
    int margenDerecho = 0;
    int margenInferior = 0;
    float factorAncho = 1.0F;
    float factorAlto = 1.0F;
    int altoEncabezado = 1984;  // [twips] kept free for the title block on the first row band
    bool sombreado = true;
    std::string rutaExportacion;  // the workbook named on the export file's first line
};

// Page margins of the print settings [cm] in twips (× 567, rounded half to even).
int CentimetrosATwips(double cm);

// The calculation table as a grid with the alignments its window sets: every heading centred,
// every column from 1 on right-aligned; column 0 left in `bishop` and centred in `janbu`.
Grilla GrillaDeTabla(const TablaCalculo& t, Programa prog);

// A cell that reads as a number: optional blanks around an optional sign, digits with at most
// one point as decimal separator (whatever the locale) and an optional exponent. "1,5" is not.
bool LeerNumeroCelda(std::string_view texto, double& valor);

// General form of a number: shortest text that reads back as the same value, no exponent for
// ordinary magnitudes ("12.5", "-3", "0.25").
std::string FormatoGeneralNumero(double v);

// The export text file: six parameter lines, two alignment lines and one line per exported row,
// every field followed by a Tab, lines ended by CR LF.
std::string TextoExportacion(const Grilla& g, const ParametrosGrilla& par);

// The clipboard text of rows [fila1, fila2] and columns [col1, col2]: cells joined by Tab, rows
// by a lone CR, nothing after the last. A one-row or one-column range stands for all of them.
std::string TextoCopia(const Grilla& g, int fila1, int fila2, int col1, int col2);

// Writes `bytes` to `archivo` through a temporary file beside it and a rename, so a failure
// leaves neither a half-written file nor a damaged old one. False when it cannot be written.
bool EscribirArchivoSeguro(const std::string& archivo, const std::string& bytes);

// The export text file at `archivoTexto` and its copy "HOJACALC.TXT" in the same folder.
// Returns an empty string on success, else the file that could not be written.
std::string ExportarTextoGrilla(const Grilla& g, const ParametrosGrilla& par,
                                const std::string& archivoTexto);

// One sheet of a workbook.
struct HojaLibro {
    std::string nombre;  // made valid for a sheet (at most 31 characters, no []:*?/\)
    Grilla grilla;
};

// A valid sheet name not yet in `usados` (compared without regard to case, as the spreadsheet
// does): at most 31 characters, none of []:*?/\ or control characters, no apostrophe at either
// end, not "History", not empty (then "Hoja<n>"); a name taken gets " (2)", " (3)"... It is
// added to `usados` (folded).
std::string NombreHojaLibro(const std::string& pedido, std::set<std::string>& usados, std::size_t n);

// An .xlsx workbook written sheet by sheet, so that a caller need not hold every sheet: fixed
// cells bold on grey, numbers as numbers, other text as text, column widths from the grid.
// Written as ArchivoSalida writes (the old file stays until the new one is whole).
class LibroXlsx {
  public:
    explicit LibroXlsx(const std::string& archivo);
    ~LibroXlsx();
    LibroXlsx(const LibroXlsx&) = delete;
    LibroXlsx& operator=(const LibroXlsx&) = delete;
    // `hojasPrevistas`: about how many sheets will come (memory is then kept constant when the
    // system lets the process hold a file per sheet). False when the file cannot be created.
    bool abrir(std::size_t hojasPrevistas = 0);
    // False once a sheet could not be written.
    bool agregarHoja(const std::string& nombre, const Grilla& g);
    // Closes the workbook and puts it in place. Empty on success, else the reason.
    std::string terminar();

  private:
    struct Datos;
    std::unique_ptr<Datos> m_d;
};

// Writes the sheets as an .xlsx workbook with LibroXlsx. Returns an empty string on success,
// else the reason.
std::string EscribirLibro(const std::string& archivo, const std::vector<HojaLibro>& hojas);

}  // namespace talud
