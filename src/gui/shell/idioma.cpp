// Loading Qt's Spanish translations.
#include "shell/idioma.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace talud::gui {

bool CargarTraduccionesQt(QCoreApplication& app, bool ingles) {
    if (ingles) {
        return false;
    }
    auto* t = new QTranslator(&app);
    if (!t->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    return true;
}

}  // namespace talud::gui
