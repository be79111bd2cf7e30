// "Análisis Probabilístico..." in the main window: the dialog's table and settings, the run and
// its results window with the plots (grabbed to PNG), the random input kept in the companion
// file through save, "Guardar como", reopening and undo, and a damaged companion file.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include "analysis/probabilistico.h"
#include "avisos_guion.h"
#include "dialogs/probabilistico_frm.h"
#include "modal_guion.h"
#include "model/archivo.h"
#include "model/complemento.h"
#include "output/frm_probabilistico.h"
#include "output/graficos_probabilistico.h"
#include "shell/ayuda.h"
#include "shell/ventana_principal.h"

using namespace talud;
using namespace talud::gui;

namespace {

const QString kACADS1c = QStringLiteral(TALUD_DATA "/verification/acads1c.KSL");

QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Pixels of a picture that are not white, those that are clearly red (the F = 1 line, the
// critical circles) and those of a colour given (the bars of the sensitivity).
void contar(const QImage& img, int& tinta, int& rojos, QColor color = QColor(220, 120, 100), int* deColor = nullptr) {
    tinta = rojos = 0;
    for (int y = 0; y < img.height(); y += 2) {
        for (int x = 0; x < img.width(); x += 2) {
            const QColor c = img.pixelColor(x, y);
            tinta += c != QColor(Qt::white) ? 1 : 0;
            rojos += c.red() > c.green() + 60 && c.red() > c.blue() + 60 ? 1 : 0;
            if (deColor != nullptr && c == color) {
                ++*deColor;
            }
        }
    }
}

}  // namespace

class ProbabilisticoTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_tmp;

    QString copia(const QString& nombre) {
        const QString destino = m_tmp.filePath(nombre);
        QFile::remove(destino);
        if (!QFile::copy(kACADS1c, destino)) {
            return {};
        }
        QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner);
        return destino;
    }

  private slots:
    void cleanup() { LimpiarGuion(); }

    // The menu command: two variables typed into the table (one by its coefficient of
    // variation), 300 Latin hypercube samples, the results window with its figures and plots;
    // then the companion file through save, save-as, reopen and undo.
    void dialogoResultadosYArchivoComplementario() {
        const QString archivo = copia(QStringLiteral("talud.KSL"));
        auto avisos = std::make_unique<AvisosGuion>();
        AvisosGuion* guion = avisos.get();
        auto w = std::make_unique<VentanaPrincipal>(Programa::Bishop, false, m_tmp.filePath(QStringLiteral("u1")),
                                                    std::move(avisos));
        w->resize(900, 650);
        w->show();
        QVERIFY(w->AbrirLineaComandos(archivo));
        // The saved circle 1 (the published one) as the current surface.
        w->estudio().circulo = w->estudio().circulosGuardados.at(0);
        QAction* a = w->findChild<QAction*>(QStringLiteral("mnuProbabilistico"));
        QVERIFY(a != nullptr);
        QCOMPARE(a->text(), QString::fromUtf8("Análisis &Probabilístico…"));

        bool vioDialogo = false;
        bool vioResultados = false;
        QString texto;
        AlAbrirDialogo(QStringLiteral("FrmProbabilistico"), [&](QDialog* d) {
            vioDialogo = true;
            QCOMPARE(PaginaContexto(ContextoVentana(d)), QStringLiteral("probabilistico.html"));
            auto* frm = static_cast<FrmProbabilistico*>(d);
            QTableWidget* t = frm->tabla();
            QCOMPARE(t->rowCount(), 0);
            auto* agregar = d->findChild<QPushButton*>(QStringLiteral("cmdAgregar"));
            QTest::mouseClick(agregar, Qt::LeftButton);
            QTest::mouseClick(agregar, Qt::LeftButton);
            QCOMPARE(t->rowCount(), 2);
            // Row 1: c of MEDIO, normal, sd 0.15; row 2: phi of INFERIOR, lognormal, CV 0.1.
            auto* v0 = qobject_cast<QComboBox*>(t->cellWidget(0, FrmProbabilistico::kVariable));
            v0->setCurrentIndex(v0->findText(QStringLiteral("c (MEDIO)")));
            QVERIFY(std::fabs(t->item(0, FrmProbabilistico::kMedia)->text().toDouble() -
                              static_cast<double>(w->estudio().suelos[1].Cohesion)) < 1e-6);
            t->item(0, FrmProbabilistico::kDesviacion)->setText(QStringLiteral("0.15"));
            t->item(0, FrmProbabilistico::kRho)->setText(QStringLiteral("0"));
            auto* v1 = qobject_cast<QComboBox*>(t->cellWidget(1, FrmProbabilistico::kVariable));
            v1->setCurrentIndex(v1->findText(QStringLiteral("phi (INFERIOR)")));
            qobject_cast<QComboBox*>(t->cellWidget(1, FrmProbabilistico::kDistribucion))->setCurrentIndex(1);
            t->item(1, FrmProbabilistico::kCV)->setText(QStringLiteral("0.1"));
            const double phi = w->estudio().suelos[2].AnguloFriccion;
            QVERIFY(std::fabs(t->item(1, FrmProbabilistico::kDesviacion)->text().toDouble() - 0.1 * phi) < 1e-6);
            // A negative deviation is refused naming the row, and the dialog stays.
            t->item(0, FrmProbabilistico::kDesviacion)->setText(QStringLiteral("-1"));
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdAceptar")), Qt::LeftButton);
            QVERIFY(d->isVisible());
            QVERIFY(guion->mensajes.last().contains(QStringLiteral("Fila 1")));
            t->item(0, FrmProbabilistico::kDesviacion)->setText(QStringLiteral("0.15"));
            d->findChild<QRadioButton*>(QStringLiteral("optHipercubo"))->setChecked(true);
            d->findChild<QSpinBox*>(QStringLiteral("txtMuestras"))->setValue(300);
            d->findChild<QLineEdit*>(QStringLiteral("txtSemilla"))->setText(QStringLiteral("42"));
            AlAbrirDialogo(QStringLiteral("frmProbabilistico"), [&](QDialog* r) {
                vioResultados = true;
                auto* fr = static_cast<FrmResultadoProbabilistico*>(r);
                texto = fr->texto();
                QCOMPARE(fr->pestanas()->count(), 4);
                // Each plot as the window shows it.
                for (int i = 1; i < 4; ++i) {
                    fr->pestanas()->setCurrentIndex(i);
                    const QImage img = fr->pestanas()->currentWidget()->grab().toImage();
                    int tinta = 0, rojos = 0;
                    contar(img, tinta, rojos);
                    QVERIFY2(tinta > 2000, qPrintable(QString::number(tinta)));
                    const QString png = m_tmp.filePath(QStringLiteral("ventana_%1.png").arg(i));
                    QVERIFY(img.save(png, "PNG"));
                    if (qEnvironmentVariableIsSet("TALUD_PROBABILISTICO_PNG")) {
                        img.save(qEnvironmentVariable("TALUD_PROBABILISTICO_PNG") + QStringLiteral("/ventana_%1.png").arg(i));
                    }
                }
                // "Copiar": the figures as text and the plot shown as a picture.
                QTest::mouseClick(r->findChild<QPushButton*>(QStringLiteral("cmdCopiar")), Qt::LeftButton);
                QCOMPARE(QApplication::clipboard()->text(), texto);
                QVERIFY(!QApplication::clipboard()->image().isNull());
                QTest::mouseClick(r->findChild<QPushButton*>(QStringLiteral("cmdCerrar")), Qt::LeftButton);
            }, 60000);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdAceptar")), Qt::LeftButton);
        });
        a->trigger();
        QVERIFY(vioDialogo);
        QVERIFY(vioResultados);
        QVERIFY(texto.contains(QStringLiteral("300 muestras (hipercubo latino), semilla 42")));
        QVERIFY(texto.contains(QStringLiteral("Muestras calculadas: 300, sin factor: 0")));

        // The same figures as the core on the same input.
        DatosAleatorios d = w->estudio().aleatorias;
        QCOMPARE(static_cast<int>(d.variables.size()), 2);
        QCOMPARE(d.variables[0].propiedad, Propiedad::Cohesion);
        QCOMPARE(d.variables[0].suelo, 1);
        QCOMPARE(d.variables[1].distribucion, Distribucion::Lognormal);
        QCOMPARE(d.muestreo, Muestreo::HipercuboLatino);
        QCOMPARE(d.semilla, 42ULL);
        OpcionesProbabilistico op;
        op.epsilon = w->preferencias().epsilon;
        const ResultadoProbabilistico r = AnalisisProbabilistico(w->estudio(), Programa::Bishop, op);
        QVERIFY(texto.contains(QStringLiteral("Media del factor: ") + QString::number(r.media, 'f', 4)));
        QVERIFY(w->Modificado());

        // Save: the companion beside the study, the study file itself unchanged in format.
        const QString ksa = m_tmp.filePath(QStringLiteral("talud.KSA"));
        QVERIFY(w->Grabar());
        QVERIFY(QFile::exists(ksa));
        QVERIFY(leer(ksa).contains("variable 1 c normal 0.15 - -"));
        QVERIFY(leer(archivo).startsWith("KASTRIL3.3"));
        // Undo takes the random input back, redo brings it again.
        w->Deshacer();
        QVERIFY(w->estudio().aleatorias.variables.empty());
        w->Rehacer();
        QCOMPARE(w->estudio().aleatorias, d);
        // "Guardar como" carries it to the new name.
        const QString otro = m_tmp.filePath(QStringLiteral("otro.KSL"));
        guion->archivos.push_back(otro);
        QVERIFY(w->GrabarComo());
        QCOMPARE(leer(m_tmp.filePath(QStringLiteral("otro.KSA"))), leer(ksa));
        // Reopening reads it back.
        auto w2 = std::make_unique<VentanaPrincipal>(Programa::Janbu, false, m_tmp.filePath(QStringLiteral("u2")),
                                                     std::make_unique<AvisosGuion>());
        QVERIFY(w2->AbrirLineaComandos(otro));
        QCOMPARE(w2->estudio().aleatorias, d);
        // Undo down to no variables and save: the companion goes with them.
        w->Deshacer();
        QVERIFY(w->estudio().aleatorias.variables.empty());
        QVERIFY(w->Grabar());
        QVERIFY(!QFile::exists(m_tmp.filePath(QStringLiteral("otro.KSA"))));
    }

    // A damaged companion: a clear message, the study opens and computes, and the file is left
    // for the user to mend.
    void archivoComplementarioDanado() {
        const QString archivo = copia(QStringLiteral("danado.KSL"));
        const QString ksa = m_tmp.filePath(QStringLiteral("danado.KSA"));
        const QByteArray danado = "TALUD-COMPLEMENTO 1\nvariable 1 c normal 0.2 - -\nvariable 1 c\n";
        {
            QFile f(ksa);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(danado);
        }
        auto avisos = std::make_unique<AvisosGuion>();
        AvisosGuion* guion = avisos.get();
        auto w = std::make_unique<VentanaPrincipal>(Programa::Bishop, false, m_tmp.filePath(QStringLiteral("u3")),
                                                    std::move(avisos));
        w->show();
        QVERIFY(w->AbrirLineaComandos(archivo));
        QVERIFY(!guion->mensajes.isEmpty());
        QVERIFY2(guion->mensajes.last().contains(QStringLiteral("No se pudo leer el archivo complementario")),
                 qPrintable(guion->mensajes.last()));
        QVERIFY(guion->mensajes.last().contains(QStringLiteral("danado.KSA, línea 3: línea no reconocida")));
        QCOMPARE(w->estudio().superficie.n(), 4);
        QVERIFY(w->estudio().aleatorias.sinLeer);
        w->estudio().circulo = w->estudio().circulosGuardados.at(0);
        w->FactorSeguridad();
        QVERIFY(w->F() > 1.3F && w->F() < 1.5F);
        w->estudio().titulos[1] = "otro";
        QVERIFY(w->Grabar());
        QCOMPARE(leer(ksa), danado);
    }

    // The plots as pictures: the histogram with its F = 1 line, the cumulative distribution,
    // the sensitivity bars and the spread of the critical circles of a search per sample.
    void graficos() {
        Estudio e;
        QVERIFY(LeerEstudio(kACADS1c.toStdString(), e).ok);
        auto var = [](int s, Propiedad p, Distribucion d, double sd) {
            VariableAleatoria v;
            v.suelo = s;
            v.propiedad = p;
            v.distribucion = d;
            v.desviacion = sd;
            return v;
        };
        e.aleatorias.variables = {var(1, Propiedad::Cohesion, Distribucion::Lognormal, 0.4),
                                  var(1, Propiedad::AnguloFriccion, Distribucion::Normal, 5),
                                  var(2, Propiedad::AnguloFriccion, Distribucion::Normal, 4),
                                  var(0, Propiedad::PesoEspecifico, Distribucion::Normal, 0.1)};
        e.aleatorias.muestras = 2000;
        OpcionesProbabilistico op;
        op.superficie = 1;
        const ResultadoProbabilistico r = AnalisisProbabilistico(e, Programa::Bishop, op);
        QCOMPARE(r.estado, Estado::Convergido);
        QVERIFY(r.minimo < 1.0 && r.maximo > 1.0);  // the F = 1 line falls inside the plots
        Estudio b = e;
        b.aleatorias.variables.resize(1);
        b.aleatorias.muestras = 12;
        b.aleatorias.buscar = true;
        OpcionesProbabilistico ob;
        ob.busqueda.cajaDada = true;
        ob.busqueda.caja = CajaBusqueda{28, 35, 42, 52, 6, 6};
        const ResultadoProbabilistico rb = AnalisisProbabilistico(b, Programa::Bishop, ob);
        QCOMPARE(static_cast<int>(rb.circulos.size()), 12);
        const QString dir = qEnvironmentVariable("TALUD_PROBABILISTICO_PNG", m_tmp.path());
        const char* nombres[] = {"histograma", "acumulada", "sensibilidad", "superficies"};
        for (int g = 0; g < 4; ++g) {
            const QImage img = ImagenProbabilistico(g == 3 ? b : e, g == 3 ? rb : r, g, QSize(1000, 650), false);
            QVERIFY(img.save(dir + QStringLiteral("/%1.png").arg(QLatin1String(nombres[g])), "PNG"));
            int tinta = 0, rojos = 0, barras = 0;
            contar(img, tinta, rojos, QColor(220, 120, 100), &barras);
            QVERIFY2(tinta > 3000, nombres[g]);
            if (g == 2) {
                // Four bars each way from the deterministic factor; F = 1 lies outside their range.
                QVERIFY2(barras > 2000, qPrintable(QString::number(barras)));
            } else if (g < 2) {
                QVERIFY2(rojos > 40, qPrintable(QStringLiteral("%1: %2 red").arg(QLatin1String(nombres[g])).arg(rojos)));
            } else {
                QVERIFY2(rojos > 100, "the critical circles");
            }
        }
        // "Imprimir": the figures on the first page, one plot on each of the next, read back from
        // the PDF file.
        {
            AvisosGuion avisos;
            FrmResultadoProbabilistico ventana(b, rb, false, avisos);
            QPrinter impresora(QPrinter::HighResolution);
            impresora.setOutputFormat(QPrinter::PdfFormat);
            const QString pdf = m_tmp.filePath(QStringLiteral("probabilistico.pdf"));
            impresora.setOutputFileName(pdf);
            QVERIFY(ventana.imprimir(impresora));
            QProcess info;
            info.start(QStringLiteral("pdfinfo"), {pdf});
            QVERIFY(info.waitForFinished(60000));
            QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+5"))));
            QProcess texto;
            texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
            QVERIFY(texto.waitForFinished(60000));
            const QString t = QString::fromUtf8(texto.readAllStandardOutput());
            QVERIFY2(t.contains(QStringLiteral("Probabilidad de falla P(F < 1)")), qPrintable(t.left(400)));
            QVERIFY(t.contains(QStringLiteral("una búsqueda para cada muestra")));
            QVERIFY(t.contains(QStringLiteral("Histograma del factor de seguridad")));
            QVERIFY(t.contains(QStringLiteral("Superficies críticas de las muestras")));
        }
        // No factor at all: a message instead of a plot.
        ResultadoProbabilistico vacio = r;
        vacio.factores.assign(5, std::nanf(""));
        EstadisticasProbabilistico(vacio);
        const QImage img = ImagenProbabilistico(e, vacio, 0, QSize(600, 400), false);
        int tinta = 0, rojos = 0;
        contar(img, tinta, rojos);
        QVERIFY(tinta > 0 && tinta < 3000);
    }
};

QTEST_MAIN(ProbabilisticoTest)
#include "probabilistico_test.moc"
