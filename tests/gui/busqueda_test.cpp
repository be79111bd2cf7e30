// "Buscar Superficie Crítica" in both main windows: the dialog, the search run behind its
// progress dialog, the minimum made current with the factor the batch search gives, and Esc.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "analysis/bishop.h"
#include "analysis/busqueda.h"
#include "analysis/janbu.h"
#include "avisos_guion.h"
#include "ventana_guion.h"
#include "canvas/lienzo.h"
#include "model/archivo.h"
#include "shell/ayuda.h"
#include "shell/busqueda_dlg.h"
#include "shell/ventana_principal.h"

using namespace talud;
using namespace talud::gui;

namespace {

// The shipped verification study; each test works on its own copy of it in the temporary
// directory, so what the window saves never reaches this file.
const QString kACADS = QStringLiteral(TALUD_DATA "/verification/acads1a.KSL");

// Accepts the search dialog once it is open, after `ajustar` has typed into it.
void AceptarDialogo(VentanaPrincipal* w, std::function<void(DialogoBusqueda*)> ajustar = {}) {
    // The dialog is modal, so trigger() does not return until it closes. This timer has to be
    // queued before trigger(). It then fires 50 ms later from inside the dialog's own event loop.
    // Because it is parented to the window, it dies with the window.
    QTimer::singleShot(50, w, [w, ajustar] {
        auto* d = w->findChild<DialogoBusqueda*>(QStringLiteral("DialogoBusqueda"));
        QVERIFY(d != nullptr);
        QVERIFY(d->isVisible());
        // F1 in the dialog opens the search's own help page.
        QCOMPARE(PaginaContexto(ContextoVentana(d)), QStringLiteral("busqueda.html"));
        if (ajustar) {
            ajustar(d);
        }
        // Clicking "Aceptar" closes the dialog and lets the pending trigger() go on to run the
        // search with whatever `ajustar` typed.
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdAceptar")), Qt::LeftButton);
    });
}

}  // namespace

// Each slot opens a real main window on a copy of the study and drives the search through the menu
// action and the dialog. It then checks the window's state against the analysis functions run
// directly on the same file.
class BusquedaTest : public QObject {
    Q_OBJECT

private:
    // Holds every copy and every per-run user directory; it is deleted with the test object, after
    // all slots have run.
    QTemporaryDir m_tmp;

    // Returns the path of a fresh copy of the study, or an empty string if copying fails, so the
    // following AbrirLineaComandos check fails. An earlier copy is removed first because
    // QFile::copy does not overwrite. Owner read and write are set because the copy keeps the
    // source's permissions.
    QString copia(const QString& nombre) {
        const QString destino = m_tmp.filePath(nombre);
        QFile::remove(destino);
        if (!QFile::copy(kACADS, destino)) {
            return {};
        }
        QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner);
        return destino;
    }

private slots:
    // The program travels as an int column and is cast back to Programa in each slot;
    // deshacerYDiezMenores reuses these two rows.
    void minimoComoEnLote_data() {
        QTest::addColumn<int>("programa");
        QTest::newRow("bishop") << static_cast<int>(Programa::Bishop);
        QTest::newRow("janbu") << static_cast<int>(Programa::Janbu);
    }

    // The menu command with the dialog's defaults finds the surface and factor of the batch
    // search with its defaults, makes it current and shows its factor.
    void minimoComoEnLote() {
        QFETCH(int, programa);
        const auto prog = static_cast<Programa>(programa);
        // The file and user directory names carry the program number, so the two rows never share
        // a copy or preferences.
        const QString archivo = copia(QStringLiteral("acads_%1.KSL").arg(programa));
        auto w = VentanaConGuion(prog, m_tmp.filePath(QStringLiteral("u%1").arg(programa)));
        QVERIFY(w->AbrirLineaComandos(archivo));
        QAction* a = w->findChild<QAction*>(QStringLiteral("mnuBuscarCritica"));
        QVERIFY(a != nullptr);
        QCOMPARE(a->text(), QStringLiteral("&Buscar Superficie Crítica"));
        AceptarDialogo(w.get());
        a->trigger();

        // The expected result is computed independently: the same file is read again and the batch
        // search is run with default options. Only epsilon is taken from the window's preferences,
        // to match what the dialog's defaults give.
        Estudio e;
        QVERIFY(LeerEstudio(archivo.toStdString(), e).ok);
        OpcionesBusqueda op;
        op.epsilon = w->preferencias().epsilon;
        if (prog == Programa::Bishop) {
            const ResultadoBusqueda r = BuscarCirculoCritico(e, op);
            QVERIFY(r.hallado);
            QCOMPARE(w->estudio().circulo, r.circulo);
            QCOMPARE(w->F(), r.F);
            // The map on the drawing: the grid's factors, drawn in colour over the box.
            const MapaFS& m = w->lienzo()->mapa();
            QCOMPARE(m.valores.size(), r.mapa.size());
            QCOMPARE(m.F, r.F);
            // imagenPersistente is the drawing without the map, while grab() includes it. A
            // sampled pixel counts only if it is saturated and differs from the map-less image, so
            // coloured ground or lines already drawn are not counted.
            const QImage sinMapa = w->lienzo()->imagenPersistente();
            const QImage conMapa = w->lienzo()->grab().toImage();
            const QString png = m_tmp.filePath(QStringLiteral("mapa.png"));
            QVERIFY(conMapa.save(png, "PNG"));
            // Setting TALUD_MAPA_PNG keeps a copy of the drawing with the map where a person can
            // look at it.
            if (qEnvironmentVariableIsSet("TALUD_MAPA_PNG")) {
                conMapa.save(qEnvironmentVariable("TALUD_MAPA_PNG"), "PNG");
            }
            int coloreados = 0;
            // Sampling every fourth pixel both ways: a 400×300 canvas gives 100×75 = 7500 samples,
            // so the 200 required is under 3% of them.
            for (int y = 0; y < conMapa.height(); y += 4) {
                for (int x = 0; x < conMapa.width(); x += 4) {
                    const QColor c = conMapa.pixelColor(x, y);
                    coloreados += c.saturation() > 60 && c != sinMapa.pixelColor(x, y) ? 1 : 0;
                }
            }
            QVERIFY2(coloreados > 200, qPrintable(QString::number(coloreados)));
            // Any later change of the drawing takes the map off.
            w->lienzo()->DibujarTodo();
            QVERIFY(w->lienzo()->mapa().vacio());
        } else {
            const ResultadoBusqueda r = BuscarPoligonalCritica(e, op);
            QVERIFY(r.hallado);
            // Index 0 of superficies is the current surface; the polyline found by the search must
            // replace it.
            QVERIFY(w->estudio().superficies[0].linea == r.poligonal);
            QCOMPARE(w->F(), r.F);
        }
        QVERIFY(w->Modificado());
    }

    void deshacerYDiezMenores_data() { minimoComoEnLote_data(); }

    // The search's changes are one step of undo; with "Grabar las diez menores" ticked the
    // step also appends the ten lowest surfaces (janbu: up to the ten saved surfaces).
    void deshacerYDiezMenores() {
        QFETCH(int, programa);
        const auto prog = static_cast<Programa>(programa);
        const bool bishop = prog == Programa::Bishop;
        const QString archivo = copia(QStringLiteral("acads_menores_%1.KSL").arg(programa));
        auto avisos = std::make_unique<AvisosGuion>();
        AvisosGuion* guion = avisos.get();
        // Built here rather than through VentanaConGuion so the test keeps a pointer to the
        // AvisosGuion and can read its messages after the window takes ownership. The window is
        // shown because Ctrl+Z must reach an active window.
        auto w = std::make_unique<VentanaPrincipal>(prog, false, m_tmp.filePath(QStringLiteral("um%1").arg(programa)),
                                                    std::move(avisos));
        w->resize(900, 650);
        w->show();
        QVERIFY(w->AbrirLineaComandos(archivo));
        QAction* deshacer = w->findChild<QAction*>(QStringLiteral("mnuDeshacer"));
        QAction* rehacer = w->findChild<QAction*>(QStringLiteral("mnuRehacer"));
        QVERIFY(deshacer != nullptr && rehacer != nullptr);
        QCOMPARE(deshacer->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        const Estudio antes = w->estudio();
        // Bishop keeps saved circles in their own list. Janbu's superficies holds the current
        // surface first, so the saved count is its size minus one.
        const std::size_t guardadas = bishop ? antes.circulosGuardados.size() : antes.superficies.size() - 1;

        // Without the choice: only the current surface changes, and undo brings the old one back.
        AceptarDialogo(w.get(), [bishop](DialogoBusqueda* d) {
            auto* chk = d->findChild<QCheckBox*>(QStringLiteral("chkDiezMenores"));
            QVERIFY(chk != nullptr && !chk->isChecked());
            if (bishop) {
                // An 8×8 grid keeps the Bishop search short; the Janbu dialog is accepted as it
                // opens.
                d->findChild<QSpinBox*>(QStringLiteral("txtNX"))->setValue(8);
                d->findChild<QSpinBox*>(QStringLiteral("txtNY"))->setValue(8);
            }
        });
        w->findChild<QAction*>(QStringLiteral("mnuBuscarCritica"))->trigger();
        const Estudio buscado = w->estudio();
        if (bishop) {
            // The search must move the surface away from the file's own, otherwise the undo and
            // redo checks below would prove nothing.
            QVERIFY(!(buscado.circulo == antes.circulo));
            QCOMPARE(buscado.circulosGuardados.size(), guardadas);
        } else {
            QVERIFY(!(buscado.superficies[0].linea == antes.superficies[0].linea));
            QCOMPARE(buscado.superficies.size() - 1, guardadas);
        }
        QVERIFY(deshacer->isEnabled());
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(w->estudio().circulo == antes.circulo);
        QVERIFY(w->estudio().superficies == antes.superficies);
        // Undoing back to the state the file was opened in also clears the modified mark.
        QVERIFY(!w->Modificado());
        QVERIFY(rehacer->isEnabled());
        rehacer->trigger();
        QVERIFY(w->estudio().circulo == buscado.circulo);
        QVERIFY(w->estudio().superficies == buscado.superficies);
        // Undoing the redo returns to `antes`, so the second search starts from the same state as
        // the first.
        deshacer->trigger();

        // With the choice: the ten lowest saved in the same step.
        guion->mensajes.clear();
        AceptarDialogo(w.get(), [bishop](DialogoBusqueda* d) {
            if (bishop) {
                d->findChild<QSpinBox*>(QStringLiteral("txtNX"))->setValue(8);
                d->findChild<QSpinBox*>(QStringLiteral("txtNY"))->setValue(8);
            }
            auto* chk = d->findChild<QCheckBox*>(QStringLiteral("chkDiezMenores"));
            QCOMPARE(chk->text(), QStringLiteral("Grabar las diez menores"));
            QTest::mouseClick(chk, Qt::LeftButton);
            QVERIFY(chk->isChecked());
        });
        w->findChild<QAction*>(QStringLiteral("mnuBuscarCritica"))->trigger();
        const Estudio conMenores = w->estudio();
        if (bishop) {
            QVERIFY(conMenores.circulo == buscado.circulo);
            QCOMPARE(conMenores.circulosGuardados.size(), guardadas + kMenores);
            // The first appended is the minimum, now also the current circle.
            QVERIFY(conMenores.circulosGuardados[guardadas] == conMenores.circulo);
            QVERIFY(guion->mensajes.filter(QStringLiteral("no caben")).isEmpty());
        } else {
            // The saved surfaces are capped at kMaxSuperficies. When guardadas + kMenores exceeds
            // the cap, the list is cut there and exactly one "no caben" message is expected;
            // otherwise none is. The minimum sits at guardadas + 1 because index 0 is the current
            // surface.
            const std::size_t caben = std::min<std::size_t>(kMaxSuperficies, guardadas + kMenores);
            QCOMPARE(conMenores.superficies.size() - 1, caben);
            QVERIFY(conMenores.superficies[guardadas + 1].linea == conMenores.superficies[0].linea);
            QCOMPARE(guion->mensajes.filter(QStringLiteral("no caben")).size(), caben < guardadas + kMenores ? 1 : 0);
        }
        // One undo removes both the new current surface and all the appended ones, since they form
        // a single step.
        deshacer->trigger();
        QVERIFY(w->estudio().circulo == antes.circulo);
        QCOMPARE(w->estudio().circulosGuardados.size(), antes.circulosGuardados.size());
        QVERIFY(w->estudio().superficies == antes.superficies);
        rehacer->trigger();
        QVERIFY(w->estudio().circulosGuardados == conMenores.circulosGuardados);
        QVERIFY(w->estudio().superficies == conMenores.superficies);
    }

    // Esc on the progress of a long search stops it; the window keeps a converged circle.
    void escDetieneYConservaElMejor() {
        const QString archivo = copia(QStringLiteral("acads_esc.KSL"));
        auto w = VentanaConGuion(Programa::Bishop, m_tmp.filePath(QStringLiteral("uesc")));
        QVERIFY(w->AbrirLineaComandos(archivo));
        const CirculoFalla antes = w->estudio().circulo;
        AceptarDialogo(w.get(), [](DialogoBusqueda* d) {
            // A 200×200 grid makes the search run long enough for its progress dialog to be seen.
            d->findChild<QSpinBox*>(QStringLiteral("txtNX"))->setValue(200);
            d->findChild<QSpinBox*>(QStringLiteral("txtNY"))->setValue(200);
        });
        bool visto = false;
        QTimer esc;
        // This repeating 10 ms timer fires inside the event loop the search runs while showing
        // progress. It sends Esc once and then stops; `visto` records that the dialog was actually
        // reached.
        QObject::connect(&esc, &QTimer::timeout, w.get(), [&] {
            auto* p = w->findChild<QProgressDialog*>(QStringLiteral("ProgresoBusqueda"));
            if (p != nullptr && p->isVisible()) {
                visto = true;
                QTest::keyClick(p, Qt::Key_Escape);
                esc.stop();
            }
        });
        esc.start(10);
        w->findChild<QAction*>(QStringLiteral("mnuBuscarCritica"))->trigger();
        QVERIFY(visto);
        Estudio l = w->estudio();
        // If Esc came before any better circle was found, the circle is unchanged and there is
        // nothing to check. Otherwise the kept circle must converge with Bishop, and the window's
        // factor must match it.
        if (!(l.circulo == antes)) {
            OpcionesCalculo oc;
            oc.epsilon = w->preferencias().epsilon;
            const ResultadoBishop b = CalcularFSBishop(l, oc);
            QCOMPARE(b.estado, Estado::Convergido);
            QCOMPARE(w->F(), b.F);
        }
        QVERIFY(w->isVisible());
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot, with the _data
// slots feeding their rows.
QTEST_MAIN(BusquedaTest)
#include "busqueda_test.moc"
