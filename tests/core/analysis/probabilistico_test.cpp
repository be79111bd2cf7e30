// Probabilistic analysis: the closed form of a factor linear in the cohesion, zero deviations,
// the same samples on any number of threads, the sampling error of pf, the search per sample,
// and the random input the analysis refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "analysis/bishop.h"
#include "analysis/janbu.h"
#include "analysis/probabilistico.h"
#include "ensayos.h"
#include "model/archivo.h"

namespace talud {
namespace {

// Homogeneous slope 1:1 from (10,0) to (20,10); circle through the toe (ground point 2).
Estudio taludSimple(float c, float phi) {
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

VariableAleatoria variable(int suelo, Propiedad p, Distribucion d, double sd) {
    VariableAleatoria v;
    v.suelo = suelo;
    v.propiedad = p;
    v.distribucion = d;
    v.desviacion = sd;
    return v;
}

bool mismosBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

float factorBishop(Estudio e) {
    const ResultadoBishop r = CalcularFSBishop(e, OpcionesCalculo{});
    EXPECT_TRUE(r.convergido());
    return r.F;
}

// With phi = 0 on the whole circle, m-alpha = cos(alpha) and simplified Bishop's factor is
// F = c * sum(b / cos alpha) / sum(W sin alpha): linear in c, F = K c. A normal c then gives a
// normal F with mean K mean(c) and sd K sd(c), pf = Phi((1 - mean) / sd); a lognormal c gives a
// lognormal F with the same mean and sd, pf = Phi(-beta_lognormal).
TEST(Probabilistico, FactorLinearInCohesionMatchesTheClosedForm) {
    const double K = factorBishop(taludSimple(1.0F, 0.0F));  // F at c = 1
    ASSERT_GT(K, 0.1);
    const double mediaF = 1.3;
    const auto c = static_cast<float>(mediaF / K);
    const double sdC = 0.2 * c;  // coefficient of variation 0.2: a truncation at c = 0 is 5 sd away
    const double sdF = K * sdC;
    struct Caso {
        Distribucion d;
        Muestreo m;
    };
    for (const Caso caso : {Caso{Distribucion::Normal, Muestreo::MonteCarlo},
                            Caso{Distribucion::Normal, Muestreo::HipercuboLatino},
                            Caso{Distribucion::Lognormal, Muestreo::MonteCarlo},
                            Caso{Distribucion::Lognormal, Muestreo::HipercuboLatino}}) {
        SCOPED_TRACE(std::string(ClaveDistribucion(caso.d)) + " " + ClaveMuestreo(caso.m));
        Estudio e = taludSimple(c, 0.0F);
        e.aleatorias.variables = {variable(0, Propiedad::Cohesion, caso.d, sdC)};
        e.aleatorias.muestras = Ensayos(20000);
        e.aleatorias.muestreo = caso.m;
        e.aleatorias.semilla = 7;
        const ResultadoProbabilistico r = AnalisisProbabilistico(e, Programa::Bishop, {});
        ASSERT_EQ(r.estado, Estado::Convergido) << r.error;
        const double n = r.muestras;
        EXPECT_EQ(r.calculadas, r.muestras);
        EXPECT_EQ(r.sinFactor, 0);
        EXPECT_NEAR(r.deterministico, mediaF, 1e-5);
        // Within four standard errors of the mean and of the standard deviation.
        EXPECT_NEAR(r.media, mediaF, 4 * sdF / std::sqrt(n));
        // The standard error of a standard deviation: sd sqrt((kurtosis - 1) / (4 n)); the
        // lognormal's excess kurtosis is w^4 + 2 w^3 + 3 w^2 - 6 with w = 1 + V^2.
        const double w = 1.04;
        const double exceso = caso.d == Distribucion::Normal ? 0.0 : w * w * w * w + 2 * w * w * w + 3 * w * w - 6;
        EXPECT_NEAR(r.desviacion, sdF, 4 * sdF * std::sqrt((2 + exceso) / (4 * n)));
        double pf = 0;
        double beta = 0;
        if (caso.d == Distribucion::Normal) {
            beta = (mediaF - 1) / sdF;
            pf = Phi(-beta);
            EXPECT_NEAR(r.betaNormal, beta, 4 * beta * 0.02);
        } else {
            const double v = sdF / mediaF;
            beta = std::log(mediaF / std::sqrt(1 + v * v)) / std::sqrt(std::log(1 + v * v));
            pf = Phi(-beta);
            EXPECT_NEAR(r.betaLognormal, beta, 4 * beta * 0.02);
        }
        EXPECT_NEAR(r.pf, pf, 4 * std::sqrt(pf * (1 - pf) / n));
        EXPECT_NEAR(r.errorPf, std::sqrt(r.pf * (1 - r.pf) / n), 1e-12);
        // The histogram holds every factor between the extremes.
        long total = 0;
        for (const long k : r.histograma.cuentas) {
            total += k;
        }
        EXPECT_EQ(total, r.calculadas);
        EXPECT_DOUBLE_EQ(r.histograma.bordes.front(), r.minimo);
        EXPECT_DOUBLE_EQ(r.histograma.bordes.back(), r.maximo);
        // Sensitivity: F is K c at the fractiles of c.
        ASSERT_EQ(r.sensibilidad.size(), 1U);
        const double z = 1.6448536269514722;
        const double cBajo = caso.d == Distribucion::Normal ? c - z * sdC
                                                            : std::exp(std::log(c) - 0.5 * std::log(1.04) - z * std::sqrt(std::log(1.04)));
        EXPECT_NEAR(r.sensibilidad[0].bajo, cBajo, 1e-5 * c);  // the bound c >= 0 lies 5 sd away
        EXPECT_NEAR(r.sensibilidad[0].Fbajo, K * cBajo, 1e-5);
    }
}

TEST(Probabilistico, ZeroDeviationsGiveTheDeterministicFactorInEverySample) {
    for (const float c : {1.0F, 0.2F}) {  // one safe study, one that fails
        Estudio e = taludSimple(c, c > 0.5F ? 30.0F : 5.0F);
        e.nivelFreatico.p = {{0, -1}, {40, 5}};
        e.aleatorias.variables = {variable(0, Propiedad::Cohesion, Distribucion::Normal, 0),
                                  variable(0, Propiedad::AnguloFriccion, Distribucion::Lognormal, 0),
                                  variable(0, Propiedad::PesoEspecifico, Distribucion::Lognormal, 0),
                                  variable(0, Propiedad::NivelFreatico, Distribucion::Normal, 0),
                                  variable(0, Propiedad::Sismo, Distribucion::Normal, 0)};
        e.aleatorias.correlaciones = {CorrelacionSuelo{0, -0.5}};
        e.aleatorias.muestras = 300;
        for (const Muestreo m : {Muestreo::MonteCarlo, Muestreo::HipercuboLatino}) {
            e.aleatorias.muestreo = m;
            const ResultadoProbabilistico r = AnalisisProbabilistico(e, Programa::Bishop, {});
            ASSERT_EQ(r.estado, Estado::Convergido) << r.error;
            Estudio copia = e;
            const float F = factorBishop(copia);
            EXPECT_TRUE(mismosBits(r.deterministico, F));
            for (const float f : r.factores) {
                ASSERT_TRUE(mismosBits(f, F));
            }
            EXPECT_EQ(r.desviacion, 0.0);
            EXPECT_EQ(r.pf, F < 1.0F ? 1.0 : 0.0);
            EXPECT_EQ(r.errorPf, 0.0);
            EXPECT_EQ(r.minimo, r.maximo);
            EXPECT_TRUE(std::isinf(r.betaNormal));
        }
    }
}

// A study whose factor is far from linear: c and phi correlated and truncated, gamma, seismic
// coefficient and water table random.
Estudio estudioAleatorio(Muestreo m, int n) {
    Estudio e = taludSimple(0.5F, 22.0F);  // F = 1.3 at the means
    e.nivelFreatico.p = {{0, -1}, {40, 6}};
    VariableAleatoria c = variable(0, Propiedad::Cohesion, Distribucion::Lognormal, 0.2);
    c.conMaximo = true;
    c.maximo = 1.0;
    VariableAleatoria phi = variable(0, Propiedad::AnguloFriccion, Distribucion::Normal, 4);
    phi.conMinimo = true;
    phi.minimo = 12;
    e.aleatorias.variables = {c, phi, variable(0, Propiedad::PesoEspecifico, Distribucion::Normal, 0.1),
                              variable(0, Propiedad::Sismo, Distribucion::Normal, 2),
                              variable(0, Propiedad::NivelFreatico, Distribucion::Normal, 0.5)};
    e.aleatorias.correlaciones = {CorrelacionSuelo{0, -0.5}};
    e.aleatorias.muestreo = m;
    e.aleatorias.muestras = n;
    e.aleatorias.semilla = 12345;
    return e;
}

TEST(Probabilistico, SameSamplesWhateverTheThreads) {
    for (const Muestreo m : {Muestreo::MonteCarlo, Muestreo::HipercuboLatino}) {
        const Estudio e = estudioAleatorio(m, 2000);
        OpcionesProbabilistico op;
        op.hilos = 1;
        const ResultadoProbabilistico uno = AnalisisProbabilistico(e, Programa::Bishop, op);
        ASSERT_EQ(uno.estado, Estado::Convergido) << uno.error;
        EXPECT_GT(uno.desviacion, 0.0);
        for (const int hilos : {2, 4}) {
            op.hilos = hilos;
            const ResultadoProbabilistico r = AnalisisProbabilistico(e, Programa::Bishop, op);
            ASSERT_EQ(r.factores.size(), uno.factores.size());
            for (std::size_t i = 0; i < r.factores.size(); ++i) {
                ASSERT_TRUE(mismosBits(r.factores[i], uno.factores[i])) << "sample " << i << ", " << hilos;
            }
            EXPECT_EQ(r.media, uno.media);
            EXPECT_EQ(r.desviacion, uno.desviacion);
            EXPECT_EQ(r.pf, uno.pf);
            EXPECT_EQ(r.histograma.cuentas, uno.histograma.cuentas);
        }
        // Another seed gives other samples.
        Estudio otra = e;
        otra.aleatorias.semilla = 12346;
        EXPECT_NE(AnalisisProbabilistico(otra, Programa::Bishop, op).media, uno.media);
    }
}

// Truncation by rejection on the linear study: c normal with a lower bound half a standard
// deviation below its mean has mean m + s pdf(a) / (1 - Phi(a)), a = -0.5, and F = K c follows it.
TEST(Probabilistico, TruncationGivesTheTruncatedMean) {
    const double K = factorBishop(taludSimple(1.0F, 0.0F));
    const double m = static_cast<float>(1.2 / K);  // the mean as the study holds it
    const double s = 0.25 * m;
    Estudio e = taludSimple(static_cast<float>(m), 0.0F);
    VariableAleatoria c = variable(0, Propiedad::Cohesion, Distribucion::Normal, s);
    c.conMinimo = true;
    c.minimo = m - 0.5 * s;
    e.aleatorias.variables = {c};
    e.aleatorias.muestras = Ensayos(20000);
    const ResultadoProbabilistico r = AnalisisProbabilistico(e, Programa::Bishop, {});
    ASSERT_EQ(r.estado, Estado::Convergido) << r.error;
    const double a = -0.5;
    const double pdf = std::exp(-0.5 * a * a) / std::sqrt(2 * 3.14159265358979);
    const double media = m + s * pdf / (1 - Phi(a));
    EXPECT_NEAR(r.media, K * media, 4 * K * s / std::sqrt(r.calculadas));
    EXPECT_GE(r.minimo, K * c.minimo * (1 - 1e-6));
    // The fractiles of the truncated law.
    EXPECT_NEAR(FractilVariable(e, c, 0.05), m + s * PhiInversa(Phi(a) + 0.05 * (1 - Phi(a))), 1e-9);
    for (const double p : {1e-10, 0.001, 0.02425, 0.3, 0.5, 0.9, 0.999999}) {
        EXPECT_NEAR(Phi(PhiInversa(p)), p, 1e-14 + 1e-12 * p);
    }
}

// 20 000 samples give a pf within the sampling error of a 200 000-sample run (other seed).
TEST(Probabilistico, ProbabilityOfFailureWithinItsSamplingError) {
    Estudio e = estudioAleatorio(Muestreo::MonteCarlo, Ensayos(200000));
    const ResultadoProbabilistico grande = AnalisisProbabilistico(e, Programa::Bishop, {});
    ASSERT_EQ(grande.estado, Estado::Convergido);
    e.aleatorias.muestras = Ensayos(20000);
    e.aleatorias.semilla = 99;
    const ResultadoProbabilistico chico = AnalisisProbabilistico(e, Programa::Bishop, {});
    ASSERT_GT(grande.pf, 0.02);
    ASSERT_LT(grande.pf, 0.98);
    EXPECT_EQ(grande.sinFactor + chico.sinFactor, 0);
    // Two standard errors of the smaller run (the larger run's own error is a third of it).
    EXPECT_LE(std::fabs(chico.pf - grande.pf), 2 * std::hypot(chico.errorPf, grande.errorPf))
        << "pf " << chico.pf << " +/- " << chico.errorPf << " against " << grande.pf << " +/- " << grande.errorPf;
    RecordProperty("pf_20000", std::to_string(chico.pf) + " +/- " + std::to_string(chico.errorPf));
    RecordProperty("pf_200000", std::to_string(grande.pf) + " +/- " + std::to_string(grande.errorPf));
}

TEST(Probabilistico, SearchForEverySampleIsTheSearchOfThatStudy) {
    Estudio e = taludSimple(1.0F, 30.0F);
    e.aleatorias.variables = {variable(0, Propiedad::Cohesion, Distribucion::Normal, 0.2)};
    e.aleatorias.muestras = 6;
    e.aleatorias.buscar = true;
    OpcionesProbabilistico op;
    op.busqueda.cajaDada = true;
    op.busqueda.caja = CajaBusqueda{10, 12, 25, 30, 7, 7};
    op.hilos = 1;
    const ResultadoProbabilistico uno = AnalisisProbabilistico(e, Programa::Bishop, op);
    ASSERT_EQ(uno.estado, Estado::Convergido) << uno.error;
    ASSERT_EQ(uno.circulos.size(), 6U);
    op.hilos = 2;
    const ResultadoProbabilistico dos = AnalisisProbabilistico(e, Programa::Bishop, op);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(mismosBits(uno.factores[i], dos.factores[i]));
        EXPECT_EQ(uno.circulos[i], dos.circulos[i]);
    }
    // With a zero deviation every sample is the search of the study itself.
    e.aleatorias.variables[0].desviacion = 0;
    const ResultadoProbabilistico fijo = AnalisisProbabilistico(e, Programa::Bishop, op);
    OpcionesBusqueda ob = op.busqueda;
    const ResultadoBusqueda b = BuscarCirculoCritico(e, ob);
    ASSERT_TRUE(b.hallado);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(mismosBits(fijo.factores[i], b.F));
        EXPECT_EQ(fijo.circulos[i], b.circulo);
    }
    EXPECT_TRUE(mismosBits(fijo.deterministico, b.F));
}

TEST(Probabilistico, JanbuSamplesAreJanbusFactorOfTheSampledStudy) {
    Estudio e = taludSimple(1.0F, 30.0F);
    e.superficies[0].linea.p = {{6, 0.5F}, {12, -1}, {22, 4}, {28, 10.5F}};
    const ResultadoJanbu det = CalcularFSJanbu(e, OpcionesCalculo{});
    ASSERT_TRUE(det.convergido());
    e.aleatorias.variables = {variable(0, Propiedad::Cohesion, Distribucion::Normal, 0.2)};
    e.aleatorias.muestras = 50;
    const ResultadoProbabilistico r = AnalisisProbabilistico(e, Programa::Janbu, {});
    ASSERT_EQ(r.estado, Estado::Convergido) << r.error;
    EXPECT_TRUE(mismosBits(r.deterministico, det.F));
    EXPECT_GT(r.desviacion, 0.0);
    // The factor grows with the cohesion: the sensitivity's 95 % side is above its 5 % side.
    ASSERT_EQ(r.sensibilidad.size(), 1U);
    EXPECT_GT(r.sensibilidad[0].Falto, r.deterministico);
    EXPECT_LT(r.sensibilidad[0].Fbajo, r.deterministico);
    Estudio a5 = e;
    a5.suelos[0].Cohesion = static_cast<float>(r.sensibilidad[0].bajo);
    EXPECT_TRUE(mismosBits(CalcularFSJanbu(a5, OpcionesCalculo{}).F, r.sensibilidad[0].Fbajo));
}

TEST(Probabilistico, InvalidRandomInputIsRefusedNamingIt) {
    struct Caso {
        const char* que;
        VariableAleatoria v;
        const char* texto;
    };
    VariableAleatoria cota = variable(0, Propiedad::Cohesion, Distribucion::Normal, 0.1);
    cota.conMinimo = true;
    cota.minimo = 5;  // 40 sd above the mean
    const Caso casos[] = {
        {"soil", variable(3, Propiedad::Cohesion, Distribucion::Normal, 1), "Soil 3 does not exist (the study has soils 0 to 1)"},
        {"sd", variable(0, Propiedad::AnguloFriccion, Distribucion::Normal, -1), "standard deviation of phi (Superficie) is negative"},
        {"lognormal", variable(0, Propiedad::NivelFreatico, Distribucion::Lognormal, 1), "positive mean: water"},
        {"bounds", cota, "leave almost none"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        Estudio e = taludSimple(1.0F, 30.0F);
        e.agregarInterface("ARCILLA");
        e.aleatorias.variables = {caso.v};
        OpcionesProbabilistico op;
        op.ingles = true;
        const ResultadoProbabilistico r = AnalisisProbabilistico(e, Programa::Bishop, op);
        EXPECT_EQ(r.estado, Estado::FaltanDatos);
        EXPECT_NE(r.error.find(caso.texto), std::string::npos) << r.error;
        EXPECT_TRUE(r.factores.empty());
    }
    Estudio e = taludSimple(1.0F, 30.0F);
    e.aleatorias.variables = {variable(0, Propiedad::Cohesion, Distribucion::Normal, 1)};
    e.aleatorias.correlaciones = {CorrelacionSuelo{0, -0.5}};
    EXPECT_NE(ValidarAleatorias(e, e.aleatorias, true).find("needs c and phi random"), std::string::npos);
    e.aleatorias.variables.push_back(e.aleatorias.variables[0]);
    e.aleatorias.correlaciones.clear();
    EXPECT_NE(ValidarAleatorias(e, e.aleatorias, true).find("given twice"), std::string::npos);
    // A study that cannot be analysed at its means is refused as "Factor de Seguridad" refuses it.
    e.aleatorias.variables.pop_back();
    e.anchoDovela = 0;
    const ResultadoProbabilistico r = AnalisisProbabilistico(e, Programa::Bishop, {});
    EXPECT_EQ(r.estadoDeterministico, Estado::FaltanDatos);
    EXPECT_EQ(r.mensaje, Mensaje::SinAnchoDovela);
}

TEST(Probabilistico, SamplesWithoutAFactorAreCountedNotDropped) {
    // A seismic coefficient that sometimes drives the factor negative or the circle unstable in
    // its iteration: every such sample is counted.
    Estudio e = taludSimple(0.05F, 5.0F);
    e.aleatorias.variables = {variable(0, Propiedad::Sismo, Distribucion::Normal, 200)};
    e.aleatorias.muestras = 400;
    const ResultadoProbabilistico r = AnalisisProbabilistico(e, Programa::Bishop, {});
    ASSERT_EQ(r.estado, Estado::Convergido) << r.error;
    long sin = 0;
    for (const float f : r.factores) {
        sin += std::isnan(f);
    }
    EXPECT_EQ(r.sinFactor, sin);
    EXPECT_EQ(r.calculadas, 400);
    long total = 0;
    for (const long k : r.histograma.cuentas) {
        total += k;
    }
    EXPECT_EQ(total + r.sinFactor, r.calculadas);
}

TEST(Probabilistico, StoppingKeepsTheSamplesDone) {
    Estudio e = estudioAleatorio(Muestreo::MonteCarlo, 2000000);
    OpcionesProbabilistico op;
    long vistos = 0;
    op.alAvanzar = [&](long hechos, long total) {
        EXPECT_EQ(total, 2000000);
        vistos = hechos;
        return false;
    };
    const ResultadoProbabilistico r = AnalisisProbabilistico(e, Programa::Bishop, op);
    EXPECT_EQ(r.estado, Estado::Cancelado);
    EXPECT_LT(r.calculadas, 2000000);
    EXPECT_GE(r.calculadas, vistos);
    // The sensitivity takes two analyses per variable and does not depend on the samples: a
    // stopped run has the same as a whole one.
    e.aleatorias.muestras = 16;
    const ResultadoProbabilistico entero = AnalisisProbabilistico(e, Programa::Bishop, {});
    ASSERT_EQ(r.sensibilidad.size(), e.aleatorias.variables.size());
    ASSERT_EQ(entero.sensibilidad.size(), e.aleatorias.variables.size());
    for (std::size_t j = 0; j < r.sensibilidad.size(); ++j) {
        EXPECT_EQ(r.sensibilidad[j].bajo, entero.sensibilidad[j].bajo) << j;
        EXPECT_EQ(r.sensibilidad[j].alto, entero.sensibilidad[j].alto) << j;
        EXPECT_TRUE(std::isfinite(r.sensibilidad[j].Fbajo)) << j;
        EXPECT_TRUE(mismosBits(r.sensibilidad[j].Fbajo, entero.sensibilidad[j].Fbajo)) << j;
        EXPECT_TRUE(mismosBits(r.sensibilidad[j].Falto, entero.sensibilidad[j].Falto)) << j;
    }
}

// With a search per sample each fractile is a whole search: a stopped run leaves the
// sensitivity out (the results say why), a whole run has it.
TEST(Probabilistico, StoppedSearchPerSampleLeavesTheSensitivityOut) {
    Estudio e = taludSimple(1.0F, 30.0F);
    e.aleatorias.variables = {variable(0, Propiedad::Cohesion, Distribucion::Normal, 0.2)};
    e.aleatorias.muestras = 4000;
    e.aleatorias.buscar = true;
    OpcionesProbabilistico op;
    op.busqueda.cajaDada = true;
    op.busqueda.caja = CajaBusqueda{10, 12, 25, 30, 4, 4};
    op.alAvanzar = [](long, long) { return false; };
    const ResultadoProbabilistico r = AnalisisProbabilistico(e, Programa::Bishop, op);
    EXPECT_EQ(r.estado, Estado::Cancelado);
    EXPECT_LT(r.calculadas, 4000);
    EXPECT_TRUE(r.sensibilidad.empty());
    e.aleatorias.muestras = 2;
    op.alAvanzar = {};
    EXPECT_EQ(AnalisisProbabilistico(e, Programa::Bishop, op).sensibilidad.size(), 1U);
}

// Samples computed, none with a factor: the run has no result; a run with one factor has.
TEST(Probabilistico, NoFactorAtAllIsNoResult) {
    ResultadoProbabilistico r;
    r.factores.assign(5, std::nanf(""));
    EstadisticasProbabilistico(r);
    EXPECT_TRUE(NingunFactor(r));
    r.factores[3] = 1.2F;
    EstadisticasProbabilistico(r);
    EXPECT_FALSE(NingunFactor(r));
    r.factores.clear();
    EstadisticasProbabilistico(r);
    EXPECT_FALSE(NingunFactor(r));  // nothing computed (stopped at once): not "no factor"
}

}  // namespace
}  // namespace talud
