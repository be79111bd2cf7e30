// The results window of a probabilistic analysis.
#include "output/frm_probabilistico.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "output/graficos_probabilistico.h"
#include "output/salida_segura.h"
#include "shell/avisos.h"
#include "shell/textos.h"

namespace talud::gui {

namespace {

// One plot painted to the widget's size.
class Grafico : public QWidget {
  public:
    // Keeps references to the study and result, so both must outlive the widget; the dialog passes
    // its own members.
    Grafico(const Estudio& e, const ResultadoProbabilistico& r, int cual, bool ingles)
        : m_e(e), m_r(r), m_cual(cual), m_ingles(ingles) {
        setMinimumSize(640, 420);
        // Auto-fill paints the white window colour behind each paint, so the plots always sit on
        // white whatever the style's palette.
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }
    [[nodiscard]] int cual() const { return m_cual; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A 6-pixel margin on each side: a 640 by 420 widget gives a plot area at (6, 6) of 628 by
        // 408.
        const QRectF area = QRectF(rect()).adjusted(6, 6, -6, -6);
        pintar(p, area);
    }

  public:
    // Public so that printing can draw the same plot with the printer's painter into a page area.
    // The value 1 draws the cumulative distribution, 2 the sensitivity and 3 the surfaces; 0 and
    // any other value fall through to the histogram.
    void pintar(QPainter& p, const QRectF& area) const {
        switch (m_cual) {
        case 1:
            PintarDistribucionAcumulada(p, area, m_r, m_ingles);
            break;
        case 2:
            PintarSensibilidad(p, area, m_e, m_r, m_ingles);
            break;
        case 3:
            PintarSuperficies(p, area, m_e, m_r, m_ingles);
            break;
        default:
            PintarHistograma(p, area, m_r, m_ingles);
        }
    }

  private:
    const Estudio& m_e;
    const ResultadoProbabilistico& m_r;
    int m_cual;
    bool m_ingles;
};

}  // namespace

// The result is moved into `m_r` before the tabs are built, so each plot refers to the dialog's
// own copy and not to the argument.
FrmResultadoProbabilistico::FrmResultadoProbabilistico(const Estudio& e, ResultadoProbabilistico r, bool ingles,
                                                       Avisos& avisos, QWidget* padre)
    : QDialog(padre), m_estudio(e), m_r(std::move(r)), m_ingles(ingles), m_avisos(avisos) {
    setObjectName(QStringLiteral("frmProbabilistico"));
    setWindowTitle(Tx(ingles, "Análisis Probabilístico", "Probabilistic Analysis"));
    auto* raiz = new QVBoxLayout(this);
    m_pestanas = new QTabWidget;
    m_pestanas->setObjectName(QStringLiteral("tabResultados"));
    // The text is built once here; copying and printing read it back through `texto()` and do not
    // rebuild it.
    m_texto = new QPlainTextEdit(TextoResultadoProbabilistico(m_estudio, m_r, ingles));
    m_texto->setObjectName(QStringLiteral("txtResultados"));
    m_texto->setReadOnly(true);
    m_texto->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_pestanas->addTab(m_texto, Tx(ingles, "Resultados", "Results"));
    m_pestanas->addTab(new Grafico(m_estudio, m_r, 0, ingles), Tx(ingles, "Histograma", "Histogram"));
    m_pestanas->addTab(new Grafico(m_estudio, m_r, 1, ingles),
                       Tx(ingles, "Distribución acumulada", "Cumulative distribution"));
    m_pestanas->addTab(new Grafico(m_estudio, m_r, 2, ingles), Tx(ingles, "Sensibilidad", "Sensitivity"));
    // The surfaces tab exists only when the result holds circles or polygonal surfaces, so the tab
    // count is four or five.
    if (!m_r.circulos.empty() || !m_r.poligonales.empty()) {
        m_pestanas->addTab(new Grafico(m_estudio, m_r, 3, ingles), Tx(ingles, "Superficies", "Surfaces"));
    }
    // Opens on the histogram, index 1, rather than on the text tab at index 0.
    m_pestanas->setCurrentIndex(1);
    raiz->addWidget(m_pestanas);
    auto* caja = new QDialogButtonBox;
    // Action-role buttons leave the dialog open; only the reject-role Close button ends it,
    // through the `rejected` connection below.
    auto* copiarB = caja->addButton(Tx(ingles, "C&opiar", "C&opy"), QDialogButtonBox::ActionRole);
    copiarB->setObjectName(QStringLiteral("cmdCopiar"));
    auto* imprimirB = caja->addButton(Tx(ingles, "&Imprimir", "&Print"), QDialogButtonBox::ActionRole);
    imprimirB->setObjectName(QStringLiteral("cmdImprimir"));
    auto* cerrar = caja->addButton(Tx(ingles, "&Cerrar", "&Close"), QDialogButtonBox::RejectRole);
    cerrar->setObjectName(QStringLiteral("cmdCerrar"));
    raiz->addWidget(caja);
    connect(copiarB, &QPushButton::clicked, this, &FrmResultadoProbabilistico::copiar);
    connect(imprimirB, &QPushButton::clicked, this, &FrmResultadoProbabilistico::imprimirConDialogo);
    connect(caja, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(900, 640);
}

QString FrmResultadoProbabilistico::texto() const { return m_texto->toPlainText(); }

// The text always goes on the clipboard; an image goes with it only when the current tab is a
// plot, drawn at a fixed 1200 by 800 whatever the widget's size.
void FrmResultadoProbabilistico::copiar() {
    auto* datos = new QMimeData;
    datos->setText(texto());
    if (auto* g = dynamic_cast<Grafico*>(m_pestanas->currentWidget())) {
        datos->setImageData(ImagenProbabilistico(m_estudio, m_r, g->cual(), QSize(1200, 800), m_ingles));
    }
    QApplication::clipboard()->setMimeData(datos);
}

// Page one holds the text, then each plot gets a page of its own; false when the painter cannot
// start, a new page fails or the end fails.
bool FrmResultadoProbabilistico::imprimir(QPrinter& impresora) {
    QPainter p;
    if (!p.begin(&impresora)) {
        return false;
    }
    // The printable rectangle in device pixels; only its size is used, with the origin at 0, 0 in
    // the painter's own coordinates.
    const QRectF pagina = impresora.pageLayout().paintRectPixels(impresora.resolution());
    const QRectF area(0, 0, pagina.width(), pagina.height());
    QFont f(QStringLiteral("Arial"), 10);
    p.setFont(f);
    p.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, texto());
    // Starts at 1 to skip the text tab; the cast passes over any tab that is not a plot.
    for (int i = 1; i < m_pestanas->count(); ++i) {
        if (auto* g = dynamic_cast<Grafico*>(m_pestanas->widget(i))) {
            if (!impresora.newPage()) {
                return false;
            }
            // The plot keeps a height of 0.7 of the page width, so a page 4800 pixels wide gives a
            // plot 3360 high.
            g->pintar(p, QRectF(0, 0, area.width(), area.width() * 0.7));
        }
    }
    return p.end();
}

void FrmResultadoProbabilistico::imprimirConDialogo() {
    QPrinter impresora(QPrinter::HighResolution);
    QPrintDialog d(&impresora, this);
    // Cancelling the dialog prints nothing and shows no message.
    if (d.exec() != QDialog::Accepted) {
        return;
    }
    // A PDF file goes through the file writer; a printer's job is checked after it ends.
    const std::string motivo = ImprimirConSalida(impresora, [this](QPrinter& p) { return imprimir(p); });
    // A non-empty reason means the output failed.
    if (!motivo.empty()) {
        // Names the output file when one is set, otherwise the printer.
        m_avisos.informar(Tx(m_ingles, "No se pudo imprimir en ", "Could not print to ") +
                              (impresora.outputFileName().isEmpty() ? impresora.printerName()
                                                                    : impresora.outputFileName()) +
                              QStringLiteral(" (") + Q(motivo) + QLatin1Char(')'),
                          Icono::Advertencia, true);
    }
}

}  // namespace talud::gui
