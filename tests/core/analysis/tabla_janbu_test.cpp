// The printed form of Janbu's calculation table: a long run keeps its initial pass, its first
// pass, its last ten passes and the direct solution, with one row counting the passes left out;
// a short run, the window's table and the exports keep every pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/janbu.h"
#include "analysis/tabla.h"
#include "output/grilla.h"

namespace talud {
namespace {

constexpr int kDovelas = 3;

// One block of the iteration with values that tell the blocks apart: every per-slice value of
// pass k is k + slice / 10, and its factor 1 + k / 1000.
IteracionJanbu Bloque(int numero, bool directa) {
    IteracionJanbu it;
    it.numero = numero;
    it.directa = directa;
    const double base = directa ? 9000.0 : numero;
    for (std::vector<double>* v : {&it.Eprev, &it.dEdx, &it.dQdx, &it.T, &it.dT, &it.t, &it.B,
                                   &it.Ap, &it.n, &it.A, &it.dE, &it.E}) {
        for (int j = 0; j < kDovelas; ++j) {
            v->push_back(base + j / 10.0);
        }
    }
    it.sumaB = it.sumaAp = it.sumaA = it.sumaDE = it.sumaDT = 3 * base + 0.3;
    it.F = static_cast<float>(1.0 + base / 1000.0);
    return it;
}

// A converged run of `pasadas` passes after the initial one, ending with the direct solution
// when `directa`, and carrying one warning.
ResultadoJanbu Corrida(int pasadas, bool directa) {
    ResultadoJanbu r;
    r.estado = Estado::Convergido;
    for (int j = 1; j <= kDovelas; ++j) {
        DovelaJanbu d;
        d.numero = j;
        d.b = 1.0;
        r.dovelas.push_back(d);
    }
    r.iteraciones.push_back(Bloque(0, false));
    for (int k = 1; k <= pasadas; ++k) {
        r.iteraciones.push_back(Bloque(k, false));
    }
    if (directa) {
        r.iteraciones.push_back(Bloque(pasadas, true));
    }
    r.contador = pasadas;
    r.avisos.push_back(Aviso::SinVerificar);
    return r;
}

// The label of every block (column 0 of its first slice row), in order.
std::vector<std::string> Etiquetas(const TablaCalculo& t) {
    std::vector<std::string> e;
    for (int f = t.filasFijas; f < t.filas(); ++f) {
        const auto& fila = t.celdas[static_cast<std::size_t>(f)];
        if (fila[1] == "1" && !fila[0].empty()) {
            e.push_back(fila[0]);
        }
    }
    return e;
}

// The rows of the block labelled `etiqueta` (slice rows, three summary rows).
std::vector<std::vector<std::string>> FilasDe(const TablaCalculo& t, const std::string& etiqueta) {
    for (std::size_t f = static_cast<std::size_t>(t.filasFijas); f < t.celdas.size(); ++f) {
        if (t.celdas[f][0] == etiqueta && t.celdas[f][1] == "1") {
            return {t.celdas.begin() + static_cast<std::ptrdiff_t>(f),
                    t.celdas.begin() + static_cast<std::ptrdiff_t>(f + kDovelas + 3)};
        }
    }
    return {};
}

// Rows whose first cell starts with "..." (the row that counts the passes left out).
std::vector<std::size_t> FilasOmitidas(const TablaCalculo& t) {
    std::vector<std::size_t> v;
    for (std::size_t f = 0; f < t.celdas.size(); ++f) {
        if (t.celdas[f][0].rfind("...", 0) == 0) {
            v.push_back(f);
        }
    }
    return v;
}

std::vector<std::string> Numeros(int desde, int hasta) {
    std::vector<std::string> v;
    for (int k = desde; k <= hasta; ++k) {
        v.push_back(std::to_string(k));
    }
    return v;
}

TEST(JanbuTablaImpresa, HastaVeintePasadasSeImprimeTodo) {
    for (const int pasadas : {0, 1, 11, 19, 20}) {
        for (const bool directa : {true, false}) {
            SCOPED_TRACE(std::to_string(pasadas) + (directa ? " with" : " without") + " direct");
            const ResultadoJanbu r = Corrida(pasadas, directa);
            const TablaCalculo completa = TablaJanbu(r, false);
            EXPECT_EQ(TablaJanbu(r, false, FormaTabla::Impresa).celdas, completa.celdas);
            EXPECT_TRUE(TablaJanbu(r, false, FormaTabla::Impresa).filasNota.empty());
            EXPECT_EQ(TablaJanbu(r, true, FormaTabla::Impresa).celdas,
                      TablaJanbu(r, true).celdas);
            std::vector<std::string> esperadas{"Inicial"};
            for (const std::string& n : Numeros(1, pasadas)) {
                esperadas.push_back(n);
            }
            if (directa) {
                esperadas.emplace_back("Directa");
            }
            EXPECT_EQ(Etiquetas(completa), esperadas);
            EXPECT_TRUE(FilasOmitidas(completa).empty());
        }
    }
}

TEST(JanbuTablaImpresa, UnaCorridaLargaGuardaPrimeraUltimasDiezYDirecta) {
    // passes, direct solution, language, the row expected where the passes are left out
    struct Caso {
        int pasadas;
        bool directa;
        bool ingles;
        std::string omitidas;
    };
    const std::vector<Caso> casos{
        {21, true, false, "... 10 iteraciones omitidas ..."},
        {298, true, false, "... 287 iteraciones omitidas ..."},
        {298, true, true, "... 287 iterations left out ..."},
        {60, false, false, "... 49 iteraciones omitidas ..."},
        {35, false, true, "... 24 iterations left out ..."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.omitidas + (c.directa ? " with direct" : " without direct"));
        const ResultadoJanbu r = Corrida(c.pasadas, c.directa);
        const TablaCalculo completa = TablaJanbu(r, c.ingles);
        const TablaCalculo impresa = TablaJanbu(r, c.ingles, FormaTabla::Impresa);

        // The blocks kept: the initial pass, pass 1, the last ten passes, the direct solution.
        std::vector<std::string> esperadas{"Inicial", "1"};
        for (const std::string& n : Numeros(c.pasadas - 9, c.pasadas)) {
            esperadas.push_back(n);
        }
        if (c.directa) {
            esperadas.emplace_back(c.ingles ? "Direct" : "Directa");
        }
        EXPECT_EQ(Etiquetas(impresa), esperadas);
        // Each kept block is the window's block, cell for cell.
        for (const std::string& e : esperadas) {
            SCOPED_TRACE(e);
            const auto filas = FilasDe(impresa, e);
            ASSERT_EQ(filas.size(), static_cast<std::size_t>(kDovelas + 3));
            EXPECT_EQ(filas, FilasDe(completa, e));
        }

        // One row says how many passes were left out, between pass 1 and the first of the last
        // ten, with an empty row on each side of it.
        const std::vector<std::size_t> omitidas = FilasOmitidas(impresa);
        ASSERT_EQ(omitidas.size(), 1U);
        const std::size_t f = omitidas[0];
        const auto& fila = impresa.celdas[f];
        EXPECT_EQ(fila[0], c.omitidas);
        // It is a note across the row, which the printed grid does not measure as column 0.
        EXPECT_EQ(impresa.filasNota, std::vector<int>{static_cast<int>(f)});
        EXPECT_TRUE(completa.filasNota.empty());
        const Grilla g = GrillaDeTabla(impresa, Programa::Janbu);
        EXPECT_TRUE(g.esNota(static_cast<int>(f)));
        EXPECT_FALSE(g.esNota(static_cast<int>(f) - 1));
        EXPECT_FALSE(g.esNota(static_cast<int>(f) + 2));
        EXPECT_EQ(fila.size(), 17U);
        for (std::size_t col = 1; col < fila.size(); ++col) {
            EXPECT_EQ(fila[col], "");
        }
        const auto vacia = [&](std::size_t k) {
            for (const std::string& s : impresa.celdas[k]) {
                if (!s.empty()) {
                    return false;
                }
            }
            return true;
        };
        EXPECT_TRUE(vacia(f - 1));
        EXPECT_TRUE(vacia(f + 1));
        EXPECT_EQ(impresa.celdas[f - 4][1], c.ingles ? "SUM" : "SUMAS");  // closes pass 1
        EXPECT_EQ(impresa.celdas[f + 2][0], std::to_string(c.pasadas - 9));
        EXPECT_TRUE(FilasOmitidas(completa).empty());

        // Every row of the printout but the two added ones is a row of the window's table: the
        // table shrinks by the blocks left out, and the headings and warnings stay.
        const std::size_t bloque = kDovelas + 4;
        const auto quitadas = static_cast<std::size_t>(c.pasadas - 11);
        EXPECT_EQ(impresa.celdas.size() + quitadas * bloque, completa.celdas.size() + 2);
        EXPECT_EQ(impresa.celdas[0], completa.celdas[0]);
        EXPECT_EQ(impresa.celdas[3], completa.celdas[3]);
        EXPECT_EQ(impresa.celdas.back(), completa.celdas.back());
        EXPECT_EQ(impresa.celdas.back()[0].rfind(c.ingles ? "WARNING: " : "AVISO: ", 0), 0U);
        EXPECT_EQ(impresa.filasFijas, 2);
    }
}

TEST(JanbuTablaImpresa, TextoDeLasPasadasOmitidas) {
    EXPECT_EQ(TextoPasadasOmitidas(287, false), "... 287 iteraciones omitidas ...");
    EXPECT_EQ(TextoPasadasOmitidas(287, true), "... 287 iterations left out ...");
    EXPECT_EQ(TextoPasadasOmitidas(1, false), "... 1 iteración omitida ...");
    EXPECT_EQ(TextoPasadasOmitidas(1, true), "... 1 iteration left out ...");
}

}  // namespace
}  // namespace talud
