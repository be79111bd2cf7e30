// The axes dialog: six values, none negative.
#include "dialogs/ejes_frm.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "dialogs/campo_numero.h"
#include "shell/avisos.h"
#include "shell/textos.h"

namespace talud::gui {

EjesFrm::EjesFrm(Ejes& ejes, bool& modificado, bool ingles, Avisos& avisos, QWidget* padre)
    : QDialog(padre), m_ejes(ejes), m_modificado(modificado), m_ingles(ingles), m_avisos(avisos) {
    setObjectName(QStringLiteral("EjesFrm"));
    setWindowTitle(Tx(ingles, "Datos de los Ejes", "Axes Definition"));
    auto* g = new QGridLayout(this);
    for (int i = 0; i < 6; ++i) {
        m_txt[static_cast<std::size_t>(i)] = new CampoNumero(this);
        m_txt[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("EjesTxt%1").arg(i));
    }
    const std::array<float, 6> valores{ejes.XStart, ejes.YStart, ejes.XTick,
                                       ejes.YTick,  ejes.XLength, ejes.YLength};
    for (std::size_t i = 0; i < 6; ++i) {
        m_txt[i]->setText(FormatoNumero(valores[i]));
    }
    // The column headings name no field; each row's label leads to its X field (a click or its
    // mnemonic), from which Tab goes on to Y.
    g->addWidget(new QLabel(QStringLiteral("X"), this), 0, 1, Qt::AlignHCenter);
    g->addWidget(new QLabel(QStringLiteral("Y"), this), 0, 2, Qt::AlignHCenter);
    const auto fila = [&](int r, const char* es, const char* en, int ix, int iy) {
        CampoNumero* x = m_txt[static_cast<std::size_t>(ix)];
        auto* l = new EtiquetaCampo(Tx(ingles, es, en), x, this);
        l->setObjectName(QStringLiteral("lbl") + x->objectName());
        g->addWidget(l, r, 0);
        g->addWidget(m_txt[static_cast<std::size_t>(ix)], r, 1);
        g->addWidget(m_txt[static_cast<std::size_t>(iy)], r, 2);
    };
    fila(1, "Coordenada &Inicial [m] ", "&Starting Coordinate (m)", 0, 1);
    fila(2, "&Longitud Total [m] ", "Total &Length (m)", 4, 5);
    fila(3, "&Marcas Cada [m] ", "&Ticks every (m)", 2, 3);
    auto* botones = new QDialogButtonBox(this);
    auto* ok = botones->addButton(Tx(ingles, "&Aceptar", "&OK"), QDialogButtonBox::AcceptRole);
    auto* cancelar = botones->addButton(Tx(ingles, "&Cancelar", "&Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("cmdAceptar"));
    cancelar->setObjectName(QStringLiteral("cmdCancelar"));
    ok->setDefault(true);
    connect(botones, &QDialogButtonBox::accepted, this, &EjesFrm::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &EjesFrm::reject);
    g->addWidget(botones, 4, 0, 1, 3);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    CentrarFormulario(this);
    m_txt[0]->setFocus();
}

void EjesFrm::accept() {
    bool negativos = false;
    for (CampoNumero* t : m_txt) {
        if (LeerNumero(t->text()) < 0.0F) {
            t->setText(QStringLiteral("0"));
            m_avisos.beep();
            t->selectAll();
            t->setFocus();
            negativos = true;
        }
    }
    if (negativos) {
        m_avisos.informar(Tx(m_ingles, "No se aceptan valores negativos",
                             "Negative values not accepted"),
                          Icono::Informacion, false);
        return;
    }
    const auto poner = [this](float& campo, int i) {
        const float v = LeerNumero(m_txt[static_cast<std::size_t>(i)]->text());
        if (v != campo) {
            campo = v;
            m_modificado = true;
        }
    };
    poner(m_ejes.XStart, 0);
    poner(m_ejes.YStart, 1);
    poner(m_ejes.XTick, 2);
    poner(m_ejes.YTick, 3);
    poner(m_ejes.XLength, 4);
    poner(m_ejes.YLength, 5);
    m_ejes.MarkerRadius = static_cast<float>(1.1 * m_ejes.XLength / 200.0);
    QDialog::accept();
}

}  // namespace talud::gui
