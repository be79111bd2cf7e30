// The coordinate entry dialogs: an absolute point `FrmXY`, offsets by components `FrmDelta`,
// by one component and an angle `FrmAngular` or by a slope ratio `FrmPendiente`, and the text
// note dialog `FrmTexto`.
#pragma once

#include <QDialog>

#include <array>

#include "model/estudio.h"

class QLabel;
class QLineEdit;

namespace talud::gui {

class Avisos;
class CampoNumero;

// What the four coordinate dialogs ask for.
enum class TipoCoordenada { Absoluta, Delta, Angular, Pendiente };

// One of the four coordinate dialogs. `referencia` is shown by `FrmXY`; when accepted it holds
// the typed point (`FrmXY`) or the offset (dX, dY) of the other three. `modo` 0 inserts a point,
// 1 modifies the selected one.
class FrmCoordenadas : public QDialog {
    Q_OBJECT
  public:
    FrmCoordenadas(TipoCoordenada tipo, Punto& referencia, int modo, bool ingles, Avisos& avisos,
                   QWidget* padre);
    [[nodiscard]] CampoNumero* campo(int i) const { return m_txt[static_cast<std::size_t>(i)]; }
    [[nodiscard]] bool aceptado() const { return m_aceptado; }

    void accept() override;

  private:
    TipoCoordenada m_tipo;
    Punto& m_ref;
    bool m_ingles;
    Avisos& m_avisos;
    bool m_aceptado = false;
    std::array<CampoNumero*, 3> m_txt{};
};

// The offset of `FrmAngular`: α in degrees. False with the Spanish-only message to show in
// `mensaje` when dX and dY are both 0, or dX is 0 and α is 0.
bool DesplazamientoAngular(double dX, double dY, double alfaGrados, Punto& d, QString& mensaje);
// The offset of `FrmPendiente`: m horizontal per unit of height; false when m is 0.
bool DesplazamientoPendiente(double b, double h, double m, Punto& d);

// `FrmTexto`: the text note `indice` (1-based) of the study, created (`modo` 0) or edited.
class FrmTexto : public QDialog {
    Q_OBJECT
  public:
    FrmTexto(Texto& texto, int modo, bool ingles, Avisos& avisos, QWidget* padre);
    [[nodiscard]] QLineEdit* textoCampo() const { return m_texto; }
    [[nodiscard]] CampoNumero* campo(int i) const { return m_txt[static_cast<std::size_t>(i)]; }

    void accept() override;

  private:
    Texto& m_t;
    bool m_ingles;
    Avisos& m_avisos;
    QLineEdit* m_texto;
    std::array<CampoNumero*, 2> m_txt{};
};

} // namespace talud::gui
