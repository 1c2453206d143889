// The PC character set on a Linux terminal: the glyph each character code of
// the screen model stands for (code page 437), as UTF-8 or as plain ASCII
// when the locale cannot show more. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace cwsuite {

// The Unicode character the PC shows for `code` (0 is a blank).
char32_t pcGlyph(unsigned char code);
// The glyph as UTF-8 when `utf8`, else printable ASCII as it is, the arrows
// 24..27 as ^ v > < and every other non-ASCII glyph as '?'.
std::string glyphText(unsigned char code, bool utf8);
// Text written to the screen as a plain stream shows it: "\r\n" becomes
// "\n", newlines and tabs stay, every other code becomes its glyph.
std::string plainStreamText(std::string_view text, bool utf8);
// Encodes one character as UTF-8.
std::string toUtf8(char32_t c);

}  // namespace cwsuite
