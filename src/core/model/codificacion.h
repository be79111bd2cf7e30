// Conversion between the Windows-1252 bytes of the data files and the UTF-8 strings in memory.
#pragma once

#include <string>
#include <string_view>

namespace talud {

// The text without its leading and trailing blanks, tabs and line ends.
std::string RecortarBlancos(std::string_view s);

// True for the five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
bool ByteIndefinidoCp1252(unsigned char b);

// Windows-1252 bytes to UTF-8. An undefined byte becomes U+FFFD.
std::string Cp1252AUtf8(std::string_view bytes);

// UTF-8 to Windows-1252 bytes. A character that Windows-1252 cannot hold, and any byte that is
// not part of a valid UTF-8 sequence, becomes '?'.
std::string Utf8ACp1252(std::string_view texto);

} // namespace talud
