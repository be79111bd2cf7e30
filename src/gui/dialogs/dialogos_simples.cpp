// Snapping, iteration-closing and titles dialogs.
#include "dialogs/dialogos_simples.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/campo_numero.h"
#include "shell/avisos.h"
#include "shell/textos.h"

namespace talud::gui {

QLabel* EtiquetaModo(const QString& texto, QWidget* padre) {
    auto* l = new QLabel(texto, padre);
    l->setObjectName(QStringLiteral("lblModo"));
    QFont negrita = l->font();
    negrita.setBold(true);
    l->setFont(negrita);
    return l;
}

QDialogButtonBox* BotonesAceptarCancelar(QDialog* d, bool ingles) {
    auto* b = new QDialogButtonBox(d);
    auto* ok = b->addButton(Tx(ingles, "&Aceptar", "&OK"), QDialogButtonBox::AcceptRole);
    auto* cancelar = b->addButton(Tx(ingles, "&Cancelar", "&Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("Aceptar"));
    cancelar->setObjectName(QStringLiteral("Cancelar"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
    d->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    return b;
}


namespace {


}  // namespace

PrecisionFrm::PrecisionFrm(Preferencias& pref, Programa prog, bool ingles, QWidget* padre)
    : QDialog(padre), m_pref(pref), m_ajustar(new QCheckBox(this)), m_x(new CampoNumero(this)),
      m_y(new CampoNumero(this)) {
    setObjectName(QStringLiteral("PrecisionFrm"));
    setWindowTitle(Tx(ingles, "Ajuste de Coordenadas", "Coordinate Adjustment"));
    m_ajustar->setText(ingles ? QStringLiteral("Adjust Coordinates")
                              : (prog == Programa::Janbu ? QStringLiteral("A&justar en cuarícula ")
                                                         : QStringLiteral("A&justar a la cuadrícula ")));
    m_ajustar->setObjectName(QStringLiteral("chkAjustar"));
    m_x->setObjectName(QStringLiteral("TxtX"));
    m_y->setObjectName(QStringLiteral("TxtY"));
    m_ajustar->setChecked(pref.ajusteX > 0.0F && pref.ajusteY > 0.0F);
    m_x->setText(FormatoGeneral(pref.ajusteX));
    m_y->setText(FormatoGeneral(pref.ajusteY));
    auto* g = new QGridLayout(this);
    g->addWidget(m_ajustar, 0, 0, 1, 2);
    auto* lx = new EtiquetaCampo(Tx(ingles, "Espaciado &X  [m] ", "&X adjustment [m]"), m_x, this);
    auto* ly = new EtiquetaCampo(Tx(ingles, "Espaciado &Y [m] ", "&Y adjustment [m]"), m_y, this);
    g->addWidget(lx, 1, 0);
    g->addWidget(ly, 1, 1);
    g->addWidget(m_x, 2, 0);
    g->addWidget(m_y, 2, 1);
    g->addWidget(BotonesAceptarCancelar(this, ingles), 3, 0, 1, 2);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    CentrarFormulario(this);
}

void PrecisionFrm::accept() {
    if (m_ajustar->isChecked()) {
        m_pref.ajusteX = LeerNumero(m_x->text());
        m_pref.ajusteY = LeerNumero(m_y->text());
    } else {
        m_pref.ajusteX = 0.0F;
        m_pref.ajusteY = 0.0F;
    }
    QDialog::accept();
}

FrmEpsilon::FrmEpsilon(Preferencias& pref, bool ingles, Avisos& avisos, QWidget* padre)
    : QDialog(padre), m_pref(pref), m_ingles(ingles), m_avisos(avisos),
      m_texto(new CampoNumero(this)) {
    setObjectName(QStringLiteral("FrmEpsilon"));
    setWindowTitle(Tx(ingles, "Cierre de Iteraciones", "Iteration Closing"));
    auto* v = new QVBoxLayout(this);
    auto* l = new EtiquetaCampo(
        Tx(ingles, "Introduzca la &Diferencia Máxima para el Factor de Seguridad entre Iteraciones ",
           "Specify the &Maximum difference between iterations for the Security Factor calculation"),
        m_texto, this);
    l->setWordWrap(true);
    m_texto->setObjectName(QStringLiteral("Text1"));
    m_texto->setText(FormatoGeneral(pref.epsilon).trimmed());
    v->addWidget(l);
    v->addWidget(m_texto);
    auto* b = BotonesAceptarCancelar(this, ingles);
    for (QAbstractButton* boton : b->buttons()) {
        if (b->buttonRole(boton) == QDialogButtonBox::AcceptRole) {
            boton->setObjectName(QStringLiteral("OKPrint"));
        } else {
            boton->setObjectName(QStringLiteral("CancelPrint"));
        }
    }
    v->addWidget(b);
    setFixedWidth(360);
    CentrarFormulario(this);
    m_texto->setFocus();
}

void FrmEpsilon::accept() {
    const float v = LeerNumero(m_texto->text());
    if (!(v > 0.0F)) {
        m_avisos.beep();
        m_avisos.informar(Tx(m_ingles, "El valor de cierre debe ser mayor que cero",
                             "Closing value for iterations must be greater than zero"),
                          Icono::Ninguno, false, TituloAplicacion());
        return;
    }
    m_pref.epsilon = v;
    QDialog::accept();
}

FrmTitus::FrmTitus(std::array<std::string, 3>& titulos, bool& modificado, bool ingles,
                   QWidget* padre)
    : QDialog(padre), m_titulos(titulos), m_modificado(modificado) {
    setObjectName(QStringLiteral("FrmTitus"));
    setWindowTitle(Tx(ingles, "Titulos del Estudio", "Project Titles"));
    auto* v = new QVBoxLayout(this);
    for (std::size_t i = 0; i < 3; ++i) {
        m_lineas[i] = new QLineEdit(Q(titulos[i]), this);
        m_lineas[i]->setObjectName(QStringLiteral("Titulo%1").arg(i + 1));
        m_lineas[i]->setMinimumWidth(420);
        v->addWidget(m_lineas[i]);
    }
    v->addWidget(BotonesAceptarCancelar(this, ingles));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    CentrarFormulario(this);
}

void FrmTitus::accept() {
    for (std::size_t i = 0; i < 3; ++i) {
        m_titulos[i] = m_lineas[i]->text().toStdString();
    }
    m_modificado = true;
    QDialog::accept();
}

}  // namespace talud::gui
