// The small modal dialogs of the main window: coordinate snapping `PrecisionFrm`, iteration
// closing `FrmEpsilon` and the project titles `FrmTitus`.
#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "base/mensajes.h"
#include "model/preferencias.h"

class QCheckBox;
class QDialog;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QString;
class QWidget;

namespace talud::gui {

// The "&Aceptar" (default) and "&Cancelar" buttons of a modal dialog, wired to accept and reject.
QDialogButtonBox* BotonesAceptarCancelar(QDialog* d, bool ingles);

// The bold line at the top of a data dialog saying whether it inserts or modifies ("lblModo").
QLabel* EtiquetaModo(const QString& texto, QWidget* padre);

class Avisos;
class CampoNumero;

class PrecisionFrm : public QDialog {
    Q_OBJECT
public:
    PrecisionFrm(Preferencias& pref, Programa prog, bool ingles, QWidget* padre);
    void accept() override;

private:
    Preferencias& m_pref;
    QCheckBox* m_ajustar;
    CampoNumero* m_x;
    CampoNumero* m_y;
};

class FrmEpsilon : public QDialog {
    Q_OBJECT
public:
    FrmEpsilon(Preferencias& pref, bool ingles, Avisos& avisos, QWidget* padre);
    void accept() override;

private:
    Preferencias& m_pref;
    bool m_ingles;
    Avisos& m_avisos;
    CampoNumero* m_texto;
};

class FrmTitus : public QDialog {
    Q_OBJECT
public:
    FrmTitus(std::array<std::string, 3>& titulos, bool& modificado, bool ingles, QWidget* padre);
    void accept() override;

private:
    std::array<std::string, 3>& m_titulos;
    bool& m_modificado;
    std::array<QLineEdit*, 3> m_lineas{};
};

}  // namespace talud::gui
