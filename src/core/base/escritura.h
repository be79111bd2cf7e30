// Writing of every file the programs produce: the new bytes go to a temporary file of our own
// beside the target, created exclusively and never through a link, every write checked, synced
// to disk, given the old file's mode and only then renamed over the target, so the target is
// always the old file or the whole new one. A target that is a device or a pipe is written in
// place instead (no rename).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace talud {

class ArchivoSalida {
  public:
    explicit ArchivoSalida(std::string destino);
    ~ArchivoSalida();  // an unfinished temporary file is removed; the target stays as it was
    ArchivoSalida(const ArchivoSalida&) = delete;
    ArchivoSalida& operator=(const ArchivoSalida&) = delete;

    // Creates the temporary file (or opens a device or pipe target). Temporary files of this
    // target left by a run that was killed are removed first. False with `error()` set.
    bool abrir();
    // Appends bytes; false (and every later call false) once a write has failed.
    bool escribir(std::string_view bytes);
    // A path by which a library that opens files by name reaches the open file itself (not its
    // name in the folder, which another user might replace): "/proc/self/fd/N" where there is
    // one. Only after abrir().
    [[nodiscard]] std::string rutaAbierta() const;
    // Writes what is buffered, syncs, closes and renames over the target. False with `error()`
    // set, the target untouched and nothing left behind.
    bool terminar();
    // Drops the new file: nothing is renamed, the temporary file is removed.
    void descartar();

    [[nodiscard]] const std::string& error() const { return m_error; }
    [[nodiscard]] const std::string& destino() const { return m_destino; }
    // True when the target is a device or a pipe written in place.
    [[nodiscard]] bool directo() const { return m_directo; }

  private:
    bool vaciar();
    bool fallar(const std::string& motivo);

    std::string m_destino;   // as given
    std::string m_final;     // the file renamed over (the target, or the file a link names)
    std::string m_temporal;  // empty when writing in place
    std::string m_buffer;
    std::string m_error;
    int m_fd = -1;
    bool m_directo = false;
    bool m_fallo = false;
    bool m_terminado = false;
    bool m_modoViejo = false;  // the old file's mode and owner are given to the new one
    unsigned m_modo = 0;
    unsigned m_uid = 0;
    unsigned m_gid = 0;
};

// A lock on the folder of a study, held while the pair of files of a study (the study and its
// companion) is written, or read, so that a reader never takes the study of one save with the
// companion of another, and two saves never mix. Writers hold it alone, readers together. On a
// folder or file system that takes no locks the pair goes on without one.
class CerrojoPar {
  public:
    enum class Modo { Lectura, Escritura };
    // Waits up to `espera` seconds for the lock.
    CerrojoPar(const std::string& archivo, Modo modo, double espera = 10.0);
    ~CerrojoPar();
    CerrojoPar(const CerrojoPar&) = delete;
    CerrojoPar& operator=(const CerrojoPar&) = delete;
    // Another program held the lock for the whole wait.
    [[nodiscard]] bool ocupado() const { return m_ocupado; }

  private:
    int m_fd = -1;
    bool m_ocupado = false;
};

// The whole of `bytes` into `archivo` as ArchivoSalida writes it. Empty on success, else the
// reason (in English, for batch mode; the windows give their own text).
std::string EscribirArchivo(const std::string& archivo, std::string_view bytes);

// Whether `nombre` is a temporary file name of ArchivoSalida (for the tests and the cleanup).
bool EsTemporalSalida(const std::string& nombre);

// Test seam: once `n` more bytes have been written by any ArchivoSalida of this process, every
// further write fails as on a full disk. A negative `n` (the default) switches it off.
void FallarEscriturasTrasBytes(long long n);

}  // namespace talud
