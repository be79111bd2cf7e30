// Full redraw of the persistent layer of a study at full capacity into a QImage, with the
// default view switches and with every label shown, and the overlay alone. Prints, after its
// table, the full redraw with every label against its target (one frame).
//
//   talud_gui_bench --redibujos N   N full redraws with every label after one that lays out the
//                                   labels, for instruction counts under callgrind:
//     valgrind --tool=callgrind --toggle-collect='*RedibujosMedidos*' \
//         talud_gui_bench --redibujos 10
//   talud_gui_bench --png FILE      that picture, to compare the drawing before and after a change
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "canvas/escena.h"
#include "model/preferencias.h"
#include "resumen_bench.h"

using namespace talud;
using namespace talud::gui;

namespace {

// 20 interfaces of 100 points, and every list at 100.
Estudio EstudioLleno() {
    Estudio e;
    e.Reiniciar();
    e.ejes = {0, 0, 200, 100, 10, 10, 1.1F};
    const auto linea = [](float base, float amplitud) {
        Polilinea l;
        for (int i = 0; i < kMaxPuntos; ++i) {
            const float x = 2.0F * static_cast<float>(i);
            l.agregar({x, base + amplitud * std::sin(static_cast<float>(i) / 7.0F)});
        }
        return l;
    };
    e.superficie = linea(80, 5);
    e.nivelFreatico = linea(60, 3);
    for (int k = 0; k < kMaxInterfaces; ++k) {
        e.agregarInterface("I" + std::to_string(k + 1));
        e.interfaces.back().linea = linea(55.0F - 2.5F * static_cast<float>(k), 1);
    }
    for (int i = 0; i < kMaxElementos; ++i) {
        const auto x = static_cast<float>(2 * i);
        e.cargasConcentradas.push_back({x, 85, 5});
        e.cargasDistribuidas.push_back({x, 85, 2, 1.5F});
        e.cargasHorizontales.push_back({x, 83, 1});
        e.capasGeotextil.push_back({40.0F + 0.3F * static_cast<float>(i), 20, 0});
        e.textos.push_back({x, 95, "Nota " + std::to_string(i)});
    }
    e.geotextil = {"Geomalla", 4};
    e.nivelEmbalse = 78;
    e.circulo = {100, 150, 10};
    return e;
}

OpcionesDibujo Opciones(Programa prog, bool etiquetas) {
    OpcionesDibujo op;
    op.prog = prog;
    op.ver = PreferenciasPorDefecto(prog).ver;
    if (etiquetas) {
        op.ver.assign(op.ver.size(), true);
    }
    op.fuente = QFont(QStringLiteral("Arial"), 8);
    return op;
}

void Redibujar(benchmark::State& state, Programa prog, bool etiquetas) {
    Estudio e = EstudioLleno();
    const OpcionesDibujo op = Opciones(prog, etiquetas);
    QImage img(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        Escena escena(p, QSizeF(img.size()), e, op);
        escena.DibujarTodo(0, 0);
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
}

void BM_RedibujoCompletoBishop(benchmark::State& s) { Redibujar(s, Programa::Bishop, false); }
void BM_RedibujoCompletoJanbu(benchmark::State& s) { Redibujar(s, Programa::Janbu, false); }
void BM_RedibujoCompletoTodasEtiquetas(benchmark::State& s) { Redibujar(s, Programa::Janbu, true); }

// What a mouse movement while dragging repaints: the cached layer and the overlay.
void BM_Superposicion(benchmark::State& state) {
    Estudio e = EstudioLleno();
    const OpcionesDibujo op = Opciones(Programa::Bishop, false);
    QImage capa(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    capa.fill(Qt::white);
    {
        QPainter p(&capa);
        Escena(p, QSizeF(capa.size()), e, op).DibujarTodo(herramienta::kInterface, 1);
    }
    QImage img(capa.size(), capa.format());
    EstadoEdicion ed;
    ed.herramienta = herramienta::kInterface;
    ed.interfaceActual = 1;
    ed.seleccionado = 50;
    for (auto _ : state) {
        QPainter p(&img);
        p.drawImage(0, 0, capa);
        Escena(p, QSizeF(img.size()), e, op).DibujarSeleccion(ed, nullptr);
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
}

// One step of a vertex drag on a study at full capacity: the cached persistent layer copied and
// the overlay of the interface tool drawn with the dragged vertex and its two neighbour lines.
// The persistent layer is not rebuilt while dragging.
void BM_PasoArrastre(benchmark::State& state, Programa prog, int h) {
    Estudio e = EstudioLleno();
    e.superficies[0].linea = e.interfaces[5].linea;
    const OpcionesDibujo op = Opciones(prog, false);
    QImage capa(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    capa.fill(Qt::white);
    {
        QPainter p(&capa);
        Escena(p, QSizeF(capa.size()), e, op).DibujarTodo(h, 1);
    }
    QImage img(capa.size(), capa.format());
    EstadoEdicion ed;
    ed.herramienta = h;
    ed.interfaceActual = 1;
    ed.seleccionado = 50;
    ed.arrastrando = true;
    int paso = 0;
    for (auto _ : state) {
        ed.puntoArrastre = {98.0F + 0.1F * static_cast<float>(paso % 40), 50.0F};
        ++paso;
        QPainter p(&img);
        p.drawImage(0, 0, capa);
        Escena(p, QSizeF(img.size()), e, op).DibujarSeleccion(ed, nullptr);
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
}

void BM_PasoArrastreInterface(benchmark::State& s) {
    BM_PasoArrastre(s, Programa::Bishop, herramienta::kInterface);
}
void BM_PasoArrastreSuperficie(benchmark::State& s) {
    BM_PasoArrastre(s, Programa::Bishop, herramienta::kSuperficie);
}
void BM_PasoArrastreFallaJanbu(benchmark::State& s) {
    BM_PasoArrastre(s, Programa::Janbu, herramienta::Falla(Programa::Janbu));
}

}  // namespace

BENCHMARK(BM_PasoArrastreInterface)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasoArrastreSuperficie)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasoArrastreFallaJanbu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedibujoCompletoBishop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedibujoCompletoJanbu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedibujoCompletoTodasEtiquetas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Superposicion)->Unit(benchmark::kMillisecond);

namespace {

// One full redraw with every label into `img`.
void RedibujoConEtiquetas(Estudio& e, const OpcionesDibujo& op, QImage& img) {
    img.fill(Qt::white);
    QPainter p(&img);
    Escena escena(p, QSizeF(img.size()), e, op);
    escena.DibujarTodo(0, 0);
}

// The redraws that callgrind counts (--toggle-collect), apart from the first one.
[[gnu::noinline]] void RedibujosMedidos(Estudio& e, const OpcionesDibujo& op, QImage& img, int n) {
    for (int i = 0; i < n; ++i) {
        RedibujoConEtiquetas(e, op, img);
    }
}

// --redibujos N and --png FILE; -1 when neither is given.
int Medir(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        const bool redibujos = std::strcmp(argv[i], "--redibujos") == 0;
        const bool png = std::strcmp(argv[i], "--png") == 0;
        if (!redibujos && !png) {
            continue;
        }
        Estudio e = EstudioLleno();
        const OpcionesDibujo op = Opciones(Programa::Janbu, true);
        QImage img(1600, 1000, QImage::Format_ARGB32_Premultiplied);
        RedibujoConEtiquetas(e, op, img);
        if (png) {
            return img.save(QString::fromLocal8Bit(argv[i + 1])) ? 0 : 1;
        }
        RedibujosMedidos(e, op, img, std::max(0, std::atoi(argv[i + 1])));
        return 0;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (const int r = Medir(argc, argv); r >= 0) {
        return r;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    talud::bench::Resumen r;
    benchmark::RunSpecifiedBenchmarks(&r);
    std::printf("\nFigures (real time, this run):\n");
    r.tiempo("full redraw with every label at full capacity", "BM_RedibujoCompletoTodasEtiquetas",
             1e-3, "ms", 16);
    benchmark::Shutdown();
    return 0;
}
