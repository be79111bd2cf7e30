// Probabilistic analysis: the factor of safety of many samples of the random input (Monte Carlo
// or Latin hypercube), each computed by exactly the code of "Factor de Seguridad" or of the
// search, with the probability of failure, the reliability indices and a sensitivity of the
// factor to each variable. Results are identical for any number of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/busqueda.h"
#include "base/mensajes.h"
#include "model/aleatorias.h"
#include "model/estudio.h"

namespace talud {

struct OpcionesProbabilistico {
    double epsilon = 0.01;  // closing tolerance of every analysis
    int hilos = 0;          // worker threads; 0 = every core
    int superficie = 0;     // 0: the current surface; N: saved circle (bishop) or surface (janbu) N
    bool ingles = false;    // the language of `error`
    OpcionesBusqueda busqueda;  // the search of every sample when the study's data ask for one
    // Called now and then from the calling thread with the samples done and planned; returning
    // false stops the run, whose statistics then cover the samples computed.
    std::function<bool(long hechos, long total)> alAvanzar;
};

// The factor with one variable at its 5 % and 95 % fractiles, the others at their means.
struct Sensibilidad {
    double bajo = 0.0, alto = 0.0;  // the variable's values at the two fractiles
    float Fbajo = 0.0F, Falto = 0.0F;  // NaN where no factor
};

struct Histograma {
    std::vector<double> bordes;  // bins + 1 edges, ascending
    std::vector<long> cuentas;
};

struct ResultadoProbabilistico {
    // Convergido when the samples were computed; Cancelado when stopped; FaltanDatos with
    // `error` when the random input is not valid for the study, or with `mensaje` when the study
    // cannot be analysed at its means.
    Estado estado = Estado::FaltanDatos;
    Mensaje mensaje = Mensaje::Ninguno;
    std::string nombre;  // completes `mensaje`
    std::string error;   // an invalid random input, named

    Programa programa = Programa::Bishop;
    int superficie = 0;
    bool buscar = false;
    Muestreo muestreo = Muestreo::MonteCarlo;
    unsigned long long semilla = 1;
    int muestras = 0;  // planned

    float deterministico = 0.0F;  // the factor at the means (NaN: none)
    Estado estadoDeterministico = Estado::FaltanDatos;
    std::vector<float> factores;  // one per sample in sample order; NaN where no factor
    std::vector<CirculoFalla> circulos;  // bishop with a search per sample: each critical circle
    std::vector<Polilinea> poligonales;  // janbu with a search per sample: each critical polyline

    long calculadas = 0;  // samples computed (with or without a factor)
    long sinFactor = 0;   // samples whose analysis gave no converged positive factor
    double media = 0.0, desviacion = 0.0;  // of the factors found
    double pf = 0.0;       // P(F < 1) among the factors found
    double errorPf = 0.0;  // its standard sampling error sqrt(pf (1 - pf) / n)
    double betaNormal = 0.0;     // (mean - 1) / sd; infinite when sd = 0
    double betaLognormal = 0.0;  // ln(mean / sqrt(1 + V^2)) / sqrt(ln(1 + V^2)), V = sd / mean
    double minimo = 0.0, maximo = 0.0;
    Histograma histograma;
    // One per variable, in the order of the input; none when a run with a search per sample was
    // stopped (each of them would be two more searches).
    std::vector<Sensibilidad> sensibilidad;
    double segundos = 0.0;
};

// Why the random input cannot be used on this study (a soil that does not exist, a negative
// standard deviation, a lognormal variable of non-positive mean, bounds that leave almost none of
// the distribution, a repeated variable, a correlation without both c and phi random); empty when
// it can. The texts are for the user, in the language asked.
std::string ValidarAleatorias(const Estudio& e, const DatosAleatorios& d, bool ingles = false);

// The mean of a variable: the study's value (0 for the water table's offset).
double MediaVariable(const Estudio& e, const VariableAleatoria& v);

// The value of a variable at the fractile p of its distribution, truncated to its bounds.
double FractilVariable(const Estudio& e, const VariableAleatoria& v, double p);

// The label of a variable in batch mode's output: "c (Superficie)", "phi (ARCILLA)", "seismic",
// "water".
std::string RotuloVariable(const Estudio& e, const VariableAleatoria& v);

// The label of a variable for the user, in the language asked, as the dialog lists it:
// "c (Superficie)", "phi (ARCILLA)", "sismo [% g]" / "seismic [% g]", "nivel freático [m]" /
// "water table [m]".
std::string RotuloVariable(const Estudio& e, const VariableAleatoria& v, bool ingles);

// The units of a variable's mean, deviation and bounds: "T/m3", "T/m2", "°", "% g", "m".
const char* UnidadesVariable(const VariableAleatoria& v);

// Standard normal distribution function and its inverse (0 < p < 1).
double Phi(double z);
double PhiInversa(double p);

// The analysis of `e` with its random input `e.aleatorias`. Does not change the study.
ResultadoProbabilistico AnalisisProbabilistico(const Estudio& e, Programa prog,
                                               const OpcionesProbabilistico& op);

// True when samples were computed and none of them gave a factor: the run has no result.
bool NingunFactor(const ResultadoProbabilistico& r);

// The statistics of the factors found among `r.factores` (mean, sd, pf and its error, both
// betas, extremes, histogram, counts).
void EstadisticasProbabilistico(ResultadoProbabilistico& r);

}  // namespace talud
