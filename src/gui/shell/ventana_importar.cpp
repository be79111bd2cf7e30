// The command "Importar DXF" of the main window: the drawing chosen and read, the dialog of its
// layers, and the section put into a new study or in place of the current lines, as one step of
// undo.
#include <QFileInfo>
#include <QGuiApplication>

#include "canvas/herramientas.h"
#include "canvas/lienzo.h"
#include "dialogs/importar_dxf_dlg.h"
#include "model/importar_dxf.h"
#include "shell/avisos.h"
#include "shell/textos.h"
#include "shell/ventana_principal.h"

namespace talud::gui {

void VentanaPrincipal::ImportarDXF() {
    if (m_calculando) {
        return;
    }
    const QString dir =
        m_rutaDxf.isEmpty()
            ? (m_rutaEstudio.isEmpty() ? QString() : QFileInfo(m_rutaEstudio).path())
            : QFileInfo(m_rutaDxf).path();
    const QString archivo =
        m_avisos->archivoAbrir(Tx(m_ingles, "Importar Archivo DXF", "Import DXF File"), dir,
                               QStringLiteral("Archivo AutoCAD (*.DXF *.dxf)"));
    if (archivo.isEmpty()) {
        return;
    }
    DibujoDxf dibujo;
    std::string error;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool leido = LeerDxf(archivo.toStdString(), dibujo, error, m_ingles);
    QGuiApplication::restoreOverrideCursor();
    if (!leido) {
        m_avisos->informar(Q(error), Icono::Advertencia, true);
        return;
    }
    if (dibujo.capas.empty()) {
        m_avisos->informar(
            Tx(m_ingles, "El dibujo no tiene líneas: ", "The drawing has no lines: ") + archivo,
            Icono::Advertencia, true);
        return;
    }
    const bool hayLineas = m_estudio.superficie.n() > 0 || !m_estudio.interfaces.empty();
    ImportarDxfDlg dlg(dibujo, m_prog, m_ingles, hayLineas, this);
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    const bool reemplazar = dlg.reemplazar();
    if (reemplazar) {
        const Respuesta r = m_avisos->mensaje(Tx(m_ingles,
                                                 "¿Reemplazar la superficie, el nivel freático y "
                                                 "las interfaces del estudio por las del dibujo?",
                                                 "Replace the ground surface, the water table and "
                                                 "the interfaces of the project with those of "
                                                 "the drawing?"),
                                              Tx(m_ingles, "Importar DXF", "Import DXF"),
                                              Icono::Pregunta, Botones::SiNo, false);
        if (r != Respuesta::Si) {
            return;
        }
    } else {
        preguntarGrabar();
    }
    AplicarSeccion(m_estudio, dlg.seccion(), reemplazar, m_ingles);
    m_estudio.ejes.MarkerRadius = static_cast<float>(1.1 * m_estudio.ejes.XLength / 200.0);
    if (!reemplazar) {
        m_rutaEstudio.clear();
        m_archivo.clear();
    }
    // What the import changed in the drawing's lines (simplified lines, arcs taken as chords).
    QString avisos;
    for (const std::string& aviso : dlg.seccion().avisos) {
        avisos += (avisos.isEmpty() ? QString() : QStringLiteral("\r")) + Q(aviso);
    }
    if (!avisos.isEmpty()) {
        m_avisos->informar(avisos, Icono::Informacion, false);
    }
    m_editor->Reiniciar();
    ocultarPanel();
    interfacesCambiadas();
    redibujar();
    m_estado->MostrarEstado(m_estudio);
    cambioEstudio();
}

} // namespace talud::gui
