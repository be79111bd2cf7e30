// A paint device that keeps the polylines painted on it with their pen colours, to read which
// lines a widget draws (a failure circle, a polyline) without reading pixels.
#pragma once

#include <QColor>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPolygonF>
#include <QTransform>

#include <vector>

namespace talud::gui {

class TrazosPintados : public QPaintDevice {
public:
    struct Trazo {
        QPolygonF puntos;  // in the device's pixels
        QColor color;
    };

    explicit TrazosPintados(QSize tamano) : m_tamano(tamano), m_motor(this) {}
    ~TrazosPintados() override = default;

    [[nodiscard]] QPaintEngine* paintEngine() const override { return &m_motor; }
    [[nodiscard]] const std::vector<Trazo>& trazos() const { return m_trazos; }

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
        explicit Motor(TrazosPintados* d) : QPaintEngine(QPaintEngine::AllFeatures), m_d(d) {}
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
        void drawTextItem(const QPointF&, const QTextItem&) override {}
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
        TrazosPintados* m_d;
        QColor m_pluma;
        QTransform m_transformacion;
    };

    QSize m_tamano;
    mutable Motor m_motor;
    std::vector<Trazo> m_trazos;
};

}  // namespace talud::gui
