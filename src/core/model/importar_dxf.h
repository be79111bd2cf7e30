// Import of the cross-section from a CAD drawing (ASCII DXF): the drawing's layers with their
// pieces, the joining of pieces into lines, the roles of the layers and the study they give.
// Coordinates of the drawing are in its own unit; everything put into the study is in metres.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/mensajes.h"
#include "model/estudio.h"

namespace talud {

// Largest DXF file read [bytes].
inline constexpr std::size_t kMaxTamanoDxf = std::size_t{64} << 20;

// What one import takes at most, counted before anything is read into memory: pieces (lines,
// polylines and arcs, every copy of a block reference exploded, each row and column of an array
// of references), their points (an arc counts 25), and layers of those pieces. A study holds at
// most a few thousand points (100 on each of its lines); a drawing beyond these is refused.
inline constexpr double kMaxTrozosDxf = 100000.0;
inline constexpr double kMaxPuntosDxf = 1000000.0;
inline constexpr std::size_t kMaxCapasDxf = 10000;

// Longest interface or polyline name an imported layer gives [characters]: the longest layer
// name CAD programs take.
inline constexpr std::size_t kMaxNombreDeCapa = 255;

struct PuntoDxf {
    double x = 0.0;
    double y = 0.0;
};

// The points of one entity of the drawing, in drawing units (a LINE has two).
struct TrozoDxf {
    std::vector<PuntoDxf> p;
    bool cerrado = false; // a closed polyline: its last point joins its first
};

// A layer of the drawing with the pieces taken from it, in the order they come in the file.
struct CapaDxf {
    std::string nombre; // UTF-8
    std::vector<TrozoDxf> trozos;
    int curvas = 0; // polyline segments drawn as arcs (bulges), taken as straight chords
};

// What a DXF file holds for the import.
struct DibujoDxf {
    std::vector<CapaDxf> capas; // layers with at least one piece, in the order of first use
    int unidades = 0;           // $INSUNITS (0: not given)
    int ignoradas = 0;          // entities of kinds not taken (circles, texts, splines...)
};

// Reads the DXF file `archivo` (ASCII, R12 to R2018): LINE, LWPOLYLINE, 2-D POLYLINE and ARC
// (approximated by chords of at most 15 degrees) in model space, block references exploded with
// their placement, scale and rotation (an entity on layer "0" inside a block takes the layer of
// the reference). On failure returns false with `error` saying why (the line of the file where
// it is damaged, or the block that would give more than the import takes) and `d` empty.
bool LeerDxf(const std::string& archivo, DibujoDxf& d, std::string& error, bool ingles = false);

// The same on the bytes of a file; `nombre` names the source in messages.
bool LeerDxfDeTexto(std::string_view bytes, const std::string& nombre, DibujoDxf& d,
                    std::string& error, bool ingles = false);

// Metres per drawing unit of $INSUNITS (1 inch, 2 feet, 4 mm, 5 cm, 6 m); 0 for a code that is
// not a length this import offers (the caller then takes metres).
double MetrosPorUnidadDxf(int insunits);

// The lines of one layer once its pieces are joined: pieces whose ends lie within `tolerancia`
// (drawing units) of each other join into one line; each line keeps the order of the file's
// first piece in it. A layer where three pieces meet at one place, or a line that closes on
// itself, has `problema` set (and its place); its lines are then still listed for the preview.
struct LineasCapa {
    std::vector<std::vector<PuntoDxf>> lineas;
    int puntos = 0; // points of all lines
    enum class Problema { Ninguno, Rama, Cerrada } problema = Problema::Ninguno;
    PuntoDxf lugar;
};
LineasCapa UnirTrozos(const CapaDxf& capa, double tolerancia);

// What a layer becomes in the study.
enum class RolCapa {
    Ignorar,
    Superficie, // the ground surface
    Freatico,   // the water table
    Interface,  // a soil interface, named `nombre`
    Falla,      // a polyline failure surface (janbu): the current one; with a name also saved
};

struct AsignacionCapa {
    std::string capa;
    RolCapa rol = RolCapa::Ignorar;
    std::string nombre;
};

// The roles suggested from the layers' names: the export's own names (SUPERFICIE, NAF, FALLA for
// janbu, and its layers of loads, labels and slices, which are ignored), names that hold
// TERRENO, GROUND, SUPERF, TOPO for the ground (the first such layer), FREATIC, WATER, NAF, NIVEL
// for the water table, FALLA, FAILURE, SLIP for a failure polyline (janbu); every other layer
// with lines becomes an interface of its own name, in the order of the drawing.
std::vector<AsignacionCapa> SugerirRoles(const DibujoDxf& d, Programa prog);

struct OpcionesImportacionDxf {
    double metrosPorUnidad = 1.0; // the drawing's unit
    double dx = 0.0;              // offset added after the change of unit [m]
    double dy = 0.0;
    double tolerancia = 0.001; // joining and merging of points [m]
    bool simplificar = false;  // a line of more than 100 points is reduced to 100
    bool ingles = false;
};

// The name a layer gives to an interface or a saved polyline of the study: control characters
// (which a study file cannot hold) become '_', blanks at both ends are dropped, and the name is
// cut to kMaxNombreDeCapa characters at a whole UTF-8 character; an empty name becomes
// `sustituto`.
std::string NombreDeCapa(const std::string& capa, const std::string& sustituto);

// The lines the drawing gives to the study, in metres, ordered left to right.
struct SeccionImportada {
    Polilinea superficie;
    Polilinea freatico;
    std::vector<InterfaceSuelo> interfaces;
    std::vector<SuperficieFalla> fallas; // the first is the current one; the named ones are saved
    Ejes ejes;                           // fitted to the section
    std::vector<std::string> avisos;     // simplified lines, arcs taken as chords
};

// Joins, orders, converts and checks the lines of the layers given a role. Refused (false, with
// one message naming the layer and the place) when: no layer is the ground surface; a layer is
// missing or has no lines; a ground, water table or failure layer holds more than one line; a
// line has a vertical step or turns back to the left (an overhang); a line has more than 100
// points and `simplificar` is not set; there are more than 20 interfaces or 10 saved polylines
// (layers given those roles are counted before any is joined). The names of interfaces and
// polylines are cleaned with NombreDeCapa.
bool ArmarSeccion(const DibujoDxf& d, const std::vector<AsignacionCapa>& roles,
                  const OpcionesImportacionDxf& op, SeccionImportada& s, std::string& error);

// Axes that frame the given lines with a margin and round marks.
Ejes EjesAjustados(const std::vector<const Polilinea*>& lineas);

// Puts the section into a study. A new study (`reemplazar` false) is emptied first and gets the
// section's axes; its soils are left without properties (the first-use dialogs ask for them).
// Replacing keeps everything but the lines: the ground, the water table and the interfaces are
// those of the section, each interface keeps the soil of the old interface of the same name
// (a new name gets a soil without properties), a failure layer replaces the current polyline
// and adds the named ones to the saved surfaces (within 10); the axes stay when they hold the
// section and are fitted otherwise. The random input of the probabilistic analysis follows the
// soils: a variable or correlation of an interface's soil goes to the new interfaces of its name,
// and one whose interface is gone is dropped, with a line in `avisos` (when given) naming it.
void AplicarSeccion(Estudio& e, const SeccionImportada& s, bool reemplazar, bool ingles = false,
                    std::vector<std::string>* avisos = nullptr);

// Reduces a line ordered left to right to at most `maximo` points, each time dropping the inner
// point whose removal changes the elevation least; the ends stay. Returns the largest change of
// elevation [same unit as the points] at a dropped point.
double SimplificarLinea(std::vector<PuntoDxf>& p, std::size_t maximo);

} // namespace talud
