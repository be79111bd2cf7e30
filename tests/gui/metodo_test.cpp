// "&Método" in both main windows: the factor of safety and the calculation table by the chosen
// method, the panel naming it, and the choice kept between runs.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>

#include "analysis/metodos.h"
#include "avisos_guion.h"
#include "ventana_guion.h"
#include "canvas/lienzo.h"
#include "model/archivo.h"
#include "model/metodo_preferido.h"
#include "output/frm_calculo.h"
#include "shell/ventana_principal.h"

using namespace talud;
using namespace talud::gui;

namespace {

const QString kACADS = QStringLiteral(TALUD_DATA "/verification/acads1a.KSL");

QAction* Accion(VentanaPrincipal& w, const char* nombre) {
    return w.findChild<QAction*>(QString::fromLatin1(nombre));
}

// The method the window's menu shows checked.
QString Marcado(VentanaPrincipal& w) {
    for (const char* n : {"mnuMetodoPropio", "mnuMetodoOrdinario", "mnuMetodoSpencer", "mnuMetodoMP"}) {
        QAction* a = Accion(w, n);
        if (a != nullptr && a->isChecked()) {
            return QString::fromLatin1(n);
        }
    }
    return {};
}

}  // namespace

class MetodoTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_tmp;

private slots:
    void initTestCase() { QVERIFY(m_tmp.isValid()); }

    void menuYFactor_data() {
        QTest::addColumn<int>("programa");
        QTest::addColumn<QString>("accion");
        QTest::addColumn<int>("metodo");
        QTest::addColumn<QString>("nombre");
        const auto B = static_cast<int>(Programa::Bishop);
        const auto J = static_cast<int>(Programa::Janbu);
        QTest::newRow("bishop spencer") << B << "mnuMetodoSpencer" << int(Metodo::Spencer) << "Spencer";
        QTest::newRow("bishop mp") << B << "mnuMetodoMP" << int(Metodo::MorgensternPrice) << "Morgenstern-Price";
        QTest::newRow("bishop ordinario") << B << "mnuMetodoOrdinario" << int(Metodo::Ordinario) << "Ordinario";
        QTest::newRow("janbu spencer") << J << "mnuMetodoSpencer" << int(Metodo::Spencer) << "Spencer";
        QTest::newRow("janbu mp") << J << "mnuMetodoMP" << int(Metodo::MorgensternPrice) << "Morgenstern-Price";
    }

    // Ctrl+K after choosing a method gives that method's factor on the ACADS 1(a) slope's
    // current circle (janbu: the polyline along the published circle), the panel names the
    // method, and the method is still checked in a window opened afterwards.
    void menuYFactor() {
        QFETCH(int, programa);
        QFETCH(QString, accion);
        QFETCH(int, metodo);
        QFETCH(QString, nombre);
        const auto prog = static_cast<Programa>(programa);
        const QString dir = m_tmp.filePath(QStringLiteral("u_%1").arg(QTest::currentDataTag()).replace(' ', '_'));
        {
            auto w = VentanaConGuion(prog, dir);
            QMenu* menu = w->findChild<QMenu*>(QStringLiteral("mnuMetodo"));
            QVERIFY(menu != nullptr);
            QCOMPARE(menu->title(), QStringLiteral("&Método"));
            QCOMPARE(Marcado(*w), QStringLiteral("mnuMetodoPropio"));
            QCOMPARE(Accion(*w, "mnuMetodoPropio")->text(),
                     prog == Programa::Bishop ? QStringLiteral("Bishop Simplificado")
                                              : QStringLiteral("Janbu Generalizado"));
            QVERIFY(w->AbrirLineaComandos(kACADS));
            QVERIFY(QTest::qWaitForWindowActive(w.get()));
            // The program's own factor first: the panel then names no method.
            QTest::keyClick(w.get(), Qt::Key_K, Qt::ControlModifier);
            QVERIFY(w->lienzo()->panel()->isVisible());
            QVERIFY(!w->lienzo()->panel()->texto().contains(QStringLiteral("[")));
            const float propio = w->F();

            Accion(*w, accion.toLatin1().constData())->trigger();
            QCOMPARE(Marcado(*w), accion);
            // The factor shown belonged to the other method: it goes.
            QVERIFY(!w->lienzo()->panel()->isVisible());
            QTest::keyClick(w.get(), Qt::Key_K, Qt::ControlModifier);
            QVERIFY(w->lienzo()->panel()->isVisible());
            const QString texto = w->lienzo()->panel()->texto();
            QVERIFY2(texto.contains(QStringLiteral("[") + nombre), qPrintable(texto));
            const bool riguroso = metodo != int(Metodo::Ordinario);
            QCOMPARE(texto.contains(QStringLiteral("λ = ")), riguroso);

            // The same factor as the core gives for the study as read.
            Estudio e;
            QVERIFY(LeerEstudio(kACADS.toStdString(), e).ok);
            OpcionesCalculo op;
            op.epsilon = w->preferencias().epsilon;
            const ResultadoMetodo r = CalcularFSMetodo(e, prog, static_cast<Metodo>(metodo), op);
            QVERIFY(r.convergido());
            QCOMPARE(w->F(), r.F);
            if (riguroso) {
                // On a circle through a homogeneous slope, the rigorous methods agree with
                // simplified Bishop within a few percent (and with Janbu's procedure on the
                // polyline along that circle).
                QVERIFY2(std::abs(w->F() - propio) < 0.015 * propio,
                         qPrintable(QStringLiteral("%1 / %2").arg(w->F()).arg(propio)));
            } else if (prog == Programa::Bishop) {
                // The ordinary method ignores the interslice forces and falls below Bishop.
                QVERIFY2(w->F() < propio, qPrintable(QString::number(w->F())));
            }
            w->close();
        }
        // Kept in the settings: a new window opens with the same method.
        auto w2 = VentanaConGuion(prog, dir);
        QCOMPARE(Marcado(*w2), accion);
        QCOMPARE(w2->metodo(), static_cast<Metodo>(metodo));
        QCOMPARE(LeerMetodoPreferido((dir + QLatin1Char('/') + QString::fromLatin1(NombreArchivoMetodo(prog))).toStdString(), prog),
                 static_cast<Metodo>(metodo));
        // Choosing the program's own method again brings back the program's own factor.
        Accion(*w2, "mnuMetodoPropio")->trigger();
        QVERIFY(w2->AbrirLineaComandos(kACADS));
        QVERIFY(QTest::qWaitForWindowActive(w2.get()));
        QTest::keyClick(w2.get(), Qt::Key_K, Qt::ControlModifier);
        QVERIFY(!w2->lienzo()->panel()->texto().contains(QStringLiteral("[")));
        w2->close();
    }

    // A block through a thin weak band with sharp kinks, where Janbu's procedure does not
    // settle: Spencer still gives the engineer a factor.
    void bandaDebilConSpencer() {
        const QString banda = QStringLiteral(TALUD_FIXTURES "/banda_debil.KSL");
        auto w = VentanaConGuion(Programa::Janbu, m_tmp.filePath(QStringLiteral("u_banda")));
        QVERIFY(w->AbrirLineaComandos(banda));
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        Accion(*w, "mnuMetodoSpencer")->trigger();
        QTest::keyClick(w.get(), Qt::Key_K, Qt::ControlModifier);
        QVERIFY(w->lienzo()->panel()->isVisible());
        QVERIFY(w->lienzo()->panel()->texto().startsWith(QStringLiteral("Factor de Seguridad [Spencer, λ = ")));
        if (qEnvironmentVariableIsSet("TALUD_METODO_PNG")) {
            w->grab().save(qEnvironmentVariable("TALUD_METODO_PNG") + QStringLiteral("_ventana.png"), "PNG");
        }
        Estudio e;
        QVERIFY(LeerEstudio(banda.toStdString(), e).ok);
        OpcionesCalculo op;
        op.epsilon = w->preferencias().epsilon;
        const ResultadoMetodo r = CalcularFSMetodo(e, Programa::Janbu, Metodo::Spencer, op);
        QVERIFY(r.convergido());
        QCOMPARE(w->F(), r.F);
        QVERIFY(w->F() > 0.0F);
        w->close();
    }

    // Ctrl+B by Morgenstern-Price shows that method's table with its lambda.
    void tablaDelMetodo() {
        auto w = VentanaConGuion(Programa::Bishop, m_tmp.filePath(QStringLiteral("u_tabla")));
        QVERIFY(w->AbrirLineaComandos(kACADS));
        Accion(*w, "mnuMetodoMP")->trigger();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QStringList celdas;
        bool visto = false;
        bool formulaVisible = true;
        QTimer espera;
        espera.setInterval(20);
        connect(&espera, &QTimer::timeout, this, [&] {
            auto* f = qobject_cast<FrmCalculo*>(QApplication::activeModalWidget());
            if (f == nullptr || visto) {
                return;
            }
            visto = true;
            espera.stop();
            auto* t = f->findChild<QTableWidget*>(QStringLiteral("gridCalculo"));
            // The picture of simplified Bishop's equation belongs to Bishop's own table only.
            formulaVisible = f->picFormula()->isVisible();
            if (qEnvironmentVariableIsSet("TALUD_METODO_PNG")) {
                if (t != nullptr) {
                    t->scrollToBottom();
                }
                f->grab().save(qEnvironmentVariable("TALUD_METODO_PNG") + QStringLiteral("_tabla.png"), "PNG");
            }
            for (int r = 0; t != nullptr && r < t->rowCount(); ++r) {
                for (int c = 0; c < t->columnCount(); ++c) {
                    if (t->item(r, c) != nullptr) {
                        celdas << t->item(r, c)->text();
                    }
                }
            }
            f->reject();
        });
        espera.start();
        QTest::keyClick(w.get(), Qt::Key_B, Qt::ControlModifier);
        espera.stop();
        QVERIFY(visto);
        QVERIFY(celdas.contains(QStringLiteral("Morgenstern-Price")));
        QVERIFY(!formulaVisible);
        QVERIFY2(celdas.contains(QStringLiteral("Lambda")), qPrintable(celdas.join('|')));
        w->close();
    }
};

QTEST_MAIN(MetodoTest)
#include "metodo_test.moc"
