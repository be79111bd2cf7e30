// Makes the pictures shipped with the programs: the palette pictures and preview of every
// colour scheme ("TOOL" + n + ".BMP", "janbu/TOOL" + n + ".BMP", "tool0.bmp").
//   generar_datos --esquemas <data folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

#include "shell/recursos.h"
#include "shell/skins.h"

using namespace talud;
using namespace talud::gui;

namespace {

// A small section drawn in the scheme's colours, beside the palette, as the scheme's preview.
QImage Vista(const Esquema& e) {
    const QSize tp = TamanoPaleta(Programa::Bishop);
    QImage img(tp.width() + 150, tp.height(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    PintarPaleta(p, Programa::Bishop, 0, e.colores, e.paleta);
    p.translate(tp.width(), (tp.height() - 156) / 2.0);
    p.setRenderHint(QPainter::Antialiasing);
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
    p.drawArc(QRectF(20, -20, 130, 150), 200 * 16, 115 * 16);
    p.setBrush(c[4]);
    p.setPen(QPen(Qt::black, 0.8));
    p.drawEllipse(QPointF(85, 35), 3, 3);
    p.setPen(QPen(c[9], 2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(terreno);
    p.setPen(QPen(c[3], 1));
    p.setBrush(c[3]);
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

bool Grabar(const QImage& img, const QString& ruta) {
    if (!img.save(ruta, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(ruta));
        return false;
    }
    return true;
}

bool Paletas(const QString& carpeta, const Esquema& e) {
    bool ok = true;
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
    return Grabar(Vista(e), carpeta + QStringLiteral("/tool0.bmp")) && ok;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 || args[1] != QLatin1String("--esquemas")) {
        std::fprintf(stderr, "usage: generar_datos --esquemas <data folder>\n");
        return 2;
    }
    const QString skins = args[2] + QStringLiteral("/skins");
    bool ok = true;
    for (const QString& s : QDir(skins).entryList({QStringLiteral("SKIN*")}, QDir::Dirs)) {
        Esquema e;
        if (!LeerEsquema(s, Programa::Janbu, e)) {
            std::fprintf(stderr, "%s: COLORS.DAT cannot be read\n", qPrintable(s));
            ok = false;
            continue;
        }
        ok = Paletas(skins + QLatin1Char('/') + s, e) && ok;
    }
    return ok ? 0 : 1;
}
