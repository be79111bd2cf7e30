// `FrmTabla`: the modal table editor of the coordinate tables and of the soil-property table.
// The window shows one page of rows of a `DefinicionTabla`, with a cell editor over the
// current cell, navigation and editing modes and the keys of a spreadsheet.
#pragma once

#include <QDialog>

#include "tablas/definicion_tabla.h"

class QLineEdit;
class QScrollBar;
class QTableWidget;

namespace talud::gui {

class Avisos;

class FrmTabla : public QDialog {
    Q_OBJECT
public:
    FrmTabla(DefinicionTabla& d, Avisos& avisos, bool ingles, QWidget* padre = nullptr);

    // The current cell (0-based rows of the table: row 0 holds the headings) and the first data
    // row shown.
    [[nodiscard]] int filaActual() const { return m_fila; }
    [[nodiscard]] int columnaActual() const { return m_col; }
    [[nodiscard]] int filaSuperior() const { return m_superior; }
    [[nodiscard]] bool modoEdicion() const { return m_edicion; }
    [[nodiscard]] QLineEdit* editor() const { return m_editor; }
    [[nodiscard]] QTableWidget* grilla() const { return m_grilla; }
    [[nodiscard]] QScrollBar* barra() const { return m_barra; }
    // Data rows shown at once (the visible rows without the heading).
    [[nodiscard]] int filasPagina() const;

    void done(int r) override;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void mostrar();                 // fills the visible cells from the table
    void colocarEditor();           // the editor over the current cell, with its text
    void confirmar();               // commits the editor's text into the cell
    void irA(int fila, int col, bool seleccionar = true);
    void desplazar(int superior);   // first data row shown, clamped
    [[nodiscard]] int superiorMaximo() const;
    [[nodiscard]] int ultimaVisible() const;
    bool teclaNavegacion(int tecla, Qt::KeyboardModifiers mod);
    void buscar(bool preguntar);
    bool preguntarCierre();  // true when the window may close

    DefinicionTabla& m_d;
    Avisos& m_avisos;
    bool m_ingles;
    QTableWidget* m_grilla = nullptr;
    QScrollBar* m_barra = nullptr;
    QLineEdit* m_editor = nullptr;
    int m_superior = 1;
    int m_fila = 1;
    int m_col = 1;
    bool m_edicion = false;
    QString m_buscado;
};

// `MostrarTabla`: shows the table modally; on return the cells hold the edited strings and
// `Aceptada` tells whether to apply them.
void MostrarTabla(DefinicionTabla& d, Avisos& avisos, bool ingles, QWidget* padre);

}  // namespace talud::gui
