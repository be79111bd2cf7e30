// Number forms and titles shared by the windows.
#include "shell/textos.h"

#include <cmath>

namespace talud::gui {

QString FormatoNumero(double v) {
    QString s = QString::number(v, 'f', 2);
    if (s == QLatin1String("-0.00")) {
        s = QStringLiteral("0.00");
    }
    return s;
}

QString FormatoGeneral(double v) {
    const auto f = static_cast<float>(v);
    if (!std::isfinite(f)) {
        return QStringLiteral("0");
    }
    if (f == 0.0F) {
        return QStringLiteral("0");
    }
    // Seven significant digits, the precision of a single, without exponent.
    const double a = std::fabs(static_cast<double>(f));
    const int enteros = a >= 1.0 ? static_cast<int>(std::floor(std::log10(a))) + 1 : 0;
    int decimales = std::max(0, 7 - enteros);
    if (a < 1.0) {
        decimales = std::min(15, 7 - static_cast<int>(std::floor(std::log10(a))) - 1);
    }
    QString s = QString::number(static_cast<double>(f), 'f', decimales);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) {
            s.chop(1);
        }
        if (s.endsWith(QLatin1Char('.'))) {
            s.chop(1);
        }
    }
    if (s == QLatin1String("-0")) {
        s = QStringLiteral("0");
    }
    return s;
}

QString FormatoSigno(double v) {
    const QString g = FormatoGeneral(v);
    return g.startsWith(QLatin1Char('-')) ? g : QStringLiteral(" ") + g;
}

QString TituloPrograma(Programa prog, bool ingles) {
    if (prog == Programa::Janbu) {
        return Tx(ingles, "Estabilidad de Kastril - Método de Janbu", "Slope Stability - Janbu Method");
    }
    return Tx(ingles, "Estabilidad de Kastril - Método de Bishop", "Slope Stability - Bishop Method");
}

QString TituloAplicacion() { return QStringLiteral("KASTRIL"); }

}  // namespace talud::gui
