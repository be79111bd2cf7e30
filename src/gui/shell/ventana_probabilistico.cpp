// The command "Análisis Probabilístico..." of the main window: the dialog of the random input
// (kept with the study, one step of undo), the run on a worker thread behind a progress dialog
// (Esc or Stop keeps the samples done), and the results window.
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <thread>

#include "analysis/probabilistico.h"
#include "dialogs/probabilistico_frm.h"
#include "output/frm_probabilistico.h"
#include "shell/avisos.h"
#include "shell/textos.h"
#include "shell/ventana_principal.h"

namespace talud::gui {

namespace {

ResultadoProbabilistico ejecutar(const Estudio& e, Programa prog, OpcionesProbabilistico op, bool ingles,
                                 QWidget* padre) {
    std::atomic<long> hechos{0};
    std::atomic<long> total{1};
    std::atomic<bool> parar{false};
    std::atomic<bool> listo{false};
    op.alAvanzar = [&](long h, long t) {
        hechos = h;
        total = std::max(1L, t);
        return !parar.load();
    };
    ResultadoProbabilistico r;
    const Estudio copia = e;
    std::thread hilo([&] {
        r = AnalisisProbabilistico(copia, prog, op);
        listo = true;
    });
    QProgressDialog progreso(Tx(ingles, "Calculando las muestras...", "Computing the samples..."),
                             Tx(ingles, "Detener", "Stop"), 0, 1000, padre);
    progreso.setObjectName(QStringLiteral("ProgresoProbabilistico"));
    progreso.setWindowTitle(Tx(ingles, "Análisis Probabilístico", "Probabilistic Analysis"));
    progreso.setWindowModality(Qt::WindowModal);
    progreso.setMinimumDuration(300);
    QObject::connect(&progreso, &QProgressDialog::canceled, [&] { parar = true; });
    QEventLoop bucle;
    QTimer reloj;
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        if (listo.load()) {
            bucle.quit();
            return;
        }
        progreso.setValue(static_cast<int>(std::min(999L, 1000L * hechos.load() / total.load())));
    });
    reloj.start(20);
    if (!listo.load()) {
        bucle.exec();
    }
    reloj.stop();
    hilo.join();
    progreso.setValue(1000);
    return r;
}

}  // namespace

void VentanaPrincipal::Probabilistico() {
    if (m_calculando) {
        return;
    }
    FrmProbabilistico dlg(m_estudio, m_prog, m_ingles, *m_avisos, this);
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    // The random input is part of the study: saved in its companion file, one step of undo.
    if (!(dlg.datos() == m_estudio.aleatorias)) {
        m_estudio.aleatorias = dlg.datos();
        cambioEstudio();
    }
    OpcionesProbabilistico op;
    op.epsilon = m_pref.epsilon;
    op.ingles = m_ingles;
    op.busqueda.epsilon = m_pref.epsilon;
    m_calculando = true;
    ResultadoProbabilistico r = ejecutar(m_estudio, m_prog, op, m_ingles, this);
    m_calculando = false;
    if (!r.error.empty()) {
        m_avisos->informar(Q(r.error), Icono::Advertencia, true);
        return;
    }
    if (r.estadoDeterministico == Estado::FaltanDatos) {
        mostrarMensajeCalculo(r.mensaje, r.nombre);
        return;
    }
    FrmResultadoProbabilistico ventana(m_estudio, std::move(r), m_ingles, *m_avisos, this);
    ventana.exec();
}

}  // namespace talud::gui
