// The language of Qt's own texts (standard buttons, file and font dialogs).
#pragma once

class QCoreApplication;

namespace talud::gui {

// In Spanish, loads Qt's Spanish translations so that the standard buttons and dialogs speak
// the program's language; in English nothing is loaded. True when they were loaded.
bool CargarTraduccionesQt(QCoreApplication& app, bool ingles);

}  // namespace talud::gui
