// The reservoir dialog `Embalse`: water level (0 = no reservoir) and fluid unit weight.
#pragma once

#include <array>

#include "dialogs/dialogo_datos_base.h"

namespace talud::gui {

class Embalse : public DialogoDatos {
    Q_OBJECT
public:
    // `valores`: level [m] (>= 0) and unit weight [T/m3] (> 0).
    Embalse(std::array<float, 2>& valores, bool ingles, Avisos& avisos, QWidget* padre);
    void accept() override;

private:
    std::array<float, 2>& m_valores;
};

}  // namespace talud::gui
