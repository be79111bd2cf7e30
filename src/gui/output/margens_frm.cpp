// The margins dialog: four boxes that take only number characters, read as numbers on "Aceptar".
#include "output/margens_frm.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "dialogs/campo_numero.h"
#include "shell/textos.h"

namespace talud::gui {

MargensFrm::MargensFrm(std::array<float, 4>& margenes, bool ingles, QWidget* padre)
    : QDialog(padre), m_margenes(margenes) {
    setObjectName(QStringLiteral("MargensFrm"));
    setWindowTitle(Tx(ingles, "Márgenes de Impresión", "Printing Margins"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(Tx(ingles, "Introduzca las márgenes en cm. ", "Specify margins in (cm)"),
                            this),
                 0, 0, 1, 2);
    const std::array<const char*, 4> es{"&Izquierda ", "&Derecha ", "&Superior ", "I&nferior "};
    const std::array<const char*, 4> en{"&Left", "&Right", "&Top", "&Bottom"};
    // Digits, signs, the decimal point and comma: what a margin can be typed with.
    const QRegularExpression permitidos(QStringLiteral("[0-9+,.\\-]*"));
    for (std::size_t i = 0; i < 4; ++i) {
        auto* campo = new CampoNumero(this);
        campo->setObjectName(QStringLiteral("Margen%1").arg(i));
        campo->setValidator(new QRegularExpressionValidator(permitidos, campo));
        campo->setText(FormatoGeneral(margenes[i]));
        auto* l = new QLabel(Tx(ingles, es[i], en[i]), this);
        l->setBuddy(campo);  // the label's mnemonic focuses its box
        g->addWidget(l, static_cast<int>(i) + 1, 0);
        g->addWidget(campo, static_cast<int>(i) + 1, 1);
        m_campos[i] = campo;
    }
    auto* b = new QDialogButtonBox(this);
    auto* ok = b->addButton(Tx(ingles, "&Aceptar", "&OK"), QDialogButtonBox::AcceptRole);
    auto* cancelar = b->addButton(Tx(ingles, "&Cancelar", "&Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("Aceptar"));
    cancelar->setObjectName(QStringLiteral("Cancelar"));
    ok->setDefault(true);
    connect(b, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(b, &QDialogButtonBox::rejected, this, &QDialog::reject);
    g->addWidget(b, 5, 0, 1, 2);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    CentrarFormulario(this);
    m_campos[0]->setFocus();
}

void MargensFrm::accept() {
    for (std::size_t i = 0; i < 4; ++i) {
        // A margin is a length: a text that is no number, or a negative one, gives 0.
        m_margenes[i] = std::max(0.0F, LeerNumero(m_campos[i]->text()));
    }
    QDialog::accept();
}

}  // namespace talud::gui
