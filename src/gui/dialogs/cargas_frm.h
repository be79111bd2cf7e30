// The item dialogs of the loads and reinforcement layers: the point load `FrmP` (vertical or
// horizontal), the strip load `FrmQ` and the geotextile layer `FrmG`. Each shows the values of
// its buffer and, when accepted, leaves the values read in it.
#pragma once

#include <array>

#include "dialogs/dialogo_datos_base.h"

namespace talud::gui {

class FrmP : public DialogoDatos {
    Q_OBJECT
public:
    // `valores`: load [Ton], X [m], Y [m]. `horizontal` shows the horizontal-load figure.
    FrmP(std::array<float, 3>& valores, bool nuevo, bool horizontal, bool ingles, Avisos& avisos,
         QWidget* padre);
    void accept() override;

private:
    std::array<float, 3>& m_valores;
};

class FrmQ : public DialogoDatos {
    Q_OBJECT
public:
    // `valores`: q [Ton/m], X [m], Y [m], width [m] (> 0).
    FrmQ(std::array<float, 4>& valores, bool nuevo, bool ingles, Avisos& avisos, QWidget* padre);
    void accept() override;

private:
    std::array<float, 4>& m_valores;
};

class FrmG : public DialogoDatos {
    Q_OBJECT
public:
    // `valores`: elevation Y [m] (> 0) and length L [m] (> 0).
    FrmG(std::array<float, 2>& valores, bool nuevo, bool ingles, Avisos& avisos, QWidget* padre);
    void accept() override;

private:
    std::array<float, 2>& m_valores;
};

}  // namespace talud::gui
