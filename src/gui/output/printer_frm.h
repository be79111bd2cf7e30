// `PrinterFrm`, the print dialog: the saved surfaces to print, the printer set-up, the surface
// thickness and the three parts with the highlight box.
#pragma once

#include <QDialog>

#include "base/mensajes.h"
#include "model/estudio.h"
#include "output/informe.h"

class QCheckBox;
class QListWidget;
class QPrinter;
class QSpinBox;

namespace talud::gui {

class PrinterFrm : public QDialog {
    Q_OBJECT
public:
    // `grosor` is the ground-line thickness of the settings (1 to 5).
    PrinterFrm(const Estudio& e, Programa prog, QPrinter& impresora, int grosor, bool ingles,
               QWidget* padre);

    void accept() override;

    // After "Aceptar": the choices, and whether printing goes ahead.
    [[nodiscard]] const EleccionImpresion& eleccion() const { return m_eleccion; }
    [[nodiscard]] bool imprimir() const { return m_imprimir; }

    // Opens the printer set-up dialog ("&Impresora").
    void configurarImpresora();

private:
    void graficoCambiado(bool marcado);

    QPrinter& m_impresora;
    bool m_ingles;
    QListWidget* m_lista;
    QSpinBox* m_grosor;
    QCheckBox* m_datos;
    QCheckBox* m_grafico;
    QCheckBox* m_tabla;
    QCheckBox* m_resaltar;
    EleccionImpresion m_eleccion;
    bool m_imprimir = false;
};

}  // namespace talud::gui
