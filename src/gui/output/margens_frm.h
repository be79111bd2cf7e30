// `MargensFrm`: the print margins left, right, top and bottom [cm].
#pragma once

#include <QDialog>

#include <array>

namespace talud::gui {

class CampoNumero;

class MargensFrm : public QDialog {
    Q_OBJECT
public:
    MargensFrm(std::array<float, 4>& margenes, bool ingles, QWidget* padre);
    void accept() override;

private:
    std::array<float, 4>& m_margenes;
    std::array<CampoNumero*, 4> m_campos{};
};

}  // namespace talud::gui
