// The command "Análisis Probabilístico..." of the main window: the dialog of the random input
// (kept with the study, one step of undo), the run on a worker thread behind a progress dialog
// (Esc or Stop keeps the samples done), and the results window.
#include "analysis/probabilistico.h"
#include "dialogs/probabilistico_frm.h"
#include "output/frm_probabilistico.h"
#include "shell/avisos.h"
#include "shell/progreso.h"
#include "shell/textos.h"
#include "shell/ventana_principal.h"

namespace talud::gui {

namespace {

ResultadoProbabilistico ejecutar(const Estudio& e, Programa prog, const OpcionesProbabilistico& op, bool ingles,
                                 QWidget* padre) {
    ResultadoProbabilistico r;
    const Estudio copia = e;
    const TextosProgreso t{Tx(ingles, "Calculando las muestras...", "Computing the samples..."),
                           Tx(ingles, "Análisis Probabilístico", "Probabilistic Analysis"),
                           QStringLiteral("ProgresoProbabilistico"), 300};
    EjecutarConProgreso(t, ingles, padre, [&](const AlAvanzar& alAvanzar) {
        OpcionesProbabilistico o = op;
        o.alAvanzar = alAvanzar;
        r = AnalisisProbabilistico(copia, prog, o);
    });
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
    // No random variable left: the random input is dropped, and there is nothing to run.
    if (m_estudio.aleatorias.variables.empty()) {
        return;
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
