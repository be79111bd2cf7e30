// The web site and support e-mail links: "PROGRAMA.DAT" and the addresses built into the
// programs when they are configured (empty unless the builder gives them).
#pragma once

#include <QString>
#include <QUrl>

namespace talud::gui {

struct Enlaces {
    QString web;     // without "http://"
    QString correo;  // support e-mail address
};

// The built-in addresses (CMake cache variables TALUD_WEB and TALUD_CORREO).
Enlaces EnlacesIncorporados();

// Reads "PROGRAMA.DAT" (line 1 web address, line 2 e-mail address); a missing file, a blank
// line or one that is no address gives the built-in address.
Enlaces LeerEnlaces(const QString& archivo);

// "http://" + web address; invalid when there is no address. An address already starting with
// a scheme ("https://") is kept as it is.
QUrl UrlWeb(const Enlaces& e);

// "mailto:" + address + "?subject=Usuario <program>&body=Texto del mensaje"; invalid when
// there is no address.
QUrl UrlCorreo(const Enlaces& e, const QString& programa);

}  // namespace talud::gui
