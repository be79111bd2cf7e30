// The output commands of the main windows: "&Imprimir" with its checks, the print dialog and
// its interlocks, a print job to PDF read back with pdftotext and rasterised with pdftoppm,
// colour printing off, the margins dialog and "E&xportar DXF".
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "avisos_guion.h"
#include "dialogs/campo_numero.h"
#include "model/archivo.h"
#include "output/dxf.h"
#include "output/margens_frm.h"
#include "output/printer_frm.h"
#include "shell/bienvenida.h"
#include "shell/ventana_principal.h"

using namespace talud;
using namespace talud::gui;

namespace {

const QString kEjemplo = QStringLiteral(TALUD_DATA "/examples/ejemplo.KSL");

struct Ventana {
    AvisosGuion* avisos = nullptr;
    std::unique_ptr<VentanaPrincipal> w;
};

Ventana Crear(Programa prog, const QString& dirUsuario) {
    AvisosGuion nombre;
    nombre.entradas = {QStringLiteral("Geotecnia Andina")};
    NombreUsuario(dirUsuario, nombre, false);
    Ventana v;
    auto a = std::make_unique<AvisosGuion>();
    v.avisos = a.get();
    v.w = std::make_unique<VentanaPrincipal>(prog, false, dirUsuario, std::move(a));
    v.w->resize(900, 650);
    v.w->show();
    QApplication::setActiveWindow(v.w.get());
    if (!QTest::qWaitForWindowActive(v.w.get())) {
        qWarning("window not active");
    }
    return v;
}

// Runs `accion` on the print dialog as soon as it is shown modally.
void AlAbrirDialogo(const std::function<void(PrinterFrm*)>& accion) {
    QTimer::singleShot(0, [accion] {
        auto* d = qobject_cast<PrinterFrm*>(QApplication::activeModalWidget());
        QVERIFY(d != nullptr);
        accion(d);
    });
}

template <typename T>
T* Hijo(QObject* o, const char* nombre) {
    return o->findChild<T*>(QString::fromLatin1(nombre));
}

QString Pdftotext(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QImage Pagina(const QString& pdf, int pagina, const QString& base) {
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                                         QStringLiteral("-f"), QString::number(pagina),
                                         QStringLiteral("-l"), QString::number(pagina),
                                         QStringLiteral("-singlefile"), pdf, base});
    p.waitForFinished(60000);
    return QImage(base + QStringLiteral(".png"));
}

}  // namespace

class SalidaTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    int m_n = 0;

    QString copia() {
        const QString destino = m_tmp.filePath(QStringLiteral("estudio%1.KSL").arg(++m_n));
        QFile::copy(kEjemplo, destino);
        QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner);
        return destino;
    }
    QString usuario() { return m_tmp.filePath(QStringLiteral("u%1").arg(++m_n)); }

private slots:
    // The checks of "&Imprimir" in their order, each stopping the command with its message.
    void imprimirComprobaciones() {
        Ventana v = Crear(Programa::Bishop, usuario());
        QTest::keyClick(v.w.get(), Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(v.avisos->mensajes, QStringList{QStringLiteral("No se han definido los valores de los Ejes")});

        QVERIFY(v.w->Abrir(copia()));
        Estudio& e = v.w->estudio();
        e.circulosGuardados.clear();
        v.avisos->mensajes.clear();
        // Even when only the drawing would be wanted, no saved surface stops the command.
        QTest::keyClick(v.w.get(), Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(v.avisos->mensajes, QStringList{QStringLiteral("No se han grabado Círculos de Falla")});

        QVERIFY(v.w->Abrir(copia()));
        v.w->estudio().suelos[2].PesoEspecifico = 0.0F;
        v.avisos->mensajes.clear();
        QTest::keyClick(v.w.get(), Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(v.avisos->mensajes,
                 QStringList{QStringLiteral("No se han definido las propiedades físicas de la Interface <ROCA>")});
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // The list of saved surfaces and the interlocks of the parts and the highlight box.
    void dialogoDeImpresion() {
        Estudio e;
        QVERIFY(LeerEstudio(kEjemplo.toStdString(), e).ok);
        QPrinter imp;
        {
            PrinterFrm d(e, Programa::Bishop, imp, 3, false, nullptr);
            d.show();
            auto* lista = Hijo<QListWidget>(&d, "ListaSFs");
            QCOMPARE(lista->count(), 2);
            QCOMPARE(lista->item(0)->text(), QStringLiteral("SF #  1: (30.00, 40.00)"));
            QCOMPARE(lista->selectedItems().size(), 2);
            QCOMPARE(Hijo<QSpinBox>(&d, "ScrGrosor")->value(), 3);
            auto* datos = Hijo<QCheckBox>(&d, "chkDatos");
            auto* grafico = Hijo<QCheckBox>(&d, "chkGrafico");
            auto* tabla = Hijo<QCheckBox>(&d, "chkTabla");
            auto* resaltar = Hijo<QCheckBox>(&d, "chkResaltar");
            QVERIFY(datos->isChecked() && !grafico->isChecked() && !tabla->isChecked());
            QVERIFY(!resaltar->isEnabled());
            tabla->click();
            QVERIFY(datos->isChecked() && tabla->isChecked());
            grafico->click();
            QVERIFY(grafico->isChecked() && !datos->isChecked() && !tabla->isChecked());
            QVERIFY(resaltar->isEnabled());
            resaltar->click();
            tabla->click();
            QVERIFY(!grafico->isChecked() && !resaltar->isEnabled());

            QTest::mouseClick(Hijo<QPushButton>(&d, "cmdNinguno"), Qt::LeftButton);
            QVERIFY(lista->selectedItems().isEmpty());
            QTest::mouseClick(Hijo<QPushButton>(&d, "cmdTodos"), Qt::LeftButton);
            QCOMPARE(lista->selectedItems().size(), 2);
            lista->item(0)->setSelected(false);
            QTest::mouseClick(Hijo<QPushButton>(&d, "Aceptar"), Qt::LeftButton);
            QVERIFY(d.imprimir());
            QCOMPARE(d.eleccion().superficies, std::vector<int>{2});
            QVERIFY(d.eleccion().tablas && !d.eleccion().datos && !d.eleccion().grafico);
        }
        struct Caso {
            bool ninguna, datos, grafico, tabla, imprime;
        };
        for (const Caso c : {Caso{true, true, false, false, false}, Caso{true, false, true, false, true},
                             Caso{false, false, false, false, false}, Caso{false, true, false, false, true}}) {
            PrinterFrm d(e, Programa::Janbu, imp, 1, false, nullptr);
            QVERIFY(Hijo<QCheckBox>(&d, "chkTabla")->isChecked());  // janbu opens with the tables
            QCOMPARE(Hijo<QListWidget>(&d, "ListaSFs")->item(1)->text(), QStringLiteral("SF #  2: Superficie somera"));
            if (c.ninguna) {
                Hijo<QListWidget>(&d, "ListaSFs")->clearSelection();
            }
            Hijo<QCheckBox>(&d, "chkDatos")->setChecked(c.datos);
            Hijo<QCheckBox>(&d, "chkTabla")->setChecked(c.tabla);
            Hijo<QCheckBox>(&d, "chkGrafico")->setChecked(c.grafico);
            d.accept();
            QCOMPARE(d.imprimir(), c.imprime);
        }
    }

    // Ctrl+I, the dialog, and a PDF with the data and solution of both saved circles; the study
    // is as it was afterwards.
    void imprimirInformeAPdf() {
        Ventana v = Crear(Programa::Bishop, usuario());
        QVERIFY(v.w->Abrir(copia()));
        QTest::qWait(20);  // the drawing has worked out the arc and the reinforcement starts
        const Estudio antes = v.w->estudio();
        const QString pdf = m_tmp.filePath(QStringLiteral("informe.pdf"));
        v.w->impresora().setOutputFormat(QPrinter::PdfFormat);
        v.w->impresora().setOutputFileName(pdf);
        AlAbrirDialogo([](PrinterFrm* d) { QTest::mouseClick(Hijo<QPushButton>(d, "Aceptar"), Qt::LeftButton); });
        QTest::keyClick(v.w.get(), Qt::Key_I, Qt::ControlModifier);
        QVERIFY(v.avisos->mensajes.isEmpty());
        const QString texto = Pdftotext(pdf);
        QVERIFY(texto.contains(QStringLiteral("Geotecnia Andina")));
        QVERIFY(texto.contains(QStringLiteral("ANALISIS DE ESTABILIDAD - METODO DE BISHOP")));
        QVERIFY(texto.contains(QStringLiteral("PROPIEDADES DEL SUELO")));
        QCOMPARE(texto.count(QStringLiteral("FACTOR DE SEGURIDAD = ")), 2);
        QCOMPARE(texto.count(QStringLiteral("CENTRO DEL CIRCULO (")), 2);
        QVERIFY(!texto.contains(QStringLiteral("Corona del terraplén")));  // no drawing
        QVERIFY(v.w->estudio() == antes);
        QVERIFY(!v.w->Modificado());
    }

    // The drawing alone, colour printing off: black on the paper, colours kept on the screen.
    void dibujoSinColor() {
        Ventana v = Crear(Programa::Janbu, usuario());
        QVERIFY(v.w->Abrir(copia()));
        QAction* color = v.w->findChild<QAction*>(QStringLiteral("mnuImprimirColor"));
        QVERIFY(color->isChecked());
        const QColor antes = v.w->opcionesDibujo().colores[9];
        const QString pdfs[2] = {m_tmp.filePath(QStringLiteral("color.pdf")),
                                 m_tmp.filePath(QStringLiteral("negro.pdf"))};
        for (int k = 0; k < 2; ++k) {
            v.w->impresora().setOutputFormat(QPrinter::PdfFormat);
            v.w->impresora().setOutputFileName(pdfs[k]);
            AlAbrirDialogo([](PrinterFrm* d) {
                Hijo<QCheckBox>(d, "chkGrafico")->click();
                Hijo<QCheckBox>(d, "chkResaltar")->click();
                QTest::mouseClick(Hijo<QPushButton>(d, "Aceptar"), Qt::LeftButton);
            });
            v.w->Imprimir();
            QVERIFY2(v.avisos->mensajes.isEmpty(), qPrintable(v.avisos->mensajes.join('|')));
            if (k == 0) {
                color->trigger();  // colour printing off for the second job
            }
        }
        QVERIFY(!color->isChecked());
        QCOMPARE(v.w->opcionesDibujo().colores[9], antes);
        const auto coloreados = [](const QImage& img) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y) {
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    n += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40;
                }
            }
            return n;
        };
        const QImage conColor = Pagina(pdfs[0], 1, m_tmp.filePath(QStringLiteral("c")));
        const QImage negro = Pagina(pdfs[1], 1, m_tmp.filePath(QStringLiteral("n")));
        QVERIFY(!conColor.isNull() && !negro.isNull());
        QVERIFY(coloreados(conColor) > 500);
        QCOMPARE(coloreados(negro), 0);
        const QString texto = Pdftotext(pdfs[1]);
        QVERIFY(texto.contains(QStringLiteral("Corona del terraplén")));
        QVERIFY(!texto.contains(QStringLiteral("PROPIEDADES DEL SUELO")));
    }

    // The axes' box fills the printable area: its corners land on the margins, raised to the
    // printer's printing offset where that is larger (left and top).
    void dibujoEnElAreaImprimible() {
        Ventana v = Crear(Programa::Bishop, usuario());
        QVERIFY(v.w->Abrir(copia()));
        const QString pdf = m_tmp.filePath(QStringLiteral("offset.pdf"));
        QPrinter& imp = v.w->impresora();
        imp.setOutputFormat(QPrinter::PdfFormat);
        imp.setOutputFileName(pdf);
        QPageLayout capa(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 15, 0, 0),
                         QPageLayout::Millimeter, QMarginsF(20, 15, 0, 0));
        QVERIFY(imp.setPageLayout(capa));
        if (imp.pageLayout().minimumMargins().left() < 19.0) {
            QSKIP("this printer keeps its own printing offset");
        }
        AlAbrirDialogo([](PrinterFrm* d) {
            Hijo<QCheckBox>(d, "chkGrafico")->click();
            QTest::mouseClick(Hijo<QPushButton>(d, "Aceptar"), Qt::LeftButton);
        });
        v.w->Imprimir();
        QVERIFY(v.avisos->mensajes.isEmpty());
        const QImage img = Pagina(pdf, 1, m_tmp.filePath(QStringLiteral("o")));
        QVERIFY(!img.isNull());
        // 50 dpi: 2 cm = 39.4 px from the left; the bottom margin stays 0.5 cm.
        const auto oscuro = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
        const int ejeX = qRound(2.0 / 2.54 * 50);
        const int base = img.height() - 1 - qRound(0.5 / 2.54 * 50);
        int columna = 0;
        int fuera = 0;
        for (int y = qRound(1.5 / 2.54 * 50) + 2; y < base - 2; ++y) {
            columna += oscuro(ejeX - 1, y) || oscuro(ejeX, y) || oscuro(ejeX + 1, y);
            fuera += oscuro(qRound(0.5 / 2.54 * 50), y);
        }
        QVERIFY(columna > 0.95 * (base - qRound(1.5 / 2.54 * 50) - 4));
        QCOMPARE(fuera, 0);  // nothing on the 0.5 cm margin the settings ask for
    }

    // A PDF that cannot be written is reported once; the study stays as it was.
    void pdfQueNoSePuedeEscribir() {
        Ventana v = Crear(Programa::Bishop, usuario());
        QVERIFY(v.w->Abrir(copia()));
        QTest::qWait(20);  // the drawing has worked out the arc and the reinforcement starts
        const Estudio antes = v.w->estudio();
        const QString pdf = m_tmp.filePath(QStringLiteral("no/existe/informe.pdf"));
        v.w->impresora().setOutputFormat(QPrinter::PdfFormat);
        v.w->impresora().setOutputFileName(pdf);
        AlAbrirDialogo([](PrinterFrm* d) { QTest::mouseClick(Hijo<QPushButton>(d, "Aceptar"), Qt::LeftButton); });
        QTest::keyClick(v.w.get(), Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(v.avisos->mensajes.size(), 1);
        QVERIFY(v.avisos->mensajes[0].contains(pdf));
        QVERIFY(!QFileInfo::exists(pdf));
        QVERIFY(v.w->estudio() == antes);

        // A cancelled dialog prints nothing and says nothing.
        v.avisos->mensajes.clear();
        bool visto = false;
        AlAbrirDialogo([&visto](PrinterFrm* d) {
            visto = true;
            QTest::keyClick(d, Qt::Key_Escape);
        });
        v.w->Imprimir();
        QVERIFY(visto);
        QVERIFY(v.avisos->mensajes.isEmpty());
    }

    // The margins dialog: number characters only, read on "Aceptar", kept on "Cancelar".
    void margenes() {
        std::array<float, 4> m{0.5F, 0.5F, 0.5F, 0.5F};
        {
            MargensFrm d(m, false, nullptr);
            auto* izq = Hijo<CampoNumero>(&d, "Margen0");
            QCOMPARE(izq->text(), QStringLiteral("0.5"));
            izq->clear();
            QTest::keyClicks(izq, QStringLiteral("1x.2a5"));
            QCOMPARE(izq->text(), QStringLiteral("1.25"));
            auto* inf = Hijo<CampoNumero>(&d, "Margen3");
            inf->clear();
            QTest::keyClicks(inf, QStringLiteral("-"));
            QTest::mouseClick(Hijo<QPushButton>(&d, "Aceptar"), Qt::LeftButton);
        }
        QCOMPARE(m, (std::array<float, 4>{1.25F, 0.5F, 0.5F, 0.0F}));
        {
            MargensFrm d(m, false, nullptr);
            Hijo<CampoNumero>(&d, "Margen1")->setText(QStringLiteral("3"));
            QTest::keyClick(&d, Qt::Key_Escape);
        }
        QCOMPARE(m[1], 0.5F);
    }

    // "E&xportar DXF": the file named by the dialog with ".DXF", the message, the previous
    // tool; cancelled and unwritable exports leave no file.
    void exportarDxf() {
        Ventana v = Crear(Programa::Bishop, usuario());
        QVERIFY(v.w->Abrir(copia()));
        QAction* dxf = v.w->findChild<QAction*>(QStringLiteral("mnuExportarDXF"));
        QVERIFY(dxf != nullptr);
        const int herramienta = v.w->herramienta();
        const QString base = m_tmp.filePath(QStringLiteral("plano"));
        v.avisos->archivos = {base};
        dxf->trigger();
        const QString archivo = base + QStringLiteral(".DXF");
        QCOMPARE(v.avisos->mensajes, QStringList{QStringLiteral("El proyecto se exportó al archivo: ") + archivo});
        QCOMPARE(v.avisos->titulos, QStringList{QStringLiteral("Exportar DXF")});
        QFile f(archivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        OpcionesDxf op;
        op.prog = Programa::Bishop;
        op.ver = v.w->preferencias().ver;
        op.dovelas = true;
        QCOMPARE(f.readAll().toStdString(), TextoDxf(v.w->estudio(), op));
        QCOMPARE(v.w->herramienta(), herramienta);
        QVERIFY(!v.w->Modificado());

        // Cancelled: nothing written, nothing said.
        v.avisos->mensajes.clear();
        dxf->trigger();
        QVERIFY(v.avisos->mensajes.isEmpty());
        QCOMPARE(v.w->herramienta(), herramienta);

        // A folder that does not exist: one message naming the file, no file.
        const QString malo = m_tmp.filePath(QStringLiteral("falta/plano.dxf"));
        v.avisos->archivos = {malo};
        dxf->trigger();
        QCOMPARE(v.avisos->mensajes.size(), 1);
        QVERIFY(v.avisos->mensajes[0].contains(malo));
        QVERIFY(!QFileInfo::exists(QFileInfo(malo).path()));
    }
};

QTEST_MAIN(SalidaTest)
#include "salida_test.moc"
