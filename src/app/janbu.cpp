// The janbu program: the main window, or batch mode with --batch.
#ifdef TALUD_CON_GUI
#include "shell/arranque.h"

int main(int argc, char** argv) {
    return talud::gui::EjecutarPrograma(argc, argv, talud::Programa::Janbu);
}
#else
#include <iostream>
#include <string>
#include <vector>

#include "batch/lote.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return talud::EjecutarLote(args, talud::Programa::Janbu, std::cout, std::cerr);
}
#endif
