// A text box that selects its whole content when it gets the focus, and the number reader of
// every dialog.
#pragma once

#include <QLineEdit>

class QDialog;

namespace talud::gui {

class CampoNumero : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* ev) override;
};

// `LeerNumero`: the numeric value of the text (point as decimal separator), else 0.
float LeerNumero(const QString& texto);

// `CentrarFormulario`: moves a dialog to the centre of its screen.
void CentrarFormulario(QDialog* d);

}  // namespace talud::gui
