// Simplified Bishop: the textbook equation, each extra term, the checks and degenerate input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/bishop.h"
#include "analysis/metodos.h"
#include "analysis/tabla.h"
#include "geometry/geometria.h"

namespace talud {
namespace {

// Homogeneous slope 1:1 from (10,0) to (20,10); circle through the toe (ground point 2).
Estudio taludSimple(float c = 1.0F, float phi = 30.0F) {
    Estudio e;
    e.ejes.XLength = 50;
    e.ejes.YLength = 30;
    e.superficie.p = {{0, 0}, {10, 0}, {20, 10}, {40, 10}};
    e.suelos[0].PesoEspecifico = 2.0F;
    e.suelos[0].Cohesion = c;
    e.suelos[0].AnguloFriccion = phi;
    e.circulo = CirculoFalla{16, 20, 2};
    e.anchoDovela = 1.0F;
    return e;
}

// Independent textbook computation over given slice boundaries on a straight-topped profile.
struct Rebanada {
    double b, W, sinA, cosA, tanA;
};
std::vector<Rebanada> rebanadas(double xc, double yc, double R, const std::vector<double>& cortes,
                                double ancho, double gamma, double (*terreno)(double)) {
    std::vector<Rebanada> rs;
    for (std::size_t i = 0; i + 1 < cortes.size(); ++i) {
        const double W = cortes[i + 1] - cortes[i];
        const int n = std::max(1, static_cast<int>(W / ancho));
        const double b = W / n;
        for (int k = 0; k < n; ++k) {
            const double xl = cortes[i] + k * b, xr = xl + b;
            const double gm = (terreno(xl) + terreno(xr)) / 2;  // straight top within a section
            const double bl = yc - std::sqrt(R * R - (xl - xc) * (xl - xc));
            const double br = yc - std::sqrt(R * R - (xr - xc) * (xr - xc));
            const double h = gm - (bl + br) / 2;
            const double ln = std::hypot(b, br - bl);
            rs.push_back({b, gamma * h * b, (br - bl) / ln, b / ln, (br - bl) / b});
        }
    }
    return rs;
}
double terrenoSimple(double x) { return x <= 10 ? 0 : (x <= 20 ? x - 10 : 10); }

double bishopTextbook(const std::vector<Rebanada>& rs, double c, double phiGrados, double eps) {
    const double tf = std::tan(phiGrados * kPi / 180);
    float F = 1.0F;
    for (int it = 0; it < 1000; ++it) {
        double num = 0, den = 0;
        for (const Rebanada& r : rs) {
            const double ma = r.cosA * (1 + r.tanA * tf / F);
            num += (c * r.b + r.W * tf) / ma;
            den += r.W * r.sinA;
        }
        const float Fn = static_cast<float>(num / den);
        const bool fin = std::fabs(Fn - F) <= eps;
        F = Fn;
        if (fin) {
            break;
        }
    }
    return F;
}

TEST(Bishop, TextbookHomogeneousSlope) {
    Estudio e = taludSimple();
    OpcionesCalculo op;
    op.epsilon = 1e-6;
    const ResultadoBishop r = CalcularFSBishop(e, op);
    ASSERT_EQ(r.estado, Estado::Convergido) << TextoMensaje(r.mensaje, false, r.nombre);
    // Exit on the crest y = 10: x = 16 + sqrt(436 - 100), rounded to the centimetre.
    const double R = std::sqrt(36.0 + 400.0);
    const double xB = std::floor((16 + std::sqrt(R * R - 100)) * 100 + 0.5) / 100;
    const auto rs = rebanadas(16, 20, R, {10, 20, xB}, 1.0, 2.0, terrenoSimple);
    ASSERT_EQ(r.corte.dovelas.size(), rs.size());
    EXPECT_NEAR(r.F, bishopTextbook(rs, 1.0, 30.0, 1e-6), 2e-5);
    EXPECT_GT(r.iteraciones, 1);
    // Sanity: a plausible factor for this slope.
    EXPECT_GT(r.F, 1.0F);
    EXPECT_LT(r.F, 3.0F);
}

TEST(Bishop, FirstPassWithinToleranceEndsAtOnce) {
    Estudio e = taludSimple();
    OpcionesCalculo op;
    op.epsilon = 10.0;  // anything is within 10 of 1
    const ResultadoBishop r = CalcularFSBishop(e, op);
    EXPECT_EQ(r.estado, Estado::Convergido);
    EXPECT_EQ(r.iteraciones, 1);
}

// The window's progress callback lets events run between passes, and with them another factor
// on the same thread: the run in progress must go on exactly as if nothing had happened.
TEST(Bishop, AFactorComputedBetweenPassesLeavesTheRunAsItWas) {
    Estudio e = taludSimple(0.5F, 25.0F);
    OpcionesCalculo op;
    op.epsilon = 1e-7;
    const ResultadoBishop solo = CalcularFSBishop(e, op);
    ASSERT_EQ(solo.estado, Estado::Convergido);
    ASSERT_GT(solo.iteraciones, 2);

    Estudio otro = taludSimple(3.0F, 10.0F);
    otro.circulo = CirculoFalla{15, 22, 2};
    otro.anchoDovela = 0.37F;
    int llamadas = 0;
    OpcionesCalculo interrumpido = op;
    interrumpido.alIterar = [&](int, float) {
        const ResultadoBishop r = CalcularFSBishop(otro, op);
        EXPECT_EQ(r.estado, Estado::Convergido);
        EXPECT_NE(r.corte.dovelas.size(), solo.corte.dovelas.size());
        ++llamadas;
        return true;
    };
    const ResultadoBishop r = CalcularFSBishop(e, interrumpido);
    EXPECT_GT(llamadas, 1);
    EXPECT_EQ(r.estado, solo.estado);
    EXPECT_EQ(r.F, solo.F);
    EXPECT_EQ(r.iteraciones, solo.iteraciones);
    EXPECT_EQ(r.avisos, solo.avisos);
}

// One factor after another on a thread reuses the slicer's tables while the study's lines,
// layers and reservoir stay as they were. Each change below alters the tables; the factor after
// it, in either order, must be the one a thread that never saw the first study works out,
// slice for slice.
TEST(Bishop, EachChangeToTheStudyIsSlicedAfresh) {
    auto base = [] {
        Estudio e = taludSimple();
        e.agregarInterface("CAPA");
        e.interfaces[0].linea.p = {{0, 3}, {40, 5}};
        e.suelos[1] = e.suelos[0];
        e.suelos[1].Cohesion = 3.0F;
        e.nivelFreatico.p = {{0, 2}, {40, 6}};
        e.geotextil = Geotextil{"Geomalla", 2.0F};
        e.capasGeotextil.push_back({5.0F, 20.0F, 0.0F});
        e.nivelEmbalse = 4.0F;
        e.pesoEspecificoFluido = 1.0F;
        return e;
    };
    const std::vector<std::pair<const char*, void (*)(Estudio&)>> cambios{
        {"interface vertex", [](Estudio& e) { e.interfaces[0].linea.p[1].Y = 9.0F; }},
        {"interface folded back", [](Estudio& e) { e.interfaces[0].linea.p = {{0, 3}, {22, 4}, {13, 6}, {40, 6}}; }},
        {"interface added", [](Estudio& e) {
             e.agregarInterface("OTRA");
             e.interfaces[1].linea.p = {{0, 6}, {40, 7}};
             e.suelos[2] = e.suelos[0];
             e.suelos[2].Cohesion = 0.5F;
         }},
        {"water table vertex", [](Estudio& e) { e.nivelFreatico.p[0].Y = 4.5F; }},
        {"water table reversed", [](Estudio& e) { std::swap(e.nivelFreatico.p[0], e.nivelFreatico.p[1]); }},
        {"water table folded back", [](Estudio& e) { e.nivelFreatico.p = {{0, 2}, {18, 5}, {14, 7}, {40, 7}}; }},
        {"ground vertex", [](Estudio& e) { e.superficie.p[2].X = 19.0F; }},  // moves the shore and the layer's start
        {"layer elevation", [](Estudio& e) { e.capasGeotextil[0].Y = 7.0F; }},
        {"layer removed", [](Estudio& e) { e.capasGeotextil.clear(); }},
        {"strength", [](Estudio& e) { e.geotextil.TensionUltima = 5.0F; }},
        {"no reinforcement type", [](Estudio& e) { e.geotextil = Geotextil{}; }},
        {"reservoir level", [](Estudio& e) { e.nivelEmbalse = 5.5F; }},  // shore off the slice edges
        {"no reservoir water", [](Estudio& e) { e.pesoEspecificoFluido = 0.0F; }},
    };
    OpcionesCalculo op;
    op.epsilon = 1e-6;
    for (const auto& [nombre, cambiar] : cambios) {
        // The changed study after the first, and the first after the changed one.
        for (const bool cambiadoDespues : {true, false}) {
            SCOPED_TRACE(std::string(nombre) + (cambiadoDespues ? ", after the study" : ", before it"));
            Estudio antes = base();
            Estudio despues = base();
            (cambiadoDespues ? cambiar(despues) : cambiar(antes));
            // Each on a thread of its own, so that what came before cannot hide a stale table:
            // the second study right after the first, and the second alone.
            float Fantes = 0.0F;
            ResultadoBishop aqui;
            ResultadoBishop nuevo;
            std::thread([&] {
                Fantes = CalcularFSBishop(antes, op).F;
                aqui = CalcularFSBishop(despues, op);
            }).join();
            std::thread([&] {
                Estudio d = despues;
                nuevo = CalcularFSBishop(d, op);
            }).join();
            ASSERT_EQ(aqui.estado, Estado::Convergido);
            ASSERT_EQ(nuevo.estado, Estado::Convergido);
            EXPECT_NE(aqui.F, Fantes);
            EXPECT_EQ(aqui.F, nuevo.F);
            ASSERT_EQ(aqui.corte.secciones.size(), nuevo.corte.secciones.size());
            for (std::size_t i = 0; i < aqui.corte.secciones.size(); ++i) {
                const Seccion& a = aqui.corte.secciones[i];
                const Seccion& b = nuevo.corte.secciones[i];
                EXPECT_EQ(a.x1, b.x1);
                EXPECT_EQ(a.rw, b.rw);
                EXPECT_EQ(a.gamma, b.gamma);
                EXPECT_EQ(a.suelo, b.suelo);
            }
            ASSERT_EQ(aqui.corte.dovelas.size(), nuevo.corte.dovelas.size());
            for (std::size_t i = 0; i < aqui.corte.dovelas.size(); ++i) {
                const DovelaBishop& a = aqui.corte.dovelas[i];
                const DovelaBishop& b = nuevo.corte.dovelas[i];
                EXPECT_EQ(a.xl, b.xl);
                EXPECT_EQ(a.W, b.W);
                EXPECT_EQ(a.U, b.U);
                EXPECT_EQ(a.Gt, b.Gt);
                EXPECT_EQ(a.Rw, b.Rw);
                EXPECT_EQ(a.Pv, b.Pv);
                EXPECT_EQ(a.c, b.c);
            }
        }
    }
}

TEST(Bishop, ChecksInOrder) {
    struct Caso {
        const char* nombre;
        void (*cambio)(Estudio&);
        Mensaje esperado;
    };
    const Caso casos[] = {
        {"axes", [](Estudio& e) { e.ejes.XLength = 0; e.superficie.p.clear(); }, Mensaje::SinEjes},
        {"surface", [](Estudio& e) { e.superficie.p.resize(1); e.anchoDovela = 0; }, Mensaje::SinSuperficie},
        {"width", [](Estudio& e) { e.anchoDovela = 0; e.circulo.Xc = 10; e.circulo.Yc = 0; }, Mensaje::SinAnchoDovela},
        {"circle", [](Estudio& e) { e.circulo.Xc = 10; e.circulo.Yc = 0; e.suelos[0].PesoEspecifico = 0; }, Mensaje::SinCirculo},
        {"soil", [](Estudio& e) { e.suelos[0].Cohesion = 0; e.suelos[0].AnguloFriccion = 0; }, Mensaje::SinPropiedades},
        {"arc", [](Estudio& e) { e.circulo.Yc = 100; e.circulo.Xc = -200; }, Mensaje::NoCortaTerreno},
    };
    for (const Caso& c : casos) {
        Estudio e = taludSimple();
        c.cambio(e);
        const ResultadoBishop r = CalcularFSBishop(e, OpcionesCalculo{});
        EXPECT_EQ(r.mensaje, c.esperado) << c.nombre;
        EXPECT_NE(r.estado, Estado::Convergido) << c.nombre;
    }
    Estudio e = taludSimple();
    e.agregarInterface("ARCILLA");
    e.interfaces[0].linea.p = {{0, -5}, {40, -5}};
    const ResultadoBishop r = CalcularFSBishop(e, OpcionesCalculo{});
    EXPECT_EQ(r.mensaje, Mensaje::SinPropiedades);
    EXPECT_EQ(TextoMensaje(r.mensaje, false, r.nombre),
              "No se han definido las propiedades físicas de la Interface <ARCILLA>");
}

TEST(Bishop, SeismicDrivesByKhWCosAlpha) {
    Estudio e = taludSimple();
    e.aceleracionHorizontal = 10.0F;
    OpcionesCalculo op;
    op.epsilon = 1e-6;
    op.modoTabla = true;
    const ResultadoBishop r = CalcularFSBishop(e, op);
    ASSERT_EQ(r.estado, Estado::Convergido);
    double motora = 0, soloPeso = 0;
    for (const DovelaBishop& d : r.corte.dovelas) {
        EXPECT_NEAR(d.S, 0.1 * d.W * d.cosA, 1e-12);
        motora += d.W * d.sinA + 0.1 * d.W * d.cosA;
        soloPeso += d.W * d.sinA;
    }
    EXPECT_NEAR(r.pasadas.back().sumaMotora, motora, 1e-9);
    EXPECT_GT(motora, soloPeso);
    Estudio sin = taludSimple();
    EXPECT_LT(r.F, CalcularFSBishop(sin, op).F);
}

TEST(Bishop, PoreWaterFromTheWaterTableAtTheSliceEdges) {
    Estudio e = taludSimple();
    e.nivelFreatico.p = {{0, 4}, {40, 8}};  // w(x) = 4 + x/10
    OpcionesCalculo op;
    op.epsilon = 1e-6;
    const ResultadoBishop r = CalcularFSBishop(e, op);
    ASSERT_EQ(r.estado, Estado::Convergido);
    bool alguna = false;
    for (const DovelaBishop& d : r.corte.dovelas) {
        const double w = 4 + (d.xl + d.xr) / 20;
        EXPECT_NEAR(d.U, std::max(0.0, w - d.bm) * d.b, 1e-5);
        alguna = alguna || d.U > 0;
    }
    EXPECT_TRUE(alguna);
    Estudio seco = taludSimple();
    EXPECT_LT(r.F, CalcularFSBishop(seco, op).F);
}

TEST(Bishop, WaterDoesNotDependOnCollinearVertices) {
    // The same straight water table drawn with 2 points and with a point every metre.
    Estudio a = taludSimple();
    a.nivelFreatico.p = {{0, 3}, {40, 9}};
    Estudio b = taludSimple();
    for (int x = 0; x <= 40; ++x) {
        b.nivelFreatico.p.push_back({static_cast<float>(x), 3.0F + 6.0F * x / 40.0F});
    }
    OpcionesCalculo op;
    op.epsilon = 1e-6;
    const float Fa = CalcularFSBishop(a, op).F;
    const float Fb = CalcularFSBishop(b, op).F;
    EXPECT_NEAR(Fa, Fb, 0.005 * Fa);
}

TEST(Bishop, PointLoadOnABoundaryBelongsToTheLeftSlice) {
    Estudio e = taludSimple();
    e.cargasConcentradas.push_back({12.0F, 2.0F, 7.0F});  // x = 12 is a slice boundary (b = 1 from 10)
    e.cargasDistribuidas.push_back({5.0F, 0.0F, 3.0F, 5.0F});  // ends at 10 = xl of slice 1: nothing
    const ResultadoBishop r = CalcularFSBishop(e, OpcionesCalculo{});
    ASSERT_EQ(r.estado, Estado::Convergido);
    ASSERT_GE(r.corte.dovelas.size(), 3U);
    EXPECT_NEAR(r.corte.dovelas[0].Q, 0.0, 1e-9);
    EXPECT_NEAR(r.corte.dovelas[1].Q, 7.0, 1e-9);  // (11, 12]
    EXPECT_NEAR(r.corte.dovelas[2].Q, 0.0, 1e-9);
    EXPECT_NEAR(CargaVerticalEn(e, 9.0, 11.0), 3.0 * 1.0, 1e-9);  // strip 5..10 overlaps 9..10
}

TEST(Bishop, GeotextileCountsOnceWhateverTheSliceWidth) {
    const float T = 2.0F;
    double Gt[3];
    float F[3];
    const float anchos[3] = {2.0F, 0.5F, 0.1F};
    for (int i = 0; i < 3; ++i) {
        Estudio e = taludSimple();
        e.geotextil = Geotextil{"Geomalla", T};
        e.capasGeotextil.push_back({5.0F, 20.0F, 0.0F});  // meets the face at x = 15
        e.anchoDovela = anchos[i];
        OpcionesCalculo op;
        op.epsilon = 1e-6;
        const ResultadoBishop r = CalcularFSBishop(e, op);
        ASSERT_EQ(r.estado, Estado::Convergido);
        Gt[i] = 0;
        int conGt = 0;
        for (const DovelaBishop& d : r.corte.dovelas) {
            Gt[i] += d.Gt;
            conGt += d.Gt != 0;
        }
        EXPECT_EQ(conGt, 1);
        F[i] = r.F;
    }
    const double R = std::sqrt(436.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(Gt[i], T * (20.0 - 5.0) / R, 1e-9);
    }
    EXPECT_NEAR(F[0], F[2], 0.03 * F[2]);
    Estudio sin = taludSimple();
    sin.anchoDovela = 0.5F;
    EXPECT_GT(F[1], CalcularFSBishop(sin, OpcionesCalculo{}).F);
}

TEST(Bishop, ReservoirWaterResistsOnTheSubmergedFace) {
    Estudio e = taludSimple();
    e.nivelEmbalse = 4.0F;  // shore at (14, 4)
    e.pesoEspecificoFluido = 1.0F;
    OpcionesCalculo op;
    op.epsilon = 1e-6;
    const ResultadoBishop r = CalcularFSBishop(e, op);
    ASSERT_EQ(r.estado, Estado::Convergido);
    EXPECT_NEAR(r.corte.xOrilla, 14.0, 1e-9);
    const double R = std::sqrt(436.0);
    int mojadas = 0;
    for (const DovelaBishop& d : r.corte.dovelas) {
        if (d.xr <= 14.0 + 1e-9) {
            ++mojadas;
            // Water pressure normal to the 45° face, resultant at a third of the top from its left.
            const double dl = 4 - d.gl, dr = 4 - d.gr;
            const double Lt = std::hypot(d.b, d.gr - d.gl);
            const double P = Lt * (dl + dr) / 2;
            const double xp = d.xl + d.b / 3, yp = d.gl + (d.gr - d.gl) / 3;
            // Normal pointing into the slope (down-right for a face rising to the right).
            const double nx = 1 / std::sqrt(2.0), ny = -1 / std::sqrt(2.0);
            // Counter-clockwise moment about the centre: it resists a mass sliding to the left.
            const double M = (xp - 16) * (P * ny) - (yp - 20) * (P * nx);
            EXPECT_NEAR(d.Rw, M / R, 1e-6);
            EXPECT_GT(d.Rw, 0.0);
        } else {
            EXPECT_EQ(d.Rw, 0.0);
        }
    }
    EXPECT_EQ(mojadas, 4);
}

// Still water over the toe with the water table at the reservoir level: the pore pressure
// under a submerged slice counts the water standing on it, so the base's normal force must
// count that water's weight too: W + Pv - U is the buoyant weight (gamma - gamma_w) h b of the
// slice. With the water's moment taken off the driving moment, the factor agrees with complete
// equilibrium (Spencer) on the same circle; leaving the water's weight out put it 8.5 % below,
// and adding the water's moment to the strength instead, 5.5 % below.
TEST(Bishop, ReservoirWaterWeighsOnTheSubmergedSlices) {
    Estudio e = taludSimple(1.0F, 30.0F);
    e.nivelEmbalse = 4.0F;  // shore at (14, 4)
    e.pesoEspecificoFluido = 1.0F;
    e.nivelFreatico.p = {{0, 4}, {40, 4}};
    OpcionesCalculo op;
    op.epsilon = 1e-7;
    const ResultadoBishop r = CalcularFSBishop(e, op);
    ASSERT_EQ(r.estado, Estado::Convergido);
    int mojadas = 0;
    for (const DovelaBishop& d : r.corte.dovelas) {
        if (d.xr <= r.corte.xOrilla + 1e-9) {
            ++mojadas;
            // One slice of uniform soil under a straight top: h is its mean height, and the water
            // over it stands 4 - (g_l + g_r)/2 deep on average.
            EXPECT_NEAR(d.Pv, (4.0 - (d.gl + d.gr) / 2.0) * d.b, 1e-9);
            EXPECT_NEAR(d.W + d.Pv - d.U, (2.0 - 1.0) * d.h * d.b, 1e-9 * d.W);
        } else {
            EXPECT_EQ(d.Pv, 0.0);
        }
    }
    EXPECT_GT(mojadas, 2);
    const ResultadoMetodo s = CalcularFSMetodo(e, Programa::Bishop, Metodo::Spencer, op);
    ASSERT_TRUE(s.convergido());
    EXPECT_NEAR(r.F, s.F, 0.002 * s.F);
}

// A circle centred below the crest, through the toe (10, 0) with radius 10, meets the crest
// (y = 10) at x = 16 + sqrt(96), above its centre (y = 8): the slices follow its lower half and
// end in a vertical face at x = 26. Its factor carries the warning; a circle whose ends lie
// below its centre does not.
TEST(Bishop, ACircleMeetingTheGroundAboveItsCentreIsFlagged) {
    Estudio e = taludSimple();
    e.circulo = CirculoFalla{16, 8, 2};
    const ResultadoBishop r = CalcularFSBishop(e, OpcionesCalculo{});
    ASSERT_EQ(r.estado, Estado::Convergido);
    EXPECT_NEAR(e.arco.xB, 16 + std::sqrt(96.0), 0.01);
    EXPECT_EQ(std::count(r.avisos.begin(), r.avisos.end(), Aviso::ArcoSobreCentro), 1);
    const ResultadoMetodo s = CalcularFSMetodo(e, Programa::Bishop, Metodo::Spencer, OpcionesCalculo{});
    if (s.convergido()) {
        EXPECT_EQ(std::count(s.avisos.begin(), s.avisos.end(), Aviso::ArcoSobreCentro), 1);
    }
    Estudio alto = taludSimple();  // centre (16, 20): both ends below it
    const ResultadoBishop a = CalcularFSBishop(alto, OpcionesCalculo{});
    ASSERT_EQ(a.estado, Estado::Convergido);
    EXPECT_EQ(std::count(a.avisos.begin(), a.avisos.end(), Aviso::ArcoSobreCentro), 0);
}

TEST(Bishop, CalculationTableLayout) {
    Estudio e = taludSimple();
    e.nivelFreatico.p = {{0, 4}, {40, 8}};
    e.geotextil = Geotextil{"G", 2.0F};
    e.capasGeotextil.push_back({5.0F, 20.0F, 0.0F});
    e.aceleracionHorizontal = 5.0F;
    OpcionesCalculo op;
    op.modoTabla = true;
    const ResultadoBishop r = CalcularFSBishop(e, op);
    ASSERT_EQ(r.estado, Estado::Convergido);
    const TablaCalculo t = TablaBishop(e, r, false);
    const int pasadas = static_cast<int>(r.pasadas.size());
    EXPECT_EQ(t.columnas(), 15 + 2 * pasadas);
    EXPECT_EQ(t.celdas[0][13], "Tg.Yg / R");
    EXPECT_EQ(t.celdas[0][14], "Wi Sin(0)");
    EXPECT_EQ(t.celdas[0][4], "NAF ");
    EXPECT_EQ(t.filas(), 1 + static_cast<int>(r.corte.dovelas.size()) + 2);
    const auto& suma = t.celdas[t.filas() - 2];
    const auto& fs = t.celdas[t.filas() - 1];
    EXPECT_EQ(suma[0], "Suma");
    EXPECT_EQ(fs[0], "FS");
    EXPECT_EQ(fs.back(), FormatoFixed(std::fabs(r.F)));
    // The driving total includes the seismic terms, so it exceeds the column's own sum.
    double columna = 0;
    for (const DovelaBishop& d : r.corte.dovelas) {
        columna += d.W * d.sinA;
    }
    EXPECT_GT(std::stod(suma[14]), columna);
    EXPECT_EQ(TablaBishop(e, r, true).celdas[t.filas() - 2][0], "Sum");
    Estudio seco = taludSimple();
    const ResultadoBishop r2 = CalcularFSBishop(seco, op);
    EXPECT_EQ(TablaBishop(seco, r2, false).columnas(), 12 + 2 * static_cast<int>(r2.pasadas.size()));
}

TEST(Bishop, NumberForms) {
    EXPECT_EQ(FormatoFixed(0.004), "0.00");
    EXPECT_EQ(FormatoFixed(-0.004), "0.00");
    EXPECT_EQ(FormatoFixed(-1.005), "-1.00");  // binary value just under -1.005
    EXPECT_EQ(FormatoFixed(1234567.891), "1234567.89");
    EXPECT_EQ(FormatoFS(-1.234), "1.23 ");
}

}  // namespace
}  // namespace talud
