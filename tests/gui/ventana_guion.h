// A main window answering through a scripted responder, shown at a fixed size.
#pragma once

#include <memory>

#include "avisos_guion.h"
#include "shell/ventana_principal.h"

namespace talud::gui {

inline std::unique_ptr<VentanaPrincipal> VentanaConGuion(Programa prog, const QString& dirUsuario) {
    auto w = std::make_unique<VentanaPrincipal>(prog, false, dirUsuario, std::make_unique<AvisosGuion>());
    w->resize(900, 650);
    w->show();
    return w;
}

}  // namespace talud::gui
