// The one file writer of the programs: a unique temporary file created exclusively beside the
// target, checked writes, sync, the old mode kept, rename; devices and pipes written in place.
#include "base/escritura.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <system_error>
#include <thread>
#include <chrono>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talud {

namespace {

constexpr std::size_t kBloque = 1 << 16;
constexpr const char* kMarca = ".~taludes-";
constexpr const char* kFin = ".tmp";

std::atomic<long long> g_fallarTras{-1};

std::string motivoErrno(int err) { return std::error_code(err, std::generic_category()).message(); }

std::string carpetaDe(const std::string& ruta) {
    const auto barra = ruta.find_last_of('/');
    if (barra == std::string::npos) {
        return ".";
    }
    return barra == 0 ? "/" : ruta.substr(0, barra);
}

std::string nombreDe(const std::string& ruta) {
    const auto barra = ruta.find_last_of('/');
    return barra == std::string::npos ? ruta : ruta.substr(barra + 1);
}

// The process's file-creation mask, read without changing it where the system tells it.
mode_t mascaraCreacion() {
    static const mode_t mascara = [] {
        std::ifstream in("/proc/self/status");
        std::string linea;
        while (std::getline(in, linea)) {
            if (linea.rfind("Umask:", 0) == 0) {
                return static_cast<mode_t>(std::strtoul(linea.c_str() + 6, nullptr, 8));
            }
        }
        const mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    return mascara;
}

// A link that another user planted in a shared folder (sticky and writable by everyone) is
// not followed, as the system itself refuses to follow it when opening.
bool enlaceDeConfianza(const std::string& enlace, const struct stat& lst) {
    struct stat dir {};
    if (::stat(carpetaDe(enlace).c_str(), &dir) != 0) {
        return false;
    }
    const bool compartida = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
    return !compartida || lst.st_uid == ::geteuid() || lst.st_uid == dir.st_uid;
}

std::string sufijoAleatorio() {
    static constexpr char kLetras[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 gen{std::random_device{}() ^
                                     (static_cast<std::uint64_t>(::getpid()) << 32U)};
    std::string s(8, 'x');
    for (char& c : s) {
        c = kLetras[gen() % (sizeof kLetras - 1)];
    }
    return s;
}

// Temporary files of `nombre` in `carpeta` left by runs of ours that no longer exist.
void limpiarHuerfanos(const std::string& carpeta, const std::string& nombre) {
    DIR* d = ::opendir(carpeta.c_str());
    if (d == nullptr) {
        return;
    }
    const std::string prefijo = nombre + kMarca;
    while (const dirent* ent = ::readdir(d)) {
        const std::string n = ent->d_name;
        if (n.size() <= prefijo.size() + 4 || n.compare(0, prefijo.size(), prefijo) != 0 ||
            n.compare(n.size() - 4, 4, kFin) != 0) {
            continue;
        }
        const std::string resto = n.substr(prefijo.size());
        const auto guion = resto.find('-');
        if (guion == std::string::npos || guion == 0) {
            continue;
        }
        char* fin = nullptr;
        const long pid = std::strtol(resto.c_str(), &fin, 10);
        if (fin != resto.c_str() + guion || pid <= 0 || pid > INT_MAX || pid == ::getpid()) {
            continue;
        }
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) {
            continue;  // its writer is still there (or not ours to ask)
        }
        const std::string ruta = carpeta + "/" + n;
        struct stat st {};
        if (::lstat(ruta.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
            ::unlink(ruta.c_str());
        }
    }
    ::closedir(d);
}

}  // namespace

ArchivoSalida::ArchivoSalida(std::string destino) : m_destino(std::move(destino)) {}

ArchivoSalida::~ArchivoSalida() {
    if (!m_terminado) {
        descartar();
    }
}

bool ArchivoSalida::fallar(const std::string& motivo) {
    if (!m_fallo) {
        m_error = motivo;
    }
    m_fallo = true;
    return false;
}

bool ArchivoSalida::abrir() {
    if (m_destino.empty()) {
        return fallar("no file name");
    }
    m_final = m_destino;
    struct stat lst {};
    if (::lstat(m_destino.c_str(), &lst) == 0) {
        struct stat st = lst;
        bool enlaceRoto = false;
        if (S_ISLNK(lst.st_mode)) {
            enlaceRoto = ::stat(m_destino.c_str(), &st) != 0;
        }
        if (!enlaceRoto && S_ISDIR(st.st_mode)) {
            return fallar("is a folder");
        }
        if (!enlaceRoto && S_ISBLK(st.st_mode)) {
            return fallar("is a disk device");
        }
        if (!enlaceRoto && !S_ISREG(st.st_mode)) {
            // A terminal, a pipe, /dev/null...: written in place. A pipe nobody reads is refused
            // rather than waited on.
            const int fd = ::open(m_destino.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) {
                return fallar(errno == ENXIO ? "is a pipe that nobody reads" : motivoErrno(errno));
            }
            struct stat abierto {};
            if (::fstat(fd, &abierto) != 0 || S_ISREG(abierto.st_mode) || S_ISDIR(abierto.st_mode)) {
                ::close(fd);
                return fallar("changed while it was being opened");
            }
            const int flags = ::fcntl(fd, F_GETFL);
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            m_fd = fd;
            m_directo = true;
            return true;
        }
        if (!enlaceRoto && S_ISLNK(lst.st_mode) && enlaceDeConfianza(m_destino, lst)) {
            // The link stays; the file it names is replaced.
            if (char* real = ::realpath(m_destino.c_str(), nullptr)) {
                m_final = real;
                std::free(real);
            }
        }
        if (!enlaceRoto && S_ISREG(st.st_mode)) {
            m_modoViejo = true;
            m_modo = st.st_mode & 07777U;
            m_uid = st.st_uid;
            m_gid = st.st_gid;
        }
    }
    const std::string carpeta = carpetaDe(m_final);
    const std::string nombre = nombreDe(m_final);
    limpiarHuerfanos(carpeta, nombre);
    for (int intento = 0; intento < 100; ++intento) {
        const std::string t = carpeta + "/" + nombre + kMarca + std::to_string(::getpid()) + "-" +
                              sufijoAleatorio() + kFin;
        const int fd = ::open(t.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            m_fd = fd;
            m_temporal = t;
            return true;
        }
        if (errno != EEXIST) {
            return fallar(errno == ENOENT ? "the folder does not exist" : motivoErrno(errno));
        }
    }
    return fallar("no free temporary name");
}

std::string ArchivoSalida::rutaAbierta() const {
    if (m_fd < 0) {
        return {};
    }
    if (::access("/proc/self/fd", X_OK) == 0) {
        return "/proc/self/fd/" + std::to_string(m_fd);
    }
    return m_directo ? m_destino : m_temporal;
}

bool ArchivoSalida::escribir(std::string_view bytes) {
    if (m_fallo || m_fd < 0) {
        return fallar("the file is not open");
    }
    m_buffer.append(bytes);
    return m_buffer.size() < kBloque || vaciar();
}

bool ArchivoSalida::vaciar() {
    std::size_t hecho = 0;
    while (hecho < m_buffer.size()) {
        std::size_t n = m_buffer.size() - hecho;
        const long long resto = g_fallarTras.load();
        if (resto == 0) {
            m_buffer.clear();
            return fallar(motivoErrno(ENOSPC));
        }
        if (resto > 0 && static_cast<unsigned long long>(resto) < n) {
            n = static_cast<std::size_t>(resto);
        }
        const ssize_t w = ::write(m_fd, m_buffer.data() + hecho, n);
        if (w < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            m_buffer.clear();
            return fallar(motivoErrno(err));
        }
        if (resto > 0) {
            g_fallarTras.fetch_sub(w);
        }
        hecho += static_cast<std::size_t>(w);
    }
    m_buffer.clear();
    return true;
}

bool ArchivoSalida::terminar() {
    if (m_terminado) {
        return !m_fallo;
    }
    if (m_fd < 0 || m_fallo || !vaciar()) {
        if (!m_fallo) {
            fallar("the file is not open");
        }
        descartar();
        return false;
    }
    if (m_directo) {
        const int fd = m_fd;
        m_fd = -1;
        m_terminado = true;
        if (::close(fd) != 0 && errno != EINTR) {
            return fallar(motivoErrno(errno));
        }
        return true;
    }
    // On disk before it replaces the old file, so a crash cannot leave a short file behind.
    if (::fsync(m_fd) != 0) {
        fallar(motivoErrno(errno));
        descartar();
        return false;
    }
    if (m_modoViejo) {
        // The owner only where we may give it (as root); the mode in any case.
        if (m_uid != ::geteuid() || m_gid != ::getegid()) {
            [[maybe_unused]] const int r = ::fchown(m_fd, m_uid, m_gid);
        }
        ::fchmod(m_fd, static_cast<mode_t>(m_modo));
    } else {
        ::fchmod(m_fd, static_cast<mode_t>(0666 & ~mascaraCreacion()));
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        fallar(motivoErrno(errno));
        descartar();
        return false;
    }
    if (::rename(m_temporal.c_str(), m_final.c_str()) != 0) {
        fallar(motivoErrno(errno));
        descartar();
        return false;
    }
    m_temporal.clear();
    m_terminado = true;
    // The new name on disk too.
    const int dir = ::open(carpetaDe(m_final).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void ArchivoSalida::descartar() {
    if (m_terminado && m_fd < 0 && m_temporal.empty()) {
        return;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporal.empty()) {
        ::unlink(m_temporal.c_str());
        m_temporal.clear();
    }
    m_buffer.clear();
    m_terminado = true;
    if (!m_fallo) {
        m_fallo = true;
        m_error = "discarded";
    }
}

CerrojoPar::CerrojoPar(const std::string& archivo, Modo modo, double espera) {
    m_fd = ::open(carpetaDe(archivo).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) {
        return;  // a folder we cannot open: nothing to lock by
    }
    const int tipo = (modo == Modo::Escritura ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::duration<double>(espera);
    for (;;) {
        if (::flock(m_fd, tipo) == 0) {
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            break;  // the file system takes no locks
        }
        if (std::chrono::steady_clock::now() >= limite) {
            m_ocupado = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(m_fd);
    m_fd = -1;
}

CerrojoPar::~CerrojoPar() {
    if (m_fd >= 0) {
        ::close(m_fd);  // releases the lock
    }
}

std::string EscribirArchivo(const std::string& archivo, std::string_view bytes) {
    ArchivoSalida s(archivo);
    if (s.abrir() && s.escribir(bytes) && s.terminar()) {
        return {};
    }
    return s.error();
}

bool EsTemporalSalida(const std::string& nombre) {
    const auto p = nombre.find(kMarca);
    return p != std::string::npos && nombre.size() >= 4 && nombre.compare(nombre.size() - 4, 4, kFin) == 0;
}

void FallarEscriturasTrasBytes(long long n) { g_fallarTras.store(n < 0 ? -1 : n); }

}  // namespace talud
