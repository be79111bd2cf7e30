// The calculation tables as data: cells exactly as the table window, its printout, the export
// and the clipboard show them.
#pragma once

#include <string>
#include <vector>

#include "analysis/bishop.h"
#include "analysis/janbu.h"
#include "analysis/metodos.h"

namespace talud {

struct TablaCalculo {
    std::vector<std::vector<std::string>> celdas;  // [row][column]; row 0 (and 1 for janbu) headings
    int filasFijas = 1;
    // Rows whose first cell is a note that runs across the whole row (printed tables only).
    std::vector<int> filasNota;
    [[nodiscard]] int filas() const { return static_cast<int>(celdas.size()); }
    [[nodiscard]] int columnas() const { return celdas.empty() ? 0 : static_cast<int>(celdas[0].size()); }
};

// Number forms of the tables: "Fixed" (at least one digit, two decimals), "###0", "##0.00 ".
std::string FormatoFixed(double v);
std::string FormatoEntero(double v);
std::string FormatoFS(double v);  // "##0.00 " of the absolute value, with its trailing blank

TablaCalculo TablaBishop(const Estudio& e, const ResultadoBishop& r, bool ingles);
// Which passes a Janbu table holds: every one (the window, the exports, the clipboard), or, on
// paper, for a run of more than kPasadasImpresasCompletas passes only the initial pass, the first
// pass, the last kUltimasPasadasImpresas passes and the direct solution, with one row saying how
// many passes were left out between them.
enum class FormaTabla { Completa, Impresa };
inline constexpr int kPasadasImpresasCompletas = 20;
inline constexpr int kUltimasPasadasImpresas = 10;

TablaCalculo TablaJanbu(const ResultadoJanbu& r, bool ingles,
                        FormaTabla forma = FormaTabla::Completa);
// The row of a printed Janbu table that stands for `n` passes left out.
std::string TextoPasadasOmitidas(int n, bool ingles);
// The table of the ordinary method, Spencer or Morgenstern-Price: per slice the geometry, weight,
// pore-water force, base normal and shear forces and the interslice normal and shear forces, with
// the factor (and lambda for the rigorous methods) in its last rows.
TablaCalculo TablaMetodo(const ResultadoMetodo& r, bool ingles);

// Appends the warnings a factor carries, one row each after an empty row, the text in the first
// column (the table windows, printouts and exports show what the factor carries).
void AgregarAvisos(TablaCalculo& t, const std::vector<Aviso>& avisos, bool ingles);

// Tab-separated text of a table (rows by lines), for the clipboard and the text export.
std::string TextoTabulado(const TablaCalculo& t);

}  // namespace talud
