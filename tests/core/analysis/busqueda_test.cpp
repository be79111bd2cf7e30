// Critical-circle search: same answer whatever the threads, never a surface that did not
// converge, the map as the least factor at each centre, stopping and unanalysable studies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "analysis/bishop.h"
#include "analysis/busqueda.h"
#include "analysis/janbu.h"
#include "geometry/geometria.h"
#include "model/archivo.h"

namespace talud {
namespace {

Estudio acads1a() {
    Estudio e;
    const ResultadoArchivo r = LeerEstudio(std::string(TALUD_DATA) + "/verification/acads1a.KSL", e);
    EXPECT_TRUE(r.ok) << r.mensaje;
    return e;
}

bool mismosBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

OpcionesBusqueda conRejilla(double x0, double y0, double x1, double y1, int nx, int ny) {
    OpcionesBusqueda op;
    op.cajaDada = true;
    op.caja = CajaBusqueda{x0, y0, x1, y1, nx, ny};
    return op;
}

TEST(Busqueda, SameAnswerWhateverTheThreads) {
    const Estudio e = acads1a();
    for (OpcionesBusqueda op : {OpcionesBusqueda{}, conRejilla(15, 30, 75, 90, 37, 23)}) {
        op.hilos = 1;
        const ResultadoBusqueda uno = BuscarCirculoCritico(e, op);
        ASSERT_TRUE(uno.hallado);
        for (const int hilos : {2, 3, 8}) {
            op.hilos = hilos;
            const ResultadoBusqueda r = BuscarCirculoCritico(e, op);
            SCOPED_TRACE(hilos);
            EXPECT_EQ(r.estado, uno.estado);
            EXPECT_EQ(r.circulo, uno.circulo);
            EXPECT_TRUE(mismosBits(r.F, uno.F));
            EXPECT_EQ(r.intentadas, uno.intentadas);
            EXPECT_EQ(r.omitidas, uno.omitidas);
            EXPECT_EQ(r.noConvergentes, uno.noConvergentes);
            ASSERT_EQ(r.mapa.size(), uno.mapa.size());
            for (std::size_t k = 0; k < r.mapa.size(); ++k) {
                ASSERT_TRUE(mismosBits(r.mapa[k], uno.mapa[k])) << k;
            }
        }
    }
}

// The grid stage recomputed here one circle at a time: the map is the least converged positive
// factor at each centre, the minimum is a converged circle no higher than any of them.
TEST(Busqueda, MinimumIsAConvergedCircleAndTheMapItsGrid) {
    const Estudio e = acads1a();
    struct Caso {
        OpcionesBusqueda op;
        double epsilon;
        bool conNoConvergentes;
    };
    // The last two grids each hold a circle whose iteration does not settle.
    for (Caso c : {Caso{conRejilla(20, 36, 70, 85, 12, 9), 0.01, false},
                   Caso{conRejilla(15, 26, 75, 90, 40, 40), 0.01, true},
                   Caso{conRejilla(20, 20, 70, 60, 40, 40), 1e-12, true}}) {
        c.op.epsilon = c.epsilon;
        c.op.hilos = 2;
        const ResultadoBusqueda r = BuscarCirculoCritico(e, c.op);
        ASSERT_TRUE(r.hallado);
        OpcionesCalculo oc;
        oc.epsilon = c.epsilon;
        oc.maxIteraciones = kMaxIteracionesLote;
        Estudio l = e;
        long intentadas = 0, fallidas = 0, noConv = 0;
        double menor = std::numeric_limits<double>::infinity();
        for (int j = 0; j < r.caja.ny; ++j) {
            for (int i = 0; i < r.caja.nx; ++i) {
                double m = std::numeric_limits<double>::infinity();
                for (int pp = 1; pp < e.superficie.n(); ++pp) {
                    l.circulo = CirculoFalla{static_cast<float>(r.caja.x(i)), static_cast<float>(r.caja.y(j)),
                                             static_cast<std::int16_t>(pp)};
                    const ResultadoBishop b = CalcularFSBishop(l, oc);
                    ++intentadas;
                    // A circle whose arc meets the ground above its centre is no candidate.
                    const bool bajoCentro = l.arco.yA <= l.circulo.Yc && l.arco.yB <= l.circulo.Yc;
                    if (b.estado == Estado::Convergido && b.F > 0.0F && bajoCentro) {
                        m = std::min(m, static_cast<double>(b.F));
                    } else {
                        ++fallidas;
                        noConv += b.estado == Estado::NoConvergente ? 1 : 0;
                    }
                }
                const double enMapa = r.mapa[static_cast<std::size_t>(j * r.caja.nx + i)];
                if (std::isinf(m)) {
                    EXPECT_TRUE(std::isnan(enMapa)) << i << "," << j;
                } else {
                    EXPECT_EQ(enMapa, m) << i << "," << j;
                }
                menor = std::min(menor, m);
            }
        }
        EXPECT_GT(fallidas, 0);
        if (c.conNoConvergentes) {
            EXPECT_GT(noConv, 0);
        }
        EXPECT_GT(r.intentadas, intentadas);  // the refinement adds trials
        EXPECT_GE(r.omitidas + r.noConvergentes, fallidas);
        EXPECT_GE(r.noConvergentes, noConv);
        EXPECT_LE(r.F, menor);
        l.circulo = r.circulo;
        const ResultadoBishop b = CalcularFSBishop(l, oc);
        EXPECT_EQ(b.estado, Estado::Convergido);
        EXPECT_EQ(b.F, r.F);
        const Punto a = e.superficie.p[static_cast<std::size_t>(r.circulo.PrimerPunto - 1)];
        EXPECT_NEAR(r.radio, std::hypot(l.circulo.Xc - a.X, l.circulo.Yc - a.Y), 1e-4);
    }
}

// A box of centres that reaches below the crest of a steep slope holds circles whose arc meets
// the crest above their centre: vertical slices follow only their lower half, and such a circle
// once came out as the minimum, 0.899 on Taylor's 60-degree slope against his 1.047 (stability
// number 0.191: F = c / (0.191 gamma H)). The search passes them over.
TEST(Busqueda, CirclesRisingAboveTheirCentreAreNoCandidates) {
    Estudio e;
    ASSERT_TRUE(LeerEstudio(std::string(TALUD_DATA) + "/verification/taylor_60.KSL", e).ok);
    OpcionesBusqueda op = conRejilla(6, 8, 22, 30, 9, 9);
    const ResultadoBusqueda r = BuscarCirculoCritico(e, op);
    ASSERT_TRUE(r.hallado);
    EXPECT_GT(r.omitidas, 0);
    EXPECT_NEAR(r.F, 1.0471, 0.01 * 1.0471);
    Estudio l = e;
    l.circulo = r.circulo;
    ASSERT_TRUE(ArcoFalla(l));
    EXPECT_LE(l.arco.yA, l.circulo.Yc);
    EXPECT_LE(l.arco.yB, l.circulo.Yc);
}

TEST(Busqueda, StoppedSearchKeepsItsBestConvergedCircle) {
    // Thin slices, so that the 120 000 circles take far longer than the three progress calls
    // (15 ms apart) before the stop on any machine.
    Estudio e = acads1a();
    e.anchoDovela = 0.05F;
    OpcionesBusqueda op = conRejilla(20, 36, 70, 85, 200, 200);
    op.hilos = 2;
    int llamadas = 0;
    op.alAvanzar = [&](long hechos, long total) {
        EXPECT_LE(hechos, total);
        return ++llamadas < 3;
    };
    const ResultadoBusqueda r = BuscarCirculoCritico(e, op);
    EXPECT_EQ(r.estado, Estado::Cancelado);
    EXPECT_LT(r.intentadas, 200L * 200L * 3L);
    if (r.hallado) {
        Estudio l = e;
        l.circulo = r.circulo;
        OpcionesCalculo oc;
        oc.maxIteraciones = kMaxIteracionesLote;
        const ResultadoBishop b = CalcularFSBishop(l, oc);
        EXPECT_EQ(b.estado, Estado::Convergido);
        EXPECT_EQ(b.F, r.F);
    }
}

TEST(Busqueda, UnanalysableStudyAndEmptyFirstPointRange) {
    Estudio e = acads1a();
    e.suelos[0].Cohesion = 0.0F;
    e.suelos[0].AnguloFriccion = 0.0F;
    ResultadoBusqueda r = BuscarCirculoCritico(e, {});
    EXPECT_EQ(r.estado, Estado::FaltanDatos);
    EXPECT_EQ(r.mensaje, Mensaje::SinPropiedades);
    EXPECT_FALSE(r.hallado);
    EXPECT_EQ(r.intentadas, 0);

    e = acads1a();
    OpcionesBusqueda op;
    op.primerDesde = 4;  // the last ground point cannot be an entry point
    r = BuscarCirculoCritico(e, op);
    EXPECT_FALSE(r.hallado);
    EXPECT_EQ(r.intentadas, 0);

    // Centres only far to the right of the slope: no circle cuts the ground as a failure arc.
    op = conRejilla(500, 500, 510, 510, 4, 4);
    r = BuscarCirculoCritico(e, op);
    EXPECT_EQ(r.estado, Estado::SuperficieInvalida);
    EXPECT_FALSE(r.hallado);
    EXPECT_EQ(r.omitidas + r.noConvergentes, r.intentadas);
}

TEST(Busqueda, DefaultBoxSpansTheGroundAndRisesAboveIt) {
    const CajaBusqueda c = CajaPorDefecto(acads1a());  // ground 20..70, 25..35
    EXPECT_DOUBLE_EQ(c.x0, 20.0);
    EXPECT_DOUBLE_EQ(c.x1, 70.0);
    EXPECT_DOUBLE_EQ(c.y0, 36.0);
    EXPECT_DOUBLE_EQ(c.y1, 85.0);
    EXPECT_EQ(c.nx, 20);
    EXPECT_EQ(c.ny, 20);
}


// The refinement from a 10 x 10 grid, with its starts left early where they cannot come near
// the best, reaches the least factor that a 40 x 40 grid finds at its nodes by brute force
// (every centre with every first point), on random layered slopes with and without water; and
// neither minimum asks a negative normal force of any slice's base.
TEST(Busqueda, CoarseGridRefinedReachesTheFineGridsLeast) {
    std::mt19937 g(4242);
    auto U = [&g](double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); };
    int estudios = 0;
    for (int caso = 0; caso < 12; ++caso) {
        Estudio e;
        e.ejes = Ejes{0, 0, 120, 80, 10, 10, 1};
        const double H = U(6, 20);
        const double xt = U(20, 35);
        const double xc = xt + H * U(1.0, 2.5);
        auto terreno = [&](double x) { return x < xt ? 10.0 : (x < xc ? 10 + H * (x - xt) / (xc - xt) : 10 + H); };
        for (double x = 0; x <= 110.0; x += 2.5) {
            e.superficie.p.push_back({static_cast<float>(x), static_cast<float>(terreno(x))});
        }
        const int ni = static_cast<int>(U(0, 3));
        for (int j = 0; j < ni; ++j) {
            e.agregarInterface("I" + std::to_string(j + 1));
            const double z = 10 + H * (0.7 - 0.35 * j) + U(-1, 1);
            const double pendiente = U(-0.03, 0.03);
            for (double x = 0; x <= 110.0; x += 5.0) {
                e.interfaces.back().linea.p.push_back(
                    {static_cast<float>(x), static_cast<float>(std::min(z + pendiente * (x - 50), terreno(x) - 0.5))});
            }
        }
        for (Suelo& su : e.suelos) {
            su.PesoEspecifico = static_cast<float>(U(1.7, 2.1));
            su.Cohesion = static_cast<float>(U(0.5, 3.0));
            su.AnguloFriccion = static_cast<float>(U(15, 35));
        }
        if (U(0, 1) < 0.5) {
            for (double x = 0; x <= 110.0; x += 5.0) {
                e.nivelFreatico.p.push_back({static_cast<float>(x), static_cast<float>(terreno(x) - U(1, 4))});
            }
        }
        e.anchoDovela = 1.0F;
        OpcionesBusqueda gruesa;
        gruesa.cajaDada = true;
        gruesa.caja = CajaPorDefecto(e);
        gruesa.caja.nx = gruesa.caja.ny = 10;
        OpcionesBusqueda fina = gruesa;
        fina.caja.nx = fina.caja.ny = 40;
        const ResultadoBusqueda r = BuscarCirculoCritico(e, gruesa);
        const ResultadoBusqueda f = BuscarCirculoCritico(e, fina);
        ASSERT_TRUE(f.hallado) << caso;
        ASSERT_TRUE(r.hallado) << caso;
        double menorRejilla = std::numeric_limits<double>::infinity();
        for (const double m : f.mapa) {
            if (std::isfinite(m)) {
                menorRejilla = std::min(menorRejilla, m);
            }
        }
        ++estudios;
        // The minimum is a state of the slope: every slice's base presses on it at that factor
        // (deep circles rising steeply at the toe settle on factors near zero where it does not).
        for (const ResultadoBusqueda* b : {&r, &f}) {
            Estudio c = e;
            c.circulo = b->circulo;
            const ResultadoBishop rb = CalcularFSBishop(c, {});
            ASSERT_TRUE(rb.convergido()) << caso;
            for (const DovelaBishop& d : rb.corte.dovelas) {
                EXPECT_GT(d.cosA * (1.0 + d.tanA * d.tanPhi / rb.F), 0.0) << "case " << caso << ", slice " << d.numero;
            }
        }
        EXPECT_LE(r.F, menorRejilla * 1.005) << "case " << caso << ": coarse " << r.F << " at (" << r.circulo.Xc
                                             << ", " << r.circulo.Yc << "), fine grid " << menorRejilla;
    }
    EXPECT_EQ(estudios, 12);
}

// Purely cohesive 60° slope on a firm base: the critical circle passes through the toe and
// Taylor's stability number is c / (gamma H F) = 0.191, so F = 4 / (0.191 * 2 * 10) = 1.047.
TEST(Busqueda, CohesiveSlopeMatchesTaylorsStabilityNumber) {
    Estudio e;
    e.ejes = Ejes{0, -10, 60, 40, 5, 5, 0.3F};
    const float cresta = 20.0F + 10.0F / std::tan(60.0F * 3.14159265F / 180.0F);
    e.superficie.p = {{0, 0}, {20, 0}, {cresta, 10}, {60, 10}};
    e.suelos[0].PesoEspecifico = 2.0F;
    e.suelos[0].Cohesion = 4.0F;
    e.suelos[0].AnguloFriccion = 0.0F;
    e.anchoDovela = 0.25F;
    const ResultadoBusqueda r = BuscarCirculoCritico(e, {});
    ASSERT_TRUE(r.hallado);
    EXPECT_EQ(r.circulo.PrimerPunto, 2);
    EXPECT_NEAR(r.F, 4.0 / (0.191 * 2.0 * 10.0), 0.02 * 1.047) << r.circulo.Xc << "," << r.circulo.Yc;
}

TEST(BusquedaPoligonal, AdmissibleShapes) {
    const Estudio e = acads1a();  // ground (20,25) (30,25) (50,35) (70,35), phi 19.6: mass moves left
    struct Caso {
        const char* que;
        std::vector<Punto> p;
        bool admisible;
    };
    const Caso casos[] = {
        {"bowl from the toe to the crest", {{30, 25}, {36, 24}, {42, 24.5F}, {48, 27}, {53, 31}, {57, 35}}, true},
        {"bowl with a toe at 31 degrees",
         {{30, 25}, {33, 23.2F}, {40, 21.5F}, {48, 22.3F}, {54, 24.6F}, {59, 28.5F}, {64, 35}}, true},
        {"turns of 28 and 21 degrees", {{30, 25}, {38, 24}, {46, 27}, {55, 35}}, false},
        {"abscissas going back", {{30, 25}, {38, 24}, {37, 26}, {55, 35}}, false},
        {"inner vertex above the ground", {{22, 25}, {28, 25.2F}, {40, 26}, {55, 35}}, false},
        {"base folding back (hump)", {{30, 25}, {36, 23}, {42, 23.5F}, {48, 23}, {60, 35}}, false},
        {"passive toe at 36 degrees", {{30, 25}, {33, 22.8F}, {40, 21.5F}, {48, 23}, {52, 26}, {60, 35}}, false},
        {"active back at 67 degrees", {{30, 25}, {38, 23.6F}, {44, 25}, {48, 28.4F}, {51, 35}}, false},
        {"turn of 39 degrees", {{30, 25}, {38, 24}, {46, 29}, {55, 35}}, false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(PoligonalAdmisible(e, c.p), c.admisible) << c.que;
    }
}

TEST(BusquedaPoligonal, SameAnswerWhateverTheThreadsAndAConvergedAdmissibleMinimum) {
    const Estudio e = acads1a();
    OpcionesBusqueda op;
    op.hilos = 1;
    const ResultadoBusqueda uno = BuscarPoligonalCritica(e, op);
    ASSERT_TRUE(uno.hallado);
    EXPECT_EQ(uno.estado, Estado::Convergido);
    EXPECT_EQ(uno.poligonal.n(), op.vertices);
    for (const int hilos : {2, 5}) {
        op.hilos = hilos;
        const ResultadoBusqueda r = BuscarPoligonalCritica(e, op);
        EXPECT_EQ(r.poligonal, uno.poligonal) << hilos;
        EXPECT_TRUE(mismosBits(r.F, uno.F)) << hilos;
        EXPECT_EQ(r.intentadas, uno.intentadas) << hilos;
    }
    EXPECT_TRUE(PoligonalAdmisible(e, uno.poligonal.p));
    for (const Punto& p : {uno.poligonal.p.front(), uno.poligonal.p.back()}) {
        EXPECT_NEAR(p.Y, CotaTerreno(e, p.X), 1e-4);  // the ends on the ground
    }
    Estudio l = e;
    l.superficies[0].linea = uno.poligonal;
    OpcionesCalculo oc;
    oc.maxIteraciones = kMaxIteracionesLote;
    const ResultadoJanbu rj = CalcularFSJanbu(l, oc);
    EXPECT_EQ(rj.estado, Estado::Convergido);
    EXPECT_EQ(rj.F, uno.F);
    // No higher than the published critical circle traced as a polyline (saved surface 1).
    l.superficies[0].linea = e.superficies.at(1).linea;
    const ResultadoJanbu publicado = CalcularFSJanbu(l, oc);
    ASSERT_EQ(publicado.estado, Estado::Convergido);
    EXPECT_LE(uno.F, publicado.F + 0.005F);
}

TEST(BusquedaPoligonal, RangesAreKept) {
    const Estudio e = acads1a();
    OpcionesBusqueda op;
    op.rangosDados = true;
    op.entradaDesde = 28;
    op.entradaHasta = 32;
    op.salidaDesde = 52;
    op.salidaHasta = 60;
    op.vertices = 8;
    const ResultadoBusqueda r = BuscarPoligonalCritica(e, op);
    ASSERT_TRUE(r.hallado);
    EXPECT_EQ(r.poligonal.n(), 8);
    EXPECT_GE(r.poligonal.p.front().X, 28.0F);
    EXPECT_LE(r.poligonal.p.front().X, 32.0F);
    EXPECT_GE(r.poligonal.p.back().X, 52.0F);
    EXPECT_LE(r.poligonal.p.back().X, 60.0F);
}

// The ten lowest surfaces of both searches: ascending from the minimum, distinct, each one
// recomputed alone converging to the factor given, and the same whatever the threads.
TEST(BusquedaMenores, TenLowestAscendingDistinctAndConverged) {
    const Estudio e = acads1a();
    OpcionesCalculo oc;
    oc.maxIteraciones = kMaxIteracionesLote;
    for (const bool circular : {true, false}) {
        SCOPED_TRACE(circular ? "bishop" : "janbu");
        OpcionesBusqueda op = circular ? conRejilla(20, 36, 70, 85, 12, 9) : OpcionesBusqueda{};
        op.hilos = 1;
        const ResultadoBusqueda r = circular ? BuscarCirculoCritico(e, op) : BuscarPoligonalCritica(e, op);
        ASSERT_TRUE(r.hallado);
        ASSERT_EQ(r.menores.size(), static_cast<std::size_t>(kMenores));
        EXPECT_EQ(r.menores.front().F, r.F);
        op.hilos = 3;
        const ResultadoBusqueda otra = circular ? BuscarCirculoCritico(e, op) : BuscarPoligonalCritica(e, op);
        ASSERT_EQ(otra.menores.size(), r.menores.size());
        Estudio l = e;
        for (std::size_t i = 0; i < r.menores.size(); ++i) {
            const SuperficieMenor& m = r.menores[i];
            EXPECT_TRUE(mismosBits(otra.menores[i].F, m.F)) << i;
            if (i > 0) {
                EXPECT_LE(r.menores[i - 1].F, m.F) << i;
            }
            for (std::size_t j = 0; j < i; ++j) {
                if (circular) {
                    const CirculoFalla& o = r.menores[j].circulo;
                    EXPECT_FALSE(o.Xc == m.circulo.Xc && o.Yc == m.circulo.Yc &&
                                 o.PrimerPunto == m.circulo.PrimerPunto)
                        << i << " " << j;
                } else {
                    EXPECT_NE(r.menores[j].poligonal, m.poligonal) << i << " " << j;
                }
            }
            if (circular) {
                l.circulo = m.circulo;
                const ResultadoBishop rb = CalcularFSBishop(l, oc);
                EXPECT_EQ(rb.estado, Estado::Convergido) << i;
                EXPECT_EQ(rb.F, m.F) << i;
            } else {
                EXPECT_TRUE(PoligonalAdmisible(e, m.poligonal.p)) << i;
                l.superficies[0].linea = m.poligonal;
                const ResultadoJanbu rj = CalcularFSJanbu(l, oc);
                EXPECT_EQ(rj.estado, Estado::Convergido) << i;
                EXPECT_EQ(rj.F, m.F) << i;
            }
        }
    }
}

}  // namespace
}  // namespace talud
