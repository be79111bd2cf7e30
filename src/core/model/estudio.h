// The in-memory model of one slope study: section geometry, soils, loads, reinforcement,
// analysis parameters and the trial failure surfaces, with their fixed capacities.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/aleatorias.h"

namespace talud {

// Capacities of the model's tables.
inline constexpr int kMaxPuntos = 100;      // points of any polyline
inline constexpr int kMaxInterfaces = 20;   // soil interfaces
inline constexpr int kMaxElementos = 100;   // loads, reinforcement layers, text notes
inline constexpr int kMaxSuperficies = 10;  // saved polyline failure surfaces
inline constexpr int kMaxCirculos = 32767;  // saved circles (16-bit count)

// A point of the section [m]; x to the right, y (elevation) upwards.
struct Punto {
    float X = 0.0F;
    float Y = 0.0F;
    friend bool operator==(const Punto&, const Punto&) = default;
};

// Ordered point list (drawing order), at most kMaxPuntos points. Indices here are 0-based;
// the 1-based numbers of the file format and of the user interface are i + 1.
struct Polilinea {
    std::vector<Punto> p;

    [[nodiscard]] int n() const { return static_cast<int>(p.size()); }
    [[nodiscard]] bool llena() const { return n() >= kMaxPuntos; }
    // Appends a point; returns false (and does nothing) when the polyline is full.
    bool agregar(Punto pt);
    friend bool operator==(const Polilinea&, const Polilinea&) = default;
};

// Drawing extent and axis marks [m].
struct Ejes {
    float XStart = 0.0F;
    float YStart = 0.0F;
    float XLength = 0.0F;
    float YLength = 0.0F;
    float XTick = 0.0F;
    float YTick = 0.0F;
    float MarkerRadius = 0.0F;  // derived: one two-hundredth of the drawing width

    [[nodiscard]] bool EjesDefinidos() const { return XLength > 0.0F && YLength > 0.0F; }
    friend bool operator==(const Ejes&, const Ejes&) = default;
};

// Boundary between layer j-1 (above) and layer j (below).
struct InterfaceSuelo {
    std::string Nombre;
    Polilinea linea;
    friend bool operator==(const InterfaceSuelo&, const InterfaceSuelo&) = default;
};

// Soil of one layer: unit weight [T/m3], cohesion [T/m2], friction angle [degrees].
struct Suelo {
    std::string Nombre;
    float PesoEspecifico = 0.0F;
    float Cohesion = 0.0F;
    float AnguloFriccion = 0.0F;
    std::int16_t PropiedadesDadas = 0;  // -1 true, 0 false

    // A soil lacks properties when its unit weight is 0 or both c and phi are 0.
    [[nodiscard]] bool SinPropiedades() const {
        return PesoEspecifico == 0.0F || (Cohesion == 0.0F && AnguloFriccion == 0.0F);
    }
    friend bool operator==(const Suelo&, const Suelo&) = default;
};

struct CargaConcentrada {  // vertical point load P [Ton] at (X, Y)
    float X = 0.0F;
    float Y = 0.0F;
    float P = 0.0F;
    friend bool operator==(const CargaConcentrada&, const CargaConcentrada&) = default;
};

struct CargaDistribuida {  // strip load q [Ton/m] over [X, X + Ancho]
    float X = 0.0F;
    float Y = 0.0F;
    float q = 0.0F;
    float Ancho = 0.0F;
    friend bool operator==(const CargaDistribuida&, const CargaDistribuida&) = default;
};

struct CargaHorizontal {  // horizontal point load H [Ton] towards +x at (X, Y)
    float X = 0.0F;
    float Y = 0.0F;
    float H = 0.0F;
    friend bool operator==(const CargaHorizontal&, const CargaHorizontal&) = default;
};

struct Geotextil {  // reinforcement type of the whole study; TensionUltima [Ton/m], 0 = none
    std::string Descripcion;
    float TensionUltima = 0.0F;
    friend bool operator==(const Geotextil&, const Geotextil&) = default;
};

struct CapaGeotextil {  // horizontal layer at elevation Y from X0 over length L [m]
    float Y = 0.0F;
    float L = 0.0F;
    float X0 = 0.0F;
    friend bool operator==(const CapaGeotextil&, const CapaGeotextil&) = default;
};

struct Texto {
    float X = 0.0F;
    float Y = 0.0F;
    std::string texto;
    friend bool operator==(const Texto&, const Texto&) = default;
};

// Failure circle: centre [m] and the 1-based ground point it passes through.
struct CirculoFalla {
    float Xc = 0.0F;
    float Yc = 0.0F;
    std::int16_t PrimerPunto = 1;
    friend bool operator==(const CirculoFalla&, const CirculoFalla&) = default;
};

// Derived failure arc of the current circle, written by ArcoFalla. Angles in radians.
struct ArcoDeFalla {
    float xA = 0.0F;
    float yA = 0.0F;
    float xB = 0.0F;
    float yB = 0.0F;
    float anguloInicio = 0.0F;
    float anguloFin = 0.0F;
    friend bool operator==(const ArcoDeFalla&, const ArcoDeFalla&) = default;
};

struct SuperficieFalla {
    std::string Nombre;
    Polilinea linea;
    friend bool operator==(const SuperficieFalla&, const SuperficieFalla&) = default;
};

// Strings are held in UTF-8; the project file converts them to and from Windows-1252.
struct Estudio {
    std::array<std::string, 3> titulos;
    Ejes ejes;
    Polilinea superficie;
    Polilinea nivelFreatico;
    std::vector<InterfaceSuelo> interfaces;  // at most kMaxInterfaces
    std::vector<Suelo> suelos{Suelo{"Superficie"}};  // interfaces + 1 (layer 0 under the ground)
    std::vector<CargaConcentrada> cargasConcentradas;
    std::vector<CargaDistribuida> cargasDistribuidas;
    std::vector<CargaHorizontal> cargasHorizontales;
    Geotextil geotextil;
    std::vector<CapaGeotextil> capasGeotextil;
    std::vector<Texto> textos;
    float anchoDovela = 1.0F;            // slice width [m]
    float aceleracionHorizontal = 0.0F;  // seismic coefficient, percent of g
    float nivelEmbalse = 0.0F;           // reservoir level [m], 0 = none
    float pesoEspecificoFluido = 1.0F;   // reservoir fluid unit weight [T/m3]
    CirculoFalla circulo;
    ArcoDeFalla arco;
    std::vector<CirculoFalla> circulosGuardados;
    std::vector<SuperficieFalla> superficies{SuperficieFalla{}};  // slot 0 current, 1..10 saved
    DatosAleatorios aleatorias;  // kept in the companion file (model/complemento.h), not the .KSL

    // Empties the study to the defaults of a new one. The name of soil 0 follows the language.
    void Reiniciar(bool ingles = false);

    // Adds an interface (and its soil) named `nombre`; false when 20 already exist.
    bool agregarInterface(const std::string& nombre);

    [[nodiscard]] SuperficieFalla& superficieActual() { return superficies[0]; }
    [[nodiscard]] const SuperficieFalla& superficieActual() const { return superficies[0]; }

    friend bool operator==(const Estudio&, const Estudio&) = default;
};

// Name of soil 0 in the current language.
const char* nombreSuperficie(bool ingles);

}  // namespace talud
