// Grids: number recognition, the export text file, the clipboard text and the .xlsx workbook
// read back with a real spreadsheet reader.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "output/grilla.h"

namespace talud {
namespace {

namespace fs = std::filesystem;

// Reads a whole file in binary mode, so the "\r\n" line ends compared below come back unchanged; a
// file that cannot be opened reads as an empty string.
std::string leer(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The folder name carries the run's random seed. Any folder left with the same name is removed
// first, because the entry count in TextFileAndItsCopyBesideIt needs the folder to start empty.
fs::path carpetaTemporal(const std::string& nombre) {
    const fs::path d = fs::temp_directory_path() / ("talud_grilla_" + nombre + "_" +
                                                   std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// One heading row and one fixed column. The cells mix numbers with trailing zeros ("1.80"), a
// heading with double quotes, plain text, "12,5" (which must stay text) and an empty last cell.
Grilla grillaPequena() {
    Grilla g;
    g.celdas = {{"Zona", "Gamma", "Nota \"x\""},
                {"1", "1.80", "abc"},
                {"2", "-0.50", "12,5"},
                {"Suma", "3.25", ""}};
    g.filasFijas = 1;
    g.columnasFijas = 1;
    g.alineacionFija = {Alineacion::Centro, Alineacion::Centro, Alineacion::Centro};
    g.alineacion = {Alineacion::Izquierda, Alineacion::Derecha, Alineacion::Izquierda};
    return g;
}

TEST(LeerNumeroCelda, PointIsTheDecimalSeparatorWhateverTheLocale) {
    struct Caso {
        const char* texto;
        bool numero;
        double valor;
    };
    // Accepted forms include a sign, a leading or trailing point and an exponent. "1e999"
    // overflows and is refused like "inf" and "nan". An inner space, a comma or a hex prefix makes
    // the whole cell text.
    const Caso casos[] = {
        {"12.5", true, 12.5},  {" -3 ", true, -3.0},   {"+.25", true, 0.25}, {"5.", true, 5.0},
        {"1E-3", true, 0.001}, {"0.00", true, 0.0},    {"1,5", false, 0},    {"12,5", false, 0},
        {"", false, 0},        {"  ", false, 0},       {".", false, 0},      {"inf", false, 0},
        {"nan", false, 0},     {"1e", false, 0},       {"1.2.3", false, 0},  {"Zona", false, 0},
        {"1e999", false, 0},   {"[1]", false, 0},      {"- 1", false, 0},    {"0x10", false, 0},
    };
    // A locale whose decimal separator is the comma must not change anything.
    const char* antes = std::setlocale(LC_ALL, nullptr);
    // The string setlocale returns may be overwritten by the next setlocale call, so it is copied
    // before switching.
    const std::string guardado = antes != nullptr ? antes : "C";
    // If this locale is not installed, the call fails and leaves the locale as it was; the cases
    // still run, only without a comma separator in force.
    std::setlocale(LC_ALL, "es_ES.UTF-8");
    for (const Caso& c : casos) {
        double v = -99.0;
        EXPECT_EQ(LeerNumeroCelda(c.texto, v), c.numero) << c.texto;
        if (c.numero) {
            EXPECT_DOUBLE_EQ(v, c.valor) << c.texto;
        }
    }
    // Restores the locale so later tests in the same process format and parse numbers as before.
    std::setlocale(LC_ALL, guardado.c_str());
}

// The export path is written at the head of the text, so it must match the path used when the
// fixture was made.
TEST(GrillaExportacion, SmallTableMatchesTheLayoutByteForByte) {
    ParametrosGrilla par;
    par.rutaExportacion = "/tmp/Libro.xlsx";
    EXPECT_EQ(TextoExportacion(grillaPequena(), par),
              leer(fs::path(TALUD_FIXTURES) / "exportacion_pequena.txt"));
}

// Expect six parameter lines (the quoted path, 25 rows, 2 fixed rows, 3 columns, -1, True), two
// more lines, then one line per grid row: 6 + 2 + 25 = 33. With three columns, every line carries
// three tab-terminated fields; a parameter sits in the first field and the others are 0.
TEST(GrillaExportacion, ParameterBlockOfTwentyFiveRowsAndTwoFixedRows) {
    Grilla g;
    g.celdas.assign(25, {"a", "1", "b"});
    g.filasFijas = 2;
    g.alineacionFija.assign(3, Alineacion::Centro);
    g.alineacion.assign(3, Alineacion::Derecha);
    ParametrosGrilla par;
    par.rutaExportacion = "X.XLS";
    const std::string t = TextoExportacion(g, par);
    std::istringstream in(t);
    std::string linea;
    const char* primeros[] = {"\"X.XLS\"", " 25 ", " 2 ", " 3 ", "-1 ", "True"};
    int n = 0;
    while (std::getline(in, linea)) {
        ASSERT_FALSE(linea.empty());
        EXPECT_EQ(linea.back(), '\r');
        linea.pop_back();
        // Three tab-terminated fields on every line.
        EXPECT_EQ(std::count(linea.begin(), linea.end(), '\t'), 3) << n;
        EXPECT_EQ(linea.back(), '\t');
        if (n < 6) {
            EXPECT_EQ(linea, std::string(primeros[n]) + "\t0\t0\t");
        }
        ++n;
    }
    EXPECT_EQ(n, 6 + 2 + 25);
}

// Rows 1–2 and columns 1–2 pick the Gamma and Nota values under the headings. With shading off,
// the fifth parameter line is " 0 " where the default gave "-1 ". Numbers lose the grid's trailing
// zeros and go unquoted ("1.80" → 1.8), while text, "12,5" included, is quoted; the empty path
// gives "\"\"".
TEST(GrillaExportacion, RangeOfRowsAndColumnsAndNoShading) {
    ParametrosGrilla par;
    par.primeraFila = 1;
    par.ultimaFila = 2;
    par.primeraColumna = 1;
    par.ultimaColumna = 2;
    par.sombreado = false;
    const std::string t = TextoExportacion(grillaPequena(), par);
    EXPECT_EQ(t, "\"\"\t0\t\r\n 2 \t0\t\r\n 1 \t0\t\r\n 2 \t0\t\r\n 0 \t0\t\r\nTrue\t0\t\r\n"
                 "2\t2\t\r\n1\t0\t\r\n1.8\t\"abc\"\t\r\n-0.5\t\"12,5\"\t\r\n");
}

// As these calls show, the arguments are first row, last row, first column, last column, and (2,
// 2, 1, 1) is a single cell, which copies the whole grid. Cells keep their shown text, joined by
// tabs, with rows ended by a bare "\r".
TEST(GrillaCopia, WholeTableForOneCellAndTheSelectionOtherwise) {
    const Grilla g = grillaPequena();
    const std::string todo = "Zona\tGamma\tNota \"x\"\r1\t1.80\tabc\r2\t-0.50\t12,5\rSuma\t3.25\t";
    EXPECT_EQ(TextoCopia(g, 2, 2, 1, 1), todo);
    EXPECT_EQ(TextoCopia(g, 1, 2, 0, 1), "1\t1.80\r2\t-0.50");
    // A single selected row stands for all rows, a single column for all columns.
    EXPECT_EQ(TextoCopia(g, 1, 1, 1, 2), "Gamma\tNota \"x\"\r1.80\tabc\r-0.50\t12,5\r3.25\t");
    EXPECT_EQ(todo.find('\n'), std::string::npos);
}

// Bishop's table gets one fixed column, centred headings and right-aligned body cells. Janbu's
// table gets no fixed column and a centred first column, and with two heading rows cell (1, 1)
// takes the heading alignment.
TEST(GrillaTabla, AlignmentsOfTheCalculationWindows) {
    TablaCalculo t;
    t.celdas = {{"Zona", "Gamma", "C"}, {"1", "1.80", "2.00"}};
    const Grilla b = GrillaDeTabla(t, Programa::Bishop);
    EXPECT_EQ(b.alineacionCelda(0, 0), Alineacion::Centro);
    EXPECT_EQ(b.alineacionCelda(0, 2), Alineacion::Centro);
    EXPECT_EQ(b.alineacionCelda(1, 2), Alineacion::Derecha);
    EXPECT_EQ(b.columnasFijas, 1);
    t.filasFijas = 2;
    const Grilla j = GrillaDeTabla(t, Programa::Janbu);
    EXPECT_EQ(j.columnasFijas, 0);
    EXPECT_EQ(j.alineacion[0], Alineacion::Centro);
    EXPECT_EQ(j.alineacion[1], Alineacion::Derecha);
    EXPECT_EQ(j.alineacionCelda(1, 1), Alineacion::Centro);  // second heading row
}

// The factor is 567 twips per centimetre, as the 1.0 case shows: 3.5 × 567 = 1984.5 goes down to
// the even 1984, and 2.5 × 567 = 1417.5 goes up to 1418.
TEST(GrillaTabla, MarginsInTwipsRoundHalfToEven) {
    EXPECT_EQ(CentimetrosATwips(3.5), 1984);   // 1984.5
    EXPECT_EQ(CentimetrosATwips(2.5), 1418);   // 1417.5
    EXPECT_EQ(CentimetrosATwips(1.0), 567);
    EXPECT_EQ(CentimetrosATwips(0.0), 0);
}

// Besides the named file, a HOJACALC.TXT with the same bytes is written in the same folder. The
// count of two entries also shows no temporary file was left.
TEST(GrillaArchivos, TextFileAndItsCopyBesideIt) {
    const fs::path d = carpetaTemporal("texto");
    ParametrosGrilla par;
    par.rutaExportacion = "/tmp/Libro.xlsx";
    EXPECT_EQ(ExportarTextoGrilla(grillaPequena(), par, (d / "TABLA.TXT").string()), "");
    const std::string esperado = leer(fs::path(TALUD_FIXTURES) / "exportacion_pequena.txt");
    EXPECT_EQ(leer(d / "TABLA.TXT"), esperado);
    EXPECT_EQ(leer(d / "HOJACALC.TXT"), esperado);
    // Nothing else is left in the folder (no temporary file).
    EXPECT_EQ(std::distance(fs::directory_iterator(d), fs::directory_iterator()), 2);
    fs::remove_all(d);
}

TEST(GrillaArchivos, UnwritableFolderLeavesNothingAndNamesTheFile) {
    const std::string destino = "/nonexistent_folder_of_tests/TABLA.TXT";
    // ExportarTextoGrilla returns the path it could not write, and an empty string on success, as
    // in the test above.
    EXPECT_EQ(ExportarTextoGrilla(grillaPequena(), {}, destino), destino);
    EXPECT_NE(EscribirLibro("/nonexistent_folder_of_tests/t.xlsx", {{"a", grillaPequena()}}), "");
    // Neither writer creates the missing folder.
    EXPECT_FALSE(fs::exists("/nonexistent_folder_of_tests"));
}

// The workbook is checked through openpyxl run by /usr/bin/python3, so the test fails if either is
// absent. For each cell that has a value or is bold, the script prints coordinate, value type,
// value, bold flag, fill colour or '-', horizontal alignment and number format, then each column's
// stored width.
TEST(GrillaArchivos, WorkbookReadBackWithASpreadsheetReader) {
    const fs::path d = carpetaTemporal("libro");
    Grilla g = grillaPequena();
    // Column widths in twips, checked against the stored widths at the end.
    g.anchos = {900, 1500, 3000};
    Grilla segunda;
    segunda.celdas = {{"Iterac", "E"}, {"No.", ""}, {"Inicial", "-12.34"}};
    segunda.filasFijas = 2;
    segunda.alineacionFija.assign(2, Alineacion::Centro);
    segunda.alineacion = {Alineacion::Centro, Alineacion::Derecha};
    const fs::path libro = d / "Tabla.xlsx";
    ASSERT_EQ(EscribirLibro(libro.string(), {{"Actual", g}, {"Círculo: 1/2", segunda}}), "");
    const fs::path script = d / "leer.py";
    std::ofstream(script) << R"(import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = open(sys.argv[2], 'w', encoding='utf-8')
for ws in wb.worksheets:
    out.write('sheet|%s\n' % ws.title)
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.font.b:
                continue
            out.write('%s|%s|%r|%s|%s|%s|%s\n' % (c.coordinate, type(c.value).__name__, c.value,
                      int(bool(c.font.b)), c.fill.fgColor.rgb if c.fill.fill_type else '-',
                      c.alignment.horizontal, c.number_format))
    for k in sorted(ws.column_dimensions):
        out.write('width|%s|%.2f\n' % (k, ws.column_dimensions[k].width))
)";
    const fs::path salida = d / "leido.txt";
    const std::string orden = "/usr/bin/python3 " + script.string() + " " + libro.string() + " " +
                              salida.string();
    ASSERT_EQ(std::system(orden.c_str()), 0);
    const std::string l = leer(salida);
    // Each expected line is searched together with its "\n", so it must end exactly there; on
    // failure the whole dump is shown. The dump is not split by sheet, so "B3" is matched once for
    // each sheet.
    auto tiene = [&](const std::string& s) {
        EXPECT_NE(l.find(s + "\n"), std::string::npos) << s << "\n--- read back:\n" << l;
    };
    tiene("sheet|Actual");
    tiene("sheet|Círculo_ 1_2");  // ':' and '/' are not allowed in sheet names
    // Headings bold on grey, as text; numbers as numbers with the decimals shown; text as text.
    tiene("A1|str|'Zona'|1|FFC0C0C0|center|General");
    tiene("C1|str|'Nota \"x\"'|1|FFC0C0C0|center|General");
    // The number format follows the decimals shown: "1" gives "0", and "1.80" gives "0.00" with
    // the value stored as the float 1.8.
    tiene("A2|int|1|1|FFC0C0C0|center|0");  // the fixed column is shaded too
    tiene("B2|float|1.8|0|-|right|0.00");
    tiene("C2|str|'abc'|0|-|left|General");
    tiene("B3|float|-0.5|0|-|right|0.00");
    tiene("C3|str|'12,5'|0|-|left|General");
    tiene("B4|float|3.25|0|-|right|0.00");
    tiene("A3|str|'Inicial'|0|-|center|General");
    tiene("B3|float|-12.34|0|-|right|0.00");
    // Column widths follow the grid's (twips → characters): 900 twips ≈ 7.9 and 3000 ≈ 27.9
    // characters, stored by the file format with the cell padding (+5 pixels: 8.57, 28.57).
    tiene("width|A|8.57");
    // The three widths keep the ratio of the twips: 900 ÷ 105 ≈ 8.57, 1500 ÷ 105 ≈ 14.29 and 3000
    // ÷ 105 ≈ 28.57.
    tiene("width|B|14.29");
    tiene("width|C|28.57");
    fs::remove_all(d);
}

}  // namespace
}  // namespace talud
