// The companion file: round trip of every field, its name beside the study, saving with the
// study (and removing it when nothing is left), and damaged files refused with line and reason.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <fstream>
#include <sstream>

#include "model/archivo.h"
#include "model/complemento.h"

namespace talud {
namespace {

namespace fs = std::filesystem;

DatosAleatorios completos() {
    DatosAleatorios d;
    VariableAleatoria c;
    c.suelo = 1;
    c.propiedad = Propiedad::Cohesion;
    c.distribucion = Distribucion::Lognormal;
    c.desviacion = 0.1 + 0.2;  // not a short decimal: the text must keep every bit
    c.conMinimo = true;
    c.minimo = 0.5;
    VariableAleatoria phi;
    phi.suelo = 1;
    phi.propiedad = Propiedad::AnguloFriccion;
    phi.desviacion = 3;
    phi.conMaximo = true;
    phi.maximo = 40;
    VariableAleatoria agua;
    agua.propiedad = Propiedad::NivelFreatico;
    agua.desviacion = 0.75;
    VariableAleatoria kh;
    kh.propiedad = Propiedad::Sismo;
    kh.desviacion = 2.5;
    VariableAleatoria g;
    g.suelo = 0;
    g.propiedad = Propiedad::PesoEspecifico;
    g.desviacion = 0.05;
    d.variables = {c, phi, agua, kh, g};
    d.correlaciones = {CorrelacionSuelo{1, -0.5}};
    d.muestreo = Muestreo::HipercuboLatino;
    d.muestras = 5000;
    d.semilla = 18446744073709551615ULL;
    d.buscar = true;
    return d;
}

std::string carpeta() {
    const fs::path p = fs::temp_directory_path() /
                       ("complemento_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

Estudio estudio() {
    Estudio e;
    e.ejes.XLength = 50;
    e.ejes.YLength = 30;
    e.superficie.p = {{0, 0}, {10, 0}, {20, 10}, {40, 10}};
    e.agregarInterface("ARCILLA");
    return e;
}

TEST(Complemento, EveryFieldSurvivesTheText) {
    const DatosAleatorios d = completos();
    const std::string t = TextoComplemento(d);
    EXPECT_EQ(t.rfind("TALUD-COMPLEMENTO 1\n", 0), 0U);
    DatosAleatorios leido;
    std::string error;
    ASSERT_TRUE(LeerComplementoDeTexto(t, "x.KSA", leido, error)) << error;
    EXPECT_EQ(leido, d);
    // Windows line ends, comments and blank lines are accepted too.
    std::string crlf;
    for (const char ch : t) {
        crlf += ch == '\n' ? std::string(" # a note\r\n\r\n# note\r\n") : std::string(1, ch);
    }
    ASSERT_TRUE(LeerComplementoDeTexto(crlf, "x.KSA", leido, error)) << error;
    EXPECT_EQ(leido, d);
}

TEST(Complemento, NameBesideTheStudy) {
    EXPECT_EQ(RutaComplemento("/a/b/Talud.KSL"), "/a/b/Talud.KSA");
    EXPECT_EQ(RutaComplemento("/a/b/talud.ksl"), "/a/b/talud.ksa");
    EXPECT_EQ(RutaComplemento("/a/b.ksl/talud.Ksl"), "/a/b.ksl/talud.KSA");
    EXPECT_EQ(RutaComplemento("/a/b/talud"), "/a/b/talud.KSA");
}

TEST(Complemento, DamagedTextIsRefusedWithLineAndReason) {
    const std::string h = "TALUD-COMPLEMENTO 1\n";
    struct Caso {
        std::string texto;
        const char* mensaje;
    };
    const Caso casos[] = {
        {"", "line 1: the file is empty"},
        {"KASTRIL3.3\n", "line 1: expected \"TALUD-COMPLEMENTO 1\""},
        {"TALUD-COMPLEMENTO 2\n", "line 1: unknown version"},
        {h + "samples 0\n", "line 2: invalid number of samples: 0"},
        {h + "seed -3\n", "line 2: invalid seed"},
        {h + "sampling sobol\n", "line 2: expected monte-carlo or latin-hypercube, not sobol"},
        {h + "variable 0 c normal -1 - -\n", "line 2: invalid standard deviation: -1"},
        {h + "variable 0 c weibull 1 - -\n", "line 2: unknown distribution: weibull"},
        {h + "variable 0 psi normal 1 - -\n", "line 2: unknown property: psi"},
        {h + "variable 21 c normal 1 - -\n", "line 2: invalid soil number: 21"},
        {h + "variable 0 c normal 1 5 2\n", "line 2: invalid bounds"},
        {h + "variable 0 c normal 1\n", "line 2: unrecognised line"},
        {h + "\ncorrelation 0 1\n", "line 3: invalid correlation coefficient"},
        {h + std::string("seed 1\0\n", 8), "line 2: the file is not text"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.texto);
        DatosAleatorios d = completos();
        std::string error;
        EXPECT_FALSE(LeerComplementoDeTexto(caso.texto, "t.KSA", d, error, true));
        EXPECT_NE(error.find(std::string("t.KSA, ") + caso.mensaje), std::string::npos) << error;
        EXPECT_EQ(d, completos());  // left as it was
    }
}

TEST(Complemento, SavedWithTheStudyAndRemovedWhenEmpty) {
    const std::string dir = carpeta();
    const std::string ksl = dir + "/talud.KSL";
    Estudio e = estudio();
    e.aleatorias = completos();
    ASSERT_TRUE(GrabarEstudio(ksl, e).ok);
    ASSERT_TRUE(fs::exists(dir + "/talud.KSA"));
    // The study file itself is exactly what it was before companions existed.
    Estudio sin = e;
    sin.aleatorias = {};
    std::ifstream in(ksl, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), TextoEstudio(sin));
    Estudio leido;
    ASSERT_TRUE(LeerEstudio(ksl, leido).ok);
    ASSERT_TRUE(LeerComplemento(ksl, leido.aleatorias).ok);
    EXPECT_EQ(leido, e);
    // Nothing left to keep: the old companion goes, so that it does not come back on reopening.
    e.aleatorias = {};
    ASSERT_TRUE(GrabarEstudio(ksl, e).ok);
    EXPECT_FALSE(fs::exists(dir + "/talud.KSA"));
    ASSERT_TRUE(LeerComplemento(ksl, leido.aleatorias).ok);
    EXPECT_EQ(leido.aleatorias, DatosAleatorios{});
    // No temporary file is left behind.
    for (const auto& f : fs::directory_iterator(dir)) {
        EXPECT_EQ(f.path().filename().string().find(".tmp"), std::string::npos) << f.path();
    }
    fs::remove_all(dir);
}

TEST(Complemento, DamagedFileLeavesTheStudyUsableAndIsNotOverwritten) {
    const std::string dir = carpeta();
    const std::string ksl = dir + "/talud.ksl";
    Estudio e = estudio();
    ASSERT_TRUE(GrabarEstudio(ksl, e).ok);
    const std::string danado = "TALUD-COMPLEMENTO 1\nvariable 0 c normal uno - -\n";
    {
        std::ofstream(dir + "/talud.ksa", std::ios::binary) << danado;
    }
    Estudio leido;
    ASSERT_TRUE(LeerEstudio(ksl, leido).ok);
    const ResultadoArchivo r = LeerComplemento(ksl, leido.aleatorias, true);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.mensaje.find("companion file of the study could not be read"), std::string::npos);
    EXPECT_NE(r.mensaje.find("talud.ksa, line 2: invalid standard deviation: uno"), std::string::npos) << r.mensaje;
    EXPECT_TRUE(leido.aleatorias.sinLeer);
    EXPECT_TRUE(leido.aleatorias.variables.empty());
    // Saving the study leaves the damaged file for the user to mend...
    ASSERT_TRUE(GrabarEstudio(ksl, leido).ok);
    std::ifstream in(dir + "/talud.ksa", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), danado);
    // ...until new data replace it.
    leido.aleatorias = completos();
    ASSERT_TRUE(GrabarEstudio(ksl, leido).ok);
    DatosAleatorios d;
    ASSERT_TRUE(LeerComplemento(ksl, d).ok);
    EXPECT_EQ(d, completos());
    // A folder where the companion should be is a damaged companion, not a crash.
    fs::remove(dir + "/talud.ksa");
    fs::create_directory(dir + "/talud.ksa");
    EXPECT_FALSE(LeerComplemento(ksl, d).ok);
    fs::remove_all(dir);
}

// Two programs saving the same study at once, and a third opening it meanwhile: every pair read,
// and the pair left at the end, is the study and the companion of one save. The two saves differ
// in the study's title and in the companion's seed.
TEST(Complemento, PairsOfConcurrentSavesNeverMix) {
    const std::string dir = carpeta();
    const std::string ksl = dir + "/talud.KSL";
    auto version = [](int k) {
        Estudio e = estudio();
        e.titulos[0] = "Guardado " + std::to_string(k);
        e.aleatorias = completos();
        e.aleatorias.semilla = static_cast<unsigned long long>(k);
        return e;
    };
    ASSERT_TRUE(GrabarEstudio(ksl, version(1)).ok);
    constexpr int kRondas = 150;
    std::atomic<int> fallos{0};
    std::atomic<int> mezclas{0};
    std::atomic<bool> fin{false};
    auto grabador = [&](int k) {
        const Estudio e = version(k);
        for (int r = 0; r < kRondas; ++r) {
            if (!GrabarEstudio(ksl, e).ok) {
                ++fallos;
            }
        }
    };
    std::thread lector([&] {
        while (!fin) {
            Estudio leido;
            ResultadoArchivo c;
            if (LeerEstudioConComplemento(ksl, leido, false, nullptr, c).ok && c.ok &&
                leido.titulos[0] != "Guardado " + std::to_string(leido.aleatorias.semilla)) {
                ++mezclas;
            }
        }
    });
    std::thread a(grabador, 1);
    std::thread b(grabador, 2);
    a.join();
    b.join();
    fin = true;
    lector.join();
    EXPECT_EQ(fallos, 0);
    EXPECT_EQ(mezclas, 0);
    Estudio leido;
    ResultadoArchivo c;
    ASSERT_TRUE(LeerEstudioConComplemento(ksl, leido, false, nullptr, c).ok);
    ASSERT_TRUE(c.ok) << c.mensaje;
    EXPECT_EQ(leido.titulos[0], "Guardado " + std::to_string(leido.aleatorias.semilla));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace talud
