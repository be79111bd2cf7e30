// The floating tool palette `ToolBox`: a 13-px title strip with its close box, then one cell
// per tool with the current tool shown pressed, and the tip box `picTip` with the cells' names.
#pragma once

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <vector>

#include "base/mensajes.h"

namespace talud::gui {

class ToolBox : public QWidget {
    Q_OBJECT
  public:
    ToolBox(Programa prog, bool ingles, QWidget* padre);

    // Number of tool cells (9, janbu 10) and the cell height c = (S - 18) / N, half to even.
    [[nodiscard]] int herramientas() const { return m_n; }
    [[nodiscard]] int altoCelda() const;
    // The cell under pixel row y (1..N), or 0 in the title strip or below the cells.
    [[nodiscard]] int celdaEn(int y) const;
    // The centre of cell `h`, in palette pixels.
    [[nodiscard]] QPoint centroCelda(int h) const;
    // `DibujarHerramientas`: shows tool `h` pressed.
    void DibujarHerramientas(int h);
    [[nodiscard]] int actual() const { return m_actual; }
    [[nodiscard]] QLabel* tip() const { return m_tip; }
    // The name of cell `h` in the tips (" Superficie ").
    [[nodiscard]] QString nombre(int h) const;
    // The palette's picture for tool `h` pressed.
    [[nodiscard]] QImage imagen(int h) const;
    // The pictures "TOOL" + n + ".BMP" of a colour scheme folder (n = 0..N, all of one size);
    // without a complete set the palette is drawn here.
    void setImagenes(std::vector<QImage> imagenes);
    [[nodiscard]] bool conImagenes() const { return !m_imagenes.empty(); }
    // The drawing whose axes box the palette keeps clear of while the user has not moved it (a
    // sibling in the same parent); the palette follows its size.
    void setDibujo(QWidget* dibujo);
    // Puts the palette at its place: 20 px from the top and the right edge of the parent, moved
    // right as far as needed not to cover the drawing's axes box; once moved by the user, where
    // the user left it, kept inside the parent.
    void colocar();

  signals:
    // A press on cell `h`; `enPadre` is the mouse in the parent's coordinates.
    void celdaPulsada(int h, QPoint enPadre);
    void cerrada();
    void movida();

  protected:
    void paintEvent(QPaintEvent* ev) override;
    void mousePressEvent(QMouseEvent* ev) override;
    void mouseMoveEvent(QMouseEvent* ev) override;
    void mouseReleaseEvent(QMouseEvent* ev) override;
    void leaveEvent(QEvent* ev) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

  private:
    void pintar(QPainter& p, int h) const;
    void pintarIcono(QPainter& p, int h, const QRect& r) const;

    Programa m_prog;
    bool m_ingles;
    int m_n;
    int m_actual = 0;
    bool m_arrastrando = false;
    bool m_colocada = false; // moved by the user: no longer follows the window's right edge
    QPoint m_agarre;
    QLabel* m_tip;
    QPointer<QWidget> m_dibujo;
    std::vector<QImage> m_imagenes; // the scheme's pictures, or empty
};

} // namespace talud::gui
