// Geometry kernel: directions, circles, segment intersections, crossings, elevations, the arc.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/geometria.h"

namespace talud {
namespace {

TEST(AnguloDireccion, QuadrantsAndAxes) {
    struct Caso {
        double x2, y2, esperado;
    };
    const Caso casos[] = {
        {1, 0, 0.0}, {0, 1, kPi / 2}, {-1, 0, kPi}, {0, -1, 3 * kPi / 2}, {1, -1, 7 * kPi / 4},
        {1, 1, kPi / 4}, {-1, 1, 3 * kPi / 4}, {-1, -1, 5 * kPi / 4}, {0, 0, 0.0},
    };
    for (const Caso& c : casos) {
        EXPECT_NEAR(AnguloDireccion(0, 0, c.x2, c.y2), c.esperado, 1e-12) << c.x2 << "," << c.y2;
    }
}

TEST(CirculoPorTresPuntos, UnitCircleAndCollinear) {
    double X = 9, Y = 9, R = 9;
    ASSERT_TRUE(CirculoPorTresPuntos(1, 0, 0, 1, -1, 0, X, Y, R));
    EXPECT_NEAR(X, 0, 1e-12);
    EXPECT_NEAR(Y, 0, 1e-12);
    EXPECT_NEAR(R, 1, 1e-12);
    ASSERT_TRUE(CirculoPorTresPuntos(2, 5, 5, 8, 8, 5, X, Y, R));
    EXPECT_NEAR(X, 5, 1e-12);
    EXPECT_NEAR(Y, 5, 1e-12);
    EXPECT_NEAR(R, 3, 1e-12);
    X = Y = R = 7;
    EXPECT_FALSE(CirculoPorTresPuntos(0, 0, 1, 1, 2, 2, X, Y, R));
    EXPECT_FALSE(CirculoPorTresPuntos(1, 1, 1, 1, 1, 1, X, Y, R));
    EXPECT_EQ(X, 7);  // untouched
}

TEST(InterseccionSegmentos, Cases) {
    struct Caso {
        double x1, y1, x2, y2, x3, y3, x4, y4;
        bool corta;
        double x, y;  // expected point when it meets (x, y preset to -99)
    };
    const Caso casos[] = {
        {0, 0, 2, 2, 0, 2, 2, 0, true, 1, 1},          // proper crossing
        {0, 0, 1, 1, 1, 1, 2, 0, true, 1, 1},          // touching at an end point
        {0, 0, 2, 0, 0, 1, 2, 1, false, -99, -99},     // parallel, different lines
        {0, 0, 1, 0, 3, 0, 4, 0, true, 3, -99},        // horizontal, one line, apart: only x set (P3)
        {0, 0, 0, 2, 0, 3, 0, 5, true, -99, 3},        // vertical, one line: only y set (P3)
        {0, 0, 1, 1, 2, 2, 3, 3, true, -99, -99},      // oblique, one line: point left as passed
        {0, 0, 1, 1, 0, 3, 1, 2, false, -99, -99},     // lines cross outside the segments
    };
    for (const Caso& c : casos) {
        double x = -99, y = -99;
        EXPECT_EQ(InterseccionSegmentos(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, x, y), c.corta);
        EXPECT_NEAR(x, c.x, 1e-12);
        EXPECT_NEAR(y, c.y, 1e-12);
    }
}

Estudio estudioCirculo(std::vector<Punto> terreno, float xc, float yc, int primer) {
    Estudio e;
    e.superficie.p = std::move(terreno);
    e.circulo = CirculoFalla{xc, yc, static_cast<std::int16_t>(primer)};
    return e;
}

TEST(CorteCirculoSegmento, RoundingAndEntryPoint) {
    // Circle centre (0, 10) through (0, 0): R = 10. The segment y = 2 crosses at x = ±6.
    Estudio e = estudioCirculo({{0, 0}, {20, 0}}, 0, 10, 1);
    double x = 0, y = 0;
    EXPECT_TRUE(CorteCirculoSegmento(e, -10, 2, 10, 2, x, y));
    EXPECT_DOUBLE_EQ(x, 6.0);  // the +sqrt root preferred
    EXPECT_FALSE(CorteCirculoSegmento(e, 10, 2, -10, 2, x, y));  // drawn right to left
    EXPECT_FALSE(CorteCirculoSegmento(e, 3, -5, 3, 5, x, y));    // vertical
    // The ground segment through the entry point touches the circle only there.
    EXPECT_FALSE(CorteCirculoSegmento(e, -5, 0, 5, 0, x, y));
    // A crossing at sqrt(100 - 64) = 6 on y = 2, but shifted so the root is 12.346: reported at 12.35.
    Estudio f = estudioCirculo({{0, 0}, {20, 0}}, 6.346F, 10, 1);
    // R^2 = 6.346^2 + 100; the segment y = 2 meets at x = 6.346 ± sqrt(R^2 - 64).
    const double r2 = 6.346 * 6.346 + 100.0;
    const double raiz = 6.346F + std::sqrt(r2 - 64.0);
    ASSERT_TRUE(CorteCirculoSegmento(f, 0, 2, 30, 2, x, y));
    EXPECT_DOUBLE_EQ(x, std::floor(raiz * 100 + 0.5) / 100);
    // A sloping segment: y is taken on the line at the rounded x.
    ASSERT_TRUE(CorteCirculoSegmento(e, 0, 1, 10, 3, x, y));
    EXPECT_NEAR(y, 1 + x * 0.2, 1e-12);
    EXPECT_DOUBLE_EQ(x, std::floor(100 * x + 0.5) / 100);
}

TEST(CorteCirculoSegmento, SecondPointOfTheEntrySegment) {
    // Ground from (0,0) to (10,5); circle through (0,0) with centre (5,10) meets it again.
    // (x-5)^2 + (x/2-10)^2 = 125 -> 1.25x^2 - 20x = 0 -> x = 0 (the entry point) or 16.
    Estudio e = estudioCirculo({{0, 0}, {20, 10}}, 5, 10, 1);
    double x = 0, y = 0;
    ASSERT_TRUE(CorteCirculoSegmento(e, 0, 0, 20, 10, x, y));
    EXPECT_DOUBLE_EQ(x, 16.0);
    EXPECT_DOUBLE_EQ(y, 8.0);
    EXPECT_FALSE(CorteCirculoSegmento(e, 0, 0, 10, 5, x, y));  // only the entry point within
}

TEST(Cotas, TerrenoAndCirculo) {
    Estudio e = estudioCirculo({{0, 0}, {10, 10}, {20, 10}, {15, 30}}, 0, 10, 1);
    EXPECT_DOUBLE_EQ(CotaTerreno(e, 5), 5);
    EXPECT_DOUBLE_EQ(CotaTerreno(e, 10), 10);   // shared vertex: earlier segment
    EXPECT_DOUBLE_EQ(CotaTerreno(e, -1), 0);    // left of the first point
    EXPECT_DOUBLE_EQ(CotaTerreno(e, 25), 0);    // beyond the last point
    EXPECT_DOUBLE_EQ(CotaTerreno(e, 17), 10);   // the right-to-left segment holds nothing
    Estudio v = estudioCirculo({{0, 0}, {5, 0}, {5, 3}, {9, 3}}, 0, 10, 1);
    EXPECT_DOUBLE_EQ(CotaTerreno(v, 5), 0);     // vertical step: first segment holding x
    EXPECT_NEAR(CotaCirculo(e, 6), 10 - 8, 1e-9);
    EXPECT_NEAR(CotaCirculo(e, 10.0000001), 10, 2e-3);  // just outside: still defined
}

TEST(ArcoFalla, ValidInvalidAndWrap) {
    // Slope rising to the right; circle through the toe (10, 0).
    Estudio e = estudioCirculo({{0, 0}, {10, 0}, {20, 10}, {40, 10}}, 16, 20, 2);
    ASSERT_TRUE(ArcoFalla(e));
    EXPECT_FLOAT_EQ(e.arco.xA, 10);
    EXPECT_GT(e.arco.xB, 20);
    EXPECT_NEAR(e.arco.yB, 10, 1e-6);
    EXPECT_GE(e.arco.anguloFin, e.arco.anguloInicio);
    // The exit is the first crossing to the right: R^2 = 36+400 = 436, y=10 -> x = 16+sqrt(336).
    EXPECT_NEAR(e.arco.xB, std::floor((16 + std::sqrt(336.0)) * 100 + 0.5) / 100, 1e-5);

    // A circle that only leaves the ground to the left of A is not valid.
    Estudio f = estudioCirculo({{0, 10}, {10, 0}, {20, 0}}, 0, 5, 2);
    EXPECT_FALSE(ArcoFalla(f));
    EXPECT_EQ(f.arco.anguloInicio, 0.0F);
    EXPECT_EQ(f.arco.anguloFin, static_cast<float>(kDosPi));
    EXPECT_EQ(f.arco.xB, f.arco.xA);
    EXPECT_EQ(f.arco.yB, f.arco.yA);

    // Fewer than two ground points.
    Estudio g = estudioCirculo({{0, 0}}, 0, 5, 1);
    EXPECT_FALSE(ArcoFalla(g));
    EXPECT_EQ(g.arco.anguloFin, 6.2831855F);

    // An arc passing through angle 0: entry below-left... centre left of both points, so the
    // entry angle is near 2π and the exit angle small; the end angle is lifted by 2π.
    const float ax = static_cast<float>(std::sqrt(109.0) * std::cos(-0.4));
    const float ay = static_cast<float>(std::sqrt(109.0) * std::sin(-0.4));
    Estudio h = estudioCirculo({{ax, ay}, {9.4F, 0}, {12, 5}}, 0, 0, 1);
    ASSERT_TRUE(ArcoFalla(h));
    EXPECT_GT(h.arco.anguloInicio, 5.0F);
    EXPECT_GT(h.arco.anguloFin, h.arco.anguloInicio);
    EXPECT_LT(h.arco.anguloFin, h.arco.anguloInicio + 1.0F);
}

}  // namespace
}  // namespace talud
