// The results window of a probabilistic analysis: the figures as text and the plots (histogram,
// cumulative distribution, sensitivity and, with a search per sample, the spread of the critical
// surfaces), with copy and print.
#pragma once

#include <QDialog>

#include "analysis/probabilistico.h"
#include "model/estudio.h"

class QPrinter;
class QTabWidget;
class QPlainTextEdit;

namespace talud::gui {

class Avisos;

class FrmResultadoProbabilistico : public QDialog {
  public:
    FrmResultadoProbabilistico(const Estudio& e, ResultadoProbabilistico r, bool ingles, Avisos& avisos,
                               QWidget* padre = nullptr);

    // The text and the current plot to the clipboard.
    void copiar();
    // The text on the first page and one plot on each following page; false on failure.
    bool imprimir(QPrinter& impresora);
    void imprimirConDialogo();

    [[nodiscard]] QTabWidget* pestanas() const { return m_pestanas; }
    [[nodiscard]] const ResultadoProbabilistico& resultado() const { return m_r; }
    [[nodiscard]] QString texto() const;

  private:
    Estudio m_estudio;
    ResultadoProbabilistico m_r;
    bool m_ingles;
    Avisos& m_avisos;
    QTabWidget* m_pestanas = nullptr;
    QPlainTextEdit* m_texto = nullptr;
};

}  // namespace talud::gui
