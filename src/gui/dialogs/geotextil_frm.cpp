// Reinforcement type list and the dialog that adds a type to it.
#include "dialogs/geotextil_frm.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/campo_numero.h"
#include "shell/textos.h"

namespace talud::gui {

namespace {

// Longest description kept (one line of the list file).
constexpr int kLargoDescripcion = 120;

}  // namespace

FrmAgrega::FrmAgrega(Geotextil& tipo, bool ingles, Avisos& avisos, QWidget* padre)
    : DialogoDatos("FrmAgrega", ingles, avisos, padre), m_tipo(tipo),
      m_descripcion(new CampoTexto(this)) {
    setWindowTitle(Tx(ingles, "Agregar Geotextil a la Lista", "Add a Geotextile Type"));
    setContextoAyuda(8);
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    m_descripcion->setObjectName(QStringLiteral("Text1_0"));
    m_descripcion->setMaxLength(kLargoDescripcion);
    m_descripcion->setMinimumWidth(260);
    g->addWidget(new EtiquetaCampo(Tx(ingles, "&Descripción ", "&Description"), m_descripcion, this),
                 0, 0);
    g->addWidget(m_descripcion, 0, 1);
    agregarCampo(g, 1, Tx(ingles, "&Tensión Ultima [Ton/m] ", "Higher &breaking strain [Ton/m]"),
                 "Text1_1", 0.0F, QString());
    v->addLayout(g);
    v->addWidget(botones());
    terminar();
    m_descripcion->setFocus();
}

void FrmAgrega::accept() {
    const QString d = m_descripcion->text().simplified();
    if (d.isEmpty()) {
        m_avisos.mensaje(Tx(m_ingles, "Debe Introducir una Descripción del Geotextil",
                            "You must specify a Description for the Geotextile"),
                         QString(), Icono::Ninguno, Botones::Aceptar, true);
        m_descripcion->setFocus();
        m_descripcion->selectAll();
        return;
    }
    float t = 0.0F;
    if (!leer(0, t)) {
        return;
    }
    if (!(t > 0.0F)) {
        rechazar(0, Tx(m_ingles, "Debe Introducir la Tensión Ultima del Geotextil",
                       "You must specify the higher breaking strain for the Geotextile"),
                 Icono::Ninguno, QString());
        return;
    }
    m_tipo.Descripcion = d.toStdString();
    m_tipo.TensionUltima = t;
    QDialog::accept();
}

QString FrmGeotex::Entrada(const Geotextil& g) {
    return Q(g.Descripcion) + QLatin1Char('[') + FormatoSigno(g.TensionUltima) + QLatin1Char(']');
}

QString FrmGeotex::EntradaNueva(const Geotextil& g) {
    return Q(g.Descripcion) + QStringLiteral(" [") + FormatoSigno(g.TensionUltima) +
           QStringLiteral(" T/m]");
}

FrmGeotex::FrmGeotex(std::vector<Geotextil>& lista, Geotextil& tipo, bool ingles,
                     Avisos& avisos, QWidget* padre)
    : QDialog(padre), m_lista(lista), m_tipo(tipo), m_ingles(ingles), m_avisos(avisos),
      m_listBox(new QListWidget(this)) {
    setObjectName(QStringLiteral("FrmGeotex"));
    setWindowTitle(Tx(ingles, "Refuerzo Geotextil", "Geotextile Types"));
    setProperty("contextoAyuda", 8);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    auto* h = new QHBoxLayout(this);
    auto* izq = new QVBoxLayout;
    auto* etiqueta = new EtiquetaCampo(Tx(ingles, "Ge&otextil ", "&Geotextiles"), m_listBox, this);
    m_listBox->setObjectName(QStringLiteral("List1"));
    m_listBox->setMinimumSize(420, 220);
    for (const Geotextil& g : m_lista) {
        m_listBox->addItem(Entrada(g));
    }
    if (m_listBox->count() > 0) {
        m_listBox->setCurrentRow(0);
    }
    izq->addWidget(etiqueta);
    izq->addWidget(m_listBox);
    h->addLayout(izq);

    auto* der = new QVBoxLayout;
    const auto boton = [&](const char* nombre, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setAutoDefault(false);
        der->addWidget(b);
        return b;
    };
    connect(boton("cmdAgregar", Tx(ingles, "A&gregar", "&Add")), &QPushButton::clicked, this,
            &FrmGeotex::Agregar);
    connect(boton("cmdEliminar", Tx(ingles, "&Eliminar", "&Delete")), &QPushButton::clicked, this,
            &FrmGeotex::Eliminar);
    connect(boton("cmdSinGeotextil", Tx(ingles, "&Sin Geotextil", "&No Geotextile")),
            &QPushButton::clicked, this, &FrmGeotex::SinGeotextil);
    der->addStretch(1);
    QPushButton* aplicar = boton("cmdAplicar", Tx(ingles, "&Aplicar", "A&pply"));
    aplicar->setDefault(true);
    aplicar->setAutoDefault(true);
    connect(aplicar, &QPushButton::clicked, this, &FrmGeotex::Aplicar);
    connect(boton("cmdCancelar", QStringLiteral("&Cancelar")), &QPushButton::clicked, this,
            &QDialog::reject);
    h->addLayout(der);
    connect(m_listBox, &QListWidget::itemDoubleClicked, this, [this] { Aplicar(); });
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    CentrarFormulario(this);
    m_listBox->setFocus();
}

void FrmGeotex::Agregar() {
    Geotextil nuevo;
    FrmAgrega d(nuevo, m_ingles, m_avisos, this);
    if (d.exec() != QDialog::Accepted) {
        return;
    }
    m_lista.push_back(nuevo);
    m_listBox->addItem(EntradaNueva(nuevo));
    m_listBox->setCurrentRow(m_listBox->count() - 1);
    m_cambiada = true;
}

void FrmGeotex::Eliminar() {
    const int i = m_listBox->currentRow();
    if (i < 0 || i >= static_cast<int>(m_lista.size()) || m_listBox->selectedItems().isEmpty()) {
        m_avisos.beep();
        return;
    }
    m_lista.erase(m_lista.begin() + i);
    delete m_listBox->takeItem(i);
    m_listBox->setCurrentRow(-1);  // nothing selected after a removal
    m_listBox->clearSelection();
    m_cambiada = true;
}

void FrmGeotex::Aplicar() {
    const int i = m_listBox->currentRow();
    if (i < 0 || i >= static_cast<int>(m_lista.size()) || m_listBox->selectedItems().isEmpty()) {
        m_avisos.mensaje(Tx(m_ingles, "Debe Elegir un Geotextil", "You must choose a Geotextile"),
                         QString(), Icono::Ninguno, Botones::Aceptar, true);
        return;
    }
    m_tipo = m_lista[static_cast<std::size_t>(i)];
    m_cierre = Cierre::Aplicado;
    accept();
}

void FrmGeotex::SinGeotextil() {
    m_tipo = Geotextil{};
    m_cierre = Cierre::SinGeotextil;
    accept();
}

}  // namespace talud::gui
