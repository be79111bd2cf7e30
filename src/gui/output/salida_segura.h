// Print jobs and pictures written through the program's one file writer: the printer's output
// is carried through a private pipe into ArchivoSalida, which checks every write, syncs and
// renames, so a job that fails (a full disk, a folder that cannot be written) leaves the old file
// as it was, and a device or pipe named as the file is written in place.
#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "base/escritura.h"

class QPrinter;

namespace talud::gui {

class SalidaPdf {
  public:
    explicit SalidaPdf(const QString& destino);
    ~SalidaPdf();  // an unfinished job leaves the target as it was
    SalidaPdf(const SalidaPdf&) = delete;
    SalidaPdf& operator=(const SalidaPdf&) = delete;

    // Creates the new file and points `impresora` (PDF output) at the pipe that feeds it. False,
    // with `error()`, when the file cannot be created.
    bool abrir(QPrinter& impresora);
    // After the job has ended: the last bytes are written and the file is put in place. False,
    // with `error()`, when any write failed; the target is then untouched.
    bool terminar();
    // Drops the new file.
    void descartar();

    [[nodiscard]] const std::string& error() const { return m_error; }

  private:
    void cerrarTuberia();

    ArchivoSalida m_salida;
    std::string m_carpeta;   // private folder of the pipe
    std::string m_tuberia;
    int m_lector = -1;
    int m_retenedor = -1;    // keeps the pipe open until the job has ended
    std::thread m_hilo;
    std::atomic<bool> m_fallo{false};
    std::string m_error;
};

// Runs `trabajo` on `impresora`: into a PDF file through SalidaPdf, or on a printer, whose state
// is checked after the job. Returns an empty string on success, else the reason (English; the
// caller says which file or printer).
std::string ImprimirConSalida(QPrinter& impresora, const std::function<bool(QPrinter&)>& trabajo);

// Writes `img` as a PNG file through ArchivoSalida. Empty on success, else the reason.
std::string EscribirPng(const QImage& img, const std::string& archivo);

}  // namespace talud::gui
