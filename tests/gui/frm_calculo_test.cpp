// The calculation table window of both programs from the example study: its cells, the copy to
// the clipboard, printing to a PDF file read back with pdftotext, the export to a workbook read
// back with a spreadsheet reader; grid printing in bands and the saved surfaces' tables.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>

#include "analysis/bishop.h"
#include "analysis/janbu.h"
#include "analysis/tabla.h"
#include "avisos_guion.h"
#include "model/archivo.h"
#include "model/preferencias.h"
#include "output/frm_calculo.h"
#include "output/imprimir_grilla.h"
#include "output/tablas_sf.h"
#include "shell/ayuda.h"
#include "shell/ventana_principal.h"

using namespace talud;
using namespace talud::gui;

namespace {

// The path is built from TALUD_DATA, a macro defined at build time, so the example is read from
// the source tree and not the working folder.
const QString kEjemplo = QStringLiteral(TALUD_DATA "/examples/ejemplo.KSL");

// Runs pdftotext with -layout, which keeps the columns of a row on one text line. A page above 0
// limits the output to that page through -f and -l; 0 means every page. "-" sends the text to
// standard output. If the tool is missing or takes more than 60 s, the result is empty and the
// checks on content fail.
QString pdfATexto(const QString& pdf, int pagina = 0) {
    QProcess p;
    QStringList args{QStringLiteral("-layout")};
    if (pagina > 0) {
        args << QStringLiteral("-f") << QString::number(pagina) << QStringLiteral("-l")
             << QString::number(pagina);
    }
    args << pdf << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the "Pages: N" line of pdfinfo. It returns -1 when that line is absent, for example when
// the tool is missing or the file cannot be read.
int paginasPdf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    const QString s = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = re.match(s);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Builds the expected table straight from the analysis core, with no window, in table mode with
// epsilon 0.01. If the study cannot be read it returns an empty table, so the callers' row-count
// checks fail. Bishop's table takes the study as well as the result; Janbu's takes only the
// result.
TablaCalculo tablaCore(Programa prog, const QString& archivo, bool ingles = false) {
    Estudio e;
    if (!LeerEstudio(archivo.toStdString(), e).ok) {
        return {};
    }
    OpcionesCalculo op;
    op.modoTabla = true;
    op.epsilon = 0.01;
    if (prog == Programa::Bishop) {
        return TablaBishop(e, CalcularFSBishop(e, op), ingles);
    }
    return TablaJanbu(CalcularFSJanbu(e, op), ingles);
}

}  // namespace

class FrmCalculoTest : public QObject {
    Q_OBJECT

private:
    // Every test writes under this folder; it is removed when the test object is destroyed.
    QTemporaryDir m_tmp;

    // Removes any earlier copy first, because QFile::copy does not overwrite an existing file. The
    // copy keeps the source's permissions, so owner read and write are set to let the window save
    // to it.
    QString copia(const QString& nombre, const QString& origen = kEjemplo) {
        const QString destino = m_tmp.filePath(nombre);
        QFile::remove(destino);
        QFile::copy(origen, destino);
        QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner);
        return destino;
    }

    // Opens the example (or `origen`) in a main window whose user folder is "u_" + `nombre`,
    // presses Ctrl+B and runs `enVentana` on the table window.
    void conVentana(Programa prog, bool ingles, const QString& nombre, AvisosGuion*& avisos,
                    const std::function<void(FrmCalculo&)>& enVentana, const char* metodo = nullptr,
                    const QString& origen = kEjemplo) {
        // The same name gives the study copy and the user folder "u_" + name, so each call has its
        // own files and preferences.
        const QString archivo = copia(nombre, origen);
        auto a = std::make_unique<AvisosGuion>();
        // The window gets the message object, and this raw pointer lets the test and enVentana
        // script answers and read messages while the window holds it.
        avisos = a.get();
        VentanaPrincipal w(prog, ingles, m_tmp.filePath(QStringLiteral("u_") + nombre), std::move(a));
        w.resize(900, 650);
        w.show();
        QVERIFY(w.Abrir(archivo));
        // Ctrl+B below goes to the active window, so the main window must be active first.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The name of a menu action run before the table is asked for, e.g. "mnuMetodoSpencer" to
        // switch the method.
        if (metodo != nullptr) {
            w.findChild<QAction*>(QString::fromLatin1(metodo))->trigger();
        }
        bool visto = false;
        // The run lets events through while it computes: wait for the window itself.
        QTimer espera;
        // The Ctrl+B click does not return while the modal table window is open. The work inside
        // that window is therefore done from this timer, which polls every 20 ms and fires inside
        // the window's own event loop.
        espera.setInterval(20);
        connect(&espera, &QTimer::timeout, this, [&] {
            auto* f = qobject_cast<FrmCalculo*>(QApplication::activeModalWidget());
            // visto makes enVentana run once even if a tick was already queued before stop.
            if (f == nullptr || visto) {
                return;
            }
            visto = true;
            espera.stop();
            // Activates the table window and waits for it, so the key clicks in enVentana reach it
            // and not the main window.
            f->activateWindow();
            if (!QTest::qWaitForWindowActive(f)) {
                // QFAIL returns from the lambda, so enVentana is skipped; the failure is still
                // recorded.
                QFAIL("the table window does not become active");
            }
            enVentana(*f);
            // Escape closes the window if enVentana left it open; that lets the Ctrl+B click at
            // 707 return.
            if (f->isVisible()) {
                QTest::keyClick(f, Qt::Key_Escape);
            }
        });
        espera.start();
        QTest::keyClick(&w, Qt::Key_B, Qt::ControlModifier);
        // Also covers the case where no table window appeared and the timer was still running.
        espera.stop();
        // visto is false when no table window ever became the active modal widget, for example
        // when the run was refused.
        QVERIFY(visto);
        w.close();
    }

private slots:
    // Every test uses m_tmp, so a folder that failed to be created stops the run at once.
    void initTestCase() { QVERIFY(m_tmp.isValid()); }

    // bishop: the cells of the core's table, the formula picture and the tool strip; Ctrl+C,
    // Ctrl+P to a PDF file and Ctrl+X to a workbook.
    void ventanaBishop() {
        // The reference the window's cells, its printout and the workbook are compared with,
        // computed independently of the window.
        const TablaCalculo esperada = tablaCore(Programa::Bishop, kEjemplo);
        QVERIFY(esperada.filas() > 3);
        const QString pdf = m_tmp.filePath(QStringLiteral("tabla_bishop.pdf"));
        const QString libro = m_tmp.filePath(QStringLiteral("Tabla.Bishop.xlsx"));
        QString abierto;
        AvisosGuion* avisos = nullptr;
        // The window is Spanish (false), and the study copy and user folder are b.KSL and u_b.KSL.
        conVentana(Programa::Bishop, false, QStringLiteral("b.KSL"), avisos, [&](FrmCalculo& f) {
            QCOMPARE(f.windowTitle(), QStringLiteral("Tabla de Cálculo"));
            QTableWidget* g = f.gridCalculo();
            QCOMPARE(g->rowCount(), esperada.filas());
            QCOMPARE(g->columnCount(), esperada.columnas());
            for (int r = 0; r < esperada.filas(); ++r) {
                for (int c = 0; c < esperada.columnas(); ++c) {
                    QCOMPARE(g->item(r, c)->text(),
                             QString::fromStdString(esperada.celdas[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
                }
            }
            // Headings centred, columns from 1 on right-aligned.
            QCOMPARE(g->item(0, 3)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
            // Row 0 is a heading row and row 1 a data row of the same column 3, so the two
            // alignments differ.
            QCOMPARE(g->item(1, 3)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
            QVERIFY(f.picFormula()->isVisible());
            QVERIFY(f.width() >= 600);
            QVERIFY(f.imgTool(0)->isVisible() && f.imgTool(1)->isVisible());
            // The first tool button sits 5 px from the window's top-left corner; the tip check
            // below is relative to this position.
            QCOMPARE(f.imgTool(0)->pos(), QPoint(5, 5));
            // Each column is as wide as its widest text with a blank on each side.
            const QFontMetrics fm(g->font());
            // Every cell, with a space on each side, fits its column: a widest text "12.345" needs
            // at least the advance of " 12.345 ".
            for (int c = 0; c < g->columnCount(); ++c) {
                for (int r = 0; r < g->rowCount(); ++r) {
                    QVERIFY(g->columnWidth(c) >= fm.horizontalAdvance(QLatin1Char(' ') + g->item(r, c)->text() + QLatin1Char(' ')));
                }
            }
            // The first column may be at most 12 px wider than " Suma ", so it is sized by its
            // text and not stretched.
            QVERIFY(g->columnWidth(0) <= fm.horizontalAdvance(QStringLiteral(" Suma ")) + 12);

            // The tip of the print button.
            QEvent entra(QEvent::Enter);
            // A synthetic Enter event, without a real mouse, shows the tip 18 px right of and 23
            // px below the button.
            QApplication::sendEvent(f.imgTool(0), &entra);
            QVERIFY(f.picTips()->isVisible());
            QCOMPARE(f.picTips()->text(), QStringLiteral(" Imprimir [Ctrl+P] "));
            QCOMPARE(f.picTips()->pos(), f.imgTool(0)->pos() + QPoint(18, 23));
            QMouseEvent mueve(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
            // A mouse move sent to the formula picture hides the tip again.
            QApplication::sendEvent(f.picFormula(), &mueve);
            QVERIFY(!f.picTips()->isVisible());

            // Screenshots are saved only when TALUD_CAPTURAS names a folder; otherwise nothing is
            // written.
            if (const QByteArray dir = qgetenv("TALUD_CAPTURAS"); !dir.isEmpty()) {
                f.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/frm_calculo_bishop.png"));
            }

            // Ctrl+C: the whole table (one cell selected), tab-separated, CR between rows.
            g->setCurrentCell(2, 2);
            QTest::keyClick(&f, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QGuiApplication::clipboard()->text(),
                     QString::fromStdString(TextoCopia(f.grilla(), 0, 0, 0, 0)));
            QVERIFY(!QGuiApplication::clipboard()->text().contains(QLatin1Char('\n')));
            QCOMPARE(avisos->mensajes.last(), QStringLiteral("Se copió la tabla en el portapapeles"));
            QCOMPARE(avisos->titulos.last(), QStringLiteral("KASTRIL"));

            // Ctrl+P asks; No prints nothing, Yes prints to the PDF file.
            QPrinter impresora(QPrinter::HighResolution);
            impresora.setOutputFormat(QPrinter::PdfFormat);
            impresora.setOutputFileName(pdf);
            f.contexto().impresora = &impresora;
            // respuestas scripts the answer to the next question. With No the file must not exist;
            // with Si it must exist, which shows the answer decides the printing.
            avisos->respuestas = {Respuesta::No};
            QTest::keyClick(&f, Qt::Key_P, Qt::ControlModifier);
            QCOMPARE(avisos->mensajes.last(),
                     QStringLiteral("En realidad desea imprimir la Tabla de Cálculo?"));
            QCOMPARE(avisos->titulos.last(), QStringLiteral("Imprimir Tabla"));
            QVERIFY(!QFile::exists(pdf));
            avisos->respuestas = {Respuesta::Si};
            QTest::keyClick(&f, Qt::Key_P, Qt::ControlModifier);
            QVERIFY(QFile::exists(pdf));

            // Ctrl+X: the workbook at the chosen path, "HOJACALC.TXT" beside it.
            f.contexto().abrir = [&](const QString& r) { abierto = r; };
            // The path the save dialog returns for the export.
            avisos->archivos = {libro};
            QTest::keyClick(&f, Qt::Key_X, Qt::ControlModifier);
        });
        QVERIFY(avisos != nullptr);

        // The printout: title block, headings and every factor of the factor row.
        const QString texto = pdfATexto(pdf);
        QVERIFY2(texto.contains(QStringLiteral("ANALISIS DE ESTABILIDAD - METODO DE BISHOP")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("Centro del círculo (")));
        QVERIFY(texto.contains(QStringLiteral("Aceleración Horizontal ")));
        QVERIFY(texto.contains(QStringLiteral("Talud de ejemplo")));
        for (const char* h : {"Zona", "Gamma", "Dovela", "Wi Sin(0)", "Mi(0)", "[1]", "Suma", "FS"}) {
            QVERIFY2(texto.contains(QString::fromLatin1(h)), h);
        }
        for (const std::string& fs : esperada.celdas.back()) {
            QVERIFY2(texto.contains(QString::fromStdString(fs)), fs.c_str());
        }

        // The export: the text file's copy, no intermediate file left, the workbook opened.
        QCOMPARE(abierto, libro);
        QVERIFY(QFile::exists(libro));
        QVERIFY(QFile::exists(m_tmp.filePath(QStringLiteral("HOJACALC.TXT"))));
        // The intermediate text file named after the table must be gone once the export succeeds.
        QVERIFY(!QFile::exists(m_tmp.filePath(QStringLiteral("Tabla.TXT"))));
        QFile hoja(m_tmp.filePath(QStringLiteral("HOJACALC.TXT")));
        QVERIFY(hoja.open(QIODevice::ReadOnly));
        const QByteArray primera = hoja.readLine();
        // The first line of HOJACALC.TXT starts with the workbook path in double quotes; the left
        // part taken is the path's UTF-8 length plus the two quotes.
        QCOMPARE(primera.left(libro.toUtf8().size() + 2), QByteArray("\"" + libro.toUtf8() + "\""));
        // Read back with a spreadsheet reader: the same cells, numbers as numbers.
        const QString script = m_tmp.filePath(QStringLiteral("leer.py"));
        QFile s(script);
        QVERIFY(s.open(QIODevice::WriteOnly));
        // The script prints each row as tab-separated cells, each marked N for a number or S for
        // text, floats with two decimals and empty for no value. So the text "2.50" read as a
        // number gives "N2.50", and "Zona" gives "SZona".
        s.write("import sys, openpyxl\n"
                "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                "for row in ws.iter_rows():\n"
                "    print('\\t'.join('' if c.value is None else ('N' if isinstance(c.value, (int, float)) else 'S') + "
                "(('%.2f' % c.value) if isinstance(c.value, float) else str(c.value)) for c in row))\n");
        s.close();
        QProcess py;
        // The exit code is 0 only when python3 at this path can load openpyxl and open the
        // workbook.
        py.start(QStringLiteral("/usr/bin/python3"), {script, libro});
        QVERIFY(py.waitForFinished(60000));
        QCOMPARE(py.exitCode(), 0);
        // SkipEmptyParts drops the empty piece after the final newline, so the count equals the
        // number of printed rows.
        const QStringList filas = QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(filas.size(), esperada.filas());
        for (int r = 0; r < esperada.filas(); ++r) {
            const QStringList celdas = filas[r].split(QLatin1Char('\t'));
            for (int c = 0; c < esperada.columnas(); ++c) {
                const QString t = QString::fromStdString(esperada.celdas[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
                // Trailing empty cells may be missing from the printed row; they read as empty.
                const QString leida = c < celdas.size() ? celdas[c] : QString();
                double v = 0;
                if (t.isEmpty()) {
                    QVERIFY(leida.isEmpty());
                } else if (LeerNumeroCelda(t.toStdString(), v)) {
                    QVERIFY2(leida.startsWith(QLatin1Char('N')), qPrintable(t + " -> " + leida));
                    QCOMPARE(leida.mid(1).toDouble(), t.toDouble());
                } else {
                    QCOMPARE(leida, QStringLiteral("S") + t);
                }
            }
        }
    }

    // janbu: 17 columns, two heading rows, no formula picture; the print question is Spanish
    // in both languages while the sum label follows the language.
    void ventanaJanbu() {
        // English window, so the expected table is also built in English.
        const TablaCalculo esperada = tablaCore(Programa::Janbu, kEjemplo, true);
        QVERIFY(esperada.filas() > 4);
        AvisosGuion* avisos = nullptr;
        conVentana(Programa::Janbu, true, QStringLiteral("j.KSL"), avisos, [&](FrmCalculo& f) {
            QCOMPARE(f.windowTitle(), QStringLiteral("Calculations Table"));
            QTableWidget* g = f.gridCalculo();
            QCOMPARE(g->columnCount(), 17);
            QCOMPARE(g->rowCount(), esperada.filas());
            QCOMPARE(g->item(0, 0)->text(), QStringLiteral("Iterac"));
            QCOMPARE(g->item(3, 0)->text(), QStringLiteral("Paso"));
            // Janbu's table has two fixed heading rows; Bishop's header alignment check uses row 0
            // only.
            QCOMPARE(f.grilla().filasFijas, 2);
            QVERIFY(!f.picFormula()->isVisible());
            bool suma = false;
            // In English the sum label in column 1 reads "SUM".
            for (int r = 0; r < g->rowCount(); ++r) {
                suma = suma || g->item(r, 1)->text() == QStringLiteral("SUM");
            }
            QVERIFY(suma);
            QCOMPARE(g->item(4, 0)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
            QCOMPARE(g->item(4, 1)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
            if (const QByteArray dir = qgetenv("TALUD_CAPTURAS"); !dir.isEmpty()) {
                f.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/frm_calculo_janbu.png"));
            }
            avisos->respuestas = {Respuesta::No};
            QTest::keyClick(&f, Qt::Key_P, Qt::ControlModifier);
            QCOMPARE(avisos->mensajes.last(),
                     QStringLiteral("En realidad desea imprimir la Tabla de Cálculo?"));
            // An unwritable folder: said once, nothing written.
            avisos->archivos = {QStringLiteral("/nonexistent_folder_of_tests/T.xlsx")};
            const int antes = avisos->mensajes.size();
            QTest::keyClick(&f, Qt::Key_X, Qt::ControlModifier);
            QCOMPARE(avisos->mensajes.size(), antes + 1);
            QVERIFY(avisos->mensajes.last().startsWith(QStringLiteral("Could not write file ")));
            QPrinter malo(QPrinter::HighResolution);
            malo.setOutputFormat(QPrinter::PdfFormat);
            malo.setOutputFileName(QStringLiteral("/nonexistent_folder_of_tests/t.pdf"));
            f.contexto().impresora = &malo;
            avisos->respuestas = {Respuesta::Si};
            QTest::keyClick(&f, Qt::Key_P, Qt::ControlModifier);
            // antes + 3 counts the export failure, the print question answered Si, and the print
            // failure.
            QCOMPARE(avisos->mensajes.size(), antes + 3);
            QVERIFY(avisos->mensajes.last().startsWith(QStringLiteral("Could not print to ")));
        });
        // Neither the export nor the print may create the missing folder.
        QVERIFY(!QFile::exists(QStringLiteral("/nonexistent_folder_of_tests")));
    }

    // The tips of the tool buttons under the real mouse: moving over a button shows its tip and
    // keeps it shown (the move must not reach the window, which hides it); moving over the
    // window or the formula picture hides it.
    void tipsBajoElRaton() {
        AvisosGuion* avisos = nullptr;
        conVentana(Programa::Bishop, false, QStringLiteral("tips.KSL"), avisos, [&](FrmCalculo& f) {
            const struct {
                int boton;
                const char* tip;
            } casos[] = {{0, " Imprimir [Ctrl+P] "}, {1, " Exportar [Ctrl+X] "}};
            // The moves go to the table window's own window, as the window system sends them.
            QWindow* ventana = f.windowHandle();
            QVERIFY(ventana != nullptr);
            const auto mover = [&](QWidget* w, QPoint p) {
                QTest::mouseMove(ventana, w->mapTo(&f, p));
                // A 30 ms pause lets the move and the enter and leave events it causes be
                // processed before the check.
                QTest::qWait(30);
            };
            for (const auto& c : casos) {
                QLabel* b = f.imgTool(c.boton);
                // A move near the corner and then to the centre gives the button a move after it
                // has been entered; the tip must survive that second move.
                mover(b, QPoint(3, 3));
                mover(b, b->rect().center());
                QVERIFY2(f.picTips()->isVisible(), c.tip);
                QCOMPARE(f.picTips()->text(), QString::fromLatin1(c.tip));
                QCOMPARE(f.picTips()->pos(), b->pos() + QPoint(18, 23));
                // Off the buttons, on the window's own ground right of the tool strip.
                const QRect ultimo = f.imgTool(1)->geometry();
                mover(&f, QPoint(ultimo.right() + 12, ultimo.center().y()));
                QVERIFY2(!f.picTips()->isVisible(), c.tip);
            }
            mover(f.imgTool(0), f.imgTool(0)->rect().center());
            QVERIFY(f.picTips()->isVisible());
            mover(f.picFormula(), f.picFormula()->rect().center());
            QVERIFY(!f.picTips()->isVisible());
        });
    }

    // F1 in the table window opens the help page of the table it shows: every heading of the
    // grid is explained there, for Bishop's table, janbu's and the other methods'.
    void ayudaDeLaTablaMostrada() {
        // Installed on the application, the filter sees events for every widget, including the F1
        // pressed on the grid. It is removed and deleted by hand at the end.
        auto* filtro = new FiltroAyuda(false, qApp);
        qApp->installEventFilter(filtro);
        const struct {
            Programa prog;
            const char* metodo;
        } casos[] = {{Programa::Bishop, nullptr},
                     {Programa::Janbu, nullptr},
                     {Programa::Bishop, "mnuMetodoSpencer"},
                     {Programa::Janbu, "mnuMetodoMP"}};
        // Numbers the study copies ayuda1.KSL to ayuda4.KSL, so each case has its own study and
        // user folder.
        int n = 0;
        for (const auto& c : casos) {
            AvisosGuion* avisos = nullptr;
            QStringList sinExplicar;
            QString pagina;
            conVentana(c.prog, false, QStringLiteral("ayuda%1.KSL").arg(++n), avisos,
                       [&](FrmCalculo& f) {
                           QTest::keyClick(f.gridCalculo(), Qt::Key_F1);
                           // The help window is looked up among f's children; when none is found
                           // the check fails.
                           auto* ayuda = f.findChild<VentanaAyuda*>();
                           QVERIFY(ayuda != nullptr && ayuda->isVisible());
                           pagina = ayuda->paginaActual();
                           const QString texto = ayuda->navegador()->toPlainText();
                           const Grilla& g = f.grilla();
                           for (int r = 0; r < g.filasFijas; ++r) {
                               for (int col = 0; col < g.columnas(); ++col) {
                                   // Bishop's pass columns are numbered: "Mi(3)", "[4]".
                                   QString h = QString::fromStdString(g.celda(r, col)).trimmed();
                                   // "Mi(3)" becomes "Mi(0)" and "[4]" becomes "[1]", so one
                                   // explanation on the page covers every pass column.
                                   h.replace(QRegularExpression(QStringLiteral("\\(\\d+\\)")), QStringLiteral("(0)"));
                                   h.replace(QRegularExpression(QStringLiteral("\\[\\d+\\]")), QStringLiteral("[1]"));
                                   // Empty headings are skipped. Missing ones are collected so
                                   // that one failure lists all of them along with the page.
                                   if (!h.isEmpty() && !texto.contains(h)) {
                                       sinExplicar << h;
                                   }
                               }
                           }
                           // Only the help window is closed here; conVentana closes the table
                           // window with Escape.
                           ayuda->close();
                       },
                       c.metodo);
            QVERIFY2(sinExplicar.isEmpty(), qPrintable(pagina + QStringLiteral(": ") + sinExplicar.join(QLatin1Char('|'))));
        }
        qApp->removeEventFilter(filtro);
        delete filtro;
    }

    // A grid wider and longer than the page: pages run across first, then down; headings and
    // the shaded fixed column only where they belong; the title block on the first page only.
    void bandasDeImpresion() {
        Grilla g;
        // 70 rows by 30 columns, with headings "H<c>" in row 0 and cells "f<r>c<c>" below, so each
        // page's text shows which rows and columns it holds.
        const int nf = 70;
        const int nc = 30;
        for (int r = 0; r < nf; ++r) {
            std::vector<std::string> fila;
            for (int c = 0; c < nc; ++c) {
                fila.push_back(r == 0 ? "H" + std::to_string(c) : "f" + std::to_string(r) + "c" + std::to_string(c));
            }
            g.celdas.push_back(fila);
        }
        g.filasFijas = 1;
        g.columnasFijas = 1;
        g.alineacionFija.assign(nc, Alineacion::Centro);
        g.alineacion.assign(nc, Alineacion::Derecha);
        ParametrosGrilla par;
        par.margenIzquierdo = par.margenDerecho = par.margenSuperior = par.margenInferior = 567;
        const QString pdf = m_tmp.filePath(QStringLiteral("bandas.pdf"));
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf);
        impresora.setPageSize(QPageSize(QPageSize::A4));
        const BloqueTitulo titulo{QStringLiteral("Arial"), {QStringLiteral("EMPRESA DE PRUEBA"), QStringLiteral("TITULO DOS")}};
        QPainter p;
        QVERIFY(p.begin(&impresora));
        // The page count reported by ImprimirGrilla must match the count pdfinfo reads from the
        // file.
        const FinImpresion fin = ImprimirGrilla(p, impresora, g, par, &titulo);
        QVERIFY(p.end());
        const int paginas = paginasPdf(pdf);
        QCOMPARE(paginas, fin.paginas);
        // At least 4 pages means at least two column bands over at least two row bands.
        QVERIFY(paginas >= 4);
        // Column bands of the first row band, then the next rows.
        struct Pagina {
            // -1 means no column or row was found on the page.
            int primeraCol = -1, ultimaCol = -1, primeraFila = -1, ultimaFila = -1;
            bool cabecera = false, titulo = false;
        };
        std::vector<Pagina> ps;
        for (int n = 1; n <= paginas; ++n) {
            const QString t = pdfATexto(pdf, n);
            Pagina pg;
            pg.titulo = t.contains(QStringLiteral("EMPRESA DE PRUEBA"));
            for (int c = 0; c < nc; ++c) {
                // Column c is on the page if its heading or any of its cells is. The word
                // boundaries keep c 1 from matching "f5c12", because a digit follows "c1" there.
                const bool hay = t.contains(QRegularExpression(QStringLiteral("\\b(H%1|f\\d+c%1)\\b").arg(c)));
                if (hay && pg.primeraCol < 0) {
                    pg.primeraCol = c;
                }
                if (hay) {
                    pg.ultimaCol = c;
                }
            }
            for (int r = 1; r < nf; ++r) {
                const bool hay = t.contains(QRegularExpression(QStringLiteral("\\bf%1c\\d+\\b").arg(r)));
                if (hay && pg.primeraFila < 0) {
                    pg.primeraFila = r;
                }
                if (hay) {
                    pg.ultimaFila = r;
                }
            }
            // Any heading cell on the page counts as the header being printed.
            pg.cabecera = t.contains(QRegularExpression(QStringLiteral("\\bH\\d+\\b")));
            ps.push_back(pg);
        }
        QVERIFY(ps[0].titulo);
        QCOMPARE(ps[0].primeraCol, 0);
        QCOMPARE(ps[0].primeraFila, 1);
        QVERIFY(ps[0].cabecera);
        int bandasColumnas = 0;
        for (std::size_t i = 0; i < ps.size(); ++i) {
            if (i > 0) {
                QVERIFY(!ps[i].titulo);
            }
            // Pages that start at row 1 belong to the first row band and must carry the headings;
            // pages of later row bands must not.
            if (ps[i].primeraFila == 1) {
                ++bandasColumnas;
                QVERIFY(ps[i].cabecera);
            } else {
                QVERIFY(!ps[i].cabecera);
            }
            if (i > 0 && ps[i].primeraFila == ps[i - 1].primeraFila) {
                // Within a row band, the next page starts right after the previous page's last
                // column. Column 0 would restart every page if the fixed column were repeated, so
                // it appears only in the first column band.
                QCOMPARE(ps[i].primeraCol, ps[i - 1].ultimaCol + 1);  // across first
            } else if (i > 0) {
                // A new row band starts again at column 0, on the row after the previous band's
                // last row, once the previous band has reached the last column.
                QCOMPARE(ps[i].primeraCol, 0);                        // then down
                QCOMPARE(ps[i].primeraFila, ps[i - 1].ultimaFila + 1);
                QCOMPARE(ps[i - 1].ultimaCol, nc - 1);
            }
        }
        QVERIFY(bandasColumnas >= 2);
        // The last page ends on the last row and the last column, so nothing of the grid is
        // dropped.
        QCOMPARE(ps.back().ultimaFila, nf - 1);
        QCOMPARE(ps.back().ultimaCol, nc - 1);
        if (const QByteArray dir = qgetenv("TALUD_CAPTURAS"); !dir.isEmpty()) {
            QFile::copy(pdf, QString::fromLocal8Bit(dir) + QStringLiteral("/bandas.pdf"));
        }
    }

    // A study without axes: the first check's message and no window.
    void tablaRefusadaSinEjes() {
        auto a = std::make_unique<AvisosGuion>();
        AvisosGuion* avisos = a.get();
        // No study is opened, so the window has no axes.
        VentanaPrincipal w(Programa::Bishop, false, m_tmp.filePath(QStringLiteral("u_vacio")), std::move(a));
        w.show();
        w.MostrarTablaCalculo();
        QCOMPARE(avisos->mensajes, QStringList{QStringLiteral("No se han definido los valores de los Ejes")});
        // findChild searches w's children, so a table window parented to w would be found here.
        QVERIFY(w.findChild<FrmCalculo*>() == nullptr);
        w.close();
    }

    // An existing workbook: No leaves it and keeps the intermediate text file; Yes replaces it
    // and leaves the text file's copy "HOJACALC.TXT" only. A name without extension gets ".xlsx".
    void exportarSobreUnLibroExistente() {
        // A folder of its own, so HOJACALC.TXT and Hoja.TXT left by the other tests in m_tmp do
        // not mix with this one.
        QTemporaryDir d;
        QVERIFY(d.isValid());
        TablaCalculo t;
        t.celdas = {{"Zona", "C"}, {"1", "2.50"}};
        const Grilla g = GrillaDeTabla(t, Programa::Bishop);
        const QString libro = d.filePath(QStringLiteral("Hoja.xlsx"));
        QFile viejo(libro);
        QVERIFY(viejo.open(QIODevice::WriteOnly));
        viejo.write("viejo");
        viejo.close();
        AvisosGuion avisos;
        ContextoCalculo c;
        QString abierto;
        c.abrir = [&](const QString& r) { abierto = r; };
        // The dialog returns "Hoja" with no extension; it becomes Hoja.xlsx, the existing file, so
        // the overwrite question names libro.
        avisos.archivos = {d.filePath(QStringLiteral("Hoja"))};
        avisos.respuestas = {Respuesta::No};
        QVERIFY(!ExportarGrilla(g, c, avisos, nullptr));
        QCOMPARE(avisos.mensajes.last(),
                 QStringLiteral("El archivo ") + libro + QStringLiteral(" ya existe; desea Reemplazarlo?"));
        QVERIFY(QFile::exists(d.filePath(QStringLiteral("Hoja.TXT"))));
        QVERIFY(!QFile::exists(d.filePath(QStringLiteral("HOJACALC.TXT"))));
        QVERIFY(viejo.open(QIODevice::ReadOnly));
        QCOMPARE(viejo.readAll(), QByteArray("viejo"));
        viejo.close();
        QVERIFY(abierto.isEmpty());
        // The second time the full name is given and the answer is Si, so the export replaces the
        // old workbook and opens it.
        avisos.archivos = {libro};
        avisos.respuestas = {Respuesta::Si};
        QVERIFY(ExportarGrilla(g, c, avisos, nullptr));
        QCOMPARE(abierto, libro);
        QVERIFY(!QFile::exists(d.filePath(QStringLiteral("Hoja.TXT"))));
        QVERIFY(QFile::exists(d.filePath(QStringLiteral("HOJACALC.TXT"))));
        QVERIFY(viejo.open(QIODevice::ReadOnly));
        QCOMPARE(viejo.read(2), QByteArray("PK"));  // a zip container now
        // Cancelling the dialog does nothing.
        avisos.archivos = {QString()};
        const int n = avisos.mensajes.size();
        QVERIFY(!ExportarGrilla(g, c, avisos, nullptr));
        QCOMPARE(avisos.mensajes.size(), n);
    }

    // A run of more than twenty passes: the window shows every pass; its print button prints the
    // initial pass, the first pass, the last ten and the direct solution, with a line counting
    // the passes left out, the columns as wide as for the whole table.
    void ventanaJanbuImprimeUnaCorridaLargaAbreviada() {
        // A published study whose iteration contracts slowly: a tight tolerance needs many passes.
        const QString estudio = QStringLiteral(TALUD_DATA "/verification/fk1977_circulo.KSL");
        // The user folder conVentana builds for "largo.KSL" is "u_" + that name, so the JANBU.INI
        // written here, with epsilon 1e-6, is the one the window reads.
        const QString usuario = m_tmp.filePath(QStringLiteral("u_largo.KSL"));
        QVERIFY(QDir().mkpath(usuario));
        Preferencias pref = PreferenciasPorDefecto(Programa::Janbu);
        pref.epsilon = 1e-6F;
        std::string error;
        QVERIFY(GrabarPreferencias((usuario + QStringLiteral("/JANBU.INI")).toStdString(), pref,
                                   Programa::Janbu, error));
        Estudio e;
        QVERIFY(LeerEstudio(estudio.toStdString(), e).ok);
        OpcionesCalculo op;
        op.modoTabla = true;
        op.epsilon = pref.epsilon;
        // The same run is computed directly to learn its pass numbers.
        const ResultadoJanbu r = CalcularFSJanbu(e, op);
        QVERIFY(r.convergido());
        std::vector<int> pasadas;
        for (const IteracionJanbu& it : r.iteraciones) {
            // Only numbered passes are kept: the initial pass (number 0) and the direct solution
            // are left out.
            if (!it.directa && it.numero > 0) {
                pasadas.push_back(it.numero);
            }
        }
        // More than twenty passes, so the printout must leave some out.
        QVERIFY2(pasadas.size() > 20, qPrintable(QString::number(pasadas.size())));
        const TablaCalculo completa = TablaJanbu(r, false);
        const QString pdf = m_tmp.filePath(QStringLiteral("largo.pdf"));
        AvisosGuion* avisos = nullptr;
        conVentana(
            Programa::Janbu, false, QStringLiteral("largo.KSL"), avisos,
            [&](FrmCalculo& f) {
                QCOMPARE(f.gridCalculo()->rowCount(), completa.filas());
                // The window itself shows the whole table, with no pass omitted.
                QCOMPARE(f.grilla().celdas, completa.celdas);
                QPrinter impresora(QPrinter::HighResolution);
                impresora.setOutputFormat(QPrinter::PdfFormat);
                impresora.setOutputFileName(pdf);
                f.contexto().impresora = &impresora;
                avisos->respuestas = {Respuesta::Si};
                QTest::keyClick(&f, Qt::Key_P, Qt::ControlModifier);
                QVERIFY(QFile::exists(pdf));
            },
            nullptr, estudio);
        const QString t = pdfATexto(pdf);
        // The first slice row of each block printed: its label, slice 1, then numbers.
        const QRegularExpression bloque(
            QStringLiteral("^\\s*(Inicial|Directa|\\d+)\\s+1\\s+-?\\d+\\.\\d\\d\\s"),
            QRegularExpression::MultilineOption);
        QStringList impresos;
        for (auto it = bloque.globalMatch(t); it.hasNext();) {
            impresos << it.next().captured(1);
        }
        // With passes 1 to 30 this expects Inicial, 1, 21 to 30 and, if the run ended with one,
        // Directa. The omitted line then reads "... 19 iteraciones omitidas ...", since 30 - 11 =
        // 19.
        QStringList esperados{QStringLiteral("Inicial"), QString::number(pasadas.front())};
        for (std::size_t k = pasadas.size() - 10; k < pasadas.size(); ++k) {
            esperados << QString::number(pasadas[k]);
        }
        if (r.iteraciones.back().directa) {
            esperados << QStringLiteral("Directa");
        }
        QCOMPARE(impresos, esperados);
        const QString linea =
            QStringLiteral("... %1 iteraciones omitidas ...").arg(pasadas.size() - 11);
        QCOMPARE(t.count(linea), 1);
        // The omission line must come after the first "SUMAS", that is, after the first printed
        // block.
        QVERIFY(t.indexOf(linea) > t.indexOf(QStringLiteral("SUMAS")));
        // The line does not widen the first column: the last heading of the table ("E", column
        // 16) is on the first page beside "Iterac", as in the whole table's printout.
        const QString primera = pdfATexto(pdf, 1);
        // simplified() collapses the runs of spaces that -layout puts between columns.
        const QString cabecera =
            primera.split(QLatin1Char('\n')).filter(QStringLiteral("Iterac")).value(0);
        QCOMPARE(cabecera.simplified(),
                 QStringLiteral("Iterac Dovela E dE/dx Tan ht zQ dQ/dx T Delta t B A' n A Delta E"));
    }

    // The tables of the saved circles on one job, one after another, the current circle kept.
    void tablasDeCirculosGuardados() {
        Estudio e;
        QVERIFY(LeerEstudio(kEjemplo.toStdString(), e).ok);
        QVERIFY(e.circulosGuardados.size() >= 2);
        const CirculoFalla actual = e.circulo;
        const QString pdf = m_tmp.filePath(QStringLiteral("sf.pdf"));
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf);
        OpcionesTablasSF op;
        op.usuario = QStringLiteral("Oficina Técnica");
        op.rutaEstudio = QStringLiteral("/estudios/Ejemplo");
        op.parametros.margenIzquierdo = op.parametros.margenSuperior = 567;
        QPainter p;
        QVERIFY(p.begin(&impresora));
        // Three circle numbers are requested, and the count of printed tables must be 2. The user
        // name and the study path each appear once per printed table.
        QCOMPARE(ImprimirTablasSF(p, impresora, e, op, {2, 1, 7}), 2);
        QVERIFY(p.end());
        // Printing the saved circles must leave the study's current circle as it was.
        QCOMPARE(e.circulo, actual);
        const QString t = pdfATexto(pdf);
        QCOMPARE(t.count(QStringLiteral("Oficina Técnica")), 2);
        QCOMPARE(t.count(QStringLiteral("/estudios/Ejemplo")), 2);
        // The centre of circle 2 comes first.
        const auto centro = [&](int k) {
            const CirculoFalla& c = e.circulosGuardados[static_cast<std::size_t>(k - 1)];
            return QStringLiteral("Centro del círculo (") + QString::fromStdString(FormatoFixed(c.Xc)) +
                   QStringLiteral(" , ") + QString::fromStdString(FormatoFixed(c.Yc)) + QLatin1Char(')');
        };
        QVERIFY(t.indexOf(centro(2)) >= 0);
        QVERIFY(t.indexOf(centro(1)) > t.indexOf(centro(2)));
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot in the order declared.
QTEST_MAIN(FrmCalculoTest)
#include "frm_calculo_test.moc"
