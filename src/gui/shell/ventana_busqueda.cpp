// The command "Buscar Superficie Crítica" of the main window: the settings, the search and its
// minimum made the current surface, whose factor the factor-of-safety command then shows.
#include "analysis/busqueda.h"
#include "canvas/lienzo.h"
#include "geometry/geometria.h"
#include "shell/avisos.h"
#include "shell/busqueda_dlg.h"
#include "shell/textos.h"
#include "shell/ventana_principal.h"

namespace talud::gui {

void VentanaPrincipal::BuscarSuperficieCritica() {
    if (m_calculando) {
        return;
    }
    DialogoBusqueda dlg(m_estudio, m_prog, m_ingles, this);
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    OpcionesBusqueda base;
    base.epsilon = m_pref.epsilon;
    ocultarPanel();
    m_calculando = true;
    const ResultadoBusqueda r = EjecutarBusqueda(m_estudio, m_prog, dlg.opciones(base), m_ingles, this);
    m_calculando = false;
    if (!r.hallado) {
        if (r.estado == Estado::FaltanDatos) {
            mostrarMensajeCalculo(r.mensaje, {});
        } else if (r.estado != Estado::Cancelado) {
            m_avisos->informar(Tx(m_ingles, "Ninguna superficie de prueba dio un factor de seguridad.",
                                  "No trial surface gave a factor of safety."),
                               Icono::Advertencia, true);
        }
        return;
    }
    if (m_prog == Programa::Bishop) {
        m_estudio.circulo = r.circulo;
        ArcoFalla(m_estudio);
    } else {
        m_estudio.superficies[0].linea = r.poligonal;
    }
    m_modificado = true;
    redibujar();
    FactorSeguridad();
    if (m_prog == Programa::Bishop) {
        m_lienzo->setMapa(MapaFS{r.caja, r.mapa, r.circulo.Xc, r.circulo.Yc, r.F}, m_ingles);
    }
}

}  // namespace talud::gui
