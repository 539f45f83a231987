#pragma once

#include <array>
#include <string>
#include <string_view>

namespace wug::display {

// Code page 437 as Unicode: bytes 0x00-0x7F are ASCII (the control bytes
// among them are controls, never drawn), 0x80-0xFF the PC's glyphs: accents,
// box drawing, blocks, Greek and mathematics.
extern const std::array<char32_t, 256> cp437_unicode;

[[nodiscard]] inline char32_t cp437_to_unicode(unsigned char byte) noexcept { return cp437_unicode[byte]; }

// The UTF-8 form of one CP437 byte, from a table made once.
[[nodiscard]] std::string_view cp437_utf8(unsigned char byte) noexcept;

// Appends CP437 text as UTF-8, byte by byte.
void append_cp437_as_utf8(std::string& out, std::string_view cp437);

// A byte as the BBS draws it on a caller's screen: as cp437_unicode, but the
// control bytes 0x01-0x1F and DEL are the PC's glyphs for them (0x01 the
// face, 0x1A the arrow right, DEL the house). 0x00 stays 0.
[[nodiscard]] char32_t screen_glyph(unsigned char byte) noexcept;
// That glyph's UTF-8 form; and CP437 text, drawn so, as UTF-8.
[[nodiscard]] std::string_view screen_glyph_utf8(unsigned char byte) noexcept;
void append_screen_glyphs(std::string& out, std::string_view cp437);

}  // namespace wug::display
