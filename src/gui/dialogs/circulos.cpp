// Three-point circle, first point and saved-surface deletion dialogs.
#include "dialogs/circulos.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "dialogs/campo_numero.h"
#include "dialogs/dialogos_simples.h"
#include "shell/avisos.h"
#include "shell/textos.h"

namespace talud::gui {

namespace {


void Fijo(QDialog* d) {
    d->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    d->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QString NumeroCorto(double v) {
    return QString::number(v, 'f', 2);
} // "#0.00"

} // namespace

Frm2Ptos::Frm2Ptos(Punto a, bool ingles, Avisos& avisos, QWidget* padre)
    : QDialog(padre), m_a(a), m_ingles(ingles), m_avisos(avisos) {
    setObjectName(QStringLiteral("Frm2Ptos"));
    setWindowTitle(Tx(ingles, "Circulo de falla por tres puntos", "Circle Through Three Points"));
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    const std::array<const char*, 2> ca{"Xa [m] ", "Ya [m] "};
    for (int i = 0; i < 2; ++i) {
        auto* caja = new QLabel(FormatoNumero(i == 0 ? a.X : a.Y), this);
        caja->setObjectName(i == 0 ? QStringLiteral("Label2") : QStringLiteral("Label3"));
        caja->setFrameShape(QFrame::Box);
        caja->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        caja->setFixedWidth(90);
        g->addWidget(new QLabel(QString::fromLatin1(ca[static_cast<std::size_t>(i)]), this), 0,
                     2 * i);
        g->addWidget(caja, 0, 2 * i + 1);
    }
    const std::array<const char*, 4> etiquetas{"Xb [m] ", "Yb [m] ", "Xc [m] ", "Yc [m] "};
    for (std::size_t i = 0; i < 4; ++i) {
        auto* c = new CampoNumero(this);
        c->setObjectName(QStringLiteral("CoordTxt%1").arg(i));
        c->setAlignment(Qt::AlignRight);
        c->setFixedWidth(90);
        c->setText(FormatoNumero(0.0)); // B and C start at 0 on every opening
        m_txt[i] = c;
        auto* l = new QLabel(QString::fromLatin1(etiquetas[i]), this);
        l->setBuddy(c);
        const int fila = 1 + static_cast<int>(i / 2);
        const int col = 2 * static_cast<int>(i % 2);
        g->addWidget(l, fila, col);
        g->addWidget(c, fila, col + 1);
    }
    v->addLayout(g);
    v->addWidget(BotonesAceptarCancelar(this, ingles));
    Fijo(this);
    CentrarFormulario(this);
    m_txt[0]->setFocus();
}

void Frm2Ptos::accept() {
    const auto n = [this](std::size_t i) { return LeerNumero(m_txt[i]->text()); };
    m_b = {n(0), n(1)};
    m_c = {n(2), n(3)};
    if (m_b == m_c || m_a == m_b || m_a == m_c) {
        m_avisos.informar(
            Tx(m_ingles, "Todos los puntos deben ser diferentes", "All points must be different"),
            Icono::Ninguno, false, TituloAplicacion());
        return;
    }
    QDialog::accept();
}

FrmPrimerPto::FrmPrimerPto(const Polilinea& superficie, int primer, bool ingles, QWidget* padre)
    : QDialog(padre), m_lista(new QListWidget(this)) {
    setObjectName(QStringLiteral("frmPrimerPto"));
    setWindowTitle(
        Tx(ingles, "Primer Punto del Circulo de Falla", "Failure Surface's First Point"));
    auto* v = new QVBoxLayout(this);
    auto* l = new EtiquetaCampo(
        Tx(ingles, "&Elija el primer punto ", "&Select the first point"), m_lista, this);
    v->addWidget(l);
    m_lista->setObjectName(QStringLiteral("List1"));
    for (int i = 0; i < superficie.n(); ++i) {
        const Punto& p = superficie.p[static_cast<std::size_t>(i)];
        m_lista->addItem(QString::number(i + 1) + QStringLiteral("  ->   (") + NumeroCorto(p.X) +
                         QStringLiteral(" , ") + NumeroCorto(p.Y) + QLatin1Char(')'));
    }
    if (primer >= 1 && primer <= superficie.n()) {
        m_lista->setCurrentRow(primer - 1);
    }
    m_lista->setMinimumWidth(260);
    v->addWidget(m_lista);
    v->addWidget(BotonesAceptarCancelar(this, ingles));
    connect(m_lista, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    Fijo(this);
    CentrarFormulario(this);
}

int FrmPrimerPto::elegido() const {
    return m_lista->currentRow() + 1;
}

FrmEliminarSF::FrmEliminarSF(std::function<QStringList()> rotulos, std::function<bool(int)> borrar,
                             bool ingles, Avisos& avisos, QWidget* padre)
    : QDialog(padre), m_rotulos(std::move(rotulos)), m_borrar(std::move(borrar)), m_avisos(avisos),
      m_lista(new QListWidget(this)) {
    setObjectName(QStringLiteral("Eliminar"));
    setWindowTitle(Tx(ingles, "Eliminar Superficie de Falla", "Delete Failure Surface"));
    auto* v = new QVBoxLayout(this);
    m_lista->setObjectName(QStringLiteral("List1"));
    m_lista->setMinimumWidth(300);
    v->addWidget(m_lista);
    auto* b = new QDialogButtonBox(this);
    auto* eliminar = b->addButton(Tx(ingles, "&Eliminar", "&Delete"), QDialogButtonBox::ActionRole);
    auto* cerrar = b->addButton(Tx(ingles, "&Cerrar", "&Close"), QDialogButtonBox::RejectRole);
    eliminar->setObjectName(QStringLiteral("Eliminar"));
    cerrar->setObjectName(QStringLiteral("Cerrar"));
    connect(eliminar, &QPushButton::clicked, this, &FrmEliminarSF::eliminar);
    connect(b, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(b);
    llenar();
    Fijo(this);
    adjustSize();
    // A quarter of the free screen width and height from the top left.
    if (const QScreen* s = screen()) {
        const QRect g = s->availableGeometry();
        move(g.x() + (g.width() - width()) / 4, g.y() + (g.height() - height()) / 4);
    }
}

void FrmEliminarSF::llenar() {
    m_lista->clear();
    m_lista->addItems(m_rotulos());
}

void FrmEliminarSF::eliminar() {
    const int k = m_lista->currentRow() + 1;
    if (k < 1 || m_lista->currentItem() == nullptr || !m_lista->currentItem()->isSelected()) {
        m_avisos.beep();
        return;
    }
    if (m_borrar(k)) {
        llenar();
    }
}

void FrmEliminarSF::keyPressEvent(QKeyEvent* ev) {
    if (ev->key() == Qt::Key_Delete) {
        eliminar();
        return;
    }
    QDialog::keyPressEvent(ev);
}

} // namespace talud::gui
