// The dialog of the probabilistic analysis.
#include "dialogs/probabilistico_frm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>

#include "analysis/probabilistico.h"
#include "shell/avisos.h"
#include "shell/textos.h"

namespace talud::gui {

namespace {

// Packs a variable into one integer for a combo item's data: soil × 8 + property, with the soil
// counted only when PropiedadDeSuelo holds for the property. For example, soil 2 with property
// value 1 gives 17. Seismic and water-table entries always get soil 0. The key reads back only
// while every property value stays below 8.
int clave(const VariableAleatoria& v) { return (PropiedadDeSuelo(v.propiedad) ? v.suelo : 0) * 8 + static_cast<int>(v.propiedad); }

// Inverse of clave. For example, 17 gives soil 2 and property value 1. Only the soil and the
// property are set; the distribution, the deviation and the bounds keep the type's defaults.
VariableAleatoria deClave(int k) {
    VariableAleatoria v;
    v.suelo = k / 8;
    v.propiedad = static_cast<Propiedad>(k % 8);
    return v;
}

// A value as it was typed or stored: the shortest decimal that reads back to the same double.
QString numero(double v) {
    // std::to_chars with no format gives the shortest round-trip form. 32 chars hold any double
    // written that way.
    char b[32];
    const auto r = std::to_chars(b, b + sizeof b, v);
    return QString::fromLatin1(b, static_cast<qsizetype>(r.ptr - b));
}

// A value the study keeps in single precision (a mean), or one derived from it (a coefficient
// of variation, a deviation from it): the shortest decimal that reads back to the same float,
// "5.73" and not 5.730000019.
QString numeroSimple(double v) {
    char b[32];
    // The cast to float first means the shortest text is chosen for the float's precision, not the
    // double's.
    const auto r = std::to_chars(b, b + sizeof b, static_cast<float>(v));
    return QString::fromLatin1(b, static_cast<qsizetype>(r.ptr - b));
}

// A cell's number; an empty cell is `vacio` when allowed.
bool leerCelda(const QTableWidgetItem* it, double& v, bool& vacio) {
    // A missing item counts as an empty cell. Surrounding blanks are ignored.
    const QString t = it == nullptr ? QString() : it->text().trimmed();
    vacio = t.isEmpty();
    // An empty cell succeeds here. A caller that needs a number also checks `vacio`.
    if (vacio) {
        return true;
    }
    const std::string s = t.toStdString();
    // from_chars takes no leading '+' and reads '.' as the decimal point in any locale. The whole
    // text must be used, and infinities and NaN are turned down.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

}  // namespace

FrmProbabilistico::FrmProbabilistico(const Estudio& e, Programa prog, bool ingles, Avisos& avisos, QWidget* padre)
    : QDialog(padre), m_estudio(e), m_ingles(ingles), m_avisos(avisos), m_datos(e.aleatorias) {
    setObjectName(QStringLiteral("FrmProbabilistico"));
    setWindowTitle(Tx(ingles, "Análisis Probabilístico", "Probabilistic Analysis"));
    auto* raiz = new QVBoxLayout(this);

    auto* grupoVar = new QGroupBox(Tx(ingles, "Variables aleatorias (la media es el valor del estudio)",
                                      "Random variables (the mean is the study's value)"));
    auto* capaVar = new QVBoxLayout(grupoVar);
    // One column per Columna value before kColumnas. The headers below follow that order.
    m_tabla = new QTableWidget(0, kColumnas);
    m_tabla->setObjectName(QStringLiteral("tblVariables"));
    m_tabla->setHorizontalHeaderLabels(
        {Tx(ingles, "Variable", "Variable"), Tx(ingles, "Unidades", "Units"),
         Tx(ingles, "Distribución", "Distribution"), Tx(ingles, "Media", "Mean"),
         Tx(ingles, "Desv. estándar", "Std. deviation"), Tx(ingles, "Coef. variación", "Coef. of variation"),
         Tx(ingles, "Mínimo", "Minimum"), Tx(ingles, "Máximo", "Maximum"), Tx(ingles, "ρ (c, φ)", "ρ (c, φ)")});
    m_tabla->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tabla->setMinimumSize(760, 180);
    capaVar->addWidget(m_tabla);
    auto* botones = new QHBoxLayout;
    auto* agregar = new QPushButton(Tx(ingles, "&Agregar", "&Add"));
    agregar->setObjectName(QStringLiteral("cmdAgregar"));
    auto* quitar = new QPushButton(Tx(ingles, "&Quitar", "&Remove"));
    quitar->setObjectName(QStringLiteral("cmdQuitar"));
    botones->addWidget(agregar);
    botones->addWidget(quitar);
    botones->addStretch();
    capaVar->addLayout(botones);
    capaVar->addWidget(new QLabel(Tx(ingles,
                                     "Mínimo y máximo vacíos: sin truncar (γ, c, φ y el sismo no bajan de 0). "
                                     "El nivel freático varía como un desplazamiento vertical de media 0 [m]. "
                                     "ρ correlaciona c y φ del mismo suelo (fila de c).",
                                     "Empty minimum and maximum: no truncation (γ, c, φ and the seismic coefficient "
                                     "never go below 0). The water table varies as a vertical offset of mean 0 [m]. "
                                     "ρ correlates c and φ of the same soil (on the row of c).")));
    raiz->addWidget(grupoVar);

    auto* grupoM = new QGroupBox(Tx(ingles, "Muestreo", "Sampling"));
    auto* capaM = new QGridLayout(grupoM);
    m_monteCarlo = new QRadioButton(QStringLiteral("&Monte Carlo"));
    m_monteCarlo->setObjectName(QStringLiteral("optMonteCarlo"));
    m_hipercubo = new QRadioButton(Tx(ingles, "&Hipercubo latino", "&Latin hypercube"));
    m_hipercubo->setObjectName(QStringLiteral("optHipercubo"));
    m_muestras = new QSpinBox;
    m_muestras->setObjectName(QStringLiteral("txtMuestras"));
    // The spin box keeps the sample count between 1 and kMaxMuestras, so leer never sees a count
    // outside that range.
    m_muestras->setRange(1, kMaxMuestras);
    m_semilla = new QLineEdit;
    m_semilla->setObjectName(QStringLiteral("txtSemilla"));
    capaM->addWidget(m_monteCarlo, 0, 0);
    capaM->addWidget(m_hipercubo, 0, 1);
    capaM->addWidget(new QLabel(Tx(ingles, "Número de muestras:", "Number of samples:")), 1, 0);
    capaM->addWidget(m_muestras, 1, 1);
    capaM->addWidget(new QLabel(Tx(ingles, "Semilla:", "Seed:")), 2, 0);
    capaM->addWidget(m_semilla, 2, 1);
    raiz->addWidget(grupoM);

    auto* grupoS = new QGroupBox(Tx(ingles, "Superficie", "Surface"));
    auto* capaS = new QVBoxLayout(grupoS);
    m_actual = new QRadioButton(Tx(ingles, "Superficie &actual", "&Current surface"));
    m_actual->setObjectName(QStringLiteral("optActual"));
    m_buscar = new QRadioButton(Tx(ingles, "&Nueva búsqueda para cada muestra (mínimo global)",
                                   "&New search for every sample (global minimum)"));
    m_buscar->setObjectName(QStringLiteral("optBuscar"));
    capaS->addWidget(m_actual);
    capaS->addWidget(m_buscar);
    raiz->addWidget(grupoS);
    (void)prog;  // both programs search: circles (bishop) or polylines (janbu)

    auto* caja = new QDialogButtonBox;
    auto* aceptar = caja->addButton(Tx(ingles, "&Aceptar", "&OK"), QDialogButtonBox::AcceptRole);
    aceptar->setObjectName(QStringLiteral("cmdAceptar"));
    aceptar->setDefault(true);
    auto* cancelar = caja->addButton(Tx(ingles, "&Cancelar", "&Cancel"), QDialogButtonBox::RejectRole);
    cancelar->setObjectName(QStringLiteral("cmdCancelar"));
    raiz->addWidget(caja);
    // This goes to the override, which validates before closing. A wrong cell keeps the dialog
    // open.
    connect(caja, &QDialogButtonBox::accepted, this, &FrmProbabilistico::accept);
    connect(caja, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A new row is a cohesion variable with the type's default soil. agregarFila selects the
    // matching combo entry, or entry 1 when no entry carries that key.
    connect(agregar, &QPushButton::clicked, this, [this] {
        VariableAleatoria v;
        v.propiedad = Propiedad::Cohesion;
        agregarFila(v);
    });
    // Removes only the current row. Nothing happens when no row is current.
    connect(quitar, &QPushButton::clicked, this, [this] {
        const int f = m_tabla->currentRow();
        if (f >= 0) {
            m_tabla->removeRow(f);
        }
    });
    // Every cell edit comes here. Edits made by the code itself are screened out by m_llenando.
    connect(m_tabla, &QTableWidget::cellChanged, this, &FrmProbabilistico::desviacionCambiada);
    // Fills the table from the copy of the study's random data taken in the initializer list, so
    // the study itself is not touched.
    llenar(m_datos);
}

void FrmProbabilistico::llenar(const DatosAleatorios& d) {
    for (const VariableAleatoria& v : d.variables) {
        double rho = 0.0;
        // A ρ is shown only on a cohesion row, taken from the correlation of the same soil. When
        // several correlations name that soil, the last one wins.
        for (const CorrelacionSuelo& c : d.correlaciones) {
            if (v.propiedad == Propiedad::Cohesion && c.suelo == v.suelo) {
                rho = c.rho;
            }
        }
        agregarFila(v, rho);
    }
    (d.muestreo == Muestreo::MonteCarlo ? m_monteCarlo : m_hipercubo)->setChecked(true);
    m_muestras->setValue(d.muestras);
    m_semilla->setText(QString::number(d.semilla));
    (d.buscar ? m_buscar : m_actual)->setChecked(true);
}

void FrmProbabilistico::agregarFila(const VariableAleatoria& v, double rho) {
    // Raised while the row's items are created, so the cellChanged signals fired by setItem do not
    // run desviacionCambiada on a half-built row.
    m_llenando = true;
    const int f = m_tabla->rowCount();
    m_tabla->insertRow(f);
    auto* var = new QComboBox;
    // The variable list holds the unit weight, cohesion and friction angle of each soil, in that
    // order, then the seismic coefficient and the water table. Each item's data is its clave.
    for (std::size_t s = 0; s < m_estudio.suelos.size(); ++s) {
        for (const Propiedad p : {Propiedad::PesoEspecifico, Propiedad::Cohesion, Propiedad::AnguloFriccion}) {
            VariableAleatoria w;
            w.suelo = static_cast<int>(s);
            w.propiedad = p;
            var->addItem(Q(RotuloVariable(m_estudio, w, m_ingles)), clave(w));
        }
    }
    for (const Propiedad p : {Propiedad::Sismo, Propiedad::NivelFreatico}) {
        VariableAleatoria w;
        w.propiedad = p;
        var->addItem(Q(RotuloVariable(m_estudio, w, m_ingles)), clave(w));
    }
    // When the key is not in the list, index 1 is chosen: the first soil's cohesion, or the water
    // table when the study has no soils.
    const int i = var->findData(clave(v));
    var->setCurrentIndex(i >= 0 ? i : 1);
    auto* dist = new QComboBox;
    dist->addItem(QStringLiteral("normal"), static_cast<int>(Distribucion::Normal));
    dist->addItem(QStringLiteral("lognormal"), static_cast<int>(Distribucion::Lognormal));
    // Any distribution other than Normal is shown as lognormal.
    dist->setCurrentIndex(v.distribucion == Distribucion::Normal ? 0 : 1);
    m_tabla->setCellWidget(f, kVariable, var);
    m_tabla->setCellWidget(f, kDistribucion, dist);
    auto* media = new QTableWidgetItem;
    // The mean and the units are read-only. mediaDeFila writes them from the chosen variable.
    media->setFlags(media->flags() & ~Qt::ItemIsEditable);
    m_tabla->setItem(f, kMedia, media);
    auto* unidades = new QTableWidgetItem;
    unidades->setFlags(unidades->flags() & ~Qt::ItemIsEditable);
    m_tabla->setItem(f, kUnidades, unidades);
    m_tabla->setItem(f, kDesviacion, new QTableWidgetItem(numero(v.desviacion)));
    m_tabla->setItem(f, kCV, new QTableWidgetItem);
    m_tabla->setItem(f, kMinimo, new QTableWidgetItem(v.conMinimo ? numero(v.minimo) : QString()));
    m_tabla->setItem(f, kMaximo, new QTableWidgetItem(v.conMaximo ? numero(v.maximo) : QString()));
    // A ρ of 0 is shown as an empty cell, and leer treats an empty cell as no correlation.
    m_tabla->setItem(f, kRho, new QTableWidgetItem(rho != 0.0 ? numero(rho) : QString()));
    // Lowered before mediaDeFila, which raises and lowers the flag itself.
    m_llenando = false;
    mediaDeFila(f);
    // The lambda holds the combo, not a row number, because removing rows shifts the indices. The
    // combo's current row is found again each time the choice changes.
    connect(var, &QComboBox::currentIndexChanged, this, [this, var] {
        for (int r = 0; r < m_tabla->rowCount(); ++r) {
            if (m_tabla->cellWidget(r, kVariable) == var) {
                mediaDeFila(r);
            }
        }
    });
}

// The mean (the study's value) and the coefficient of variation that goes with the deviation.
void FrmProbabilistico::mediaDeFila(int fila) {
    auto* var = qobject_cast<QComboBox*>(m_tabla->cellWidget(fila, kVariable));
    if (var == nullptr) {
        return;
    }
    // The variable comes from the combo's key, so the mean always belongs to the current choice.
    const VariableAleatoria v = deClave(var->currentData().toInt());
    const double media = MediaVariable(m_estudio, v);
    m_llenando = true;
    m_tabla->item(fila, kMedia)->setText(numeroSimple(media));
    m_tabla->item(fila, kUnidades)->setText(QString::fromUtf8(UnidadesVariable(v)));
    double sd = 0;
    bool vacio = false;
    // The coefficient of variation is filled only when the deviation cell holds a number.
    const bool ok = leerCelda(m_tabla->item(fila, kDesviacion), sd, vacio) && !vacio;
    // CV = deviation / |mean|. For example, a deviation of 0.5 with a mean of −2 gives 0.25. With
    // a mean of 0 the cell is left empty.
    m_tabla->item(fila, kCV)->setText(ok && media != 0.0 ? numeroSimple(sd / std::fabs(media)) : QString());
    m_llenando = false;
}

// The deviation and the coefficient of variation follow each other.
void FrmProbabilistico::desviacionCambiada(int fila, int columna) {
    // Only user edits of the deviation or of the coefficient of variation are handled. Writes made
    // while m_llenando is set would otherwise bounce back and forth between the two cells.
    if (m_llenando || (columna != kDesviacion && columna != kCV)) {
        return;
    }
    auto* var = qobject_cast<QComboBox*>(m_tabla->cellWidget(fila, kVariable));
    if (var == nullptr) {
        return;
    }
    const double media = MediaVariable(m_estudio, deClave(var->currentData().toInt()));
    double x = 0;
    bool vacio = false;
    // A wrong or empty entry leaves the partner cell as it was. leer reports the error later.
    if (!leerCelda(m_tabla->item(fila, columna), x, vacio) || vacio) {
        return;
    }
    m_llenando = true;
    // A typed coefficient sets deviation = CV × |mean|. For example, 0.1 with a mean of 1.8 gives
    // 0.18. A mean of 0 gives a deviation of 0.
    if (columna == kCV) {
        m_tabla->item(fila, kDesviacion)->setText(numeroSimple(x * std::fabs(media)));
    } else {
        // A typed deviation sets CV = deviation / |mean|, or an empty cell when the mean is 0.
        m_tabla->item(fila, kCV)->setText(media != 0.0 ? numeroSimple(x / std::fabs(media)) : QString());
    }
    m_llenando = false;
}

bool FrmProbabilistico::leer(DatosAleatorios& d, QString& error) const {
    // Starts from the defaults, so a failed read never leaves parts of earlier data in `d`.
    d = DatosAleatorios{};
    // No rows: no random input, and nothing of it to keep (the next save removes the companion
    // file). A companion file that could not be read, and of which nothing was shown, stays.
    if (m_tabla->rowCount() == 0) {
        d.sinLeer = m_datos.sinLeer && m_datos.variables.empty();
        return true;
    }
    for (int f = 0; f < m_tabla->rowCount(); ++f) {
        // Error messages name the row counting from 1, as the table shows it.
        const QString fila = Tx(m_ingles, "Fila ", "Row ") + QString::number(f + 1) + QStringLiteral(": ");
        auto* var = qobject_cast<QComboBox*>(m_tabla->cellWidget(f, kVariable));
        auto* dist = qobject_cast<QComboBox*>(m_tabla->cellWidget(f, kDistribucion));
        // Rows made by agregarFila carry both combos. The variable's soil and property come from
        // the key, and the distribution comes from the second combo's data.
        VariableAleatoria v = deClave(var->currentData().toInt());
        v.distribucion = static_cast<Distribucion>(dist->currentData().toInt());
        bool vacio = false;
        // The deviation is required. Zero is accepted; an empty, unreadable or negative cell is
        // not.
        if (!leerCelda(m_tabla->item(f, kDesviacion), v.desviacion, vacio) || vacio || v.desviacion < 0) {
            error = fila + Tx(m_ingles, "la desviación estándar debe ser un número no negativo",
                              "the standard deviation must be a number not below zero");
            return false;
        }
        bool sinMin = true, sinMax = true;
        // Each empty bound sets its flag and leaves the bound out. Only text that is not a number
        // is an error.
        if (!leerCelda(m_tabla->item(f, kMinimo), v.minimo, sinMin) ||
            !leerCelda(m_tabla->item(f, kMaximo), v.maximo, sinMax)) {
            error = fila + Tx(m_ingles, "los límites deben ser números o quedar vacíos",
                              "the bounds must be numbers or left empty");
            return false;
        }
        v.conMinimo = !sinMin;
        v.conMaximo = !sinMax;
        double rho = 0;
        bool sinRho = true;
        // Here the cell is checked only for being a number.
        if (!leerCelda(m_tabla->item(f, kRho), rho, sinRho)) {
            error = fila + Tx(m_ingles, "ρ debe ser un número entre -1 y 1", "ρ must be a number between -1 and 1");
            return false;
        }
        // A non-zero ρ is accepted only on a cohesion row, and becomes the correlation for that
        // row's soil.
        if (!sinRho && rho != 0.0) {
            if (v.propiedad != Propiedad::Cohesion) {
                error = fila + Tx(m_ingles, "ρ va en la fila de la cohesión c", "ρ goes on the row of the cohesion c");
                return false;
            }
            d.correlaciones.push_back(CorrelacionSuelo{v.suelo, rho});
        }
        d.variables.push_back(v);
    }
    d.muestreo = m_hipercubo->isChecked() ? Muestreo::HipercuboLatino : Muestreo::MonteCarlo;
    d.muestras = m_muestras->value();
    const std::string s = m_semilla->text().trimmed().toStdString();
    // The whole trimmed text must be the seed. Empty text, extra characters, or a value that does
    // not fit the seed's type are turned down.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), d.semilla);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        error = Tx(m_ingles, "La semilla debe ser un número entero no negativo", "The seed must be a whole number not below zero");
        return false;
    }
    d.buscar = m_buscar->isChecked();
    // The last check is ValidarAleatorias against the study. A non-empty result is its reason,
    // shown as it is.
    const std::string motivo = ValidarAleatorias(m_estudio, d, m_ingles);
    if (!motivo.empty()) {
        error = Q(motivo);
        return false;
    }
    return true;
}

void FrmProbabilistico::accept() {
    QString error;
    DatosAleatorios d;
    // On an error the warning is shown and the dialog stays open. m_datos changes only when every
    // row reads back.
    if (!leer(d, error)) {
        m_avisos.informar(error, Icono::Advertencia, true);
        return;
    }
    m_datos = d;
    QDialog::accept();
}

}  // namespace talud::gui
