// Soil properties of one layer.
#include "dialogs/props_frm.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "dialogs/campo_numero.h"
#include "shell/textos.h"

namespace talud::gui {

// `m_valores` refers to the caller's array. It is read here to fill the fields, and written only
// in accept.
PropsFrm::PropsFrm(const QString& titulo, std::array<float, 3>& valores, bool ingles,
                   Avisos& avisos, QWidget* padre)
    : DialogoDatos("PropsFrm", ingles, avisos, padre), m_valores(valores) {
    setWindowTitle(titulo);
    // Context 4 is the help topic this dialog opens.
    setContextoAyuda(4);
    auto* v = new QVBoxLayout(this);
    auto* arriba = new QLabel(Tx(ingles, "Introduzca las propiedades del suelo\npor debajo de esta interface",
                                 "Specify properties for the soil\nbelow this interface"),
                              this);
    arriba->setObjectName(QStringLiteral("lblTitulo"));
    auto* h = new QHBoxLayout;
    h->addWidget(new Figura(Figura::Tipo::Suelo, this), 0, Qt::AlignTop);
    auto* g = new QGridLayout;
    const char* es[] = {"&Peso específico [T/m3]", "C&ohesión           [T/m2]", "Angulo de &fricción [grd]"};
    const char* en[] = {"Specific &Weight [T/m3]", "Co&hesion [T/m2]", "&Friction Angle [degrees]"};
    const char* nombres[] = {"Text1_0", "Text1_1", "Text1_2"};
    // One field per value, in the order γ, c, φ. The object names are Text1_0 to Text1_2, and each
    // field starts with its value written by FormatoGeneral.
    for (int i = 0; i < 3; ++i) {
        const float x = valores[static_cast<std::size_t>(i)];
        agregarCampo(g, i, Tx(ingles, es[i], en[i]), nombres[i], x, FormatoGeneral(x));
    }
    h->addLayout(g);
    v->addWidget(arriba);
    v->addLayout(h);
    v->addWidget(botones());
    terminar();
}

void PropsFrm::accept() {
    // The three values are read into a temporary first. A field that fails to read leaves the
    // dialog open and the caller's array as it was.
    std::array<float, 3> leidos{};
    for (int i = 0; i < 3; ++i) {
        if (!leer(i, leidos[static_cast<std::size_t>(i)])) {
            return;
        }
    }
    m_valores = leidos;
    QDialog::accept();
}

}  // namespace talud::gui
