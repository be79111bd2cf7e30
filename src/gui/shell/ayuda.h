// Help: the HTML pages shipped in the data folder ("ayuda/es", "ayuda/en"), one per help
// context number, the help window that shows them, and F1 on any window of the program.
#pragma once

#include <QDialog>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "analysis/metodos.h"

class QTextBrowser;
class QToolButton;

namespace talud::gui {

// The help context numbers of the windows.
namespace contexto {
inline constexpr int kContenido = 0;
inline constexpr int kPrincipal = 1;
inline constexpr int kEjes = 2;
inline constexpr int kDatosPunto = 4;  // coordinates, concentrated loads, soil properties
inline constexpr int kCargaDistribuida = 7;
inline constexpr int kGeotextil = 8;
inline constexpr int kTextos = 9;
inline constexpr int kTabla = 12;
inline constexpr int kTitulos = 13;  // project titles and first point
inline constexpr int kCalculo = 15;
inline constexpr int kImprimir = 19;
inline constexpr int kCierre = 21;
inline constexpr int kMargenes = 23;
inline constexpr int kEsquemas = 24;
inline constexpr int kPistas = 27;
inline constexpr int kComandos = 29;
inline constexpr int kAjuste = 30;
inline constexpr int kBusqueda = 40;  // critical-surface search
inline constexpr int kMetodos = 41;   // the method of the factor of safety
inline constexpr int kImportarDxf = 45;  // the import of a DXF drawing
inline constexpr int kProbabilistico = 46;  // probabilistic analysis
}  // namespace contexto

// Every help context number that has a page.
QList<int> ContextosAyuda();

// The page file of a context ("ventana_principal.html"); the contents page for an unknown one.
QString PaginaContexto(int contexto);

// The folder of the pages of a language; empty when the data folder has none.
QString DirectorioAyuda(bool ingles);

// The help context of a window: its property "HelpContextID" when set, else the number its
// object name carries in the program (`EjesFrm` 2, `FrmTabla` 12...), else that of its parent;
// the contents (0) for a window with none.
int ContextoVentana(const QWidget* w);

// The page of a window: its property "HelpPage" when set (a window whose content decides the
// page, as the calculation table of each method), else the page of its help context.
QString PaginaVentana(const QWidget* w);

// The page that explains a calculation table: Bishop's, janbu's, or the table of the other
// methods (ordinary, Spencer, Morgenstern-Price) of either program.
QString PaginaTablaCalculo(Programa prog, Metodo metodo);

// The help window: one page at a time, with back, forward and the contents.
class VentanaAyuda : public QDialog {
    Q_OBJECT
public:
    VentanaAyuda(bool ingles, QWidget* padre);
    // Shows the page of a context; a missing page shows the contents.
    void MostrarContexto(int contexto);
    // Shows a page file of the help folder ("tutor.html").
    void MostrarPagina(const QString& archivo);
    [[nodiscard]] QTextBrowser* navegador() const { return m_nav; }
    [[nodiscard]] bool ingles() const { return m_ingles; }
    // The page file shown.
    [[nodiscard]] QString paginaActual() const;

private:
    bool m_ingles;
    QString m_dir;
    QTextBrowser* m_nav = nullptr;
};

// Opens (or raises) the help window of the application at a context. The window is shared by
// every window of the program and lives until the program ends.
VentanaAyuda* AbrirAyuda(int contexto, bool ingles, QWidget* padre = nullptr);
VentanaAyuda* AbrirPaginaAyuda(const QString& archivo, bool ingles, QWidget* padre = nullptr);

// Installed on the application: F1 in any window opens the help page of the window in focus.
class FiltroAyuda : public QObject {
    Q_OBJECT
public:
    FiltroAyuda(bool ingles, QObject* padre);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    bool m_ingles;
};

}  // namespace talud::gui
