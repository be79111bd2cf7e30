// The main window of both programs: menus, drawing area, status line, the study's life cycle,
// the settings, and the factor-of-safety command with its panel.
#pragma once

#include <QMainWindow>

#include <array>
#include <memory>

#include "canvas/deshacer.h"
#include "canvas/escena.h"
#include "canvas/herramientas.h"
#include "analysis/metodos.h"
#include "model/estudio.h"
#include "model/preferencias.h"
#include "output/informe.h"
#include "shell/enlaces.h"
#include "shell/skins.h"

class QAction;
class QMenu;
class QPrinter;

namespace talud::gui {

class Avisos;
class Lienzo;
class LineaEstado;
class ToolBox;
class SelectorPistas;

class VentanaPrincipal : public QMainWindow, private AnfitrionEdicion {
    Q_OBJECT
public:
    // `dirUsuario` holds the settings file; `avisos` answers the questions (null: real dialogs).
    VentanaPrincipal(Programa prog, bool ingles, const QString& dirUsuario,
                     std::unique_ptr<Avisos> avisos = {}, QWidget* padre = nullptr);
    ~VentanaPrincipal() override;

    // Commands of the menus.
    void Nuevo();
    bool Abrir(const QString& ruta = {});
    bool Grabar();
    bool GrabarComo();
    void Titulos();
    void Ejes();
    void AjusteCoordenadas();
    void CierreIteraciones();
    void Fuente();
    void InvertirHorizontalmente();
    void FactorSeguridad();
    // `mnuEditarTabla` (Ctrl+T): the coordinate table of the entity of editing tool `herramienta`.
    void AbrirTabla(int herramienta);
    // `mnuTablaPropiedades`: the soil properties of every layer in one table.
    void TablaPropiedades();
    // `mnuTablaCalculo` (Ctrl+B): the calculation table of the current failure surface.
    void MostrarTablaCalculo();
    void BuscarSuperficieCritica();
    void Probabilistico();  // "Análisis Probabilístico..."
    // "&Método": the method of "Factor de Seguridad" and of the calculation table, kept in the
    // settings (ventana_metodo.cpp).
    void ElegirMetodo(Metodo m);
    [[nodiscard]] Metodo metodo() const { return m_metodo; }
    void CopiarDibujo();
    void AcercaDe();
    // Output commands (output/comandos_salida.cpp): "&Imprimir", "E&xportar DXF" and the margins.
    void Imprimir();
    // "Informe &completo": the full report of every saved surface, on a printer or to a PDF file.
    void InformeCompleto();
    void ExportarDXF();
    void ImportarDXF();
    void Margenes();
    // The printer of the print commands, kept for the run (follows the system's default).
    [[nodiscard]] QPrinter& impresora();
    // What every printed output takes from the window: program, language, user, study file,
    // preferences, drawing options, method.
    [[nodiscard]] ContextoImpresion contextoImpresion() const;
    // The PDF file to print to, asked for under `titulo` with `sugerido` offered; ".pdf" added
    // when it has no suffix; empty when the user cancels.
    QString archivoPdf(const QString& titulo, const QString& sugerido);
    // Data commands of the menu "&Editar" (ventana_datos.cpp).
    void AnchoDovela();
    void AceleracionHorizontal();
    void CotaEmbalse();
    void TipoGeotextil();
    void Propiedades(int capa);
    // Help menu and colour schemes.
    void Skins();
    void MostrarPistas();
    void AyudaContenido();
    void ComandosTeclado();
    void Tutor();
    void IrWeb();
    void EnviarCorreo();
    // The first activation: the tip of the day when "Mostrar Pistas" is on.
    void PrimeraActivacion();
    // `VerificarSentido`: warns about the first line drawn right to left; true when none is.
    bool VerificarSentido();
    // Opens the project named on the command line when it ends in ".KSL" (any case).
    bool AbrirLineaComandos(const QString& argumento);
    // Writes the settings file; false (after telling the user) when it cannot be written.
    bool GrabarPreferencias();
    // Undo and redo of the study's changes.
    void Deshacer();
    void Rehacer();

    [[nodiscard]] Editor* editor() const { return m_editor; }
    [[nodiscard]] ToolBox* paleta() const { return m_paleta; }
    [[nodiscard]] const Historial& historial() const { return m_historial; }

    [[nodiscard]] Estudio& estudio() { return m_estudio; }
    [[nodiscard]] const Preferencias& preferencias() const { return m_pref; }
    [[nodiscard]] bool Modificado() const { return m_modificado; }
    [[nodiscard]] QString RutaEstudio() const { return m_rutaEstudio; }
    [[nodiscard]] QString archivoEstudio() const { return m_archivo; }
    [[nodiscard]] Lienzo* lienzo() const { return m_lienzo; }
    [[nodiscard]] LineaEstado* lineaEstado() const { return m_estado; }
    [[nodiscard]] int herramienta() const { return m_edicion.herramienta; }
    [[nodiscard]] float F() const { return m_F; }
    [[nodiscard]] QString archivoPreferencias() const;
    [[nodiscard]] const OpcionesDibujo& opcionesDibujo() const { return m_opciones; }
    [[nodiscard]] bool calculando() const { return m_calculando; }
    // The colour scheme in use: drawing colours and palette colours.
    [[nodiscard]] const Esquema& esquema() const { return m_esquema; }
    [[nodiscard]] SelectorPistas& pistas() { return *m_pistas; }
    [[nodiscard]] const Enlaces& enlaces() const { return m_enlaces; }

signals:
    // A new colour scheme is in use (the palette repaints its buttons).
    void esquemaCambiado();

protected:
    void closeEvent(QCloseEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    // Installed on the application: while a calculation runs every key but Esc is ignored;
    // otherwise the keys aimed at the window's controls come to the window first.
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    // The editing tools' view of the window.
    ContextoDialogo contextoDialogo() override;
    QString directorioUsuario() const override { return m_dirUsuario; }
    void marcarModificado() override;
    void cambioEstudio(bool marcar = true) override;
    void ejecutarFactorSeguridad() override { FactorSeguridad(); }
    bool verificarSentido() override { return VerificarSentido(); }
    void ocultarPanelFS() override { ocultarPanel(); }
    bool panelFSVisible() const override;
    void mostrarEstado() override;
    void herramientaElegida(int h) override;
    void interfacesCambiadas() override;
    // Undo (`atras`) or redo one step of the history, and show the study it leaves.
    void pasoHistorial(bool atras);
    void crearMenusEdicion(QMenu* editar, QMenu* herr, QMenu* ver);
    // A key event aimed at `w`, a control of this window (or the window itself); true when it
    // was dealt with here: a key aimed at a control goes to the window instead, except while the
    // user walks the menu bar with the keyboard.
    bool teclaEnVentana(QWidget* w, QKeyEvent* k);
    // After a menu of the bar closed: the bar gives the keyboard back to the window.
    void soltarBarraMenus();
    void trasComando() { cambioEstudio(); }
    void despuesDeCargar();

    QAction* accion(QMenu* menu, const char* nombre, const char* es, const char* en,
                    const QKeySequence& atajo = {});
    void crearMenus();
    void crearMenusDatos(QMenu* editar);
    void reconstruirRecientes();
    void agregarReciente(const QString& ruta);
    bool preguntarGrabar();
    void ponerTitulo();
    void redibujar();
    void aplicarPreferencias();
    void setHerramienta(int h);
    void ocultarPanel();
    // "Sin solución admisible" with its reason.
    void mostrarNoAdmisible(float F, const Comprobacion& c);
    void mostrarMensajeCalculo(Mensaje m, const std::string& nombre);
    bool grabarEn(const QString& archivo);
    QString resolverArchivo(const QString& ruta) const;
    void crearMenuAyuda(QMenu* ayuda);
    void crearMenuMetodo(QMenuBar* barra);
    void leerEsquema();

    Programa m_prog;
    bool m_ingles;
    QString m_dirUsuario;
    std::unique_ptr<Avisos> m_avisos;
    Estudio m_estudio;
    Preferencias m_pref;
    OpcionesDibujo m_opciones;
    EstadoEdicion m_edicion;
    bool m_modificado = false;
    QString m_rutaEstudio;  // path without extension, as shown
    QString m_archivo;      // the file itself, extension included
    float m_F = 1.0F;
    bool m_calculando = false;
    bool m_teclasBloqueadas = false;  // the factor or the table is being computed: only Esc counts
    bool m_recienCalculado = false;

    Lienzo* m_lienzo = nullptr;
    LineaEstado* m_estado = nullptr;
    QMenu* m_menuArchivo = nullptr;
    QAction* m_sepRecientes = nullptr;
    std::array<QAction*, kMaxRecientes> m_recientes{};
    std::vector<QAction*> m_ver;
    QAction* m_cuadricula = nullptr;
    QAction* m_dovelas = nullptr;
    QAction* m_imprimirColor = nullptr;
    std::unique_ptr<QPrinter> m_impresora;
    QString m_rutaDxf;  // the last DXF path, without extension
    Editor* m_editor = nullptr;
    ToolBox* m_paleta = nullptr;
    Historial m_historial;
    QMenu* m_menuInterfaces = nullptr;
    QAction* m_verTools = nullptr;
    QAction* m_deshacer = nullptr;
    QAction* m_rehacer = nullptr;
    QMenu* m_menuProps = nullptr;
    Esquema m_esquema;
    std::unique_ptr<SelectorPistas> m_pistas;
    Enlaces m_enlaces;
    bool m_activado = false;
    bool m_soloAlt = false;      // Alt is down and no other key has been pressed with it
    bool m_menuTeclado = false;  // the menu bar holds the keyboard by the user's will (Alt alone)
    Metodo m_metodo = Metodo::Propio;
    std::vector<std::pair<Metodo, QAction*>> m_accionesMetodo;
};

}  // namespace talud::gui
