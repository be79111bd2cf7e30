// `frmCalculo`: the calculation table window of both programs, with its print and export tool
// buttons, their tips, the formula picture of `bishop`, and the grid operations `ExportarGrilla`
// and `CopiarTabla` on any grid.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QStringList>

#include <functional>
#include <optional>

#include "analysis/tabla.h"
#include "output/grilla.h"

class QKeyEvent;
class QLabel;
class QMouseEvent;
class QPrinter;
class QTableWidget;

namespace talud::gui {

class Avisos;

// What the window needs from the main window for printing and exporting.
struct ContextoCalculo {
    Programa prog = Programa::Bishop;
    Metodo metodo = Metodo::Propio;             // the table's method: the formula is Bishop's own
    bool ingles = false;
    QStringList titulo;                         // title block lines of the printout
    QString fuenteTitulo = QStringLiteral("Arial");
    ParametrosGrilla parametros;                // margins of the print settings
    QPrinter* impresora = nullptr;              // null: the default printer, or a print dialog
    QString rutaInicialExportacion;             // proposed when nothing was exported yet
    std::function<void(const QString&)> abrir;  // opens a written workbook; null: the desktop
    // What the print button prints when it is not the table shown: janbu's printed form of a
    // long run, which keeps only its first and last passes.
    std::optional<TablaCalculo> tablaImpresa;
};

// The picture of the simplified Bishop equation with its resisting term marked [1], drawn by
// the program.
QPixmap PictureFormulaBishop();

// `ExportarGrilla`: asks for the workbook, writes the export text file (through N + ".TXT" to
// "HOJACALC.TXT" beside it) and the workbook itself, and opens it. Messages in the program's
// language; false when nothing was written.
bool ExportarGrilla(const Grilla& g, const ContextoCalculo& c, Avisos& avisos, QWidget* padre);

// `CopiarTabla`: the selection (or the whole grid) as tab-separated text on the clipboard.
void CopiarTabla(const Grilla& g, int fila1, int fila2, int col1, int col2, Avisos& avisos);

class FrmCalculo : public QDialog {
    Q_OBJECT
public:
    FrmCalculo(const TablaCalculo& t, ContextoCalculo c, Avisos& avisos, QWidget* padre = nullptr);

    [[nodiscard]] const Grilla& grilla() const { return m_grilla; }
    [[nodiscard]] QTableWidget* gridCalculo() const { return m_tabla; }
    [[nodiscard]] QLabel* picFormula() const { return m_formula; }
    [[nodiscard]] QLabel* picTips() const { return m_tips; }
    [[nodiscard]] QLabel* imgTool(int i) const { return m_herr[i]; }
    [[nodiscard]] ContextoCalculo& contexto() { return m_c; }

    // Ctrl+P: asks, prints the whole table (or the printed form of the context) and ends the
    // job. Ctrl+X: exports. Ctrl+C: copies.
    void Imprimir();
    void Exportar();
    void Copiar();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void showEvent(QShowEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void mouseMoveEvent(QMouseEvent* ev) override;

private:
    void ajustar();
    static bool teclaVentana(const QKeyEvent* k);
    void pulsar(int i);
    void mostrarTip(int i);

    ContextoCalculo m_c;
    Avisos& m_avisos;
    Grilla m_grilla;
    std::optional<Grilla> m_grillaImpresa;  // the printed form, when it is not the grid shown
    QTableWidget* m_tabla = nullptr;
    QLabel* m_formula = nullptr;
    QLabel* m_tips = nullptr;
    QLabel* m_herr[2] = {nullptr, nullptr};
    QPixmap m_suelto[2];
    QPixmap m_pulsado[2];
    bool m_activado = false;
};

}  // namespace talud::gui
