// The project file: each version read into the right fields, the current one written and read
// back unchanged, refused files, safe saving and the reinforcement recomputation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "model/archivo.h"

namespace talud {
namespace {

namespace fs = std::filesystem;

std::string fixture(const std::string& nombre) {
    return std::string(TALUD_FIXTURES) + "/" + nombre;
}

std::string leerBytes(const std::string& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

Estudio leerFixture(const std::string& nombre) {
    Estudio e;
    const ResultadoArchivo r = LeerEstudio(fixture(nombre), e);
    EXPECT_TRUE(r.ok) << nombre << ": " << r.mensaje;
    return e;
}

Estudio vacio() {
    Estudio e;
    e.Reiniciar();
    return e;
}

// A folder of its own under the system's temporary folder, removed at the end.
class CarpetaTemporal {
  public:
    CarpetaTemporal() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_ruta = fs::temp_directory_path() / (std::string("talud_archivo_") + info->name() + "_" +
                                              std::to_string(std::random_device{}()));
        fs::create_directories(m_ruta);
    }
    ~CarpetaTemporal() {
        std::error_code ec;
        fs::remove_all(m_ruta, ec);
    }
    CarpetaTemporal(const CarpetaTemporal&) = delete;
    CarpetaTemporal& operator=(const CarpetaTemporal&) = delete;
    [[nodiscard]] std::string operator/(const std::string& n) const {
        return (m_ruta / n).string();
    }
    [[nodiscard]] const fs::path& ruta() const { return m_ruta; }

  private:
    fs::path m_ruta;
};

// ---- Each version into the right fields -----------------------------------------------------

TEST(LeerEstudioVersiones, Kastril33EveryBlock) {
    EXPECT_EQ(TipoArchivo(fixture("k33_completo.KSL")), "KASTRIL3.3");
    const Estudio e = leerFixture("k33_completo.KSL");
    EXPECT_EQ(e.titulos[0], "Talud, con coma");
    EXPECT_EQ(e.titulos[1], "Segundo título");
    EXPECT_EQ(e.titulos[2], "Tercero");
    EXPECT_EQ(e.ejes, (Ejes{5.0F, -2.5F, 80.0F, 40.0F, 5.0F, 2.0F, 0.4F}));
    EXPECT_EQ(e.anchoDovela, 1.5F);
    EXPECT_EQ(e.aceleracionHorizontal, 10.0F);
    EXPECT_EQ(e.geotextil, (Geotextil{"Geomalla X", 4.5F}));
    EXPECT_EQ(e.superficie.p, (std::vector<Punto>{{0, 10}, {20, 10}, {40, 20}}));
    EXPECT_EQ(e.nivelFreatico.p, (std::vector<Punto>{{0, 8}, {40, 15}}));
    ASSERT_EQ(e.interfaces.size(), 2U);
    EXPECT_EQ(e.interfaces[0].Nombre, "ARCILLA ÑOÑA");
    EXPECT_EQ(e.interfaces[0].linea.p, (std::vector<Punto>{{0, 5}, {40, 6}}));
    EXPECT_EQ(e.interfaces[1].Nombre, "ROCA");
    EXPECT_EQ(e.interfaces[1].linea.p, (std::vector<Punto>{{0, 1}, {20, 1.5F}, {40, 2}}));
    ASSERT_EQ(e.suelos.size(), 3U);
    EXPECT_EQ(e.suelos[0], (Suelo{"Superficie", 1.8F, 1.0F, 25.0F, -1}));
    EXPECT_EQ(e.suelos[1], (Suelo{"ARCILLA ÑOÑA", 1.7F, 2.5F, 18.0F, -1}));
    EXPECT_EQ(e.suelos[2], (Suelo{"ROCA", 2.1F, 12.0F, 38.0F, 0}));
    EXPECT_EQ(e.cargasConcentradas, (std::vector<CargaConcentrada>{{30, 20, 5}}));
    EXPECT_EQ(e.cargasDistribuidas, (std::vector<CargaDistribuida>{{32, 20, 2, 6}}));
    EXPECT_EQ(e.cargasHorizontales,
              (std::vector<CargaHorizontal>{{35, 20.5F, 1.25F}, {38, 21, -0.75F}}));
    ASSERT_EQ(e.textos.size(), 2U);
    EXPECT_EQ(e.textos[0], (Texto{10, 12, "   Nota con blancos"}));
    EXPECT_EQ(e.textos[1], (Texto{25, 22, "Cota, en m"}));
    // The current version keeps the X0 and L it holds, even where the ground says otherwise.
    EXPECT_EQ(e.capasGeotextil, (std::vector<CapaGeotextil>{{15, 12, 25}}));
    EXPECT_EQ(e.arco.anguloInicio, 3.5F);
    EXPECT_EQ(e.arco.anguloFin, 5.25F);
    EXPECT_EQ(e.circulo, (CirculoFalla{22, 35, 1}));
    EXPECT_EQ(e.circulosGuardados, (std::vector<CirculoFalla>{{20, 30, 2}, {25, 40, 1}}));
    ASSERT_EQ(e.superficies.size(), 3U);
    EXPECT_EQ(e.superficies[0].Nombre, "");
    EXPECT_EQ(e.superficies[0].linea.p, (std::vector<Punto>{{8, 11}, {12, 6}, {30, 7}, {38, 21}}));
    EXPECT_EQ(e.superficies[1].Nombre, "Profunda");
    EXPECT_EQ(e.superficies[1].linea.p, (std::vector<Punto>{{5, 10.5F}, {20, 3}, {39, 21}}));
    EXPECT_EQ(e.superficies[2].Nombre, "  Somera, con blancos");
    EXPECT_EQ(e.superficies[2].linea.p, (std::vector<Punto>{{15, 10}, {30, 15}}));
    EXPECT_EQ(e.nivelEmbalse, 12.5F);
    EXPECT_EQ(e.pesoEspecificoFluido, 1.03F);
}

// Without steps 28-29, LF line ends, the other number forms, a step split over two lines.
TEST(LeerEstudioVersiones, Kastril33WithoutReservoirAndOtherNumberForms) {
    const Estudio e = leerFixture("k33_sin_embalse.KSL");
    EXPECT_EQ(e.ejes, (Ejes{0, 0, 150, 30, 0.5F, 0.001F, 0.75F}));
    EXPECT_EQ(e.anchoDovela, 2.0F);
    EXPECT_EQ(e.superficie.p, (std::vector<Punto>{{0, 10}, {50, -150}}));
    EXPECT_EQ(e.geotextil, Geotextil{});
    EXPECT_EQ(e.nivelEmbalse, 0.0F);
    EXPECT_EQ(e.pesoEspecificoFluido, 1.0F);
    EXPECT_EQ(e.suelos[0].PesoEspecifico, 1.9F);
}

// The older versions have no X0: after reading, X0 and L come from the ground surface.
// Ground (0,10) (20,10) (40,20) (60,20): a layer at Y = 12 meets the rising segment at
// x = 20 + (12 - 10) * 20 / 10 = 24, so L = 60 - 24 = 36; a layer at Y = 25 meets nothing and
// keeps the X0 of a new study (0) and the L of the file (7).
void comprobarK4(const Estudio& e) {
    EXPECT_EQ(e.titulos[1], "Segundo");
    EXPECT_EQ(e.ejes.XTick, 5.0F);
    EXPECT_EQ(e.ejes.XLength, 60.0F);
    EXPECT_EQ(e.ejes.MarkerRadius, 0.3F);
    EXPECT_EQ(e.superficie.n(), 4);
    EXPECT_EQ(e.nivelFreatico.p, (std::vector<Punto>{{0, 8}, {60, 14}}));
    ASSERT_EQ(e.interfaces.size(), 1U);
    EXPECT_EQ(e.suelos[1], (Suelo{"ARCILLA", 1.7F, 3, 20, -1}));
    EXPECT_EQ(e.arco.anguloInicio, 3.6F);
    EXPECT_EQ(e.arco.anguloFin, 5.2F);
    // The file keeps no first point for the current circle. Through ground point 1, (0, 10), the
    // circle of centre (30, 40) has radius 42.4 and the ground's last point (60, 20), 36.1 from
    // the centre, lies inside it: it does not cut the ground. Through point 2, (20, 10), the
    // radius is 31.6 and the circle comes out before x = 60: point 2 is taken.
    EXPECT_EQ(e.circulo, (CirculoFalla{30, 40, 2}));
    EXPECT_EQ(e.circulosGuardados, (std::vector<CirculoFalla>{{25, 45, 2}}));
    EXPECT_EQ(e.cargasConcentradas, (std::vector<CargaConcentrada>{{45, 20, 5}}));
    EXPECT_EQ(e.cargasDistribuidas, (std::vector<CargaDistribuida>{{42, 20, 2, 6}}));
    EXPECT_EQ(e.textos, (std::vector<Texto>{{10, 12, "Nota K4"}}));
    EXPECT_EQ(e.geotextil, (Geotextil{"Geotextil K4", 3}));
    ASSERT_EQ(e.capasGeotextil.size(), 2U);
    EXPECT_EQ(e.capasGeotextil[0], (CapaGeotextil{12, 36, 24}));
    EXPECT_EQ(e.capasGeotextil[1], (CapaGeotextil{25, 7, 0}));
    // Blocks this version does not have.
    EXPECT_TRUE(e.cargasHorizontales.empty());
    ASSERT_EQ(e.superficies.size(), 1U);
    EXPECT_EQ(e.superficies[0], SuperficieFalla{});
    EXPECT_EQ(e.nivelEmbalse, 0.0F);
    EXPECT_EQ(e.pesoEspecificoFluido, 1.0F);
}

TEST(LeerEstudioVersiones, Kastril4) {
    EXPECT_EQ(TipoArchivo(fixture("k4.KSL")), "KASTRIL4");
    const Estudio e = leerFixture("k4.KSL");
    EXPECT_EQ(e.titulos[0], "Título 4");
    EXPECT_EQ(e.ejes.XStart, 10.0F);
    EXPECT_EQ(e.ejes.YStart, 5.0F);
    comprobarK4(e);
}

TEST(LeerEstudioVersiones, Kastril3IgnoresTheStartOfTheAxes) {
    EXPECT_EQ(TipoArchivo(fixture("k3.KSL")), "KASTRIL3");
    const Estudio e = leerFixture("k3.KSL");
    EXPECT_EQ(e.titulos[0], "Título 3");
    EXPECT_EQ(e.ejes.XStart, 0.0F); // the file holds 10, 5
    EXPECT_EQ(e.ejes.YStart, 0.0F);
    comprobarK4(e);
}

// Ground (0,10) (20,10) (40,20): a layer at Y = 15 starts at x = 30, L = 40 - 30 = 10.
TEST(LeerEstudioVersiones, Janbu4) {
    EXPECT_EQ(TipoArchivo(fixture("janbu4.KSL")), "JANBU4");
    const Estudio e = leerFixture("janbu4.KSL");
    EXPECT_EQ(e.titulos, (std::array<std::string, 3>{"J1", "J2", "J3"}));
    EXPECT_EQ(e.ejes, (Ejes{0, 0, 50, 30, 5, 5, 0.25F}));
    EXPECT_EQ(e.anchoDovela, 2.0F);
    EXPECT_EQ(e.aceleracionHorizontal, 5.0F);
    EXPECT_EQ(e.superficie.p, (std::vector<Punto>{{0, 10}, {20, 10}, {40, 20}}));
    EXPECT_TRUE(e.nivelFreatico.p.empty());
    EXPECT_EQ(e.suelos.size(), 1U);
    EXPECT_EQ(e.suelos[0], (Suelo{"Superficie", 1.9F, 1, 30, -1}));
    ASSERT_EQ(e.superficies.size(), 2U);
    EXPECT_EQ(e.superficies[0].linea.p, (std::vector<Punto>{{10, 11}, {30, 25}}));
    EXPECT_EQ(e.superficies[1].Nombre, "Guardada J");
    EXPECT_EQ(e.superficies[1].linea.p, (std::vector<Punto>{{12, 11}, {32, 22}}));
    EXPECT_EQ(e.cargasDistribuidas, (std::vector<CargaDistribuida>{{25, 20, 1.5F, 4}}));
    EXPECT_EQ(e.cargasHorizontales, (std::vector<CargaHorizontal>{{35, 20.5F, 2}}));
    EXPECT_EQ(e.textos, (std::vector<Texto>{{5, 5, "  Nota J"}}));
    EXPECT_EQ(e.geotextil, (Geotextil{"Geomalla J", 2.5F}));
    EXPECT_EQ(e.capasGeotextil, (std::vector<CapaGeotextil>{{15, 10, 30}}));
    // Blocks this version does not have.
    EXPECT_TRUE(e.circulosGuardados.empty());
    EXPECT_EQ(e.circulo, CirculoFalla{});
    EXPECT_EQ(e.arco, ArcoDeFalla{});
    EXPECT_EQ(e.nivelEmbalse, 0.0F);
    EXPECT_EQ(e.pesoEspecificoFluido, 1.0F);
}

TEST(LeerEstudioVersiones, EnglishNamesSoilZero) {
    Estudio e;
    ASSERT_TRUE(LeerEstudio(fixture("janbu4.KSL"), e, true).ok);
    EXPECT_EQ(e.suelos[0].Nombre, "Surface");
}

// ---- Written and read back ------------------------------------------------------------------

TEST(GrabarEstudio, EveryVersionWrittenReadAndWrittenAgainGivesTheSameBytes) {
    CarpetaTemporal dir;
    for (const char* nombre :
         {"k33_completo.KSL", "k33_sin_embalse.KSL", "k4.KSL", "k3.KSL", "janbu4.KSL"}) {
        SCOPED_TRACE(nombre);
        const Estudio original = leerFixture(nombre);
        const std::string ruta1 = dir / "uno.KSL";
        const std::string ruta2 = dir / "dos.KSL";
        ASSERT_TRUE(GrabarEstudio(ruta1, original).ok);
        Estudio leido;
        leido.agregarInterface("BASURA"); // must not survive the read
        ASSERT_TRUE(LeerEstudio(ruta1, leido).ok);
        EXPECT_EQ(leido, original);
        ASSERT_TRUE(GrabarEstudio(ruta2, leido).ok);
        const std::string bytes1 = leerBytes(ruta1);
        EXPECT_EQ(bytes1, leerBytes(ruta2));
        EXPECT_EQ(bytes1, TextoEstudio(original));
        EXPECT_EQ(TipoArchivo(ruta1), "KASTRIL3.3");
    }
}

TEST(GrabarEstudio, WritesWindows1252WithCrLfInTheCurrentLayout) {
    const std::string t = TextoEstudio(leerFixture("k33_completo.KSL"));
    EXPECT_EQ(t.rfind("KASTRIL3.3\r\nTalud, con coma\r\nSegundo t\xEDtulo\r\n", 0), 0U);
    EXPECT_NE(t.find("\r\nARCILLA \xD1O\xD1"
                     "A\r\n"),
              std::string::npos);
    EXPECT_NE(t.find("\r\n 80  40  0.4\r\n"), std::string::npos); // print form
    EXPECT_NE(t.find("\r\n 38\r\n 21\r\n-0.75\r\n"), std::string::npos);
    EXPECT_NE(t.find("\r\nJANBU\r\n 2\r\n4\r\n8\r\n11\r\n"), std::string::npos); // step 27
    EXPECT_EQ(t.substr(t.size() - 16), "\r\n 12.5\r\n 1.03\r\n");
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\n') {
            ASSERT_TRUE(i > 0 && t[i - 1] == '\r') << "bare LF at " << i;
        }
    }
}

// Every value a single can hold comes back exactly; strings keep commas, leading blanks and
// Windows-1252 letters; nothing either program does not use is dropped.
TEST(GrabarEstudio, ReadBackKeepsEveryValueAndString) {
    std::mt19937 gen(2024);
    std::uniform_real_distribution<float> u(-1000.0F, 1000.0F);
    Estudio e;
    e.Reiniciar();
    e.titulos = {"Presa, sección 3", "  con blancos  ", "Ñandú €"};
    e.ejes = {u(gen), u(gen), u(gen), u(gen), u(gen), u(gen), 1e-7F};
    e.anchoDovela = 0.1F;
    e.aceleracionHorizontal = 3.4028235e38F;
    for (int i = 0; i < kMaxPuntos; ++i) {
        e.superficie.agregar({u(gen), u(gen)});
        e.nivelFreatico.agregar({u(gen), -u(gen)});
    }
    for (int j = 0; j < kMaxInterfaces; ++j) {
        ASSERT_TRUE(e.agregarInterface("CAPA " + std::to_string(j) + " ÁÉÍÓÚ"));
        e.interfaces.back().linea.agregar({u(gen), u(gen)});
        e.suelos.back() = {e.suelos.back().Nombre, u(gen), u(gen), u(gen), -1};
    }
    e.cargasHorizontales.push_back({1.0F / 3.0F, 2.0F / 3.0F, -1e-30F});
    e.cargasConcentradas.push_back({u(gen), u(gen), u(gen)});
    e.cargasDistribuidas.push_back({u(gen), u(gen), u(gen), u(gen)});
    e.textos.push_back({1, 2, "    sangría, y coma "});
    e.textos.push_back({3, 4, ""});
    e.geotextil = {"Geomalla \"GX\"", 4};
    e.capasGeotextil.push_back({12.3456789F, 15, 19.0000019F});
    e.circulo = {30, 40, 1};
    e.arco.anguloInicio = 3.14159274F;
    e.arco.anguloFin = 6.28318548F;
    for (int i = 0; i < 300; ++i) {
        e.circulosGuardados.push_back({u(gen), u(gen), static_cast<std::int16_t>(i % 7)});
    }
    for (int s = 1; s <= kMaxSuperficies; ++s) {
        SuperficieFalla sf{" SF, " + std::to_string(s) + " ", {}};
        sf.linea.agregar({u(gen), u(gen)});
        e.superficies.push_back(sf);
    }
    e.nivelEmbalse = 7.25F;
    e.pesoEspecificoFluido = 1.025F;

    Estudio leido;
    const ResultadoArchivo r = LeerEstudioDeTexto(TextoEstudio(e), "memoria.KSL", leido);
    ASSERT_TRUE(r.ok) << r.mensaje;
    EXPECT_EQ(leido.titulos[1], "con blancos"); // a title is trimmed...
    e.titulos[1] = "con blancos";
    EXPECT_EQ(leido, e); // ...and nothing else differs
}

TEST(GrabarEstudio, ReplacesAnExistingFileAndLeavesNoTemporaryFile) {
    CarpetaTemporal dir;
    const std::string ruta = dir / "estudio.KSL";
    std::ofstream(ruta) << "contenido viejo";
    ASSERT_TRUE(GrabarEstudio(ruta, leerFixture("k4.KSL")).ok);
    EXPECT_EQ(TipoArchivo(ruta), "KASTRIL3.3");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.ruta()), fs::directory_iterator{}), 1);
}

TEST(GrabarEstudio, AFailedSaveKeepsTheOldFileAndSaysSo) {
    CarpetaTemporal dir;
    // A folder where the target should be: the rename over it fails.
    const std::string ocupado = dir / "ocupado.KSL";
    fs::create_directories(fs::path(ocupado) / "dentro");
    const Estudio e = leerFixture("k4.KSL");
    ResultadoArchivo r = GrabarEstudio(ocupado, e);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.mensaje, "No se pudo grabar el archivo " + ocupado);
    EXPECT_TRUE(fs::is_directory(fs::path(ocupado) / "dentro"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.ruta()), fs::directory_iterator{}), 1)
        << "the temporary file was left behind";
    // A folder that does not exist.
    const std::string sinCarpeta = dir / "no/existe/estudio.KSL";
    r = GrabarEstudio(sinCarpeta, e, true);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.mensaje, "Could not write file " + sinCarpeta);
}

// A study that the reader would refuse is never written: an interface name with a control
// character, and a title with DEL, leave the old file as it was and say why.
TEST(GrabarEstudio, NeverWritesWhatTheReaderRefuses) {
    CarpetaTemporal dir;
    const std::string ruta = dir / "estudio.KSL";
    const Estudio bueno = leerFixture("k4.KSL");
    ASSERT_TRUE(GrabarEstudio(ruta, bueno).ok);
    std::ifstream in(ruta, std::ios::binary);
    const std::string antes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* caso : {"interface", "titulo"}) {
        SCOPED_TRACE(caso);
        Estudio e = bueno;
        if (std::string(caso) == "interface") {
            ASSERT_FALSE(e.interfaces.empty());
            e.interfaces[0].Nombre = std::string("ARC\x01ILLA");
        } else {
            e.titulos[0] = std::string("Talud\x7f");
        }
        const ResultadoArchivo r = GrabarEstudio(ruta, e);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.mensaje.find("no se podría volver a leer"), std::string::npos) << r.mensaje;
        std::ifstream otra(ruta, std::ios::binary);
        const std::string despues((std::istreambuf_iterator<char>(otra)), std::istreambuf_iterator<char>());
        EXPECT_EQ(despues, antes);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.ruta()), fs::directory_iterator{}), 1);
    }
}

// ---- Refused files --------------------------------------------------------------------------

TEST(LeerEstudioRechazos, UnknownFirstFieldLeavesTheStudyAsItWas) {
    Estudio e = leerFixture("k33_completo.KSL");
    const Estudio antes = e;
    const std::string ruta = fixture("cabecera_bishop.KSL");
    EXPECT_EQ(TipoArchivo(ruta), "BISHOP");
    ResultadoArchivo r = LeerEstudio(ruta, e);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.mensaje,
              "El archivo " + fixture("cabecera_bishop") + " no contiene datos de KASTRIL");
    EXPECT_EQ(e, antes);
    r = LeerEstudio(ruta, e, true);
    EXPECT_EQ(r.mensaje, "File " + fixture("cabecera_bishop") + " does not contain KASTRIL data");
    EXPECT_EQ(e, antes);
    // Empty bytes and a version with a tail are no version either.
    for (const char* bytes : {"", "KASTRIL3.31\r\n", "KASTRIL\r\n", "kastril3.3\r\n"}) {
        EXPECT_FALSE(LeerEstudioDeTexto(bytes, "x.KSL", e).ok) << bytes;
        EXPECT_EQ(e, antes);
    }
}

TEST(LeerEstudioRechazos, AFileThatCannotBeOpenedIsNamed) {
    Estudio e = leerFixture("k4.KSL");
    const Estudio antes = e;
    const std::string ruta = fixture("no_existe.KSL");
    EXPECT_EQ(TipoArchivo(ruta), "");
    const ResultadoArchivo r = LeerEstudio(ruta, e);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.mensaje, "No se pudo abrir el archivo " + ruta + ".");
    EXPECT_EQ(e, antes);                             // noticed before the study is emptied
    EXPECT_FALSE(LeerEstudio(TALUD_FIXTURES, e).ok); // a folder
}

TEST(LeerEstudioRechazos, BadContentIsNamedAndLeavesAnEmptyStudy) {
    struct Caso {
        const char* archivo;
        const char* espanol; // expected part of the message, with the line
        const char* ingles;
    };
    const Caso casos[] = {
        {"truncado.KSL", "termina antes de tiempo en la línea 21: falta peso específico",
         "ends early at line 21: the unit weight is missing"},
        {"sobrecapacidad.KSL",
         "no es válido en la línea 9: número de puntos de la superficie = 101 supera la "
         "capacidad de 100",
         "is not valid at line 9: number of surface points = 101 exceeds the capacity of 100"},
        {"negativo.KSL",
         "no es válido en la línea 9: número de puntos de la superficie = -2 no puede ser "
         "negativo",
         "is not valid at line 9: number of surface points = -2 cannot be negative"},
        {"interfaces_de_mas.KSL",
         "no es válido en la línea 14: número de interfaces = 21 supera la capacidad de 20",
         "is not valid at line 14: number of interfaces = 21 exceeds the capacity of 20"},
        {"no_numerico.KSL",
         "no es válido en la línea 20: se esperaba un número (coordenada Y) y se encontró "
         "\"veinte\"",
         "is not valid at line 20: expected a number (Y coordinate) but found \"veinte\""},
        {"desbordado.KSL",
         "no es válido en la línea 20: el número \"1E39\" (coordenada Y) está fuera de rango",
         "is not valid at line 20: the number \"1E39\" (Y coordinate) is out of range"},
        {"binario.KSL", "no es un archivo de texto: contiene el byte 0x00 en la línea 25",
         "is not a text file: it holds byte 0x00 at line 25"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.archivo);
        const std::string ruta = fixture(c.archivo);
        for (const bool ingles : {false, true}) {
            Estudio e = leerFixture("k33_completo.KSL");
            const ResultadoArchivo r = LeerEstudio(ruta, e, ingles);
            EXPECT_FALSE(r.ok);
            const std::string esperado =
                (ingles ? "File " : "El archivo ") + ruta + " " + (ingles ? c.ingles : c.espanol);
            EXPECT_EQ(r.mensaje.substr(0, esperado.size()), esperado) << r.mensaje;
            EXPECT_EQ(r.mensaje.find('\n'), std::string::npos);
            Estudio esperadoVacio;
            esperadoVacio.Reiniciar(ingles);
            EXPECT_EQ(e, esperadoVacio);
        }
    }
}

// Cut anywhere before its last field, a study is refused; a cut inside the first line that
// leaves no version leaves the study alone, any other empties it.
TEST(LeerEstudioRechazos, EveryTruncationIsRefused) {
    const std::string bytes = leerBytes(fixture("minimo.KSL"));
    const std::size_t ultimoCampo = bytes.size() - 3; // the "0" of the last count
    ASSERT_EQ(bytes.substr(ultimoCampo), "0\r\n");
    const Estudio completo = leerFixture("minimo.KSL");
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        Estudio e = leerFixture("k4.KSL");
        const Estudio antes = e;
        const ResultadoArchivo r = LeerEstudioDeTexto(bytes.substr(0, n), "corte.KSL", e);
        if (n > ultimoCampo) {
            EXPECT_TRUE(r.ok) << n << ": " << r.mensaje;
            EXPECT_EQ(e, completo) << n;
        } else if (const std::string v = bytes.substr(0, std::min(n, bytes.find('\r')));
                   v != "KASTRIL3.3" && v != "KASTRIL3") { // "KASTRIL3" is a version too
            EXPECT_FALSE(r.ok) << n;
            EXPECT_EQ(e, antes) << n;
        } else {
            EXPECT_FALSE(r.ok) << n;
            EXPECT_EQ(e, vacio()) << n;
        }
    }
}

TEST(LeerEstudioRechazos, ControlBytesAndUndefinedBytesAreNotText) {
    const std::string base = leerBytes(fixture("minimo.KSL"));
    const std::size_t donde = base.find("\r\nA\r\n") + 3; // inside the first title
    for (const unsigned char b : {0x00, 0x01, 0x07, 0x1A, 0x1B, 0x7F, 0x81, 0x9D}) {
        std::string bytes = base;
        bytes.insert(donde, 1, static_cast<char>(b));
        Estudio e = leerFixture("k4.KSL");
        const ResultadoArchivo r = LeerEstudioDeTexto(bytes, "raro.KSL", e);
        EXPECT_FALSE(r.ok) << int{b};
        EXPECT_NE(r.mensaje.find("línea 2"), std::string::npos) << r.mensaje;
        EXPECT_EQ(e, vacio());
    }
    // TAB and the letters of Windows-1252 are text.
    std::string bytes = base;
    bytes.insert(donde, "\t\xE9\x80");
    Estudio e;
    ASSERT_TRUE(LeerEstudioDeTexto(bytes, "bien.KSL", e).ok);
    EXPECT_EQ(e.titulos[0], "A\té€");
}

// ---- Reinforcement recomputed from the ground -----------------------------------------------

TEST(CalcularLongitudGeotextiles, FirstRisingSegmentThroughTheLayer) {
    struct Caso {
        const char* que;
        std::vector<Punto> suelo;
        float y;
        float x0, l; // expected, by hand
    };
    const Caso casos[] = {
        // Rising segment (20,10)-(40,20) at y 15: x = 30; xmax 40.
        {"rising", {{0, 10}, {20, 10}, {40, 20}}, 15, 30, 10},
        // A segment falling through the layer is passed over: (0,20)-(20,10) falls, the
        // rise (20,10)-(40,20) gives x = 30; xmax 50.
        {"falling skipped", {{0, 20}, {20, 10}, {40, 20}, {50, 20}}, 15, 30, 20},
        // Ends included: the layer at the top of the rise meets it at its end point.
        {"end point", {{0, 10}, {20, 10}, {40, 20}, {60, 20}}, 20, 40, 20},
        // Level with a flat stretch: the two lines coincide; the point takes x of the
        // horizontal layer's start, 0.
        {"level", {{5, 10}, {20, 10}, {40, 20}}, 10, 0, 40},
        // Nothing reaches the layer: X0 and L stay as they were.
        {"above", {{0, 10}, {40, 20}}, 25, -1, 3},
        // The ground lies left of x = 0: xmax is 0, the horizontal segment is a point.
        {"negative x", {{-40, 0}, {-10, 10}}, 5, -1, 3},
    };
    for (const Caso& c : casos) {
        Estudio e;
        e.superficie.p = c.suelo;
        e.capasGeotextil.push_back({c.y, 3, -1});
        CalcularLongitudGeotextiles(e);
        EXPECT_EQ(e.capasGeotextil[0].X0, c.x0) << c.que;
        EXPECT_EQ(e.capasGeotextil[0].L, c.l) << c.que;
        EXPECT_EQ(e.capasGeotextil[0].Y, c.y) << c.que;
    }
}

} // namespace
} // namespace talud
