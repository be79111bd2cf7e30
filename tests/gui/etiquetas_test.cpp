// The labels of the data dialogs and of the small dialogs of the study's options, in both
// languages: every label that names a field carries a
// mnemonic of its own in the dialog, Alt and that letter (or a click on the label) take the
// keyboard to the field the label stands beside, and what is typed next goes there.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

#include "avisos_guion.h"
#include "dialogs/cargas_frm.h"
#include "dialogs/circulos.h"
#include "dialogs/coordenadas.h"
#include "dialogs/dialogos_simples.h"
#include "dialogs/ejes_frm.h"
#include "dialogs/embalse_frm.h"
#include "dialogs/geotextil_frm.h"
#include "dialogs/props_frm.h"
#include "modal_guion.h"

using namespace talud;
using namespace talud::gui;

namespace {

// Accepts the widgets a label can stand for: line edits, item views, combo boxes and spin boxes.
// CampoJunto also calls it on a widget's parent, to pass over the editor inside a combo box or
// spin box and keep the outer widget.
bool EsCampo(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) != nullptr || qobject_cast<const QAbstractItemView*>(w) != nullptr ||
           qobject_cast<const QComboBox*>(w) != nullptr || qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

// Maps the widget's top-left corner into the dialog and keeps its size, so labels and fields in
// different layouts or group boxes compare in one frame. For example, a field at (10,4) inside a
// group box at (20,30) gives a rect starting at (30,34).
QRect EnDialogo(const QWidget* d, const QWidget* w) {
    return {w->mapTo(d, QPoint(0, 0)), w->size()};
}

// The field a label stands beside, read from where they are: the nearest to its right on its
// line, else the nearest below it under its span.
QWidget* CampoJunto(QWidget* d, const QLabel* l) {
    // The label's rect in dialog coordinates; both tests below measure from its right edge, bottom
    // edge and vertical centre.
    const QRect e = EnDialogo(d, l);
    // Best candidate on each side with its gap; the zero distances are read only once a candidate
    // has been set, because the null check comes first.
    QWidget* derecha = nullptr;
    QWidget* debajo = nullptr;
    int dDerecha = 0;
    int dDebajo = 0;
    // findChildren searches recursively, so fields nested in group boxes or frames are candidates
    // too.
    for (QWidget* w : d->findChildren<QWidget*>()) {
        // Skips hidden fields, and fields whose parent is itself a field, such as the line edit
        // inside an editable QComboBox or a QAbstractSpinBox.
        if (!EsCampo(w) || !w->isVisible() || EsCampo(w->parentWidget())) {
            continue;
        }
        const QRect r = EnDialogo(d, w);
        // To the right means starting at or past the label's right edge, with a vertical span that
        // holds the label's centre. For a label (10,20)-(60,35) the centre y is 27, so a field at
        // x 70 with top 18 and bottom 40 qualifies at distance 10.
        if (r.left() >= e.right() && r.top() <= e.center().y() && r.bottom() >= e.center().y()) {
            const int dist = r.left() - e.right();
            // Strictly smaller, so among fields at equal distance the first in findChildren order
            // wins.
            if (derecha == nullptr || dist < dDerecha) {
                derecha = w;
                dDerecha = dist;
            }
        } else if (r.top() >= e.bottom() && r.left() <= e.right() && r.right() >= e.left()) {
            const int dist = r.top() - e.bottom();
            if (debajo == nullptr || dist < dDebajo) {
                debajo = w;
                dDebajo = dist;
            }
        }
    }
    // A field on the label's line wins even when a field below is nearer; the result is null when
    // neither exists.
    return derecha != nullptr ? derecha : debajo;
}

// Gives Alt plus the letter after a single '&' in the text, for example "&Nombre" gives Alt+N. The
// result is empty when there is no mnemonic, and "&&" stands for a literal ampersand.
QKeySequence Mnemonico(const QString& texto) {
    return QKeySequence::mnemonic(texto);
}

}  // namespace

// Data-driven test: every row builds one dialog in one language and checks all its buddied labels.
class EtiquetasTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls cleanup after every row of every test function, so LimpiarGuion runs between
    // one dialog and the next.
    void cleanup() { LimpiarGuion(); }

    // Rows are named after the dialog, with " en" added for English, e.g. "FrmQ en". Seventeen
    // names in two languages give 34 rows.
    void mnemonicos_data() {
        QTest::addColumn<QString>("dialogo");
        QTest::addColumn<bool>("ingles");
        for (const char* n : {"EjesFrm", "PropsFrm", "FrmP", "FrmPH", "FrmQ", "FrmG", "Embalse", "FrmAgrega",
                              "FrmGeotex", "FrmXY", "FrmDelta", "FrmAngular", "FrmPendiente", "FrmTexto",
                              "frmPrimerPto", "PrecisionFrm", "FrmEpsilon"}) {
            for (const bool ingles : {false, true}) {
                QTest::newRow(qPrintable(QString::fromLatin1(n) + (ingles ? QStringLiteral(" en") : QString())))
                    << QString::fromLatin1(n) << ingles;
            }
        }
    }

    void mnemonicos() {
        QFETCH(QString, dialogo);
        QFETCH(bool, ingles);
        // The objects each dialog edits. They are declared before d, so d is destroyed first,
        // before the objects it was built from.
        AvisosGuion avisos;
        Ejes ejes;
        ejes.XLength = 60;
        ejes.YLength = 40;
        bool modificado = false;
        std::array<float, 3> tres{1, 2, 3};
        std::array<float, 4> cuatro{1, 2, 3, 4};
        std::array<float, 2> dos{1, 2};
        Geotextil tipo;
        std::vector<Geotextil> lista{{"Geomalla GX-36", 3.6F}, {"Tejido T-120", 12.0F}};
        Punto ref{12, 7};
        Texto nota{4, 5, "nota"};
        Polilinea terreno;
        terreno.p = {{0, 10}, {15, 10}, {35, 20}, {60, 20}};
        Preferencias pref;
        std::unique_ptr<QDialog> d;
        // Builds the coordinate dialog for one of its four kinds, each from the same reference
        // point ref.
        const auto coordenadas = [&](TipoCoordenada t) {
            return std::make_unique<FrmCoordenadas>(t, ref, 0, ingles, avisos, nullptr);
        };
        if (dialogo == QLatin1String("EjesFrm")) {
            d = std::make_unique<EjesFrm>(ejes, modificado, ingles, avisos, nullptr);
        } else if (dialogo == QLatin1String("PropsFrm")) {
            d = std::make_unique<PropsFrm>(QStringLiteral("ARCILLA"), tres, ingles, avisos, nullptr);
        } else if (dialogo == QLatin1String("FrmP") || dialogo == QLatin1String("FrmPH")) {
            // FrmP and FrmPH are the same class; the third argument is true only for the FrmPH
            // row.
            d = std::make_unique<FrmP>(tres, true, dialogo == QLatin1String("FrmPH"), ingles, avisos, nullptr);
        } else if (dialogo == QLatin1String("FrmQ")) {
            d = std::make_unique<FrmQ>(cuatro, true, ingles, avisos, nullptr);
        } else if (dialogo == QLatin1String("FrmG")) {
            d = std::make_unique<FrmG>(dos, true, ingles, avisos, nullptr);
        } else if (dialogo == QLatin1String("Embalse")) {
            d = std::make_unique<Embalse>(dos, ingles, avisos, nullptr);
        } else if (dialogo == QLatin1String("FrmAgrega")) {
            d = std::make_unique<FrmAgrega>(tipo, ingles, avisos, nullptr);
        } else if (dialogo == QLatin1String("FrmGeotex")) {
            d = std::make_unique<FrmGeotex>(lista, tipo, ingles, avisos, nullptr);
        } else if (dialogo == QLatin1String("FrmXY")) {
            d = coordenadas(TipoCoordenada::Absoluta);
        } else if (dialogo == QLatin1String("FrmDelta")) {
            d = coordenadas(TipoCoordenada::Delta);
        } else if (dialogo == QLatin1String("FrmAngular")) {
            d = coordenadas(TipoCoordenada::Angular);
        } else if (dialogo == QLatin1String("FrmPendiente")) {
            d = coordenadas(TipoCoordenada::Pendiente);
        } else if (dialogo == QLatin1String("FrmTexto")) {
            d = std::make_unique<FrmTexto>(nota, 1, ingles, avisos, nullptr);
        } else if (dialogo == QLatin1String("frmPrimerPto")) {
            d = std::make_unique<FrmPrimerPto>(terreno, 2, ingles, nullptr);
        } else if (dialogo == QLatin1String("PrecisionFrm")) {
            d = std::make_unique<PrecisionFrm>(pref, Programa::Bishop, ingles, nullptr);
        } else {
            // Every name not matched above ends here; among the rows that is only FrmEpsilon.
            d = std::make_unique<FrmEpsilon>(pref, ingles, avisos, nullptr);
        }
        // Ties each row to the dialog it names. FrmPH builds the FrmP class, so its object name is
        // FrmP.
        QCOMPARE(d->objectName(), dialogo == QLatin1String("FrmPH") ? QStringLiteral("FrmP") : dialogo);
        d->show();
        QVERIFY(Enfocar(d.get()));

        // Every mnemonic of the dialog, labels' and buttons', is the only one of its letter.
        QList<QLabel*> etiquetas;
        // Maps each mnemonic's text, e.g. "Alt+N", to the first label or button text that used it,
        // so a clash message names both texts.
        QMap<QString, QString> usadas;
        const auto anotar = [&](const QString& texto) {
            const QString m = Mnemonico(texto).toString();
            if (m.isEmpty()) {
                return;
            }
            QVERIFY2(!usadas.contains(m), qPrintable(m + QStringLiteral(": ") + usadas.value(m) +
                                                     QStringLiteral(" / ") + texto));
            usadas.insert(m, texto);
        };
        // Only labels with a buddy are tested and counted for clashes; labels without one are
        // plain captions.
        for (QLabel* l : d->findChildren<QLabel*>()) {
            if (l->buddy() != nullptr) {
                etiquetas << l;
                anotar(l->text());
            }
        }
        // Button mnemonics go into the same map, so a label whose letter is also a button's letter
        // fails.
        for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
            anotar(b->text());
        }
        // A dialog with no buddied label fails, so no row can pass without checking anything.
        QVERIFY(!etiquetas.isEmpty());
        for (QLabel* l : etiquetas) {
            const QString texto = l->text();
            // l->buddy() is non-null here because only buddied labels were collected, so the
            // failure message below can dereference it.
            QWidget* campo = CampoJunto(d.get(), l);
            QVERIFY2(campo != nullptr, qPrintable(texto));
            QVERIFY2(l->buddy() == campo, qPrintable(texto + QStringLiteral(" leads to ") + l->buddy()->objectName() +
                                                     QStringLiteral(", beside ") + campo->objectName()));
            const QKeySequence m = Mnemonico(texto);
            QVERIFY2(!m.isEmpty(), qPrintable(texto + QStringLiteral(": no mnemonic")));

            // The keyboard elsewhere first: on a button, which keeps the typed text out.
            QWidget* otro = d->findChildren<QAbstractButton*>().value(0);
            QVERIFY(otro != nullptr);
            otro->setFocus();
            // Focus changes arrive through the event loop, so QTRY_VERIFY polls while processing
            // events instead of checking once.
            QTRY_VERIFY(otro->hasFocus());
            // Sends the first combination of the sequence, e.g. the key N with the Alt modifier.
            Teclear(m[0].key(), m[0].keyboardModifiers());
            QTRY_VERIFY2(QApplication::focusWidget() == campo,
                         qPrintable(texto + QStringLiteral(": the keyboard is on ") +
                                    (QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->objectName()
                                                                            : QStringLiteral("nothing"))));
            // A QLineEdit that gets the focus through a shortcut selects all its text. Typing "7"
            // then replaces the whole value, so the text must be exactly "7".
            if (auto* linea = qobject_cast<QLineEdit*>(campo)) {
                QTRY_COMPARE(linea->selectedText(), linea->text());
                TeclearTexto(QStringLiteral("7"));
                QCOMPARE(linea->text(), QStringLiteral("7"));
            }

            // A click on the label does the same.
            otro->setFocus();
            QTRY_VERIFY(otro->hasFocus());
            // The click lands at the centre of the label widget.
            QTest::mouseClick(l, Qt::LeftButton);
            QTRY_VERIFY2(QApplication::focusWidget() == campo, qPrintable(texto + QStringLiteral(": click")));
        }
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot; mnemonicos runs once per row of
// mnemonicos_data.
QTEST_MAIN(EtiquetasTest)
#include "etiquetas_test.moc"
