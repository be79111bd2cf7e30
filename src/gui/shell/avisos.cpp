// The prompt interface answered with QMessageBox, QInputDialog, QFileDialog and QFontDialog.
#include "shell/avisos.h"

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace talud::gui {

namespace {

// The text, title and icon of a message box. Messages carry names from studies, data files and
// settings: shown as typed, never as markup (no links, no pictures).
void Preparar(QMessageBox& caja, const QString& texto, const QString& titulo, Icono icono) {
    // setTextFormat must be set, because QMessageBox otherwise guesses whether the text is rich
    // text.
    caja.setTextFormat(Qt::PlainText);
    caja.setText(texto);
    caja.setWindowTitle(titulo.isEmpty() ? QStringLiteral(" ") : titulo);
    switch (icono) {
    case Icono::Ninguno:
        caja.setIcon(QMessageBox::NoIcon);
        break;
    case Icono::Informacion:
        caja.setIcon(QMessageBox::Information);
        break;
    case Icono::Advertencia:
        caja.setIcon(QMessageBox::Warning);
        break;
    case Icono::Pregunta:
        caja.setIcon(QMessageBox::Question);
        break;
    case Icono::Error:
        caja.setIcon(QMessageBox::Critical);
        break;
    }
}

}  // namespace

Respuesta AvisosQt::mensaje(const QString& texto, const QString& titulo, Icono icono,
                            Botones botones, bool conBeep) {
    if (conBeep) {
        QApplication::beep();
    }
    QMessageBox caja(m_padre);
    Preparar(caja, texto, titulo, icono);
    switch (botones) {
    case Botones::Aceptar:
        caja.setStandardButtons(QMessageBox::Ok);
        break;
    case Botones::SiNo:
        caja.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Botones::SiNoCancelar:
        caja.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case Botones::AceptarCancelar:
        caja.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Botones::SiNoCancelarDefectoCancelar:
        caja.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        caja.setDefaultButton(QMessageBox::Cancel);
        break;
    }
    // Cancel, Esc and any other result all map to Cancelar.
    switch (caja.exec()) {
    case QMessageBox::Yes:
        return Respuesta::Si;
    case QMessageBox::No:
        return Respuesta::No;
    case QMessageBox::Ok:
        return Respuesta::Aceptar;
    default:
        return Respuesta::Cancelar;
    }
}

int AvisosQt::eleccion(const QString& texto, const QString& titulo, Icono icono,
                       const QStringList& opciones, const QString& cancelar) {
    QMessageBox caja(m_padre);
    Preparar(caja, texto, titulo, icono);
    QList<QPushButton*> botones;
    for (const QString& o : opciones) {
        // Options are added in order with the accept role, so a button's index in botones equals
        // its position in opciones.
        botones << caja.addButton(o, QMessageBox::AcceptRole);
    }
    QPushButton* cancelarBoton = caja.addButton(cancelar, QMessageBox::RejectRole);
    caja.setEscapeButton(cancelarBoton);
    if (!botones.isEmpty()) {
        caja.setDefaultButton(botones.front());
    }
    caja.exec();
    // Esc and the window's close button click the cancel button.
    return static_cast<int>(botones.indexOf(qobject_cast<QPushButton*>(caja.clickedButton())));
}

bool AvisosQt::entrada(const QString& titulo, const QString& prompt, QString& valor) {
    bool ok = false;
    const QString r =
        QInputDialog::getText(m_padre, titulo, prompt, QLineEdit::Normal, valor, &ok);
    if (ok) {
        valor = r;
    }
    return ok;
}

QString AvisosQt::archivoAbrir(const QString& titulo, const QString& directorio,
                               const QString& filtro) {
    return QFileDialog::getOpenFileName(m_padre, titulo, directorio, filtro);
}

QString AvisosQt::archivoGrabar(const QString& titulo, const QString& inicial,
                                const QString& filtro) {
    QFileDialog d(m_padre, titulo, inicial, filtro);
    d.setAcceptMode(QFileDialog::AcceptSave);
    // The extension of the filter ("*.KSL", "*.xlsx", ...) is added to a name typed without one.
    const QRegularExpressionMatch ext =
        QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filtro);
    d.setDefaultSuffix(ext.hasMatch() ? ext.captured(1) : QStringLiteral("KSL"));
    // A rejected dialog or an empty selection returns an empty path, which callers read as
    // cancelled.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) {
        return {};
    }
    return d.selectedFiles().constFirst();
}

bool AvisosQt::fuente(const QString& titulo, QFont& f) {
    bool ok = false;
    const QFont elegida = QFontDialog::getFont(&ok, f, m_padre, titulo);
    // f takes the chosen font whenever the dialog was accepted. The return value is still false if
    // that font has no family name.
    if (ok) {
        f = elegida;
    }
    return ok && !elegida.family().isEmpty();
}

void AvisosQt::beep() { QApplication::beep(); }

}  // namespace talud::gui
