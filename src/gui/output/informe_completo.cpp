// The full report: laid out page by page in device units first (so that every page knows the
// number of pages), then painted with the document control at the head and foot of each page.
#include "output/informe_completo.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "analysis/dovelas.h"
#include "analysis/janbu.h"
#include "analysis/metodos.h"
#include "analysis/tabla.h"
#include "canvas/escena.h"
#include "geometry/geometria.h"
#include "shell/acerca.h"
#include "shell/textos.h"

namespace talud::gui {

double EscalaNormalizada(double ancho, double alto, double cajaAncho, double cajaAlto) {
    if (!(ancho > 0.0) || !(alto > 0.0) || !(cajaAncho > 0.0) || !(cajaAlto > 0.0)) {
        return 0.0;
    }
    // 1 m on paper at 1:S is 100 / S cm.
    const double minima = std::max(ancho * 100.0 / cajaAncho, alto * 100.0 / cajaAlto);
    for (double potencia = 10.0; potencia < 1e12; potencia *= 10.0) {
        for (const double m : {1.0, 2.0, 2.5, 5.0}) {
            if (m * potencia >= minima * (1.0 - 1e-9)) {
                return m * potencia;
            }
        }
    }
    return 0.0;
}

namespace {

using Trazo = std::function<void(QPainter&)>;

// A column of a table: heading, unit (its second heading line) and alignment.
struct Columna {
    QString titulo;
    QString unidad;
    bool derecha = true;
};

QString N2(double v) { return FormatoNumero(v); }

QString Punto2(double x, double y) {
    return QLatin1Char('(') + N2(x) + QStringLiteral(", ") + N2(y) + QLatin1Char(')');
}

// The report's pages as lists of painting steps, in device pixels of the printer.
class Documento {
public:
    Documento(QPrinter& imp, const ContextoImpresion& ctx) : m_imp(imp), m_ctx(ctx) {
        m_dpcm = imp.resolution() / 2.54;
        const QRectF papel = imp.paperRect(QPrinter::DevicePixel);
        const QPageLayout capa = imp.pageLayout();
        const QMarginsF minimos = capa.minimumMargins();
        const auto& m = ctx.pref.margenes;
        // The printable area: the settings' margins, at least the printer's and 1 cm.
        const double izq = std::max({static_cast<double>(m[0]), ACentimetros(minimos.left(), capa.units()), 1.0});
        const double der = std::max({static_cast<double>(m[1]), ACentimetros(minimos.right(), capa.units()), 1.0});
        const double sup = std::max({static_cast<double>(m[2]), ACentimetros(minimos.top(), capa.units()), 1.0});
        const double inf = std::max({static_cast<double>(m[3]), ACentimetros(minimos.bottom(), capa.units()), 1.0});
        m_util = QRectF(izq * m_dpcm, sup * m_dpcm, papel.width() - (izq + der) * m_dpcm,
                        papel.height() - (sup + inf) * m_dpcm);
        const QString familia = Q(ctx.pref.fuenteNombre).isEmpty() ? QStringLiteral("Arial")
                                                                    : Q(ctx.pref.fuenteNombre);
        normal = QFont(familia, 9);
        negrita = normal;
        negrita.setBold(true);
        titulo = QFont(familia, 11);
        titulo.setBold(true);
        control = QFont(familia, 8);
        const double lc = alto(control);
        // Three lines of document control and a rule at the head, a rule and a line at the foot.
        m_area = m_util.adjusted(0.0, 3.6 * lc, 0.0, -1.8 * lc);
    }

    [[nodiscard]] double alto(const QFont& f) const { return QFontMetricsF(f, &m_imp).height(); }
    [[nodiscard]] double ancho(const QFont& f, const QString& t) const {
        return QFontMetricsF(f, &m_imp).horizontalAdvance(t);
    }
    [[nodiscard]] double cm(double v) const { return v * m_dpcm; }
    [[nodiscard]] const QRectF& area() const { return m_area; }
    [[nodiscard]] double y() const { return m_y; }
    void bajar(double h) { m_y += h; }
    [[nodiscard]] bool ingles() const { return m_ctx.ingles; }
    [[nodiscard]] QString tx(const char* es, const char* en) const { return Tx(m_ctx.ingles, es, en); }

    void nuevaPagina() {
        m_paginas.emplace_back();
        m_y = m_area.top();
    }
    // Room for `h` on the current page, else a new page.
    void reservar(double h) {
        if (m_paginas.empty() || m_y + h > m_area.bottom() + 0.5) {
            nuevaPagina();
        }
    }
    void agregar(Trazo t) {
        if (m_paginas.empty()) {
            nuevaPagina();
        }
        m_paginas.back().push_back(std::move(t));
    }

    // A line of text at `x` from the area's left, the text cut where it would leave the area.
    void escribir(const QString& t, const QFont& f, double x = 0.0) {
        const double h = alto(f);
        reservar(h);
        const QRectF r(m_area.left() + x, m_y, m_area.width() - x, h);
        const QString texto = QFontMetricsF(f, &m_imp).elidedText(t, Qt::ElideRight, r.width());
        agregar([r, texto, f](QPainter& p) {
            p.setFont(f);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, texto);
        });
        m_y += h;
    }

    // A paragraph wrapped at word boundaries to the area's width.
    void parrafo(const QString& t, const QFont& f, double sangria = 0.0) {
        const QFontMetricsF fm(f, &m_imp);
        const double w = m_area.width() - sangria;
        QString linea;
        for (const QString& palabra : t.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString prueba = linea.isEmpty() ? palabra : linea + QLatin1Char(' ') + palabra;
            if (!linea.isEmpty() && fm.horizontalAdvance(prueba) > w) {
                escribir(linea, f, sangria);
                linea = palabra;
            } else {
                linea = prueba;
            }
        }
        if (!linea.isEmpty()) {
            escribir(linea, f, sangria);
        }
    }

    // A section heading, kept with at least three lines after it.
    void seccion(const QString& t) {
        const double h = alto(titulo);
        reservar(1.6 * h + 3.0 * alto(normal));
        if (m_y > m_area.top()) {
            m_y += 0.6 * h;
        }
        escribir(t, titulo);
        m_y += 0.2 * h;
    }
    void subtitulo(const QString& t) {
        const double h = alto(negrita);
        reservar(1.4 * h + 3.0 * alto(normal));
        if (m_y > m_area.top()) {
            m_y += 0.4 * h;
        }
        escribir(t, negrita);
    }

    // A table with a two-line heading (names and units) repeated on every page it runs onto. The
    // font is made smaller until the table fits the width.
    void tabla(const std::vector<Columna>& cols, const std::vector<QStringList>& filas) {
        if (cols.empty()) {
            return;
        }
        QFont f = normal;
        QFont fc = negrita;
        std::vector<double> anchos(cols.size());
        const double holgura = cm(0.35);
        for (int tam = normal.pointSize(); tam >= 5; --tam) {
            f.setPointSize(tam);
            fc.setPointSize(tam);
            const QFontMetricsF fm(f, &m_imp);
            const QFontMetricsF fmc(fc, &m_imp);
            double total = 0.0;
            for (std::size_t c = 0; c < cols.size(); ++c) {
                double w = std::max(fmc.horizontalAdvance(cols[c].titulo), fm.horizontalAdvance(cols[c].unidad));
                for (const QStringList& fila : filas) {
                    if (static_cast<int>(c) < fila.size()) {
                        w = std::max(w, fm.horizontalAdvance(fila[static_cast<int>(c)]));
                    }
                }
                anchos[c] = w + holgura;
                total += anchos[c];
            }
            if (total <= m_area.width()) {
                break;
            }
        }
        const double h = alto(f);
        const bool conUnidades = std::any_of(cols.begin(), cols.end(),
                                             [](const Columna& c) { return !c.unidad.isEmpty(); });
        const double hCab = (conUnidades ? 2.0 : 1.0) * h + cm(0.1);
        auto regla = [this](double y) {
            const double x0 = m_area.left();
            const double x1 = m_area.right();
            const double grosor = std::max(1.0, cm(0.01));
            agregar([x0, x1, y, grosor](QPainter& p) {
                p.setPen(QPen(Qt::black, grosor));
                p.drawLine(QPointF(x0, y), QPointF(x1, y));
            });
        };
        auto celdas = [&](const QStringList& textos, const QFont& fuente, double y) {
            double x = m_area.left();
            std::vector<std::pair<QRectF, QString>> cajas;
            std::vector<bool> derecha;
            for (std::size_t c = 0; c < cols.size(); ++c) {
                const QString t = static_cast<int>(c) < textos.size() ? textos[static_cast<int>(c)] : QString();
                cajas.emplace_back(QRectF(x + holgura / 2.0, y, anchos[c] - holgura, h), t);
                derecha.push_back(cols[c].derecha);
                x += anchos[c];
            }
            agregar([cajas, derecha, fuente](QPainter& p) {
                p.setFont(fuente);
                p.setPen(Qt::black);
                for (std::size_t k = 0; k < cajas.size(); ++k) {
                    p.drawText(cajas[k].first,
                               (derecha[k] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                               cajas[k].second);
                }
            });
        };
        auto cabecera = [&]() {
            reservar(hCab + 2.0 * h);
            regla(m_y);
            QStringList t;
            QStringList u;
            for (const Columna& c : cols) {
                t << c.titulo;
                u << c.unidad;
            }
            celdas(t, fc, m_y + cm(0.05));
            if (conUnidades) {
                celdas(u, f, m_y + cm(0.05) + h);
            }
            m_y += hCab;
            regla(m_y);
        };
        cabecera();
        for (const QStringList& fila : filas) {
            if (m_y + h > m_area.bottom() + 0.5) {
                nuevaPagina();
                cabecera();
            }
            celdas(fila, f, m_y);
            m_y += h;
        }
        regla(m_y);
        m_y += 0.5 * h;
    }

    // The points of a line as a table of three groups of (No., X, Y) side by side.
    void puntos(const Polilinea& l) {
        const int n = l.n();
        const int grupos = n > 8 ? 3 : 1;
        const int filas = (n + grupos - 1) / grupos;
        std::vector<Columna> cols;
        for (int g = 0; g < grupos; ++g) {
            cols.push_back({tx("Punto", "Point"), QString()});
            cols.push_back({QStringLiteral("X"), QStringLiteral("[m]")});
            cols.push_back({QStringLiteral("Y"), QStringLiteral("[m]")});
        }
        std::vector<QStringList> t;
        for (int i = 0; i < filas; ++i) {
            QStringList f;
            for (int g = 0; g < grupos; ++g) {
                const int k = g * filas + i;
                if (k < n) {
                    const Punto& q = l.p[static_cast<std::size_t>(k)];
                    f << QString::number(k + 1) << N2(q.X) << N2(q.Y);
                }
            }
            t.push_back(f);
        }
        tabla(cols, t);
    }

    // Paints every page with its head and foot.
    void pintar(QPainter& p, const QString& cabIzq, const QString& cabDer, const QString& estudio,
                const QString& usuario, const QString& metodo) {
        const int total = static_cast<int>(m_paginas.size());
        const QFontMetricsF fm(control, &m_imp);
        const double lc = fm.height();
        const QFont controlNegrita = [this] {
            QFont f = control;
            f.setBold(true);
            return f;
        }();
        const double grosor = std::max(1.0, cm(0.01));
        for (int i = 0; i < total; ++i) {
            if (i > 0) {
                m_imp.newPage();
            }
            p.setPen(Qt::black);
            const double x0 = m_util.left();
            const double w = m_util.width();
            double y = m_util.top();
            auto fila = [&](const QString& izq, const QString& der, const QFont& fi) {
                const double wd = fm.horizontalAdvance(der);
                const double wi = w - wd - cm(0.5);
                p.setFont(fi);
                p.drawText(QRectF(x0, y, wi, lc), Qt::AlignLeft | Qt::AlignVCenter,
                           QFontMetricsF(fi, &m_imp).elidedText(izq, Qt::ElideMiddle, wi));
                p.setFont(control);
                p.drawText(QRectF(x0 + w - wd, y, wd, lc), Qt::AlignRight | Qt::AlignVCenter, der);
                y += lc;
            };
            fila(cabIzq, cabDer, controlNegrita);
            fila(estudio, usuario, control);
            const QString pagina =
                m_ctx.ingles ? QStringLiteral("Page %1 of %2").arg(i + 1).arg(total)
                             : QStringLiteral("Página %1 de %2").arg(i + 1).arg(total);
            fila(metodo, QString(), control);
            p.setPen(QPen(Qt::black, grosor));
            p.drawLine(QPointF(x0, y + 0.3 * lc), QPointF(x0 + w, y + 0.3 * lc));
            const double yPie = m_util.bottom() - lc;
            p.drawLine(QPointF(x0, yPie - 0.3 * lc), QPointF(x0 + w, yPie - 0.3 * lc));
            y = yPie;
            fila(Q(titulo0), pagina, control);
            for (const Trazo& t : m_paginas[static_cast<std::size_t>(i)]) {
                p.save();
                t(p);
                p.restore();
            }
        }
    }

    QFont normal, negrita, titulo, control;
    std::string titulo0;  // the study's first title, at the foot of every page

private:
    QPrinter& m_imp;
    const ContextoImpresion& m_ctx;
    double m_dpcm = 1.0;
    QRectF m_util;  // printable area
    QRectF m_area;  // the part of it between the head and the foot
    double m_y = 0.0;
    std::vector<std::vector<Trazo>> m_paginas;
};

// One saved surface computed for the report.
struct Superficie {
    int numero = 0;
    Estudio estudio;  // the study with this surface as the current one (for the drawing)
    ResultadoMetodo r;
    double radio = 0.0;
    bool valido = false;  // a factor that is a factor: converged, finite and positive
};

QString TextoEstado(Estado e, bool ingles) {
    switch (e) {
    case Estado::Convergido:
        return Tx(ingles, "convergido", "converged");
    case Estado::NoConvergente:
        return Tx(ingles, "no convergente", "not convergent");
    case Estado::SuperficieInvalida:
        return Tx(ingles, "superficie no válida", "invalid surface");
    case Estado::FaltanDatos:
        return Tx(ingles, "faltan datos", "missing data");
    case Estado::Cancelado:
        return Tx(ingles, "cancelado", "cancelled");
    case Estado::NoAdmisible:
        return Tx(ingles, "sin solución admisible", "no admissible solution");
    }
    return {};
}

// Which equilibrium the method satisfies, its interslice assumption and its moment point.
QString TextoMetodo(Metodo m, Programa prog, bool ingles) {
    switch (m) {
    case Metodo::Propio:
        if (prog == Programa::Bishop) {
            return Tx(ingles,
                      "Bishop simplificado: satisface el equilibrio de momentos de la masa deslizante y el "
                      "equilibrio de fuerzas verticales de cada dovela; no satisface el de fuerzas "
                      "horizontales. Supone horizontales las fuerzas entre dovelas (sin fuerza cortante "
                      "entre ellas). Los momentos se toman respecto del centro del círculo.",
                      "Simplified Bishop: satisfies moment equilibrium of the sliding mass and vertical "
                      "force equilibrium of each slice, but not horizontal force equilibrium. The "
                      "interslice forces are taken as horizontal (no interslice shear). Moments are "
                      "taken about the centre of the circle.");
        }
        return Tx(ingles,
                  "Janbu generalizado: satisface el equilibrio de fuerzas horizontales y verticales de "
                  "cada dovela y el de momentos de cada dovela a través de la línea de empuje. Supone la "
                  "línea de empuje de las fuerzas entre dovelas a un tercio de la altura de la dovela "
                  "sobre su base. No usa un punto de momentos global; cada factor se comprueba contra el "
                  "de equilibrio completo (Spencer, o Morgenstern-Price) sobre las mismas dovelas.",
                  "Generalised Janbu: satisfies horizontal and vertical force equilibrium of each slice "
                  "and the moment equilibrium of each slice through the line of thrust. The line of "
                  "thrust of the interslice forces is taken at one third of the slice height above its "
                  "base. No global moment point is used; each factor is checked against complete "
                  "equilibrium (Spencer, else Morgenstern-Price) on the same slices.");
    case Metodo::Ordinario:
        return Tx(ingles,
                  "Método ordinario: satisface sólo el equilibrio de momentos de la masa deslizante; no "
                  "satisface el equilibrio de fuerzas. Ignora las fuerzas entre dovelas: la normal en la "
                  "base es la componente del peso normal a ella. Los momentos se toman respecto del punto "
                  "de momentos que se da con cada superficie.",
                  "Ordinary method: satisfies moment equilibrium of the sliding mass only, not force "
                  "equilibrium. Interslice forces are ignored: the base normal force is the component of "
                  "the weight normal to the base. Moments are taken about the moment point given with "
                  "each surface.");
    case Metodo::Spencer:
        return Tx(ingles,
                  "Spencer: satisface el equilibrio de fuerzas (horizontal y vertical) y el de momentos. "
                  "Supone la misma inclinación para todas las fuerzas entre dovelas (X = λ E). Los "
                  "momentos se toman respecto del punto de momentos que se da con cada superficie.",
                  "Spencer: satisfies force equilibrium (horizontal and vertical) and moment equilibrium. "
                  "All interslice forces are taken with the same inclination (X = λ E). Moments are "
                  "taken about the moment point given with each surface.");
    case Metodo::MorgensternPrice:
        return Tx(ingles,
                  "Morgenstern-Price: satisface el equilibrio de fuerzas y el de momentos. Supone "
                  "X = λ f(x) E con f(x) = sen(π (x − xA) / (xB − xA)) entre la entrada xA y la salida xB "
                  "de la superficie. Los momentos se toman respecto del punto de momentos que se da con "
                  "cada superficie.",
                  "Morgenstern-Price: satisfies force and moment equilibrium. The interslice forces "
                  "follow X = λ f(x) E with f(x) = sin(π (x − xA) / (xB − xA)) between the entry xA and "
                  "the exit xB of the surface. Moments are taken about the moment point given with each "
                  "surface.");
    }
    return {};
}

class InformeCompleto {
public:
    InformeCompleto(QPrinter& imp, Estudio& e, const ContextoImpresion& ctx, const MapaFS* mapa)
        : m_imp(imp), m_e(e), m_ctx(ctx), m_prog(ctx.prog), m_mapa(mapa), m_d(imp, ctx) {
        m_d.titulo0 = e.titulos[0];
    }

    void calcular(const std::vector<int>& sfs) {
        SuperficieGuardada guardada(m_e, m_prog);
        OpcionesCalculo op;
        op.epsilon = m_ctx.pref.epsilon > 0.0F ? m_ctx.pref.epsilon : 0.01;
        op.maxIteraciones = m_ctx.maxIteraciones;
        op.modoTabla = true;  // janbu keeps its last iteration: the interslice forces
        for (const int n : sfs) {
            if (!guardada.elegir(n)) {
                continue;
            }
            Superficie s;
            s.numero = n;
            s.r = CalcularFSMetodo(m_e, m_prog, m_ctx.metodo, op);
            s.valido = s.r.estado == Estado::Convergido && std::isfinite(s.r.F) && s.r.F > 0.0F &&
                       s.r.mensaje != Mensaje::FactorNoPositivo;
            if (m_prog == Programa::Bishop) {
                static_cast<void>(ArcoFalla(m_e));
                s.radio = std::sqrt(RadioCuadrado(m_e));
            }
            s.estudio = m_e;
            m_sup.push_back(std::move(s));
        }
    }

    void componer() {
        datos();
        metodo();
        resultados();
        dibujo();
        if (m_mapa != nullptr && !m_mapa->vacio()) {
            mapa();
        }
    }

    void pintar(QPainter& p) {
        const bool ing = m_ctx.ingles;
        const QString programa = m_prog == Programa::Janbu ? QStringLiteral("janbu") : QStringLiteral("bishop");
        const QString cabIzq = programa + QLatin1Char(' ') + VersionPrograma() + QStringLiteral(" — ") +
                               Tx(ing, "Informe completo", "Full report");
        const QString fecha = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        QString archivo = m_ctx.archivo;
        if (archivo.isEmpty()) {
            archivo = m_ctx.ruta.isEmpty() ? Tx(ing, "(sin nombre)", "(untitled)") : m_ctx.ruta + QStringLiteral(".KSL");
        }
        m_d.pintar(p, cabIzq, fecha, Tx(ing, "Estudio: ", "Study: ") + archivo,
                   Tx(ing, "Usuario: ", "User: ") + m_ctx.usuario.trimmed(),
                   Tx(ing, "Método: ", "Method: ") + Q(NombreMetodo(m_ctx.metodo, m_prog, ing)));
    }

private:
    [[nodiscard]] QString tx(const char* es, const char* en) const { return m_d.tx(es, en); }

    void datos() {
        Documento& d = m_d;
        d.seccion(tx("1. DATOS DEL ESTUDIO", "1. INPUT DATA"));
        for (int i = 0; i < 3; ++i) {
            const QString t = Q(m_e.titulos[static_cast<std::size_t>(i)]).trimmed();
            d.escribir(tx("Título ", "Title ") + QString::number(i + 1) + QStringLiteral(": ") + t, d.normal);
        }
        const Ejes& ej = m_e.ejes;
        d.subtitulo(tx("Ejes y parámetros", "Axes and parameters"));
        d.escribir(tx("Eje X: desde ", "X axis: from ") + N2(ej.XStart) + tx(" m, longitud ", " m, length ") +
                       N2(ej.XLength) + tx(" m, marcas cada ", " m, marks every ") + N2(ej.XTick) + QStringLiteral(" m"),
                   d.normal);
        d.escribir(tx("Eje Y: desde ", "Y axis: from ") + N2(ej.YStart) + tx(" m, longitud ", " m, length ") +
                       N2(ej.YLength) + tx(" m, marcas cada ", " m, marks every ") + N2(ej.YTick) + QStringLiteral(" m"),
                   d.normal);
        d.escribir(tx("Coeficiente sísmico horizontal: ", "Horizontal seismic coefficient: ") +
                       FormatoGeneral(static_cast<double>(m_e.aceleracionHorizontal) / 100.0) +
                       QStringLiteral(" g (") + FormatoGeneral(m_e.aceleracionHorizontal) + QStringLiteral(" %)"),
                   d.normal);
        d.escribir(tx("Ancho de dovelas: ", "Slice width: ") + N2(m_e.anchoDovela) + QStringLiteral(" m"), d.normal);
        d.escribir(tx("Tolerancia de cierre de iteraciones: ", "Iteration closing tolerance: ") +
                       FormatoGeneral(m_ctx.pref.epsilon > 0.0F ? m_ctx.pref.epsilon : 0.01F),
                   d.normal);
        if (m_e.nivelEmbalse > 0.0F) {
            d.escribir(tx("Cota de embalse: ", "Reservoir level: ") + N2(m_e.nivelEmbalse) +
                           tx(" m; peso específico del fluido: ", " m; fluid unit weight: ") +
                           N2(m_e.pesoEspecificoFluido) + QStringLiteral(" T/m3"),
                       d.normal);
        } else {
            d.escribir(tx("Sin embalse", "No reservoir"), d.normal);
        }

        d.subtitulo(tx("Superficie del terreno (", "Ground surface (") + QString::number(m_e.superficie.n()) +
                    tx(" puntos)", " points)"));
        d.puntos(m_e.superficie);
        if (m_e.nivelFreatico.n() > 0) {
            d.subtitulo(tx("Nivel freático (", "Water table (") + QString::number(m_e.nivelFreatico.n()) +
                        tx(" puntos)", " points)"));
            d.puntos(m_e.nivelFreatico);
        } else {
            d.subtitulo(tx("Sin nivel freático", "No water table"));
        }
        for (std::size_t k = 0; k < m_e.interfaces.size(); ++k) {
            const InterfaceSuelo& in = m_e.interfaces[k];
            const QString suelo = k + 1 < m_e.suelos.size() ? Q(m_e.suelos[k + 1].Nombre) : QString();
            d.subtitulo(tx("Interfaz ", "Interface ") + QString::number(k + 1) + QStringLiteral(" ") + Q(in.Nombre) +
                        tx(" — suelo debajo: ", " — soil below: ") + suelo + QStringLiteral(" (") +
                        QString::number(in.linea.n()) + tx(" puntos)", " points)"));
            d.puntos(in.linea);
        }

        d.subtitulo(tx("Propiedades de los suelos", "Soil properties"));
        std::vector<QStringList> filas;
        for (std::size_t k = 0; k < m_e.suelos.size(); ++k) {
            const Suelo& s = m_e.suelos[k];
            const QString encima = k == 0 ? tx("terreno", "ground")
                                          : tx("Interfaz ", "Interface ") + Q(m_e.interfaces[k - 1].Nombre);
            filas.push_back({QString::number(k + 1), Q(s.Nombre), encima, N2(s.PesoEspecifico), N2(s.Cohesion),
                             N2(s.AnguloFriccion)});
        }
        d.tabla({{tx("No.", "No."), QString()},
                 {tx("Suelo", "Soil"), QString(), false},
                 {tx("Bajo", "Below"), QString(), false},
                 {QStringLiteral("γ"), QStringLiteral("[T/m3]")},
                 {QStringLiteral("c"), QStringLiteral("[T/m2]")},
                 {QStringLiteral("φ"), QStringLiteral("[°]")}},
                filas);

        d.subtitulo(tx("Cargas", "Loads"));
        if (m_e.cargasConcentradas.empty() && m_e.cargasDistribuidas.empty() && m_e.cargasHorizontales.empty()) {
            d.escribir(tx("Sin cargas", "No loads"), d.normal);
        }
        if (!m_e.cargasConcentradas.empty()) {
            d.escribir(tx("Cargas verticales concentradas", "Vertical point loads"), d.normal);
            filas.clear();
            int k = 0;
            for (const CargaConcentrada& c : m_e.cargasConcentradas) {
                filas.push_back({QString::number(++k), N2(c.X), N2(c.Y), N2(c.P)});
            }
            d.tabla({{tx("No.", "No."), QString()}, {QStringLiteral("X"), QStringLiteral("[m]")},
                     {QStringLiteral("Y"), QStringLiteral("[m]")}, {QStringLiteral("P"), QStringLiteral("[T]")}},
                    filas);
        }
        if (!m_e.cargasDistribuidas.empty()) {
            d.escribir(tx("Cargas distribuidas", "Strip loads"), d.normal);
            filas.clear();
            int k = 0;
            for (const CargaDistribuida& c : m_e.cargasDistribuidas) {
                filas.push_back({QString::number(++k), N2(c.X), N2(c.Y), N2(c.q), N2(c.Ancho)});
            }
            d.tabla({{tx("No.", "No."), QString()}, {QStringLiteral("X"), QStringLiteral("[m]")},
                     {QStringLiteral("Y"), QStringLiteral("[m]")}, {QStringLiteral("q"), QStringLiteral("[T/m]")},
                     {tx("Ancho", "Width"), QStringLiteral("[m]")}},
                    filas);
        }
        if (!m_e.cargasHorizontales.empty()) {
            d.escribir(tx("Cargas horizontales concentradas", "Horizontal point loads"), d.normal);
            filas.clear();
            int k = 0;
            for (const CargaHorizontal& c : m_e.cargasHorizontales) {
                filas.push_back({QString::number(++k), N2(c.X), N2(c.Y), N2(c.H)});
            }
            d.tabla({{tx("No.", "No."), QString()}, {QStringLiteral("X"), QStringLiteral("[m]")},
                     {QStringLiteral("Y"), QStringLiteral("[m]")}, {QStringLiteral("H"), QStringLiteral("[T]")}},
                    filas);
        }

        d.subtitulo(tx("Refuerzo", "Reinforcement"));
        if (m_e.geotextil.TensionUltima != 0.0F) {
            d.escribir(tx("Geotextil ", "Geotextile ") + Q(m_e.geotextil.Descripcion) +
                           tx(", tensión última ", ", ultimate tension ") + N2(m_e.geotextil.TensionUltima) +
                           QStringLiteral(" T/m"),
                       d.normal);
            filas.clear();
            int k = 0;
            for (const CapaGeotextil& c : m_e.capasGeotextil) {
                filas.push_back({QString::number(++k), N2(c.Y), N2(c.X0), N2(c.L)});
            }
            d.tabla({{tx("Capa", "Layer"), QString()}, {QStringLiteral("Y"), QStringLiteral("[m]")},
                     {QStringLiteral("X0"), QStringLiteral("[m]")}, {QStringLiteral("L"), QStringLiteral("[m]")}},
                    filas);
        } else {
            d.escribir(tx("Sin refuerzo", "No reinforcement"), d.normal);
        }
    }

    void metodo() {
        Documento& d = m_d;
        d.seccion(tx("2. MÉTODO E HIPÓTESIS", "2. METHOD AND ASSUMPTIONS"));
        d.parrafo(TextoMetodo(m_ctx.metodo, m_prog, m_ctx.ingles), d.normal);
        d.parrafo(tx("Fuerzas por metro de sección [T/m], presiones [T/m2], longitudes [m], ángulos en grados. "
                     "N' es la fuerza normal efectiva en la base (N − U); S, la resistencia al corte movilizada "
                     "en la base; E y X, las fuerzas normal y cortante entre dovelas en el borde derecho de cada "
                     "dovela.",
                     "Forces per metre of section [T/m], pressures [T/m2], lengths [m], angles in degrees. N' is "
                     "the effective normal force on the base (N − U); S the mobilised shear strength on the base; "
                     "E and X the interslice normal and shear forces on the right edge of each slice."),
                  d.normal);
    }

    // The factor as printed everywhere: two decimals, only for a factor that is one.
    [[nodiscard]] QString factor(const Superficie& s) const {
        return Q(FormatoFS(s.r.F)).trimmed();
    }

    void resultados() {
        Documento& d = m_d;
        const bool ing = m_ctx.ingles;
        d.seccion(tx("3. RESULTADOS", "3. RESULTS"));
        if (m_sup.empty()) {
            d.escribir(tx("No hay superficies de falla grabadas.", "There are no saved failure surfaces."), d.normal);
        }
        const Superficie* critica = menor();
        if (critica != nullptr) {
            d.escribir(tx("Superficie crítica: ", "Critical surface: ") + QString::number(critica->numero) +
                           tx(", factor de seguridad = ", ", factor of safety = ") + factor(*critica),
                       d.negrita);
        }
        if (m_mapa != nullptr && !m_mapa->vacio()) {
            busqueda();
        }
        const bool rigurosa = m_ctx.metodo == Metodo::Spencer || m_ctx.metodo == Metodo::MorgensternPrice ||
                              (m_ctx.metodo == Metodo::Propio && m_prog == Programa::Janbu);
        for (const Superficie& s : m_sup) {
            QString cab = tx("Superficie ", "Surface ") + QString::number(s.numero);
            if (m_prog == Programa::Janbu) {
                const std::string& nombre = m_e.superficies[static_cast<std::size_t>(s.numero)].Nombre;
                if (!nombre.empty()) {
                    cab += QStringLiteral(": ") + Q(nombre);
                }
            }
            d.subtitulo(cab);
            const Estudio& e = s.estudio;
            if (m_prog == Programa::Bishop) {
                d.escribir(tx("Círculo: centro ", "Circle: centre ") + Punto2(e.circulo.Xc, e.circulo.Yc) +
                               tx(" m, radio ", " m, radius ") + N2(s.radio) + tx(" m, por el punto ", " m, through ground point ") +
                               QString::number(e.circulo.PrimerPunto) + tx(" del terreno", ""),
                           d.normal);
                if (!s.r.dovelas.empty()) {
                    d.escribir(tx("Entrada ", "Entry ") + Punto2(e.arco.xA, e.arco.yA) + tx(" m, salida ", " m, exit ") +
                                   Punto2(e.arco.xB, e.arco.yB) + QStringLiteral(" m"),
                               d.normal);
                }
            } else {
                const Polilinea& l = e.superficies[0].linea;
                QStringList v;
                for (const Punto& q : l.p) {
                    v << Punto2(q.X, q.Y);
                }
                d.parrafo(tx("Poligonal de ", "Polyline of ") + QString::number(l.n()) + tx(" vértices [m]: ", " vertices [m]: ") +
                              v.join(QStringLiteral(", ")),
                          d.normal);
                const ExtremosFalla x = ExtremosSuperficieFalla(e);
                if (x.valido) {
                    d.escribir(tx("Entrada ", "Entry ") + Punto2(x.X1, x.Y1) + tx(" m, salida ", " m, exit ") +
                                   Punto2(x.X2, x.Y2) + QStringLiteral(" m"),
                               d.normal);
                }
            }
            if (s.valido) {
                d.escribir(tx("FACTOR DE SEGURIDAD = ", "FACTOR OF SAFETY = ") + factor(s) + QStringLiteral("  (") +
                               Q(NombreMetodo(m_ctx.metodo, m_prog, ing)) + QLatin1Char(')'),
                           d.negrita);
            } else {
                d.parrafo(tx("SIN FACTOR DE SEGURIDAD: ", "NO FACTOR OF SAFETY: ") +
                              Q(TextoMensaje(s.r.mensaje, ing, s.r.nombre)).simplified(),
                          d.negrita);
            }
            QString linea = tx("Estado: ", "Status: ") + TextoEstado(s.r.estado, ing) + tx("; iteraciones: ", "; iterations: ") +
                            QString::number(s.r.iteraciones);
            if (s.r.conLambda && s.valido) {
                linea += QStringLiteral("; λ = ") + QString::number(s.r.lambda, 'f', 4);
            }
            if (m_ctx.metodo != Metodo::Propio && !s.r.dovelas.empty()) {
                linea += tx("; punto de momentos ", "; moment point ") + Punto2(s.r.xm, s.r.ym) + QStringLiteral(" m");
            }
            d.escribir(linea, d.normal);
            if (s.r.comprobacion.hecha) {
                const QString c = Q(TextoComprobacion(s.r.F, s.r.comprobacion, ing));
                for (const QString& l : c.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                    d.parrafo(l, d.normal);
                }
            }
            for (const Aviso a : s.r.avisos) {
                d.parrafo(tx("AVISO: ", "WARNING: ") + Q(TextoAviso(a, ing)), d.negrita);
            }
            if (s.valido && !s.r.dovelas.empty()) {
                tablaDovelas(s, rigurosa);
            }
        }
    }

    void busqueda() {
        Documento& d = m_d;
        const MapaFS& m = *m_mapa;
        d.subtitulo(tx("Búsqueda de la superficie crítica", "Critical surface search"));
        const QString metodo = Q(NombreMetodo(m.metodo, m.prog, m_ctx.ingles));
        if (!m.valores.empty()) {
            const long conFactor = std::count_if(m.valores.begin(), m.valores.end(), [](double v) { return std::isfinite(v); });
            d.parrafo(tx("Rejilla de centros: X de ", "Grid of centres: X from ") + N2(m.caja.x0) + tx(" a ", " to ") + N2(m.caja.x1) +
                          tx(" m, Y de ", " m, Y from ") + N2(m.caja.y0) + tx(" a ", " to ") + N2(m.caja.y1) + QStringLiteral(" m, ") +
                          QString::number(m.caja.nx) + QStringLiteral(" × ") + QString::number(m.caja.ny) +
                          tx(" nodos; con factor: ", " nodes; with a factor: ") + QString::number(conFactor) + QStringLiteral(". ") +
                          tx("Factor mínimo (", "Least factor (") + metodo + QStringLiteral(") ") +
                          QString::number(static_cast<double>(m.F), 'f', 3) + tx(" con centro en ", " with its centre at ") +
                          Punto2(m.xMin, m.yMin) + QStringLiteral(" m."),
                      d.normal);
        } else {
            QStringList fs;
            for (const SuperficieMenor& s : m.poligonales) {
                fs << QString::number(static_cast<double>(s.F), 'f', 3);
            }
            d.parrafo(tx("Superficies menores halladas: ", "Lowest surfaces found: ") + QString::number(m.poligonales.size()) +
                          tx("; factores (", "; factors (") + metodo + QStringLiteral("): ") + fs.join(QStringLiteral(", ")) +
                          tx(". Factor mínimo ", ". Least factor ") + QString::number(static_cast<double>(m.F), 'f', 3) +
                          QLatin1Char('.'),
                      d.normal);
        }
    }

    void tablaDovelas(const Superficie& s, bool rigurosa) {
        std::vector<Columna> cols{{tx("Dovela", "Slice"), QString()},
                                  {QStringLiteral("x"), QStringLiteral("[m]")},
                                  {tx("Ancho", "Width"), QStringLiteral("[m]")},
                                  {tx("Altura", "Height"), QStringLiteral("[m]")},
                                  {QStringLiteral("α"), QStringLiteral("[°]")},
                                  {QStringLiteral("W"), QStringLiteral("[T/m]")},
                                  {QStringLiteral("U"), QStringLiteral("[T/m]")},
                                  {QStringLiteral("c"), QStringLiteral("[T/m2]")},
                                  {QStringLiteral("φ"), QStringLiteral("[°]")},
                                  {QStringLiteral("N'"), QStringLiteral("[T/m]")},
                                  {QStringLiteral("S"), QStringLiteral("[T/m]")}};
        if (rigurosa) {
            cols.push_back({QStringLiteral("E"), QStringLiteral("[T/m]")});
            cols.push_back({QStringLiteral("X"), QStringLiteral("[T/m]")});
        }
        std::vector<QStringList> filas;
        for (const DovelaMetodo& dv : s.r.dovelas) {
            const double xm = (dv.xl + dv.xr) / 2.0;
            // The base soil of the section the slice lies in.
            double c = 0.0;
            double phi = 0.0;
            for (const Seccion& sec : s.r.secciones) {
                if (xm >= std::min(sec.x1, sec.x2) - 1e-9 && xm <= std::max(sec.x1, sec.x2) + 1e-9) {
                    c = sec.c;
                    phi = sec.phi;
                    break;
                }
            }
            QStringList f{QString::number(dv.numero), N2(xm), N2(dv.xr - dv.xl),
                          N2((dv.gl + dv.gr) / 2.0 - (dv.bl + dv.br) / 2.0), N2(dv.alpha / kGrado), N2(dv.W), N2(dv.U),
                          N2(c), N2(phi), N2(dv.N - dv.U), N2(dv.T)};
            if (rigurosa) {
                f << N2(dv.ER) << N2(dv.XR);
            }
            filas.push_back(f);
        }
        m_d.tabla(cols, filas);
    }

    [[nodiscard]] const Superficie* menor() const {
        const Superficie* m = nullptr;
        for (const Superficie& s : m_sup) {
            if (s.valido && (m == nullptr || s.r.F < m->r.F)) {
                m = &s;
            }
        }
        return m;
    }

    // The drawing options of the report: no coordinate labels (the coordinates are in the data),
    // the printer's pens.
    [[nodiscard]] OpcionesDibujo opcionesDibujo(const QRectF& caja) const {
        OpcionesDibujo op = m_ctx.dibujo;
        op.prog = m_prog;
        op.ver.assign(op.ver.size(), false);
        op.cuadricula = false;
        op.fuente = m_d.normal;
        op.imprimirColor = m_ctx.pref.imprimirColor;
        if (!op.imprimirColor) {
            for (QColor& c : op.colores.slot) {
                c = Qt::black;
            }
        }
        op.papel.activo = true;
        op.papel.caja = caja;
        op.papel.pixel = m_imp.resolution() / 96.0;
        op.papel.grosor = 2;
        op.papel.sinEtiquetasFalla = true;
        return op;
    }

    // Room left of the axes' box for the labels of the vertical axis.
    [[nodiscard]] double margenRotulos() const {
        const Ejes& ej = m_e.ejes;
        double w = m_d.ancho(m_d.normal, FormatoGeneral(ej.YStart + ej.YLength));
        for (int k = 0; k < 5000 && ej.YTick > 0.0F && k * ej.YTick < ej.YLength; ++k) {
            w = std::max(w, m_d.ancho(m_d.normal, FormatoGeneral(ej.YStart + k * ej.YTick)));
        }
        return w + 2.0 * m_d.ancho(m_d.normal, QStringLiteral("0"));
    }

    // The axes' box at a standard scale inside `ancho` x `alto` device pixels from (x, y); the
    // scale S of 1:S, 0 when the axes are not defined.
    [[nodiscard]] double caja(double x, double y, double ancho, double alto, QRectF& r) const {
        const Ejes& ej = m_e.ejes;
        const double S = EscalaNormalizada(ej.XLength, ej.YLength, ancho / m_d.cm(1.0), alto / m_d.cm(1.0));
        if (S <= 0.0) {
            return 0.0;
        }
        const double k = m_d.cm(100.0 / S);  // device pixels per metre
        r = QRectF(x, y, ej.XLength * k, ej.YLength * k);
        return S;
    }

    // The axis marks of the drawing spread by a whole factor (2, 5, 10, 20...) until the labels
    // of neighbouring marks stand apart at the drawing's scale.
    void espaciarMarcas(Ejes& ej, const QRectF& r) const {
        const double porMetro = r.width() / ej.XLength;
        const double lh = m_d.alto(m_d.normal);
        double ancho = 0.0;
        for (int k = 0; k < 5000 && ej.XTick > 0.0F && k * ej.XTick <= ej.XLength; ++k) {
            ancho = std::max(ancho, m_d.ancho(m_d.normal, FormatoGeneral(ej.XStart + k * ej.XTick)));
        }
        ancho = std::max(ancho, m_d.ancho(m_d.normal, FormatoGeneral(ej.XStart + ej.XLength)));
        const auto espaciar = [porMetro](float& paso, double minimo) {
            const float base = paso;
            for (const int f : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}) {
                paso = base * static_cast<float>(f);
                if (paso * porMetro >= minimo) {
                    return;
                }
            }
        };
        if (ej.XTick > 0.0F) {
            espaciar(ej.XTick, ancho + m_d.ancho(m_d.normal, QStringLiteral("00")));
        }
        if (ej.YTick > 0.0F) {
            espaciar(ej.YTick, 1.3 * lh);
        }
    }

    // A scale bar of a round length under the drawing, from (x, y).
    void barraEscala(double S, double x, double y) {
        const double largo = m_e.ejes.XLength / 4.0;
        double paso = std::pow(10.0, std::floor(std::log10(largo)));
        for (const double m : {5.0, 2.0, 1.0}) {
            if (m * paso <= largo) {
                paso *= m;
                break;
            }
        }
        const double w = paso * m_d.cm(100.0 / S);
        const double h = m_d.alto(m_d.normal);
        const QFont f = m_d.normal;
        const double g = std::max(1.0, m_d.cm(0.02));
        const QString fin = FormatoGeneral(paso) + QStringLiteral(" m");
        m_d.agregar([=](QPainter& p) {
            p.setPen(QPen(Qt::black, g));
            p.drawLine(QPointF(x, y + h / 2), QPointF(x + w, y + h / 2));
            p.drawLine(QPointF(x, y + h / 4), QPointF(x, y + 3 * h / 4));
            p.drawLine(QPointF(x + w, y + h / 4), QPointF(x + w, y + 3 * h / 4));
            p.setFont(f);
            p.drawText(QRectF(x + w + h / 2, y, w + 10 * h, h), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("0 – ") + fin);
        });
    }

    void dibujo() {
        Documento& d = m_d;
        if (!m_e.ejes.EjesDefinidos()) {
            return;
        }
        const Superficie* critica = menor();
        if (critica == nullptr && !m_sup.empty()) {
            critica = &m_sup.front();
        }
        d.nuevaPagina();
        d.seccion(tx("4. DIBUJO A ESCALA", "4. DRAWING TO SCALE"));
        const double lh = d.alto(d.normal);
        const double rotulos = margenRotulos();
        // Room for the soil legend under the drawing when it fits there.
        const double leyenda = (static_cast<double>(m_e.suelos.size()) + 7.0) * lh;
        const double libre = d.area().bottom() - d.y() - 5.0 * lh;
        const double alto = libre - leyenda > 0.45 * libre ? libre - leyenda : libre;
        const double ancho = d.area().width() - rotulos - d.ancho(d.normal, QStringLiteral("0000"));
        QRectF r;
        const double S = caja(d.area().left() + rotulos, d.y() + 2.5 * lh, ancho, alto - 2.5 * lh, r);
        if (S <= 0.0) {
            return;
        }
        d.escribir(tx("Escala 1:", "Scale 1:") + QString::number(S, 'f', 0) +
                       tx(" (horizontal y vertical)", " (horizontal and vertical)"),
                   d.negrita);
        // The drawing of the study with the critical surface and the labels of the lines.
        auto copia = std::make_shared<Estudio>(critica != nullptr ? critica->estudio : m_e);
        espaciarMarcas(copia->ejes, r);
        const OpcionesDibujo op = opcionesDibujo(r);
        const QSizeF pagina = m_imp.paperRect(QPrinter::DevicePixel).size();
        const Programa prog = m_prog;
        const QRectF marco = r;
        const bool conSuperficie = critica != nullptr;
        std::vector<std::pair<QString, Punto>> nombres;
        if (m_e.superficie.n() > 0) {
            nombres.emplace_back(Q(m_e.suelos[0].Nombre), m_e.superficie.p.back());
        }
        for (const InterfaceSuelo& in : m_e.interfaces) {
            if (in.linea.n() > 0) {
                nombres.emplace_back(Q(in.Nombre), in.linea.p.back());
            }
        }
        if (m_e.nivelFreatico.n() > 0) {
            nombres.emplace_back(tx("NF", "WT"), m_e.nivelFreatico.p.back());
        }
        const QFont fuente = d.normal;
        // Whatever lies beyond the axes (a centre above them) stays off the text around.
        const QRectF recorte(d.area().left(), marco.top() - 0.8 * lh, d.area().width(), marco.height() + 2.0 * lh);
        d.agregar([copia, op, pagina, prog, marco, conSuperficie, nombres, fuente, recorte](QPainter& p) {
            p.setClipRect(recorte);
            p.setBackgroundMode(Qt::TransparentMode);
            p.setRenderHint(QPainter::Antialiasing, false);
            // The study inside the axes' box, the axis labels around it.
            Escena escena(p, pagina, *copia, op);
            p.setClipRect(marco.adjusted(-2, -2, 2, 2));
            escena.DibujarTodo(0, 0);
            if (conSuperficie) {
                if (prog == Programa::Bishop) {
                    escena.DibujarCirculo(copia->circulo, false);
                } else {
                    escena.DibujarSuperficieFalla(0, false);
                }
            }
            p.setClipRect(recorte);
            escena.DibujarEjes();
            std::vector<EtiquetaFalla> etiquetas;
            for (const auto& [texto, q] : nombres) {
                etiquetas.push_back({texto, escena.vista().aPixel(q.X, q.Y), 5});
            }
            std::vector<QRectF> ocupadas;
            p.setFont(fuente);
            p.setPen(Qt::black);
            // A name that finds no free place is left to the legend.
            ColocarEtiquetas(p, etiquetas, marco, ocupadas, true);
        });
        d.bajar(marco.bottom() - d.y() + 2.0 * lh);
        if (critica != nullptr) {
            d.escribir(tx("Superficie crítica ", "Critical surface ") + QString::number(critica->numero) +
                           (critica->valido ? tx(": factor de seguridad = ", ": factor of safety = ") + factor(*critica) +
                                                  QStringLiteral(" (") + Q(NombreMetodo(m_ctx.metodo, m_prog, m_ctx.ingles)) +
                                                  QLatin1Char(')')
                                            : tx(": sin factor de seguridad", ": no factor of safety")),
                       d.negrita);
        }
        d.reservar(lh);
        barraEscala(S, d.area().left(), d.y());
        d.bajar(1.2 * lh);
        leyendaSuelos();
    }

    void leyendaSuelos() {
        Documento& d = m_d;
        d.subtitulo(tx("Leyenda", "Legend"));
        const double lh = d.alto(d.normal);
        const double muestra = d.cm(1.2);
        const Colores& col = m_ctx.dibujo.colores;
        const bool color = m_ctx.pref.imprimirColor;
        struct Linea {
            QString texto;
            QColor c;
            Qt::PenStyle estilo;
        };
        std::vector<Linea> lineas{{tx("Superficie del terreno", "Ground surface"), col[9], Qt::SolidLine},
                                  {tx("Interfaces de suelo", "Soil interfaces"), col[2], Qt::SolidLine},
                                  {tx("Superficie de falla crítica", "Critical failure surface"), col[8], Qt::SolidLine}};
        if (m_e.nivelFreatico.n() > 0) {
            lineas.push_back({tx("Nivel freático (NF)", "Water table (WT)"), col[5], Qt::DashLine});
        }
        const double g = std::max(1.0, d.cm(0.03));
        for (const Linea& l : lineas) {
            d.reservar(lh);
            const double x = d.area().left();
            const double y = d.y() + lh / 2;
            const QColor c = color ? l.c : QColor(Qt::black);
            const Qt::PenStyle estilo = l.estilo;
            d.agregar([x, y, muestra, c, estilo, g](QPainter& p) {
                p.setPen(QPen(c, g, estilo));
                p.drawLine(QPointF(x, y), QPointF(x + muestra, y));
            });
            d.escribir(l.texto, d.normal, muestra + d.cm(0.3));
        }
        std::vector<QStringList> filas;
        for (std::size_t k = 0; k < m_e.suelos.size(); ++k) {
            const Suelo& s = m_e.suelos[k];
            const QString encima = k == 0 ? tx("terreno", "ground") : Q(m_e.interfaces[k - 1].Nombre);
            filas.push_back({Q(s.Nombre), encima, N2(s.PesoEspecifico), N2(s.Cohesion), N2(s.AnguloFriccion)});
        }
        d.tabla({{tx("Suelo", "Soil"), QString(), false},
                 {tx("Bajo la línea", "Below the line"), QString(), false},
                 {QStringLiteral("γ"), QStringLiteral("[T/m3]")},
                 {QStringLiteral("c"), QStringLiteral("[T/m2]")},
                 {QStringLiteral("φ"), QStringLiteral("[°]")}},
                filas);
    }

    void mapa() {
        Documento& d = m_d;
        if (!m_e.ejes.EjesDefinidos()) {
            return;
        }
        d.nuevaPagina();
        d.seccion(tx("5. MAPA DE FACTORES DE LA BÚSQUEDA", "5. SEARCH FACTOR MAP"));
        const double lh = d.alto(d.normal);
        const double k = m_imp.resolution() / 96.0;  // device pixels per pixel of the map's legend
        const double leyenda = 200.0 * k;
        const double rotulos = margenRotulos();
        const double libre = d.area().bottom() - d.y() - 5.0 * lh;
        const double ancho = d.area().width() - rotulos - leyenda - d.cm(0.5);
        QRectF r;
        const double S = caja(d.area().left() + rotulos, d.y() + 2.5 * lh, ancho, libre - 2.5 * lh, r);
        if (S <= 0.0) {
            return;
        }
        d.escribir(tx("Escala 1:", "Scale 1:") + QString::number(S, 'f', 0) +
                       tx(" (horizontal y vertical)", " (horizontal and vertical)"),
                   d.negrita);
        auto copia = std::make_shared<Estudio>(m_e);
        espaciarMarcas(copia->ejes, r);
        const OpcionesDibujo op = opcionesDibujo(r);
        const QSizeF pagina = m_imp.paperRect(QPrinter::DevicePixel).size();
        const MapaFS mapa = *m_mapa;
        const bool ing = m_ctx.ingles;
        const QRectF region(d.area().left(), r.top(), d.area().width(), r.height());
        const QRectF recorte(d.area().left(), r.top() - 0.8 * lh, d.area().width(), r.height() + 2.0 * lh);
        d.agregar([copia, op, pagina, mapa, ing, r, region, k, recorte](QPainter& p) {
            p.setClipRect(recorte);
            {
                Escena escena(p, pagina, *copia, op);
                p.setClipRect(r.adjusted(-2, -2, 2, 2));
                escena.DibujarTodo(0, 0);
                p.setClipRect(recorte);
                escena.DibujarEjes();
            }
            // The map and its legend are drawn in screen pixels scaled to the printer's.
            p.save();
            p.translate(region.topLeft());
            p.scale(k, k);
            QFont f = op.fuente;
            f.setPixelSize(11);
            p.setFont(f);
            const QRectF cajaMapa((r.left() - region.left()) / k, (r.top() - region.top()) / k, r.width() / k,
                                  r.height() / k);
            const QSizeF tamano(region.width() / k, region.height() / k);
            const Vista v(copia->ejes, cajaMapa, tamano);
            PintarMapaFS(p, v, tamano, mapa, ing);
            p.restore();
        });
        d.bajar(r.bottom() - d.y() + 2.0 * lh);
        d.reservar(lh);
        barraEscala(S, d.area().left(), d.y());
        d.bajar(1.2 * lh);
    }

    QPrinter& m_imp;
    Estudio& m_e;
    const ContextoImpresion& m_ctx;
    Programa m_prog;
    const MapaFS* m_mapa;
    Documento m_d;
    std::vector<Superficie> m_sup;
};

}  // namespace

bool ImprimirInformeCompleto(QPrinter& impresora, Estudio& e, const ContextoImpresion& ctx,
                             std::vector<int> superficies, const MapaFS* mapa, QString& error) {
    impresora.setFullPage(true);
    if (superficies.empty()) {
        for (int i = 1; i <= NumeroSuperficiesGuardadas(e, ctx.prog); ++i) {
            superficies.push_back(i);
        }
    }
    QPainter p;
    if (!p.begin(&impresora)) {
        error = impresora.outputFormat() == QPrinter::PdfFormat
                    ? Tx(ctx.ingles, "No se pudo escribir el archivo ", "Could not write the file ") +
                          impresora.outputFileName()
                    : Tx(ctx.ingles, "No se pudo iniciar la impresión en ", "Could not start printing on ") +
                          impresora.printerName();
        return false;
    }
    {
        InformeCompleto informe(impresora, e, ctx, mapa);
        informe.calcular(superficies);
        informe.componer();
        informe.pintar(p);
    }
    if (!p.end()) {
        error = Tx(ctx.ingles, "No se pudo terminar la impresión", "Printing could not be finished");
        return false;
    }
    return true;
}

}  // namespace talud::gui
