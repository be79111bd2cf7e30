// The chosen method kept between runs: written and read back, and the program's own method
// whenever the file cannot give one of this program's methods.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/metodo_preferido.h"

namespace talud {
namespace {

// Returns the path of a file in the system temporary directory holding exactly the given text; the
// stream is a temporary, so the file is closed before the path is used, and binary mode keeps CR
// LF as written.
std::string Escribir(const std::string& nombre, const std::string& texto) {
    const auto ruta = std::filesystem::temp_directory_path() / ("talud_metodo_" + nombre);
    std::ofstream(ruta, std::ios::binary) << texto;
    return ruta.string();
}

TEST(MetodoPreferido, IdaYVueltaDeCadaMetodo) {
    // The same file serves every program and method pair, so each read must give the method just
    // written, not an earlier one.
    const std::string ruta = Escribir("ida.ini", "");
    for (const Programa p : {Programa::Bishop, Programa::Janbu}) {
        for (const Metodo m : {Metodo::Propio, Metodo::Ordinario, Metodo::Spencer, Metodo::MorgensternPrice}) {
            ASSERT_TRUE(GrabarMetodoPreferido(ruta, p, m));
            EXPECT_EQ(LeerMetodoPreferido(ruta, p), m);
        }
    }
}

TEST(MetodoPreferido, SinMetodoValidoElPropio) {
    struct Caso {
        const char* texto;
        Programa prog;
    };
    const Caso casos[] = {
        {"", Programa::Bishop},
        {"Metodo = nada\r\n", Programa::Bishop},
        {"Metodo = janbu\r\n", Programa::Bishop},  // the other program's own method
        {"Metodo = bishop\r\n", Programa::Janbu},
        {"Otro = spencer\r\n", Programa::Bishop},
        {"\xff\xfe garbage", Programa::Janbu},
    };
    // Numbers the files so no case reads another case's text.
    int k = 0;
    for (const Caso& c : casos) {
        const std::string ruta = Escribir("caso" + std::to_string(k++) + ".ini", c.texto);
        EXPECT_EQ(LeerMetodoPreferido(ruta, c.prog), Metodo::Propio) << c.texto;
    }
    // A path that cannot be opened also gives the program's own method.
    EXPECT_EQ(LeerMetodoPreferido("/no/such/dir/BISHOPM.INI", Programa::Bishop), Metodo::Propio);
    // Extra spaces and a bare LF line end are accepted.
    EXPECT_EQ(LeerMetodoPreferido(Escribir("mp.ini", "Metodo =  mp \n"), Programa::Janbu),
              Metodo::MorgensternPrice);
}

TEST(MetodoPreferido, UnaCarpetaQueNoSePuedeEscribirLoDice) {
    // Creating a file under /proc fails, so the write must report false.
    EXPECT_FALSE(GrabarMetodoPreferido("/proc/talud_no/BISHOPM.INI", Programa::Bishop, Metodo::Spencer));
}

}  // namespace
}  // namespace talud
