// Windows-1252 <-> UTF-8: the 0x80-0x9F block through its table, Latin-1 for the rest.
#include "model/codificacion.h"

#include <array>
#include <cstdint>

namespace talud {

namespace {

// Code points of bytes 0x80..0x9F; 0 marks the undefined ones.
// clang-format off
constexpr std::array<char32_t, 32> kBloque80 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
// clang-format on

void agregarUtf8(std::string& s, char32_t c) {
    // Encodes one code point as one to four UTF-8 bytes chosen by its size; for example, U+20AC is
    // below 0x10000, so it gives the three bytes E2 82 AC.
    if (c < 0x80) {
        s.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        s.push_back(static_cast<char>(0xC0 | (c >> 6)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        s.push_back(static_cast<char>(0xE0 | (c >> 12)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        s.push_back(static_cast<char>(0xF0 | (c >> 18)));
        s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

char byteCp1252(char32_t c) {
    // ASCII and 0xA0..0xFF are the same number in Latin-1 and Windows-1252, so the byte is the
    // code point itself; the code points 0x80..0x9F are not, and fall through to the table search.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<char>(static_cast<unsigned char>(c));
    }
    for (std::size_t i = 0; i < kBloque80.size(); ++i) {
        if (kBloque80[i] != 0 && kBloque80[i] == c) {
            return static_cast<char>(static_cast<unsigned char>(0x80 + i));
        }
    }
    // Any code point outside the table, such as U+4E2D, has no Windows-1252 byte and is written as
    // '?'.
    return '?';
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when it is not valid.
std::size_t decodificar(std::string_view s, std::size_t i, char32_t& c) {
    // Requires i < s.size(); the lead byte alone settles the sequence length, the payload bits
    // kept and the smallest value that length may carry.
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t largo = 0;
    char32_t minimo = 0;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    if ((b0 & 0xE0) == 0xC0) {
        largo = 2;
        c = b0 & 0x1FU;
        minimo = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        largo = 3;
        c = b0 & 0x0FU;
        minimo = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        largo = 4;
        c = b0 & 0x07U;
        minimo = 0x10000;
    } else {
        // A stray continuation byte (10xxxxxx) or a lead byte of 0xF8 or above starts no valid
        // sequence.
        return 0;
    }
    // A sequence cut off by the end of the text is refused rather than read past the end.
    if (i + largo > s.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < largo; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (b & 0x3FU);
    }
    // Refuses overlong forms (C0 80 decodes to 0, below the minimum 0x80), values beyond U+10FFFF
    // and UTF-16 surrogates.
    if (c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    return largo;
}

} // namespace

bool ByteIndefinidoCp1252(unsigned char b) {
    // True only for the bytes of 0x80..0x9F whose table entry is 0.
    return b >= 0x80 && b <= 0x9F && kBloque80[b - 0x80U] == 0;
}

std::string Cp1252AUtf8(std::string_view bytes) {
    std::string s;
    s.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            s.push_back(ch);
        } else if (b < 0xA0) {
            const char32_t c = kBloque80[b - 0x80U];
            // An undefined byte becomes U+FFFD, which Utf8ACp1252 later turns into '?'.
            agregarUtf8(s, c != 0 ? c : char32_t{0xFFFD});
        } else {
            // A Latin-1 byte equals its code point, so 0xE9 becomes C3 A9.
            agregarUtf8(s, b);
        }
    }
    return s;
}

std::string Utf8ACp1252(std::string_view texto) {
    std::string s;
    s.reserve(texto.size());
    std::size_t i = 0;
    while (i < texto.size()) {
        char32_t c = 0;
        const std::size_t largo = decodificar(texto, i, c);
        // An invalid byte yields one '?' and decoding restarts at the next byte, so one bad byte
        // never swallows valid text after it.
        if (largo == 0) {
            s.push_back('?');
            ++i;
            continue;
        }
        s.push_back(byteCp1252(c));
        i += largo;
    }
    return s;
}

std::string RecortarBlancos(std::string_view s) {
    // An empty or all-blank input returns an empty string.
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) {
        return {};
    }
    const auto b = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(a, b - a + 1));
}

} // namespace talud
