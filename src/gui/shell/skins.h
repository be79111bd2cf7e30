// Colour schemes: the scheme folders "SKIN*", their palette colours and pictures, and the
// window `frmSkins` that chooses one.
#pragma once

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QString>

#include "base/mensajes.h"
#include "shell/recursos.h"

class QLabel;
class QListWidget;

namespace talud::gui {

class Avisos;

// Colours of the tool palette of a scheme. The palette widget reads them from the main window
// (`VentanaPrincipal::esquema()`), and repaints on `VentanaPrincipal::esquemaCambiado`.
struct ColoresPaleta {
    QColor fondo{192, 192, 192};    // palette body behind the buttons
    QColor boton{212, 208, 200};    // face of a button at rest
    QColor pulsado{170, 170, 170};  // face of the pressed button
    QColor luz{255, 255, 255};      // upper-left bevel
    QColor sombra{96, 96, 96};      // lower-right bevel
    QColor tinta{0, 0, 0};          // outlines and letters of the tool pictures
};

// Everything a scheme gives: the drawing's colour slots and the palette colours.
struct Esquema {
    QString carpeta;  // "SKIN01"
    Colores colores = ColoresPorDefecto();
    ColoresPaleta paleta;
};

// The name of a scheme in the language ("NOMBRE.DAT": Spanish on line 1, English on line 2);
// the folder name when the file is missing.
QString NombreEsquema(const QString& carpeta, bool ingles);

// Reads "PALETA.DAT" of a scheme (six colours 0x00BBGGRR: body, face, pressed, light, shadow,
// ink) into `p`; false (and `p` unchanged) when it is missing or not six valid values.
bool LeerColoresPaleta(const QString& carpeta, ColoresPaleta& p);

// Reads a whole scheme; missing pieces keep the values already in `e`. False when its
// "COLORS.DAT" cannot be read.
bool LeerEsquema(const QString& carpeta, Programa prog, Esquema& e);

// The palette picture "TOOL" + n + ".BMP" of a scheme (janbu's own layout in the "janbu"
// subfolder), n = 0 for none pressed. Empty when the file does not exist.
QString ArchivoPaleta(const QString& carpeta, Programa prog, int n);

// Paints the whole tool palette with tool `pulsada` pressed (0: none) in the colours of a
// scheme; the size is `TamanoPaleta(prog)`. Used to make the shipped palette pictures.
QSize TamanoPaleta(Programa prog);
void PintarPaleta(QPainter& p, Programa prog, int pulsada, const Colores& c,
                  const ColoresPaleta& cp);
// One tool's picture in a square `r` (the palette widget may draw its buttons with it).
void PintarIconoHerramienta(QPainter& p, const QRectF& r, Programa prog, int herramienta,
                            const Colores& c, const ColoresPaleta& cp);

// The colour-scheme window "Esquemas de color".
class FrmSkins : public QDialog {
    Q_OBJECT
public:
    FrmSkins(Programa prog, const QString& actual, bool ingles, Avisos& avisos, QWidget* padre);
    // The chosen folder after an accepted choice.
    [[nodiscard]] QString elegido() const { return m_elegido; }
    [[nodiscard]] QListWidget* lista() const { return m_lista; }

private:
    void mostrarVista();
    void aceptar();

    Programa m_prog;
    bool m_ingles;
    Avisos& m_avisos;
    QListWidget* m_lista = nullptr;
    QLabel* m_vista = nullptr;
    QString m_elegido;
};

}  // namespace talud::gui
