// The dialog of "Importar DXF": the layers of the drawing with their lines, points and a preview,
// the role of each (ground, water table, interface with its order and soil name, failure
// polyline in janbu, ignored), the drawing's unit, an offset, the tolerance, the simplification
// of long lines and whether the section makes a new study or replaces the current lines.
#pragma once

#include <QDialog>

#include <vector>

#include "base/mensajes.h"
#include "model/importar_dxf.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace talud::gui {

class ImportarDxfDlg : public QDialog {
    Q_OBJECT
  public:
    ImportarDxfDlg(const DibujoDxf& dibujo, Programa prog, bool ingles, bool hayLineas,
                   QWidget* padre);

    // After acceptance: the section checked against the study's rules and capacities, and
    // whether it replaces the current lines.
    [[nodiscard]] const SeccionImportada& seccion() const { return m_seccion; }
    [[nodiscard]] bool reemplazar() const;

    // The roles as the table shows them now, interfaces in their order.
    [[nodiscard]] std::vector<AsignacionCapa> roles() const;
    [[nodiscard]] OpcionesImportacionDxf opciones() const;

    void accept() override;

  private:
    void actualizarCapas();
    void rolCambiado(int fila);

    const DibujoDxf& m_dibujo;
    Programa m_prog;
    bool m_ingles;
    QTableWidget* m_tabla = nullptr;
    QComboBox* m_unidad = nullptr;
    QLineEdit* m_dx = nullptr;
    QLineEdit* m_dy = nullptr;
    QLineEdit* m_tolerancia = nullptr;
    QCheckBox* m_simplificar = nullptr;
    QRadioButton* m_nuevo = nullptr;
    QRadioButton* m_reemplazar = nullptr;
    QLabel* m_mensaje = nullptr;
    SeccionImportada m_seccion;
};

} // namespace talud::gui
