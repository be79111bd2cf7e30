// Makes the pictures shipped with the programs: the palette pictures and preview of every
// colour scheme ("TOOL" + n + ".BMP", "janbu/TOOL" + n + ".BMP", the preview "VISTA.BMP" and the
// calculation window's "tools1f.bmp" / "tools1o.bmp"), and the pictures
// of the tutorial, taken from the program's own windows.
//   generar_datos --esquemas <data folder>
//   generar_datos --tutorial <folder> es|en
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

#include "dialogs/dialogos_simples.h"
#include "dialogs/ejes_frm.h"
#include "model/archivo.h"
#include "shell/acerca.h"
#include "shell/ayuda.h"
#include "shell/bienvenida.h"
#include "shell/avisos.h"
#include "shell/pistas.h"
#include "shell/recursos.h"
#include "shell/skins.h"
#include "shell/ventana_principal.h"

using namespace talud;
using namespace talud::gui;

namespace {

// A small section drawn in the scheme's colours, beside the palette, as the scheme's preview.
QImage Vista(const Esquema& e) {
    // The image is the palette plus a strip 150 px wide; the preview is 156 px tall and centred
    // vertically, so a palette 356 px tall would shift it down by 100.
    const QSize tp = TamanoPaleta(Programa::Bishop);
    QImage img(tp.width() + 150, tp.height(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // The palette is painted as for tool 0, the same picture that Paletas saves as TOOL0.
    PintarPaleta(p, Programa::Bishop, 0, e.colores, e.paleta);
    p.translate(tp.width(), (tp.height() - 156) / 2.0);
    p.setRenderHint(QPainter::Antialiasing);
    // Each element of the section is drawn in a different entry of the scheme's colour list, so
    // the preview shows the scheme's colours side by side.
    const auto& c = e.colores;
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.drawLine(8, 148, 142, 148);
    p.drawLine(8, 8, 8, 148);
    const QPolygonF terreno{{8, 120}, {50, 120}, {95, 70}, {142, 70}};
    p.setPen(QPen(c[2], 1.5));
    p.drawLine(QPointF(8, 136), QPointF(142, 112));
    p.setPen(QPen(c[5], 1.5));
    p.drawPolyline(QPolygonF{{8, 126}, {70, 110}, {100, 90}, {142, 88}});
    p.setPen(QPen(c[1], 2));
    p.drawLine(QPointF(70, 100), QPointF(128, 100));
    p.setPen(QPen(c[8], 1.5));
    // Qt arc angles are in sixteenths of a degree: the arc starts at 200° and spans 115°.
    p.drawArc(QRectF(20, -20, 130, 150), 200 * 16, 115 * 16);
    p.setBrush(c[4]);
    p.setPen(QPen(Qt::black, 0.8));
    p.drawEllipse(QPointF(85, 35), 3, 3);
    p.setPen(QPen(c[9], 2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(terreno);
    p.setPen(QPen(c[3], 1));
    p.setBrush(c[3]);
    // Each vertex of the ground line gets a filled 4×4 square centred on it.
    for (const QPointF& q : terreno) {
        p.drawRect(QRectF(q.x() - 2, q.y() - 2, 4, 4));
    }
    p.setPen(QPen(c[6], 2));
    p.drawLine(QPointF(120, 40), QPointF(120, 66));
    p.drawLine(QPointF(120, 66), QPointF(116, 60));
    p.drawLine(QPointF(120, 66), QPointF(124, 60));
    p.setPen(QPen(c[7], 1.5));
    p.drawLine(QPointF(20, 104), QPointF(44, 104));
    for (double x : {20.0, 32.0, 44.0}) {
        p.drawLine(QPointF(x, 104), QPointF(x, 118));
    }
    p.end();
    return img;
}

// Writes the image as BMP, and on failure names the path on stderr and returns false.
bool Grabar(const QImage& img, const QString& ruta) {
    if (!img.save(ruta, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(ruta));
        return false;
    }
    return true;
}

// The two tool buttons of the calculation window, print and export, side by side (2 columns,
// 1 row): at rest ("tools1f.bmp") and under the mouse ("tools1o.bmp").
QImage BotonesCalculo(const ColoresPaleta& cp, bool encima) {
    // Two 26-px cells give a 52×26 image; each button is 25×25, so one column and one row of
    // background separate the buttons.
    constexpr int kCelda = 26;
    QImage img(2 * kCelda, kCelda, QImage::Format_RGB32);
    img.fill(cp.fondo);
    QPainter p(&img);
    for (int i = 0; i < 2; ++i) {
        const QRect b(i * kCelda, 0, kCelda - 1, kCelda - 1);
        // At rest the light edge is on the top and left and the shadow on the bottom and right;
        // under the mouse they swap, which makes the button look pressed.
        p.fillRect(b, encima ? cp.pulsado : cp.boton);
        p.setPen(encima ? cp.sombra : cp.luz);
        p.drawLine(b.topLeft(), b.topRight());
        p.drawLine(b.topLeft(), b.bottomLeft());
        p.setPen(encima ? cp.luz : cp.sombra);
        p.drawLine(b.bottomLeft(), b.bottomRight());
        p.drawLine(b.topRight(), b.bottomRight());
        // Antialiasing is switched on only for the icon and off again at the end of the loop, so
        // the next button's bevel lines stay sharp.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(cp.tinta, 1.2));
        const int x = b.x();
        if (i == 0) {  // printer
            p.setBrush(Qt::white);
            p.drawRect(QRectF(x + 8, 4, 10, 7));
            p.setBrush(cp.boton.darker(130));
            p.drawRect(QRectF(x + 4, 10, 18, 8));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(x + 8, 15, 10, 7));
        } else {  // sheet with cells and an arrow out of it
            p.setBrush(Qt::white);
            p.drawRect(QRectF(x + 4, 4, 13, 17));
            for (int k = 1; k < 4; ++k) {
                // For k = 1..3 the lines fall at y = 8.25, 12.5 and 16.75, which splits the
                // sheet's 17 px height into four rows.
                p.drawLine(QPointF(x + 4, 4 + 4.25 * k), QPointF(x + 17, 4 + 4.25 * k));
            }
            p.drawLine(QPointF(x + 10.5, 4), QPointF(x + 10.5, 21));
            p.setPen(QPen(QColor(0, 110, 0), 2));
            p.drawLine(QPointF(x + 13, 13), QPointF(x + 22, 13));
            p.drawLine(QPointF(x + 22, 13), QPointF(x + 19, 10));
            p.drawLine(QPointF(x + 22, 13), QPointF(x + 19, 16));
        }
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);
    }
    p.end();
    return img;
}

bool Paletas(const QString& carpeta, const Esquema& e) {
    bool ok = Grabar(BotonesCalculo(e.paleta, false), carpeta + QStringLiteral("/tools1f.bmp"));
    ok = Grabar(BotonesCalculo(e.paleta, true), carpeta + QStringLiteral("/tools1o.bmp")) && ok;
    for (Programa prog : {Programa::Bishop, Programa::Janbu}) {
        const QString dir = prog == Programa::Janbu ? carpeta + QStringLiteral("/janbu") : carpeta;
        QDir().mkpath(dir);
        const int n = prog == Programa::Janbu ? 10 : 9;
        for (int h = 0; h <= n; ++h) {
            QImage img(TamanoPaleta(prog), QImage::Format_RGB32);
            QPainter p(&img);
            PintarPaleta(p, prog, h, e.colores, e.paleta);
            p.end();
            ok = Grabar(img, dir + QStringLiteral("/TOOL%1.BMP").arg(h)) && ok;
        }
    }
    return Grabar(Vista(e), carpeta + QStringLiteral("/VISTA.BMP")) && ok;
}

// Answers every question of the windows with its default, silently.
class AvisosMudos : public Avisos {
public:
    // Message boxes answer Aceptar, choices return -1, and input, file and font requests return as
    // if cancelled, so no window waits for the user.
    Respuesta mensaje(const QString&, const QString&, Icono, Botones, bool) override {
        return Respuesta::Aceptar;
    }
    int eleccion(const QString&, const QString&, Icono, const QStringList&,
                 const QString&) override {
        return -1;
    }
    bool entrada(const QString&, const QString&, QString&) override { return false; }
    QString archivoAbrir(const QString&, const QString&, const QString&) override { return {}; }
    QString archivoGrabar(const QString&, const QString&, const QString&) override { return {}; }
    bool fuente(const QString&, QFont&) override { return false; }
    void beep() override {}
};

// The widget is shown and pending events are processed so that it is laid out and painted before
// `grab` takes its picture.
bool GrabarPng(QWidget* w, const QString& ruta) {
    w->show();
    QCoreApplication::processEvents();
    if (!w->grab().save(ruta, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(ruta));
        return false;
    }
    return true;
}

// The stages of the example study, from the axes alone to the computed circle, each drawn in
// the main window as the user sees it.
int Tutorial(const QString& salida, bool ingles) {
    QDir().mkpath(salida);
    QTemporaryDir tmp;
    Estudio completo;
    const QString ejemplo = DirectorioDatos() + QStringLiteral("/examples/ejemplo.KSL");
    // Every stage is cut from this one example study, so the run stops with 1 when the example
    // cannot be read.
    if (!LeerEstudio(ejemplo.toStdString(), completo, ingles).ok) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(ejemplo));
        return 1;
    }
    // The settings go into the temporary folder, which is removed when `tmp` goes out of scope,
    // and every question gets the silent answers.
    VentanaPrincipal w(Programa::Bishop, ingles, tmp.path(), std::make_unique<AvisosMudos>());
    w.resize(900, 620);
    bool ok = GrabarPng(&w, salida + QStringLiteral("/01_vacia.png"));

    bool mod = false;
    Ejes ejes = completo.ejes;
    AvisosMudos avisos;
    {
        // The axes and titles dialogs are built on copies taken from the example and are only
        // photographed, never executed.
        EjesFrm d(ejes, mod, ingles, avisos, &w);
        ok = GrabarPng(&d, salida + QStringLiteral("/02_ejes.png")) && ok;
    }
    {
        std::array<std::string, 3> t = completo.titulos;
        FrmTitus d(t, mod, ingles, &w);
        ok = GrabarPng(&d, salida + QStringLiteral("/03_titulos.png")) && ok;
    }
    // Each stage is written to the same temporary KSL file and opened with the window's own Abrir,
    // as the user would, and the factor is computed only for the last stage.
    auto etapa = [&](Estudio e, const char* nombre, bool calcular) {
        const QString ksl = tmp.filePath(QStringLiteral("etapa.KSL"));
        GrabarEstudio(ksl.toStdString(), e, ingles);
        w.Abrir(ksl);
        if (calcular) {
            w.FactorSeguridad();
        }
        return GrabarPng(&w, salida + QLatin1Char('/') + QLatin1String(nombre));
    };
    // The first stage keeps the ground and a single soil; the following stages add back the water
    // level, interfaces and soils, then the loads, geotextiles and texts. Only the last stage, the
    // full example, has the saved circles and the circle.
    Estudio e = completo;
    e.nivelFreatico = {};
    e.interfaces.clear();
    e.suelos.resize(1);
    e.cargasConcentradas.clear();
    e.cargasDistribuidas.clear();
    e.capasGeotextil.clear();
    e.textos.clear();
    e.circulosGuardados.clear();
    e.circulo = {};
    ok = etapa(e, "04_superficie.png", false) && ok;
    e.nivelFreatico = completo.nivelFreatico;
    e.interfaces = completo.interfaces;
    e.suelos = completo.suelos;
    ok = etapa(e, "05_estratos.png", false) && ok;
    e.cargasConcentradas = completo.cargasConcentradas;
    e.cargasDistribuidas = completo.cargasDistribuidas;
    e.capasGeotextil = completo.capasGeotextil;
    e.textos = completo.textos;
    ok = etapa(e, "06_cargas.png", false) && ok;
    ok = etapa(completo, "07_factor.png", true) && ok;
    return ok ? 0 : 1;
}

// The small windows of the program, to look at: tip of the day, About, colour schemes and three
// help pages.
int Ventanas(const QString& salida, bool ingles) {
    QDir().mkpath(salida);
    const QString sufijo = ingles ? QStringLiteral("_en.png") : QStringLiteral("_es.png");
    AvisosMudos avisos;
    bool ok = true;
    SelectorPistas sel(LeerPistas(ArchivoDatos(QStringLiteral("PISTAS.DAT"))));
    sel.setPrimera(6);
    bool mostrar = true;
    {
        VentanaPistas w(sel, mostrar, ingles, nullptr);
        ok = GrabarPng(&w, salida + QStringLiteral("/pistas") + sufijo) && ok;
    }
    {
        Bienvenida w(Programa::Bishop, ingles, QStringLiteral("Geotecnia del Sur S.L."), true, nullptr);
        ok = GrabarPng(&w, salida + QStringLiteral("/acerca") + sufijo) && ok;
    }
    {
        FrmSkins w(Programa::Bishop, QStringLiteral("SKIN01"), ingles, avisos, nullptr);
        w.lista()->setCurrentRow(2);
        ok = GrabarPng(&w, salida + QStringLiteral("/esquemas") + sufijo) && ok;
    }
    for (const char* p : {"indice.html", "tabla_calculo.html", "ejes.html", "tutor.html"}) {
        VentanaAyuda w(ingles, nullptr);
        w.MostrarPagina(QString::fromLatin1(p));
        // The file name is the page name up to its first dot: "tabla_calculo.html" in English
        // gives "ayuda_tabla_calculo_en.png".
        ok = GrabarPng(&w, salida + QStringLiteral("/ayuda_") + QString::fromLatin1(p).section(QLatin1Char('.'), 0, 0) + sufijo) && ok;
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // `args[0]` is the program, so the two four-argument forms are checked first; any language
    // other than "en" gives the Spanish pictures.
    if (args.size() == 4 && args[1] == QLatin1String("--ventanas")) {
        return Ventanas(args[2], args[3] == QLatin1String("en"));
    }
    if (args.size() == 4 && args[1] == QLatin1String("--tutorial")) {
        return Tutorial(args[2], args[3] == QLatin1String("en"));
    }
    // Anything other than exactly "--esquemas <folder>" prints the usage and exits with 2.
    if (args.size() != 3 || args[1] != QLatin1String("--esquemas")) {
        std::fprintf(stderr, "usage: generar_datos --esquemas <data folder> | --tutorial <folder> es|en\n");
        return 2;
    }
    const QString skins = args[2] + QStringLiteral("/skins");
    bool ok = true;
    // Every subfolder of `skins` whose name starts with "SKIN" is one scheme; a scheme that cannot
    // be read is reported and skipped, and the exit code becomes 1.
    for (const QString& s : QDir(skins).entryList({QStringLiteral("SKIN*")}, QDir::Dirs)) {
        Esquema e;
        if (!LeerEsquema(s, Programa::Janbu, e)) {
            std::fprintf(stderr, "%s: COLORS.DAT cannot be read\n", qPrintable(s));
            ok = false;
            continue;
        }
        // The scheme's pictures are written into that scheme's own folder.
        ok = Paletas(skins + QLatin1Char('/') + s, e) && ok;
    }
    return ok ? 0 : 1;
}
