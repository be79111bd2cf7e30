// The print dialog with the interlocks of its three parts and the highlight box.
#include "output/printer_frm.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>

#include "dialogs/campo_numero.h"
#include "shell/textos.h"

namespace talud::gui {

namespace {

// The number-to-text form: a leading blank for non-negative numbers.
QString Numero(int i) { return (i >= 0 ? QStringLiteral(" ") : QString()) + QString::number(i); }

}  // namespace

// Builds the list of saved surfaces, the buttons and the part boxes. Nothing is read back until
// accept, which turns the selected rows and the boxes into m_eleccion.
PrinterFrm::PrinterFrm(const Estudio& e, Programa prog, QPrinter& impresora, int grosor,
                       bool ingles, QWidget* padre)
    : QDialog(padre), m_impresora(impresora), m_ingles(ingles), m_lista(new QListWidget(this)),
      m_grosor(new QSpinBox(this)), m_datos(new QCheckBox(this)), m_grafico(new QCheckBox(this)),
      m_tabla(new QCheckBox(this)), m_resaltar(new QCheckBox(this)) {
    setObjectName(QStringLiteral("PrinterFrm"));
    setWindowTitle(Tx(ingles, "Imprimir", "Print"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_lista->setObjectName(QStringLiteral("ListaSFs"));
    m_lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // In both branches list row i stands for saved surface i + 1, and accept relies on that.
    // Bishop lists each saved circle with its centre; the other program lists the polylines from
    // index 1 of superficies with their names.
    if (prog == Programa::Bishop) {
        for (std::size_t i = 0; i < e.circulosGuardados.size(); ++i) {
            const CirculoFalla& c = e.circulosGuardados[i];
            m_lista->addItem(QStringLiteral("SF # ") + Numero(static_cast<int>(i) + 1) +
                             QStringLiteral(": (") + FormatoNumero(c.Xc) + QStringLiteral(", ") +
                             FormatoNumero(c.Yc) + QLatin1Char(')'));
        }
    } else {
        // Index 0 of superficies is not listed. With three entries the rows read "SF #  1: …" and
        // "SF #  2: …", the extra blank coming from Numero.
        for (std::size_t i = 1; i < e.superficies.size(); ++i) {
            m_lista->addItem(QStringLiteral("SF # ") + Numero(static_cast<int>(i)) +
                             QStringLiteral(": ") + Q(e.superficies[i].Nombre));
        }
    }
    // Every row starts selected, so accepting at once prints every surface.
    m_lista->selectAll();

    auto* todos = new QPushButton(Tx(ingles, "T&odos", "&All"), this);
    todos->setObjectName(QStringLiteral("cmdTodos"));
    auto* ninguno = new QPushButton(Tx(ingles, "&Ninguno", "&None"), this);
    ninguno->setObjectName(QStringLiteral("cmdNinguno"));
    auto* impresoraBtn = new QPushButton(Tx(ingles, "&Impresora", "&Printer"), this);
    impresoraBtn->setObjectName(QStringLiteral("cmdImpresora"));
    // With autoDefault off, Enter pressed while one of these has focus goes to the default OK
    // button instead of clicking it.
    for (QPushButton* b : {todos, ninguno, impresoraBtn}) {
        b->setAutoDefault(false);
    }
    connect(todos, &QPushButton::clicked, m_lista, &QListWidget::selectAll);
    connect(ninguno, &QPushButton::clicked, m_lista, &QListWidget::clearSelection);
    connect(impresoraBtn, &QPushButton::clicked, this, &PrinterFrm::configurarImpresora);

    m_grosor->setObjectName(QStringLiteral("ScrGrosor"));
    m_grosor->setRange(1, 5);
    // A stored thickness outside 1 to 5 is shown at the nearest end, e.g. 0 as 1 and 9 as 5.
    m_grosor->setValue(std::clamp(grosor, 1, 5));
    auto* lGrosor = new QLabel(Tx(ingles, "Grosor de la &superficie ", "&Surface Thickness"), this);
    lGrosor->setBuddy(m_grosor);

    m_datos->setObjectName(QStringLiteral("chkDatos"));
    m_datos->setText(Tx(ingles, "&Datos y Solución ", "&Data and Solution"));
    m_grafico->setObjectName(QStringLiteral("chkGrafico"));
    m_grafico->setText(Tx(ingles, "&Gráfico del Talud ", "&Graphic"));
    m_tabla->setObjectName(QStringLiteral("chkTabla"));
    m_tabla->setText(Tx(ingles, "&Tabla de cálculo", "&Calculations Table"));
    m_resaltar->setObjectName(QStringLiteral("chkResaltar"));
    m_resaltar->setText(Tx(ingles, "&Resaltar Masa Movilizada", "&Highlight Moving Soil"));
    // Start state: data checked, the table checked only for Janbu, and the graphic unchecked, so
    // the highlight box is disabled. These are set before the connections below, so they trigger
    // no interlock.
    m_datos->setChecked(true);
    m_tabla->setChecked(prog == Programa::Janbu);
    m_resaltar->setEnabled(false);
    // The graphic excludes the other two parts: checking it clears data and table, and checking
    // either of those clears the graphic.
    connect(m_grafico, &QCheckBox::toggled, this, &PrinterFrm::graficoCambiado);
    for (QCheckBox* otro : {m_datos, m_tabla}) {
        connect(otro, &QCheckBox::toggled, this, [this](bool marcado) {
            if (marcado) {
                m_grafico->setChecked(false);
            }
        });
    }

    auto* b = new QDialogButtonBox(this);
    auto* ok = b->addButton(Tx(ingles, "&Aceptar", "&OK"), QDialogButtonBox::AcceptRole);
    auto* cancelar = b->addButton(Tx(ingles, "&Cancelar", "&Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("Aceptar"));
    cancelar->setObjectName(QStringLiteral("Cancelar"));
    ok->setDefault(true);
    connect(b, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(b, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* g = new QGridLayout(this);
    g->addWidget(m_lista, 0, 0, 6, 1);
    g->addWidget(todos, 0, 1, 1, 2);
    g->addWidget(ninguno, 1, 1, 1, 2);
    g->addWidget(impresoraBtn, 2, 1, 1, 2);
    g->addWidget(lGrosor, 3, 1);
    g->addWidget(m_grosor, 3, 2);
    g->addWidget(m_datos, 6, 0);
    g->addWidget(m_grafico, 7, 0);
    g->addWidget(m_tabla, 8, 0);
    g->addWidget(m_resaltar, 7, 1, 1, 2);
    g->addWidget(b, 9, 0, 1, 3);
    m_lista->setMinimumSize(260, 160);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    CentrarFormulario(this);
}

// Runs on every toggle of the graphic box. The highlight box is usable only while the graphic is
// checked, but it keeps its check mark when disabled.
void PrinterFrm::graficoCambiado(bool marcado) {
    if (marcado) {
        m_datos->setChecked(false);
        m_tabla->setChecked(false);
    }
    m_resaltar->setEnabled(marcado);
}

void PrinterFrm::configurarImpresora() {
    // The set-up dialog works directly on the printer passed to the constructor, so choices made
    // there reach the caller's printer, print-to-file included.
    QPrintDialog d(&m_impresora, this);
    d.setWindowTitle(QStringLiteral("Configurar Impresora"));
    d.setOption(QAbstractPrintDialog::PrintToFile, true);
    d.exec();
}

void PrinterFrm::accept() {
    m_eleccion = {};
    // Selected rows become 1-based surface numbers in list order, e.g. rows 0 and 2 give {1, 3}.
    for (int i = 0; i < m_lista->count(); ++i) {
        if (m_lista->item(i)->isSelected()) {
            m_eleccion.superficies.push_back(i + 1);
        }
    }
    m_eleccion.datos = m_datos->isChecked();
    m_eleccion.grafico = m_grafico->isChecked();
    m_eleccion.tablas = m_tabla->isChecked();
    // The highlight counts only together with the graphic, since a disabled box may still be
    // checked.
    m_eleccion.resaltar = m_grafico->isChecked() && m_resaltar->isChecked();
    m_eleccion.grosor = m_grosor->value();
    const bool algunaParte = m_eleccion.datos || m_eleccion.grafico || m_eleccion.tablas;
    // Printing goes ahead when some part is chosen and there is something to print for it. The
    // graphic alone prints with no surface selected, but data or table with no surface does not.
    m_imprimir = algunaParte && (!m_eleccion.superficies.empty() || m_eleccion.grafico);
    QDialog::accept();
}

}  // namespace talud::gui
