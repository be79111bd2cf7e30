// The current failure surface as the drawing shows it: bishop's circle and janbu's polyline as
// soon as a study opens, whatever the tool; and no circle at all in a study that has none yet (a
// new study imported from a DXF drawing) until the user places one.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

#include "avisos_guion.h"
#include "canvas/lienzo.h"
#include "dialogs/importar_dxf_dlg.h"
#include "modal_guion.h"
#include "model/archivo.h"
#include "shell/ventana_principal.h"
#include "registro_pintado.h"

using namespace talud;
using namespace talud::gui;

namespace {

struct Ventana {
    AvisosGuion* avisos = nullptr;
    std::unique_ptr<VentanaPrincipal> w;
};

Ventana Crear(Programa prog, const QString& dirUsuario) {
    Ventana v;
    auto a = std::make_unique<AvisosGuion>();
    v.avisos = a.get();
    v.w = std::make_unique<VentanaPrincipal>(prog, false, dirUsuario, std::move(a));
    v.w->resize(900, 650);
    v.w->show();
    if (!QTest::qWaitForWindowExposed(v.w.get())) {
        v.w.reset();
    }
    return v;
}

// The polylines the drawing area paints now.
std::vector<RegistroPintado::Trazo> Trazos(Lienzo* l) {
    RegistroPintado t(l->size());
    l->render(&t);
    return t.trazos();
}

// The painted arcs of circles: polylines of many points, all at one distance (in metres, as the
// axes need not have one scale) from `centro` when it is given.
int Circulos(const std::vector<RegistroPintado::Trazo>& trazos, const Vista& v, const Punto* centro = nullptr) {
    int n = 0;
    for (const RegistroPintado::Trazo& t : trazos) {
        if (t.puntos.size() < 20) {
            continue;
        }
        ++n;
        if (centro != nullptr) {
            const auto radio = [&](QPointF q) {
                const Punto m = v.aMundo(q);
                return std::hypot(m.X - centro->X, m.Y - centro->Y);
            };
            const double r0 = radio(t.puntos.front());
            for (const QPointF& q : t.puntos) {
                if (std::abs(radio(q) - r0) > 0.01 * r0) {
                    return -1;  // not a circle about that centre
                }
            }
        }
    }
    return n;
}

// Whether `linea`, taken to the drawing's pixels, is painted as one polyline.
bool Pintada(Lienzo* l, const Polilinea& linea) {
    QPolygonF esperada;
    for (const Punto& p : linea.p) {
        esperada << l->vista().aPixel(p.X, p.Y);
    }
    for (const RegistroPintado::Trazo& t : Trazos(l)) {
        if (t.puntos.size() != esperada.size()) {
            continue;
        }
        bool igual = true;
        for (qsizetype i = 0; i < esperada.size() && igual; ++i) {
            igual = QLineF(t.puntos[i], esperada[i]).length() < 0.01;
        }
        if (igual) {
            return true;
        }
    }
    return false;
}

}  // namespace

class SuperficieActualTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    int m_n = 0;

    QString usuario() { return m_tmp.filePath(QStringLiteral("u%1").arg(++m_n)); }

private slots:
    void initTestCase() { QVERIFY(m_tmp.isValid()); }
    void cleanup() { LimpiarGuion(); }

    // Opened with no tool chosen, then with the ground's tool and with the failure surface's
    // own: bishop draws the circle about its centre, janbu the polyline through its vertices;
    // with the ground's tool neither program shows it.
    void seVeAlAbrir() {
        const QString ruta = QStringLiteral(TALUD_DATA "/examples/ejemplo.KSL");
        for (const Programa prog : {Programa::Bishop, Programa::Janbu}) {
            const bool janbu = prog == Programa::Janbu;
            Ventana v = Crear(prog, usuario());
            QVERIFY(v.w);
            QVERIFY(v.w->Abrir(ruta));
            QTest::qWait(20);
            Lienzo* l = v.w->lienzo();
            const Estudio& e = v.w->estudio();
            const auto actual = [&] {
                if (janbu) {
                    return Pintada(l, e.superficies[0].linea);
                }
                const Punto centro{e.circulo.Xc, e.circulo.Yc};
                return Circulos(Trazos(l), l->vista(), &centro) == 1;
            };
            if (janbu) {
                QVERIFY(e.superficies[0].linea.n() >= 3);
            }
            QVERIFY2(actual(), janbu ? "janbu: no polyline on opening" : "bishop: no circle on opening");
            QVERIFY(Enfocar(v.w.get()));
            Teclear(Qt::Key_S, Qt::ControlModifier);  // the ground's tool
            QCOMPARE(v.w->herramienta(), 1);
            QVERIFY(!actual());
            Teclear(Qt::Key_L, Qt::ControlModifier);  // the failure surface's tool
            QCOMPARE(v.w->herramienta(), janbu ? 9 : 8);
            QVERIFY(actual());
        }
    }

    // bishop: a new study made from a DXF drawing has no circle and shows none, with or without
    // the circle's tool; a click with that tool places one, which is then drawn about the point
    // clicked.
    void estudioImportadoSinCirculo() {
        Ventana v = Crear(Programa::Bishop, usuario());
        QVERIFY(v.w);
        const QString dxf = m_tmp.filePath(QStringLiteral("terreno.dxf"));
        {
            QFile f(dxf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n6\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                    "0\nLWPOLYLINE\n8\nTERRENO\n90\n4\n70\n0\n"
                    "10\n10\n20\n20\n10\n30\n20\n20\n10\n50\n20\n30\n10\n70\n20\n30\n"
                    "0\nENDSEC\n0\nEOF\n");
        }
        v.avisos->archivos = {dxf};
        bool visto = false;
        AlAbrir<ImportarDxfDlg>([&](ImportarDxfDlg* d) {
            visto = true;
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdAceptar")), Qt::LeftButton);
        });
        v.w->findChild<QAction*>(QStringLiteral("mnuImportarDXF"))->trigger();
        QVERIFY(visto);
        QCOMPARE(v.w->estudio().superficie.n(), 4);
        QTest::qWait(20);
        Lienzo* l = v.w->lienzo();
        QVERIFY(l->vista().valida());
        QCOMPARE(Circulos(Trazos(l), l->vista()), 0);
        QVERIFY(Enfocar(v.w.get()));
        Teclear(Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(v.w->herramienta(), 8);
        QCOMPARE(Circulos(Trazos(l), l->vista()), 0);

        // A click places the centre: the circle appears about it.
        const QPoint clic = l->mapTo(v.w.get(), l->vista().aPixel(40.0, 45.0).toPoint());
        QTest::mouseClick(v.w->windowHandle(), Qt::LeftButton, {}, clic);
        const CirculoFalla& c = v.w->estudio().circulo;
        QVERIFY2(std::abs(c.Xc - 40.0F) < 1.0F && std::abs(c.Yc - 45.0F) < 1.0F,
                 qPrintable(QStringLiteral("%1 %2").arg(c.Xc).arg(c.Yc)));
        const Punto centro{c.Xc, c.Yc};
        QCOMPARE(Circulos(Trazos(l), l->vista(), &centro), 1);
    }
};

QTEST_MAIN(SuperficieActualTest)
#include "superficie_actual_test.moc"
