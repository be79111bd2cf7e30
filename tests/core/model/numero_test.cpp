// Number fields of the data files and the Windows-1252 <-> UTF-8 conversion.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "model/codificacion.h"
#include "model/numero.h"

namespace talud {
namespace {

TEST(LeerReal, AcceptsEveryWrittenForm) {
    struct Caso {
        const char* texto;
        float esperado;
    };
    const Caso casos[] = {
        {"12", 12.0F},     {"-3", -3.0F},   {"+2.25", 2.25F}, {".5", 0.5F},
        {"-.75", -0.75F},  {"5.", 5.0F},    {"1E-3", 0.001F}, {"-1.5e+2", -150.0F},
        {"2.5E2", 250.0F}, {"1e-50", 0.0F}, {"0.1", 0.1F},    {"3.4028234e38", 3.4028234e38F},
    };
    for (const Caso& c : casos) {
        float v = -99.0F;
        EXPECT_EQ(LeerReal(c.texto, v), EstadoNumero::Valido) << c.texto;
        EXPECT_EQ(v, c.esperado) << c.texto;
    }
}

TEST(LeerReal, RefusesWhatIsNotANumber) {
    const char* noNumeros[] = {"",   "-",   ".",  "+.",   "1,5", "1.2.3", "abc", "12a",
                               "1E", "1E+", "E5", "0x10", "--1", "1 2",   "١"};
    for (const char* t : noNumeros) {
        float v = 7.0F;
        EXPECT_EQ(LeerReal(t, v), EstadoNumero::NoEsNumero) << t;
        EXPECT_EQ(v, 7.0F) << t;
    }
    const char* fueraDeRango[] = {"1E39", "-1E39", "1E400", "3.5e38"};
    for (const char* t : fueraDeRango) {
        float v = 7.0F;
        EXPECT_EQ(LeerReal(t, v), EstadoNumero::FueraDeRango) << t;
    }
    // inf and nan are not in the number syntax at all.
    for (const char* t : {"inf", "-inf", "nan", "NaN", "infinity"}) {
        float v = 7.0F;
        EXPECT_NE(LeerReal(t, v), EstadoNumero::Valido) << t;
    }
}

TEST(LeerEntero, WholeNumbersWithinTheirRange) {
    long v = 0;
    EXPECT_EQ(LeerEntero("-1", -32768, 32767, v), EstadoNumero::Valido);
    EXPECT_EQ(v, -1);
    EXPECT_EQ(LeerEntero("2.0", 0, 100, v), EstadoNumero::Valido);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(LeerEntero("1E1", 0, 100, v), EstadoNumero::Valido);
    EXPECT_EQ(v, 10);
    EXPECT_EQ(LeerEntero("2.5", 0, 100, v), EstadoNumero::NoEsNumero);
    EXPECT_EQ(LeerEntero("32768", -32768, 32767, v), EstadoNumero::FueraDeRango);
    EXPECT_EQ(LeerEntero("1E400", -32768, 32767, v), EstadoNumero::FueraDeRango);
    EXPECT_EQ(LeerEntero("x", -32768, 32767, v), EstadoNumero::NoEsNumero);
}

// Every finite single, written and read again, comes back bit for bit.
TEST(TextoReal, EveryFiniteSingleRoundTrips) {
    std::mt19937 gen(12345);
    int probados = 0;
    for (int i = 0; i < 200000; ++i) {
        const std::uint32_t bits = static_cast<std::uint32_t>(gen());
        float f = 0.0F;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isfinite(f)) {
            continue;
        }
        ++probados;
        const std::string t = TextoReal(f);
        float g = 0.0F;
        ASSERT_EQ(LeerReal(t, g), EstadoNumero::Valido) << t;
        ASSERT_EQ(g, f) << t; // -0 is written "0", equal as a number
        ASSERT_LE(t.size(), 16U) << t;
    }
    EXPECT_GT(probados, 190000);
}

TEST(TextoReal, PrintAndWriteForms) {
    EXPECT_EQ(TextoReal(12.5F), "12.5");
    EXPECT_EQ(TextoReal(0.1F), "0.1");
    EXPECT_EQ(TextoReal(-0.0F), "0");
    EXPECT_EQ(TextoReal(1e-7F), "1e-07");
    EXPECT_EQ(ImpresionReal(10.0F), " 10");
    EXPECT_EQ(ImpresionReal(-0.75F), "-0.75");
    EXPECT_EQ(ImpresionReal(0.0F), " 0");
    EXPECT_EQ(ImpresionEntero(-1), "-1");
    EXPECT_EQ(ImpresionEntero(3), " 3");
}

// A locale with a decimal comma changes neither reading nor writing.
TEST(TextoReal, IgnoresTheLocale) {
    const char* nombres[] = {"de_DE.UTF-8", "es_ES.UTF-8", "fr_FR.UTF-8", "de_DE", "es_ES"};
    const char* puesto = nullptr;
    for (const char* n : nombres) {
        if (std::setlocale(LC_ALL, n) != nullptr) {
            puesto = n;
            break;
        }
    }
    if (puesto == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    float v = 0.0F;
    const EstadoNumero estado = LeerReal("1.5", v);
    const std::string escrito = TextoReal(2.25F);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(estado, EstadoNumero::Valido);
    EXPECT_EQ(v, 1.5F);
    EXPECT_EQ(escrito, "2.25");
}

TEST(Codificacion, Cp1252RoundTripsThroughUtf8) {
    std::string todos;
    for (int b = 0x20; b <= 0xFF; ++b) {
        if (!ByteIndefinidoCp1252(static_cast<unsigned char>(b))) {
            todos.push_back(static_cast<char>(b));
        }
    }
    EXPECT_EQ(todos.size(), 224U - 5U);
    EXPECT_EQ(Utf8ACp1252(Cp1252AUtf8(todos)), todos);
    // Known characters, from the Windows-1252 table.
    EXPECT_EQ(Cp1252AUtf8("\xD1O\xD1"
                          "A"),
              "ÑOÑA");
    EXPECT_EQ(Cp1252AUtf8("\x80\x96\xB0"), "€–°");
    EXPECT_EQ(Utf8ACp1252("Terraplén ½ € ™"), "Terrapl\xE9n \xBD \x80 \x99");
}

TEST(Codificacion, WhatWindows1252CannotHoldBecomesAQuestionMark) {
    EXPECT_EQ(Utf8ACp1252("Ω"), "?");
    EXPECT_EQ(Utf8ACp1252("a\xFF"
                          "b"),
              "a?b");                         // not UTF-8
    EXPECT_EQ(Utf8ACp1252("\xC3"), "?");      // cut sequence
    EXPECT_EQ(Utf8ACp1252("\xC0\x80"), "??"); // overlong
    EXPECT_EQ(Utf8ACp1252("🙂x"), "?x");
    EXPECT_EQ(Cp1252AUtf8("\x81"), "\xEF\xBF\xBD"); // undefined byte -> U+FFFD
}

} // namespace
} // namespace talud
