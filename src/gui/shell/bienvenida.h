// The About window, which also serves as the welcome screen, and the user or business name
// asked at the first start.
#pragma once

#include <QDialog>

#include "base/mensajes.h"

namespace talud::gui {

class Avisos;

class Bienvenida : public QDialog {
    Q_OBJECT
public:
    // `conBoton`: the About window with its "&Cerrar" button; without it, the welcome screen.
    Bienvenida(Programa prog, bool ingles, const QString& usuario, bool conBoton, QWidget* padre);
};

// Longest user name kept: the first line of the name file, cut to this many characters.
inline constexpr qsizetype kLargoNombreUsuario = 200;

// The name stored at the first start, or empty. The file is read only when it is a regular file
// of at most 1 MB; otherwise `aviso`, when given, says why it was passed over.
QString LeerNombreUsuario(const QString& dirUsuario, QString* aviso = nullptr);

// The name printed on reports, drawings and tables: the one kept in the shared folder, else one
// that an older version kept beside this program's settings.
QString NombreUsuarioImpresion(const QString& dirComun, const QString& dirPrograma,
                               QString* aviso = nullptr);

// Copies a name stored beside one program's settings to the shared folder when that has none.
void CompartirNombreUsuario(const QString& dirPrograma, const QString& dirComun);

// The user-name step of the start-up: at the first start (no "new.syz"), or when the stored
// name has been lost, asks until a non-blank name is given and stores it. True once a name is
// stored.
bool NombreUsuario(const QString& dirUsuario, Avisos& avisos, bool ingles);

}  // namespace talud::gui
