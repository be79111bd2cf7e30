// The data dialogs of the study's items and parameters: soil properties, loads, reinforcement
// layers and types, reservoir, seismic coefficient and slice width. Each edits the study in
// place and reports whether it was accepted.
#pragma once

#include "analysis/mensajes.h"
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
bool EditarCapaGeotextil(const ContextoDialogo& c, Estudio& e, int indice, bool nuevo);

// Soil properties of layer `capa` (0 = under the ground surface, j = under interface j).
bool EditarPropiedadesSuelo(const ContextoDialogo& c, Estudio& e, int capa);
// The reinforcement type list ("GEOTEXT.DAT" in `dirUsuario`) and the study's chosen type.
bool EditarTipoGeotextil(const ContextoDialogo& c, Estudio& e, const QString& dirUsuario);
// Reservoir level and fluid unit weight.
bool EditarEmbalse(const ContextoDialogo& c, Estudio& e);
// Input boxes: seismic coefficient [% of g] and slice width [m].
bool EditarSismo(const ContextoDialogo& c, Estudio& e);
bool EditarAnchoDovela(const ContextoDialogo& c, Estudio& e);

}  // namespace talud::gui
