// The factor of safety of the current failure surface, for the window and the picture export.
#include "shell/calculo.h"

#include <cmath>

#include "analysis/bishop.h"
#include "analysis/janbu.h"
#include "geometry/geometria.h"

namespace talud::gui {

CalculoFS CalcularFS(Estudio& e, Programa prog, const OpcionesCalculo& op) {
    CalculoFS c;
    if (prog == Programa::Bishop) {
        const ResultadoBishop r = CalcularFSBishop(e, op);
        c.estado = r.estado;
        c.mensaje = r.mensaje;
        c.nombre = r.nombre;
        c.F = r.F;
        c.iteraciones = r.iteraciones;
        c.dibujo.circular = true;
        c.dibujo.xc = e.circulo.Xc;
        c.dibujo.yc = e.circulo.Yc;
        c.dibujo.radio = std::sqrt(RadioCuadrado(e));
        c.dibujo.secciones = r.corte.secciones;
        for (const DovelaBishop& d : r.corte.dovelas) {
            c.dibujo.dovelas.push_back({d.numero, d.xl, d.xr, d.gl, d.gr, d.bl, d.br});
        }
    } else {
        const ResultadoJanbu r = CalcularFSJanbu(e, op);
        c.estado = r.estado;
        c.mensaje = r.mensaje;
        c.nombre = r.nombre;
        c.F = r.F;
        c.iteraciones = r.contador;
        c.dibujo.circular = false;
        c.dibujo.secciones = r.secciones;
        for (const DovelaJanbu& d : r.dovelas) {
            c.dibujo.dovelas.push_back({d.numero, d.xl, d.xr, d.gl, d.gr, d.bl, d.br});
        }
    }
    return c;
}

}  // namespace talud::gui
