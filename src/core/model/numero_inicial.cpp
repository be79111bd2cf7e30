// Leading-number reader of the input boxes.
#include "model/numero_inicial.h"

namespace talud {

namespace {

bool EsDigito(char c) { return c >= '0' && c <= '9'; }

// Length of the longest prefix of `s` that is a number: [sign] digits [. digits] | [sign] . digits,
// then an exponent only when it is complete.
std::size_t LargoNumero(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    std::size_t digitos = 0;
    while (i < s.size() && EsDigito(s[i])) {
        ++i;
        ++digitos;
    }
    if (i < s.size() && s[i] == '.') {
        std::size_t j = i + 1;
        std::size_t decimales = 0;
        while (j < s.size() && EsDigito(s[j])) {
            ++j;
            ++decimales;
        }
        if (digitos + decimales > 0) {
            i = j;
            digitos += decimales;
        }
    }
    if (digitos == 0) {
        return 0;
    }
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            ++j;
        }
        std::size_t exponente = 0;
        while (j < s.size() && EsDigito(s[j])) {
            ++j;
            ++exponente;
        }
        if (exponente > 0) {
            i = j;
        }
    }
    return i;
}

}  // namespace

EstadoNumero LeerRealInicial(std::string_view texto, float& valor) {
    while (!texto.empty() && (texto.front() == ' ' || texto.front() == '\t')) {
        texto.remove_prefix(1);
    }
    const std::size_t n = LargoNumero(texto);
    if (n == 0) {
        valor = 0.0F;
        return EstadoNumero::NoEsNumero;
    }
    float v = 0.0F;
    const EstadoNumero r = LeerReal(texto.substr(0, n), v);
    if (r == EstadoNumero::Valido) {
        valor = v + 0.0F;  // no negative zero
    } else if (r == EstadoNumero::NoEsNumero) {
        valor = 0.0F;
    }
    return r;
}

}  // namespace talud
