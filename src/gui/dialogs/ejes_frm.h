// The axes dialog `EjesFrm`: start, total length and tick spacing of both axes.
#pragma once

#include <QDialog>

#include <array>

#include "model/estudio.h"

namespace talud::gui {

class Avisos;
class CampoNumero;

class EjesFrm : public QDialog {
    Q_OBJECT
public:
    // Edits `ejes` in place when accepted; `modificado` is set when a value changed.
    EjesFrm(Ejes& ejes, bool& modificado, bool ingles, Avisos& avisos, QWidget* padre);
    [[nodiscard]] CampoNumero* campo(int i) const { return m_txt[static_cast<std::size_t>(i)]; }

    void accept() override;

private:
    Ejes& m_ejes;
    bool& m_modificado;
    bool m_ingles;
    Avisos& m_avisos;
    std::array<CampoNumero*, 6> m_txt{};
};

}  // namespace talud::gui
