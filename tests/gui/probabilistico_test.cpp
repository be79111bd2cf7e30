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
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <vector>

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

VariableAleatoria variable(int s, Propiedad p, Distribucion d, double sd) {
    VariableAleatoria v;
    v.suelo = s;
    v.propiedad = p;
    v.distribucion = d;
    v.desviacion = sd;
    return v;
}

// A result whose factors spread evenly over [desde, hasta], with the study's variables and the
// sensitivity given; `muestras` planned.
ResultadoProbabilistico resultado(double desde, double hasta, float deterministico, std::vector<Sensibilidad> s,
                                  int muestras = 401) {
    ResultadoProbabilistico r;
    r.estado = Estado::Convergido;
    r.estadoDeterministico = Estado::Convergido;
    r.superficie = 1;
    r.muestras = muestras;
    r.deterministico = deterministico;
    for (int i = 0; i < 401; ++i) {
        r.factores.push_back(static_cast<float>(desde + (hasta - desde) * i / 400.0));
    }
    EstadisticasProbabilistico(r);
    r.sensibilidad = std::move(s);
    return r;
}

// One word of a PDF page as `pdftotext -bbox` places it, in points.
struct Palabra {
    int pagina = 0;
    QString texto;
    QRectF caja;
};

// The PDF printed by the results window, and its words page by page.
std::vector<Palabra> imprimirYLeer(const Estudio& e, const ResultadoProbabilistico& r, bool ingles, const QString& pdf,
                                   QString* capas = nullptr) {
    AvisosGuion avisos;
    FrmResultadoProbabilistico ventana(e, r, ingles, avisos);
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf);
    if (!ventana.imprimir(impresora)) {
        return {};
    }
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    texto.waitForFinished(60000);
    const QString html = QString::fromUtf8(texto.readAllStandardOutput());
    std::vector<Palabra> ps;
    int pagina = 0;
    static const QRegularExpression re(QStringLiteral(
        R"re(<page |<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++pagina;
            continue;
        }
        ps.push_back({pagina, m.captured(5).replace(QStringLiteral("&amp;"), QStringLiteral("&")),
                      QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    if (capas != nullptr) {
        QProcess l;
        l.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        l.waitForFinished(60000);
        *capas = QString::fromUtf8(l.readAllStandardOutput());
    }
    return ps;
}

QStringList palabrasDe(const std::vector<Palabra>& ps, int pagina) {
    QStringList l;
    for (const Palabra& p : ps) {
        if (p.pagina == pagina) {
            l << p.texto;
        }
    }
    return l;
}

// A page of a PDF file as a picture at `dpi`.
QImage pagina(const QString& pdf, int n, int dpi, const QString& base) {
    QProcess ppm;
    ppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                            QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"),
                                            QString::number(n), QStringLiteral("-singlefile"), pdf, base});
    ppm.waitForFinished(60000);
    return QImage(base + QStringLiteral(".png"));
}

// The share of a word's box, across, that its letters ink on the picture of its page: a word
// painted whole fills its box from its first letter to its last; one cut by its rectangle, a
// part of it.
double tintaDe(const QImage& img, const QRectF& cajaPt, int dpi) {
    const double k = dpi / 72.0;
    const QRect caja = QRectF(cajaPt.topLeft() * k, cajaPt.bottomRight() * k).toAlignedRect();
    int desde = caja.right() + 1, hasta = caja.left() - 1;
    for (int x = caja.left(); x <= caja.right(); ++x) {
        for (int y = caja.top(); y <= caja.bottom(); ++y) {
            if (img.valid(x, y) && qGray(img.pixel(x, y)) < 140) {
                desde = std::min(desde, x);
                hasta = std::max(hasta, x);
            }
        }
    }
    return hasta < desde ? 0.0 : (hasta - desde + 1.0) / caja.width();
}

const Palabra* buscarPalabra(const std::vector<Palabra>& ps, int pagina, const QString& texto) {
    for (const Palabra& p : ps) {
        if (p.pagina == pagina && p.texto == texto) {
            return &p;
        }
    }
    return nullptr;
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

    // "Imprimir" to PDF: every tick label and every value of the sensitivity whole, in the
    // language of the run; the two values of a variable that does not move F, or moves it one
    // way only, side by side and never on each other; "pf = 0" clear of the F = 1 line; the
    // pens and the legend's swatches as thick on paper as on the screen.
    void graficosImpresos() {
        Estudio e;
        QVERIFY(LeerEstudio(kACADS1c.toStdString(), e).ok);
        e.aleatorias.variables = {variable(1, Propiedad::Cohesion, Distribucion::Normal, 1.2),
                                  variable(0, Propiedad::Sismo, Distribucion::Normal, 3),
                                  variable(0, Propiedad::NivelFreatico, Distribucion::Normal, 0.5)};
        // c moves F both ways; the seismic coefficient not at all; the water table one way only.
        const std::vector<Sensibilidad> sens = {{3.386, 8.895, 1.1F, 1.9F}, {1.234, 5.678, 1.5F, 1.5F},
                                                {-0.822, 0.822, 1.6F, 1.6F}};
        struct Caso {
            double desde, hasta;
            bool ingles;
            QStringList marcas;  // tick labels of the factor axis (histogram and cumulative pages)
        };
        const Caso casos[] = {
            {0.45, 2.45, false, {QStringLiteral("0.5"), QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2"),
                               QStringLiteral("2.5")}},
            {0.8, 2.4, true, {QStringLiteral("0.75"), QStringLiteral("1.25"), QStringLiteral("1.5"),
                              QStringLiteral("1.75"), QStringLiteral("2.25")}},
        };
        for (const Caso& c : casos) {
            const ResultadoProbabilistico r = resultado(c.desde, c.hasta, 1.5F, sens);
            const QString pdf = m_tmp.filePath(QStringLiteral("impreso_%1.pdf").arg(c.ingles));
            QString capas;
            const std::vector<Palabra> ps = imprimirYLeer(e, r, c.ingles, pdf, &capas);
            QVERIFY(!ps.empty());
            for (const int pagina : {2, 3}) {
                const QStringList w = palabrasDe(ps, pagina);
                for (const QString& m : c.marcas) {
                    QVERIFY2(w.contains(m),
                             qPrintable(QStringLiteral("page %1 lacks %2: %3").arg(pagina).arg(m, w.join(' '))));
                }
            }
            QVERIFY(palabrasDe(ps, 3).contains(QStringLiteral("0.2")));
            QVERIFY(palabrasDe(ps, 3).contains(QStringLiteral("0.8")));
            // Each of them painted whole, not cut by a rectangle measured for the screen.
            const int dpi = 200;
            const QImage hist = pagina(pdf, 2, dpi, m_tmp.filePath(QStringLiteral("hist_%1").arg(c.ingles)));
            const QImage sensPagina = pagina(pdf, 4, dpi, m_tmp.filePath(QStringLiteral("sens_%1").arg(c.ingles)));
            QVERIFY(!hist.isNull() && !sensPagina.isNull());
            for (const QString& m : c.marcas) {
                if (m.size() < 3) {
                    continue;  // a lone digit does not fill its box in any case
                }
                const Palabra* w = buscarPalabra(ps, 2, m);
                QVERIFY(w != nullptr);
                const double tinta = tintaDe(hist, w->caja, dpi);
                QVERIFY2(tinta > 0.7, qPrintable(QStringLiteral("%1 inks %2 of its box").arg(m).arg(tinta)));
            }
            // The sensitivity page: each value whole, no two of them on each other.
            std::vector<QRectF> cajas;
            for (const QString& v : {QStringLiteral("3.386"), QStringLiteral("8.895"), QStringLiteral("1.234"),
                                     QStringLiteral("5.678"), QStringLiteral("-0.822"), QStringLiteral("0.822")}) {
                const Palabra* w = buscarPalabra(ps, 4, v);
                QVERIFY2(w != nullptr, qPrintable(v + QStringLiteral(" not on: ") + palabrasDe(ps, 4).join(' ')));
                cajas.push_back(w->caja);
                const double tinta = tintaDe(sensPagina, w->caja, dpi);
                QVERIFY2(tinta > 0.7, qPrintable(QStringLiteral("%1 inks %2 of its box").arg(v).arg(tinta)));
            }
            for (std::size_t i = 0; i < cajas.size(); ++i) {
                for (std::size_t j = i + 1; j < cajas.size(); ++j) {
                    QVERIFY2(!cajas[i].intersects(cajas[j]),
                             qPrintable(QStringLiteral("values %1 and %2 overlap").arg(i).arg(j)));
                }
            }
            // Every label in the language of the run, as the dialog names the variables.
            const QString sismo = c.ingles ? QStringLiteral("seismic [% g]") : QStringLiteral("sismo [% g]");
            const QString freatico =
                c.ingles ? QStringLiteral("water table [m]") : QString::fromUtf8("nivel freático [m]");
            QVERIFY2(capas.contains(sismo) && capas.contains(freatico), qPrintable(capas));
            for (const QString& otra : c.ingles ? QStringList{QStringLiteral("sismo"), QString::fromUtf8("freático")}
                                                : QStringList{QStringLiteral("seismic"), QStringLiteral("water")}) {
                QVERIFY2(!capas.contains(otra), qPrintable(otra));
            }
            // The histogram's page as a picture: the fitted curves and their swatches are lines
            // of about a point and a half, not hairlines that vanish on paper.
            const QImage img = pagina(pdf, 2, 50, m_tmp.filePath(QStringLiteral("pagina_%1").arg(c.ingles)));
            QVERIFY(!img.isNull());
            int verdes = 0;
            for (int y = 0; y < img.height(); ++y) {
                for (int x = 0; x < img.width(); ++x) {
                    const QColor k = img.pixelColor(x, y);
                    verdes += k.green() > k.red() + 50 && k.green() > k.blue() + 50 ? 1 : 0;
                }
            }
            QVERIFY2(verdes > 300, qPrintable(QString::number(verdes)));
            if (qEnvironmentVariableIsSet("TALUD_PROBABILISTICO_PNG")) {
                QFile::copy(pdf, qEnvironmentVariable("TALUD_PROBABILISTICO_PNG") +
                                     QStringLiteral("/impreso_%1.pdf").arg(c.ingles));
            }
        }
        // pf = 0 with F = 1 at the very left of the plot: the label stays off the line, which
        // lies just left of its own label "F = 1".
        const ResultadoProbabilistico r0 = resultado(1.02, 1.5, 1.2F, sens);
        QCOMPARE(r0.pf, 0.0);
        const std::vector<Palabra> ps = imprimirYLeer(e, r0, false, m_tmp.filePath(QStringLiteral("pf0.pdf")));
        if (qEnvironmentVariableIsSet("TALUD_PROBABILISTICO_PNG")) {
            QFile::copy(m_tmp.filePath(QStringLiteral("pf0.pdf")),
                        qEnvironmentVariable("TALUD_PROBABILISTICO_PNG") + QStringLiteral("/pf0.pdf"));
        }
        const Palabra* pf = buscarPalabra(ps, 3, QStringLiteral("pf"));
        const Palabra* f = buscarPalabra(ps, 3, QStringLiteral("F"));
        QVERIFY(pf != nullptr && f != nullptr);
        double derecha = pf->caja.right();
        for (const Palabra& w : ps) {
            const bool mismaLinea = std::fabs(w.caja.center().y() - pf->caja.center().y()) < 1;
            if (w.pagina == 3 && mismaLinea && w.caja.left() >= pf->caja.left() &&
                w.caja.left() < pf->caja.right() + 30) {
                derecha = std::max(derecha, w.caja.right());  // "pf", "=", "0"
            }
        }
        const double linea = f->caja.left() - 3;  // 4 screen pixels left of its label
        QVERIFY2(derecha < linea - 1 || pf->caja.left() > linea + 1,
                 qPrintable(QStringLiteral("pf label %1..%2, F = 1 at %3")
                                .arg(pf->caja.left())
                                .arg(derecha)
                                .arg(linea)));
    }

    // A stopped run: the count computed out of those planned; without the sensitivity of a
    // search per sample, the reason.
    void detenidoDiceCuantas() {
        Estudio e;
        QVERIFY(LeerEstudio(kACADS1c.toStdString(), e).ok);
        e.aleatorias.variables = {variable(1, Propiedad::Cohesion, Distribucion::Normal, 1.2)};
        ResultadoProbabilistico r = resultado(0.8, 2.4, 1.5F, {{3.386, 8.895, 1.1F, 1.9F}}, 200000);
        r.estado = Estado::Cancelado;
        r.factores.resize(4168, 1.3F);
        EstadisticasProbabilistico(r);
        const QString es = TextoResultadoProbabilistico(e, r, false);
        QVERIFY2(es.contains(QStringLiteral(", 4168 de 200000 muestras (Monte Carlo)")), qPrintable(es));
        QVERIFY(TextoResultadoProbabilistico(e, r, true).contains(QStringLiteral(", 4168 of 200000 samples")));
        QVERIFY(es.contains(QStringLiteral("F(5 %) = 1.100")));
        QVERIFY(!es.contains(QStringLiteral("Sin sensibilidad")));
        r.buscar = true;
        r.sensibilidad.clear();
        QVERIFY(TextoResultadoProbabilistico(e, r, false).contains(QStringLiteral("Sin sensibilidad: con una búsqueda")));
    }

    // Esc on the progress of a long run: the results window counts the samples computed and
    // shows the sensitivity (two analyses per variable).
    void escDetieneConSensibilidad() {
        const QString archivo = copia(QStringLiteral("esc.KSL"));
        {
            QFile f(m_tmp.filePath(QStringLiteral("esc.KSA")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("TALUD-COMPLEMENTO 1\nsamples 10000000\nvariable 1 c normal 0.2 - -\n");
        }
        auto w = std::make_unique<VentanaPrincipal>(Programa::Bishop, false, m_tmp.filePath(QStringLiteral("uesc")),
                                                    std::make_unique<AvisosGuion>());
        w->show();
        QVERIFY(w->AbrirLineaComandos(archivo));
        w->estudio().circulo = w->estudio().circulosGuardados.at(0);
        bool esc = false;
        QString texto;
        QTimer reloj;
        QObject::connect(&reloj, &QTimer::timeout, w.get(), [&] {
            auto* p = w->findChild<QProgressDialog*>(QStringLiteral("ProgresoProbabilistico"));
            if (p != nullptr && p->isVisible()) {
                esc = true;
                QTest::keyClick(p, Qt::Key_Escape);
                reloj.stop();
            }
        });
        AlAbrirDialogo(QStringLiteral("FrmProbabilistico"), [&](QDialog* d) {
            AlAbrirDialogo(QStringLiteral("frmProbabilistico"), [&](QDialog* r) {
                texto = static_cast<FrmResultadoProbabilistico*>(r)->texto();
            }, 120000);
            reloj.start(10);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdAceptar")), Qt::LeftButton);
        });
        w->findChild<QAction*>(QStringLiteral("mnuProbabilistico"))->trigger();
        QVERIFY(esc);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral(", (\\d+) de 10000000 muestras")).match(texto);
        QVERIFY2(m.hasMatch(), qPrintable(texto));
        QVERIFY(m.captured(1).toLong() < 10000000);
        QVERIFY(texto.contains(QStringLiteral("Detenido")));
        QVERIFY2(texto.contains(QRegularExpression(QStringLiteral("c \\(MEDIO\\).*F\\(5 %\\) = \\d\\.\\d{3}, F\\(95 %\\) = \\d\\.\\d{3}"))),
                 qPrintable(texto));
    }

    // Every row removed and "Aceptar": the random input is dropped (settings too), the study is
    // modified, and the next save removes the companion file.
    void quitarTodasLasFilas() {
        const QString archivo = copia(QStringLiteral("quitar.KSL"));
        const QString ksa = m_tmp.filePath(QStringLiteral("quitar.KSA"));
        {
            QFile f(ksa);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("TALUD-COMPLEMENTO 1\nsamples 250\nseed 5\nvariable 1 c normal 0.2 - -\n"
                    "variable 1 phi normal 2 - -\ncorrelation 1 0.3\n");
        }
        auto avisos = std::make_unique<AvisosGuion>();
        AvisosGuion* guion = avisos.get();
        auto w = std::make_unique<VentanaPrincipal>(Programa::Bishop, false, m_tmp.filePath(QStringLiteral("uq")),
                                                    std::move(avisos));
        w->show();
        QVERIFY(w->AbrirLineaComandos(archivo));
        QCOMPARE(static_cast<int>(w->estudio().aleatorias.variables.size()), 2);
        QVERIFY(!w->Modificado());
        bool cerrado = false;
        QString otro;
        AlAbrirDialogo(QStringLiteral("FrmProbabilistico"), [&](QDialog* d) {
            QTableWidget* t = static_cast<FrmProbabilistico*>(d)->tabla();
            QCOMPARE(t->rowCount(), 2);
            auto* quitar = d->findChild<QPushButton*>(QStringLiteral("cmdQuitar"));
            while (t->rowCount() > 0) {
                t->setCurrentCell(0, FrmProbabilistico::kDesviacion);
                QTest::mouseClick(quitar, Qt::LeftButton);
            }
            AnotarDialogo(&otro);  // no results window may follow
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdAceptar")), Qt::LeftButton);
            cerrado = !d->isVisible();
        });
        w->findChild<QAction*>(QStringLiteral("mnuProbabilistico"))->trigger();
        QVERIFY2(cerrado, qPrintable(guion->mensajes.join('|')));
        QVERIFY(otro.isEmpty());
        QVERIFY(w->estudio().aleatorias == DatosAleatorios{});
        QVERIFY(w->Modificado());
        QVERIFY(QFile::exists(ksa));
        QVERIFY(w->Grabar());
        QVERIFY(!QFile::exists(ksa));
    }

    // The dialog's numbers as the study keeps them (the shortest decimal of the float), the
    // units of each row, and the variables named in the language of the run.
    void numerosYUnidadesDelDialogo() {
        Estudio e;
        QVERIFY(LeerEstudio(kACADS1c.toStdString(), e).ok);
        e.suelos[1].Cohesion = 5.73F;
        e.suelos[1].AnguloFriccion = 29.9F;
        e.suelos[0].PesoEspecifico = 1.87F;
        e.aceleracionHorizontal = 15.3F;
        struct Caso {
            VariableAleatoria v;
            QString media, unidades, cv, desviacion;  // the CV typed gives that deviation
        };
        const Caso casos[] = {
            {variable(1, Propiedad::Cohesion, Distribucion::Normal, 0.3), QStringLiteral("5.73"), QStringLiteral("T/m2"),
             QStringLiteral("0.1"), QStringLiteral("0.573")},
            {variable(1, Propiedad::AnguloFriccion, Distribucion::Normal, 3), QStringLiteral("29.9"), QString::fromUtf8("°"),
             QStringLiteral("0.3"), QStringLiteral("8.97")},
            {variable(0, Propiedad::PesoEspecifico, Distribucion::Normal, 0.1), QStringLiteral("1.87"), QStringLiteral("T/m3"),
             QStringLiteral("0.07"), QStringLiteral("0.1309")},
            {variable(0, Propiedad::Sismo, Distribucion::Normal, 2), QStringLiteral("15.3"), QStringLiteral("% g"),
             QStringLiteral("0.2"), QStringLiteral("3.06")},
            {variable(0, Propiedad::NivelFreatico, Distribucion::Normal, 0.3), QStringLiteral("0"), QStringLiteral("m"),
             QString(), QString()},
        };
        AvisosGuion avisos;
        FrmProbabilistico d(e, Programa::Bishop, false, avisos);
        QTableWidget* t = d.tabla();
        const QString cabecera = t->horizontalHeaderItem(FrmProbabilistico::kUnidades)->text();
        QCOMPARE(cabecera, QStringLiteral("Unidades"));
        int fila = 0;
        for (const Caso& c : casos) {
            d.agregarFila(c.v);
            QCOMPARE(t->item(fila, FrmProbabilistico::kMedia)->text(), c.media);
            QCOMPARE(t->item(fila, FrmProbabilistico::kUnidades)->text(), c.unidades);
            QCOMPARE(t->item(fila, FrmProbabilistico::kDesviacion)->text(), QString::number(c.v.desviacion));
            if (!c.cv.isEmpty()) {
                t->item(fila, FrmProbabilistico::kCV)->setText(c.cv);
                QCOMPARE(t->item(fila, FrmProbabilistico::kDesviacion)->text(), c.desviacion);
                t->item(fila, FrmProbabilistico::kDesviacion)->setText(c.desviacion);
                QCOMPARE(t->item(fila, FrmProbabilistico::kCV)->text(), c.cv);
            }
            ++fila;
        }
        auto* sismo = qobject_cast<QComboBox*>(t->cellWidget(3, FrmProbabilistico::kVariable));
        QCOMPARE(sismo->currentText(), QStringLiteral("sismo [% g]"));
        FrmProbabilistico en(e, Programa::Bishop, true, avisos);
        en.agregarFila(casos[4].v);
        QCOMPARE(qobject_cast<QComboBox*>(en.tabla()->cellWidget(0, FrmProbabilistico::kVariable))->currentText(),
                 QStringLiteral("water table [m]"));
        QCOMPARE(en.tabla()->horizontalHeaderItem(FrmProbabilistico::kUnidades)->text(), QStringLiteral("Units"));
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
