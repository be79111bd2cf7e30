// Dragging a box on the drawing area: an application-wide event filter that takes the mouse on
// the drawing and holds every other input still until the box is dragged or Esc is pressed.
#include "canvas/caja_arrastre.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QRubberBand>

#include <algorithm>
#include <cmath>

#include "canvas/lienzo.h"

namespace talud::gui {

namespace {

// Fewer pixels than this across or up is a click, not a box.
constexpr int kMinimoPixeles = 3;

class FiltroCaja : public QObject {
  public:
    FiltroCaja(Lienzo* lienzo, CajaMundo& caja, const std::function<void(Punto)>& alMover,
               QEventLoop& bucle)
        : m_lienzo(lienzo), m_caja(caja), m_alMover(alMover), m_bucle(bucle),
          m_banda(new QRubberBand(QRubberBand::Rectangle, lienzo)) {
        m_banda->setObjectName(QStringLiteral("bandaCaja"));
        m_banda->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    ~FiltroCaja() override { delete m_banda; }

    [[nodiscard]] bool hecho() const { return m_hecho; }

    void terminar(bool hecho) {
        m_hecho = hecho;
        if (m_banda) {
            m_banda->hide();
        }
        m_bucle.quit();
    }

  protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        switch (ev->type()) {
        case QEvent::ShortcutOverride:
            // Taken as a plain key, so that no menu shortcut runs meanwhile.
            ev->accept();
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Escape) {
                terminar(false);
            }
            return true;
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::Wheel:
            return obj->isWidgetType();
        case QEvent::Close:
            if (obj == m_lienzo->window()) {
                ev->ignore(); // closing the window first ends the drag
                terminar(false);
                return true;
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            if (obj == m_lienzo ||
                (obj->isWidgetType() && m_lienzo->isAncestorOf(static_cast<QWidget*>(obj)))) {
                // On the drawing or on what lies over it (the factor-of-safety panel).
                auto* me = static_cast<QMouseEvent*>(ev);
                const QPointF pos =
                    obj == m_lienzo ? me->position()
                                    : static_cast<QWidget*>(obj)->mapTo(m_lienzo, me->position());
                raton(me->type(), me->button(), pos);
                return true;
            }
            // The window system's own windows pass the event on to their widgets; every other
            // widget (palette, menus, status line) is held still.
            return obj->isWidgetType() && ev->type() != QEvent::MouseMove;
        default:
            return false;
        }
    }

  private:
    Punto mundo(QPointF px) const {
        return MundoAjustado(m_lienzo->vista(), px, m_lienzo->pasoX(), m_lienzo->pasoY());
    }

    void raton(QEvent::Type tipo, Qt::MouseButton boton, QPointF pos) {
        const QPoint px = pos.toPoint();
        switch (tipo) {
        case QEvent::MouseButtonPress:
            if (boton == Qt::RightButton) {
                terminar(false); // the right button cancels as Esc does
            } else if (boton == Qt::LeftButton && m_lienzo->vista().valida()) {
                m_pulsado = true;
                m_inicio = px;
                m_banda->setGeometry(QRect(px, QSize(1, 1)));
                m_banda->show();
            }
            break;
        case QEvent::MouseMove:
            if (m_pulsado) {
                m_banda->setGeometry(
                    QRect(QPoint(std::min(m_inicio.x(), px.x()), std::min(m_inicio.y(), px.y())),
                          QPoint(std::max(m_inicio.x(), px.x()), std::max(m_inicio.y(), px.y()))));
            }
            if (m_alMover && m_lienzo->vista().valida()) {
                m_alMover(mundo(pos));
            }
            break;
        case QEvent::MouseButtonRelease: {
            if (!m_pulsado || boton != Qt::LeftButton) {
                break;
            }
            m_pulsado = false;
            m_banda->hide();
            if (std::abs(px.x() - m_inicio.x()) < kMinimoPixeles ||
                std::abs(px.y() - m_inicio.y()) < kMinimoPixeles) {
                break; // a click: still waiting for a box
            }
            const Punto a = mundo(QPointF(m_inicio));
            const Punto b = mundo(pos);
            const CajaMundo c{std::min<double>(a.X, b.X), std::min<double>(a.Y, b.Y),
                              std::max<double>(a.X, b.X), std::max<double>(a.Y, b.Y)};
            if (c.x1 <= c.x0 || c.y1 <= c.y0) {
                break; // both corners snapped onto one line
            }
            m_caja = c;
            terminar(true);
            break;
        }
        default:
            break;
        }
    }

    Lienzo* m_lienzo;
    CajaMundo& m_caja;
    const std::function<void(Punto)>& m_alMover;
    QEventLoop& m_bucle;
    QPointer<QRubberBand> m_banda; // a child of the drawing, which may go first
    bool m_pulsado = false;
    bool m_hecho = false;
    QPoint m_inicio;
};

} // namespace

bool ArrastrarCaja(Lienzo* lienzo, const QString& indicacion, CajaMundo& caja,
                   const std::function<void(Punto)>& alMover) {
    if (lienzo == nullptr || !lienzo->vista().valida()) {
        return false;
    }
    QPointer<Lienzo> vivo(lienzo);
    const bool cursorPropio = lienzo->testAttribute(Qt::WA_SetCursor);
    const QCursor cursorAntes = lienzo->cursor();
    lienzo->setCursor(Qt::CrossCursor);
    auto* aviso = new QLabel(indicacion, lienzo);
    aviso->setObjectName(QStringLiteral("avisoCaja"));
    aviso->setAttribute(Qt::WA_TransparentForMouseEvents);
    aviso->setAutoFillBackground(true);
    aviso->setStyleSheet(
        QStringLiteral("background: #ffffe1; border: 1px solid gray; padding: 3px;"));
    aviso->adjustSize();
    aviso->move(8, 8);
    aviso->show();

    QEventLoop bucle;
    FiltroCaja filtro(lienzo, caja, alMover, bucle);
    QObject::connect(lienzo, &QObject::destroyed, &bucle, [&filtro] { filtro.terminar(false); });
    qApp->installEventFilter(&filtro);
    bucle.exec();
    qApp->removeEventFilter(&filtro);
    if (vivo) {
        delete aviso;
        if (cursorPropio) {
            lienzo->setCursor(cursorAntes);
        } else {
            lienzo->unsetCursor();
        }
        lienzo->DibujarSeleccion();
    }
    return filtro.hecho();
}

} // namespace talud::gui
