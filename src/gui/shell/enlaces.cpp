// Reading "PROGRAMA.DAT" and building the web and mail addresses.
#include "shell/enlaces.h"

#include <QFile>

#include "model/codificacion.h"
#include "shell/textos.h"

#ifndef TALUD_WEB
#define TALUD_WEB ""
#endif
#ifndef TALUD_CORREO
#define TALUD_CORREO ""
#endif

namespace talud::gui {

Enlaces EnlacesIncorporados() {
    return {QStringLiteral(TALUD_WEB).trimmed(), QStringLiteral(TALUD_CORREO).trimmed()};
}

Enlaces LeerEnlaces(const QString& archivo) {
    Enlaces e = EnlacesIncorporados();
    QFile f(archivo);
    if (archivo.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        return e;
    }
    const QList<QByteArray> lineas = f.readAll().split('\n');
    auto linea = [&](int i) {
        return i < lineas.size() ? Q(Cp1252AUtf8(lineas[i].trimmed().toStdString())).trimmed()
                                 : QString();
    };
    const QString web = linea(0);
    const QString correo = linea(1);
    // A line that is not an address at all counts as blank.
    if (!web.isEmpty() && UrlWeb({web, QString()}).isValid()) {
        e.web = web;
    }
    if (!correo.isEmpty() && UrlCorreo({QString(), correo}, QString()).isValid()) {
        e.correo = correo;
    }
    return e;
}

QUrl UrlWeb(const Enlaces& e) {
    if (e.web.isEmpty() || e.web.contains(QLatin1Char(' '))) {
        return {};
    }
    const QString texto =
        e.web.contains(QStringLiteral("://")) ? e.web : QStringLiteral("http://") + e.web;
    QUrl u(texto, QUrl::StrictMode);
    return u.isValid() && !u.host().isEmpty() ? u : QUrl();
}

QUrl UrlCorreo(const Enlaces& e, const QString& programa) {
    if (e.correo.isEmpty() || !e.correo.contains(QLatin1Char('@')) ||
        e.correo.contains(QLatin1Char(' '))) {
        return {};
    }
    QUrl u(QStringLiteral("mailto:") + e.correo);
    u.setQuery(QStringLiteral("subject=Usuario %1&body=Texto del mensaje").arg(programa));
    return u.isValid() ? u : QUrl();
}

}  // namespace talud::gui
