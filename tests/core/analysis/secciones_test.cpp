// Section rules shared by both analyses: average unit weight, base soil, abscissa merging, and
// the division abscissas of a circle.
#include <gtest/gtest.h>

#include "analysis/bishop.h"
#include "analysis/dovelas.h"

namespace talud {
namespace {

Seccion seccion(double x1, double x2, float g1, float g2, float b3, float b4) {
    Seccion s;
    s.x1 = x1;
    s.x2 = x2;
    s.esquinas = {Punto{static_cast<float>(x1), g1}, Punto{static_cast<float>(x2), g2},
                  Punto{static_cast<float>(x2), b3}, Punto{static_cast<float>(x1), b4}};
    return s;
}

Estudio capas() {
    Estudio e;
    e.suelos[0] = Suelo{"Superficie", 2.0F, 1.0F, 30.0F, -1};
    e.agregarInterface("ARENA");
    e.agregarInterface("ARCILLA");
    e.suelos[1] = Suelo{"ARENA", 1.8F, 0.5F, 33.0F, -1};
    e.suelos[2] = Suelo{"ARCILLA", 1.6F, 4.0F, 5.0F, -1};
    e.interfaces[0].linea.p = {{0, 6}, {20, 6}};
    e.interfaces[1].linea.p = {{0, 3}, {20, 3}};
    return e;
}

TEST(Secciones, AverageUnitWeightFromTheLayersCrossingBothEdges) {
    const Estudio e = capas();
    // Ground at 10, base at 1: 2 m of clay (1..3), 3 m of sand (3..6), 4 m of soil 0 (6..10).
    Seccion s = seccion(5, 7, 10, 10, 1, 1);
    PropiedadesSeccion(e, s);
    EXPECT_NEAR(s.gamma, (1.6 * 2 + 1.8 * 3 + 2.0 * 4) / 9.0, 1e-6);
    // The base soil is that of the lowest interface above the mean base: interface 2 (z = 3).
    EXPECT_EQ(s.suelo, 2);
}

TEST(Secciones, BaseSoilCases) {
    const Estudio e = capas();
    struct Caso {
        float base;
        int suelo;
    };
    // Base below both interfaces: soil 2 (under the lowest one above it, z = 3); between them:
    // soil 1; above both: soil 0.
    for (const Caso c : {Caso{1.0F, 2}, Caso{4.0F, 1}, Caso{8.0F, 0}}) {
        Seccion s = seccion(5, 7, 10, 10, c.base, c.base);
        PropiedadesSeccion(e, s);
        EXPECT_EQ(s.suelo, c.suelo) << c.base;
        EXPECT_EQ(s.c, e.suelos[static_cast<std::size_t>(c.suelo)].Cohesion);
        EXPECT_EQ(s.phi, e.suelos[static_cast<std::size_t>(c.suelo)].AnguloFriccion);
    }
}

TEST(Secciones, InterfaceBeginningRightOfTheSection) {
    Estudio e = capas();
    e.interfaces[0].linea.p = {{30, 8}, {50, 8}};  // starts right of the section, above its base
    e.interfaces[1].linea.p = {{0, -5}, {50, -5}};
    Seccion s = seccion(5, 7, 10, 10, 4, 4);
    PropiedadesSeccion(e, s);
    EXPECT_EQ(s.suelo, 1);                    // counts with its first point to the right
    EXPECT_NEAR(s.gamma, 2.0, 1e-6);          // but crosses neither edge: all soil 0
    e.interfaces[0].linea.p = {{30, 2}, {50, 2}};  // below the base now
    PropiedadesSeccion(e, s);
    EXPECT_EQ(s.suelo, 0);
}

TEST(Secciones, AbscissasWithinAMillimetreAreOneBoundary) {
    std::vector<double> xs{5.0, 2.0, 2.0004, 8.0, 2.0, 8.0 - 2e-4, 3.0};
    OrdenarAbscisas(xs);
    ASSERT_EQ(xs.size(), 4U);
    EXPECT_EQ(xs[0], 2.0);
    EXPECT_EQ(xs[1], 3.0);
    EXPECT_EQ(xs[2], 5.0);
    EXPECT_EQ(xs[3], 8.0);  // the far end stays where it was
}

TEST(Secciones, WaterTableVertexAboveAnInterfaceVertexGivesOneBoundary) {
    Estudio e = capas();
    e.ejes.XLength = 40;
    e.ejes.YLength = 30;
    e.superficie.p = {{0, 0}, {10, 0}, {20, 10}, {40, 10}};
    e.interfaces[0].linea.p = {{0, -2}, {18, 1}, {40, 2}};
    e.interfaces[1].linea.p = {{0, -20}, {40, -20}};
    e.nivelFreatico.p = {{0, 0}, {18, 5}, {40, 6}};
    e.circulo = CirculoFalla{16, 20, 2};
    e.anchoDovela = 1;
    OpcionesCalculo op;
    const ResultadoBishop r = CalcularFSBishop(e, op);
    ASSERT_EQ(r.estado, Estado::Convergido);
    int en18 = 0;
    for (const Seccion& s : r.corte.secciones) {
        EXPECT_GT(s.x2 - s.x1, 1e-3);
        en18 += s.x1 == 18.0;
    }
    EXPECT_EQ(en18, 1);
}

}  // namespace
}  // namespace talud
