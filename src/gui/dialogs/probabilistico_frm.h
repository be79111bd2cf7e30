// The dialog of "Análisis Probabilístico...": the random variables as a table (variable,
// units, distribution, mean = the study's value, standard deviation or coefficient of variation,
// bounds, the c-phi correlation), the sampling, the number of samples, the seed and the surface.
#pragma once

#include <QDialog>

#include "base/mensajes.h"
#include "model/aleatorias.h"
#include "model/estudio.h"

class QTableWidget;
class QRadioButton;
class QSpinBox;
class QLineEdit;
class QPushButton;

namespace talud::gui {

class Avisos;

class FrmProbabilistico : public QDialog {
  public:
    // Column order of the table.
    enum Columna {
        kVariable, kUnidades, kDistribucion, kMedia, kDesviacion, kCV, kMinimo, kMaximo, kRho, kColumnas
    };

    FrmProbabilistico(const Estudio& e, Programa prog, bool ingles, Avisos& avisos, QWidget* padre = nullptr);

    // The data as the dialog holds them; false with `error` (naming the row) when a cell is wrong.
    // No rows is no random input at all, with the default settings.
    bool leer(DatosAleatorios& d, QString& error) const;
    [[nodiscard]] const DatosAleatorios& datos() const { return m_datos; }

    // Adds a row for a variable (for the table's "Agregar" button and for tests).
    void agregarFila(const VariableAleatoria& v, double rho = 0.0);
    [[nodiscard]] QTableWidget* tabla() const { return m_tabla; }

    void accept() override;

  private:
    void llenar(const DatosAleatorios& d);
    void mediaDeFila(int fila);
    void desviacionCambiada(int fila, int columna);

    const Estudio& m_estudio;
    bool m_ingles;
    Avisos& m_avisos;
    DatosAleatorios m_datos;
    bool m_llenando = false;
    QTableWidget* m_tabla = nullptr;
    QRadioButton* m_monteCarlo = nullptr;
    QRadioButton* m_hipercubo = nullptr;
    QSpinBox* m_muestras = nullptr;
    QLineEdit* m_semilla = nullptr;
    QRadioButton* m_actual = nullptr;
    QRadioButton* m_buscar = nullptr;
};

}  // namespace talud::gui
