// The Janbu calculation table as cells: two heading rows, then every iteration's slice rows
// and its summary block, as the table window and the export show them; on paper a long run keeps
// only its first and last passes.
#include <algorithm>
#include <cstddef>
#include <string>

#include "analysis/tabla.h"

namespace talud {

namespace {

constexpr std::size_t kColumnasJanbu = 17;

using Fila = std::vector<std::string>;

Fila& NuevaFila(TablaCalculo& t) {
    t.celdas.emplace_back(kColumnasJanbu);
    return t.celdas.back();
}

}  // namespace

std::string TextoPasadasOmitidas(int n, bool ingles) {
    const std::string cuenta = std::to_string(n);
    if (ingles) {
        return "... " + cuenta + (n == 1 ? " iteration" : " iterations") + " left out ...";
    }
    return "... " + cuenta + (n == 1 ? " iteración omitida" : " iteraciones omitidas") + " ...";
}

TablaCalculo TablaJanbu(const ResultadoJanbu& r, bool ingles, FormaTabla forma) {
    TablaCalculo t;
    t.filasFijas = 2;
    t.celdas.push_back({"Iterac", "Dovela", "E", "dE/dx", "Tan", "ht", "zQ", "dQ/dx", "T",
                        "Delta", "t", "B", "A'", "n", "A", "Delta", "E"});
    t.celdas.push_back(
        {"No.", "No.", "", "", "alfa t", "", "", "", "", "T", "", "", "", "alfa", "", "E", ""});

    const std::size_t m = r.dovelas.size();
    const auto bloque = [&](const IteracionJanbu& it) {
        const bool inicial = it.numero == 0 && !it.directa;
        auto valor = [](const std::vector<double>& v, std::size_t j) {
            return FormatoFixed(j < v.size() ? v[j] : 0.0);
        };
        if (inicial) {
            t.celdas.push_back({"", "", "Tan", "Delta", "p", "u", "c'", "Tan", "Delta", "", "",
                                "B", "A'", "n", "A", "Delta", "E"});
            t.celdas.push_back(
                {"Paso", "", "alfa", "X", "", "", "", "Phi'", "Q", "", "", "", "", "alfa", "",
                 "E", ""});
        }
        for (std::size_t j = 0; j < m; ++j) {
            const DovelaJanbu& d = r.dovelas[j];
            Fila& f = NuevaFila(t);
            if (j == 0) {
                f[0] = inicial      ? std::string("Inicial")
                       : it.directa ? std::string(ingles ? "Direct" : "Directa")
                                    : std::to_string(it.numero);
            }
            f[1] = FormatoEntero(d.numero);
            if (inicial) {
                f[2] = FormatoFixed(d.tanA);
                f[3] = FormatoFixed(d.b);
                f[4] = FormatoFixed(d.p);
                f[5] = FormatoFixed(d.u);
                f[6] = FormatoFixed(d.c);
                f[7] = FormatoFixed(d.tanPhi);
                f[8] = FormatoFixed(d.cargaFaja);
            } else {
                f[2] = valor(it.Eprev, j);
                f[3] = valor(it.dEdx, j);
                f[4] = FormatoFixed(d.tanAt);
                f[5] = FormatoFixed(d.ht);
                f[6] = FormatoFixed(d.zQ);
                f[7] = valor(it.dQdx, j);
                f[8] = valor(it.T, j);
                f[9] = valor(it.dT, j);
                f[10] = valor(it.t, j);
            }
            f[11] = valor(it.B, j);
            f[12] = valor(it.Ap, j);
            f[13] = valor(it.n, j);
            f[14] = valor(it.A, j);
            f[15] = valor(it.dE, j);
            f[16] = valor(it.E, j);
        }
        Fila& sumas = NuevaFila(t);
        sumas[1] = ingles ? "SUM" : "SUMAS";
        if (!inicial) {
            sumas[8] = FormatoFixed(it.sumaDT);
        }
        sumas[11] = FormatoFixed(it.sumaB);
        sumas[12] = FormatoFixed(it.sumaAp);
        sumas[14] = FormatoFixed(it.sumaA);
        sumas[15] = FormatoFixed(it.sumaDE);
        Fila& factor = NuevaFila(t);
        factor[4] = "FS = ";
        factor[5] = FormatoFixed(it.sumaA);
        factor[6] = "= " + FormatoFS(it.F);
        Fila& denominador = NuevaFila(t);
        denominador[5] = FormatoFixed(it.sumaB);
        NuevaFila(t);
    };

    // The passes of the iteration are the blocks other than the initial pass and the direct
    // solution. A printed table of a long run keeps the first and the last ones.
    const auto esPasada = [](const IteracionJanbu& it) { return !it.directa && it.numero != 0; };
    const auto pasadas =
        static_cast<int>(std::count_if(r.iteraciones.begin(), r.iteraciones.end(), esPasada));
    const bool abreviar = forma == FormaTabla::Impresa && pasadas > kPasadasImpresasCompletas;
    const int ultimaOmitida = pasadas - kUltimasPasadasImpresas;
    int k = 0;
    for (const IteracionJanbu& it : r.iteraciones) {
        if (esPasada(it)) {
            ++k;
            if (abreviar && k > 1 && k <= ultimaOmitida) {
                if (k == 2) {
                    t.filasNota.push_back(t.filas());
                    NuevaFila(t)[0] = TextoPasadasOmitidas(ultimaOmitida - 1, ingles);
                    NuevaFila(t);
                }
                continue;
            }
        }
        bloque(it);
    }
    // A finished table does not end with the empty row that separates iterations.
    if (r.convergido() && !r.iteraciones.empty()) {
        t.celdas.pop_back();
    }
    AgregarAvisos(t, r.avisos, ingles);
    return t;
}

}  // namespace talud
