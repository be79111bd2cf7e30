// The one file writer and every core writer on it: the target is always the old file or the
// whole new one, under write errors (the writer's seam, a file-size limit, a full tmpfs where it
// can be mounted), on devices, pipes and links, with two writers at once, and the old mode kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <set>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "model/archivo.h"
#include "model/geotextiles.h"
#include "model/preferencias.h"
#include "output/dxf.h"
#include "base/escritura.h"
#include "output/grilla.h"

namespace talud {
namespace {

namespace fs = std::filesystem;

std::string Leer(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Escribir(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

fs::path Carpeta(const std::string& nombre) {
    const fs::path d = fs::temp_directory_path() / ("talud_escritura_" + nombre + "_" +
                                                    std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Names in a folder other than `menos`.
std::vector<std::string> Restos(const fs::path& d, const std::vector<std::string>& menos) {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(d)) {
        const std::string n = e.path().filename().string();
        if (std::find(menos.begin(), menos.end(), n) == menos.end()) {
            r.push_back(n);
        }
    }
    return r;
}

Estudio EstudioEjemplo() {
    Estudio e;
    e.Reiniciar(false);
    const ResultadoArchivo r = LeerEstudio(TALUD_DATA "/examples/ejemplo.KSL", e);
    EXPECT_TRUE(r.ok) << r.mensaje;
    return e;
}

// Each writer of the core, writing something of about `bytes` bytes to `archivo`; true when it
// says it succeeded.
struct Escritor {
    const char* nombre;
    bool (*escribir)(const std::string& archivo);
};

const Escritor kEscritores[] = {
    {"estudio", [](const std::string& a) { return GrabarEstudio(a, EstudioEjemplo()).ok; }},
    {"dxf",
     [](const std::string& a) {
         OpcionesDxf op;
         op.dovelas = true;
         return GrabarDxf(a, EstudioEjemplo(), op);
     }},
    {"texto de tabla",
     [](const std::string& a) {
         Grilla g;
         g.celdas.assign(200, std::vector<std::string>(12, "123.456"));
         return ExportarTextoGrilla(g, ParametrosGrilla{}, a).empty();
     }},
    {"preferencias",
     [](const std::string& a) {
         Preferencias p = PreferenciasPorDefecto(Programa::Bishop);
         p.recientes = {std::string(900, 'r'), std::string(900, 's')};
         std::string error;
         return GrabarPreferencias(a, p, Programa::Bishop, error);
     }},
    {"geotextiles",
     [](const std::string& a) {
         std::string error;
         return GrabarGeotextiles(a, std::vector<Geotextil>(60, Geotextil{"Geomalla de prueba", 4.0F}), error);
     }},
};

// A write that fails at any byte (the writer's seam, as a full disk) leaves the old file whole and
// no temporary file behind; the same write then succeeds.
TEST(Escritura, AFailedWriteAtAnyByteKeepsTheOldFile) {
    const fs::path d = Carpeta("fallo");
    for (const Escritor& w : kEscritores) {
        const fs::path archivo = d / "ARCHIVO";
        const std::string viejo = std::string("contenido viejo de ") + w.nombre;
        Escribir(archivo, viejo);
        for (const long long tras : {0LL, 1LL, 100LL, 700LL}) {
            FallarEscriturasTrasBytes(tras);
            const bool ok = w.escribir(archivo.string());
            FallarEscriturasTrasBytes(-1);
            EXPECT_FALSE(ok) << w.nombre << " " << tras;
            EXPECT_EQ(Leer(archivo), viejo) << w.nombre << " " << tras;
            EXPECT_TRUE(Restos(d, {"ARCHIVO"}).empty()) << w.nombre << " " << tras;
        }
        ASSERT_TRUE(w.escribir(archivo.string())) << w.nombre;
        EXPECT_NE(Leer(archivo), viejo) << w.nombre;
        fs::remove_all(d);
        fs::create_directories(d);
    }
    fs::remove_all(d);
}

// The same under a real limit: a child process whose file-size limit is below the new file's
// size (the kernel refuses the write with EFBIG, as a full disk refuses it with ENOSPC).
TEST(Escritura, AFileSizeLimitKeepsTheOldFile) {
    const fs::path d = Carpeta("limite");
    const fs::path archivo = d / "estudio.KSL";
    const std::string viejo(100, 'v');
    for (const Escritor& w : kEscritores) {
        Escribir(archivo, viejo);
        const pid_t hijo = ::fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit lim{500, 500};
            ::setrlimit(RLIMIT_FSIZE, &lim);
            ::_exit(w.escribir(archivo.string()) ? 0 : 1);
        }
        int estado = 0;
        ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
        ASSERT_TRUE(WIFEXITED(estado)) << w.nombre;
        EXPECT_EQ(WEXITSTATUS(estado), 1) << w.nombre;
        EXPECT_EQ(Leer(archivo), viejo) << w.nombre;
        EXPECT_TRUE(Restos(d, {"estudio.KSL"}).empty()) << w.nombre;
    }
    fs::remove_all(d);
}

// On a small tmpfs filled almost to the brim (where this process may mount one): ENOSPC from the
// kernel itself.
TEST(Escritura, AFullDiskKeepsTheOldFile) {
    const fs::path d = Carpeta("tmpfs");
    if (::geteuid() != 0 || ::mount("tmpfs", d.c_str(), "tmpfs", 0, "size=200k") != 0) {
        fs::remove_all(d);
        GTEST_SKIP() << "a tmpfs cannot be mounted here";
    }
    const fs::path archivo = d / "ejemplo.DXF";
    const std::string viejo(4000, 'v');
    Escribir(archivo, viejo);
    // Fill every byte that is left.
    {
        std::ofstream relleno(d / "relleno", std::ios::binary);
        const std::string bloque(1024, 'x');
        while (relleno.write(bloque.data(), static_cast<std::streamsize>(bloque.size()))) {
        }
    }
    for (const Escritor& w : kEscritores) {
        EXPECT_FALSE(w.escribir(archivo.string())) << w.nombre;
        EXPECT_EQ(Leer(archivo), viejo) << w.nombre;
        EXPECT_TRUE(Restos(d, {"ejemplo.DXF", "relleno"}).empty()) << w.nombre;
    }
    ::umount(d.c_str());
    fs::remove_all(d);
}

// A target that is not a regular file is written in place: a device stays a device (as root,
// /dev/null would otherwise be replaced), a pipe gets the bytes; a pipe nobody reads and a folder
// are refused at once.
TEST(Escritura, DevicesAndPipesAreWrittenInPlace) {
    ASSERT_EQ(EscribirArchivo("/dev/null", "nada"), "");
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    const fs::path d = Carpeta("tuberia");
    const fs::path tuberia = d / "salida.DXF";
    ASSERT_EQ(::mkfifo(tuberia.c_str(), 0600), 0);
    // Nobody reads: refused, not waited on.
    EXPECT_NE(EscribirArchivo(tuberia.string(), "x"), "");
    std::string recibido;
    std::thread lector([&] { recibido = Leer(tuberia); });
    const std::string bytes(300000, 'b');
    // The reader may not have opened its end yet.
    std::string error = "no";
    for (int i = 0; i < 500 && !error.empty(); ++i) {
        error = EscribirArchivo(tuberia.string(), bytes);
        if (!error.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_EQ(error, "");
    lector.join();
    EXPECT_EQ(recibido, bytes);
    ASSERT_EQ(::lstat(tuberia.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_NE(EscribirArchivo(d.string(), "x"), "");
    EXPECT_TRUE(Restos(d, {"salida.DXF"}).empty());
    fs::remove_all(d);
}

// A link to a file: the link stays and the file it names gets the new bytes; a dangling link is
// replaced, never followed to create a file elsewhere.
TEST(Escritura, LinksAreKeptAndDanglingOnesNeverFollowed) {
    const fs::path d = Carpeta("enlaces");
    fs::create_directories(d / "real");
    Escribir(d / "real" / "estudio.KSL", "viejo");
    fs::create_symlink(d / "real" / "estudio.KSL", d / "enlace.KSL");
    ASSERT_EQ(EscribirArchivo((d / "enlace.KSL").string(), "nuevo"), "");
    EXPECT_TRUE(fs::is_symlink(d / "enlace.KSL"));
    EXPECT_EQ(Leer(d / "real" / "estudio.KSL"), "nuevo");
    fs::create_symlink(d / "real" / "no_existe", d / "roto.KSL");
    ASSERT_EQ(EscribirArchivo((d / "roto.KSL").string(), "otro"), "");
    EXPECT_FALSE(fs::exists(d / "real" / "no_existe"));
    EXPECT_FALSE(fs::is_symlink(d / "roto.KSL"));
    EXPECT_EQ(Leer(d / "roto.KSL"), "otro");
    fs::remove_all(d);
}

// Two writers of one file at once: it ends as the whole of one of them, never a mixture or empty.
TEST(Escritura, ConcurrentWritersLeaveOneWholeFile) {
    const fs::path d = Carpeta("concurrentes");
    const fs::path archivo = d / "tabla.txt";
    const std::string a(200000, 'a');
    const std::string b(150000, 'b');
    for (int vuelta = 0; vuelta < 20; ++vuelta) {
        std::string ea;
        std::string eb;
        std::thread t1([&] { ea = EscribirArchivo(archivo.string(), a); });
        std::thread t2([&] { eb = EscribirArchivo(archivo.string(), b); });
        t1.join();
        t2.join();
        EXPECT_EQ(ea, "");
        EXPECT_EQ(eb, "");
        const std::string final = Leer(archivo);
        EXPECT_TRUE(final == a || final == b) << final.size();
    }
    EXPECT_TRUE(Restos(d, {"tabla.txt"}).empty());
    fs::remove_all(d);
}

// A study kept private (0600) stays private when it is saved over; a new file follows the umask.
TEST(Escritura, TheOldFilesModeIsKept) {
    const fs::path d = Carpeta("modo");
    const fs::path archivo = d / "privado.KSL";
    Escribir(archivo, "viejo");
    ::chmod(archivo.c_str(), 0600);
    ASSERT_TRUE(GrabarEstudio(archivo.string(), EstudioEjemplo()).ok);
    struct stat st {};
    ASSERT_EQ(::stat(archivo.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600U);
    const mode_t mascara = ::umask(022);
    ::umask(mascara);
    ASSERT_TRUE(GrabarEstudio((d / "nuevo.KSL").string(), EstudioEjemplo()).ok);
    ASSERT_EQ(::stat((d / "nuevo.KSL").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666U & ~mascara);
    fs::remove_all(d);
}

// Temporary files of a run that was killed are removed at the next write of that file; those of
// a run still going are left alone.
TEST(Escritura, TemporariesOfKilledRunsAreRemovedAtTheNextWrite) {
    const fs::path d = Carpeta("restos");
    const pid_t muerto = ::fork();
    if (muerto == 0) {
        ::_exit(0);
    }
    ::waitpid(muerto, nullptr, 0);
    const std::string huerfano = "estudio.KSL.~taludes-" + std::to_string(muerto) + "-AbCdEfGh.tmp";
    const std::string vivo = "estudio.KSL.~taludes-" + std::to_string(::getppid()) + "-AbCdEfGh.tmp";
    Escribir(d / huerfano, "medio escrito");
    Escribir(d / vivo, "escribiendo");
    EXPECT_TRUE(EsTemporalSalida(huerfano));
    ASSERT_EQ(EscribirArchivo((d / "estudio.KSL").string(), "nuevo"), "");
    EXPECT_FALSE(fs::exists(d / huerfano));
    EXPECT_TRUE(fs::exists(d / vivo));
    EXPECT_EQ(Leer(d / "estudio.KSL"), "nuevo");
    fs::remove_all(d);
}

// A workbook written sheet by sheet: sheet names are unique without regard to case ("Actual" and
// "actual"), lose apostrophes at either end and never take the spreadsheet's own "History".
TEST(Escritura, SheetNamesAreUniqueWithoutRegardToCaseAndClean) {
    std::set<std::string> usados;
    EXPECT_EQ(NombreHojaLibro("Actual", usados, 1), "Actual");
    EXPECT_EQ(NombreHojaLibro("actual", usados, 2), "actual (2)");
    EXPECT_EQ(NombreHojaLibro("ACTUAL", usados, 3), "ACTUAL (3)");
    EXPECT_EQ(NombreHojaLibro("Talud'", usados, 4), "Talud");
    EXPECT_EQ(NombreHojaLibro("'cita'", usados, 5), "cita");
    EXPECT_EQ(NombreHojaLibro("'''", usados, 6), "Hoja6");
    EXPECT_EQ(NombreHojaLibro("history", usados, 7), "Hoja7");
    EXPECT_EQ(NombreHojaLibro("Círculo", usados, 8), "Círculo");
    EXPECT_EQ(NombreHojaLibro("CÍRCULO", usados, 9), "CÍRCULO (2)");
    const std::string largo = NombreHojaLibro(std::string(30, 'x') + "'y", usados, 10);
    EXPECT_EQ(largo, std::string(30, 'x'));
}

}  // namespace
}  // namespace talud
