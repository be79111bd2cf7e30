// The picture of the About window and welcome screen, painted by the program itself.
#pragma once

#include <QDate>
#include <QImage>
#include <QString>

#include "base/mensajes.h"

namespace talud::gui {

// The version of the programs ("0.1").
QString VersionPrograma();

// The date of the program file, as the About window shows it ("2026/12/13").
QString FechaPrograma();

// The About picture: a slope section cut by a failure circle, the program's title, version
// and the user's name, and "[EXE: yyyy/mm/dd]" at 348, 226.
QImage ImagenAcerca(Programa prog, bool ingles, const QString& usuario);

}  // namespace talud::gui
