// What the data dialogs share: number fields that read back exactly what they showed when left
// untouched, the refusal of a field, the buttons, and the small explanatory figure.
#pragma once

#include <QDialog>
#include <QWidget>

#include <vector>

#include "shell/avisos.h"

class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QPushButton;

namespace talud::gui {

class CampoNumero;

// The largest magnitude a typed number may have: far beyond any slope, loads or strength, and
// small enough that sums and products of the study's values stay finite in single precision.
inline constexpr float kMayorNumero = 1e9F;

// True for a finite number within +-kMayorNumero.
bool NumeroAdmisible(float v);

// A number read from a typed text: true with a finite value within +-kMayorNumero, false when
// the number is larger. Text that is not a number reads as 0; negative zero reads as 0.
bool LeerCampoNumero(const QString& texto, float& valor);

// The message of a typed number too large for the study.
QString TextoFueraDeRango(bool ingles);

// The explanatory figures of the data dialogs, drawn by the program.
class Figura : public QWidget {
    Q_OBJECT
public:
    enum class Tipo { CargaVertical, CargaHorizontal, CargaDistribuida, Geotextil, Embalse, Suelo };
    Figura(Tipo t, QWidget* padre);
    [[nodiscard]] Tipo tipo() const { return m_tipo; }
    [[nodiscard]] QSize sizeHint() const override { return {130, 110}; }

protected:
    void paintEvent(QPaintEvent* ev) override;

private:
    Tipo m_tipo;
};

class DialogoDatos : public QDialog {
    Q_OBJECT
public:
    DialogoDatos(const char* nombre, bool ingles, Avisos& avisos, QWidget* padre);

    [[nodiscard]] CampoNumero* campo(int i) const {
        return m_campos[static_cast<std::size_t>(i)].campo;
    }
    [[nodiscard]] QPushButton* botonAceptar() const { return m_aceptar; }
    [[nodiscard]] QPushButton* botonCancelar() const { return m_cancelar; }
    // The help page of the dialog, kept as the property "contextoAyuda" for the help window.
    void setContextoAyuda(int contexto) { setProperty("contextoAyuda", contexto); }

protected:
    // Adds a labelled number field at `fila` of `g` showing `texto`; `valor` is what the field
    // reads back while its text is left as shown.
    CampoNumero* agregarCampo(QGridLayout* g, int fila, const QString& etiqueta,
                              const char* nombre, float valor, const QString& texto);
    // Reads field i; when it is out of range the field is refused (message, text selected,
    // focus) and false is returned.
    bool leer(int i, float& v);
    // Refuses the value of field i with a message; the typed text stays, selected.
    void rechazar(int i, const QString& texto, Icono icono, const QString& titulo);
    // "&Aceptar" and "&Cancelar" (the default and cancel buttons).
    QDialogButtonBox* botones();
    // Fixed size, centred, first field focused.
    void terminar();

    bool m_ingles;
    Avisos& m_avisos;

private:
    struct Campo {
        CampoNumero* campo;
        QString mostrado;
        float valor;
    };
    std::vector<Campo> m_campos;
    QPushButton* m_aceptar = nullptr;
    QPushButton* m_cancelar = nullptr;
};

}  // namespace talud::gui
