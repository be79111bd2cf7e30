// PDF print jobs written through a pipe into ArchivoSalida, and PNG pictures streamed into it.
#include "output/salida_segura.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QImageWriter>
#include <QPrinter>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <ctime>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talud::gui {

namespace {

// The writer as a device for Qt's image writers.
class DispositivoSalida : public QIODevice {
  public:
    explicit DispositivoSalida(ArchivoSalida& s) : m_s(s) { open(QIODevice::WriteOnly); }
    [[nodiscard]] bool isSequential() const override { return true; }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* datos, qint64 n) override {
        return m_s.escribir(std::string_view(datos, static_cast<std::size_t>(n))) ? n : -1;
    }

  private:
    ArchivoSalida& m_s;
};

constexpr const char* kPrefijoCarpeta = "taludes-pdf-";

// Whether the process `pid` still runs (or may: a process of another user answers EPERM).
bool procesoVivo(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// Removes the print-job folders that runs killed before their end left in `tmp`: folders of
// ours named "taludes-pdf-PID-XXXXXX" whose process has ended, and folders of the earlier
// name "taludes-pdf-XXXXXX" untouched for a day. Only the pipe inside is removed, never
// through a link, and the folder only when it is then empty.
void limpiarCarpetasHuerfanas(const std::string& tmp) {
    DIR* d = ::opendir(tmp.c_str());
    if (d == nullptr) {
        return;
    }
    const std::string prefijo = kPrefijoCarpeta;
    const time_t ahora = ::time(nullptr);
    while (const dirent* ent = ::readdir(d)) {
        const std::string nombre = ent->d_name;
        if (nombre.compare(0, prefijo.size(), prefijo) != 0) {
            continue;
        }
        const std::string ruta = tmp + "/" + nombre;
        struct stat st {};
        if (::lstat(ruta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
            continue;
        }
        const std::string resto = nombre.substr(prefijo.size());
        const std::size_t guion = resto.find('-');
        bool huerfana = false;
        if (guion != std::string::npos && guion > 0 &&
            resto.find_first_not_of("0123456789") == guion) {
            errno = 0;
            const long pid = std::strtol(resto.substr(0, guion).c_str(), nullptr, 10);
            huerfana = errno == 0 && pid > 0 && !procesoVivo(pid);
        } else {
            huerfana = ahora - st.st_mtime > 24 * 3600;
        }
        if (!huerfana) {
            continue;
        }
        const int fd = ::open(ruta.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat dentro {};
        if (::fstatat(fd, "salida.pdf", &dentro, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISFIFO(dentro.st_mode) || S_ISREG(dentro.st_mode))) {
            ::unlinkat(fd, "salida.pdf", 0);
        }
        ::close(fd);
        ::rmdir(ruta.c_str());
    }
    ::closedir(d);
}

}  // namespace

SalidaPdf::SalidaPdf(const QString& destino) : m_salida(QFile::encodeName(destino).toStdString()) {}

SalidaPdf::~SalidaPdf() { descartar(); }

bool SalidaPdf::abrir(QPrinter& impresora) {
    if (!m_salida.abrir()) {
        m_error = m_salida.error();
        return false;
    }
    // The pipe lives in a folder of our own, so that no one else can open or replace it. Its
    // name carries our process number, by which a later run knows a folder whose run was killed.
    const std::string tmp = QFile::encodeName(QDir::tempPath()).toStdString();
    limpiarCarpetasHuerfanas(tmp);
    std::string plantilla = tmp + "/" + kPrefijoCarpeta + std::to_string(::getpid()) + "-XXXXXX";
    std::vector<char> buf(plantilla.begin(), plantilla.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) {
        m_error = "cannot create a private folder for the print job";
        m_salida.descartar();
        return false;
    }
    m_carpeta = buf.data();
    m_tuberia = m_carpeta + "/salida.pdf";
    if (::mkfifo(m_tuberia.c_str(), 0600) != 0) {
        m_error = "cannot create the pipe of the print job";
        descartar();
        return false;
    }
    // Our own reading end first, so that opening the writing ends never waits.
    m_lector = ::open(m_tuberia.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_lector >= 0) {
        m_retenedor = ::open(m_tuberia.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    }
    if (m_lector < 0 || m_retenedor < 0) {
        m_error = "cannot open the pipe of the print job";
        descartar();
        return false;
    }
    ::fcntl(m_lector, F_SETFL, ::fcntl(m_lector, F_GETFL) & ~O_NONBLOCK);
    m_hilo = std::thread([this] {
        std::vector<char> b(1 << 16);
        for (;;) {
            const ssize_t n = ::read(m_lector, b.data(), b.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            // After a failure the rest is read and dropped, so that the printer never waits.
            if (!m_fallo && !m_salida.escribir(std::string_view(b.data(), static_cast<std::size_t>(n)))) {
                m_fallo = true;
            }
        }
    });
    impresora.setOutputFileName(QFile::decodeName(m_tuberia.c_str()));
    return true;
}

void SalidaPdf::cerrarTuberia() {
    if (m_retenedor >= 0) {
        ::close(m_retenedor);
        m_retenedor = -1;
    }
    if (m_hilo.joinable()) {
        m_hilo.join();
    }
    if (m_lector >= 0) {
        ::close(m_lector);
        m_lector = -1;
    }
    if (!m_tuberia.empty()) {
        ::unlink(m_tuberia.c_str());
        m_tuberia.clear();
    }
    if (!m_carpeta.empty()) {
        ::rmdir(m_carpeta.c_str());
        m_carpeta.clear();
    }
}

bool SalidaPdf::terminar() {
    cerrarTuberia();
    if (m_fallo) {
        m_error = m_salida.error();
        m_salida.descartar();
        return false;
    }
    if (!m_salida.terminar()) {
        m_error = m_salida.error();
        return false;
    }
    return true;
}

void SalidaPdf::descartar() {
    cerrarTuberia();
    m_salida.descartar();
}

std::string ImprimirConSalida(QPrinter& impresora, const std::function<bool(QPrinter&)>& trabajo) {
    if (impresora.outputFormat() != QPrinter::PdfFormat) {
        if (!trabajo(impresora)) {
            return "the print job could not be sent";
        }
        return impresora.printerState() == QPrinter::Error ? "the printer reported an error" : "";
    }
    const QString destino = impresora.outputFileName();
    if (destino.isEmpty()) {
        return "no file name";
    }
    SalidaPdf salida(destino);
    if (!salida.abrir(impresora)) {
        return salida.error();
    }
    const bool ok = trabajo(impresora);
    // The printer keeps the name the user chose.
    impresora.setOutputFileName(destino);
    if (!ok) {
        salida.descartar();
        return "the print job could not be finished";
    }
    if (!salida.terminar()) {
        return salida.error();
    }
    return {};
}

std::string EscribirPng(const QImage& img, const std::string& archivo) {
    ArchivoSalida salida(archivo);
    if (!salida.abrir()) {
        return "cannot write " + archivo + " (" + salida.error() + ")";
    }
    bool ok = false;
    {
        DispositivoSalida d(salida);
        QImageWriter w(&d, "png");
        ok = w.write(img);
    }
    if (!ok || !salida.terminar()) {
        const std::string motivo = salida.error().empty() ? "the picture could not be encoded" : salida.error();
        salida.descartar();
        return "cannot write " + archivo + " (" + motivo + ")";
    }
    return {};
}

}  // namespace talud::gui
