// A paint device that keeps the texts and the polylines painted on it (with their pen colours),
// to read what a widget or a painter writes and draws (a legend, a label, a failure circle, a
// polyline) without reading pixels.
#pragma once

#include <QColor>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPolygonF>
#include <QStringList>
#include <QTextItem>
#include <QTransform>

#include <vector>

namespace talud::gui {

class RegistroPintado : public QPaintDevice {
public:
    struct Trazo {
        QPolygonF puntos;  // in the device's pixels
        QColor color;
    };

    explicit RegistroPintado(QSize tamano) : m_tamano(tamano), m_motor(this) {}
    ~RegistroPintado() override = default;

    [[nodiscard]] QPaintEngine* paintEngine() const override { return &m_motor; }
    [[nodiscard]] const std::vector<Trazo>& trazos() const { return m_trazos; }
    [[nodiscard]] const QStringList& textos() const { return m_textos; }
    void borrar() {
        m_textos.clear();
        m_trazos.clear();
    }

protected:
    [[nodiscard]] int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return m_tamano.width();
        case PdmHeight:
            return m_tamano.height();
        case PdmWidthMM:
            return m_tamano.width() * 254 / 960;
        case PdmHeightMM:
            return m_tamano.height() * 254 / 960;
        case PdmNumColors:
            return 1 << 24;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Motor : public QPaintEngine {
    public:
        explicit Motor(RegistroPintado* d) : QPaintEngine(QPaintEngine::AllFeatures), m_d(d) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& s) override {
            if (s.state() & QPaintEngine::DirtyPen) {
                m_pluma = s.pen().color();
            }
            if (s.state() & QPaintEngine::DirtyTransform) {
                m_transformacion = s.transform();
            }
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF&, const QTextItem& t) override { m_d->m_textos << t.text(); }
        void drawPolygon(const QPointF* p, int n, PolygonDrawMode modo) override {
            if (modo != QPaintEngine::PolylineMode) {
                return;
            }
            QPolygonF puntos;
            for (int i = 0; i < n; ++i) {
                puntos << m_transformacion.map(p[i]);
            }
            m_d->m_trazos.push_back({puntos, m_pluma});
        }
        [[nodiscard]] Type type() const override { return QPaintEngine::User; }

    private:
        RegistroPintado* m_d;
        QColor m_pluma;
        QTransform m_transformacion;
    };

    QSize m_tamano;
    mutable Motor m_motor;
    std::vector<Trazo> m_trazos;
    QStringList m_textos;
};

}  // namespace talud::gui
