// The main window's commands that open the data dialogs: slice width, seismic coefficient,
// reservoir, reinforcement type and the soil properties of each layer.
#include <QMenu>

#include "canvas/lienzo.h"
#include "dialogs/dialogos_datos.h"
#include "shell/avisos.h"
#include "shell/textos.h"
#include "shell/ventana_principal.h"

namespace talud::gui {

void VentanaPrincipal::crearMenusDatos(QMenu* editar) {
    connect(accion(editar, "mnuEditarAnchoDovela", "Ancho de &Dovela", "&Slice Width",
                   QKeySequence(Qt::CTRL | Qt::Key_D)),
            &QAction::triggered, this, &VentanaPrincipal::AnchoDovela);
    connect(accion(editar, "mnuEditarAcelerH", "Aceleración Horizontal", "Seismic Coefficient",
                   m_prog == Programa::Bishop ? QKeySequence(Qt::CTRL | Qt::Key_H)
                                              : QKeySequence()),
            &QAction::triggered, this, &VentanaPrincipal::AceleracionHorizontal);
    connect(accion(editar, "mnuCotaEmbalse", "Cota de Embalse", "Dammed Water Level"),
            &QAction::triggered, this, &VentanaPrincipal::CotaEmbalse);
    connect(accion(editar, "mnuTipoGeotextil", "Tipo Geotextil", "Geotextile List"),
            &QAction::triggered, this, &VentanaPrincipal::TipoGeotextil);
    m_menuProps = editar->addMenu(Tx(m_ingles, "&Propiedades de los Suelos", "Soil &Properties"));
    m_menuProps->setObjectName(QStringLiteral("mnuPropiedades"));
    // One item per layer: the surface, then each interface by its name, as the study holds them
    // when the submenu opens.
    const auto rellenar = [this] {
        m_menuProps->clear();
        const int n = static_cast<int>(m_estudio.interfaces.size());
        for (int k = 0; k <= n; ++k) {
            QString texto = k == 0 ? Tx(m_ingles, "Superficie", "Surface")
                                   : Q(m_estudio.interfaces[static_cast<std::size_t>(k - 1)].Nombre);
            texto.replace(QLatin1Char('&'), QStringLiteral("&&"));
            QAction* a = m_menuProps->addAction(texto);
            a->setObjectName(QStringLiteral("mnuProps%1").arg(k));
            connect(a, &QAction::triggered, this, [this, k] { Propiedades(k); });
        }
    };
    rellenar();
    connect(m_menuProps, &QMenu::aboutToShow, this, rellenar);
}

void VentanaPrincipal::AnchoDovela() {
    const ContextoDialogo c{m_prog, m_ingles, *m_avisos, this, m_modificado};
    if (EditarAnchoDovela(c, m_estudio)) {
        m_estado->MostrarEstado(m_estudio);
    }
}

void VentanaPrincipal::AceleracionHorizontal() {
    const ContextoDialogo c{m_prog, m_ingles, *m_avisos, this, m_modificado};
    if (EditarSismo(c, m_estudio)) {
        m_estado->MostrarEstado(m_estudio);
    }
}

void VentanaPrincipal::CotaEmbalse() {
    const ContextoDialogo c{m_prog, m_ingles, *m_avisos, this, m_modificado};
    if (EditarEmbalse(c, m_estudio)) {
        redibujar();
    }
}

void VentanaPrincipal::TipoGeotextil() {
    const ContextoDialogo c{m_prog, m_ingles, *m_avisos, this, m_modificado};
    EditarTipoGeotextil(c, m_estudio, m_dirUsuario);
    redibujar();
}

void VentanaPrincipal::Propiedades(int capa) {
    const ContextoDialogo c{m_prog, m_ingles, *m_avisos, this, m_modificado};
    if (EditarPropiedadesSuelo(c, m_estudio, capa)) {
        m_estado->MostrarEstado(m_estudio);
    }
}

}  // namespace talud::gui
