// DXF import of drawings at and beyond what it takes: a light polyline longer than the dime
// library holds, arcs with huge angles, block references that multiply, many pieces and layers,
// layer names with control characters or longer than a study takes, and the random input of the
// soils when the lines of a study are replaced.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "model/archivo.h"
#include "model/importar_dxf.h"

using namespace talud;

namespace {

std::string grupo(int codigo, const std::string& valor) {
    return std::to_string(codigo) + "\n" + valor + "\n";
}

std::string numero(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// An ASCII DXF of the given BLOCKS and ENTITIES sections' entities.
std::string dibujo(const std::string& entidades, const std::string& bloques = "") {
    std::string s;
    if (!bloques.empty()) {
        s += grupo(0, "SECTION") + grupo(2, "BLOCKS") + bloques + grupo(0, "ENDSEC");
    }
    return s + grupo(0, "SECTION") + grupo(2, "ENTITIES") + entidades + grupo(0, "ENDSEC") +
           grupo(0, "EOF");
}

std::string linea(const std::string& capa, double x1, double y1, double x2, double y2) {
    return grupo(0, "LINE") + grupo(8, capa) + grupo(10, numero(x1)) + grupo(20, numero(y1)) +
           grupo(30, "0") + grupo(11, numero(x2)) + grupo(21, numero(y2)) + grupo(31, "0");
}

std::string bloque(const std::string& nombre, const std::string& entidades) {
    return grupo(0, "BLOCK") + grupo(8, "0") + grupo(2, nombre) + grupo(70, "0") + grupo(10, "0") +
           grupo(20, "0") + grupo(30, "0") + grupo(3, nombre) + entidades + grupo(0, "ENDBLK") +
           grupo(8, "0");
}

// A reference to block `nombre` at (x, 0), an array of `columnas` by `filas` 1 apart when more
// than one.
std::string referencia(const std::string& nombre, double x, int columnas = 1, int filas = 1) {
    std::string s = grupo(0, "INSERT") + grupo(8, "0") + grupo(2, nombre) + grupo(10, numero(x)) +
                    grupo(20, "0") + grupo(30, "0");
    if (columnas > 1 || filas > 1) {
        s += grupo(70, std::to_string(columnas)) + grupo(71, std::to_string(filas)) +
             grupo(44, "1") + grupo(45, "1");
    }
    return s;
}

// The vertex i of the long polylines below: x = i, y = i mod 7 (whole numbers, which single
// precision holds exactly up to 2^24).
PuntoDxf vertice(std::size_t i) {
    return {static_cast<double>(i), static_cast<double>(i % 7)};
}

std::string polilineaLigera(std::size_t n, bool cerrada, const std::vector<std::size_t>& curvas) {
    std::string s = grupo(0, "LWPOLYLINE") + grupo(8, "TERRENO") +
                    grupo(90, std::to_string(n)) + grupo(70, cerrada ? "1" : "0");
    for (std::size_t i = 0; i < n; ++i) {
        const PuntoDxf p = vertice(i);
        s += grupo(10, numero(p.x)) + grupo(20, numero(p.y));
        for (const std::size_t c : curvas) {
            if (c == i) {
                s += grupo(42, "0.25");
            }
        }
    }
    return s;
}

} // namespace

TEST(ImportarDxfLimites, PolilineaLigeraDeMasVerticesQueLaBiblioteca) {
    // The library corrupts its memory past 32 768 vertices; every vertex is read, in order, and
    // a bulge at a vertex where the polyline is cut for the library is counted once.
    for (const std::size_t n : {std::size_t{32768}, std::size_t{32769}, std::size_t{70001}}) {
        for (const bool cerrada : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + (cerrada ? " closed" : " open"));
            DibujoDxf d;
            std::string error;
            ASSERT_TRUE(LeerDxfDeTexto(dibujo(polilineaLigera(n, cerrada, {0, 29999, 30000})),
                                       "largo.dxf", d, error, true))
                << error;
            ASSERT_EQ(d.capas.size(), 1U);
            EXPECT_EQ(d.capas[0].curvas, 3);
            const LineasCapa l = UnirTrozos(d.capas[0], 0.001);
            ASSERT_EQ(l.lineas.size(), 1U);
            std::vector<PuntoDxf> p = l.lineas[0];
            EXPECT_EQ(l.problema,
                      cerrada ? LineasCapa::Problema::Cerrada : LineasCapa::Problema::Ninguno);
            ASSERT_EQ(p.size(), n + (cerrada ? 1 : 0));
            if (p.front().x > p.back().x || (cerrada && p[1].x != 1.0)) {
                p.assign(l.lineas[0].rbegin(), l.lineas[0].rend());
            }
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_EQ(p[i].x, vertice(i).x) << i;
                ASSERT_EQ(p[i].y, vertice(i).y) << i;
            }
            if (!cerrada) {
                // Simplified, it becomes a line of the study.
                OpcionesImportacionDxf op;
                op.simplificar = true;
                op.ingles = true;
                SeccionImportada s;
                ASSERT_TRUE(ArmarSeccion(d, SugerirRoles(d, Programa::Bishop), op, s, error))
                    << error;
                EXPECT_EQ(s.superficie.n(), kMaxPuntos);
                EXPECT_EQ(s.superficie.p.back().X, static_cast<float>(n - 1));
            }
        }
    }
}

TEST(ImportarDxfLimites, ArcosDeAngulosEnormes) {
    // Angles of any size are taken within one turn: the arc runs counterclockwise from the start
    // angle to the end angle. Each case: the angles in the file and the start and sweep the
    // import takes (the library holds the angles in single precision).
    struct Caso {
        double inicio;
        double fin;
    };
    const std::vector<Caso> casos = {{1e20, 90.0},  {1e15, 90.0},     {1e12, 1e12 + 45.0},
                                     {-1e20, 10.0}, {90.0, 3.6e14},  {30.0, -330.0},
                                     {720.0, 45.0}, {-1e30, -1e30}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(numero(c.inicio) + " to " + numero(c.fin));
        const std::string t = dibujo(grupo(0, "ARC") + grupo(8, "A") + grupo(10, "10") +
                                     grupo(20, "20") + grupo(30, "0") + grupo(40, "5") +
                                     grupo(50, numero(c.inicio)) + grupo(51, numero(c.fin)));
        DibujoDxf d;
        std::string error;
        ASSERT_TRUE(LeerDxfDeTexto(t, "arco.dxf", d, error, true)) << error;
        ASSERT_EQ(d.capas.size(), 1U);
        const auto& p = d.capas[0].trozos.at(0).p;
        auto enVuelta = [](double a) {
            const double r = std::fmod(static_cast<double>(static_cast<float>(a)), 360.0);
            return r < 0.0 ? r + 360.0 : r;
        };
        const double a0 = enVuelta(c.inicio);
        double a1 = enVuelta(c.fin);
        if (a1 <= a0) {
            a1 += 360.0;
        }
        const std::size_t cuerdas = static_cast<std::size_t>(std::ceil((a1 - a0) / 15.0));
        ASSERT_EQ(p.size(), cuerdas + 1);
        for (std::size_t i = 0; i < p.size(); ++i) {
            const double a = (a0 + (a1 - a0) * static_cast<double>(i) /
                                       static_cast<double>(cuerdas)) *
                             3.14159265358979 / 180.0;
            EXPECT_NEAR(p[i].x, 10.0 + 5.0 * std::cos(a), 1e-4) << i;
            EXPECT_NEAR(p[i].y, 20.0 + 5.0 * std::sin(a), 1e-4) << i;
        }
    }
}

TEST(ImportarDxfLimites, ReferenciasQueSeMultiplicanSeRechazanNombrandoElBloque) {
    // Each case: the drawing, and the block the refusal names (empty: the drawing accepted, with
    // that many pieces).
    struct Caso {
        std::string nombre;
        std::string bytes;
        std::string bloque;
        std::size_t trozos;
    };
    // Blocks nested nine deep, each placing the next ten times: 10^9 lines from 2 KB.
    std::string abanico;
    for (int k = 9; k >= 1; --k) {
        std::string dentro;
        for (int i = 0; i < 10; ++i) {
            dentro += k == 9 ? linea("0", i, 0, i + 0.5, 0)
                             : referencia("NIVEL" + std::to_string(k + 1), i);
        }
        abanico += bloque("NIVEL" + std::to_string(k), dentro);
    }
    std::string cuatro; // the same four deep: 10^4 lines, within what the import takes
    for (int k = 4; k >= 1; --k) {
        std::string dentro;
        for (int i = 0; i < 10; ++i) {
            dentro += k == 4 ? linea("0", i * 1e4, 0, i * 1e4 + 0.5, 0)
                             : referencia("N" + std::to_string(k + 1), i * std::pow(10.0, 4 - k));
        }
        cuatro += bloque("N" + std::to_string(k), dentro);
    }
    const std::string uno = bloque("UNA", linea("0", 0, 0, 0.5, 0));
    const std::vector<Caso> casos = {
        {"array of 32767 by 32767", dibujo(referencia("UNA", 0, 32767, 32767), uno), "UNA", 0},
        {"array of 400 by 300", dibujo(referencia("UNA", 0, 400, 300), uno), "UNA", 0},
        {"array of 300 by 300", dibujo(referencia("UNA", 0, 300, 300), uno), "", 90000},
        {"fan-out of 10^9", dibujo(referencia("NIVEL1", 0), abanico), "NIVEL1", 0},
        {"fan-out of 10^4", dibujo(referencia("N1", 0), cuatro), "", 10000},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        DibujoDxf d;
        std::string error;
        const bool leido = LeerDxfDeTexto(c.bytes, "bomba.dxf", d, error, true);
        if (c.bloque.empty()) {
            ASSERT_TRUE(leido) << error;
            ASSERT_EQ(d.capas.size(), 1U);
            EXPECT_EQ(d.capas[0].trozos.size(), c.trozos);
            continue;
        }
        EXPECT_LT(c.bytes.size(), 6000U);
        ASSERT_FALSE(leido);
        EXPECT_TRUE(d.capas.empty());
        EXPECT_NE(error.find("bomba.dxf: block \"" + c.bloque + "\" gives"), std::string::npos)
            << error;
        EXPECT_NE(error.find("at most 100000 pieces and 1000000 points"), std::string::npos)
            << error;
    }
    // A chain of blocks far deeper than a drawing has them is refused, not followed.
    std::string cadena;
    constexpr int kEslabones = 20000;
    for (int k = kEslabones; k >= 1; --k) {
        cadena += bloque("C" + std::to_string(k), k == kEslabones
                                                      ? linea("0", 0, 0, 1, 0)
                                                      : referencia("C" + std::to_string(k + 1), 0));
    }
    DibujoDxf d;
    std::string error;
    EXPECT_FALSE(LeerDxfDeTexto(dibujo(referencia("C1", 0), cadena), "cadena.dxf", d, error, true));
    EXPECT_NE(error.find("16 deep"), std::string::npos) << error;
}

TEST(ImportarDxfLimites, MuchosTrozosSeUnenPorSusExtremos) {
    // 100 000 pieces: of one line, in a shuffled order and every other one reversed; of one
    // vertical line at one x; and all meeting at one point. The first two join into one line of
    // 100 001 points; the third is a branch at that point.
    constexpr std::size_t n = 100000;
    CapaDxf una;
    CapaDxf vertical;
    CapaDxf estrella;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (k * 7919) % n; // a permutation: 7919 is prime, n is not its multiple
        const PuntoDxf a{static_cast<double>(i), static_cast<double>(i % 3)};
        const PuntoDxf b{static_cast<double>(i + 1), static_cast<double>((i + 1) % 3)};
        una.trozos.push_back({k % 2 == 0 ? std::vector<PuntoDxf>{a, b} : std::vector<PuntoDxf>{b, a},
                              false});
        vertical.trozos.push_back(
            {{{5.0, static_cast<double>(i)}, {5.0, static_cast<double>(i + 1)}}, false});
        const double ang = 2.0 * 3.14159265358979 * static_cast<double>(k) / static_cast<double>(n);
        estrella.trozos.push_back({{{1.0, 2.0}, {1.0 + 50.0 * std::cos(ang), 2.0 + 50.0 * std::sin(ang)}},
                                   false});
    }
    for (const CapaDxf* c : {&una, &vertical}) {
        const LineasCapa l = UnirTrozos(*c, 0.001);
        EXPECT_EQ(l.problema, LineasCapa::Problema::Ninguno);
        ASSERT_EQ(l.lineas.size(), 1U);
        std::vector<PuntoDxf> p = l.lineas[0];
        ASSERT_EQ(p.size(), n + 1);
        if (p.front().x + p.front().y > p.back().x + p.back().y) {
            p.assign(l.lineas[0].rbegin(), l.lineas[0].rend());
        }
        for (std::size_t i = 0; i <= n; ++i) {
            const PuntoDxf q = c == &una ? PuntoDxf{static_cast<double>(i), static_cast<double>(i % 3)}
                                         : PuntoDxf{5.0, static_cast<double>(i)};
            ASSERT_EQ(p[i].x, q.x) << i;
            ASSERT_EQ(p[i].y, q.y) << i;
        }
    }
    const LineasCapa l = UnirTrozos(estrella, 0.001);
    EXPECT_EQ(l.problema, LineasCapa::Problema::Rama);
    EXPECT_EQ(l.lugar.x, 1.0);
    EXPECT_EQ(l.lugar.y, 2.0);
    EXPECT_EQ(l.puntos, static_cast<int>(n / 2 * 3)); // n/2 lines of two pieces, 3 points each
    // Two bunches of 25 000 ends each, 1.2 tolerances apart, every end of one bunch within a
    // millionth of the others: two places, never one.
    CapaDxf racimos;
    for (std::size_t k = 0; k < 50000; ++k) {
        const double x = (k % 2 == 0 ? 10.0 : 10.0012) + static_cast<double>(k / 2) * 1e-9;
        racimos.trozos.push_back({{{x, 0.0}, {static_cast<double>(k), 100.0}}, false});
    }
    const LineasCapa r = UnirTrozos(racimos, 0.001);
    EXPECT_EQ(r.problema, LineasCapa::Problema::Rama);
    EXPECT_EQ(r.lugar.x, 10.0);
    ASSERT_EQ(r.lineas.size(), 25000U);
    for (const std::vector<PuntoDxf>& p : r.lineas) {
        ASSERT_EQ(p.size(), 3U);
        // The far ends (k, 100): even k in the first bunch, odd in the second.
        EXPECT_EQ(static_cast<long>(p[0].x) % 2, static_cast<long>(p[2].x) % 2)
            << "a line through both bunches at x = " << p[0].x;
    }
}

TEST(ImportarDxfLimites, MuchasCapasSeRechazanAntesDeUnir) {
    // More layers of lines than an import takes: refused by the reader, saying how many.
    std::string muchas;
    for (std::size_t i = 0; i <= kMaxCapasDxf; ++i) {
        muchas += linea("C" + std::to_string(i), 0, static_cast<double>(i), 1, static_cast<double>(i));
    }
    DibujoDxf d;
    std::string error;
    EXPECT_FALSE(LeerDxfDeTexto(dibujo(muchas), "capas.dxf", d, error, true));
    EXPECT_NE(error.find("on " + std::to_string(kMaxCapasDxf + 1) + " layers"), std::string::npos)
        << error;
    // Within the limit the drawing is read, and a section of 100 000 interface layers is refused
    // before any is joined, saying how many.
    d = {};
    d.capas.push_back({"TERRENO", {{{{0, 30}, {60, 30}}, false}}, 0});
    for (int i = 0; i < 100000; ++i) {
        d.capas.push_back({"C" + std::to_string(i), {{{{0, 29}, {60, 29}}, false}}, 0});
    }
    SeccionImportada s;
    OpcionesImportacionDxf op;
    op.ingles = true;
    EXPECT_FALSE(ArmarSeccion(d, SugerirRoles(d, Programa::Bishop), op, s, error));
    EXPECT_NE(error.find("The layers give 100000 interfaces; a study holds at most 20"),
              std::string::npos)
        << error;
}

TEST(ImportarDxfLimites, NombresDeCapaQueElEstudioNoAdmite) {
    // Layer names with control characters, of 1024 characters and more (the library copies such
    // a name without its end), and of more than 255 characters of two bytes each: read whole,
    // and the study they give is one the reader takes, with the names cleaned and cut.
    const std::string largo(1500, 'L');
    std::string eñes;
    for (int i = 0; i < 300; ++i) {
        eñes += "\xC3\xB1"; // ñ
    }
    struct Caso {
        std::string capa;
        std::string interfaz;
    };
    const std::vector<Caso> casos = {
        {"A\x01" "B", "A_B"},
        {"DEL\x7F", "DEL_"},
        {"  tab\tulada ", "tab_ulada"},
        {std::string(1023, 'M'), std::string(255, 'M')},
        {std::string(1024, 'N'), std::string(255, 'N')},
        {largo, std::string(255, 'L')},
        {eñes, eñes.substr(0, 510)},
        {"\x01\x02", "__"},
    };
    for (std::size_t k = 0; k < casos.size(); ++k) {
        const Caso& c = casos[k];
        SCOPED_TRACE(k);
        const std::string t =
            dibujo(linea("TERRENO", 0, 10, 60, 10) + linea(c.capa, 0, 5, 60, 5));
        DibujoDxf d;
        std::string error;
        ASSERT_TRUE(LeerDxfDeTexto(t, "nombres.dxf", d, error, true)) << error;
        ASSERT_EQ(d.capas.size(), 2U);
        // The library keeps a name without its leading blanks.
        const std::size_t blancos = c.capa.find_first_not_of(' ');
        EXPECT_EQ(d.capas[1].nombre, c.capa.substr(blancos));
        OpcionesImportacionDxf op;
        op.ingles = true;
        SeccionImportada s;
        ASSERT_TRUE(ArmarSeccion(d, SugerirRoles(d, Programa::Bishop), op, s, error)) << error;
        ASSERT_EQ(s.interfaces.size(), 1U);
        EXPECT_EQ(s.interfaces[0].Nombre, c.interfaz);
        Estudio e;
        AplicarSeccion(e, s, false, true);
        Estudio leido;
        const ResultadoArchivo r = LeerEstudioDeTexto(TextoEstudio(e), "n.KSL", leido, true);
        ASSERT_TRUE(r.ok) << r.mensaje;
        ASSERT_EQ(leido.interfaces.size(), 1U);
        EXPECT_EQ(leido.interfaces[0].Nombre, c.interfaz);
    }
    EXPECT_EQ(NombreDeCapa(" \x01 ", "SUSTITUTO"), "_");
    EXPECT_EQ(NombreDeCapa("   ", "SUSTITUTO"), "SUSTITUTO");
}

TEST(ImportarDxfLimites, LosDatosAleatoriosSiguenALosSuelos) {
    // A study with interfaces ROCA and ARCILLA and random input on soil 0, on both interfaces'
    // soils, a correlation on ROCA's, and the seismic coefficient; its lines replaced by a
    // section with ARCILLA (given twice) and ARENA: ARCILLA's input goes to both of its new
    // soils, ROCA's is dropped and said so, the rest stays.
    Estudio e;
    e.agregarInterface("ROCA");
    e.interfaces[0].linea.p = {{0, 2}, {60, 2}};
    e.agregarInterface("ARCILLA");
    e.interfaces[1].linea.p = {{0, 5}, {60, 5}};
    auto variable = [](int suelo, Propiedad p) {
        VariableAleatoria v;
        v.suelo = suelo;
        v.propiedad = p;
        v.desviacion = 1.5;
        return v;
    };
    e.aleatorias.variables = {variable(0, Propiedad::Cohesion), variable(1, Propiedad::AnguloFriccion),
                              variable(2, Propiedad::Cohesion), variable(0, Propiedad::Sismo)};
    e.aleatorias.correlaciones = {{1, -0.5}, {2, 0.25}};
    e.aleatorias.muestras = 5000;
    SeccionImportada s;
    s.superficie.p = {{0, 10}, {60, 10}};
    s.interfaces = {{"ARENA", {{{0, 8}, {60, 8}}}},
                    {"ARCILLA", {{{0, 6}, {30, 6}}}},
                    {"ARCILLA", {{{31, 6}, {60, 6}}}}};
    std::vector<std::string> avisos;
    AplicarSeccion(e, s, true, true, &avisos);
    ASSERT_EQ(e.suelos.size(), 4U);
    const std::vector<VariableAleatoria> variables = {
        variable(0, Propiedad::Cohesion), variable(2, Propiedad::Cohesion),
        variable(3, Propiedad::Cohesion), variable(0, Propiedad::Sismo)};
    EXPECT_EQ(e.aleatorias.variables, variables);
    const std::vector<CorrelacionSuelo> correlaciones = {{2, 0.25}, {3, 0.25}};
    EXPECT_EQ(e.aleatorias.correlaciones, correlaciones);
    EXPECT_EQ(e.aleatorias.muestras, 5000);
    ASSERT_EQ(avisos.size(), 1U);
    EXPECT_NE(avisos[0].find("soil \"ROCA\" (phi, correlation c-phi) is dropped"), std::string::npos)
        << avisos[0];
    // A new study starts without random input.
    AplicarSeccion(e, s, false, true, &avisos);
    EXPECT_TRUE(e.aleatorias.vacios());
}
