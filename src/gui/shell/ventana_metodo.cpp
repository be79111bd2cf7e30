// "&Método": which limit-equilibrium method "Factor de Seguridad" and the calculation table use.
// The choice is kept between runs in the user's settings folder.
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "canvas/lienzo.h"
#include "model/metodo_preferido.h"
#include "shell/avisos.h"
#include "shell/textos.h"
#include "shell/ventana_principal.h"

namespace talud::gui {

void VentanaPrincipal::crearMenuMetodo(QMenuBar* barra) {
    QMenu* menu = barra->addMenu(Tx(m_ingles, "&Método", "&Method"));
    menu->setObjectName(QStringLiteral("mnuMetodo"));
    auto* grupo = new QActionGroup(menu);
    grupo->setExclusive(true);
    struct Item {
        Metodo m;
        const char* nombre;
    };
    const Item items[] = {{Metodo::Propio, "mnuMetodoPropio"},
                          {Metodo::Ordinario, "mnuMetodoOrdinario"},
                          {Metodo::Spencer, "mnuMetodoSpencer"},
                          {Metodo::MorgensternPrice, "mnuMetodoMP"}};
    for (const Item& it : items) {
        QAction* a = menu->addAction(Q(NombreMetodo(it.m, m_prog, m_ingles)));
        a->setObjectName(QString::fromLatin1(it.nombre));
        a->setCheckable(true);
        grupo->addAction(a);
        const Metodo m = it.m;
        connect(a, &QAction::triggered, this, [this, m] {
            if (m == m_metodo) {
                return;
            }
            ElegirMetodo(m);
            const std::string archivo =
                (m_dirUsuario + QLatin1Char('/') + QString::fromLatin1(NombreArchivoMetodo(m_prog)))
                    .toStdString();
            if (!GrabarMetodoPreferido(archivo, m_prog, m)) {
                m_avisos->informar(Tx(m_ingles, "No se pudo guardar el método elegido en ",
                                      "The chosen method could not be saved in ") +
                                       Q(archivo),
                                   Icono::Advertencia, false);
            }
        });
        m_accionesMetodo.emplace_back(m, a);
    }
    if (!m_accionesMetodo.empty()) {
        m_accionesMetodo.front().second->setChecked(true);
    }
}

void VentanaPrincipal::ElegirMetodo(Metodo m) {
    // A factor shown was found by the method in use: it no longer holds.
    if (m != m_metodo) {
        ocultarPanel();
        m_lienzo->DibujarSeleccion();
    }
    m_metodo = m;
    for (const auto& [metodo, accion] : m_accionesMetodo) {
        accion->setChecked(metodo == m);
    }
}

}  // namespace talud::gui
