// The scene painter on images: the world-to-picture mapping, snapping, label anchors, the
// reservoir line, the reinforcement layers' start abscissas and what the overlay shows per tool.
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <clocale>

#include "canvas/escena.h"

using namespace talud;
using namespace talud::gui;

namespace {

// Bounding box of every pixel that is not white.
QRect Tinta(const QImage& img) {
    QRect r;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixelColor(x, y) != QColor(Qt::white)) {
                r = r.united(QRect(x, y, 1, 1));
            }
        }
    }
    return r;
}

int Cuenta(const QImage& img, const QColor& c, const QRect& zona) {
    int n = 0;
    for (int y = zona.top(); y <= zona.bottom(); ++y) {
        for (int x = zona.left(); x <= zona.right(); ++x) {
            n += img.pixelColor(x, y) == c ? 1 : 0;
        }
    }
    return n;
}

Estudio Talud() {
    Estudio e;
    e.Reiniciar();
    e.ejes = {0, 0, 60, 30, 5, 5, 0};
    e.superficie.p = {{0, 10}, {20, 10}, {40, 20}, {60, 20}};
    return e;
}

QImage Pintar(Estudio& e, const OpcionesDibujo& op, const EstadoEdicion& ed, QSize tam = {660, 360}) {
    QImage img(tam, QImage::Format_RGB32);
    QPainter p(&img);
    PintarEscena(p, QSizeF(tam), e, op, ed, nullptr, {});
    return img;
}

}  // namespace

class EscenaTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { std::setlocale(LC_NUMERIC, "C"); }

    void ajustarValor_data() {
        QTest::addColumn<float>("v");
        QTest::addColumn<float>("paso");
        QTest::addColumn<float>("esperado");
        QTest::newRow("arriba") << 10.25F << 0.5F << 10.5F;
        QTest::newRow("abajo") << 10.24F << 0.5F << 10.0F;
        QTest::newRow("negativo a cero") << -0.25F << 0.5F << 0.0F;
        QTest::newRow("mitad sube") << 7.0F << 2.0F << 8.0F;
        QTest::newRow("mitad negativa sube") << -3.0F << 2.0F << -2.0F;
        QTest::newRow("desde cero, no desde el eje") << 101.0F << 5.0F << 100.0F;
    }
    void ajustarValor() {
        QFETCH(float, v);
        QFETCH(float, paso);
        QFETCH(float, esperado);
        QCOMPARE(AjustarValor(v, paso), esperado);
    }

    // With the axes starting at (100, 1500), the world point (110, 1510) lies 10 m right of and
    // above the axes origin; the picture is 1.1 LX wide and 1.2 LY high.
    void transformacion() {
        const Ejes ej{100, 1500, 50, 40, 5, 5, 0};
        const Vista v(ej, QSizeF(550, 480));
        const QPointF p = v.aPixel(110, 1510);
        QCOMPARE(p.x(), (10 + 2.5) * 550 / 55.0);
        QCOMPARE(p.y(), (44 - 10) * 480 / 48.0);
        const Punto w = v.aMundo(p);
        QCOMPARE(w.X, 110.0F);
        QCOMPARE(w.Y, 1510.0F);
        QCOMPARE(MundoAjustado(v, v.aPixel(112.6, 1512.4), 5, 0).X, 115.0F);
        QCOMPARE(v.radioMarcador(), 55.0 / 200);
    }

    // The ground surface of slot 9 passes through the pixel of each of its points.
    void superficieEnSuLugar() {
        Estudio e = Talud();
        e.ejes.XStart = 100;
        e.ejes.YStart = 1500;
        for (Punto& p : e.superficie.p) {
            p.X += 100;
            p.Y += 1500;
        }
        OpcionesDibujo op;
        const QImage img = Pintar(e, op, {});
        const Vista v(e.ejes, QSizeF(img.size()));
        const QPoint p = v.aPixel(130, 1515).toPoint();  // middle of the slope segment
        QVERIFY(Cuenta(img, op.colores[9], QRect(p - QPoint(2, 2), QSize(5, 5))) > 0);
    }

    void anclas_data() {
        QTest::addColumn<int>("ancla");
        QTest::addColumn<int>("dx");  // -1 text ends at x, 0 centred, 1 begins at x
        QTest::addColumn<int>("dy");  // -1 above y, 0 centred, 1 below y
        QTest::newRow("0") << 0 << 0 << 0;
        QTest::newRow("1") << 1 << 1 << 0;
        QTest::newRow("2") << 2 << -1 << 0;
        QTest::newRow("3") << 3 << 0 << -1;
        QTest::newRow("4") << 4 << 0 << 1;
        QTest::newRow("5") << 5 << 1 << -1;
        QTest::newRow("6") << 6 << 1 << 1;
        QTest::newRow("7") << 7 << -1 << -1;
        QTest::newRow("8") << 8 << -1 << 1;
    }
    void anclas() {
        QFETCH(int, ancla);
        QFETCH(int, dx);
        QFETCH(int, dy);
        QImage img(300, 200, QImage::Format_RGB32);
        img.fill(Qt::white);
        const QPointF punto(150, 100);
        {
            QPainter p(&img);
            p.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
            p.setPen(Qt::black);
            EscribirTexto(p, QStringLiteral("HHHH"), punto, ancla);
        }
        const QRect t = Tinta(img);
        QVERIFY(!t.isEmpty());
        const double cx = t.center().x();
        const double cy = t.center().y();
        const int tol = 4;
        if (dx == 0) {
            QVERIFY(std::abs(cx - punto.x()) <= tol);
        } else if (dx > 0) {
            QVERIFY(t.left() >= punto.x() - 1 && t.left() <= punto.x() + tol);
        } else {
            QVERIFY(t.right() <= punto.x() + 1 && t.right() >= punto.x() - tol);
        }
        // Capital letters: their ink lies within the text box, whose edge sits on y.
        if (dy == 0) {
            QVERIFY(std::abs(cy - punto.y()) <= tol);
        } else if (dy > 0) {
            QVERIFY(t.top() >= punto.y() && t.top() <= punto.y() + 8);
        } else {
            QVERIFY(t.bottom() <= punto.y() && t.bottom() >= punto.y() - 8);
        }
    }

    // The labels made of numbers read as the drawing has always written them, and write the
    // same pixels as that text written directly.
    void etiquetasDeNumeros_data() {
        QTest::addColumn<int>("forma");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<QString>("texto");
        using F = FormaEtiqueta;
        QTest::newRow("coordenadas") << int(F::Coordenadas) << 12.5 << -3.0 << "(12.50,-3.00)";
        QTest::newRow("cero negativo") << int(F::Coordenadas) << -0.0 << -0.001 << "(0.00,0.00)";
        QTest::newRow("con blanco") << int(F::CoordenadasBlanco) << 2.0 << 85.25 << " (2.00,85.25)";
        QTest::newRow("toneladas") << int(F::Toneladas) << 5.0 << 0.0 << "5[Ton]";
        QTest::newRow("repartida") << int(F::CargaRepartida) << 2.0 << 1.5 << "2[Ton/m] x 1.5 [m]";
        QTest::newRow("cota") << int(F::Cota) << 20.0 << 0.0 << "Y = 20.00 [m]";
    }
    void etiquetasDeNumeros() {
        QFETCH(int, forma);
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(QString, texto);
        const auto f = static_cast<FormaEtiqueta>(forma);
        QCOMPARE(TextoEtiqueta(f, a, b), texto);
        const auto pintar = [&](bool porNumeros) {
            QImage img(300, 60, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::white);
            QPainter p(&img);
            p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
            p.setPen(Qt::darkRed);
            for (int ancla = 0; ancla <= 8; ++ancla) {
                const QPointF punto(150, 30);
                if (porNumeros) {
                    EscribirEtiqueta(p, f, a, b, punto, ancla);
                } else {
                    EscribirTexto(p, texto, punto, ancla);
                }
            }
            return img;
        };
        // Twice: the second time the kept layout is drawn.
        const QImage directo = pintar(false);
        QVERIFY(!Tinta(directo).isEmpty());
        QCOMPARE(pintar(true), directo);
        QCOMPARE(pintar(true), directo);
    }

    // Labels kept for one font are not drawn, nor placed, in another: a larger font gives larger
    // labels that still end at their point, and going back gives the first picture again.
    void etiquetasConOtraFuente() {
        const auto pintar = [](int puntos) {
            QImage img(400, 100, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::white);
            QPainter p(&img);
            p.setFont(QFont(QStringLiteral("DejaVu Sans"), puntos));
            p.setPen(Qt::black);
            EscribirEtiqueta(p, FormaEtiqueta::Coordenadas, 12.5, 7.25, QPointF(300, 30), 2);
            EscribirTexto(p, QStringLiteral("Nota"), QPointF(300, 75), 2);
            return img;
        };
        const QImage chica = pintar(8);
        const QImage grande = pintar(16);
        for (const QImage* img : {&chica, &grande}) {
            const QRect t = Tinta(*img);
            QVERIFY(t.right() <= 301 && t.right() >= 294);
        }
        QVERIFY(Tinta(grande).width() > Tinta(chica).width() * 3 / 2);
        QVERIFY(Tinta(grande).height() > Tinta(chica).height());
        QCOMPARE(pintar(8), chica);
    }

    // The reservoir line runs at its level from abscissa 0 to where the level meets the ground
    // (x = 30 for a level of 15 on the slope from (20, 10) to (40, 20)); no line without fluid.
    void embalse() {
        Estudio e = Talud();
        e.nivelEmbalse = 15;
        e.pesoEspecificoFluido = 1;
        OpcionesDibujo op;
        QImage img = Pintar(e, op, {});
        const Vista v(e.ejes, QSizeF(img.size()));
        const QColor cian = ColorPaleta(3);
        const int y = static_cast<int>(v.aPixel(0, 15).y());
        const QRect fila(static_cast<int>(v.aPixel(0, 15).x()), y - 1,
                         static_cast<int>(v.aPixel(30, 15).x() - v.aPixel(0, 15).x()), 3);
        QVERIFY(Cuenta(img, cian, fila) > fila.width());
        const QRect despues(static_cast<int>(v.aPixel(33, 15).x()), y - 2, 50, 5);
        QCOMPARE(Cuenta(img, cian, despues), 0);

        e.pesoEspecificoFluido = 0;
        img = Pintar(e, op, {});
        QCOMPARE(Cuenta(img, cian, img.rect()), 0);
    }

    // A layer meeting the slope starts where its elevation crosses the ground; a layer above the
    // highest ground point gets -1 and is not drawn.
    void geotextiles() {
        Estudio e = Talud();
        e.geotextil = {"Malla", 3};
        e.capasGeotextil = {{15, 10, 0}, {25, 10, 0}};
        OpcionesDibujo op;
        const QImage img = Pintar(e, op, {});
        QCOMPARE(e.capasGeotextil[0].X0, 30.0F);
        QCOMPARE(e.capasGeotextil[1].X0, -1.0F);
        const Vista v(e.ejes, QSizeF(img.size()));
        const QRect banda = QRectF(v.aPixel(31, 15.5), v.aPixel(39, 14.5)).toRect();
        QVERIFY(Cuenta(img, op.colores[1], banda) > 0);
        const QRect arriba = QRectF(v.aPixel(31, 25.5), v.aPixel(39, 24.5)).toRect();
        QCOMPARE(Cuenta(img, op.colores[1], arriba), 0);
    }

    // The failure circle is on the overlay when no tool is active and hidden by the water-table
    // tool; the persistent layer never holds it.
    void circuloSegunHerramienta() {
        Estudio e = Talud();
        e.circulo = {30, 40, 2};  // through (20, 10)
        OpcionesDibujo op;
        op.ver = {false, false, false, false, false, false, false};
        EstadoEdicion ed;
        QImage conCirculo = Pintar(e, op, ed);
        QVERIFY(Cuenta(conCirculo, op.colores[8], conCirculo.rect()) > 50);
        ed.herramienta = herramienta::kFreatico;
        QImage sin = Pintar(e, op, ed);
        QCOMPARE(Cuenta(sin, op.colores[8], sin.rect()), 0);

        QImage capa(660, 360, QImage::Format_RGB32);
        capa.fill(Qt::white);
        {
            QPainter p(&capa);
            Escena(p, QSizeF(capa.size()), e, op).DibujarTodo(0, 0);
        }
        QCOMPARE(Cuenta(capa, op.colores[8], capa.rect()), 0);
    }
};

QTEST_MAIN(EscenaTest)
#include "escena_test.moc"
