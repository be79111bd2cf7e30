// The calculation tables of saved failure surfaces on one print job.
#include "output/tablas_sf.h"

#include <QPainter>
#include <QPrinter>

#include "analysis/bishop.h"
#include "analysis/janbu.h"
#include "output/imprimir_grilla.h"
#include "output/salida_segura.h"
#include "shell/textos.h"

namespace talud::gui {

// Runs the chosen method in table mode with the batch iteration cap. When the run does not
// converge it returns false and leaves tabla unchanged.
bool TablaActual(Estudio& e, const OpcionesTablasSF& op, TablaCalculo& tabla) {
    OpcionesCalculo oc;
    oc.epsilon = op.epsilon;
    oc.modoTabla = true;
    oc.maxIteraciones = kMaxIteracionesLote;
    // A named method goes through the shared method runner; Propio uses the program's own Bishop
    // or Janbu run.
    if (op.metodo != Metodo::Propio) {
        const ResultadoMetodo r = CalcularFSMetodo(e, op.prog, op.metodo, oc);
        if (!r.convergido()) {
            return false;
        }
        tabla = TablaMetodo(r, op.ingles);
    } else if (op.prog == Programa::Bishop) {
        const ResultadoBishop r = CalcularFSBishop(e, oc);
        if (!r.convergido()) {
            return false;
        }
        tabla = TablaBishop(e, r, op.ingles);
    } else {
        const ResultadoJanbu r = CalcularFSJanbu(e, oc);
        if (!r.convergido()) {
            return false;
        }
        // On paper a long run keeps its first and last passes.
        tabla = TablaJanbu(r, op.ingles, FormaTabla::Impresa);
    }
    return true;
}

int ImprimirTablasSF(QPainter& p, QPrinter& impresora, Estudio& e, const OpcionesTablasSF& op,
                     const std::vector<int>& elegidas, bool nuevaPaginaAntes) {
    // Each table is computed by writing the chosen surface into the study's current circle or
    // polyline, so these are kept here and put back after the loop.
    const CirculoFalla circulo = e.circulo;
    const ArcoDeFalla arco = e.arco;
    const Polilinea linea = e.superficieActual().linea;
    int impresas = 0;
    // Numbers are 1-based, and out-of-range ones are skipped. k = 2 takes circulosGuardados[1] in
    // Bishop but superficies[2] in Janbu, whose index 0 is not a saved surface.
    for (const int k : elegidas) {
        if (op.prog == Programa::Bishop) {
            if (k < 1 || k > static_cast<int>(e.circulosGuardados.size())) {
                continue;
            }
            e.circulo = e.circulosGuardados[static_cast<std::size_t>(k - 1)];
        } else {
            if (k < 1 || k >= static_cast<int>(e.superficies.size())) {
                continue;
            }
            e.superficieActual().linea = e.superficies[static_cast<std::size_t>(k)].linea;
        }
        TablaCalculo t;
        // A surface whose run gives no table is skipped without using a page.
        if (!TablaActual(e, op, t)) {
            continue;
        }
        // The page break depends on tables actually printed, so a skipped first surface leaves no
        // blank page.
        if (impresas > 0 || nuevaPaginaAntes) {
            impresora.newPage();
        }
        Grilla g = GrillaDeTabla(t, op.prog);
        // A copy of the shared parameters, with its ranges set to the whole grid of this table.
        ParametrosGrilla par = op.parametros;
        par.primeraFila = 0;
        par.ultimaFila = g.filas() - 1;
        par.primeraColumna = 0;
        par.ultimaColumna = g.columnas() - 1;
        // The grid is measured with the table font before printing.
        MedirGrilla(g, QFont(Q(par.fuente), std::max(1, par.tamano)));
        const BloqueTitulo titulo{op.fuenteTitulo,
                                  LineasTituloTabla(op.prog, op.ingles, op.usuario, e, op.rutaEstudio,
                                                    op.metodo)};
        ImprimirGrilla(p, impresora, g, par, &titulo);
        ++impresas;
    }
    e.circulo = circulo;
    e.arco = arco;
    e.superficieActual().linea = linea;
    return impresas;
}

ImpresorTablas CrearImpresorTablas(const Preferencias& pref, std::function<QString()> usuario) {
    // The preferences are copied into the printer, so it does not depend on the caller's object
    // after this returns.
    return [pref, usuario = std::move(usuario)](Estudio& e, Programa prog, const OpcionesLote& ol) -> std::string {
        std::vector<int> todas;
        // Counts the saved circles, or the polylines after index 0: four entries in superficies
        // give surfaces 1 to 3.
        const int n = prog == Programa::Bishop ? static_cast<int>(e.circulosGuardados.size())
                                               : static_cast<int>(e.superficies.size()) - 1;
        for (int k = 1; k <= n; ++k) {
            todas.push_back(k);
        }
        if (todas.empty()) {
            return "the study has no saved failure surface";
        }
        OpcionesTablasSF op;
        op.prog = prog;
        op.ingles = ol.ingles;
        op.epsilon = ol.epsilon;
        op.metodo = MetodoLote(ol, prog);
        // The name is asked for only here, after the study is known to have saved surfaces.
        op.usuario = usuario ? usuario() : QString();
        const QString archivo = QString::fromStdString(ol.archivo);
        const int punto = archivo.lastIndexOf(QLatin1Char('.'));
        // The extension is dropped only when the last dot lies after the last slash: "a/b.tal"
        // gives "a/b", but "d.v/estudio" stays whole.
        op.rutaEstudio = punto > archivo.lastIndexOf(QLatin1Char('/')) ? archivo.left(punto) : archivo;
        op.fuenteTitulo = QString::fromStdString(pref.fuenteNombre);
        op.parametros.margenIzquierdo = CentimetrosATwips(pref.margenes[0]);
        op.parametros.margenDerecho = CentimetrosATwips(pref.margenes[1]);
        op.parametros.margenSuperior = CentimetrosATwips(pref.margenes[2]);
        op.parametros.margenInferior = CentimetrosATwips(pref.margenes[3]);
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(QString::fromStdString(ol.imprimirTabla));
        // Written through a pipe into the file writer: a failed job leaves the old file.
        int impresas = 0;
        // Set when the job actually runs, since ImprimirConSalida can return before calling it,
        // e.g. when there is no file name.
        bool impreso = false;
        const std::string motivo = ImprimirConSalida(impresora, [&](QPrinter& imp) {
            impreso = true;
            QPainter p;
            if (!p.begin(&imp)) {
                return false;
            }
            impresas = ImprimirTablasSF(p, imp, e, op, todas);
            // A job without a table is not written.
            return p.end() && impresas > 0;
        });
        // A job that ran but printed no table returned false, so the file was not written. This
        // reason is given instead of the generic write failure.
        if (impreso && impresas == 0) {
            return "no saved surface has a calculation table";
        }
        if (!motivo.empty()) {
            return "cannot write the file (" + motivo + ")";
        }
        return {};
    };
}

}  // namespace talud::gui
