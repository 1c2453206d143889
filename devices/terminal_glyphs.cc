#include "devices/terminal_glyphs.h"

namespace cwsuite {
namespace {

// Code page 437: the glyphs of the control codes 0..31 and of 127..255.
constexpr char32_t kLow[32] = {U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•',
                               U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
                               U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨',
                               U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼'};
// Entry 0 is code 127. Order matters: a glyph left out would still compile and shift those after
// it.
constexpr char32_t kHigh[129] = {
    U'⌂', U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç',     U'ê', U'ë', U'è',
    U'ï', U'î', U'ì', U'Ä', U'Å', U'É', U'æ', U'Æ', U'ô',     U'ö', U'ò', U'û',
    U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',     U'á', U'í', U'ó',
    U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½',     U'¼', U'¡', U'«',
    U'»', U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖',     U'╕', U'╣', U'║',
    U'╗', U'╝', U'╜', U'╛', U'┐', U'└', U'┴', U'┬', U'├',     U'─', U'┼', U'╞',
    U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',     U'╨', U'╤', U'╥',
    U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█',     U'▄', U'▌', U'▐',
    U'▀', U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ',     U'Φ', U'Θ', U'Ω',
    U'δ', U'∞', U'φ', U'ε', U'∩', U'≡', U'±', U'≥', U'≤',     U'⌠', U'⌡', U'÷',
    U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0'};

}  // namespace

char32_t pcGlyph(unsigned char code) {
  if (code < 32) return kLow[code];
  if (code < 127) return code;
  // Code 196 reads entry 69, '─'; code 255 reads entry 128, the last.
  return kHigh[code - 127];
}

// Encodes up to U+FFFF, enough for both tables: U+00E9 becomes C3 A9, and U+2500 becomes E2 94 80.
std::string toUtf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (c >> 6)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xE0 | (c >> 12)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return s;
}

std::string glyphText(unsigned char code, bool utf8) {
  if (utf8) return toUtf8(pcGlyph(code));
  // Codes 24 to 27 are the arrows. Other codes outside printable ASCII become '?', so no raw
  // control byte gets through.
  switch (code) {
    case 0:
      return " ";
    case 24:
      return "^";
    case 25:
      return "v";
    case 26:
      return ">";
    case 27:
      return "<";
    default:
      return std::string(
          1, code >= 32 && code < 127 ? static_cast<char>(code) : '?');
  }
}

std::string plainStreamText(std::string_view text, bool utf8) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto ch = static_cast<unsigned char>(text[i]);
    // Drops the CR of a CR LF pair. A CR ending `text` counts as a lone one and is drawn as '♪' or
    // '?', so a pair must not be split between calls.
    if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    // Passed through as they are, because glyphText() would draw them as symbols and lose the
    // layout.
    if (ch == '\n' || ch == '\t') {
      out.push_back(static_cast<char>(ch));
    } else {
      out += glyphText(ch, utf8);
    }
  }
  return out;
}

}  // namespace cwsuite
