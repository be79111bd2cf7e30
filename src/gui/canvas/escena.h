// The scene painter: the persistent drawing of a study (axes and every entity with its labels),
// the editing overlay of the current tool, the calculation views and the factor-of-safety panel.
// The window, the picture export, the clipboard copy and the tests all paint through it.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <vector>

#include "analysis/dovelas.h"
#include "base/mensajes.h"
#include "canvas/mapa_fs.h"
#include "canvas/vista.h"
#include "model/estudio.h"
#include "shell/recursos.h"

class QPainter;

namespace talud::gui {

// Tool numbers of the palette; janbu numbers every tool from the horizontal loads on one higher.
namespace herramienta {
inline constexpr int kNinguna = 0;
inline constexpr int kSuperficie = 1;
inline constexpr int kFreatico = 2;
inline constexpr int kInterface = 3;
inline constexpr int kCargaP = 4;
inline constexpr int kCargaQ = 5;
inline int CargaH(Programa p) { return p == Programa::Janbu ? 6 : -1; }
inline int Geotextil(Programa p) { return p == Programa::Janbu ? 7 : 6; }
inline int Textos(Programa p) { return p == Programa::Janbu ? 8 : 7; }
inline int Falla(Programa p) { return p == Programa::Janbu ? 9 : 8; }
inline int FactorSeguridad(Programa p) { return p == Programa::Janbu ? 10 : 9; }
}  // namespace herramienta

// What the printed drawing does differently from the screen.
struct OpcionesPapel {
    bool activo = false;
    QRectF caja;         // device rectangle that the axes' box fills (each axis its own scale)
    double pixel = 1.0;  // device units per screen pixel: pen widths and arrowheads
    int grosor = 1;      // ground and failure-surface line thickness [pixels]
    // The labels of the failure surfaces (circle centre and exit, polyline vertices) are left to
    // the print job, which places those of several surfaces so that none covers another.
    bool sinEtiquetasFalla = false;
};

// How the drawing looks: view switches, grid, slices, colours and font.
struct OpcionesDibujo {
    Programa prog = Programa::Bishop;
    std::vector<bool> ver;  // the view switches in menu order
    bool cuadricula = false;
    bool dovelas = true;        // slices outlined and numbered, else sections hatched
    bool imprimirColor = true;  // slices in bright blue, else black
    QFont fuente;
    Colores colores = ColoresPorDefecto();
    OpcionesPapel papel;  // inactive on the screen and in pictures

    [[nodiscard]] bool verSwitch(int i) const {
        return i >= 0 && i < static_cast<int>(ver.size()) && ver[static_cast<std::size_t>(i)];
    }
    [[nodiscard]] bool verSuperficie() const { return verSwitch(0); }
    [[nodiscard]] bool verFreatico() const { return verSwitch(1); }
    [[nodiscard]] bool verInterfaces() const { return verSwitch(2); }
    [[nodiscard]] bool verCargasP() const { return verSwitch(3); }
    [[nodiscard]] bool verCargasQ() const { return verSwitch(4); }
    [[nodiscard]] bool verCargasH() const { return prog == Programa::Janbu && verSwitch(5); }
    [[nodiscard]] bool verGeotextil() const { return verSwitch(prog == Programa::Janbu ? 6 : 5); }
    [[nodiscard]] bool verFalla() const { return verSwitch(prog == Programa::Janbu ? 7 : 6); }
};

// The editing state the overlay depends on.
struct EstadoEdicion {
    int herramienta = 0;
    int interfaceActual = 0;  // 1-based, 0 none
    int seleccionado = 0;     // 1-based point or item of the current entity, 0 none
    bool todasSuperficies = false;  // every saved surface shown until the next refresh
    bool arrastrando = false;       // the selected point is being dragged to `puntoArrastre`
    Punto puntoArrastre;
};

// One slice as the calculation views draw it.
struct TiraDibujo {
    int numero = 0;
    double xl = 0, xr = 0, gl = 0, gr = 0, bl = 0, br = 0;
};

// What a factor-of-safety run leaves on the drawing: its sections and slices.
struct DibujoCalculo {
    bool circular = true;  // bishop: the section bases follow the circle
    double xc = 0.0, yc = 0.0, radio = 0.0;
    std::vector<Seccion> secciones;
    std::vector<TiraDibujo> dovelas;
    [[nodiscard]] bool vacio() const { return secciones.empty() && dovelas.empty(); }
};

class Escena {
public:
    // Paints on `p`, whose device is `tamano` pixels (logical) large. The study is not const:
    // drawing the reinforcement refreshes each layer's start abscissa, and drawing the circle its
    // failure arc.
    Escena(QPainter& p, QSizeF tamano, Estudio& e, const OpcionesDibujo& op);

    [[nodiscard]] const Vista& vista() const { return m_vista; }

    // The persistent layer, leaving out the entity of tool `omitir` (0 none; the current
    // interface only, for the interface tool).
    void DibujarTodo(int omitir, int interfaceActual);
    // The overlay of the current tool, the selected point and the calculation view.
    void DibujarSeleccion(const EstadoEdicion& ed, const DibujoCalculo* calculo);

    void DibujarEjes();
    void DibujarSuperficie(bool editado);
    void DibujarEmbalse();
    void DibujarNivelFreatico(bool editado);
    void DibujarInterface(int k, bool editado);  // k 1-based
    void DibujarCargasP(bool editado);
    void DibujarCargasQ(bool editado);
    void DibujarCargasH(bool editado);
    void DibujarGeotextiles(bool editado);
    void DibujarTextos(bool editado);
    void DibujarCirculo(const CirculoFalla& c, bool editado);
    void DibujarSuperficieFalla(int slot, bool editado);
    void DibujarDovela(const TiraDibujo& t);
    void DibujarSecciones(const DibujoCalculo& calculo);
    // The dragged point at the mouse, with the lines to its neighbouring vertices.
    void DibujarArrastre(const EstadoEdicion& ed);
    // The arrowhead with its base on the tip, apex `lado` px lower (3 on the screen).
    void DibujarPunta(QPointF tip, double lado = 3.0);

private:
    void marcador(double X, double Y);
    void etiqueta(const QString& texto, double X, double Y, int ancla);
    // The label "(X,Y)" of a point at the point.
    void etiquetaCoordenadas(double X, double Y, int ancla);
    QPolygonF polilinea(const Polilinea& l) const;
    QString coordenadas(double X, double Y) const;
    void pluma(const QColor& c, double ancho = 1.0, Qt::PenStyle estilo = Qt::SolidLine);
    double maxXSuperficie() const;
    [[nodiscard]] bool papel() const { return m_op.papel.activo; }
    [[nodiscard]] double px(double n) const { return n * m_op.papel.pixel; }
    [[nodiscard]] QFontMetricsF metricas() const;

    QPainter& m_p;
    Estudio& m_e;
    const OpcionesDibujo& m_op;
    Vista m_vista;
};

// The tool whose entity the persistent layer leaves out (it is on the overlay), or 0.
int HerramientaOmitida(const EstadoEdicion& ed, Programa prog);

// Whether the study has a current failure circle to show: a new study (drawn by hand or imported
// from a DXF drawing) starts with the centre at the origin, which stands for no circle until one
// is placed.
bool HayCirculoActual(const Estudio& e);

// The factor-of-safety panel: its place in a drawing area of `area` pixels (centred, its top at
// a fifth of the height) and its painting as a raised caption panel.
QRectF RectPanelFS(QSizeF area, const QFont& fuente, const QString& texto);
void PintarPanelFS(QPainter& p, const QRectF& r, const QFont& fuente, const QString& texto);
QFont FuentePanelFS();

// Everything the drawing area shows: the persistent layer, the overlay, the map of the last
// search when `mapa` holds one and, when `panel` is not empty, the factor-of-safety panel. The
// screen caches the first step; the picture export and the tests call it whole.
void PintarEscena(QPainter& p, QSizeF tamano, Estudio& e, const OpcionesDibujo& op,
                  const EstadoEdicion& ed, const DibujoCalculo* calculo, const QString& panel,
                  const MapaFS* mapa = nullptr, bool ingles = false);

}  // namespace talud::gui
