// Placeholder bodies of the study's data dialogs; replaced dialog by dialog.
#include "dialogs/dialogos_datos.h"

#include <QString>

namespace talud::gui {

bool EditarCargaConcentrada(const ContextoDialogo&, Estudio&, int, bool) { return false; }
bool EditarCargaHorizontal(const ContextoDialogo&, Estudio&, int, bool) { return false; }
bool EditarCargaDistribuida(const ContextoDialogo&, Estudio&, int, bool) { return false; }
bool EditarCapaGeotextil(const ContextoDialogo&, Estudio&, int, bool) { return false; }
bool EditarPropiedadesSuelo(const ContextoDialogo&, Estudio&, int) { return false; }
bool EditarTipoGeotextil(const ContextoDialogo&, Estudio&, const QString&) { return false; }
bool EditarEmbalse(const ContextoDialogo&, Estudio&) { return false; }
bool EditarSismo(const ContextoDialogo&, Estudio&) { return false; }
bool EditarAnchoDovela(const ContextoDialogo&, Estudio&) { return false; }

}  // namespace talud::gui
