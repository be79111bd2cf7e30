// Finding the shipped data and reading the colour schemes.
#include "shell/recursos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace talud::gui {

namespace {

QColor DesdeBgr(unsigned long v) {
    return {static_cast<int>(v & 0xFFU), static_cast<int>((v >> 8) & 0xFFU),
            static_cast<int>((v >> 16) & 0xFFU)};
}

}  // namespace

QColor ColorPaleta(int i) {
    static const std::array<QColor, 16> paleta{
        QColor(0, 0, 0),     QColor(0, 0, 128),   QColor(0, 128, 0),     QColor(0, 128, 128),
        QColor(128, 0, 0),   QColor(128, 0, 128), QColor(128, 128, 0),   QColor(192, 192, 192),
        QColor(128, 128, 128), QColor(0, 0, 255), QColor(0, 255, 0),     QColor(0, 255, 255),
        QColor(255, 0, 0),   QColor(255, 0, 255), QColor(255, 255, 0),   QColor(255, 255, 255)};
    return paleta[static_cast<std::size_t>(i & 15)];
}

Colores ColoresPorDefecto() {
    Colores c;
    const std::array<unsigned long, 10> bgr{32768,    16512, 16711680, 255,   16744448,
                                            192,      12583104, 255,   32896, 8421376};
    for (std::size_t i = 0; i < bgr.size(); ++i) {
        c.slot[i + 1] = DesdeBgr(bgr[i]);
    }
    c.slot[0] = Qt::black;
    return c;
}

namespace {
QString& DirectorioFijado() {
    static QString d;
    return d;
}
}  // namespace

void FijarDirectorioDatos(const QString& dir) { DirectorioFijado() = dir; }

QString DirectorioDatos() {
    if (!DirectorioFijado().isEmpty()) {
        return DirectorioFijado();
    }
    const QString exe = QCoreApplication::applicationDirPath();
    QStringList candidatos{exe + QStringLiteral("/data"),
                           exe + QStringLiteral("/../share/taludes/data"),
                           exe + QStringLiteral("/../data")};
#ifdef TALUD_DATOS_FUENTE
    candidatos << QStringLiteral(TALUD_DATOS_FUENTE);
#endif
    for (const QString& d : candidatos) {
        if (QFileInfo(d + QStringLiteral("/skins")).isDir()) {
            return QDir(d).canonicalPath();
        }
    }
    return {};
}

QString ArchivoDatos(const QString& nombre) {
    const QString d = DirectorioDatos();
    if (d.isEmpty()) {
        return {};
    }
    for (const QString& f : QDir(d).entryList(QDir::Files)) {
        if (f.compare(nombre, Qt::CaseInsensitive) == 0) {
            return d + QLatin1Char('/') + f;
        }
    }
    return {};
}

QString DirectorioEsquemas() {
    const QString d = DirectorioDatos();
    return d.isEmpty() ? QString() : d + QStringLiteral("/skins");
}

QStringList EsquemasDisponibles() {
    const QString d = DirectorioEsquemas();
    if (d.isEmpty()) {
        return {};
    }
    return QDir(d).entryList({QStringLiteral("SKIN*")}, QDir::Dirs | QDir::NoDotAndDotDot,
                             QDir::Name);
}

bool LeerColores(const QString& esquema, Programa prog, Colores& c) {
    const QString dir = DirectorioEsquemas();
    // Only a folder of the schemes' folder, never a path elsewhere.
    if (dir.isEmpty() || esquema.isEmpty() || esquema.contains(QLatin1Char('/')) ||
        esquema.contains(QLatin1Char('\\')) || esquema.contains(QLatin1String(".."))) {
        return false;
    }
    // The file name is matched without regard to case ("COLORS.DAT", "colors.dat").
    const QDir d(dir + QLatin1Char('/') + esquema);
    QString ruta;
    for (const QString& f : d.entryList(QDir::Files)) {
        if (f.compare(QLatin1String("COLORS.DAT"), Qt::CaseInsensitive) == 0) {
            ruta = d.filePath(f);
        }
    }
    QFile archivo(ruta);
    if (ruta.isEmpty() || !archivo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    const int n = prog == Programa::Janbu ? 10 : 9;
    Colores leidos = c;
    int k = 0;
    while (k < n && !archivo.atEnd()) {
        const QByteArray linea = archivo.readLine().trimmed();
        if (linea.isEmpty()) {
            continue;
        }
        bool ok = false;
        const unsigned long v = linea.toULong(&ok);
        if (!ok || v > 0xFFFFFFUL) {
            return false;
        }
        leidos.slot[static_cast<std::size_t>(++k)] = DesdeBgr(v);
    }
    if (k < n) {
        return false;
    }
    c = leidos;
    return true;
}

}  // namespace talud::gui
