// Cutting the sliding mass into sections and slices: division abscissas, section properties
// (water ratio, average unit weight, base soil), the active reinforcement layers, vertical
// loads, the reservoir shore and water force, and the slices of a failure circle.
#pragma once

#include <array>
#include <vector>

#include "model/estudio.h"

namespace talud {

// A reinforcement layer that meets the ground surface, with its start abscissa X0.
struct CapaActiva {
    int indice = 0;  // 0-based index in Estudio::capasGeotextil
    float Y = 0.0F;
    float L = 0.0F;
    float X0 = 0.0F;
};

// The active reinforcement layers, found from the ground surface as the drawing finds them.
std::vector<CapaActiva> CapasActivas(const Estudio& e);
// The same into `activas`, whose storage is reused.
void CapasActivas(const Estudio& e, std::vector<CapaActiva>& activas);

// A strip between two consecutive division abscissas. Corners: 0 = (x1, ground), 1 = (x2,
// ground), 2 = (x2, base), 3 = (x1, base). Properties as the slicing finds them.
struct Seccion {
    double x1 = 0.0;
    double x2 = 0.0;
    std::array<Punto, 4> esquinas{};
    float rw = 0.0F;     // water ratio from the section's corners (kept for reference)
    float gamma = 0.0F;  // average unit weight [T/m3]
    float c = 0.0F;      // base cohesion [T/m2]
    float phi = 0.0F;    // base friction angle [degrees]
    int suelo = 0;       // base soil
    // When the base lies along an interface (both base corners on it): the soil above that
    // interface, the other candidate for the base; -1 otherwise. `suelo` is then the soil
    // below it, the one a circular arc sagging under its chord cuts.
    int sueloArriba = -1;
};

// Properties of a section given its corner elevations (ground at x1, x2 and base at x2, x1).
void PropiedadesSeccion(const Estudio& e, Seccion& s);

// Total vertical load [Ton] on (xl, xr]: point loads with xl < X <= xr and the overlapping part
// of every strip load. `soloDistribuidas` receives the strip part alone.
double CargaVerticalEn(const Estudio& e, double xl, double xr, double* soloDistribuidas = nullptr);

// Mean water-table elevation over [xl, xr] from its line at both ends; false when the water
// table does not span both abscissas.
bool CotaFreaticaMedia(const Estudio& e, double xl, double xr, double& w);

// The reservoir shore: the first ground segment rising through the reservoir level, crossed by
// the horizontal from (0, level) to (Xmax, level). False when there is none.
bool OrillaEmbalse(const Estudio& e, double& xS, double& yS);

// Reservoir water on a slice top from (xl, gl) to (xr, gr): force normal to the top [Ton] and
// its point of application, one third of the top from its left end. Zero force when the slice
// is not under water.
struct AguaEmbalse {
    double P = 0.0;
    double Lt = 0.0;
    double xp = 0.0;
    double yp = 0.0;
};
AguaEmbalse EmpujeEmbalse(const Estudio& e, double xl, double gl, double xr, double gr, double xOrilla);

// Division abscissas closer than this [m] are one boundary; it also extends the ends of lines.
inline constexpr double kToleranciaAbscisa = 1e-3;

// At most this many slices per section, whatever the slice width.
inline constexpr int kMaxDovelasSeccion = 10000;

// Elevation y of a polyline at x; an abscissa within kToleranciaAbscisa beyond either end takes
// the elevation of the end segment. False when no segment holds x.
bool CotaLinea(const Polilinea& l, double x, double& y);

// Number of slices of a section `ancho` wide for the slice width: the integer part of the
// quotient, at least 1 and at most kMaxDovelasSeccion.
int NumeroDovelas(double ancho, double anchoDovela);

// Ground elevation at a division or slice abscissa (0 where the ground does not reach).
double CotaTerrenoCorte(const Estudio& e, double x);

// Sorts the abscissas and keeps one of each group closer than kToleranciaAbscisa.
void OrdenarAbscisas(std::vector<double>& xs);

// One slice of a failure circle, with every quantity of the simplified Bishop equation.
struct DovelaBishop {
    int seccion = 0;  // 1-based section number
    int k = 0;        // slice number within its section
    int numero = 0;   // global slice number, 1..m left to right
    double xl = 0, xr = 0, b = 0;
    double gl = 0, gr = 0, gm = 0;  // ground elevations at the edges and middle
    double bl = 0, br = 0, bm = 0;  // base elevations on the circle
    double h = 0;                   // height at mid-width
    double ln = 0;                  // base length
    double cosA = 0, sinA = 0, tanA = 0;
    double Q = 0;   // vertical load [Ton]
    double W = 0;   // weight including the load [Ton]
    double U = 0;   // pore-water force on the base [Ton]
    double rw = 0;  // the slice's water ratio U / (h b)
    double rm = 0;  // distance from the centre to the slice's mid point
    double S = 0;   // seismic driving term
    double Gt = 0;  // reinforcement resisting term
    double Rw = 0;  // reservoir resisting term
    double Pv = 0;  // vertical part of the reservoir water on the slice top [Ton]
    double c = 0;   // base cohesion
    double phi = 0; // base friction angle [degrees]
    double tanPhi = 0;
};

// Sections and slices of the current failure circle. Requires ArcoFalla to have returned true.
struct CorteBishop {
    std::vector<Seccion> secciones;
    std::vector<DovelaBishop> dovelas;
    double xOrilla = 0.0;
};
CorteBishop CalcularDovelas(const Estudio& e);

namespace detalle {

// What the slicing of one circle keeps for each line (the water table, then each interface).
struct LineaCorte {
    bool monotona = false;  // its abscissas never decrease
    bool omitir = false;    // below the whole circle: no vertex inside, no crossing, no section edge
    int primero = 0;        // first segment reaching the arc's span (widened by the tolerance)
    int ultimo = -1;        // last segment starting within it
    int desde = 0;          // where the section rules start walking it
    // Its last elevation worked out at a section's right edge: segment, abscissa, elevation.
    int kCota = -1;
    double xCota = 0.0;
    double zCota = 0.0;
    // Where its counts of steep segments start in the cutter's table: entry v tells how many of
    // its segments up to vertex v are steeper than 100 to 1.
    std::size_t empinados = 0;
};

// The lines of `e` (the water table, then each interface) as the walks take them: whether their
// abscissas never decrease, and their steep segments counted in one table.
void PrepararLineas(const Estudio& e, std::vector<LineaCorte>& lineas, std::vector<int>& empinados);

}  // namespace detalle

// Section properties for sections taken left to right, as PropiedadesSeccion gives them, each
// line walked once over all of them instead of from its start for every section.
class PropiedadesEnOrden {
public:
    explicit PropiedadesEnOrden(const Estudio& e);
    // The properties of `s`, whose x1 is not left of the previous section's.
    void operator()(const Estudio& e, Seccion& s);

private:
    std::vector<detalle::LineaCorte> m_lineas;  // the water table, then each interface
    std::vector<int> m_empinados;
    std::vector<int> m_activas;                 // every interface
};

// The slicing of many circles of one study. What does not depend on the circle (the active
// reinforcement layers, the reservoir shore, which lines run left to right throughout) is found
// once; the working space is kept from one circle to the next, so that slicing a circle does not
// allocate once the buffers have grown. Each line is walked once per circle, over the abscissas
// the arc spans: its vertices inside the circle and its crossings with the arc become division
// abscissas, and the section rules start each line at the segment that reaches the section.
class CortadorCirculos {
public:
    explicit CortadorCirculos(const Estudio& e);
    // One to be made ready for a study by Preparar before it cuts anything.
    CortadorCirculos() = default;
    // Ready for `e`, as if made for it, keeping the working space it has grown.
    void Preparar(const Estudio& e);
    // Sections and slices of the current circle of `e` into `corte`, exactly as CalcularDovelas
    // cuts them. `e` is the study given to the constructor, or a copy of it in which only the
    // circle and the arc have changed. Requires ArcoFalla to have returned true.
    void Cortar(const Estudio& e, CorteBishop& corte);

private:
    bool sinCortes(const Punto& a, const Punto& b) const;
    void cortesSegmento(const Estudio& e, const Punto& a, const Punto& b, std::vector<double>& xs) const;
    void abscisasLinea(const Estudio& e, int cual, std::vector<double>& xs);
    [[nodiscard]] double cotaCirculo(double x) const;
    void seccionesYPropiedades(const Estudio& e, CorteBishop& corte);
    void dovelas(const Estudio& e, CorteBishop& corte);
    void cargas(const Estudio& e, CorteBishop& corte);
    void refuerzo(CorteBishop& corte) const;

    // The study.
    std::vector<CapaActiva> m_capas;
    double m_tension = 0.0;
    bool m_hayOrilla = false;
    double m_xOrilla = 0.0;
    bool m_hayEmbalse = false;
    bool m_terrenoMonotono = false;
    std::vector<detalle::LineaCorte> m_lineas;  // the water table, then each interface
    std::vector<int> m_empinados;
    // The bytes of the study that the above was made from, and the next call's.
    std::vector<unsigned char> m_huella, m_huellaNueva;
    bool m_preparado = false;
    // The current circle.
    double m_xc = 0.0, m_yc = 0.0, m_r2 = 0.0, m_r = 0.0, m_xA = 0.0, m_xB = 0.0;
    double m_holgura = 0.0;   // margin of the geometric tests [m]
    bool m_particion = true;  // the slices part the arc's span left to right
    // Working space kept between circles.
    struct Borde {
        double terreno;  // ground at a division abscissa
        double base;     // circle there
    };
    struct Cargas {
        double puntuales;
        double fajas;
    };
    std::vector<double> m_xs;
    std::vector<Borde> m_bordes;
    std::vector<int> m_activas;    // the interfaces not left out for this circle
    std::vector<int> m_numero;     // slices of each section
    std::vector<Cargas> m_cargas;  // per slice
    std::vector<double> m_xl, m_xr;  // each slice's edges, left to right
};

}  // namespace talud
