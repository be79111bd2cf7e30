// The soil-properties dialog `PropsFrm` of one layer: unit weight, cohesion, friction angle.
#pragma once

#include <array>

#include "dialogs/dialogo_datos_base.h"

namespace talud::gui {

class PropsFrm : public DialogoDatos {
    Q_OBJECT
public:
    // `valores` holds gamma [T/m3], c [T/m2] and phi [degrees]: shown when the dialog opens,
    // the values read when it is accepted.
    PropsFrm(const QString& titulo, std::array<float, 3>& valores, bool ingles, Avisos& avisos,
             QWidget* padre);
    void accept() override;

private:
    std::array<float, 3>& m_valores;
};

}  // namespace talud::gui
