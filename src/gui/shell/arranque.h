// Start-up of both programs (the main window, or batch mode with --batch) and the picture
// export of batch mode.
#pragma once

#include <QImage>
#include <QString>

#include <string>

#include "base/mensajes.h"
#include "batch/lote.h"
#include "canvas/mapa_fs.h"
#include "model/preferencias.h"

namespace talud::gui {

// The per-user folder of the settings of each program.
QString DirectorioUsuario();

// The per-user folder shared by both programs, where the user's name is kept.
QString DirectorioUsuarioComun();

// Runs the factor-of-safety command on the study and renders the drawing area as the main
// window shows it afterwards: axes, model with the labels of the saved view switches, the
// calculation's slices and the panel with the factor.
// `epsilon` is the closing tolerance of the run. With `mapa`, the map of a search over it.
// `metodo` is the method of the factor, named on the panel when not the program's own.
QImage ImagenEstudio(Estudio& e, Programa prog, const Preferencias& pref, QSize tamano,
                     bool ingles, double epsilon, const MapaFS* mapa = nullptr,
                     Metodo metodo = Metodo::Propio);

// The picture exporter handed to batch mode; it writes a PNG file.
ExportadorImagen CrearExportador(const Preferencias& pref);

// The report printer handed to batch mode; it writes a PDF file.
ExportadorInforme CrearExportadorInforme(const Preferencias& pref);

// Whether a window can be opened: a platform or a display is named in the environment.
bool HayPantalla();

// The line printed when the windows cannot open for want of a display; it points to batch mode.
std::string MensajeSinPantalla(const char* programa);

// The whole program: batch mode when "--batch" is among the arguments, else the main window.
// Without a display the window is not tried: a message says so and points to batch mode.
int EjecutarPrograma(int argc, char** argv, Programa prog);

}  // namespace talud::gui
