// The box of centres dragged on the drawing from the search dialog, and the map of a search as
// the window shows it and copies it: the contour bands of a circle search, the lowest polylines
// of a polyline search coloured by factor with the minimum boldest.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRubberBand>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <functional>
#include <vector>

#include "analysis/busqueda.h"
#include "avisos_guion.h"
#include "canvas/lienzo.h"
#include "canvas/paleta.h"
#include "model/archivo.h"
#include "shell/busqueda_dlg.h"
#include "shell/ventana_principal.h"
#include "registro_pintado.h"

using namespace talud;
using namespace talud::gui;

namespace {

const QString kACADS = QStringLiteral(TALUD_DATA "/verification/acads1a.KSL");

// Runs the steps one after the other, each once its condition holds, while `disparar` runs the
// modal command; fails when a step waits more than five seconds.
class Guion : public QObject {
  public:
    struct Paso {
        std::function<bool()> listo;
        std::function<void()> hacer;
    };
    void correr(std::vector<Paso> pasos, const std::function<void()>& disparar) {
        m_pasos = std::move(pasos);
        m_i = 0;
        m_espera = 0;
        QTimer reloj;
        QObject::connect(&reloj, &QTimer::timeout, this, [this, &reloj] {
            if (m_i >= m_pasos.size()) {
                reloj.stop();
                return;
            }
            if (++m_espera > 250) {
                m_atascado = static_cast<int>(m_i);
                reloj.stop();
                // Leave whatever is modal so that the command returns.
                if (QWidget* m = QApplication::activeModalWidget()) {
                    m->close();
                }
                return;
            }
            if (m_pasos[m_i].listo()) {
                Paso p = m_pasos[m_i++];
                m_espera = 0;
                p.hacer();
            }
        });
        reloj.start(20);
        disparar();
        reloj.stop();
    }
    int atascado() const { return m_atascado; }
    std::size_t hechos() const { return m_i; }

  private:
    std::vector<Paso> m_pasos;
    std::size_t m_i = 0;
    int m_espera = 0;
    int m_atascado = -1;
};

int Saturados(const QImage& img, QRect zona, const QImage* distinto = nullptr) {
    int n = 0;
    zona = zona.intersected(img.rect());
    for (int y = zona.top(); y <= zona.bottom(); ++y) {
        for (int x = zona.left(); x <= zona.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.saturation() > 60 && (distinto == nullptr || c != distinto->pixelColor(x, y))) {
                ++n;
            }
        }
    }
    return n;
}

bool Parecido(const QColor& a, const QColor& b, int tol = 12) {
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
           std::abs(a.blue() - b.blue()) <= tol;
}

} // namespace

class BusquedaMapaTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_tmp;

    std::unique_ptr<VentanaPrincipal> abrir(Programa prog, const QString& nombre) {
        const QString destino = m_tmp.filePath(nombre + QStringLiteral(".KSL"));
        QFile::remove(destino);
        if (!QFile::copy(kACADS, destino)) {
            return {};
        }
        QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner);
        auto w = std::make_unique<VentanaPrincipal>(prog, false,
                                                    m_tmp.filePath(QStringLiteral("u_") + nombre),
                                                    std::make_unique<AvisosGuion>());
        w->resize(1000, 720);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()) || !w->AbrirLineaComandos(destino)) {
            return {};
        }
        return w;
    }

    static DialogoBusqueda* dialogo(VentanaPrincipal* w) {
        auto* d = w->findChild<DialogoBusqueda*>(QStringLiteral("DialogoBusqueda"));
        return d != nullptr && d->isVisible() ? d : nullptr;
    }

    static double campo(DialogoBusqueda* d, const char* nombre) {
        return d->findChild<QDoubleSpinBox*>(QString::fromLatin1(nombre))->value();
    }

    static bool arrastrando(Lienzo* l) {
        auto* aviso = l->findChild<QLabel*>(QStringLiteral("avisoCaja"));
        return aviso != nullptr && aviso->isVisible();
    }

  private slots:
    // "&Dibujar caja" lets the user drag the box on the drawing with a rubber band; the fields
    // get the box's corners in world coordinates, least first whichever way it was dragged; a
    // click without a drag is no box; Esc leaves the fields as they were; the search then uses
    // the dragged box.
    void cajaArrastradaEnElDibujo() {
        auto w = abrir(Programa::Bishop, QStringLiteral("caja"));
        QVERIFY(w);
        Lienzo* l = w->lienzo();
        const Vista v = l->vista();
        QVERIFY(v.valida());
        // Dragged from the lower right corner to the upper left one.
        const QPoint desde = v.aPixel(40.0, 42.0).toPoint();
        const QPoint medio = v.aPixel(31.0, 50.0).toPoint();
        const QPoint hasta = v.aPixel(22.0, 58.0).toPoint();
        const double tolX = std::max<double>(l->pasoX(), 1.0 / v.pxPorX()) + 0.006;
        const double tolY = std::max<double>(l->pasoY(), 1.0 / v.pxPorY()) + 0.006;

        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        double antesX0 = 0;
        bool bandaVista = false;
        QRect bandaGeom;
        bool dialogoOculto = false;
        bool sigueTrasClic = false;
        double trasEscX0 = 0, trasEscY1 = 0;
        auto pulsar = [](DialogoBusqueda* d, const char* boton) {
            QTest::mouseClick(d->findChild<QPushButton*>(QString::fromLatin1(boton)),
                              Qt::LeftButton);
        };
        Guion g;
        g.correr(
            {
                {[&] { return dialogo(w.get()) != nullptr; },
                 [&] {
                     DialogoBusqueda* d = dialogo(w.get());
                     auto* b = d->findChild<QPushButton*>(QStringLiteral("cmdDibujarCaja"));
                     QVERIFY(b != nullptr);
                     QCOMPARE(b->text(), QStringLiteral("&Dibujar caja"));
                     antesX0 = campo(d, "txtX0");
                     pulsar(d, "cmdDibujarCaja");
                 }},
                {[&] { return arrastrando(l); },
                 [&] {
                     dialogoOculto = dialogo(w.get()) == nullptr;
                     QTest::mousePress(l, Qt::LeftButton, {}, desde);
                     QTest::mouseMove(l, medio);
                     auto* banda = l->findChild<QRubberBand*>();
                     bandaVista = banda != nullptr && banda->isVisible();
                     bandaGeom = banda != nullptr ? banda->geometry() : QRect();
                     QTest::mouseMove(l, hasta);
                     QTest::mouseRelease(l, Qt::LeftButton, {}, hasta);
                 }},
                {[&] { return dialogo(w.get()) != nullptr; },
                 [&] {
                     DialogoBusqueda* d = dialogo(w.get());
                     x0 = campo(d, "txtX0");
                     y0 = campo(d, "txtY0");
                     x1 = campo(d, "txtX1");
                     y1 = campo(d, "txtY1");
                     pulsar(d, "cmdDibujarCaja");
                 }},
                // A click is not a box; Esc then gives up the drag.
                {[&] { return arrastrando(l); },
                 [&] {
                     QTest::mouseClick(l, Qt::LeftButton, {}, medio);
                     QTest::qWait(60);
                     sigueTrasClic = arrastrando(l) && dialogo(w.get()) == nullptr;
                     QTest::mousePress(l, Qt::LeftButton, {}, medio);
                     QTest::mouseMove(l, desde);
                     QTest::keyClick(l, Qt::Key_Escape);
                 }},
                {[&] { return dialogo(w.get()) != nullptr; },
                 [&] {
                     DialogoBusqueda* d = dialogo(w.get());
                     trasEscX0 = campo(d, "txtX0");
                     trasEscY1 = campo(d, "txtY1");
                     d->findChild<QSpinBox*>(QStringLiteral("txtNX"))->setValue(6);
                     d->findChild<QSpinBox*>(QStringLiteral("txtNY"))->setValue(6);
                     pulsar(d, "cmdAceptar");
                 }},
            },
            [&] { w->findChild<QAction*>(QStringLiteral("mnuBuscarCritica"))->trigger(); });
        QCOMPARE(g.atascado(), -1);
        QVERIFY(dialogoOculto);
        QVERIFY(bandaVista);
        QCOMPARE(bandaGeom, QRect(medio, desde));
        QVERIFY(std::abs(antesX0 - 22.0) > tolX); // the default box is elsewhere
        QVERIFY2(std::abs(x0 - 22.0) <= tolX && std::abs(x1 - 40.0) <= tolX,
                 qPrintable(QStringLiteral("%1 %2").arg(x0).arg(x1)));
        QVERIFY2(std::abs(y0 - 42.0) <= tolY && std::abs(y1 - 58.0) <= tolY,
                 qPrintable(QStringLiteral("%1 %2").arg(y0).arg(y1)));
        QVERIFY(sigueTrasClic);
        QCOMPARE(trasEscX0, x0);
        QCOMPARE(trasEscY1, y1);
        QVERIFY(l->findChild<QRubberBand*>() == nullptr ||
                !l->findChild<QRubberBand*>()->isVisible());
        QVERIFY(l->findChild<QLabel*>(QStringLiteral("avisoCaja")) == nullptr);
        // The search ran over the dragged box.
        const MapaFS& m = l->mapa();
        QVERIFY(!m.vacio());
        QCOMPARE(m.caja.x0, x0);
        QCOMPARE(m.caja.y0, y0);
        QCOMPARE(m.caja.x1, x1);
        QCOMPARE(m.caja.y1, y1);
        QCOMPARE(m.caja.nx, 6);
    }

    // While dragging, Esc gives up and the main window takes no keys or clicks; the study is
    // left as it was when the dialog is then cancelled.
    void escYCancelarNoCambianNada() {
        auto w = abrir(Programa::Bishop, QStringLiteral("esc"));
        QVERIFY(w);
        Lienzo* l = w->lienzo();
        const Estudio antes = w->estudio();
        const int herramientaAntes = w->herramienta();
        Guion g;
        g.correr({{[&] { return dialogo(w.get()) != nullptr; },
                   [&] {
                       QTest::mouseClick(dialogo(w.get())->findChild<QPushButton*>(
                                             QStringLiteral("cmdDibujarCaja")),
                                         Qt::LeftButton);
                   }},
                  {[&] { return arrastrando(l); },
                   [&] {
                       // Ctrl+K would compute the factor; a press on the drawing starts a box.
                       QTest::keyClick(w.get(), Qt::Key_K, Qt::ControlModifier);
                       QTest::mousePress(l, Qt::LeftButton, {}, QPoint(100, 100));
                       QTest::mouseMove(l, QPoint(200, 180));
                       QTest::keyClick(w.get(), Qt::Key_Escape);
                   }},
                  {[&] { return dialogo(w.get()) != nullptr; },
                   [&] { QTest::keyClick(dialogo(w.get()), Qt::Key_Escape); }}},
                 [&] { w->findChild<QAction*>(QStringLiteral("mnuBuscarCritica"))->trigger(); });
        QCOMPARE(g.atascado(), -1);
        QVERIFY(w->estudio().circulo == antes.circulo);
        QVERIFY(!w->Modificado());
        QVERIFY(l->mapa().vacio());
        QVERIFY(!l->panel()->isVisible());
        QCOMPARE(w->herramienta(), herramientaAntes);
    }

    // The circle map and its copy: coloured bands over the box, the legend's ten colours at the
    // top right, and "Copiar Dibujo" puts the map on the clipboard with the drawing.
    void mapaBishopEnPantallaYCopia() {
        auto w = abrir(Programa::Bishop, QStringLiteral("mapa_b"));
        QVERIFY(w);
        Lienzo* l = w->lienzo();
        Guion g;
        g.correr({{[&] { return dialogo(w.get()) != nullptr; },
                   [&] {
                       DialogoBusqueda* d = dialogo(w.get());
                       d->setCaja(26, 42, 40, 62);
                       QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdAceptar")),
                                         Qt::LeftButton);
                   }}},
                 [&] { w->findChild<QAction*>(QStringLiteral("mnuBuscarCritica"))->trigger(); });
        QCOMPARE(g.atascado(), -1);
        const MapaFS& m = l->mapa();
        QVERIFY(!m.vacio());
        const Vista v = l->vista();
        const QRect caja =
            QRectF(v.aPixel(26, 62), v.aPixel(40, 42)).toRect().adjusted(3, 3, -3, -3);
        const QImage pantalla = l->grab().toImage();
        if (qEnvironmentVariableIsSet("TALUD_MAPA_PNG")) {
            w->grab().save(qEnvironmentVariable("TALUD_MAPA_PNG") + QStringLiteral("_bishop.png"),
                           "PNG");
        }
        const QImage sinMapa = l->imagenPersistente();
        // The box is coloured by the map where circles converged (here nearly all of it).
        const auto finitos = std::count_if(m.valores.begin(), m.valores.end(),
                                           [](double f) { return std::isfinite(f); });
        QVERIFY(finitos > static_cast<long>(m.valores.size()) * 9 / 10);
        const QRect panel = l->panel()->isVisible() ? l->panel()->geometry() : QRect();
        const int area = caja.width() * caja.height() -
                         panel.intersected(caja).width() * panel.intersected(caja).height();
        QVERIFY2(Saturados(pantalla, caja, &sinMapa) > area * 8 / 10,
                 qPrintable(QString::number(Saturados(pantalla, caja, &sinMapa))));
        QCOMPARE(pantalla.pixelColor(v.aPixel(m.xMin, m.yMin).toPoint()).lightness() < 80, true);
        // The legend: every band's colour in the top right corner, clear of the palette.
        const QRect leyenda(l->width() - 320, 0, 320, 260);
        const QRect paleta = w->paleta()->geometry().translated(-l->pos());
        QVERIFY(paleta.intersects(leyenda));
        for (const double f : {static_cast<double>(m.F), 1.5 * m.F, 1.99 * m.F}) {
            const QColor c = ColorMapaFS(m, f);
            bool hallado = false;
            bool tapado = false;
            for (int y = leyenda.top(); y < leyenda.bottom(); ++y) {
                for (int x = leyenda.left(); x < leyenda.right(); ++x) {
                    if (Parecido(pantalla.pixelColor(x, y), c)) {
                        hallado = true;
                        tapado = tapado || paleta.contains(x, y);
                    }
                }
            }
            QVERIFY2(hallado && !tapado, qPrintable(QString::number(f)));
        }
        QCOMPARE(Saturados(sinMapa, leyenda), 0);
        // The copy of the drawing carries the map; the persistent layer alone does not.
        w->CopiarDibujo();
        const QImage copia = l->imagenCopia();
        // (the copy has no panel or overlay over the map)
        QVERIFY(Saturados(copia, caja, &sinMapa) >= Saturados(pantalla, caja, &sinMapa));
        const QImage portapapeles = QGuiApplication::clipboard()->image();
        if (!portapapeles.isNull()) {
            QCOMPARE(portapapeles.size(), copia.size());
            QVERIFY(Saturados(portapapeles, caja, &sinMapa) > caja.width() * caja.height() / 2);
        }
        // The next change of the study takes the map off the drawing and the copy.
        w->findChild<QAction*>(QStringLiteral("mnuDeshacer"))->trigger();
        QVERIFY(l->mapa().vacio());
        QCOMPARE(Saturados(l->imagenCopia(), caja, &sinMapa), 0);
    }

    // After a polyline search the ten lowest polylines are drawn in the colours of their
    // factors, the minimum boldest and on top, with the same legend; gone after the next change.
    void mapaJanbuPoligonales() {
        auto w = abrir(Programa::Janbu, QStringLiteral("mapa_j"));
        QVERIFY(w);
        Lienzo* l = w->lienzo();
        const QImage antes = l->grab().toImage();
        bool sinCaja = false;
        Guion g;
        g.correr({{[&] { return dialogo(w.get()) != nullptr; },
                   [&] {
                       // Polylines have no box of centres to drag.
                       sinCaja = dialogo(w.get())->findChild<QPushButton*>(
                                     QStringLiteral("cmdDibujarCaja")) == nullptr;
                       QTest::mouseClick(
                           dialogo(w.get())->findChild<QPushButton*>(QStringLiteral("cmdAceptar")),
                           Qt::LeftButton);
                   }}},
                 [&] { w->findChild<QAction*>(QStringLiteral("mnuBuscarCritica"))->trigger(); });
        QCOMPARE(g.atascado(), -1);
        QVERIFY(sinCaja);
        const MapaFS& m = l->mapa();
        QCOMPARE(m.poligonales.size(), static_cast<std::size_t>(kMenores));
        QVERIFY(m.valores.empty());
        QVERIFY(m.poligonales[0].poligonal == w->estudio().superficies[0].linea);
        QCOMPARE(m.F, w->F());
        for (std::size_t k = 1; k < m.poligonales.size(); ++k) {
            QVERIFY(m.poligonales[k - 1].F <= m.poligonales[k].F);
        }
        const QImage pantalla = l->grab().toImage();
        if (qEnvironmentVariableIsSet("TALUD_MAPA_PNG")) {
            w->grab().save(qEnvironmentVariable("TALUD_MAPA_PNG") + QStringLiteral("_janbu.png"),
                           "PNG");
        }
        const Vista v = l->vista();
        // Across the middle of each segment of the minimum: its band's colour, at least 3 px
        // thick (the other surfaces are drawn 2 px wide), over a black edge.
        const QColor cMin = ColorMapaFS(m, m.F);
        const std::vector<Punto>& p = m.poligonales[0].poligonal.p;
        int segmentosVistos = 0;
        for (std::size_t k = 0; k + 1 < p.size(); ++k) {
            const QPointF a = v.aPixel(p[k].X, p[k].Y);
            const QPointF b = v.aPixel(p[k + 1].X, p[k + 1].Y);
            if (std::abs(b.x() - a.x()) < 12) {
                continue; // too steep to cross vertically
            }
            const QPoint c = ((a + b) / 2).toPoint();
            int grueso = 0;
            bool negro = false;
            for (int dy = -8; dy <= 8; ++dy) {
                const QColor q = pantalla.pixelColor(c.x(), c.y() + dy);
                grueso += Parecido(q, cMin) ? 1 : 0;
                negro = negro || q.lightness() < 90;
            }
            QVERIFY2(grueso >= 3,
                     qPrintable(QStringLiteral("segment %1: %2 px").arg(k).arg(grueso)));
            QVERIFY(negro);
            ++segmentosVistos;
        }
        QVERIFY(segmentosVistos >= 2);
        // The highest of the ten in its own colour, somewhere along it.
        const SuperficieMenor& alta = m.poligonales.back();
        const QColor cAlta = ColorMapaFS(m, alta.F);
        QVERIFY(!Parecido(cAlta, cMin));
        int vistosAlta = 0;
        for (std::size_t k = 0; k + 1 < alta.poligonal.p.size(); ++k) {
            const QPointF a = v.aPixel(alta.poligonal.p[k].X, alta.poligonal.p[k].Y);
            const QPointF b = v.aPixel(alta.poligonal.p[k + 1].X, alta.poligonal.p[k + 1].Y);
            for (int t = 1; t < 10; ++t) {
                const QPoint c = (a + (b - a) * (t / 10.0)).toPoint();
                for (int dy = -1; dy <= 1; ++dy) {
                    vistosAlta += Parecido(pantalla.pixelColor(c.x(), c.y() + dy), cAlta) ? 1 : 0;
                }
            }
        }
        QVERIFY2(vistosAlta > 0, "the highest of the ten lowest is not drawn in its colour");
        // The legend, as for circles.
        const QRect leyenda(l->width() - 220, 0, 220, 260);
        QVERIFY(Saturados(pantalla, leyenda, &antes) > 200);
        w->findChild<QAction*>(QStringLiteral("mnuDeshacer"))->trigger();
        QVERIFY(l->mapa().vacio());
        QCOMPARE(Saturados(l->grab().toImage(), leyenda), 0);
    }

    // The map's legend names the method it maps above its least factor, read from the texts
    // the drawing area paints. bishop's trials are computed by simplified Bishop whatever the
    // method chosen, whose factor the panel keeps; janbu's search is driven by Janbu, Spencer or
    // Morgenstern-Price (chosen in the search dialog's "&Método"), and afterwards the method that
    // drove it is the one chosen, so that the panel and the map show the same method.
    void leyendaNombraElMetodoDelMapa() {
        struct Caso {
            Programa prog;
            const char* metodo;   // the method chosen in the menu "&Método"
            const char* busqueda; // typed into the search dialog's "&Método" (empty: left as shown)
            const char* panel;    // named on the panel (empty: the program's own method)
            const char* mapeado;  // named on the legend
            const char* elegido;  // the method chosen after the search
        };
        const Caso casos[] = {
            {Programa::Bishop, "mnuMetodoSpencer", "", "Spencer", "Bishop Simplificado", "mnuMetodoSpencer"},
            {Programa::Janbu, "mnuMetodoOrdinario", "", "", "Janbu Generalizado", "mnuMetodoPropio"},
            {Programa::Janbu, "mnuMetodoPropio", "Spencer", "[Spencer, λ = ", "Spencer", "mnuMetodoSpencer"},
        };
        for (const Caso& c : casos) {
            auto w = abrir(c.prog, QStringLiteral("leyenda_%1_%2")
                                       .arg(QString::fromLatin1(c.metodo), QString::fromLatin1(c.busqueda)));
            QVERIFY(w);
            w->findChild<QAction*>(QString::fromLatin1(c.metodo))->trigger();
            QString metodoBusqueda;
            Guion g;
            g.correr({{[&] { return dialogo(w.get()) != nullptr; },
                       [&] {
                           DialogoBusqueda* d = dialogo(w.get());
                           if (c.prog == Programa::Bishop) {
                               d->setCaja(26, 42, 40, 62);
                           }
                           if (*c.busqueda != '\0') {
                               // Alt+M goes to the method's list; its first letter chooses it.
                               QTest::keyClick(d, Qt::Key_M, Qt::AltModifier);
                               QWidget* lista = QApplication::focusWidget();
                               if (lista != nullptr) {
                                   QTest::keyClicks(lista, QString::fromUtf8(c.busqueda).left(1));
                               }
                               auto* combo = d->findChild<QComboBox*>(QStringLiteral("cboMetodo"));
                               metodoBusqueda = combo == lista ? combo->currentText() : QString();
                           }
                           QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdAceptar")),
                                             Qt::LeftButton);
                       }}},
                     [&] { w->findChild<QAction*>(QStringLiteral("mnuBuscarCritica"))->trigger(); });
            QCOMPARE(g.atascado(), -1);
            QCOMPARE(metodoBusqueda, QString::fromUtf8(c.busqueda));
            Lienzo* l = w->lienzo();
            QVERIFY(!l->mapa().vacio());
            RegistroPintado pintados(l->size());
            l->render(&pintados);
            const QStringList& t = pintados.textos();
            const auto minimo = std::find_if(t.begin(), t.end(), [](const QString& x) {
                return x.startsWith(QStringLiteral("F.S. mínimo "));
            });
            QVERIFY2(minimo != t.end(), qPrintable(t.join(QLatin1Char('|'))));
            QVERIFY(minimo != t.begin());
            QCOMPARE(*(minimo - 1), QString::fromUtf8(c.mapeado));
            QCOMPARE(minimo->mid(12).toDouble(), std::round(l->mapa().F * 1000.0) / 1000.0);
            QVERIFY(l->panel()->isVisible());
            QVERIFY(w->findChild<QAction*>(QString::fromLatin1(c.elegido))->isChecked());
            if (*c.panel != '\0') {
                QVERIFY2(l->panel()->texto().contains(QString::fromUtf8(c.panel)),
                         qPrintable(l->panel()->texto()));
            } else {
                // The map's least factor is the panel's.
                QVERIFY2(l->panel()->texto().contains(
                             QStringLiteral("= ") + QString::number(static_cast<double>(l->mapa().F), 'f', 2)),
                         qPrintable(l->panel()->texto()));
            }
        }
    }
};

QTEST_MAIN(BusquedaMapaTest)
#include "busqueda_mapa_test.moc"
