// Undo and redo of the study: snapshots taken where the study becomes modified, and the place
// of the saved state among them so that the modified mark follows undo and redo.
#pragma once

#include <cstddef>
#include <vector>

#include "model/estudio.h"

namespace talud::gui {

class Historial {
  public:
    // Forgets every step; `e` is the state of a study just opened or created (and saved).
    void reiniciar(const Estudio& e);
    // Takes a snapshot when `e` differs from the current one in a stored value (not in the
    // values derived by drawing); true when it did.
    bool registrar(const Estudio& e);
    // Steps back or forward; false (and `e` unchanged) when there is nothing to undo or redo.
    bool deshacer(Estudio& e);
    bool rehacer(Estudio& e);
    // The current snapshot is the state on disk.
    void marcarGrabado() { m_grabado = m_actual; }
    // Nothing on disk matches any snapshot any more (a failed or unknown save state).
    void olvidarGrabado() { m_grabado = kNinguno; }

    [[nodiscard]] bool puedeDeshacer() const { return m_actual > 0; }
    [[nodiscard]] bool puedeRehacer() const { return m_actual + 1 < m_pasos.size(); }
    [[nodiscard]] bool enEstadoGrabado() const { return m_actual == m_grabado; }
    [[nodiscard]] std::size_t pasos() const { return m_pasos.size(); }

    // Equality of the stored values of two studies.
    static bool iguales(const Estudio& a, const Estudio& b);

  private:
    static constexpr std::size_t kNinguno = static_cast<std::size_t>(-1);
    static constexpr std::size_t kMaxPasos = 200; // each step is at most a few hundred kB

    std::vector<Estudio> m_pasos{Estudio{}};
    std::size_t m_actual = 0;
    std::size_t m_grabado = 0;
};

} // namespace talud::gui
