// The window's modal questions, messages, input boxes and file and font choices, behind one
// small interface that the program answers with real dialogs and the tests with a script.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QWidget;

namespace talud::gui {

enum class Icono { Ninguno, Informacion, Advertencia, Pregunta, Error };
// The buttons of a message box; the first is the default, except in SiNoCancelarDefectoCancelar
// (Yes, No and Cancel with Cancel the default, so that Enter changes nothing).
enum class Botones { Aceptar, SiNo, SiNoCancelar, AceptarCancelar, SiNoCancelarDefectoCancelar };
enum class Respuesta { Aceptar, Si, No, Cancelar };

class Avisos {
public:
    virtual ~Avisos() = default;
    // A message box; `beep` sounds first (the refusals of the commands).
    virtual Respuesta mensaje(const QString& texto, const QString& titulo, Icono icono,
                              Botones botones, bool beep) = 0;
    // A question answered by one of the buttons named `opciones` (the first is the default) or
    // by the cancel button `cancelar` (as Esc does): the index of the button chosen, -1 when
    // cancelled.
    virtual int eleccion(const QString& texto, const QString& titulo, Icono icono,
                         const QStringList& opciones, const QString& cancelar) = 0;
    // An input box; false when it was cancelled.
    virtual bool entrada(const QString& titulo, const QString& prompt, QString& valor) = 0;
    // File dialogs: the chosen path, or empty when cancelled.
    virtual QString archivoAbrir(const QString& titulo, const QString& directorio,
                                 const QString& filtro) = 0;
    virtual QString archivoGrabar(const QString& titulo, const QString& inicial,
                                  const QString& filtro) = 0;
    // Font dialog; false when closed without a font.
    virtual bool fuente(const QString& titulo, QFont& f) = 0;
    // A beep alone.
    virtual void beep() = 0;

    void informar(const QString& texto, Icono icono = Icono::Advertencia, bool conBeep = true,
                  const QString& titulo = {}) {
        mensaje(texto, titulo, icono, Botones::Aceptar, conBeep);
    }
};

// The real dialogs, parented to the main window.
class AvisosQt : public Avisos {
public:
    explicit AvisosQt(QWidget* padre) : m_padre(padre) {}
    Respuesta mensaje(const QString& texto, const QString& titulo, Icono icono, Botones botones,
                      bool beep) override;
    int eleccion(const QString& texto, const QString& titulo, Icono icono,
                 const QStringList& opciones, const QString& cancelar) override;
    bool entrada(const QString& titulo, const QString& prompt, QString& valor) override;
    QString archivoAbrir(const QString& titulo, const QString& directorio,
                         const QString& filtro) override;
    QString archivoGrabar(const QString& titulo, const QString& inicial,
                          const QString& filtro) override;
    bool fuente(const QString& titulo, QFont& f) override;
    void beep() override;

    void setPadre(QWidget* padre) { m_padre = padre; }

private:
    QWidget* m_padre;
};

}  // namespace talud::gui
