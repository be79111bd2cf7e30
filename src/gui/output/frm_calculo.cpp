// The calculation table window, its tool strip and tips, the formula picture, and the grid
// export and copy.
#include "output/frm_calculo.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

#include "dialogs/campo_numero.h"
#include "output/imprimir_grilla.h"
#include "output/salida_segura.h"
#include "shell/avisos.h"
#include "shell/ayuda.h"
#include "shell/textos.h"

namespace talud::gui {

namespace {

// The grid's column widths and row height [twips] as the window measures them in its font: each
// column as wide as its widest text with a blank on each side (notes across a row aside).
// Returns the widths in pixels.
std::vector<int> MedirComoVentana(Grilla& g, const QFontMetrics& fm) {
    // Twips per pixel converts the pixel sizes into the grid's twip units.
    const double tpp = TwipsPorPixel();
    std::vector<int> pixeles(static_cast<std::size_t>(g.columnas()), 0);
    g.anchos.assign(pixeles.size(), 0);
    for (int col = 0; col < g.columnas(); ++col) {
        int ancho = 0;
        for (int r = 0; r < g.filas(); ++r) {
            // Note rows run across the whole row, so they set no column width.
            if (!g.esNota(r)) {
                ancho = std::max(ancho, fm.horizontalAdvance(QLatin1Char(' ') + Q(g.celda(r, col)) +
                                                             QLatin1Char(' ')));
            }
        }
        pixeles[static_cast<std::size_t>(col)] = ancho;
        // Rounded to the nearest twip. For example, 60 px at 15 twips per pixel gives 900.
        g.anchos[static_cast<std::size_t>(col)] = static_cast<int>(ancho * tpp + 0.5);
    }
    // The height of a row: the font's height plus 3 px, the same height the window gives its rows.
    g.altoFila = static_cast<int>((fm.height() + 3) * tpp + 0.5);
    return pixeles;
}

// The last grid-export path of this run.
QString& ultimaRutaExportacion() {
    // A function-local static: empty at start, then kept for the rest of the process.
    static QString ruta;
    return ruta;
}

// The two tool pictures, drawn here: a printer and a sheet with an arrow; pressed ones sunken.
QPixmap dibujarHerramienta(int i, bool pulsado) {
    const int s = 26;
    QPixmap px(s, s);
    px.fill(QColor(212, 208, 200));
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    // Pressed pictures are drawn one pixel lower and to the right, so they look sunken.
    const int d = pulsado ? 1 : 0;
    // Raised or sunken bevel.
    p.setPen(pulsado ? QColor(128, 128, 128) : Qt::white);
    p.drawLine(0, 0, s - 1, 0);
    p.drawLine(0, 0, 0, s - 1);
    p.setPen(pulsado ? Qt::white : QColor(64, 64, 64));
    p.drawLine(s - 1, 0, s - 1, s - 1);
    p.drawLine(0, s - 1, s - 1, s - 1);
    p.translate(d, d);
    p.setPen(QPen(Qt::black, 1));
    // Picture 0 is the printer (Imprimir); any other index draws the sheet with an arrow
    // (Exportar).
    if (i == 0) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 4, 10, 8));  // paper in
        p.setBrush(QColor(160, 160, 160));
        p.drawRoundedRect(QRectF(4, 10, 18, 8), 2, 2);  // body
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 16, 10, 6));  // paper out
        p.setPen(QColor(0, 128, 0));
        p.drawPoint(QPointF(19, 13));
    } else {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 4, 14, 18));
        p.setPen(QColor(0, 100, 0));
        for (int k = 0; k < 4; ++k) {
            p.drawLine(QPointF(4, 8.5 + 4 * k), QPointF(18, 8.5 + 4 * k));
        }
        p.drawLine(QPointF(10.5, 4), QPointF(10.5, 22));
        p.setPen(QPen(QColor(0, 0, 160), 2));
        p.drawLine(QPointF(14, 14), QPointF(23, 14));
        p.drawLine(QPointF(19, 10), QPointF(23, 14));
        p.drawLine(QPointF(19, 18), QPointF(23, 14));
    }
    return px;
}

// Text with an optional subscript, returns the advance. `y` is the baseline.
double texto(QPainter& p, double x, double y, const QString& t, const QFont& f) {
    p.setFont(f);
    p.drawText(QPointF(x, y), t);
    // Returns the width of the text in that font, so callers add it to `x` and chain the next
    // piece.
    return QFontMetricsF(f).horizontalAdvance(t);
}

void esperar(int ms) {
    // A nested event loop that lasts `ms`. User input is left out so clicks are not acted on
    // during the pause, while painting and timers go on.
    QEventLoop bucle;
    QTimer::singleShot(ms, &bucle, &QEventLoop::quit);
    bucle.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

QPixmap PictureFormulaBishop() {
    // A fixed 440×124 picture. All positions below are pixels on it, with y at the text baselines.
    const int ancho = 440;
    const int alto = 124;
    QPixmap px(ancho, alto);
    px.fill(Qt::white);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::black);
    QFont recta(QStringLiteral("DejaVu Serif"), 12);
    QFont cursiva(recta);
    cursiva.setItalic(true);
    QFont pequena(recta);
    pequena.setPointSize(8);
    pequena.setItalic(true);
    QFont sigma(recta);
    sigma.setPointSize(20);
    QFont marca(QStringLiteral("DejaVu Sans"), 8);
    marca.setBold(true);

    // F = Σ [ (c·b + (W − U)·tan φ) / mα ] / Σ W·sin α
    double x = 10;
    x += texto(p, x, 64, QStringLiteral("F"), cursiva);
    x += texto(p, x + 2, 64, QStringLiteral(" = "), recta) + 6;
    // The left end of the main fraction bar. Both its numerator and denominator are centred on the
    // span from here to xFinMain.
    const double xMain = x;
    // Numerator: Σ and the inner fraction in brackets.
    double xn = xMain + 4;
    xn += texto(p, xn, 44, QStringLiteral("Σ"), sigma) + 4;
    const double xCorchete = xn;
    xn += texto(p, xn, 38, QStringLiteral("["), sigma);
    const double xInterior = xn + 2;
    double xi = xInterior;
    xi += texto(p, xi, 24, QStringLiteral("c"), cursiva);
    xi += texto(p, xi, 24, QStringLiteral("·"), recta);
    xi += texto(p, xi, 24, QStringLiteral("b"), cursiva);
    xi += texto(p, xi, 24, QStringLiteral(" + ("), recta);
    xi += texto(p, xi, 24, QStringLiteral("W"), cursiva);
    xi += texto(p, xi, 24, QStringLiteral(" − "), recta);
    xi += texto(p, xi, 24, QStringLiteral("U"), cursiva);
    xi += texto(p, xi, 24, QStringLiteral(")·tan "), recta);
    xi += texto(p, xi, 24, QStringLiteral("φ"), cursiva);
    // The inner fraction's bar reaches from xInterior to here.
    const double xFinInterior = xi + 2;
    p.setPen(QPen(Qt::black, 1.2));
    p.drawLine(QPointF(xInterior, 31), QPointF(xFinInterior, 31));
    const double wm = QFontMetricsF(cursiva).horizontalAdvance(QStringLiteral("m")) +
                      QFontMetricsF(pequena).horizontalAdvance(QStringLiteral("α"));
    // Centres "mα" under the inner bar, using the combined width of "m" and the small "α".
    double xm = (xInterior + xFinInterior - wm) / 2.0;
    xm += texto(p, xm, 48, QStringLiteral("m"), cursiva);
    texto(p, xm, 52, QStringLiteral("α"), pequena);
    double xc = xFinInterior + 2;
    xc += texto(p, xc, 38, QStringLiteral("]"), sigma);
    texto(p, xc + 1, 52, QStringLiteral("[1]"), marca);
    // The main bar also reaches past the "[1]" mark, so the numerator sets its length.
    const double xFinMain = xc + QFontMetricsF(marca).horizontalAdvance(QStringLiteral("[1]")) + 4;
    Q_UNUSED(xCorchete);
    // The main fraction bar and the driving sum.
    p.setPen(QPen(Qt::black, 1.4));
    p.drawLine(QPointF(xMain, 60), QPointF(xFinMain, 60));
    QFontMetricsF fmr(recta);
    const double wd = QFontMetricsF(sigma).horizontalAdvance(QStringLiteral("Σ")) + 6 +
                      QFontMetricsF(cursiva).horizontalAdvance(QStringLiteral("W")) +
                      fmr.horizontalAdvance(QStringLiteral("·sin ")) +
                      QFontMetricsF(cursiva).horizontalAdvance(QStringLiteral("α"));
    // Centres "ΣW·sin α" under the main bar, using the same font widths as the drawing.
    double xd = (xMain + xFinMain - wd) / 2.0;
    xd += texto(p, xd, 90, QStringLiteral("Σ"), sigma) + 6;
    xd += texto(p, xd, 86, QStringLiteral("W"), cursiva);
    xd += texto(p, xd, 86, QStringLiteral("·sin "), recta);
    texto(p, xd, 86, QStringLiteral("α"), cursiva);
    // The factor mα.
    double x2 = 10;
    x2 += texto(p, x2, 114, QStringLiteral("m"), cursiva);
    x2 += texto(p, x2, 118, QStringLiteral("α"), pequena);
    x2 += texto(p, x2, 114, QStringLiteral(" = cos "), recta);
    x2 += texto(p, x2, 114, QStringLiteral("α"), cursiva);
    x2 += texto(p, x2, 114, QStringLiteral(" · (1 + tan "), recta);
    x2 += texto(p, x2, 114, QStringLiteral("α"), cursiva);
    x2 += texto(p, x2, 114, QStringLiteral(" · tan "), recta);
    x2 += texto(p, x2, 114, QStringLiteral("φ"), cursiva);
    x2 += texto(p, x2, 114, QStringLiteral(" / "), recta);
    x2 += texto(p, x2, 114, QStringLiteral("F"), cursiva);
    texto(p, x2, 114, QStringLiteral(")"), recta);
    return px;
}

bool ExportarGrilla(const Grilla& g, const ContextoCalculo& c, Avisos& avisos, QWidget* padre) {
    Q_UNUSED(padre);
    // The last path chosen in this run comes before the context's starting path.
    QString inicial = ultimaRutaExportacion();
    if (inicial.isEmpty()) {
        inicial = c.rutaInicialExportacion;
    }
    QString ruta = avisos.archivoGrabar(QStringLiteral("Exportar archivo"), inicial,
                                        Tx(c.ingles, "Hoja de cálculo (*.xlsx)",
                                           "Spreadsheet (*.xlsx)"));
    if (ruta.isEmpty()) {
        return false;
    }
    // ".xlsx" is added unless the suffix is already xlsx in any case: "tabla.XLSX" is kept,
    // "tabla" becomes "tabla.xlsx".
    if (QFileInfo(ruta).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0) {
        ruta += QStringLiteral(".xlsx");
    }
    // Remembered even if a later step fails or the user declines to replace the file.
    ultimaRutaExportacion() = ruta;
    const QFileInfo fi(ruta);
    const QDir dir = fi.absoluteDir();
    // The name up to its first dot: "a.b.xlsx" gives "a", so the text file is "a.TXT" in the same
    // folder.
    const QString nombre = fi.fileName().section(QLatin1Char('.'), 0, 0);
    const QString intermedio = dir.filePath(nombre + QStringLiteral(".TXT"));
    auto noSePudo = [&](const QString& archivo) {
        avisos.informar(Tx(c.ingles, "No se pudo escribir el archivo ", "Could not write file ") +
                            QDir::toNativeSeparators(archivo),
                        Icono::Advertencia, true);
        return false;
    };

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The export always covers the whole grid, whatever rows and columns the context held.
    ParametrosGrilla par = c.parametros;
    par.primeraFila = 0;
    par.ultimaFila = g.filas() - 1;
    par.primeraColumna = 0;
    par.ultimaColumna = g.columnas() - 1;
    par.rutaExportacion = ruta.toStdString();
    // The text file is written before asking about the workbook. A failed write stops here and
    // restores the cursor first.
    if (!EscribirArchivoSeguro(intermedio.toStdString(), TextoExportacion(g, par))) {
        QGuiApplication::restoreOverrideCursor();
        return noSePudo(intermedio);
    }
    if (fi.exists()) {
        const QString pregunta =
            c.ingles && c.prog == Programa::Bishop
                ? QStringLiteral("File ") + ruta + QStringLiteral(" already exists; do you wnat to replace it?")
                : QStringLiteral("El archivo ") + ruta + QStringLiteral(" ya existe; desea Reemplazarlo?");
        // Any answer other than Si keeps the old workbook.
        if (avisos.mensaje(pregunta, QString(), Icono::Pregunta, Botones::SiNo, false) !=
            Respuesta::Si) {
            QGuiApplication::restoreOverrideCursor();
            return false;  // the intermediate text file stays
        }
    }
    // The text file's copy beside it, then the workbook itself (never deleted before the new one
    // is complete: it is written beside and renamed over the old one).
    const QString hoja = dir.filePath(QStringLiteral("HOJACALC.TXT"));
    if (!EscribirArchivoSeguro(hoja.toStdString(), TextoExportacion(g, par))) {
        QGuiApplication::restoreOverrideCursor();
        return noSePudo(hoja);
    }
    // The intermediate file is removed only after HOJACALC.TXT has been written.
    QFile::remove(intermedio);
    // The workbook holds one sheet, "Tabla". A non-empty reason means it was not written.
    const std::string motivo = EscribirLibro(ruta.toStdString(), {{"Tabla", g}});
    QGuiApplication::restoreOverrideCursor();
    if (!motivo.empty()) {
        return noSePudo(ruta);
    }
    // A context callback, when set, opens the file instead of the desktop.
    if (c.abrir) {
        c.abrir(ruta);
    } else {
        // Nothing is said when the desktop has no program for it.
        QDesktopServices::openUrl(QUrl::fromLocalFile(ruta));
    }
    return true;
}

void CopiarTabla(const Grilla& g, int fila1, int fila2, int col1, int col2, Avisos& avisos) {
    const QString t = Q(TextoCopia(g, fila1, fila2, col1, col2));
    QClipboard* cb = QGuiApplication::clipboard();
    // The clipboard is emptied first, then given only the text of the chosen range.
    cb->clear();
    cb->setText(t);
    avisos.informar(QStringLiteral("Se copió la tabla en el portapapeles"), Icono::Informacion,
                    false, QStringLiteral("KASTRIL"));
}

FrmCalculo::FrmCalculo(const TablaCalculo& t, ContextoCalculo c, Avisos& avisos, QWidget* padre)
    : QDialog(padre), m_c(std::move(c)), m_avisos(avisos), m_grilla(GrillaDeTabla(t, m_c.prog)) {
    setObjectName(QStringLiteral("frmCalculo"));
    setWindowTitle(Tx(m_c.ingles, "Tabla de Cálculo", "Calculations Table"));
    // A fixed-size dialog with a title and a close button only.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setMouseTracking(true);
    // F1 opens the page of the table shown: Bishop's, janbu's or the other methods'.
    setProperty("HelpPage", PaginaTablaCalculo(m_c.prog, m_c.metodo));

    const QFont fuente(QStringLiteral("Arial"), 9);
    m_tabla = new QTableWidget(m_grilla.filas(), m_grilla.columnas(), this);
    m_tabla->setObjectName(QStringLiteral("gridCalculo"));
    m_tabla->setFont(fuente);
    m_tabla->horizontalHeader()->hide();
    m_tabla->verticalHeader()->hide();
    m_tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabla->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_tabla->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tabla->setTextElideMode(Qt::ElideNone);
    m_tabla->setWordWrap(false);
    const QColor gris(216, 216, 216);
    for (int r = 0; r < m_grilla.filas(); ++r) {
        for (int col = 0; col < m_grilla.columnas(); ++col) {
            auto* it = new QTableWidgetItem(Q(m_grilla.celda(r, col)));
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // Fixed rows and fixed columns are greyed, like a header.
            const bool fija = r < m_grilla.filasFijas || col < m_grilla.columnasFijas;
            if (fija) {
                it->setBackground(gris);
            }
            const Alineacion a = m_grilla.alineacionCelda(r, col);
            it->setTextAlignment(Qt::AlignVCenter | (a == Alineacion::Derecha  ? Qt::AlignRight
                                                     : a == Alineacion::Centro ? Qt::AlignHCenter
                                                                               : Qt::AlignLeft));
            m_tabla->setItem(r, col, it);
        }
    }
    // Each column as wide as its widest text with a blank on each side, plus the margins the
    // style keeps inside a cell.
    const QFontMetrics fm(fuente);
    // The style's focus-frame margin plus one pixel, on each side. For example, a margin of 2
    // gives 6 px more per column.
    const int margen = 2 * (m_tabla->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_tabla) + 1);
    const double tpp = TwipsPorPixel();
    const std::vector<int> anchos = MedirComoVentana(m_grilla, fm);
    for (int col = 0; col < m_grilla.columnas(); ++col) {
        m_tabla->setColumnWidth(col, anchos[static_cast<std::size_t>(col)] + margen);
    }
    for (int r = 0; r < m_grilla.filas(); ++r) {
        m_tabla->setRowHeight(r, fm.height() + 3);
    }
    // The grid to print, when given, is measured with the window's font, so its twip widths match
    // the screen.
    if (m_c.tablaImpresa) {
        m_grillaImpresa = GrillaDeTabla(*m_c.tablaImpresa, m_c.prog);
        MedirComoVentana(*m_grillaImpresa, fm);
    }

    m_formula = new QLabel(this);
    m_formula->setObjectName(QStringLiteral("picFormula"));
    m_formula->setMouseTracking(true);
    m_formula->installEventFilter(this);
    // The formula is shown only for Bishop with Metodo::Propio. Otherwise it is hidden and has
    // zero size, so the top row takes no room for it.
    if (m_c.prog == Programa::Bishop && m_c.metodo == Metodo::Propio) {
        m_formula->setPixmap(PictureFormulaBishop());
        m_formula->setFixedSize(m_formula->pixmap().size());
    } else {
        m_formula->setFixedSize(0, 0);
        m_formula->hide();
    }

    // Both pictures of each button are drawn once here. pulsar swaps between them.
    for (int i = 0; i < 2; ++i) {
        m_suelto[i] = dibujarHerramienta(i, false);
        m_pulsado[i] = dibujarHerramienta(i, true);
        m_herr[i] = new QLabel(this);
        m_herr[i]->setObjectName(QStringLiteral("imgTool%1").arg(i));
        m_herr[i]->setPixmap(m_suelto[i]);
        m_herr[i]->setFixedSize(m_suelto[i].size());
        m_herr[i]->setMouseTracking(true);
        m_herr[i]->installEventFilter(this);
        m_herr[i]->setCursor(Qt::PointingHandCursor);
    }
    m_tips = new QLabel(this);
    m_tips->setObjectName(QStringLiteral("picTips"));
    m_tips->setStyleSheet(QStringLiteral("QLabel { background: #FFFFE1; color: black; border: 1px solid black; }"));
    m_tips->hide();

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto* arriba = new QHBoxLayout;
    arriba->setContentsMargins(5, 5, 0, 0);
    // 400 twips plus 4 pixels between the buttons.
    arriba->setSpacing(static_cast<int>(400.0 / tpp) + 4 - m_suelto[0].width());
    arriba->addWidget(m_herr[0], 0, Qt::AlignTop);
    arriba->addWidget(m_herr[1], 0, Qt::AlignTop);
    arriba->addStretch(1);
    arriba->addWidget(m_formula, 0, Qt::AlignTop | Qt::AlignRight);
    lay->addLayout(arriba);
    lay->addWidget(m_tabla, 0, Qt::AlignLeft | Qt::AlignTop);
    // The window follows its layout's size hint, so ajustar's fixed table size decides the window
    // size.
    lay->setSizeConstraint(QLayout::SetFixedSize);

    // Ctrl+P, Ctrl+X and Ctrl+C belong to the window even when the grid has the focus.
    m_tabla->installEventFilter(this);
    ajustar();
}

void FrmCalculo::ajustar() {
    const QScreen* pantalla = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    // Without a screen, a 1280×1024 area is assumed.
    const QRect disp = pantalla != nullptr ? pantalla->availableGeometry() : QRect(0, 0, 1280, 1024);
    const int nc = m_tabla->columnCount();
    int ancho = 2;
    for (int col = 0; col < nc; ++col) {
        // Each column adds its width plus one pixel of grid line. The starting 2 is the frame.
        ancho += m_tabla->columnWidth(col) + 1;
    }
    const int altoFila = m_tabla->rowCount() > 0 ? m_tabla->rowHeight(0) : 20;
    const int arriba = std::max(m_formula->height(), m_suelto[0].height() + 10);
    // As many rows as fit on the screen below the picture (and a title bar).
    const int libres = std::max(3, (disp.height() - arriba - 60) / (altoFila + 1));
    const int filas = std::min(m_tabla->rowCount(), libres);
    // Rows cut off need a vertical scroll bar, whose width is added.
    if (filas < m_tabla->rowCount()) {
        ancho += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    int alto = filas * (altoFila + 1) + 2;
    // A table wider than the screen is cut to the screen's width and gets the height of a
    // horizontal scroll bar.
    if (ancho > disp.width()) {
        ancho = disp.width();
        alto += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    // The table is never narrower than 600 px.
    m_tabla->setFixedSize(std::max(ancho, 600), alto);
    adjustSize();
}

void FrmCalculo::showEvent(QShowEvent* ev) {
    QDialog::showEvent(ev);
    // Runs only on the first show. The window's screen is known by then, so the size is measured
    // again against it and centred.
    if (!m_activado) {
        m_activado = true;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        ajustar();
        CentrarFormulario(this);
        // The current cell is (1, 1), or less on a small grid, without selecting it.
        m_tabla->setCurrentCell(std::min(1, m_tabla->rowCount() - 1),
                                std::min(1, m_tabla->columnCount() - 1),
                                QItemSelectionModel::NoUpdate);
        QGuiApplication::restoreOverrideCursor();
    }
}

void FrmCalculo::mostrarTip(int i) {
    const QString t = QLatin1Char(' ') +
                      (i == 0 ? QStringLiteral("Imprimir [Ctrl+P] ") : QStringLiteral("Exportar [Ctrl+X] "));
    m_tips->setText(t);
    m_tips->adjustSize();
    // The tip opens below and to the right of its button, and is moved back inside the window when
    // it would cross the right or bottom edge.
    QPoint p = m_herr[i]->pos() + QPoint(18, 23);
    if (p.x() + m_tips->width() > width() - 2) {
        p.setX(width() - 2 - m_tips->width());
    }
    if (p.y() + m_tips->height() > height() - 2) {
        p.setY(height() - 2 - m_tips->height());
    }
    m_tips->move(p);
    m_tips->raise();
    m_tips->show();
}

bool FrmCalculo::teclaVentana(const QKeyEvent* k) {
    // Only Ctrl on its own, or with the keypad flag. Shift or Alt combined with it does not count.
    if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) {
        return false;
    }
    switch (k->key()) {
    case Qt::Key_P:
    case Qt::Key_X:
    case Qt::Key_C:
        return true;
    default:
        return false;
    }
}

void FrmCalculo::mouseMoveEvent(QMouseEvent* ev) {
    // Any move over the window itself hides the tip. The button labels take their own moves in
    // eventFilter.
    m_tips->hide();
    QDialog::mouseMoveEvent(ev);
}

void FrmCalculo::keyPressEvent(QKeyEvent* ev) {
    if (teclaVentana(ev)) {
        switch (ev->key()) {
        case Qt::Key_P:
            Imprimir();
            break;
        case Qt::Key_X:
            Exportar();
            break;
        // Ctrl+C is the only key left after P and X.
        default:
            Copiar();
            break;
        }
        ev->accept();
        return;
    }
    QDialog::keyPressEvent(ev);
}

bool FrmCalculo::eventFilter(QObject* obj, QEvent* ev) {
    // Accepting ShortcutOverride keeps the grid's own shortcuts from taking Ctrl+P, Ctrl+X or
    // Ctrl+C. The key press that follows is sent to keyPressEvent.
    if (obj == m_tabla && (ev->type() == QEvent::ShortcutOverride || ev->type() == QEvent::KeyPress)) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if (teclaVentana(k)) {
            if (ev->type() == QEvent::KeyPress) {
                keyPressEvent(k);
            } else {
                ev->accept();
            }
            return true;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (obj != m_herr[i]) {
            continue;
        }
        // Entering a button shows its tip and lets the event go on.
        if (ev->type() == QEvent::Enter) {
            mostrarTip(i);
        } else if (ev->type() == QEvent::MouseMove) {
            // Taken here: a label passes the move on to the window, which would hide the tip.
            mostrarTip(i);
            return true;
        } else if (ev->type() == QEvent::MouseButtonPress) {
            pulsar(i);
            return true;
        }
    }
    // Moving over the formula picture hides the tip. The event goes on as usual.
    if (obj == m_formula && ev->type() == QEvent::MouseMove) {
        m_tips->hide();
    }
    return QDialog::eventFilter(obj, ev);
}

void FrmCalculo::pulsar(int i) {
    m_tips->hide();
    // repaint draws the pressed picture at once, because the pause that follows handles no input.
    m_herr[i]->setPixmap(m_pulsado[i]);
    m_herr[i]->repaint();
    esperar(100);
    if (i == 0) {
        Imprimir();
    } else {
        Exportar();
    }
    // The raised picture comes back only after the action returns, which can be after its dialogs
    // close.
    m_herr[i]->setPixmap(m_suelto[i]);
}

void FrmCalculo::Imprimir() {
    // The texts are in English only for Bishop with English chosen.
    const bool ingles = m_c.ingles && m_c.prog == Programa::Bishop;
    const Respuesta r = m_avisos.mensaje(
        Tx(ingles, "En realidad desea imprimir la Tabla de Cálculo?",
           "Do you really want to print the Calculation Table?"),
        Tx(ingles, "Imprimir Tabla", "Print Table"), Icono::Pregunta, Botones::SiNo, false);
    if (r != Respuesta::Si) {
        return;
    }
    // Without a printer in the context a private one is used, and it is destroyed on return.
    std::unique_ptr<QPrinter> propia;
    QPrinter* impresora = m_c.impresora;
    if (impresora == nullptr) {
        propia = std::make_unique<QPrinter>(QPrinter::HighResolution);
        impresora = propia.get();
        // A dialog is shown only when the system has no default printer. Cancelling it prints
        // nothing.
        if (QPrinterInfo::defaultPrinter().isNull()) {
            // No printer set up: let the user choose one, or a PDF file.
            QPrintDialog d(impresora, this);
            if (d.exec() != QDialog::Accepted) {
                return;
            }
        }
    }
    // The printed grid, when given, is printed instead of the one shown.
    const Grilla& g = m_grillaImpresa ? *m_grillaImpresa : m_grilla;
    ParametrosGrilla par = m_c.parametros;
    par.primeraFila = 0;
    par.ultimaFila = g.filas() - 1;
    par.primeraColumna = 0;
    par.ultimaColumna = g.columnas() - 1;
    BloqueTitulo titulo{m_c.fuenteTitulo, m_c.titulo};
    // A PDF file goes through the file writer; a printer's job is checked after it ends.
    const std::string motivo = ImprimirConSalida(
        *impresora, [&](QPrinter& p) { return ImprimirGrilla(p, g, par, &titulo); });
    if (!motivo.empty()) {
        // The message names the output file when one is set, and the printer otherwise.
        m_avisos.informar(Tx(m_c.ingles, "No se pudo imprimir en ", "Could not print to ") +
                              (impresora->outputFileName().isEmpty() ? impresora->printerName()
                                                                     : impresora->outputFileName()) +
                              QStringLiteral(" (") + Q(motivo) + QLatin1Char(')'),
                          Icono::Advertencia, true);
    }
}

void FrmCalculo::Exportar() { ExportarGrilla(m_grilla, m_c, m_avisos, this); }

void FrmCalculo::Copiar() {
    // Only the first selected range is copied. With no selection, the current cell alone is
    // copied.
    const QList<QTableWidgetSelectionRange> rangos = m_tabla->selectedRanges();
    int f1 = m_tabla->currentRow();
    int f2 = f1;
    int c1 = m_tabla->currentColumn();
    int c2 = c1;
    if (!rangos.isEmpty()) {
        f1 = rangos.first().topRow();
        f2 = rangos.first().bottomRow();
        c1 = rangos.first().leftColumn();
        c2 = rangos.first().rightColumn();
    }
    const int fila = m_tabla->currentRow();
    const int col = m_tabla->currentColumn();
    CopiarTabla(m_grilla, f1, f2, c1, c2, m_avisos);
    // The current cell is put back without changing the selection.
    m_tabla->setCurrentCell(fila, col, QItemSelectionModel::NoUpdate);
}

}  // namespace talud::gui
