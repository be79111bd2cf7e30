// Welcome and About window; the user name file.
#include "shell/bienvenida.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>

#include <algorithm>
#include <string>

#include "dialogs/campo_numero.h"
#include "model/lectura.h"
#include "shell/acerca.h"
#include "shell/avisos.h"
#include "shell/textos.h"

namespace talud::gui {

namespace {

const char* const kArchivoUsuario = "KASTRIL.ID";
const char* const kMarcaPrimerInicio = "new.syz";

bool EscribirArchivo(const QString& ruta, const QByteArray& datos) {
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly)) {
        return false;
    }
    f.write(datos);
    return f.commit();
}

}  // namespace

Bienvenida::Bienvenida(Programa prog, bool ingles, const QString& usuario, bool conBoton,
                       QWidget* padre)
    : QDialog(padre, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("Bienvenida"));
    setWindowTitle(Tx(ingles, "Acerca de", "About"));
    const QImage imagen = ImagenAcerca(prog, ingles, usuario);
    auto* foto = new QLabel(this);
    foto->setObjectName(QStringLiteral("imgAcerca"));
    foto->setPixmap(QPixmap::fromImage(imagen));
    foto->setGeometry(0, 0, imagen.width(), imagen.height());
    // The date is painted on the picture; the label keeps it for whoever reads the window.
    auto* exe = new QLabel(QStringLiteral("[EXE: ") + FechaPrograma() + QLatin1Char(']'), this);
    exe->setObjectName(QStringLiteral("lblExe"));
    exe->hide();
    if (conBoton) {
        auto* cerrar = new QPushButton(Tx(ingles, "&Cerrar", "&Close"), this);
        cerrar->setObjectName(QStringLiteral("cmdCerrar"));
        cerrar->setDefault(true);
        cerrar->adjustSize();
        cerrar->move(imagen.width() - cerrar->width() - 12, imagen.height() - cerrar->height() - 10);
        connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);
    }
    setFixedSize(imagen.size());
    CentrarFormulario(this);
}

QString LeerNombreUsuario(const QString& dirUsuario, QString* aviso) {
    // Read as the settings are: a regular file only, bounded, never waiting on a pipe or a
    // device. The name is its first line, cut to what a report's heading can hold.
    const std::string ruta =
        QFile::encodeName(dirUsuario + QLatin1Char('/') + QLatin1String(kArchivoUsuario)).toStdString();
    std::string bytes;
    const Lectura l = LeerArchivoLimitado(ruta, kLimiteArchivoDatos, bytes);
    if (l != Lectura::Leido) {
        if (aviso != nullptr) {
            *aviso = QString::fromStdString(TextoLectura(l, ruta, kLimiteArchivoDatos, true));
        }
        return {};
    }
    const std::size_t fin = bytes.find_first_of("\r\n");
    QString nombre = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(std::min(fin, bytes.size()))).trimmed();
    if (nombre.size() > kLargoNombreUsuario) {
        qsizetype corte = kLargoNombreUsuario;
        if (nombre.at(corte - 1).isHighSurrogate()) {
            --corte;
        }
        nombre.truncate(corte);
    }
    return nombre;
}

QString NombreUsuarioImpresion(const QString& dirComun, const QString& dirPrograma, QString* aviso) {
    const QString nombre = LeerNombreUsuario(dirComun, aviso);
    return nombre.isEmpty() ? LeerNombreUsuario(dirPrograma) : nombre;
}

void CompartirNombreUsuario(const QString& dirPrograma, const QString& dirComun) {
    const QString nombre = LeerNombreUsuario(dirPrograma);
    if (nombre.isEmpty() || !LeerNombreUsuario(dirComun).isEmpty()) {
        return;
    }
    QDir().mkpath(dirComun);
    EscribirArchivo(dirComun + QLatin1Char('/') + QLatin1String(kArchivoUsuario),
                    nombre.toUtf8() + '\n');
    EscribirArchivo(dirComun + QLatin1Char('/') + QLatin1String(kMarcaPrimerInicio),
                    QByteArrayLiteral("-1\n"));
}

bool NombreUsuario(const QString& dirUsuario, Avisos& avisos, bool ingles) {
    QDir().mkpath(dirUsuario);
    const QString marca = dirUsuario + QLatin1Char('/') + QLatin1String(kMarcaPrimerInicio);
    // The name lives in the user's own folder, where reinstalling the program would not bring
    // it back: a lost or blank name is asked for again, as at the first start.
    if (QFileInfo::exists(marca) && !LeerNombreUsuario(dirUsuario).isEmpty()) {
        return true;
    }
    QString nombre;
    const QString prompt =
        Tx(ingles,
           "Introduzca un Nombre de Usuario o Empresa\rque aparecerá al abrir el programa y "
           "al\rimprimir los informes",
           "Please type the User or Bussiness name\rthat will be used on wellcome screen and "
           "on the\rprinted reports.")
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (;;) {
        QString valor;
        avisos.entrada(QStringLiteral("KASTRIL"), prompt, valor);
        if (!valor.trimmed().isEmpty()) {
            nombre = valor.trimmed();
            break;
        }
        avisos.informar(Tx(ingles, "Es obligatorio indicar un nombre de usuario",
                           "You must specify a username"),
                        Icono::Informacion, false);
    }
    EscribirArchivo(dirUsuario + QLatin1Char('/') + QLatin1String(kArchivoUsuario),
                    nombre.toUtf8() + '\n');
    EscribirArchivo(marca, QByteArrayLiteral("-1\n"));
    return true;
}

}  // namespace talud::gui
