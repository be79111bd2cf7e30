// The data dialogs of the study's items and parameters: soil properties, loads, reinforcement
// layers and types, reservoir, seismic coefficient and slice width. Each edits the study in
// place and reports whether it was accepted.
#pragma once

#include "base/mensajes.h"
#include "model/estudio.h"

class QString;
class QWidget;

namespace talud::gui {

class Avisos;

// What every data dialog needs from its caller.
struct ContextoDialogo {
    Programa prog;
    bool ingles;
    Avisos& avisos;
    QWidget* padre;
    bool& modificado;  // set when an accepted dialog changed a stored value
};

// Item dialogs. `indice` is 1-based. With `nuevo` the caller has already appended the item at
// `indice` (position from the current mouse point) and removes it again when the dialog is not
// accepted; otherwise the dialog edits the existing item.
bool EditarCargaConcentrada(const ContextoDialogo& c, Estudio& e, int indice, bool nuevo);
bool EditarCargaHorizontal(const ContextoDialogo& c, Estudio& e, int indice, bool nuevo);
bool EditarCargaDistribuida(const ContextoDialogo& c, Estudio& e, int indice, bool nuevo);
// A new layer, once accepted, is sorted into the layers by increasing elevation; `indiceFinal`
// (when given) receives its 1-based place after the sort, or `indice` for an existing layer.
bool EditarCapaGeotextil(const ContextoDialogo& c, Estudio& e, int indice, bool nuevo,
                         int* indiceFinal = nullptr);

// Soil properties of layer `capa` (0 = under the ground surface, j = under interface j).
// Accepted: gamma, c and phi as read, the layer's `PropiedadesDadas` flag set, and the study
// marked modified even when nothing changed.
bool EditarPropiedadesSuelo(const ContextoDialogo& c, Estudio& e, int capa);
// The first-use opening: the dialog of layer `capa` opens only while its `PropiedadesDadas`
// flag is false (choosing the surface tool, creating or choosing an interface). True when it
// opened and was accepted.
bool PropiedadesPrimeraVez(const ContextoDialogo& c, Estudio& e, int capa);
// The reinforcement type list ("GEOTEXT.DAT" in `dirUsuario`, seeded from the shipped list when
// missing, written back whole whichever button closed the dialog) and the study's chosen type.
// True when the study's type changed (the study is then marked modified).
bool EditarTipoGeotextil(const ContextoDialogo& c, Estudio& e, const QString& dirUsuario);
// Name of the type list file.
inline constexpr const char* kArchivoGeotextiles = "GEOTEXT.DAT";
// Reservoir level and fluid unit weight.
bool EditarEmbalse(const ContextoDialogo& c, Estudio& e);
// Input boxes: seismic coefficient [% of g] and slice width [m]. Cancel keeps the value; a
// number too large for the study is refused and asked again. True when a value was stored.
bool EditarSismo(const ContextoDialogo& c, Estudio& e);
bool EditarAnchoDovela(const ContextoDialogo& c, Estudio& e);

}  // namespace talud::gui
