// `DefinicionTabla`: the coordinate tables of every entity and the soil-property table as a grid of
// strings, the row operations of the table editor and the reading back into the `Estudio`.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/mensajes.h"
#include "model/estudio.h"
#include "output/grilla.h"

namespace talud {

struct ColumnaTabla {
    std::string titulo;
    int ancho = 0;  // pixels; 0: the heading text plus two blanks
    Alineacion alineacion = Alineacion::Derecha;
    char tipo = 'A';      // 'A' any text, 'D' decimal number
    int largoMaximo = 0;  // characters; 0 unlimited
};

// Rows and columns are 0-based here: row 0 holds the headings, column 0 the row numbers.
struct DefinicionTabla {
    int filas = 101;  // heading row + 100 data rows
    int filasFijas = 1;
    int columnasFijas = 1;
    int filasVisibles = 20;  // heading included
    std::string fuente = "Arial";
    int tamano = 9;
    bool negrita = false;
    std::string titulo;
    std::vector<ColumnaTabla> columnas;
    bool centrado = true;
    bool ordenable = true;  // F7 (not in the soil-property table)
    std::vector<std::vector<std::string>> celdas;  // [row][column]

    bool Aceptada = false;
    bool Modificada = false;

    [[nodiscard]] int numColumnas() const { return static_cast<int>(columnas.size()); }
    [[nodiscard]] std::string& celda(int fila, int col) {
        return celdas[static_cast<std::size_t>(fila)][static_cast<std::size_t>(col)];
    }
    [[nodiscard]] const std::string& celda(int fila, int col) const {
        return celdas[static_cast<std::size_t>(fila)][static_cast<std::size_t>(col)];
    }
};

// The entities that have a coordinate table.
enum class TablaEntidad {
    Superficie,
    NivelFreatico,
    Interface,
    CargasConcentradas,
    CargasDistribuidas,
    CargasHorizontales,
    CapasGeotextil,
    Textos,
    SuperficieFalla,
};

// The entity whose table the editing tool `herramienta` opens; false for a tool without one.
bool EntidadDeHerramienta(Programa prog, int herramienta, TablaEntidad& entidad);

// The table of an entity, filled with its values in "##0.00". `interfaz` is 0-based (Interface).
DefinicionTabla TablaDeEntidad(const Estudio& e, TablaEntidad t, int interfaz, Programa prog,
                               bool ingles);
// Reads an accepted table back into the entity: rows up to the first empty one.
void AplicarTabla(Estudio& e, TablaEntidad t, int interfaz, const DefinicionTabla& d);

// The soil-property table ("&Tabla Global") and its reading back (names, γ, c, φ).
DefinicionTabla TablaPropiedades(const Estudio& e, Programa prog, bool ingles);
void AplicarTablaPropiedades(Estudio& e, const DefinicionTabla& d);

// A cell as a number: its value when it reads as one (point as decimal separator), else 0.
float NumeroCelda(const std::string& texto);

// Row operations of the editor on the data columns (the fixed column keeps its numbers).
void InsertarFila(DefinicionTabla& d, int fila);   // an empty row at `fila`, the last row lost
void EliminarFila(DefinicionTabla& d, int fila);   // rows below move up, an empty row at the end
void OrdenarTabla(DefinicionTabla& d);             // ascending by the first data column

// Search from the cell after (fila, col) as the editor does, wrapping to the first data row and
// up to the current row. True with the found cell in (fila, col).
bool BuscarEnTabla(const DefinicionTabla& d, const std::function<bool(const std::string&)>& coincide,
                   int& fila, int& col);

}  // namespace talud
