// A scripted responder for the window's questions, input boxes and file dialogs.
#pragma once

#include <QStringList>

#include <deque>

#include "shell/avisos.h"

namespace talud::gui {

class AvisosGuion : public Avisos {
public:
    std::deque<Respuesta> respuestas;  // answers to questions, in order (default: No)
    std::deque<QString> archivos;      // paths chosen in file dialogs (empty: cancelled)
    std::deque<QString> entradas;      // answers to input boxes
    std::deque<QString> elecciones;    // buttons pressed in questions of named buttons, by their
                                       // text without its '&' (empty: cancelled)
    QList<QStringList> opciones;       // the buttons each of those questions offered, cancel last
    QStringList mensajes;              // every text shown
    QStringList titulos;

    Respuesta mensaje(const QString& texto, const QString& titulo, Icono /*icono*/,
                      Botones botones, bool /*beep*/) override {
        mensajes << texto;
        titulos << titulo;
        if (botones == Botones::Aceptar) {
            return Respuesta::Aceptar;
        }
        if (respuestas.empty()) {
            return Respuesta::No;
        }
        const Respuesta r = respuestas.front();
        respuestas.pop_front();
        return r;
    }
    int eleccion(const QString& texto, const QString& titulo, Icono /*icono*/, const QStringList& botones,
                 const QString& cancelar) override {
        mensajes << texto;
        titulos << titulo;
        opciones << (botones + QStringList{cancelar});
        if (elecciones.empty()) {
            return -1;
        }
        const QString e = elecciones.front();
        elecciones.pop_front();
        for (qsizetype i = 0; i < botones.size(); ++i) {
            if (QString(botones[i]).remove(QLatin1Char('&')) == e) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    bool entrada(const QString& /*titulo*/, const QString& prompt, QString& valor) override {
        mensajes << prompt;
        if (entradas.empty()) {
            return false;
        }
        valor = entradas.front();
        entradas.pop_front();
        return true;
    }
    QString archivoAbrir(const QString& /*t*/, const QString& /*d*/, const QString& /*f*/) override {
        return siguienteArchivo();
    }
    QString archivoGrabar(const QString& /*t*/, const QString& /*i*/, const QString& /*f*/) override {
        return siguienteArchivo();
    }
    bool fuente(const QString& /*titulo*/, QFont& f) override {
        if (fuenteElegida.family().isEmpty()) {
            return false;
        }
        f = fuenteElegida;
        return true;
    }
    void beep() override { ++beeps; }

    QFont fuenteElegida{QString()};
    int beeps = 0;

private:
    QString siguienteArchivo() {
        if (archivos.empty()) {
            return {};
        }
        QString a = archivos.front();
        archivos.pop_front();
        return a;
    }
};

}  // namespace talud::gui
