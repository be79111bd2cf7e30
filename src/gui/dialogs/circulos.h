// The failure-surface dialogs: the circle through three points `Frm2Ptos`, the circle's first
// point `frmPrimerPto` and the deletion list of saved surfaces `Eliminar`.
#pragma once

#include <QDialog>

#include <array>
#include <functional>

#include "model/estudio.h"

class QListWidget;

namespace talud::gui {

class Avisos;
class CampoNumero;

// `Frm2Ptos`: A is the circle's first point; B and C are typed. When accepted, `b` and `c`
// hold them, all three different.
class Frm2Ptos : public QDialog {
    Q_OBJECT
  public:
    Frm2Ptos(Punto a, bool ingles, Avisos& avisos, QWidget* padre);
    [[nodiscard]] CampoNumero* campo(int i) const { return m_txt[static_cast<std::size_t>(i)]; }
    [[nodiscard]] Punto b() const { return m_b; }
    [[nodiscard]] Punto c() const { return m_c; }

    void accept() override;

  private:
    Punto m_a;
    Punto m_b;
    Punto m_c;
    bool m_ingles;
    Avisos& m_avisos;
    std::array<CampoNumero*, 4> m_txt{};
};

// `frmPrimerPto`: the ground point the circle passes through; `primer` is 1-based.
class FrmPrimerPto : public QDialog {
    Q_OBJECT
  public:
    FrmPrimerPto(const Polilinea& superficie, int primer, bool ingles, QWidget* padre);
    [[nodiscard]] int elegido() const;
    [[nodiscard]] QListWidget* lista() const { return m_lista; }

  private:
    QListWidget* m_lista;
};

// `Eliminar`: the saved surfaces by caption. `borrar(k)` asks and deletes saved surface k
// (1-based), returning true when it did; the list is then filled again.
class FrmEliminarSF : public QDialog {
    Q_OBJECT
  public:
    FrmEliminarSF(std::function<QStringList()> rotulos, std::function<bool(int)> borrar,
                  bool ingles, Avisos& avisos, QWidget* padre);
    [[nodiscard]] QListWidget* lista() const { return m_lista; }
    void eliminar();

  protected:
    void keyPressEvent(QKeyEvent* ev) override;

  private:
    void llenar();

    std::function<QStringList()> m_rotulos;
    std::function<bool(int)> m_borrar;
    Avisos& m_avisos;
    QListWidget* m_lista;
};

} // namespace talud::gui
