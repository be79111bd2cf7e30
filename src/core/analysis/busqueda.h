// Automatic search for the critical failure surface: the circle (bishop) or polyline (janbu)
// of least factor of safety, each trial computed by the same code as "Factor de Seguridad".
// Deterministic for a given study and settings, whatever the number of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/mensajes.h"
#include "analysis/metodos.h"
#include "model/estudio.h"

namespace talud {

// Box of trial centres [m] and the grid laid over it (nx columns by ny rows, corners included).
struct CajaBusqueda {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    int nx = 20, ny = 20;
    // Centre of grid node (i, j), i along x, j along y.
    [[nodiscard]] double x(int i) const { return nx > 1 ? x0 + (x1 - x0) * i / (nx - 1) : 0.5 * (x0 + x1); }
    [[nodiscard]] double y(int j) const { return ny > 1 ? y0 + (y1 - y0) * j / (ny - 1) : 0.5 * (y0 + y1); }
};

inline constexpr int kMaxNodosRejilla = 200;  // largest nx or ny accepted

struct OpcionesBusqueda {
    double epsilon = 0.01;  // closing tolerance of each analysis and of the refinement
    int hilos = 0;          // worker threads; 0 = every core
    // bishop: the box (else CajaPorDefecto) and the first points tried, 1-based, 0 = every usable.
    bool cajaDada = false;
    CajaBusqueda caja;
    int primerDesde = 0;
    int primerHasta = 0;
    // janbu: entry and exit ranges of abscissas on the ground (else the left and right thirds of
    // the ground's extent from its lowest to its highest point), the number of vertices of each
    // trial polyline (ends included) and the number of starts refined.
    bool rangosDados = false;
    double entradaDesde = 0.0, entradaHasta = 0.0;
    double salidaDesde = 0.0, salidaHasta = 0.0;
    int vertices = 10;
    int inicios = 8;
    // janbu: the method that computes each trial. The program's own (Janbu's generalised
    // procedure) takes a trial only where its factor is within 5 % of complete equilibrium on the
    // same slices; Spencer or Morgenstern-Price drive the search themselves.
    Metodo metodo = Metodo::Propio;
    // Called now and then from the calling thread with the trials done and the trials planned
    // for the grid stage; returning false stops the search, which then keeps its best so far.
    std::function<bool(long hechos, long total)> alAvanzar;
};

// One of the lowest trial surfaces of a search.
struct SuperficieMenor {
    float F = 0.0F;
    CirculoFalla circulo;  // bishop
    Polilinea poligonal;   // janbu
};

inline constexpr int kMenores = 10;  // lowest surfaces kept by a search

struct ResultadoBusqueda {
    // Convergido when a minimum was found; Cancelado when stopped (the best so far is kept, if
    // any was found); SuperficieInvalida when no trial gave a converged positive factor;
    // FaltanDatos when the study cannot be analysed at all (see mensaje).
    Estado estado = Estado::FaltanDatos;
    Mensaje mensaje = Mensaje::Ninguno;
    bool hallado = false;        // a minimum surface is held
    float F = 0.0F;              // its factor
    CirculoFalla circulo;        // bishop: the critical circle
    double radio = 0.0;
    Polilinea poligonal;         // janbu: the critical polyline
    long intentadas = 0;         // trials computed
    long omitidas = 0;           // trials that define no surface or give no positive factor
    long noConvergentes = 0;     // trials whose iteration did not settle
    long noAdmisibles = 0;       // janbu: trials whose factor is no admissible solution
    long sinVerificar = 0;       // janbu: trials that no complete-equilibrium method verifies
    double segundos = 0.0;
    // janbu: the factors of Spencer and Morgenstern-Price on the minimum polyline (NaN: none),
    // shown beside the search's own.
    Metodo metodo = Metodo::Propio;
    double spencer = Comprobacion::kNada;
    double mp = Comprobacion::kNada;
    // bishop: the grid used and the least factor at each centre over the first points tried,
    // row by row (index j * nx + i); NaN where no trial converged.
    CajaBusqueda caja;
    std::vector<double> mapa;
    // The kMenores lowest converged trials (grid and refinement), ascending by factor, each of a
    // distinct centre and first point (bishop) or polyline (janbu); the first is the minimum.
    std::vector<SuperficieMenor> menores;
};

// The default box of centres: x over the ground's extent, y from the ground's highest point
// plus a tenth of its height range up to that point plus the ground's width.
CajaBusqueda CajaPorDefecto(const Estudio& e);

// Grid stage and pattern-search refinement for the critical circle of a bishop study.
ResultadoBusqueda BuscarCirculoCritico(const Estudio& e, const OpcionesBusqueda& op);

// Default entry and exit ranges of a janbu search: the left and the right half of the ground's
// extent (the polyline runs left to right).
void RangosPorDefecto(const Estudio& e, double& entradaDesde, double& entradaHasta,
                      double& salidaDesde, double& salidaHasta);

// A polyline is kinematically admissible when its abscissas increase, its inner vertices lie
// below the ground and its base does not fold back (the inclination of its segments never falls
// from left to right, so the sliding mass can move as one body), and no segment is steeper than
// the active wedge (45° + φ/2) where the mass moves down it, or the passive wedge (45° - φ/2)
// where it rises out towards the toe, and the base turns by at most 20° at any vertex; the mass
// moves towards the lower end.
bool PoligonalAdmisible(const Estudio& e, const std::vector<Punto>& p);

// Starts of several depths and ends, the best refined by moving the vertices one at a time
// (ends along the ground within their ranges, inner vertices up and down), for the critical
// polyline of a janbu study.
ResultadoBusqueda BuscarPoligonalCritica(const Estudio& e, const OpcionesBusqueda& op);

}  // namespace talud
