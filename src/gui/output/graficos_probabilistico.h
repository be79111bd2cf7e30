// The plots of a probabilistic analysis, painted on any device: the histogram of the factor with
// the F = 1 line and the fitted normal and lognormal curves, the cumulative distribution, the
// sensitivity of the factor to each variable, and the spread of the samples' critical surfaces.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>

#include "analysis/probabilistico.h"
#include "model/estudio.h"

namespace talud::gui {

void PintarHistograma(QPainter& p, const QRectF& area, const ResultadoProbabilistico& r, bool ingles);
void PintarDistribucionAcumulada(QPainter& p, const QRectF& area, const ResultadoProbabilistico& r, bool ingles);
void PintarSensibilidad(QPainter& p, const QRectF& area, const Estudio& e, const ResultadoProbabilistico& r,
                        bool ingles);
// The ground, interfaces and water table with every sample's critical surface over them.
void PintarSuperficies(QPainter& p, const QRectF& area, const Estudio& e, const ResultadoProbabilistico& r,
                       bool ingles);

// One plot on a white picture: 0 histogram, 1 cumulative distribution, 2 sensitivity, 3 surfaces.
QImage ImagenProbabilistico(const Estudio& e, const ResultadoProbabilistico& r, int grafico, QSize tamano,
                            bool ingles);

// The results as lines of text, as the window shows and copies them.
QString TextoResultadoProbabilistico(const Estudio& e, const ResultadoProbabilistico& r, bool ingles);

}  // namespace talud::gui
