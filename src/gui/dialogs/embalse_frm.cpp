// Reservoir level and fluid unit weight.
#include "dialogs/embalse_frm.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "dialogs/campo_numero.h"
#include "shell/textos.h"

namespace talud::gui {

Embalse::Embalse(std::array<float, 2>& valores, bool ingles, Avisos& avisos, QWidget* padre)
    : DialogoDatos("Embalse", ingles, avisos, padre), m_valores(valores) {
    setWindowTitle(Tx(ingles, "Cota del Nivel de Embalse", "Dammed Water Level"));
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    h->addWidget(new Figura(Figura::Tipo::Embalse, this), 0, Qt::AlignTop);
    auto* g = new QGridLayout;
    agregarCampo(g, 0, Tx(ingles, "C&ota  [m] ", "Water &Level [m]"), "Text1", valores[0],
                 FormatoSigno(valores[0]));
    agregarCampo(g, 1, Tx(ingles, "&Peso específico [T/m3]", "Specific &Weight [T/m3]"), "Text2",
                 valores[1], FormatoSigno(valores[1]));
    h->addLayout(g);
    v->addLayout(h);
    v->addWidget(botones());
    terminar();
}

void Embalse::accept() {
    std::array<float, 2> leidos{};
    for (int i = 0; i < 2; ++i) {
        if (!leer(i, leidos[static_cast<std::size_t>(i)])) {
            return;
        }
    }
    const QString titulo = Tx(m_ingles, "Cota de Embalse", "Dammed Water Level");
    if (leidos[0] < 0.0F) {
        rechazar(0,
                 Tx(m_ingles, "Debe indicar una cota mayor o igual que cero para el nivel de embalse",
                    "You must specify a dammed water level greater than or equal to zero"),
                 Icono::Advertencia, titulo);
        return;
    }
    if (!(leidos[1] > 0.0F)) {
        rechazar(1,
                 Tx(m_ingles, "Debe indicar un peso específico válido para el fluido",
                    "You must specify a valid Specific Weight for the fluid"),
                 Icono::Advertencia, titulo);
        return;
    }
    m_valores = leidos;
    QDialog::accept();
}

}  // namespace talud::gui
