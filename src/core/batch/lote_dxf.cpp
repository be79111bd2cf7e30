// Batch DXF import: arguments, roles of the layers, and the study written from the drawing.
#include "batch/lote_dxf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>

#include "batch/argumentos.h"
#include "batch/lote.h"
#include "model/archivo.h"
#include "model/complemento.h"

namespace talud {

namespace {

// Parses the whole string as one number with std::from_chars. It fails on an empty string, on
// trailing text ("1.5x" stops before the end, so r.ptr != fin), on a leading '+' or whitespace,
// which from_chars does not take, and on inf or nan, which std::isfinite rejects.
bool numero(const std::string& s, double& v) {
    const char* fin = s.data() + s.size();
    const auto r = std::from_chars(s.data(), fin, v);
    return !s.empty() && r.ec == std::errc() && r.ptr == fin && std::isfinite(v);
}

// The seconds of --time-limit, as the other batch commands take them.
bool LimiteTiempoValido(const std::string& v, double& segundos) {
    // The accepted range is (0, 1e9] seconds, so "0" and "-3" fail and "2.5" passes.
    return numero(v, segundos) && segundos > 0.0 && segundos <= 1e9;
}

// Metres per unit of the names --units takes; 0 for another name.
double unidadPorNombre(const std::string& u) {
    // A return of 0.0 marks an unknown name; ImportarDxfLote tests for exactly that value to
    // reject --units.
    if (u == "m") {
        return 1.0;
    }
    if (u == "cm") {
        return 0.01;
    }
    if (u == "mm") {
        return 0.001;
    }
    if (u == "ft") {
        return 0.3048;
    }
    if (u == "in") {
        return 0.0254;
    }
    return 0.0;
}

// The returned words are the role words --layers accepts, so the --summary lines read like the
// list that was given. Ignorar breaks out of the switch and, like any value outside the cases,
// yields "ignore".
const char* nombreRol(RolCapa r) {
    switch (r) {
    case RolCapa::Superficie:
        return "ground";
    case RolCapa::Freatico:
        return "water";
    case RolCapa::Interface:
        return "interface";
    case RolCapa::Falla:
        return "polyline";
    case RolCapa::Ignorar:
        break;
    }
    return "ignore";
}

} // namespace

// Matches only an argument equal to "--import-dxf", not a prefix of one.
bool PideImportarDxf(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--import-dxf") != args.end();
}

// Looks at each "--time-limit" that has a following argument and returns the first valid value. An
// invalid value is passed over, so "--time-limit x --time-limit 5" gives 5.
double LimiteTiempoImportacion(const std::vector<std::string>& args) {
    double segundos = 0.0;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--time-limit" && LimiteTiempoValido(args[i + 1], segundos)) {
            return segundos;
        }
    }
    return 0.0;
}

// Splits on commas with no trimming. Because the loop runs while i <= size, an empty list or a
// trailing comma produces an empty pair, and that pair fails the '=' check. Example:
// "ground=G,interface:clay=L2,interface=L3" gives G as ground, L2 as interface "clay" and L3 as
// interface "L3".
bool LeerRolesCapas(const std::string& lista, Programa prog, std::vector<AsignacionCapa>& roles,
                    std::string& error) {
    roles.clear();
    std::size_t i = 0;
    while (i <= lista.size()) {
        std::size_t f = lista.find(',', i);
        if (f == std::string::npos) {
            f = lista.size();
        }
        const std::string par = lista.substr(i, f - i);
        i = f + 1;
        const std::size_t igual = par.find('=');
        // Rejects a pair with no '=', with an empty role ("=L") or with an empty layer
        // ("ground=").
        if (igual == std::string::npos || igual == 0 || igual + 1 == par.size()) {
            error = "--layers expects ROLE=LAYER,... not \"" + par + "\"";
            return false;
        }
        const std::string rol = par.substr(0, igual);
        // The layer is everything after the first '=', so "ground=a=b" names the layer "a=b".
        // Ignorar is only a default that each branch below replaces or refuses.
        AsignacionCapa a{par.substr(igual + 1), RolCapa::Ignorar, ""};
        // The role splits at its first ':'. Ground, water and ignore must have no ':' at all,
        // while interface and polyline may have an empty name after it.
        const std::size_t dos = rol.find(':');
        const std::string clase = rol.substr(0, dos);
        const std::string nombre = dos == std::string::npos ? "" : rol.substr(dos + 1);
        if (clase == "ground" && dos == std::string::npos) {
            a.rol = RolCapa::Superficie;
        } else if (clase == "water" && dos == std::string::npos) {
            a.rol = RolCapa::Freatico;
        } else if (clase == "interface") {
            a.rol = RolCapa::Interface;
            // "interface=L3" or "interface:=L3" falls back to the layer's own name for the
            // interface.
            a.nombre = nombre.empty() ? a.capa : nombre;
        } else if (clase == "polyline") {
            // This check runs before any other polyline handling, so bishop fails here even when
            // the rest of the list is valid.
            if (prog != Programa::Janbu) {
                error = "--layers: polyline failure surfaces are janbu's; bishop takes ground, "
                        "water and interface:NAME";
                return false;
            }
            a.rol = RolCapa::Falla;
            a.nombre = nombre;
        } else if (clase == "ignore" && dos == std::string::npos) {
            a.rol = RolCapa::Ignorar;
        } else {
            error = "--layers: unknown role \"" + rol + "\" (ground, water, interface:NAME" +
                    std::string(prog == Programa::Janbu ? ", polyline:NAME" : "") + ")";
            return false;
        }
        // A layer may appear only once, even under the same role; the first repeat ends the parse.
        if (std::any_of(roles.begin(), roles.end(),
                        [&](const AsignacionCapa& o) { return o.capa == a.capa; })) {
            error = "--layers: layer \"" + a.capa + "\" is given two roles";
            return false;
        }
        roles.push_back(std::move(a));
        // Leaves the loop once the last pair (the one with no comma after it) is stored; without
        // this the i <= size condition would parse a phantom empty pair.
        if (f == lista.size()) {
            break;
        }
    }
    return true;
}

int ImportarDxfLote(const std::vector<std::string>& args, Programa prog, std::ostream& out,
                    std::ostream& err) {
    const char* programa = prog == Programa::Bishop ? "bishop" : "janbu";
    std::string entrada;
    std::string capas;
    std::string guardar;
    std::string sobre;
    std::string unidades;
    OpcionesImportacionDxf op;
    bool capasDadas = false;
    bool resumen = false;
    std::string error;
    // The loop stops at the first error, so only the first bad argument is reported.
    for (std::size_t i = 0; i < args.size() && error.empty(); ++i) {
        const std::string& a = args[i];
        // Reads the option's value through ValorOpcion, which takes the loop index and reports
        // into error.
        auto valor = [&](std::string& v) { return ValorOpcion(args, i, v, error); };
        std::string v;
        if (a == "--batch") {
            continue;
        }
        if (a == "--import-dxf") {
            valor(entrada);
        } else if (a == "--layers") {
            // capasDadas is set from whether the value was read, so a --layers with no value
            // leaves the roles to SugerirRoles only if no error stops the run.
            capasDadas = valor(capas);
        } else if (a == "--save") {
            valor(guardar);
        } else if (a == "--into") {
            valor(sobre);
        } else if (a == "--units") {
            // Unknown unit names are rejected here, so that after parsing a non-empty unidades
            // always maps to a positive factor.
            if (valor(unidades) && unidadPorNombre(unidades) == 0.0) {
                error = "--units expects m, cm, mm, ft or in, not " + unidades;
            }
        } else if (a == "--offset") {
            if (valor(v)) {
                // Splits at the first comma: "1.5,-2" gives dx 1.5 and dy -2, while "1,2,3" fails
                // because "2,3" is not one number.
                const std::size_t c = v.find(',');
                if (c == std::string::npos || !numero(v.substr(0, c), op.dx) ||
                    !numero(v.substr(c + 1), op.dy)) {
                    error = "--offset expects DX,DY in metres, not " + v;
                }
            }
        } else if (a == "--tolerance") {
            // !(x > 0.0) is used instead of x <= 0.0 so that a NaN would also fail, though numero
            // already refuses non-finite values.
            if (valor(v) &&
                (!numero(v, op.tolerancia) || !(op.tolerancia > 0.0) || op.tolerancia > 10.0)) {
                error = "--tolerance expects metres greater than 0 and at most 10, not " + v;
            }
        } else if (a == "--simplify") {
            op.simplificar = true;
        } else if (a == "--time-limit") {
            // Kept by the caller, which stops the run when it is reached.
            double segundos = 0.0;
            if (valor(v) && !LimiteTiempoValido(v, segundos)) {
                error = "--time-limit expects a number of seconds greater than zero, not " + v;
            }
        } else if (a == "--summary") {
            resumen = true;
        } else if (a == "--lang") {
            if (valor(v)) {
                if (v != "en" && v != "es") {
                    error = "--lang expects en or es, not " + v;
                }
                // Any value other than "en" clears op.ingles, and an invalid value also sets the
                // error.
                op.ingles = v == "en";
            }
        } else {
            // Every argument not recognised above ends the run, including a stray positional file
            // name.
            error = "--import-dxf cannot be combined with " + a;
        }
    }
    // A missing --save is reported only when nothing earlier failed, so the first error message
    // stays the one shown.
    if (error.empty() && guardar.empty()) {
        error = "--import-dxf needs --save OUT.KSL";
    }
    std::vector<AsignacionCapa> roles;
    // The roles are parsed only after the loop, once prog is fixed. The bool result is ignored
    // because the error string alone decides what happens next.
    if (error.empty() && capasDadas) {
        LeerRolesCapas(capas, prog, roles, error);
    }
    // Every argument problem exits with 2 and the usage text; the polyline role is listed only for
    // janbu.
    if (!error.empty()) {
        err << programa << ": " << error << "\n"
            << "usage: " << programa
            << " --batch --import-dxf IN.DXF [--layers ROLE=LAYER,...] [--units m|cm|mm|ft|in] "
               "[--offset DX,DY]"
               " [--tolerance T] [--simplify] [--into STUDY.KSL] --save OUT.KSL [--summary] "
               "[--lang en|es] [--time-limit S]\n"
            << "       roles: ground, water, interface:NAME"
            << (prog == Programa::Janbu ? ", polyline[:NAME]" : "") << ", ignore\n";
        return 2;
    }
    DibujoDxf d;
    if (!LeerDxf(entrada, d, error, op.ingles)) {
        err << programa << ": " << error << "\n";
        return 1;
    }
    // Units are chosen in this order: --units (--units ft gives 0.3048 whatever the drawing says),
    // then a known unit code in the drawing, then for code 0 the default in op. A nonzero code
    // that MetrosPorUnidadDxf does not know stops the run.
    if (!unidades.empty()) {
        op.metrosPorUnidad = unidadPorNombre(unidades);
    } else if (MetrosPorUnidadDxf(d.unidades) > 0.0) {
        op.metrosPorUnidad = MetrosPorUnidadDxf(d.unidades);
    } else if (d.unidades != 0) {
        err << programa << ": " << entrada << ": the drawing's unit (code " << d.unidades
            << ") is not a length this import knows; give --units\n";
        return 1;
    }
    // Without --layers, SugerirRoles chooses the roles, and --summary later prints those suggested
    // roles.
    if (!capasDadas) {
        roles = SugerirRoles(d, prog);
    }
    Estudio e;
    // The study is reset first; with --into, LeerEstudio then fills it from that file.
    e.Reiniciar(op.ingles);
    std::vector<std::string> avisosEstudio; // about the study the lines go into
    if (!sobre.empty()) {
        const ResultadoArchivo leido = LeerEstudio(sobre, e, op.ingles);
        if (!leido.ok) {
            err << programa << ": " << sobre << ": " << leido.mensaje << "\n";
            return 1;
        }
        // Its companion file travels with it; a damaged one is left as it is (the study is
        // written without it).
        if (ResultadoArchivo c = LeerComplemento(sobre, e.aleatorias, op.ingles); !c.ok) {
            // Newlines are flattened so that the warning prints as one line among the others.
            std::replace(c.mensaje.begin(), c.mensaje.end(), '\n', ' ');
            avisosEstudio.push_back("warning: " + c.mensaje);
        }
    }
    SeccionImportada s;
    // Builds the section from the drawing before anything is written, so a refused drawing leaves
    // no output file.
    if (!ArmarSeccion(d, roles, op, s, error)) {
        err << programa << ": " << entrada << ": " << error << "\n";
        return 1;
    }
    std::vector<std::string> descartados;
    // The third argument tells AplicarSeccion whether it is replacing the lines of an existing
    // study. Each dropped item comes back as a warning prefixed with the --into path.
    AplicarSeccion(e, s, !sobre.empty(), op.ingles, &descartados);
    for (const std::string& a : descartados) {
        avisosEstudio.push_back(sobre + ": warning: " + a);
    }
    // Warnings are printed only after the save succeeds, so a failed write shows just its one
    // error line.
    const ResultadoArchivo grabado = GrabarEstudio(guardar, e, op.ingles);
    if (!grabado.ok) {
        err << programa << ": " << guardar << ": " << grabado.mensaje << "\n";
        return 1;
    }
    // Drawing warnings come first, then warnings about the --into study.
    for (const std::string& aviso : s.avisos) {
        err << programa << ": " << entrada << ": " << aviso << "\n";
    }
    for (const std::string& aviso : avisosEstudio) {
        err << programa << ": " << aviso << "\n";
    }
    if (resumen) {
        out << "file: " << guardar << "\n";
        for (const AsignacionCapa& a : roles) {
            out << "layer " << a.capa << ": " << nombreRol(a.rol);
            if (!a.nombre.empty()) {
                out << " " << a.nombre;
            }
            out << "\n";
        }
        // Roles are listed in the order they were given or suggested, and then the study summary
        // follows.
        EscribirResumen(out, e, "KASTRIL3.3");
    }
    return 0;
}

} // namespace talud
