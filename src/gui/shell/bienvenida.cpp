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
#include <QVBoxLayout>

#include "dialogs/campo_numero.h"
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
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 232));
    setPalette(pal);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(28, 24, 28, 20);
    auto* titulo = new QLabel(TituloPrograma(prog, ingles), this);
    QFont ft = titulo->font();
    ft.setPointSize(16);
    ft.setBold(true);
    titulo->setFont(ft);
    v->addWidget(titulo);
    if (!usuario.isEmpty()) {
        v->addWidget(new QLabel(usuario, this));
    }
    const QDateTime fecha = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    auto* exe = new QLabel(QStringLiteral("[EXE: ") + fecha.toString(QStringLiteral("yyyy/MM/dd")) +
                               QLatin1Char(']'),
                           this);
    exe->setObjectName(QStringLiteral("lblExe"));
    v->addWidget(exe, 0, Qt::AlignRight);
    if (conBoton) {
        auto* cerrar = new QPushButton(Tx(ingles, "&Cerrar", "&Close"), this);
        cerrar->setObjectName(QStringLiteral("cmdCerrar"));
        connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);
        v->addWidget(cerrar, 0, Qt::AlignHCenter);
    }
    CentrarFormulario(this);
}

QString LeerNombreUsuario(const QString& dirUsuario) {
    QFile f(dirUsuario + QLatin1Char('/') + QLatin1String(kArchivoUsuario));
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(f.readAll()).trimmed();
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
