// Tips of the day: the tips file "PISTAS.DAT", the choice of the tip shown, and the window
// "Pista del Día".
#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QCheckBox;
class QLabel;

namespace talud::gui {

struct Pista {
    QString titulo;
    QString texto;
};

// Reads the tips file: pairs of lines (title, text), "|" standing for a line break, bytes in
// Windows-1252. A missing file gives no tips; a last title without its text is dropped.
std::vector<Pista> LeerPistas(const QString& archivo);

// The tip shown next: the first of a run chosen at random, each later one the next, wrapping.
class SelectorPistas {
public:
    explicit SelectorPistas(std::vector<Pista> pistas);
    [[nodiscard]] int cantidad() const { return static_cast<int>(m_pistas.size()); }
    // 1-based number of the tip shown last, 0 before the first.
    [[nodiscard]] int actual() const { return m_actual; }
    // Advances to the next tip (the random first one on the first call) and returns it; the
    // "file not found" tip when there are none.
    Pista Siguiente(bool ingles);
    // Goes back one tip, wrapping from the first to the last.
    Pista Anterior(bool ingles);
    // Fixes the first tip of the run (tests); `n` is 1-based.
    void setPrimera(int n) { m_primera = n; }

private:
    [[nodiscard]] Pista sinPistas(bool ingles) const;
    std::vector<Pista> m_pistas;
    int m_actual = 0;
    int m_primera = 0;
};

// The window "Pista del Día" / "Tip of the day".
class VentanaPistas : public QDialog {
    Q_OBJECT
public:
    // `mostrar` is the setting "Mostrar Pistas", changed by the check box.
    VentanaPistas(SelectorPistas& selector, bool& mostrar, bool ingles, QWidget* padre);
    [[nodiscard]] QString titulo() const;
    [[nodiscard]] QString texto() const;

private:
    void mostrar(const Pista& p);
    SelectorPistas& m_selector;
    bool m_ingles;
    QLabel* m_titulo = nullptr;
    QLabel* m_texto = nullptr;
    QCheckBox* m_mostrar = nullptr;
};

}  // namespace talud::gui
