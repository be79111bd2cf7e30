// The main window's table commands: the coordinate table of the current tool, the soil-property
// table and the calculation table window.
#include <QApplication>
#include <QGuiApplication>

#include "analysis/bishop.h"
#include "analysis/janbu.h"
#include "analysis/tabla.h"
#include "canvas/lienzo.h"
#include "dialogs/frm_tabla.h"
#include "output/frm_calculo.h"
#include "output/imprimir_grilla.h"
#include "shell/arranque.h"
#include "shell/avisos.h"
#include "shell/bienvenida.h"
#include "shell/textos.h"
#include "shell/ventana_principal.h"
#include "tablas/definicion_tabla.h"

namespace talud::gui {

// Finds the table entity of tool `h` with EntidadDeHerramienta, shows that entity's coordinates in
// a modal table, and writes the accepted table back into the study. Unlike TablaPropiedades, it
// also clears the selection and hides the factor panel. It sets `m_modificado` directly rather
// than going through cambioEstudio.
void VentanaPrincipal::AbrirTabla(int h) {
    TablaEntidad t{};
    // `interfaceActual` counts from 1, so 0 (no interface chosen) gives -1, which the check below
    // rejects.
    const int interfaz = m_edicion.interfaceActual - 1;
    // The interface entity also needs a real interface: with 2 interfaces, `interfaceActual` 3
    // gives `interfaz` 2, which is out of range, so the tool gets the warning instead of a table.
    const bool hay = EntidadDeHerramienta(m_prog, h, t) &&
                     (t != TablaEntidad::Interface ||
                      (interfaz >= 0 && interfaz < static_cast<int>(m_estudio.interfaces.size())));
    if (!hay) {
        m_avisos->informar(Tx(m_ingles, "No hay Modalidad de Tabla para esta Herramienta",
                              "There´s no table view for this Tool"),
                           Icono::Advertencia, true);
        return;
    }
    DefinicionTabla d = TablaDeEntidad(m_estudio, t, interfaz, m_prog, m_ingles);
    MostrarTabla(d, *m_avisos, m_ingles, this);
    // MostrarTabla records the user's answer in `d.Aceptada`; when it is cancelled the study stays
    // as it was.
    if (!d.Aceptada) {
        return;
    }
    AplicarTabla(m_estudio, t, interfaz, d);
    m_edicion.seleccionado = 0;
    m_modificado = true;
    // The factor panel is hidden because the study it described has just changed.
    ocultarPanel();
    redibujar();
    m_estado->MostrarEstado(m_estudio);
}

// Builds one table of every layer's soil properties and applies it only when it is accepted; the
// selection and the factor panel are left alone.
void VentanaPrincipal::TablaPropiedades() {
    DefinicionTabla d = talud::TablaPropiedades(m_estudio, m_prog, m_ingles);
    MostrarTabla(d, *m_avisos, m_ingles, this);
    if (!d.Aceptada) {
        return;
    }
    AplicarTablaPropiedades(m_estudio, d);
    m_modificado = true;
    redibujar();
}

void VentanaPrincipal::MostrarTablaCalculo() {
    if (m_calculando) {
        return;
    }
    ocultarPanel();
    OpcionesCalculo op;
    op.epsilon = m_pref.epsilon;
    op.modoTabla = true;
    // Each iteration hands control to the event loop, so Esc and repaints get through during the
    // run; the callback then returns `m_calculando`, so anything that clears that flag meanwhile
    // is reported back to the calculation.
    op.alIterar = [this](int, float) {
        QCoreApplication::processEvents();
        return m_calculando;
    };
    // All four busy states are set before the run and undone together after it;
    // `m_teclasBloqueadas` makes the event filter drop every key but Esc.
    m_calculando = true;
    m_teclasBloqueadas = true;
    m_lienzo->setCalculando(true);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    talud::TablaCalculo tabla;
    std::optional<talud::TablaCalculo> tablaImpresa;
    Estado estado = Estado::FaltanDatos;
    Mensaje mensaje = Mensaje::Ninguno;
    std::string nombre;
    Comprobacion comprobacion;
    float factor = 0.0F;
    bool mostrar = false;
    // Any method other than Propio goes through CalcularFSMetodo for either program; Propio runs
    // the program's own Bishop or Janbu calculation.
    if (m_metodo != Metodo::Propio) {
        const ResultadoMetodo r = CalcularFSMetodo(m_estudio, m_prog, m_metodo, op);
        estado = r.estado;
        mensaje = r.mensaje;
        nombre = r.nombre;
        mostrar = r.convergido();
        if (mostrar) {
            tabla = TablaMetodo(r, m_ingles);
        }
    } else if (m_prog == Programa::Bishop) {
        const ResultadoBishop r = CalcularFSBishop(m_estudio, op);
        estado = r.estado;
        mensaje = r.mensaje;
        nombre = r.nombre;
        // A run stopped with Esc shows the passes written so far.
        mostrar = r.convergido() || (r.estado == Estado::Cancelado && !r.pasadas.empty());
        if (mostrar) {
            tabla = TablaBishop(m_estudio, r, m_ingles);
        }
    } else {
        const ResultadoJanbu r = CalcularFSJanbu(m_estudio, op);
        estado = r.estado;
        mensaje = r.mensaje;
        nombre = r.nombre;
        // Only the Janbu branch fills `comprobacion` and `factor`; in the other branches `factor`
        // stays 0 for mostrarNoAdmisible.
        comprobacion = r.comprobacion;
        factor = r.F;
        mostrar = r.convergido();
        if (mostrar) {
            tabla = TablaJanbu(r, m_ingles);
            // The window keeps every pass; its printout keeps the first and last of a long run.
            TablaCalculo impresa = TablaJanbu(r, m_ingles, FormaTabla::Impresa);
            // A separate printed table is kept only when it differs from the window's; when
            // `tablaImpresa` is empty, the window's table is also the one printed.
            if (impresa.celdas != tabla.celdas) {
                tablaImpresa = std::move(impresa);
            }
        }
    }
    // The cursor, key block and canvas state are restored before any message or window appears, so
    // the user can answer it.
    QGuiApplication::restoreOverrideCursor();
    m_teclasBloqueadas = false;
    m_calculando = false;
    m_lienzo->setCalculando(false);
    if (!mostrar) {
        // A cancelled run that shows nothing gets no message at all; every other failure gets the
        // matching message.
        if (m_prog == Programa::Bishop && mensaje == Mensaje::CirculoNoValido) {
            // The table command says this one without a beep.
            m_avisos->informar(Q(TextoMensaje(mensaje, m_ingles, nombre)), Icono::Advertencia, false,
                               Tx(m_ingles, "Calcular Factor de Seguridad",
                                  "Security Factor Calculation"));
        } else if (estado == Estado::NoAdmisible) {
            mostrarNoAdmisible(factor, comprobacion);
        } else if (estado != Estado::Cancelado) {
            mostrarMensajeCalculo(mensaje, nombre);
        }
        // The selection is redrawn on both exits, after the calculation has drawn on the canvas.
        m_lienzo->DibujarSeleccion();
        return;
    }
    ContextoCalculo c;
    c.prog = m_prog;
    c.metodo = m_metodo;
    c.ingles = m_ingles;
    // The title lines combine the program, the user's print name, the study, its path and the
    // method.
    c.titulo = LineasTituloTabla(m_prog, m_ingles, NombreUsuarioImpresion(DirectorioUsuarioComun(), m_dirUsuario), m_estudio,
                                 m_rutaEstudio, m_metodo);
    c.fuenteTitulo = Q(m_pref.fuenteNombre);
    // `m_pref.margenes` holds the margins in centimetres, in the order left, right, top, bottom.
    c.parametros.margenIzquierdo = CentimetrosATwips(m_pref.margenes[0]);
    c.parametros.margenDerecho = CentimetrosATwips(m_pref.margenes[1]);
    c.parametros.margenSuperior = CentimetrosATwips(m_pref.margenes[2]);
    c.parametros.margenInferior = CentimetrosATwips(m_pref.margenes[3]);
    c.rutaInicialExportacion = m_rutaEstudio;
    c.tablaImpresa = std::move(tablaImpresa);
    FrmCalculo f(tabla, c, *m_avisos, this);
    f.exec();
    m_lienzo->DibujarSeleccion();
}

}  // namespace talud::gui
