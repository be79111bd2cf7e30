// The coordinate and soil-property tables: what each entity's table shows, the reading back
// with its emptiness rules, and the row operations of the editor.
#include <gtest/gtest.h>

#include <string>

#include "tablas/definicion_tabla.h"

namespace talud {
namespace {

// A three-point surface whose last Y, 25.127, shows the two-decimal rounding. There is one
// interface named ARCILLA whose layer is suelos[1], two geotextile layers given as Y, L, X0 (the
// order the tests read them in) and one note.
Estudio estudioConDatos() {
    Estudio e;
    e.superficie.p = {{0, 10}, {20.5F, 10}, {40, 25.127F}};
    e.agregarInterface("ARCILLA");
    e.interfaces[0].linea.p = {{0, 5}, {40, 6}};
    e.suelos[0] = {"Superficie", 1.9F, 1.0F, 28.0F, -1};
    e.suelos[1] = {"ARCILLA", 1.8F, 2.5F, 20.0F, -1};
    e.capasGeotextil = {{12.0F, 30.0F, 4.5F}, {15.0F, 25.0F, 6.0F}};
    e.textos = {{5.0F, 6.0F, "Nota"}};
    return e;
}

// Tool numbers map to different entities in each program: 6 is geotextile layers in Bishop but
// horizontal loads in Janbu. Numbers with no table return false, and the entity is compared only
// when one is found.
TEST(TablaEntidad, ToolsOfEachProgram) {
    struct Caso {
        Programa prog;
        int herramienta;
        bool hay;
        TablaEntidad t;
    };
    const Caso casos[] = {
        {Programa::Bishop, 1, true, TablaEntidad::Superficie},
        {Programa::Bishop, 3, true, TablaEntidad::Interface},
        {Programa::Bishop, 6, true, TablaEntidad::CapasGeotextil},
        {Programa::Bishop, 7, true, TablaEntidad::Textos},
        {Programa::Bishop, 8, false, {}},
        {Programa::Bishop, 9, false, {}},
        {Programa::Bishop, 0, false, {}},
        {Programa::Janbu, 6, true, TablaEntidad::CargasHorizontales},
        {Programa::Janbu, 7, true, TablaEntidad::CapasGeotextil},
        {Programa::Janbu, 8, true, TablaEntidad::Textos},
        {Programa::Janbu, 9, true, TablaEntidad::SuperficieFalla},
        {Programa::Janbu, 10, false, {}},
    };
    for (const Caso& c : casos) {
        TablaEntidad t{};
        EXPECT_EQ(EntidadDeHerramienta(c.prog, c.herramienta, t), c.hay) << c.herramienta;
        if (c.hay) {
            EXPECT_EQ(t, c.t) << c.herramienta;
        }
    }
}

TEST(TablaEntidad, CellsHeadingsAndColumns) {
    const Estudio e = estudioConDatos();
    // The surface table has 101 rows, a heading row and 100 point rows numbered in column 0.
    // Coordinates are shown with two decimals, and rows past the three points are blank.
    const DefinicionTabla s = TablaDeEntidad(e, TablaEntidad::Superficie, 0, Programa::Bishop, false);
    EXPECT_EQ(s.titulo, "Superficie");
    EXPECT_EQ(s.filas, 101);
    ASSERT_EQ(s.numColumnas(), 3);
    EXPECT_EQ(s.celda(0, 0), " Punto ");
    EXPECT_EQ(s.celda(0, 1), "      X [m]     ");
    EXPECT_EQ(s.celda(2, 1), "20.50");
    EXPECT_EQ(s.celda(3, 2), "25.13");  // "##0.00"
    EXPECT_EQ(s.celda(4, 1), "");
    EXPECT_EQ(s.celda(100, 0), "100");
    EXPECT_EQ(s.columnas[0].alineacion, Alineacion::Centro);
    EXPECT_EQ(s.columnas[1].tipo, 'D');
    EXPECT_EQ(s.columnas[1].largoMaximo, 6);

    // The last argument picks English headings, as " Point " here against " Punto " above.
    const DefinicionTabla i = TablaDeEntidad(e, TablaEntidad::Interface, 0, Programa::Bishop, true);
    EXPECT_EQ(i.titulo, "Interface ARCILLA");
    EXPECT_EQ(i.celda(0, 0), " Point ");
    const DefinicionTabla q = TablaDeEntidad(e, TablaEntidad::CargasDistribuidas, 0, Programa::Bishop, true);
    EXPECT_EQ(q.celda(0, 3), " Load  [Ton/m] ");
    EXPECT_EQ(q.numColumnas(), 5);
    // The note column is text ('A'), left-aligned and with no length limit, unlike the numeric 'D'
    // columns limited to six characters.
    const DefinicionTabla t = TablaDeEntidad(e, TablaEntidad::Textos, 0, Programa::Bishop, false);
    EXPECT_EQ(t.columnas[3].tipo, 'A');
    EXPECT_EQ(t.columnas[3].largoMaximo, 0);
    EXPECT_EQ(t.columnas[3].alineacion, Alineacion::Izquierda);
    EXPECT_EQ(t.celda(1, 3), "Nota");
}

// Surface rows 1, 2, blank 3, 4: only the points of rows 1 and 2 are kept, rounded to the
// two decimals shown; a blank cell of a kept row reads as 0 and "1,5" is not 15.
TEST(AplicarTabla, BlankRowCutsAndValuesReadFromTheirText) {
    // Trace: row 2 keeps X 20.5, and its blank Y reads as 0. Row 3 counts as blank because " " is
    // blank, so reading stops there and row 4's point (50, 1) is dropped.
    Estudio e = estudioConDatos();
    DefinicionTabla d = TablaDeEntidad(e, TablaEntidad::Superficie, 0, Programa::Bishop, false);
    d.celda(2, 2) = "";
    d.celda(3, 1) = "";
    d.celda(3, 2) = " ";
    d.celda(4, 1) = "50";
    d.celda(4, 2) = "1";
    AplicarTabla(e, TablaEntidad::Superficie, 0, d);
    ASSERT_EQ(e.superficie.n(), 2);
    EXPECT_EQ(e.superficie.p[1].X, 20.5F);
    EXPECT_EQ(e.superficie.p[1].Y, 0.0F);

    // The water table gets one point: "1,5" is not a number and reads as 0 (neither 1.5 nor 15),
    // while "2." reads as 2.
    DefinicionTabla w = TablaDeEntidad(e, TablaEntidad::NivelFreatico, 0, Programa::Bishop, false);
    w.celda(1, 1) = "1,5";
    w.celda(1, 2) = "2.";
    AplicarTabla(e, TablaEntidad::NivelFreatico, 0, w);
    ASSERT_EQ(e.nivelFreatico.n(), 1);
    EXPECT_EQ(e.nivelFreatico.p[0].X, 0.0F);
    EXPECT_EQ(e.nivelFreatico.p[0].Y, 2.0F);

    // Rounding: 25.127 is shown "25.13" and comes back as 25.13.
    Estudio r = estudioConDatos();
    // Applying the unedited table still changes the data, because values come back from their
    // shown text.
    AplicarTabla(r, TablaEntidad::Superficie, 0,
                 TablaDeEntidad(r, TablaEntidad::Superficie, 0, Programa::Bishop, false));
    EXPECT_EQ(r.superficie.p[2].Y, 25.13F);
}

// Trace: row 2 keeps its elevation 15, and its blank length reads as 0. Row 3 has a length but no
// elevation, so it counts as empty and ends the list; row 4's elevation 18 is never read. X0 is
// not taken from the table, so each kept layer keeps its own start.
TEST(AplicarTabla, ReinforcementDecidedByElevationAndKeepsItsStart) {
    Estudio e = estudioConDatos();
    DefinicionTabla d = TablaDeEntidad(e, TablaEntidad::CapasGeotextil, 0, Programa::Bishop, false);
    d.celda(2, 2) = "";     // a layer with a blank length is kept (length 0)
    d.celda(3, 2) = "40";   // a length without elevation: the row is empty
    d.celda(4, 1) = "18";
    AplicarTabla(e, TablaEntidad::CapasGeotextil, 0, d);
    ASSERT_EQ(e.capasGeotextil.size(), 2U);
    EXPECT_EQ(e.capasGeotextil[1].Y, 15.0F);
    EXPECT_EQ(e.capasGeotextil[1].L, 0.0F);
    EXPECT_EQ(e.capasGeotextil[0].X0, 4.5F);
    EXPECT_EQ(e.capasGeotextil[1].X0, 6.0F);
}

// A note row is empty only when X and Y are zero (blank, "0" or "0.00") and its text is blank. Row
// 2 is kept for its text, row 3 cuts the list and row 4 is dropped; texts are trimmed.
TEST(AplicarTabla, NotesEmptyOnlyWithZeroXYAndBlankText) {
    Estudio e = estudioConDatos();
    DefinicionTabla d = TablaDeEntidad(e, TablaEntidad::Textos, 0, Programa::Bishop, false);
    d.celda(1, 3) = "  Berma  ";
    d.celda(2, 1) = "0";
    d.celda(2, 2) = "0.00";
    d.celda(2, 3) = "Origen";  // X, Y 0 but a text: kept
    d.celda(3, 1) = "0";
    d.celda(3, 2) = "";
    d.celda(3, 3) = "  ";      // empty: cuts here
    d.celda(4, 1) = "7";
    AplicarTabla(e, TablaEntidad::Textos, 0, d);
    ASSERT_EQ(e.textos.size(), 2U);
    EXPECT_EQ(e.textos[0].texto, "Berma");
    EXPECT_EQ(e.textos[1].texto, "Origen");
}

TEST(AplicarTabla, LoadsOfEveryKind) {
    Estudio e;
    // Each load table keeps a row that has a single value: a concentrated load with X and P, a
    // horizontal row with only column 3 or only column 2, and a distributed row with only column
    // 4.
    DefinicionTabla p = TablaDeEntidad(e, TablaEntidad::CargasConcentradas, 0, Programa::Bishop, false);
    p.celda(1, 1) = "1";
    p.celda(1, 3) = "5.5";
    AplicarTabla(e, TablaEntidad::CargasConcentradas, 0, p);
    ASSERT_EQ(e.cargasConcentradas.size(), 1U);
    EXPECT_EQ(e.cargasConcentradas[0].P, 5.5F);
    DefinicionTabla h = TablaDeEntidad(e, TablaEntidad::CargasHorizontales, 0, Programa::Janbu, false);
    h.celda(1, 3) = "2";
    h.celda(2, 2) = "3";
    AplicarTabla(e, TablaEntidad::CargasHorizontales, 0, h);
    ASSERT_EQ(e.cargasHorizontales.size(), 2U);
    EXPECT_EQ(e.cargasHorizontales[1].Y, 3.0F);
    DefinicionTabla q = TablaDeEntidad(e, TablaEntidad::CargasDistribuidas, 0, Programa::Bishop, false);
    q.celda(1, 4) = "4";
    AplicarTabla(e, TablaEntidad::CargasDistribuidas, 0, q);
    ASSERT_EQ(e.cargasDistribuidas.size(), 1U);
    EXPECT_EQ(e.cargasDistribuidas[0].Ancho, 4.0F);
    // The failure polyline of janbu goes to slot 0 only.
    e.superficies.push_back({"G1", {{{1, 1}, {2, 2}}}});
    DefinicionTabla f = TablaDeEntidad(e, TablaEntidad::SuperficieFalla, 0, Programa::Janbu, false);
    // The title keeps a trailing space.
    EXPECT_EQ(f.titulo, "Superficie de Falla ");
    f.celda(1, 1) = "3";
    f.celda(1, 2) = "4";
    AplicarTabla(e, TablaEntidad::SuperficieFalla, 0, f);
    EXPECT_EQ(e.superficieActual().linea.n(), 1);
    EXPECT_EQ(e.superficies[1].linea.n(), 2);
}

TEST(TablaPropiedades, LayersNamesAndValues) {
    Estudio e = estudioConDatos();
    for (int i = 1; i < 20; ++i) {
        e.agregarInterface("I" + std::to_string(i));
    }
    // With 20 interfaces there are 22 rows: the heading row, the surface layer in row 1 with no
    // number, and one row per interface. Bishop with the English flag names the surface "SURFACE"
    // and makes the name column 180 wide; Janbu with the same flag gives "SUPERFICIE" and width 0.
    DefinicionTabla d = TablaPropiedades(e, Programa::Bishop, true);
    EXPECT_EQ(d.filas, 22);  // 20 interfaces: heading + 21 layers
    EXPECT_EQ(d.titulo, "Soil Properties");
    EXPECT_EQ(d.celda(1, 0), "");
    EXPECT_EQ(d.celda(1, 1), "SURFACE");
    EXPECT_EQ(d.celda(2, 0), "1");
    EXPECT_EQ(d.celda(2, 1), "ARCILLA");
    EXPECT_EQ(d.celda(2, 3), "2.50");
    EXPECT_EQ(d.columnas[0].ancho, 80);
    EXPECT_EQ(d.columnas[1].ancho, 180);
    EXPECT_FALSE(d.ordenable);
    EXPECT_EQ(TablaPropiedades(e, Programa::Janbu, true).celda(1, 1), "SUPERFICIE");
    EXPECT_EQ(TablaPropiedades(e, Programa::Janbu, true).columnas[1].ancho, 0);

    d.celda(2, 1) = "  LIMO ";
    d.celda(2, 2) = "abc";
    d.celda(1, 4) = "31";
    const auto flags = e.suelos[1].PropiedadesDadas;
    // When applied, the surface row takes friction 31 and keeps the name shown. Row 2's name is
    // trimmed and copied to interface 0 as well, "abc" reads as 0, and the PropiedadesDadas flags
    // are left unchanged.
    AplicarTablaPropiedades(e, d);
    EXPECT_EQ(e.suelos[0].Nombre, "SURFACE");
    EXPECT_EQ(e.suelos[0].AnguloFriccion, 31.0F);
    EXPECT_EQ(e.suelos[1].Nombre, "LIMO");
    EXPECT_EQ(e.interfaces[0].Nombre, "LIMO");
    EXPECT_EQ(e.suelos[1].PesoEspecifico, 0.0F);
    EXPECT_EQ(e.suelos[1].PropiedadesDadas, flags);
}

TEST(OperacionesTabla, InsertDeleteSortSearch) {
    Estudio e;
    DefinicionTabla d = TablaDeEntidad(e, TablaEntidad::Textos, 0, Programa::Bishop, false);
    const char* xs[] = {"3", "", "1.5", "x", "10", "2"};
    for (int i = 0; i < 6; ++i) {
        d.celda(i + 1, 1) = xs[i];
        d.celda(i + 1, 3) = "t" + std::to_string(i + 1);
    }
    d.celda(100, 3) = "ultima";
    // Inserting at row 2 shifts rows 2–99 down one, so the text in row 100 is lost. Column 0 keeps
    // numbering each row by its position.
    InsertarFila(d, 2);
    EXPECT_EQ(d.celda(2, 3), "");
    EXPECT_EQ(d.celda(3, 3), "t2");
    EXPECT_EQ(d.celda(100, 3), "");  // the last row is lost
    EXPECT_EQ(d.celda(3, 0), "3");
    // Deleting row 2 shifts the rows back up, but row 100 stays blank; these row operations set
    // Modificada.
    EliminarFila(d, 2);
    EXPECT_EQ(d.celda(2, 3), "t2");
    EXPECT_EQ(d.celda(100, 3), "");
    EXPECT_TRUE(d.Modificada);

    // Trace of the X column: 1.5 (t3), 2 (t6), 3 (t1) and 10 (t5) sort by value, so "10" does not
    // go before "3" as text would. The text "x" (t4) follows, then t2 with its blank X.
    OrdenarTabla(d);
    // Numbers by value, then texts, blank first cells last (in their order).
    const char* orden[] = {"t3", "t6", "t1", "t5", "t4", "t2"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(d.celda(i + 1, 3), orden[i]) << i;
    }

    // Builds a predicate that matches any cell containing the given text.
    auto contiene = [](const std::string& buscado) {
        return [buscado](const std::string& s) { return s.find(buscado) != std::string::npos; };
    };
    // From (4, 3): the next row from column 3, the rows below, then from the top to row 4.
    int fila = 4;
    int col = 3;
    ASSERT_TRUE(BuscarEnTabla(d, contiene("t"), fila, col));
    EXPECT_EQ(fila, 5);
    EXPECT_EQ(col, 3);
    fila = 4;
    col = 3;
    ASSERT_TRUE(BuscarEnTabla(d, contiene("t3"), fila, col));  // only above: wraps
    EXPECT_EQ(fila, 1);
    fila = 4;
    col = 3;
    ASSERT_TRUE(BuscarEnTabla(d, contiene("t5"), fila, col));  // the current row itself, last
    EXPECT_EQ(fila, 4);
    fila = 4;
    col = 3;
    // A failed search returns false and leaves the position where it was.
    EXPECT_FALSE(BuscarEnTabla(d, contiene("zz"), fila, col));
    EXPECT_EQ(fila, 4);
    // Row numbers are never searched.
    fila = 1;
    col = 1;
    EXPECT_FALSE(BuscarEnTabla(d, contiene("99"), fila, col));
}

}  // namespace
}  // namespace talud
