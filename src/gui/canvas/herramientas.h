// The editing tools of the drawing area: one small handler per tool reacting to presses,
// drags, releases, clicks and keys, and the editor that dispatches the drawing area's events to
// the current one, picks points, runs the key table, the coordinate commands, the context menu
// and the failure-surface commands.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "base/mensajes.h"
#include "canvas/escena.h"
#include "dialogs/coordenadas.h"
#include "dialogs/dialogos_datos.h"
#include "model/estudio.h"

class QKeyEvent;
class QMenu;
class QMouseEvent;

namespace talud::gui {

class Avisos;
class Editor;
class Lienzo;

// What the editor needs from the main window.
class AnfitrionEdicion {
  public:
    virtual ~AnfitrionEdicion() = default;
    [[nodiscard]] virtual ContextoDialogo contextoDialogo() = 0;
    [[nodiscard]] virtual QString directorioUsuario() const = 0;
    virtual void marcarModificado() = 0;
    // The study may have changed: the undo history and the title follow; with `marcar` false
    // the change does not count as unsaved (a recalled failure surface).
    virtual void cambioEstudio(bool marcar = true) = 0;
    virtual void ejecutarFactorSeguridad() = 0;
    virtual bool verificarSentido() = 0;
    virtual void ocultarPanelFS() = 0;
    [[nodiscard]] virtual bool panelFSVisible() const = 0;
    virtual void mostrarEstado() = 0;
    // The current tool changed: the palette picture follows.
    virtual void herramientaElegida(int h) = 0;
    // The interfaces changed in number or names: their menus follow.
    virtual void interfacesCambiadas() = 0;
};

// One tool: its entity's points for picking and selection, and its reaction to the events.
// Points and indices are 1-based as the user sees them.
class Herramienta {
  public:
    explicit Herramienta(Editor& ed) : m_ed(ed) {}
    virtual ~Herramienta() = default;
    Herramienta(const Herramienta&) = delete;
    Herramienta& operator=(const Herramienta&) = delete;

    // The entity: its number of points or items and point i.
    [[nodiscard]] virtual int cuenta() const = 0;
    [[nodiscard]] virtual Punto punto(int i) const = 0;
    // The polyline the tool edits vertex by vertex, or null.
    [[nodiscard]] virtual Polilinea* polilinea() { return nullptr; }
    // The selection when the tool is chosen.
    [[nodiscard]] virtual int seleccionInicial() const { return cuenta(); }

    // Mouse events on the drawing, `p` the snapped world point.
    virtual void pulsar(Punto p, int boton);
    virtual void arrastrar(Punto p);
    virtual void soltar(Punto p, int boton);
    // True when a double click with `boton` runs the factor-of-safety command.
    [[nodiscard]] virtual bool calculaConDobleClic(int /*boton*/) const { return false; }
    // A key of the key table the generic table does not handle; true when handled.
    virtual bool tecla(QKeyEvent* /*ev*/) { return false; }

    // The selected point or item takes `p` (drag release); false when nothing changed.
    virtual bool mover(int i, Punto p) = 0;
    // A click away from every point: a new point or item at `p`.
    virtual void agregar(Punto p) = 0;
    // `NuevoElemento` (Shift+Enter): a new item at (0, 0) through its dialog; false when the
    // tool has no items of that kind.
    virtual bool nuevo() { return false; }
    // `EliminarPunto` of point i; `EditarElemento` of point i (false when nothing opened).
    virtual void eliminar(int i) = 0;
    virtual bool editar(int /*i*/) { return false; }
    // Which context-menu items the tool shows.
    [[nodiscard]] virtual bool menuPropiedades() const { return true; }
    [[nodiscard]] virtual bool menuPuntos() const { return false; }
    [[nodiscard]] virtual bool menuGeotextil() const { return false; }
    [[nodiscard]] virtual bool esFalla() const { return false; }

  protected:
    Editor& m_ed;
};

class Editor : public QObject {
    Q_OBJECT
  public:
    Editor(Programa prog, bool ingles, AnfitrionEdicion& anfitrion, Avisos& avisos, Estudio& e,
           EstadoEdicion& ed, Lienzo* lienzo, QWidget* ventana);
    ~Editor() override;

    // `ElegirHerramienta`: the menu handler of tool h with its checks; false when refused.
    bool ElegirHerramienta(int h);
    // `SimularHerramienta`: as a press on the palette's cell h.
    void SimularHerramienta(int h);
    // A press on the palette's cell h; `enVentana` places the interfaces submenu.
    void PulsarPaleta(int h, QPoint global);
    // The interfaces submenu: 0 "Nueva Interface", k an existing interface.
    void ElegirInterface(int k);
    bool NuevaInterface();
    // Chooses tool 0 (new or opened study).
    void Reiniciar();
    // Makes h the current tool without its checks (after a calculation).
    void fijarHerramienta(int h);
    // After undo or redo: the current interface and the selection within the study.
    void ajustarAlEstudio();

    // `BuscarPunto`: the point of the current entity within the pick radius of the unsnapped
    // world point, lowest index on ties; 0 when none.
    [[nodiscard]] int BuscarPunto(Punto mundo) const;
    void InsertarPunto();
    void EliminarPunto();
    void EditarElemento();
    void NuevoElemento();
    // The coordinate commands P, D, A, M; `editar` with Shift (or from the context menu).
    void Coordenadas(TipoCoordenada tipo, bool editar);
    // Keys of the key table; true when the key was taken.
    bool Tecla(QKeyEvent* ev);

    // Failure surfaces.
    void TresPuntos();
    void PrimerPunto();
    void GrabarSuperficie();
    void RecuperarSuperficie(int i);
    void EliminarSuperficies();
    void VerTodas();
    [[nodiscard]] QStringList rotulosSuperficies() const;
    [[nodiscard]] QString rotuloGrabar() const;
    // Item 0 of the saved surfaces reads "Grabar SF" once a project is opened.
    void setRotuloCorto(bool c) { m_rotuloCorto = c; }

    // `PrepararMenuEmergente` and the context menu `mnuEmerge` itself.
    QMenu* PrepararMenuEmergente();
    [[nodiscard]] QMenu* menuEmergente() const { return m_menu; }

    // The geotextile type list, from the menu or the context menu.
    void TipoGeotextil();

    [[nodiscard]] int herramienta() const { return m_ed.herramienta; }
    [[nodiscard]] Herramienta* actual() const { return m_actual.get(); }
    [[nodiscard]] int cuenta() const { return m_actual ? m_actual->cuenta() : 0; }

    // Shared with the tools.
    Estudio& e;
    EstadoEdicion& m_ed;
    Programa prog;
    bool ingles;
    AnfitrionEdicion& anfitrion;
    Avisos& avisos;
    Lienzo* lienzo;
    QWidget* ventana;
    Punto puntoMouse;   // current snapped mouse point
    Punto posicionPick; // mouse point at the press that picked the selection
    int ultimoBoton = 0;
    int modoDialogo = 0;
    Punto referencia;

    void refrescar();     // overlay and status line
    void refrescarTodo(); // persistent layer too
    // Opens an item dialog for a new item at index n, removing it again when not accepted.
    template <typename Lista>
    bool nuevoItem(Lista& lista, typename Lista::value_type item,
                   bool (*dialogo)(const ContextoDialogo&, Estudio&, int, bool));
    void seleccionar(int i) { m_ed.seleccionado = i; }

  protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

  private:
    std::unique_ptr<Herramienta> crear(int h);
    bool tienePuntos() const;

    std::unique_ptr<Herramienta> m_actual;
    QMenu* m_menu;
    bool m_rotuloCorto = false;
};

} // namespace talud::gui
