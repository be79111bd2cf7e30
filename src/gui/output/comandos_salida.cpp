// The main window's output commands: "&Imprimir" with its checks and dialog, "Informe
// &completo", the margins dialog and "E&xportar DXF".
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>

#include "analysis/comprobaciones.h"
#include "analysis/opciones.h"
#include "canvas/lienzo.h"
#include "output/dxf.h"
#include "output/informe.h"
#include "output/informe_completo.h"
#include "output/margens_frm.h"
#include "output/printer_frm.h"
#include "output/salida_segura.h"
#include "shell/arranque.h"
#include "shell/avisos.h"
#include "shell/bienvenida.h"
#include "shell/textos.h"
#include "shell/ventana_principal.h"

namespace talud::gui {

QPrinter& VentanaPrincipal::impresora() {
    // The printer is made on first use and kept, so the choices made for one print job stay for
    // the next ones in this window.
    if (!m_impresora) {
        m_impresora = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return *m_impresora;
}

ContextoImpresion VentanaPrincipal::contextoImpresion() const {
    ContextoImpresion ctx;
    ctx.prog = m_prog;
    ctx.ingles = m_ingles;
    ctx.usuario = NombreUsuarioImpresion(DirectorioUsuarioComun(), m_dirUsuario);
    ctx.ruta = m_rutaEstudio;
    ctx.pref = m_pref;
    // The colour setting comes from the window's check box of the moment, not from the saved
    // preference.
    ctx.pref.imprimirColor = m_imprimirColor->isChecked();
    ctx.dibujo = m_opciones;
    // Nobody can press Esc inside a print job: a surface that does not settle stops at the
    // generous pass limit of unattended runs and prints without a factor.
    ctx.maxIteraciones = kMaxIteracionesLote;
    ctx.metodo = m_metodo;
    return ctx;
}

QString VentanaPrincipal::archivoPdf(const QString& titulo, const QString& sugerido) {
    // An empty result means the user cancelled. A name without a suffix gets ".pdf": "talud"
    // becomes "talud.pdf", while "talud.txt" is kept as it is.
    QString archivo = m_avisos->archivoGrabar(titulo, sugerido, QStringLiteral("PDF (*.pdf)"));
    if (!archivo.isEmpty() && QFileInfo(archivo).suffix().isEmpty()) {
        archivo += QStringLiteral(".pdf");
    }
    return archivo;
}

void VentanaPrincipal::Imprimir() {
    // Printing needs, in this order: valid axes, surface and width; at least one saved surface;
    // and soil data that pass ComprobarSuelos. The first failure is reported and nothing is
    // printed.
    const Mensaje m = ComprobarEjesSuperficieAncho(m_estudio);
    if (m != Mensaje::Ninguno) {
        m_avisos->informar(Q(TextoMensaje(m, m_ingles)));
        return;
    }
    if (NumeroSuperficiesGuardadas(m_estudio, m_prog) == 0) {
        m_avisos->informar(Tx(m_ingles, "No se han grabado Círculos de Falla",
                              "There are no saved Failure Surfaces"));
        return;
    }
    std::string nombre;
    // janbu checks against "Superficie"; the other program checks against the name of the first
    // soil.
    const std::string suelo0 =
        m_prog == Programa::Janbu ? std::string("Superficie") : m_estudio.suelos.at(0).Nombre;
    if (const Mensaje ms = ComprobarSuelos(m_estudio, suelo0, nombre); ms != Mensaje::Ninguno) {
        m_avisos->informar(Q(TextoMensaje(ms, m_ingles, nombre)),
                           Icono::Ninguno, false);
        return;
    }

    QPrinter& imp = impresora();
    PrinterFrm d(m_estudio, m_prog, imp, m_pref.grosorLineaSuperficie, m_ingles, this);
    if (d.exec() != QDialog::Accepted) {
        return;
    }
    // The chosen line thickness is kept as a preference even when the dialog ends without
    // printing.
    m_pref.grosorLineaSuperficie = static_cast<std::int16_t>(d.eleccion().grosor);
    // An accepted dialog can still decline printing, and then only the settings were taken.
    if (!d.imprimir()) {
        return;
    }
    // Without a printer the job goes to a PDF file, which must be named.
    if (imp.outputFormat() == QPrinter::PdfFormat && imp.outputFileName().isEmpty()) {
        const QString archivo =
            archivoPdf(Tx(m_ingles, "Imprimir a un archivo PDF", "Print to a PDF file"),
                       m_rutaEstudio.isEmpty() ? QString() : m_rutaEstudio + QStringLiteral(".pdf"));
        if (archivo.isEmpty()) {
            return;
        }
        imp.setOutputFileName(archivo);
    }

    const ContextoImpresion ctx = contextoImpresion();
    QString error;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // A PDF file goes through the file writer (the old file stays unless the new one is whole);
    // a printer's job is checked after it ends.
    const std::string motivo = ImprimirConSalida(imp, [&](QPrinter& p) {
        return ImprimirEstudio(p, m_estudio, ctx, d.eleccion(), error);
    });
    QGuiApplication::restoreOverrideCursor();
    // The overlay of the current tool is drawn again over the restored surface.
    redibujar();
    // The text set by ImprimirEstudio comes first. Otherwise the message names the PDF file with
    // the writer's reason, or the printer.
    if (!motivo.empty()) {
        if (error.isEmpty()) {
            error = imp.outputFormat() == QPrinter::PdfFormat
                        ? Tx(m_ingles, "No se pudo escribir el archivo ", "Could not write the file ") +
                              imp.outputFileName() + QStringLiteral(" (") + Q(motivo) + QLatin1Char(')')
                        : Tx(m_ingles, "La impresión falló en ", "Printing failed on ") +
                              imp.printerName();
        }
        m_avisos->informar(error, Icono::Advertencia, true);
    }
}

void VentanaPrincipal::InformeCompleto() {
    // The same checks as for "&Imprimir", but not the soil check.
    const Mensaje m = ComprobarEjesSuperficieAncho(m_estudio);
    if (m != Mensaje::Ninguno) {
        m_avisos->informar(Q(TextoMensaje(m, m_ingles)));
        return;
    }
    if (NumeroSuperficiesGuardadas(m_estudio, m_prog) == 0) {
        m_avisos->informar(Tx(m_ingles, "No se han grabado Círculos de Falla",
                              "There are no saved Failure Surfaces"));
        return;
    }
    const QString titulo = Tx(m_ingles, "Informe completo", "Full report");
    const int r = m_avisos->eleccion(
        Tx(m_ingles, "¿Imprimir el informe completo en una impresora o guardarlo como archivo PDF?",
           "Print the full report on a printer or save it as a PDF file?"),
        titulo, Icono::Pregunta,
        {Tx(m_ingles, "&Impresora", "&Printer"), Tx(m_ingles, "&Archivo PDF", "PDF &file")},
        Tx(m_ingles, "&Cancelar", "&Cancel"));
    // A negative choice is the cancel button. 0 is the printer and 1 is the PDF file.
    if (r < 0) {
        return;
    }
    // A PDF goes to a printer of its own, so that the printer set up for "&Imprimir" stays.
    QPrinter pdf(QPrinter::HighResolution);
    QPrinter* imp = &pdf;
    if (r == 0) {
        // The printer choice uses the window's shared printer and its dialog, so the choices made
        // here carry over to "&Imprimir".
        imp = &impresora();
        QPrintDialog d(imp, this);
        d.setWindowTitle(titulo);
        if (d.exec() != QDialog::Accepted) {
            return;
        }
    } else {
        const QString archivo = archivoPdf(
            titulo, m_rutaEstudio.isEmpty() ? QString() : m_rutaEstudio + Tx(m_ingles, "_completo.pdf", "_full.pdf"));
        if (archivo.isEmpty()) {
            return;
        }
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(archivo);
    }
    const ContextoImpresion ctx = contextoImpresion();
    // A copy of the canvas's factor map, printed in the report.
    const MapaFS mapa = m_lienzo->mapa();
    QString error;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string motivo = ImprimirConSalida(*imp, [&](QPrinter& p) {
        return ImprimirInformeCompleto(p, m_estudio, ctx, {}, &mapa, error);
    });
    QGuiApplication::restoreOverrideCursor();
    redibujar();
    if (!motivo.empty()) {
        if (error.isEmpty()) {
            error = imp->outputFormat() == QPrinter::PdfFormat
                        ? Tx(m_ingles, "No se pudo escribir el archivo ", "Could not write the file ") +
                              imp->outputFileName() + QStringLiteral(" (") + Q(motivo) + QLatin1Char(')')
                        : Tx(m_ingles, "La impresión falló en ", "Printing failed on ") + imp->printerName();
        }
        m_avisos->informar(error, Icono::Advertencia, true);
    }
}

void VentanaPrincipal::Margenes() {
    // The dialog gets the margins kept in the preferences. Its result is not looked at here.
    MargensFrm d(m_pref.margenes, m_ingles, this);
    d.exec();
}

void VentanaPrincipal::ExportarDXF() {
    // The failure tool is active while the export runs. The earlier tool comes back on cancel and
    // after writing, whether or not the write worked.
    const int anterior = m_edicion.herramienta;
    setHerramienta(herramienta::Falla(m_prog));
    const QString inicial = m_rutaDxf.isEmpty() ? m_rutaEstudio : m_rutaDxf;
    QString archivo = m_avisos->archivoGrabar(QStringLiteral("Exportar Archivo DXF"), inicial,
                                              QStringLiteral("Archivo AutoCAD (*.DXF *.dxf)"));
    if (archivo.isEmpty()) {
        setHerramienta(anterior);
        return;
    }
    // A ".dxf" suffix in any case is kept as typed, and the stem is remembered: "talud.dxf" keeps
    // m_rutaDxf = "talud". Any other name is remembered whole and gets ".DXF": "talud.txt" becomes
    // "talud.txt.DXF".
    if (QFileInfo(archivo).suffix().compare(QLatin1String("DXF"), Qt::CaseInsensitive) == 0) {
        m_rutaDxf = archivo.left(archivo.size() - 4);
        archivo = m_rutaDxf + archivo.right(4);
    } else {
        m_rutaDxf = archivo;
        archivo += QStringLiteral(".DXF");
    }
    OpcionesDxf op;
    op.prog = m_prog;
    op.ver = m_opciones.ver;
    op.dovelas = m_dovelas->isChecked();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    std::string motivo;
    // QFile::encodeName turns the name into the local file-system encoding for the byte-string
    // writer.
    const bool ok = GrabarDxf(QFile::encodeName(archivo).toStdString(), m_estudio, op, &motivo);
    setHerramienta(anterior);
    QGuiApplication::restoreOverrideCursor();
    if (!ok) {
        m_avisos->informar(Tx(m_ingles, "No se pudo escribir el archivo DXF ",
                              "The DXF file could not be written: ") +
                               archivo + QStringLiteral(" (") + Q(motivo) + QLatin1Char(')'),
                           Icono::Advertencia, true);
        return;
    }
    m_avisos->informar(QStringLiteral("El proyecto se exportó al archivo: ") + archivo,
                       Icono::Informacion, false, QStringLiteral("Exportar DXF"));
}

}  // namespace talud::gui
