// The settings file: defaults, round trip, the exact layout on disk, lines that cannot be read,
// the recent-files list and a write that fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "model/preferencias.h"
#include "base/escritura.h"

namespace talud {
namespace {

namespace fs = std::filesystem;

fs::path Temporal(const std::string& nombre) {
    const fs::path d = fs::temp_directory_path() / ("talud_pref_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d / nombre;
}

std::string Leer(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A complete file as the program writes it, with line `n` (1-based) replaced.
std::string ConLinea(int n, const std::string& linea) {
    std::vector<std::string> l{"KASTRIL4", "M\xE1rgenes", "1", "2", "3", "4",
                               "Ajuste X = 0.5", "Ajuste Y = 0.25", "Epsilon = 0.001",
                               "Fuente Nombre = Courier New", "Fuente Tama\xF1o = 10",
                               "Impresi\xF3n a Color = False", "Grosor L\xEDnea Superficie = 3",
                               "Mostrar Pistas = 0", "Directorio Skin = SKIN02",
                               "Switches Edici\xF3n-Ver", "#TRUE#", "#FALSE#", "#TRUE#", "#FALSE#",
                               "#TRUE#", "#FALSE#", "#FALSE#", "Archivos Recientes",
                               "/home/u/a,b/ESTUDIO1", "/home/u/OTRO"};
    if (n >= 1) {
        l[static_cast<std::size_t>(n - 1)] = linea;
    }
    std::string s;
    for (const auto& x : l) {
        s += x + "\r\n";
    }
    return s;
}

TEST(Preferencias, SinArchivoDaLosValoresPorDefecto) {
    bool existia = true;
    const Preferencias p = LeerPreferencias(Temporal("no_existe.INI").string(), Programa::Janbu, &existia);
    EXPECT_FALSE(existia);
    EXPECT_EQ(p.epsilon, 0.01F);
    EXPECT_EQ(p.fuenteNombre, "Arial");
    EXPECT_EQ(p.fuenteTamano, 8);
    EXPECT_TRUE(p.imprimirColor);
    EXPECT_TRUE(p.mostrarPistas);
    EXPECT_EQ(p.directorioSkin, "SKIN01");
    EXPECT_EQ(p.ver, (std::vector<bool>{false, false, false, false, false, false, false, true}));
    EXPECT_EQ(p.margenes, (std::array<float, 4>{0.5F, 0.5F, 0.5F, 0.5F}));
    EXPECT_TRUE(p.recientes.empty());
}

TEST(Preferencias, LeeCadaLineaDeSuLugar) {
    const Preferencias p = LeerPreferenciasDeTexto(ConLinea(0, ""), Programa::Bishop);
    EXPECT_EQ(p.margenes, (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_EQ(p.ajusteX, 0.5F);
    EXPECT_EQ(p.ajusteY, 0.25F);
    EXPECT_EQ(p.epsilon, 0.001F);
    EXPECT_EQ(p.fuenteNombre, "Courier New");
    EXPECT_EQ(p.fuenteTamano, 10);
    EXPECT_FALSE(p.imprimirColor);
    EXPECT_EQ(p.grosorLineaSuperficie, 3);
    EXPECT_FALSE(p.mostrarPistas);
    EXPECT_EQ(p.directorioSkin, "SKIN02");
    EXPECT_EQ(p.ver, (std::vector<bool>{true, false, true, false, true, false, false}));
    // A path with a comma is one recent file.
    EXPECT_EQ(p.recientes, (std::vector<std::string>{"/home/u/a,b/ESTUDIO1", "/home/u/OTRO"}));
}

TEST(Preferencias, IdaYVueltaConElFormatoExacto) {
    Preferencias p = PreferenciasPorDefecto(Programa::Bishop);
    p.margenes = {1.5F, 0.25F, 2, 3};
    p.ajusteX = 0.5F;
    p.epsilon = 0.005F;
    p.fuenteNombre = "Liberation Sans";
    p.fuenteTamano = 12;
    p.imprimirColor = false;
    p.mostrarPistas = false;
    p.ver = {true, false, false, true, false, false, false};
    p.recientes = {"/tmp/Año/ESTUDIO", "/tmp/B"};
    const fs::path f = Temporal("BISHOP.INI");
    std::string error;
    ASSERT_TRUE(GrabarPreferencias(f.string(), p, Programa::Bishop, error)) << error;
    EXPECT_EQ(LeerPreferencias(f.string(), Programa::Bishop), p);

    const std::string bytes = Leer(f);
    const std::string esperado =
        "KASTRIL4\r\nM\xE1rgenes\r\n1.5\r\n0.25\r\n2\r\n3\r\nAjuste X = 0.5\r\nAjuste Y = 0\r\n"
        "Epsilon = 0.005\r\nFuente Nombre = Liberation Sans\r\nFuente Tama\xF1o = 12\r\n"
        "Impresi\xF3n a Color = False\r\nGrosor L\xEDnea Superficie = 1\r\nMostrar Pistas = 0\r\n"
        "Directorio Skin = SKIN01\r\nSwitches Edici\xF3n-Ver\r\n#TRUE#\r\n#FALSE#\r\n#FALSE#\r\n"
        "#TRUE#\r\n#FALSE#\r\n#FALSE#\r\n#FALSE#\r\nArchivos Recientes\r\n/tmp/A\xF1o/ESTUDIO\r\n"
        "/tmp/B\r\n";
    EXPECT_EQ(bytes, esperado);
    EXPECT_FALSE(fs::exists(f.string() + ".tmp"));
}

TEST(Preferencias, LineasIlegiblesDanElValorPorDefecto) {
    struct Caso {
        int linea;
        std::string texto;
        std::function<bool(const Preferencias&)> ok;
    };
    const std::vector<Caso> casos{
        {3, "basura", [](const Preferencias& p) { return p.margenes[0] == 0.5F; }},
        {7, "Ajuste X = xyz", [](const Preferencias& p) { return p.ajusteX == 0.0F; }},
        {7, "sin igual", [](const Preferencias& p) { return p.ajusteX == 0.0F; }},
        {9, "Epsilon = abc", [](const Preferencias& p) { return p.epsilon == 0.01F; }},
        {9, "Epsilon = -1", [](const Preferencias& p) { return p.epsilon == 0.01F; }},
        {9, "Epsilon = .02x", [](const Preferencias& p) { return p.epsilon == 0.02F; }},
        {10, "Fuente Nombre =   ", [](const Preferencias& p) { return p.fuenteNombre == "Arial"; }},
        {11, "Fuente Tama\xF1o = 0", [](const Preferencias& p) { return p.fuenteTamano == 8; }},
        {11, "Fuente Tama\xF1o = 9.6", [](const Preferencias& p) { return p.fuenteTamano == 10; }},
        {12, "Impresi\xF3n a Color = tRUE", [](const Preferencias& p) { return p.imprimirColor; }},
        {12, "Impresi\xF3n a Color = -1", [](const Preferencias& p) { return p.imprimirColor; }},
        {12, "Impresi\xF3n a Color = 0", [](const Preferencias& p) { return !p.imprimirColor; }},
        {12, "garbage", [](const Preferencias& p) { return p.imprimirColor; }},
        {15, "Directorio Skin = ../../etc", [](const Preferencias& p) { return p.directorioSkin == "SKIN01"; }},
        {17, "#QUIZA#", [](const Preferencias& p) { return !p.ver[0]; }},
        {24, "no es la cabecera", [](const Preferencias& p) { return p.recientes.empty(); }},
    };
    for (const Caso& c : casos) {
        const Preferencias p = LeerPreferenciasDeTexto(ConLinea(c.linea, c.texto), Programa::Bishop);
        EXPECT_TRUE(c.ok(p)) << "line " << c.linea << ": " << c.texto;
    }
    // A file cut after the tolerance keeps the defaults of everything after it.
    std::string corto = ConLinea(0, "");
    corto = corto.substr(0, corto.find("Fuente Nombre"));
    const Preferencias p = LeerPreferenciasDeTexto(corto, Programa::Bishop);
    EXPECT_EQ(p.epsilon, 0.001F);
    EXPECT_EQ(p.fuenteNombre, "Arial");
    EXPECT_TRUE(p.imprimirColor);
    EXPECT_EQ(p.ver, PreferenciasPorDefecto(Programa::Bishop).ver);
}

TEST(Preferencias, ArchivosRecientes) {
    std::vector<std::string> r;
    for (const char* s : {"A", "B", "C", "D", "E"}) {
        AgregarReciente(r, s);
    }
    EXPECT_EQ(r, (std::vector<std::string>{"E", "D", "C", "B"}));
    AgregarReciente(r, "C");
    EXPECT_EQ(r, (std::vector<std::string>{"C", "E", "D", "B"}));
    AgregarReciente(r, "c");  // paths keep their case: a different study
    EXPECT_EQ(r, (std::vector<std::string>{"c", "C", "E", "D"}));
}

TEST(Preferencias, EscrituraFallidaDejaElArchivoAnterior) {
    const fs::path f = Temporal("JANBU.INI");
    std::string error;
    ASSERT_TRUE(GrabarPreferencias(f.string(), PreferenciasPorDefecto(Programa::Janbu), Programa::Janbu, error));
    const std::string antes = Leer(f);
    // The disk refuses the write half-way (the writer's seam, as a full disk).
    FallarEscriturasTrasBytes(100);
    Preferencias p = PreferenciasPorDefecto(Programa::Janbu);
    p.epsilon = 0.5F;
    EXPECT_FALSE(GrabarPreferencias(f.string(), p, Programa::Janbu, error));
    FallarEscriturasTrasBytes(-1);
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_EQ(Leer(f), antes);
    int archivos = 0;
    for (const auto& e : fs::directory_iterator(f.parent_path())) {
        archivos += e.path().filename().string().find(".~taludes-") != std::string::npos;
    }
    EXPECT_EQ(archivos, 0);
}

// Only a regular file of at most 1 MB is read as settings: a pipe nobody writes to (which would
// hang the start), a device without end (/dev/zero, which would fill the memory) and a huge file
// give the defaults at once and say why; a font name or a recent path too long to be a name of
// anything reads as missing.
TEST(Preferencias, SoloUnArchivoNormalYPequenoSeLee) {
    const fs::path tuberia = Temporal("tuberia.INI");
    fs::remove(tuberia);
    ASSERT_EQ(::mkfifo(tuberia.c_str(), 0600), 0);
    const fs::path cero = Temporal("cero.INI");
    fs::remove(cero);
    fs::create_symlink("/dev/zero", cero);
    const fs::path enorme = Temporal("enorme.INI");
    {
        std::ofstream out(enorme, std::ios::binary);
        out << ConLinea(0, "") << std::string(kLimiteArchivoDatos, '#');
    }
    const struct {
        fs::path ruta;
        Lectura esperada;
    } casos[] = {{tuberia, Lectura::NoRegular}, {cero, Lectura::NoRegular},
                 {enorme, Lectura::DemasiadoGrande}, {Temporal(""), Lectura::NoRegular}};
    for (const auto& c : casos) {
        bool existia = true;
        Lectura l = Lectura::Leido;
        const Preferencias p = LeerPreferencias(c.ruta.string(), Programa::Bishop, &existia, &l);
        EXPECT_EQ(l, c.esperada) << c.ruta;
        EXPECT_FALSE(existia) << c.ruta;
        EXPECT_EQ(p, PreferenciasPorDefecto(Programa::Bishop)) << c.ruta;
        EXPECT_NE(TextoLectura(l, c.ruta.string(), kLimiteArchivoDatos, false).find(c.ruta.string()),
                  std::string::npos);
    }
    const fs::path largos = Temporal("largos.INI");
    {
        std::ofstream out(largos, std::ios::binary);
        out << ConLinea(10, "Fuente Nombre = " + std::string(300, 'F')) << std::string(5000, 'r') << "\r\n";
    }
    const Preferencias p = LeerPreferencias(largos.string(), Programa::Bishop);
    EXPECT_EQ(p.fuenteNombre, "Arial");
    EXPECT_EQ(p.recientes, (std::vector<std::string>{"/home/u/a,b/ESTUDIO1", "/home/u/OTRO"}));
    fs::remove(tuberia);
    fs::remove(cero);
    fs::remove(enorme);
    fs::remove(largos);
}

}  // namespace
}  // namespace talud
