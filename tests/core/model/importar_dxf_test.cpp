// DXF import: the joining of pieces into lines, the structure check that keeps damaged files from
// the library, the roles suggested from layer names, the checks of the section's lines, the
// simplification to 100 points, the fitted axes and the study the section gives.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "model/importar_dxf.h"
#include "output/dxf.h"

using namespace talud;

namespace {

// An ASCII DXF (R12 layout: only an ENTITIES section) of the given LINE pieces on their layers.
struct Pieza {
    std::string capa;
    double x1, y1, x2, y2;
};

std::string dxfDeLineas(const std::vector<Pieza>& piezas) {
    std::string s = "0\nSECTION\n2\nENTITIES\n";
    for (const Pieza& p : piezas) {
        s += "0\nLINE\n8\n" + p.capa + "\n10\n" + std::to_string(p.x1) + "\n20\n" +
             std::to_string(p.y1) + "\n30\n0\n11\n" + std::to_string(p.x2) + "\n21\n" +
             std::to_string(p.y2) + "\n31\n0\n";
    }
    return s + "0\nENDSEC\n0\nEOF\n";
}

CapaDxf capaDeTrozos(const std::vector<std::vector<PuntoDxf>>& trozos) {
    CapaDxf c;
    c.nombre = "L";
    for (const auto& t : trozos) {
        c.trozos.push_back({t, false});
    }
    return c;
}

void esperarLinea(const std::vector<PuntoDxf>& got, const std::vector<PuntoDxf>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
    }
}

} // namespace

TEST(ImportarDxf, UnePiezasDesordenadasYAlReves) {
    // The line (0,0) (1,1) (2,1) (3,0) (4,2) as four pieces in the order 3, 1, 4, 2, the second and
    // fourth of them reversed, and an end off by less than the tolerance.
    const CapaDxf c =
        capaDeTrozos({{{2, 1}, {3, 0}}, {{1, 1}, {0, 0}}, {{3.0004, 0}, {4, 2}}, {{2, 1}, {1, 1}}});
    const LineasCapa l = UnirTrozos(c, 0.001);
    EXPECT_EQ(l.problema, LineasCapa::Problema::Ninguno);
    ASSERT_EQ(l.lineas.size(), 1U);
    const auto& p = l.lineas[0];
    // Whichever way round it comes, it is the same five points.
    std::vector<PuntoDxf> q = p;
    if (q.front().x > q.back().x) {
        q.assign(p.rbegin(), p.rend());
    }
    esperarLinea(q, {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 2}});
    // With a tighter tolerance the gap of 0.4 thousandths splits it in two.
    EXPECT_EQ(UnirTrozos(c, 0.0001).lineas.size(), 2U);
}

TEST(ImportarDxf, RamasLazosYPiezasNulas) {
    // Three pieces meeting at (1, 1).
    const LineasCapa rama =
        UnirTrozos(capaDeTrozos({{{0, 0}, {1, 1}}, {{1, 1}, {2, 0}}, {{1, 1}, {1, 3}}}), 0.001);
    EXPECT_EQ(rama.problema, LineasCapa::Problema::Rama);
    EXPECT_NEAR(rama.lugar.x, 1.0, 1e-9);
    EXPECT_NEAR(rama.lugar.y, 1.0, 1e-9);
    // A triangle of three pieces closes on itself.
    const LineasCapa lazo =
        UnirTrozos(capaDeTrozos({{{0, 0}, {1, 1}}, {{1, 1}, {2, 0}}, {{2, 0}, {0, 0}}}), 0.001);
    EXPECT_EQ(lazo.problema, LineasCapa::Problema::Cerrada);
    // A zero-length piece at a joint (the export writes one for a repeated point) is dropped.
    const LineasCapa nula =
        UnirTrozos(capaDeTrozos({{{0, 0}, {1, 1}}, {{1, 1}, {1, 1}}, {{1, 1}, {2, 0}}}), 0.001);
    EXPECT_EQ(nula.problema, LineasCapa::Problema::Ninguno);
    ASSERT_EQ(nula.lineas.size(), 1U);
    EXPECT_EQ(nula.lineas[0].size(), 3U);
}

TEST(ImportarDxf, LeeLineasPorCapaYRechazaArchivosDanados) {
    const std::string bueno = dxfDeLineas(
        {{"TERRENO", 0, 10, 15, 10}, {"ARCILLA", 0, 6, 60, 7}, {"TERRENO", 35, 20, 15, 10}});
    DibujoDxf d;
    std::string error;
    ASSERT_TRUE(LeerDxfDeTexto(bueno, "t.dxf", d, error, true)) << error;
    ASSERT_EQ(d.capas.size(), 2U);
    EXPECT_EQ(d.capas[0].nombre, "TERRENO");
    EXPECT_EQ(d.capas[0].trozos.size(), 2U);
    EXPECT_EQ(d.capas[1].nombre, "ARCILLA");
    EXPECT_EQ(d.unidades, 0);
    // CR LF line ends (the program's own export) read the same.
    std::string crlf;
    for (const char ch : bueno) {
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    }
    ASSERT_TRUE(LeerDxfDeTexto(crlf, "t.dxf", d, error, true)) << error;
    EXPECT_EQ(d.capas.size(), 2U);

    struct Caso {
        std::string bytes;
        std::string texto; // in the message
    };
    std::string numero = bueno;
    numero.replace(numero.find("10\n0.000000"), 11, "10\n0,5");
    const std::vector<Caso> casos = {
        {bueno.substr(0, bueno.size() - 4), "EOF"},         // cut short
        {bueno.substr(0, bueno.find("ENDSEC") - 2), "EOF"}, // cut inside the section
        {bueno.substr(0, bueno.size() - 9), "EOF"},         // cut after a code, no value
        {numero, "line 10"},                                // a decimal comma
        {"999\ncomment\n0\nLINE\n0\nEOF\n", "outside"},     // an entity outside a section
        {"X\nSECTION\n", "group code"},
        {std::string("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA") + '\0' + "B\n0\nENDSEC\n0\nEOF\n",
         "text"},
        {"AutoCAD Binary DXF\r\n\x1a", "binary"},
        {"", "empty"},
        // A light polyline that claims more vertices than the file holds.
        {"0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\nA\n90\n2000000000\n10\n0\n20\n0\n0\nENDSEC\n0"
         "\nEOF\n",
         "count"},
        // A 16-bit group beyond 16 bits (the library would stop half-way through the file).
        {"0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n62\n40000\n0\nENDSEC\n0\nEOF\n",
         "out of range for group 62"},
        // A block that refers to itself.
        {"0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n10\n0\n20\n0\n30\n0\n0\nINSERT\n8\n0\n2\nB\n"
         "10\n0\n20\n0\n30\n0\n"
         "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\nA\n2\nB\n10\n0\n20\n0\n30\n0"
         "\n0\nENDSEC\n0\nEOF\n",
         "itself"},
    };
    for (const Caso& c : casos) {
        d.capas.push_back({});
        EXPECT_FALSE(LeerDxfDeTexto(c.bytes, "malo.dxf", d, error, true)) << c.texto;
        EXPECT_NE(error.find("malo.dxf"), std::string::npos) << error;
        EXPECT_NE(error.find(c.texto), std::string::npos) << error;
        EXPECT_TRUE(d.capas.empty());
    }
}

TEST(ImportarDxf, SugiereRolesPorNombre) {
    DibujoDxf d;
    for (const char* n : {"0", "Terreno natural", "ARCILLA", "nivel freatico", "FALLA",
                          "COORDENADAS", "ROCA", "GROUND 2"}) {
        d.capas.push_back({n, {{{{0, 0}, {1, 0}}, false}}, 0});
    }
    const auto b = SugerirRoles(d, Programa::Bishop);
    const auto j = SugerirRoles(d, Programa::Janbu);
    ASSERT_EQ(b.size(), d.capas.size());
    const std::vector<RolCapa> esperadoB = {
        RolCapa::Ignorar, RolCapa::Superficie, RolCapa::Interface, RolCapa::Freatico,
        RolCapa::Ignorar, RolCapa::Ignorar,    RolCapa::Interface, RolCapa::Ignorar};
    for (std::size_t i = 0; i < b.size(); ++i) {
        EXPECT_EQ(b[i].rol, esperadoB[i]) << d.capas[i].nombre;
        EXPECT_EQ(j[i].rol, i == 4 ? RolCapa::Falla : esperadoB[i]) << d.capas[i].nombre;
    }
    EXPECT_EQ(b[2].nombre, "ARCILLA");
    EXPECT_EQ(b[6].nombre, "ROCA");
}

TEST(ImportarDxf, SimplificaConservandoExtremos) {
    // 200 points on y = |x - 100| / 10 with a bump of 0.5 at x = 150: the corner at 100 and the
    // bump cost most to drop and stay; the straight runs go first.
    std::vector<PuntoDxf> p;
    for (int i = 0; i < 200; ++i) {
        p.push_back({static_cast<double>(i), std::fabs(i - 100.0) / 10.0 + (i == 150 ? 0.5 : 0.0)});
    }
    std::vector<PuntoDxf> q = p;
    const double cambio = SimplificarLinea(q, 100);
    ASSERT_EQ(q.size(), 100U);
    EXPECT_DOUBLE_EQ(q.front().x, 0.0);
    EXPECT_DOUBLE_EQ(q.back().x, 199.0);
    auto tiene = [&](double x) {
        for (const PuntoDxf& a : q) {
            if (a.x == x) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(tiene(100.0));
    EXPECT_TRUE(tiene(150.0));
    // Only collinear points were dropped: nothing changed.
    EXPECT_NEAR(cambio, 0.0, 1e-12);
    // Down to 3 points: the corner stays and the bump (0.5 above the chord) is the change.
    q = p;
    EXPECT_NEAR(SimplificarLinea(q, 3), 0.5, 1e-12);
    esperarLinea(q, {{0, 10}, {100, 0}, {199, 9.9}});
}

TEST(ImportarDxf, ArmaLaSeccionYLaPoneEnUnEstudio) {
    // A drawing in millimetres: ground as two reversed pieces, an interface, a water table.
    DibujoDxf d;
    d.capas.push_back(
        {"TERRENO",
         {{{{35000, 20000}, {15000, 10000}}, false}, {{{15000, 10000}, {0, 10000}}, false}},
         0});
    d.capas.push_back({"ARCILLA", {{{{0, 6000}, {60000, 7000}}, false}}, 0});
    d.capas.push_back({"NAF", {{{{0, 8000}, {60000, 15000}}, false}}, 0});
    OpcionesImportacionDxf op;
    op.metrosPorUnidad = 0.001;
    op.dx = 10.0;
    op.ingles = true;
    const auto roles = SugerirRoles(d, Programa::Bishop);
    SeccionImportada s;
    std::string error;
    ASSERT_TRUE(ArmarSeccion(d, roles, op, s, error)) << error;
    ASSERT_EQ(s.superficie.n(), 3);
    EXPECT_EQ(s.superficie.p[0], (Punto{10.0F, 10.0F}));
    EXPECT_EQ(s.superficie.p[2], (Punto{45.0F, 20.0F}));
    ASSERT_EQ(s.interfaces.size(), 1U);
    EXPECT_EQ(s.interfaces[0].Nombre, "ARCILLA");
    EXPECT_EQ(s.freatico.n(), 2);
    // Axes: marks of 10 m (a tenth of the 60 m width, rounded up to 1, 2, 5 or 10 times a power of
    // ten), the section inside with room above.
    EXPECT_FLOAT_EQ(s.ejes.XTick, 10.0F);
    EXPECT_LE(s.ejes.XStart, 10.0F - 3.0F);
    EXPECT_GE(s.ejes.XStart + s.ejes.XLength, 70.0F + 3.0F);
    EXPECT_LE(s.ejes.YStart, 6.0F - 3.0F);
    EXPECT_GE(s.ejes.YLength, 0.6F * s.ejes.XLength);
    EXPECT_TRUE(s.ejes.EjesDefinidos());

    // A new study: the lines, the axes, soils without properties named after the interfaces.
    Estudio e;
    e.titulos[0] = "viejo";
    AplicarSeccion(e, s, false, true);
    EXPECT_EQ(e.titulos[0], "");
    EXPECT_EQ(e.superficie, s.superficie);
    ASSERT_EQ(e.suelos.size(), 2U);
    EXPECT_EQ(e.suelos[1].Nombre, "ARCILLA");
    EXPECT_TRUE(e.suelos[1].SinPropiedades());
    EXPECT_EQ(e.suelos[1].PropiedadesDadas, 0);

    // Replacing the lines of a study keeps its soils by interface name, its axes when they hold
    // the section, and everything else.
    Estudio v;
    v.titulos[0] = "viejo";
    v.ejes = {0, 0, 100, 60, 10, 10, 0.55F};
    v.agregarInterface("ROCA");
    v.agregarInterface("ARCILLA");
    v.suelos[0] = {"Superficie", 1.9F, 1.0F, 28.0F, -1};
    v.suelos[2] = {"ARCILLA", 1.8F, 2.5F, 20.0F, -1};
    v.cargasConcentradas.push_back({20, 15, 3});
    AplicarSeccion(v, s, true, true);
    EXPECT_EQ(v.titulos[0], "viejo");
    EXPECT_EQ(v.ejes.XLength, 100.0F);
    EXPECT_EQ(v.cargasConcentradas.size(), 1U);
    ASSERT_EQ(v.interfaces.size(), 1U);
    ASSERT_EQ(v.suelos.size(), 2U);
    EXPECT_EQ(v.suelos[0].PesoEspecifico, 1.9F);
    EXPECT_EQ(v.suelos[1].Cohesion, 2.5F);
}

TEST(ImportarDxf, RechazosNombranCapaYLugar) {
    struct Caso {
        std::vector<std::vector<PuntoDxf>> terreno;
        std::string texto;
    };
    const std::vector<Caso> casos = {
        {{{{0, 0}, {10, 0}, {8, 5}, {20, 5}}}, "overhang at (10.000, 0.000)"},
        {{{{0, 0}, {10, 0}, {10.0005, 5}, {20, 5}}}, "vertical step at x = 10.001"},
        {{{{0, 0}, {10, 0}}, {{12, 0}, {20, 5}}}, "2 separate lines (one ends at (10.000, 0.000))"},
        {{{{0, 0}, {10, 0}}, {{10, 0}, {20, 5}}, {{10, 0}, {10, -5}}},
         "three or more pieces meet at (10.000, 0.000)"},
        {{{{0, 0}, {10, 0}}, {{10, 0}, {5, 5}}, {{5, 5}, {0, 0}}}, "closes on itself"},
    };
    for (const Caso& c : casos) {
        DibujoDxf d;
        d.capas.push_back(capaDeTrozos(c.terreno));
        d.capas[0].nombre = "SUELO NATURAL";
        SeccionImportada s;
        std::string error;
        OpcionesImportacionDxf op;
        op.ingles = true;
        EXPECT_FALSE(ArmarSeccion(d, {{"SUELO NATURAL", RolCapa::Superficie, ""}}, op, s, error))
            << c.texto;
        EXPECT_NE(error.find("SUELO NATURAL"), std::string::npos) << error;
        EXPECT_NE(error.find(c.texto), std::string::npos) << error;
    }
}

TEST(ImportarDxf, VueltaDeLaExportacionPropia) {
    // A study exported by the program and imported back: the same lines, the roles found from
    // the export's layer names, an interface named with a character a layer name cannot hold.
    Estudio e;
    e.ejes = {0, 0, 60, 35, 5, 5, 0.33F};
    e.superficie.p = {{0, 10}, {15, 10}, {35.125F, 20.5F}, {60, 20.5F}};
    e.nivelFreatico.p = {{0, 8}, {20, 9}, {60, 15}};
    e.agregarInterface("ARCILLA");
    e.interfaces[0].linea.p = {{0, 6}, {30, 6.5F}, {60, 7}};
    e.agregarInterface("ROCA/2");
    e.interfaces[1].linea.p = {{0, 2}, {60, 2}};
    e.superficies[0].linea.p = {{12, 11}, {18, 8.5F}, {40, 13.5F}, {46, 20.5F}};
    OpcionesDxf od;
    od.prog = Programa::Janbu;
    od.ver = std::vector<bool>(8, true);
    DibujoDxf d;
    std::string error;
    ASSERT_TRUE(LeerDxfDeTexto(TextoDxf(e, od), "e.dxf", d, error)) << error;
    SeccionImportada s;
    ASSERT_TRUE(ArmarSeccion(d, SugerirRoles(d, Programa::Janbu), {}, s, error)) << error;
    EXPECT_EQ(s.superficie, e.superficie);
    EXPECT_EQ(s.freatico, e.nivelFreatico);
    ASSERT_EQ(s.interfaces.size(), 2U);
    EXPECT_EQ(s.interfaces[0], e.interfaces[0]);
    EXPECT_EQ(s.interfaces[1].Nombre, "ROCA_2");
    EXPECT_EQ(s.interfaces[1].linea, e.interfaces[1].linea);
    ASSERT_EQ(s.fallas.size(), 1U);
    EXPECT_EQ(s.fallas[0].linea, e.superficies[0].linea);
}

namespace {

std::string leerFixture(const char* nombre) {
    std::ifstream f(std::string(TALUD_FIXTURES) + "/" + nombre, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(ImportarDxf, DibujosDeOtroEscritor) {
    // Written by ezdxf: R12 (POLYLINE) in metres and R2013 (LWPOLYLINE with a bulge) in
    // millimetres ($INSUNITS 4); the ground as LINE pieces out of order and reversed, the water
    // table as a block at half size inserted with a scale of 2 on layer NIVEL_FREATICO.
    for (const char* nombre : {"ezdxf_r12.dxf", "ezdxf_r2013_mm.dxf"}) {
        SCOPED_TRACE(nombre);
        DibujoDxf d;
        std::string error;
        ASSERT_TRUE(LeerDxfDeTexto(leerFixture(nombre), nombre, d, error)) << error;
        const bool mm = std::string(nombre).find("mm") != std::string::npos;
        EXPECT_EQ(d.unidades, mm ? 4 : 0);
        EXPECT_GE(d.ignoradas, 2); // the text and the circle
        OpcionesImportacionDxf op;
        op.metrosPorUnidad = mm ? MetrosPorUnidadDxf(4) : 1.0;
        SeccionImportada s;
        ASSERT_TRUE(ArmarSeccion(d, SugerirRoles(d, Programa::Bishop), op, s, error)) << error;
        const std::vector<Punto> suelo = {{0, 10}, {15, 10}, {35, 20}, {60, 20}};
        const std::vector<Punto> agua = {{0, 8}, {20, 9}, {40, 14}, {60, 15}};
        ASSERT_EQ(s.superficie.n(), 4);
        ASSERT_EQ(s.freatico.n(), 4);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(s.superficie.p[i].X, suelo[i].X, 1e-4);
            EXPECT_NEAR(s.superficie.p[i].Y, suelo[i].Y, 1e-4);
            EXPECT_NEAR(s.freatico.p[i].X, agua[i].X, 1e-4);
            EXPECT_NEAR(s.freatico.p[i].Y, agua[i].Y, 1e-4);
        }
        ASSERT_EQ(s.interfaces.size(), 1U);
        EXPECT_EQ(s.interfaces[0].Nombre, "ARCILLA");
        EXPECT_EQ(s.avisos.size(), mm ? 1U : 0U); // the bulge taken as a chord
    }
}

TEST(ImportarDxf, MutacionesNuncaRompenElLector) {
    // Random damage to real drawings (bytes changed, lines dropped, copied or replaced by
    // numbers out of range): the reader never crashes, a refusal leaves the drawing empty with a
    // message naming the file, and what it accepts goes through the joining and the checks.
    const std::vector<std::string> semillas = {leerFixture("ezdxf_r12.dxf"),
                                               leerFixture("ezdxf_r2013_mm.dxf")};
    static const std::array<const char*, 14> kValores = {
        "0",     "99999",  "-1",      "1e999",  "2147483648", "LINE",   "INSERT",
        "BLOCK", "ENDBLK", "SECTION", "ENDSEC", "EOF",        "VERTEX", "300"};
    std::mt19937 gen(20261214);
    auto hasta = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(gen()) % n; };
    int aceptados = 0;
    for (int k = 0; k < 1500; ++k) {
        std::string s = semillas[hasta(semillas.size())];
        for (std::size_t m = 1 + hasta(3); m > 0; --m) {
            // Offsets of line starts, to act on whole lines.
            std::size_t i = s.find('\n', hasta(s.size()));
            i = i == std::string::npos ? 0 : i + 1;
            const std::size_t f = std::min(s.find('\n', i), s.size());
            switch (hasta(5)) {
            case 0:
                s.replace(i, f - i, kValores[hasta(kValores.size())]);
                break;
            case 1:
                s.erase(i, std::min(f + 1, s.size()) - i);
                break;
            case 2:
                s.insert(i, s.substr(hasta(s.size()), 200));
                break;
            case 3:
                s.resize(hasta(s.size()));
                break;
            default:
                if (!s.empty()) {
                    s[hasta(s.size())] = "0\n9-. \r\xff"[hasta(8)];
                }
                break;
            }
        }
        DibujoDxf d;
        std::string error;
        if (!LeerDxfDeTexto(s, "m.dxf", d, error)) {
            EXPECT_TRUE(d.capas.empty());
            EXPECT_EQ(error.rfind("m.dxf", 0), 0U) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
            continue;
        }
        ++aceptados;
        SeccionImportada sec;
        if (ArmarSeccion(d, SugerirRoles(d, Programa::Janbu), {}, sec, error)) {
            for (const Punto& p : sec.superficie.p) {
                ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
            }
            EXPECT_LE(sec.superficie.n(), kMaxPuntos);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
    // Some damage leaves a readable drawing (a changed coordinate, a dropped text).
    EXPECT_GT(aceptados, 50);
}

TEST(ImportarDxf, ArcosYReferenciasGiradas) {
    // An arc of 90 degrees (centre (10, 20), radius 10, from 270 to 360 degrees) and a block with
    // one line (1, 0)-(3, 0) about its base point (1, 0), inserted at (5, 5) turned 90 degrees
    // and scaled by 2 on layer "B" (the line is on layer 0 in the block).
    const std::string t =
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nBL\n70\n0\n10\n1\n20\n0\n30\n0\n3\nBL\n"
        "0\nLINE\n8\n0\n10\n1\n20\n0\n30\n0\n11\n3\n21\n0\n31\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nARC\n8\nA\n10\n10\n20\n20\n30\n0\n40\n10\n50\n270\n51\n360\n"
        "0\nINSERT\n8\nB\n2\nBL\n10\n5\n20\n5\n30\n0\n41\n2\n42\n2\n50\n90\n0\nENDSEC\n0\nEOF\n";
    DibujoDxf d;
    std::string error;
    ASSERT_TRUE(LeerDxfDeTexto(t, "a.dxf", d, error)) << error;
    ASSERT_EQ(d.capas.size(), 2U);
    ASSERT_EQ(d.capas[0].trozos.size(), 1U);
    const auto& arco = d.capas[0].trozos[0].p;
    ASSERT_EQ(arco.size(), 7U); // six chords of 15 degrees
    for (std::size_t i = 0; i < arco.size(); ++i) {
        const double a = (270.0 + 15.0 * static_cast<double>(i)) * 3.14159265358979 / 180.0;
        EXPECT_NEAR(arco[i].x, 10.0 + 10.0 * std::cos(a), 1e-4) << i;
        EXPECT_NEAR(arco[i].y, 20.0 + 10.0 * std::sin(a), 1e-4) << i;
    }
    EXPECT_EQ(d.capas[1].nombre, "B");
    ASSERT_EQ(d.capas[1].trozos.size(), 1U);
    // (1, 0) is the base point: it lands on (5, 5); (3, 0) is 2 along x, scaled to 4, turned to +y.
    esperarLinea(d.capas[1].trozos[0].p, {{5, 5}, {5, 9}});
}
