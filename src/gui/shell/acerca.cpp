// Painting the About picture.
#include "shell/acerca.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "shell/textos.h"

#ifndef TALUD_VERSION
#define TALUD_VERSION "0.0"
#endif

namespace talud::gui {

// TALUD_VERSION is set at build time when given; otherwise the "0.0" defined above is shown.
QString VersionPrograma() { return QStringLiteral(TALUD_VERSION); }

// Takes the last-modified time of the running executable, not a build date, so copying or
// replacing the file changes what the About picture shows.
QString FechaPrograma() {
    const QDateTime fecha = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    return fecha.toString(QStringLiteral("yyyy/MM/dd"));
}

// Paints a fixed 480x300 picture back to front: sky, soil layers, water table, failure mass with
// slices and arc, ground line, then the texts. Each later step covers the earlier ones.
QImage ImagenAcerca(Programa prog, bool ingles, const QString& usuario) {
    const int w = 480;
    const int h = 300;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Sky.
    QLinearGradient cielo(0, 0, 0, h);
    cielo.setColorAt(0.0, QColor(34, 68, 110));
    cielo.setColorAt(1.0, QColor(150, 186, 214));
    p.fillRect(img.rect(), cielo);

    // The section: a crest on the right, a toe on the left, two soil layers below.
    const QPolygonF terreno{{0, 250}, {150, 250}, {300, 150}, {480, 150}};
    // Fills the region between the polyline techo and the horizontal line y = fondo by closing the
    // path along the bottom-right and bottom-left corners. techo must run left to right across the
    // whole width.
    auto suelo = [&](const QPolygonF& techo, double fondo, const QColor& c) {
        QPainterPath camino;
        camino.moveTo(techo.first());
        for (const QPointF& q : techo) {
            camino.lineTo(q);
        }
        camino.lineTo(w, fondo);
        camino.lineTo(0, fondo);
        camino.closeSubpath();
        p.fillPath(camino, c);
    };
    suelo(terreno, h, QColor(170, 136, 86));
    const QPolygonF interface1{{0, 272}, {480, 222}};
    // The lower layer is painted after the upper one, so it covers the upper layer's colour below
    // interface1. interface1 runs from y 272 to 222, which stays below the ground line at both
    // ends.
    suelo(interface1, h, QColor(128, 104, 72));
    p.setPen(QPen(QColor(70, 50, 30), 1.5));
    p.drawPolyline(interface1);
    // Water table.
    p.setPen(QPen(QColor(60, 120, 255), 1.5, Qt::DashLine));
    p.drawPolyline(QPolygonF{{0, 256}, {200, 236}, {330, 196}, {480, 190}});

    // Failure circle through toe and crest with its slices.
    const QPointF centro(215, 30);
    // The radius is the distance from the centre to the toe (150, 250), so the arc starts exactly
    // at the toe: sqrt(65² + 220²) ≈ 229.4.
    const double radio = std::hypot(150 - centro.x(), 250 - centro.y());
    // The lower half of the circle: image y grows downward, so centre.y plus the root is the part
    // below the centre. Outside the circle the root is clamped to 0.
    const auto cotaCirculo = [&](double x) {
        const double dx = x - centro.x();
        return centro.y() + std::sqrt(std::max(0.0, radio * radio - dx * dx));
    };
    // The ground line as a function of x: 250 left of the toe, 150 on the crest, and a straight
    // slope between them.
    const auto cotaTerreno = [&](double x) {
        if (x <= 150) {
            return 250.0;
        }
        if (x >= 300) {
            return 150.0;
        }
        return 250.0 - (x - 150.0) * 100.0 / 150.0;
    };
    double xs = 150;
    // Walks right from just past the toe until the arc reaches or rises above the ground, which
    // gives the exit point on the crest. With the numbers above: at 410.5 the arc is at y ≈
    // 150.02, below the crest; at 411 it is at ≈ 149.2. So xs = 411. If the arc never reached the
    // ground before x = 470, xs would stay at 150.
    for (double x = 151; x < 470; x += 0.5) {
        if (cotaCirculo(x) <= cotaTerreno(x)) {
            xs = x;
            break;
        }
    }
    // The sliding mass is closed by going out along the arc and back along the ground.
    QPainterPath masa;
    masa.moveTo(150, 250);
    for (double x = 150; x <= xs; x += 2) {
        masa.lineTo(x, cotaCirculo(x));
    }
    for (double x = xs; x >= 150; x -= 2) {
        masa.lineTo(x, cotaTerreno(x));
    }
    masa.closeSubpath();
    p.fillPath(masa, QColor(255, 210, 120, 120));
    p.setPen(QPen(QColor(200, 30, 30), 1.0));
    const int n = 10;
    for (int i = 1; i < n; ++i) {
        // Nine evenly spaced slice boundaries between the toe and xs, for example x = 176.1 for i
        // = 1 when xs = 411. Each one is drawn from the ground down to the arc.
        const double x = 150 + (xs - 150) * i / n;
        p.drawLine(QPointF(x, cotaTerreno(x)), QPointF(x, cotaCirculo(x)));
    }
    p.setPen(QPen(QColor(220, 20, 20), 2.2));
    QPainterPath arco;
    arco.moveTo(150, 250);
    for (double x = 150; x <= xs; x += 1) {
        arco.lineTo(x, cotaCirculo(x));
    }
    p.drawPath(arco);
    p.setPen(QPen(QColor(220, 20, 20, 150), 1.0, Qt::DotLine));
    p.drawLine(centro, QPointF(150, 250));
    p.drawLine(centro, QPointF(xs, cotaCirculo(xs)));
    p.setBrush(QColor(255, 230, 0));
    p.setPen(QPen(Qt::black, 1));
    p.drawEllipse(centro, 4, 4);
    p.setPen(QPen(QColor(30, 20, 10), 2.5));
    // The ground line is drawn last so that it sits on top of the mass fill and the slice lines.
    p.drawPolyline(terreno);

    // Texts.
    p.setPen(Qt::white);
    QFont grande(QStringLiteral("Liberation Serif"));
    grande.setPixelSize(30);
    grande.setBold(true);
    p.setFont(grande);
    p.drawText(QRect(16, 10, w - 32, 40), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("KASTRIL"));
    QFont medio(QStringLiteral("Liberation Sans"));
    medio.setPixelSize(15);
    p.setFont(medio);
    p.drawText(QRect(16, 48, w - 32, 22), Qt::AlignLeft | Qt::AlignVCenter,
               TituloPrograma(prog, ingles));
    QFont chico(QStringLiteral("Liberation Sans"));
    chico.setPixelSize(12);
    p.setFont(chico);
    p.drawText(QRect(16, 72, w - 32, 18), Qt::AlignLeft | Qt::AlignVCenter,
               Tx(ingles, "Versión ", "Version ") + VersionPrograma());
    if (!usuario.isEmpty()) {
        // A fixed 260 by 36 box with word wrap; a long name wraps inside it instead of running
        // across the picture.
        p.drawText(QRect(16, 92, 260, 36), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   Tx(ingles, "Licencia de uso: ", "Licensed to: ") + usuario);
    }
    // The date of the program file, where the window has always shown it.
    QFont sans(QStringLiteral("MS Sans Serif"));
    sans.setPointSize(8);
    sans.setBold(false);
    p.setFont(sans);
    p.setPen(Qt::black);
    // The point given to drawText is the baseline, so adding the ascent puts the top of the text
    // at y 226.
    p.drawText(QPoint(348, 226 + p.fontMetrics().ascent()),
               QStringLiteral("[EXE: ") + FechaPrograma() + QLatin1Char(']'));
    // Ends painting before the image is returned, so the returned copy holds the finished drawing.
    p.end();
    return img;
}

}  // namespace talud::gui
