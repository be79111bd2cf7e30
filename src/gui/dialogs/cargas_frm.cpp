// Point load, strip load and geotextile layer dialogs.
#include "dialogs/cargas_frm.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "dialogs/campo_numero.h"
#include "dialogs/dialogos_simples.h"
#include "shell/textos.h"

namespace talud::gui {

namespace {

struct DefCampo {
    const char* es;
    const char* en;
    const char* nombre;
};

// Mode text, figure at the left, the fields at the right, the buttons below.
QGridLayout* Armar(DialogoDatos* d, bool nuevo, bool ingles, Figura::Tipo figura) {
    auto* v = new QVBoxLayout(d);
    v->addWidget(EtiquetaModo(nuevo ? Tx(ingles, "Insertar Nuevo", "Insert New") : Tx(ingles, "Modificar", "Modify"), d));
    auto* h = new QHBoxLayout;
    h->addWidget(new Figura(figura, d), 0, Qt::AlignTop);
    auto* g = new QGridLayout;
    h->addLayout(g);
    v->addLayout(h);
    return g;
}

}  // namespace

FrmP::FrmP(std::array<float, 3>& valores, bool nuevo, bool horizontal, bool ingles,
           Avisos& avisos, QWidget* padre)
    : DialogoDatos("FrmP", ingles, avisos, padre), m_valores(valores) {
    setWindowTitle(Tx(ingles, "Carga Concentrada", "Concentrated Load"));
    setContextoAyuda(4);
    QGridLayout* g = Armar(this, nuevo, ingles,
                           horizontal ? Figura::Tipo::CargaHorizontal : Figura::Tipo::CargaVertical);
    const DefCampo defs[] = {
        {"Ca&rga [Ton] ", "&Load [Ton]", "Text1"},
        {"&X [m] ", "&X [m] ", "Text2"},
        {"&Y [m] ", "&Y [m] ", "Text3"}};
    for (int i = 0; i < 3; ++i) {
        const float x = valores[static_cast<std::size_t>(i)];
        agregarCampo(g, i, Tx(ingles, defs[i].es, defs[i].en), defs[i].nombre, x, FormatoNumero(x));
    }
    layout()->addWidget(botones());
    terminar();
}

void FrmP::accept() {
    std::array<float, 3> leidos{};
    for (int i = 0; i < 3; ++i) {
        if (!leer(i, leidos[static_cast<std::size_t>(i)])) {
            return;
        }
    }
    m_valores = leidos;
    QDialog::accept();
}

FrmQ::FrmQ(std::array<float, 4>& valores, bool nuevo, bool ingles, Avisos& avisos,
           QWidget* padre)
    : DialogoDatos("FrmQ", ingles, avisos, padre), m_valores(valores) {
    setWindowTitle(Tx(ingles, "Carga Distribuida", "Distributed Load"));
    setContextoAyuda(7);
    QGridLayout* g = Armar(this, nuevo, ingles, Figura::Tipo::CargaDistribuida);
    const DefCampo defs[] = {{"Ca&rga [Ton/m] ", "&Load [Ton/m]", "Text1"},
                             {"&X [m] ", "&X [m] ", "Text2"},
                             {"&Y [m] ", "&Y [m] ", "Text3"},
                             {"A&ncho [m] ", "&Width [m]", "Text4"}};
    for (int i = 0; i < 4; ++i) {
        const float x = valores[static_cast<std::size_t>(i)];
        agregarCampo(g, i, Tx(ingles, defs[i].es, defs[i].en), defs[i].nombre, x, FormatoNumero(x));
    }
    layout()->addWidget(botones());
    terminar();
}

void FrmQ::accept() {
    std::array<float, 4> leidos{};
    for (int i = 0; i < 4; ++i) {
        if (!leer(i, leidos[static_cast<std::size_t>(i)])) {
            return;
        }
    }
    if (!(leidos[3] > 0.0F)) {
        rechazar(3,
                 Tx(m_ingles, "Debe especificar un ancho para la Carga Distribuida",
                    "You must specify an effective width (ancho) for the distributed load"),
                 Icono::Ninguno, QString());
        return;
    }
    m_valores = leidos;
    QDialog::accept();
}

FrmG::FrmG(std::array<float, 2>& valores, bool nuevo, bool ingles, Avisos& avisos,
           QWidget* padre)
    : DialogoDatos("FrmG", ingles, avisos, padre), m_valores(valores) {
    setWindowTitle(Tx(ingles, "Capa de Geotextil", "Geotextile Layer"));
    setContextoAyuda(8);
    QGridLayout* g = Armar(this, nuevo, ingles, Figura::Tipo::Geotextil);
    const DefCampo defs[] = {{"&Y [m] ", "&Y [m] ", "Text1"},
                             {"&Longitud [m] ", "&Longitud [m] ", "Text2"}};
    for (int i = 0; i < 2; ++i) {
        const float x = valores[static_cast<std::size_t>(i)];
        agregarCampo(g, i, Tx(ingles, defs[i].es, defs[i].en), defs[i].nombre, x, FormatoNumero(x));
    }
    layout()->addWidget(botones());
    terminar();
}

void FrmG::accept() {
    std::array<float, 2> leidos{};
    for (int i = 0; i < 2; ++i) {
        if (!leer(i, leidos[static_cast<std::size_t>(i)])) {
            return;
        }
    }
    const QString titulo = Tx(m_ingles, "Capa de Geotextil", "Geotextile Layer");
    if (!(leidos[0] > 0.0F)) {
        rechazar(0,
                 Tx(m_ingles, "Debe indicar una ordenada para la capa de Geotextil",
                    "Vertical Coordinate for the Geotextile Layer must be greater than zero"),
                 Icono::Informacion, titulo);
        return;
    }
    if (!(leidos[1] > 0.0F)) {
        rechazar(1,
                 Tx(m_ingles, "Debe indicar una longitud para la capa de Geotextil",
                    "Length for the Geotextile Layer must be greater than zero"),
                 Icono::Informacion, titulo);
        return;
    }
    m_valores = leidos;
    QDialog::accept();
}

}  // namespace talud::gui
