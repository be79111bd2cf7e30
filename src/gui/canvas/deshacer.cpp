// Snapshot history of the study.
#include "canvas/deshacer.h"

namespace talud::gui {

namespace {

// The study without the values that drawing derives (failure arc, layer start abscissas).
Estudio SinDerivados(const Estudio& e) {
    // MarkerRadius is cleared as well, so neither it nor the derived values can make two studies
    // differ.
    Estudio c = e;
    c.arco = {};
    for (CapaGeotextil& g : c.capasGeotextil) {
        g.X0 = 0.0F;
    }
    c.ejes.MarkerRadius = 0.0F;
    return c;
}

} // namespace

bool Historial::iguales(const Estudio& a, const Estudio& b) {
    return SinDerivados(a) == SinDerivados(b);
}

void Historial::reiniciar(const Estudio& e) {
    // One snapshot that is both the current step and the saved state.
    m_pasos.assign(1, e);
    m_actual = 0;
    m_grabado = 0;
}

bool Historial::registrar(const Estudio& e) {
    if (iguales(e, m_pasos[m_actual])) {
        return false;
    }
    // The redo steps after the current one go first; a saved index among them pointed at a
    // discarded snapshot, so it is forgotten.
    m_pasos.resize(m_actual + 1);
    if (m_grabado != kNinguno && m_grabado > m_actual) {
        m_grabado = kNinguno;
    }
    m_pasos.push_back(e);
    ++m_actual;
    // Past kMaxPasos the oldest snapshot goes and every index shifts down one; a saved index of 0
    // pointed at that snapshot and becomes kNinguno.
    if (m_pasos.size() > kMaxPasos) {
        m_pasos.erase(m_pasos.begin());
        --m_actual;
        if (m_grabado != kNinguno) {
            m_grabado = m_grabado == 0 ? kNinguno : m_grabado - 1;
        }
    }
    return true;
}

bool Historial::deshacer(Estudio& e) {
    if (!puedeDeshacer()) {
        return false;
    }
    --m_actual;
    e = m_pasos[m_actual];
    return true;
}

bool Historial::rehacer(Estudio& e) {
    if (!puedeRehacer()) {
        return false;
    }
    ++m_actual;
    e = m_pasos[m_actual];
    return true;
}

} // namespace talud::gui
