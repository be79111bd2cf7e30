// The coordinate and soil-property tables: their definitions, cells, row operations and the
// reading back of accepted tables into the study.
#include "tablas/definicion_tabla.h"

#include <algorithm>
#include <cmath>

#include "analysis/tabla.h"

namespace talud {

namespace {

// Each entity table has this many data rows below its heading row. Lists longer than this show
// only their first 100 entries, and filasLlenas never counts more than 100 rows.
constexpr int kFilasDatos = 100;

// An empty string counts as blank, as does one made only of spaces and tabs.
bool blanco(const std::string& s) {
    return s.find_first_not_of(" \t") == std::string::npos;
}

// Trims spaces only; tabs stay. For example, "  ab  " gives a=2 and b=3, so substr(2, 2) is "ab".
// A string of spaces gives "".
std::string recortado(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) {
        return {};
    }
    const auto b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

std::string txt(bool ingles, const char* es, const char* en) { return ingles ? en : es; }

// "##0.00" of a stored value.
std::string fmt(float v) { return FormatoFixed(static_cast<double>(v)); }

// The row-number column is centred and the data column right-aligned. A width of 0 here is the
// same zero that TablaPropiedades sets for janbu, where the comment says the column is sized by
// its heading.
ColumnaTabla numeroCol(const std::string& titulo) {
    return {titulo, 0, Alineacion::Centro, 'A', 3};
}
ColumnaTabla datoCol(const std::string& titulo) {
    return {titulo, 0, Alineacion::Derecha, 'D', 6};
}

// Builds kFilasDatos+1 rows. Row 0 holds the column titles, column 0 of rows 1..100 holds the text
// "1".."100", and every other cell starts empty for the callers to fill.
DefinicionTabla base(const std::string& titulo, std::vector<ColumnaTabla> cols) {
    DefinicionTabla d;
    d.titulo = titulo;
    d.columnas = std::move(cols);
    d.filas = kFilasDatos + 1;
    d.celdas.assign(static_cast<std::size_t>(d.filas),
                    std::vector<std::string>(d.columnas.size()));
    for (std::size_t c = 0; c < d.columnas.size(); ++c) {
        d.celdas[0][c] = d.columnas[c].titulo;
    }
    for (int f = 1; f < d.filas; ++f) {
        d.celda(f, 0) = std::to_string(f);
    }
    return d;
}

// Only the first min(n, 100) points are written, with two decimals. Rows past the last point stay
// blank, and those blank rows are what ends the list when the table is read back.
DefinicionTabla tablaPuntos(const std::string& titulo, const Polilinea& l, bool ingles) {
    DefinicionTabla d = base(titulo, {numeroCol(txt(ingles, " Punto ", " Point ")),
                                      datoCol("      X [m]     "), datoCol("      Y [m]     ")});
    for (int i = 0; i < std::min(l.n(), kFilasDatos); ++i) {
        d.celda(i + 1, 1) = fmt(l.p[static_cast<std::size_t>(i)].X);
        d.celda(i + 1, 2) = fmt(l.p[static_cast<std::size_t>(i)].Y);
    }
    return d;
}

// Rows before the first empty one, by the table's own rule of emptiness.
int filasLlenas(const DefinicionTabla& d, const std::function<bool(int)>& vacia) {
    // Counts data rows from row 1 up to the first row that `vacia` calls empty. Filled rows after
    // a gap are not counted. For example, with rows 1 and 2 filled, row 3 empty and row 4 filled,
    // the result is 2 and row 4 is dropped.
    int n = 0;
    for (int f = 1; f < d.filas && n < kFilasDatos; ++f) {
        if (vacia(f)) {
            break;
        }
        ++n;
    }
    return n;
}

// A row is empty only when every cell from columnasFijas on is blank. A cell holding text that
// does not read as a number still makes the row non-empty.
bool filaVacia(const DefinicionTabla& d, int f) {
    for (int c = d.columnasFijas; c < d.numColumnas(); ++c) {
        if (!blanco(d.celda(f, c))) {
            return false;
        }
    }
    return true;
}

// Replaces every point of the line with the rows before the first empty one. A cell that is blank
// or does not read as a number gives 0, so a row with only X filled becomes a point at Y = 0.
void aplicarPuntos(const DefinicionTabla& d, Polilinea& l) {
    const int n = filasLlenas(d, [&](int f) { return filaVacia(d, f); });
    l.p.clear();
    for (int f = 1; f <= n; ++f) {
        l.p.push_back({NumeroCelda(d.celda(f, 1)), NumeroCelda(d.celda(f, 2))});
    }
}

}  // namespace

// Text that does not read as a number gives 0. Readable values beyond the float range are clamped
// to the largest finite float instead of becoming infinite; for example, "1e300" gives that
// maximum.
float NumeroCelda(const std::string& texto) {
    double v = 0.0;
    if (!LeerNumeroCelda(texto, v)) {
        return 0.0F;
    }
    constexpr double kMax = 3.4028234663852886e38;
    return static_cast<float>(std::clamp(v, -kMax, kMax));
}

// Maps a tool number to its table. janbu puts horizontal loads at 6, so its geotextile layers and
// texts come one number later, and it alone has 8 (texts) and 9 (failure surface). When the result
// is false, `t` is left unchanged.
bool EntidadDeHerramienta(Programa prog, int h, TablaEntidad& t) {
    const bool janbu = prog == Programa::Janbu;
    switch (h) {
    case 1:
        t = TablaEntidad::Superficie;
        return true;
    case 2:
        t = TablaEntidad::NivelFreatico;
        return true;
    case 3:
        t = TablaEntidad::Interface;
        return true;
    case 4:
        t = TablaEntidad::CargasConcentradas;
        return true;
    case 5:
        t = TablaEntidad::CargasDistribuidas;
        return true;
    case 6:
        t = janbu ? TablaEntidad::CargasHorizontales : TablaEntidad::CapasGeotextil;
        return true;
    case 7:
        t = janbu ? TablaEntidad::CapasGeotextil : TablaEntidad::Textos;
        return true;
    case 8:
        if (janbu) {
            t = TablaEntidad::Textos;
            return true;
        }
        return false;
    case 9:
        if (janbu) {
            t = TablaEntidad::SuperficieFalla;
            return true;
        }
        return false;
    default:
        return false;
    }
}

// `prog` is not used. The tables match by position what AplicarTabla reads back: column 1 onward
// carries the fields in the order they are stored.
DefinicionTabla TablaDeEntidad(const Estudio& e, TablaEntidad t, int interfaz, Programa /*prog*/,
                               bool ingles) {
    const std::string X = "      X [m]     ";
    const std::string Y = "      Y [m]     ";
    switch (t) {
    case TablaEntidad::Superficie:
        return tablaPuntos(txt(ingles, "Superficie", "Slope Surface"), e.superficie, ingles);
    case TablaEntidad::NivelFreatico:
        return tablaPuntos(txt(ingles, "Nivel Freático", "Water Table"), e.nivelFreatico, ingles);
    case TablaEntidad::Interface: {
        // An index outside the interfaces gives a default-constructed InterfaceSuelo. The table is
        // then titled with that interface's name and filled from its line instead of failing.
        const bool hay = interfaz >= 0 && interfaz < static_cast<int>(e.interfaces.size());
        const InterfaceSuelo vacia;
        const InterfaceSuelo& it = hay ? e.interfaces[static_cast<std::size_t>(interfaz)] : vacia;
        return tablaPuntos(txt(ingles, "Interfaz ", "Interface ") + it.Nombre, it.linea, ingles);
    }
    case TablaEntidad::SuperficieFalla:
        return tablaPuntos(txt(ingles, "Superficie de Falla ", "Failure Surface "),
                           e.superficieActual().linea, ingles);
    case TablaEntidad::CargasConcentradas: {
        DefinicionTabla d =
            base(txt(ingles, "Cargas Concentradas", "Concentrated Loads"),
                 {numeroCol(" No. "), datoCol(X), datoCol(Y),
                  datoCol(txt(ingles, " Carga [Ton] ", " Load [Ton] "))});
        // Loads past the hundredth are not shown, and because AplicarTabla replaces the whole
        // list, they are lost if this table is applied.
        for (std::size_t i = 0; i < e.cargasConcentradas.size() && i < kFilasDatos; ++i) {
            const auto& c = e.cargasConcentradas[i];
            const int f = static_cast<int>(i) + 1;
            d.celda(f, 1) = fmt(c.X);
            d.celda(f, 2) = fmt(c.Y);
            d.celda(f, 3) = fmt(c.P);
        }
        return d;
    }
    case TablaEntidad::CargasDistribuidas: {
        DefinicionTabla d =
            base(txt(ingles, "Cargas Distribuidas", "Distributed Loads"),
                 {numeroCol(" No. "), datoCol(X), datoCol(Y),
                  datoCol(txt(ingles, " Carga [Ton/m] ", " Load  [Ton/m] ")),
                  datoCol(txt(ingles, " Ancho [m] ", " Width [m] "))});
        for (std::size_t i = 0; i < e.cargasDistribuidas.size() && i < kFilasDatos; ++i) {
            const auto& c = e.cargasDistribuidas[i];
            const int f = static_cast<int>(i) + 1;
            d.celda(f, 1) = fmt(c.X);
            d.celda(f, 2) = fmt(c.Y);
            d.celda(f, 3) = fmt(c.q);
            d.celda(f, 4) = fmt(c.Ancho);
        }
        return d;
    }
    case TablaEntidad::CargasHorizontales: {
        DefinicionTabla d = base(txt(ingles, "Cargas Horizontales", "Horizontal Loads"),
                                 {numeroCol(" No. "), datoCol(X), datoCol(Y), datoCol(" Carga [Ton] ")});
        for (std::size_t i = 0; i < e.cargasHorizontales.size() && i < kFilasDatos; ++i) {
            const auto& c = e.cargasHorizontales[i];
            const int f = static_cast<int>(i) + 1;
            d.celda(f, 1) = fmt(c.X);
            d.celda(f, 2) = fmt(c.Y);
            d.celda(f, 3) = fmt(c.H);
        }
        return d;
    }
    case TablaEntidad::CapasGeotextil: {
        DefinicionTabla d =
            base(txt(ingles, "Capas de Geotextil", "Geotextile Layers"),
                 {numeroCol(txt(ingles, " Capa No. ", " Layer No. ")),
                  datoCol(txt(ingles, "  ORDENADA [m]  ", "  ORDENATE [m]  ")),
                  datoCol(txt(ingles, "  LONGITUD [m]  ", "  LENGTH [m]  "))});
        for (std::size_t i = 0; i < e.capasGeotextil.size() && i < kFilasDatos; ++i) {
            const int f = static_cast<int>(i) + 1;
            d.celda(f, 1) = fmt(e.capasGeotextil[i].Y);
            d.celda(f, 2) = fmt(e.capasGeotextil[i].L);
        }
        return d;
    }
    case TablaEntidad::Textos: {
        // Free text is left-aligned, and its cell is copied as it stands, not formatted as a
        // number.
        ColumnaTabla texto{txt(ingles, "           Texto          ", "           Text           "), 0,
                           Alineacion::Izquierda, 'A', 0};
        DefinicionTabla d = base(txt(ingles, "Anotaciones", "Notes"),
                                 {numeroCol(" No. "), datoCol(X), datoCol(Y), texto});
        for (std::size_t i = 0; i < e.textos.size() && i < kFilasDatos; ++i) {
            const int f = static_cast<int>(i) + 1;
            d.celda(f, 1) = fmt(e.textos[i].X);
            d.celda(f, 2) = fmt(e.textos[i].Y);
            d.celda(f, 3) = e.textos[i].texto;
        }
        return d;
    }
    }
    // Reached only for a value outside the enumerators; it returns a default table.
    return {};
}

// Each case rebuilds its whole list from the rows before the first empty one, so deleted rows and
// rows after a gap disappear from the study. An interface index out of range changes nothing.
void AplicarTabla(Estudio& e, TablaEntidad t, int interfaz, const DefinicionTabla& d) {
    auto vacia = [&](int f) { return filaVacia(d, f); };
    switch (t) {
    case TablaEntidad::Superficie:
        aplicarPuntos(d, e.superficie);
        return;
    case TablaEntidad::NivelFreatico:
        aplicarPuntos(d, e.nivelFreatico);
        return;
    case TablaEntidad::Interface:
        if (interfaz >= 0 && interfaz < static_cast<int>(e.interfaces.size())) {
            aplicarPuntos(d, e.interfaces[static_cast<std::size_t>(interfaz)].linea);
        }
        return;
    case TablaEntidad::SuperficieFalla:
        aplicarPuntos(d, e.superficieActual().linea);
        return;
    case TablaEntidad::CargasConcentradas: {
        // For loads, a row ends the list only when all its data cells are blank. A partly filled
        // row is kept, and its blank cells read as 0.
        const int n = filasLlenas(d, vacia);
        e.cargasConcentradas.clear();
        for (int f = 1; f <= n; ++f) {
            e.cargasConcentradas.push_back({NumeroCelda(d.celda(f, 1)), NumeroCelda(d.celda(f, 2)),
                                            NumeroCelda(d.celda(f, 3))});
        }
        return;
    }
    case TablaEntidad::CargasDistribuidas: {
        const int n = filasLlenas(d, vacia);
        e.cargasDistribuidas.clear();
        for (int f = 1; f <= n; ++f) {
            e.cargasDistribuidas.push_back({NumeroCelda(d.celda(f, 1)), NumeroCelda(d.celda(f, 2)),
                                            NumeroCelda(d.celda(f, 3)), NumeroCelda(d.celda(f, 4))});
        }
        return;
    }
    case TablaEntidad::CargasHorizontales: {
        const int n = filasLlenas(d, vacia);
        e.cargasHorizontales.clear();
        for (int f = 1; f <= n; ++f) {
            e.cargasHorizontales.push_back({NumeroCelda(d.celda(f, 1)), NumeroCelda(d.celda(f, 2)),
                                            NumeroCelda(d.celda(f, 3))});
        }
        return;
    }
    case TablaEntidad::CapasGeotextil: {
        // Only the elevation decides whether a row is empty; each layer keeps its X0.
        const int n = filasLlenas(d, [&](int f) { return blanco(d.celda(f, 1)); });
        std::vector<CapaGeotextil> capas;
        for (int f = 1; f <= n; ++f) {
            CapaGeotextil c;
            if (f - 1 < static_cast<int>(e.capasGeotextil.size())) {
                c = e.capasGeotextil[static_cast<std::size_t>(f - 1)];
            }
            c.Y = NumeroCelda(d.celda(f, 1));
            c.L = NumeroCelda(d.celda(f, 2));
            capas.push_back(c);
        }
        e.capasGeotextil = std::move(capas);
        return;
    }
    case TablaEntidad::Textos: {
        // Empty when X and Y are 0 and the text is blank.
        const int n = filasLlenas(d, [&](int f) {
            // Any cell that does not read as a number also reads as 0 here, so such a row with
            // blank text also ends the list. The stored text is trimmed of spaces at both ends.
            return NumeroCelda(d.celda(f, 1)) == 0.0F && NumeroCelda(d.celda(f, 2)) == 0.0F &&
                   blanco(d.celda(f, 3));
        });
        e.textos.clear();
        for (int f = 1; f <= n; ++f) {
            e.textos.push_back(
                {NumeroCelda(d.celda(f, 1)), NumeroCelda(d.celda(f, 2)), recortado(d.celda(f, 3))});
        }
        return;
    }
    }
}

// Builds one row per soil layer: interfaces + 1 layers, plus the heading row. For example, 2
// interfaces give 3 layers and 4 rows. Row 1 is the top layer, which has a blank number and a
// fixed name, and janbu shows that name in Spanish whatever the language.
DefinicionTabla TablaPropiedades(const Estudio& e, Programa prog, bool ingles) {
    DefinicionTabla d;
    d.titulo = txt(ingles, "Propiedades del suelo", "Soil Properties");
    d.columnas = {{" Interface # ", 80, Alineacion::Centro, 'A', 3},
                  {txt(ingles, " Nombre ", " Name "), 180, Alineacion::Izquierda, 'A', 0},
                  {txt(ingles, " Peso ", " Weight "), 0, Alineacion::Derecha, 'D', 6},
                  {txt(ingles, " Cohesión ", " Cohesion "), 0, Alineacion::Derecha, 'D', 6},
                  {txt(ingles, " Angulo de Fricción ", " Friction Angle "), 0, Alineacion::Derecha,
                   'D', 6}};
    // Row k+1 is applied to soil k by position, so this table keeps its rows in layer order.
    d.ordenable = false;
    if (prog == Programa::Janbu) {
        // janbu sizes every column by its heading.
        d.columnas[0].ancho = 0;
        d.columnas[1].ancho = 0;
    }
    const auto capas = e.interfaces.size() + 1;
    d.filas = static_cast<int>(capas) + 1;
    d.celdas.assign(static_cast<std::size_t>(d.filas), std::vector<std::string>(5));
    for (std::size_t c = 0; c < 5; ++c) {
        d.celdas[0][c] = d.columnas[c].titulo;
    }
    for (std::size_t k = 0; k < capas; ++k) {
        // A layer with no soil stored yet shows the values of a default Suelo.
        const Suelo s = k < e.suelos.size() ? e.suelos[k] : Suelo{};
        auto& f = d.celdas[k + 1];
        f[0] = k == 0 ? std::string() : std::to_string(k);
        if (k == 0) {
            f[1] = prog == Programa::Janbu ? "SUPERFICIE" : txt(ingles, "SUPERFICIE", "SURFACE");
        } else {
            f[1] = s.Nombre;
        }
        f[2] = fmt(s.PesoEspecifico);
        f[3] = fmt(s.Cohesion);
        f[4] = fmt(s.AnguloFriccion);
    }
    return d;
}

// Grows the soil list to interfaces + 1 and writes row k+1 into soil k, including the top layer's
// name. Soils beyond the table's rows are left as they are.
void AplicarTablaPropiedades(Estudio& e, const DefinicionTabla& d) {
    if (e.suelos.size() < e.interfaces.size() + 1) {
        e.suelos.resize(e.interfaces.size() + 1);
    }
    for (std::size_t k = 0; k < e.suelos.size() && k + 1 < d.celdas.size(); ++k) {
        const auto& f = d.celdas[k + 1];
        Suelo& s = e.suelos[k];
        s.Nombre = recortado(f[1]);
        s.PesoEspecifico = NumeroCelda(f[2]);
        s.Cohesion = NumeroCelda(f[3]);
        s.AnguloFriccion = NumeroCelda(f[4]);
        // The interface's drawn name follows its layer's.
        if (k >= 1 && k - 1 < e.interfaces.size()) {
            e.interfaces[k - 1].Nombre = s.Nombre;
        }
    }
}

void InsertarFila(DefinicionTabla& d, int fila) {
    if (fila < d.filasFijas || fila >= d.filas) {
        return;
    }
    for (int f = d.filas - 1; f > fila; --f) {
        for (int c = d.columnasFijas; c < d.numColumnas(); ++c) {
            d.celda(f, c) = d.celda(f - 1, c);
        }
    }
    for (int c = d.columnasFijas; c < d.numColumnas(); ++c) {
        d.celda(fila, c).clear();
    }
    d.Modificada = true;
}

// Shifts the data cells below `fila` up one row and clears the last row, so the table keeps its
// row count.
void EliminarFila(DefinicionTabla& d, int fila) {
    if (fila < d.filasFijas || fila >= d.filas) {
        return;
    }
    for (int f = fila; f + 1 < d.filas; ++f) {
        for (int c = d.columnasFijas; c < d.numColumnas(); ++c) {
            d.celda(f, c) = d.celda(f + 1, c);
        }
    }
    for (int c = d.columnasFijas; c < d.numColumnas(); ++c) {
        d.celda(d.filas - 1, c).clear();
    }
    d.Modificada = true;
}

// Sorts whole data rows by their first data cell, while the fixed columns stay in place so the
// numbering still reads 1..n. For example, first cells "10", "2", "abc" and "" end up in the order
// 2, 10, abc, blank.
void OrdenarTabla(DefinicionTabla& d) {
    const int c0 = d.columnasFijas;
    if (c0 >= d.numColumnas() || d.filas <= d.filasFijas) {
        return;
    }
    std::vector<std::vector<std::string>> filas;
    for (int f = d.filasFijas; f < d.filas; ++f) {
        std::vector<std::string> datos(d.celdas[static_cast<std::size_t>(f)].begin() + c0,
                                       d.celdas[static_cast<std::size_t>(f)].end());
        filas.push_back(std::move(datos));
    }
    // Blank first cells go last; numbers by value before texts; texts by their characters.
    std::stable_sort(filas.begin(), filas.end(), [](const auto& a, const auto& b) {
        const bool va = blanco(a[0]);
        const bool vb = blanco(b[0]);
        if (va || vb) {
            // Both blank compare as equal, and a blank row goes after a non-blank one. stable_sort
            // keeps the order of equal rows, so the empty rows stay at the end.
            return !va && vb;
        }
        double x = 0.0;
        double y = 0.0;
        const bool na = LeerNumeroCelda(a[0], x);
        const bool nb = LeerNumeroCelda(b[0], y);
        if (na && nb) {
            return x < y;
        }
        if (na != nb) {
            // A number goes before a text. Two texts compare byte by byte, so case and accents
            // decide.
            return na;
        }
        return a[0] < b[0];
    });
    for (int f = d.filasFijas; f < d.filas; ++f) {
        auto& fila = d.celdas[static_cast<std::size_t>(f)];
        const auto& datos = filas[static_cast<std::size_t>(f - d.filasFijas)];
        std::copy(datos.begin(), datos.end(), fila.begin() + c0);
    }
    d.Modificada = true;
}

// `fila` and `col` are both the start and the result, and they change only on a match. For
// example, with fila=5, col=2 and 101 rows, the search tries row 6 from column 2, then rows
// 7..100, then rows filasFijas..5.
bool BuscarEnTabla(const DefinicionTabla& d, const std::function<bool(const std::string&)>& coincide,
                   int& fila, int& col) {
    const int c0 = d.columnasFijas;
    const int nc = d.numColumnas();
    auto probar = [&](int f, int desde) {
        for (int c = std::max(desde, c0); c < nc; ++c) {
            if (coincide(d.celda(f, c))) {
                fila = f;
                col = c;
                return true;
            }
        }
        return false;
    };
    // The row after the current one from the current column, the rows below it, then from the
    // first data row up to and including the current row.
    const int siguiente = fila + 1;
    if (siguiente < d.filas && probar(siguiente, col)) {
        return true;
    }
    for (int f = siguiente + 1; f < d.filas; ++f) {
        if (probar(f, c0)) {
            return true;
        }
    }
    // The min keeps the last row tried inside the table when `fila` is at or past its end.
    for (int f = d.filasFijas; f <= std::min(fila, d.filas - 1); ++f) {
        if (probar(f, c0)) {
            return true;
        }
    }
    return false;
}

}  // namespace talud
