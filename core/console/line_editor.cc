#include "core/console/line_editor.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace cwsuite {
namespace {

constexpr char kQuote = '"';

bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }

std::string_view dropLeadingBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view dropTrailingBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The number syntax: [sign] digits [. digits] | [sign] . digits, then an
// optional exponent E or D with an optional sign and at least one digit.
// Returns the text in the form from_chars reads (no '+', 'e' for D), or
// nullopt when `text` is not one number.
std::optional<std::string> normalisedNumber(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
  if (at(i) == '+' || at(i) == '-') {
    if (at(i) == '-') out += '-';
    ++i;
  }
  int mantissaDigits = 0;
  while (isDigit(at(i))) {
    out += text[i++];
    ++mantissaDigits;
  }
  if (at(i) == '.') {
    out += text[i++];
    while (isDigit(at(i))) {
      out += text[i++];
      ++mantissaDigits;
    }
  }
  if (mantissaDigits == 0) return std::nullopt;
  const char e = at(i);
  if (e == 'E' || e == 'e' || e == 'D' || e == 'd') {
    out += 'e';
    ++i;
    if (at(i) == '+' || at(i) == '-') {
      if (at(i) == '-') out += '-';
      ++i;
    }
    if (!isDigit(at(i))) return std::nullopt;
    while (isDigit(at(i))) out += text[i++];
  }
  if (i != text.size()) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> parseTextField(std::string_view line) {
  line = dropLeadingBlanks(line);
  if (!line.empty() && line.front() == kQuote) {
    line.remove_prefix(1);
    const std::size_t close = line.find(kQuote);
    // No closing quote: the field runs to the end of the line, as typed.
    if (close == std::string_view::npos) return std::string(line);
    // After the closing quote only blanks may follow.
    for (char ch : line.substr(close + 1)) {
      if (ch != ' ') return std::nullopt;
    }
    return std::string(line.substr(0, close));
  }
  // A comma ends the field; anything after the field is refused.
  if (line.find(',') != std::string_view::npos) return std::nullopt;
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  return std::string(line);
}

NumberField parseNumberField(std::string_view line) {
  const std::string_view text = dropTrailingBlanks(dropLeadingBlanks(line));
  if (text.empty()) return {NumberField::Status::kOk, 0.0f};
  const std::optional<std::string> number = normalisedNumber(text);
  if (!number) return {NumberField::Status::kRedo, 0.0f};
  float value = 0;
  const char* first = number->data();
  const char* last = first + number->size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (error == std::errc::result_out_of_range) {
    // Out of range either way: a huge value overflows, a tiny one is zero.
    const long double wide = std::strtold(first, nullptr);
    if (std::fabs(wide) >= 1.0L) return {NumberField::Status::kOverflow, 0.0f};
    return {NumberField::Status::kOk, 0.0f};
  }
  if (error != std::errc() || end != last) {
    return {NumberField::Status::kRedo, 0.0f};
  }
  return {NumberField::Status::kOk, value};
}

std::optional<std::string> LineEditor::feed(const PcKey& key) {
  // Keys without an ordinary character (0 and a scan code) are ignored.
  if (key.size() != 1) return std::nullopt;
  const auto ch = static_cast<unsigned char>(key.front());
  if (ch == '\r') {
    std::string line = std::move(line_);
    line_.clear();
    return line;
  }
  if (ch == '\b' || ch == 0x7F) {
    if (!line_.empty()) {
      line_.pop_back();
      echo_("\b \b");
    }
    return std::nullopt;
  }
  // Tab is kept (leading tabs are dropped by the field rule); other control
  // characters have no place in a typed line.
  if (ch < 0x20 && ch != '\t') return std::nullopt;
  line_ += static_cast<char>(ch);
  echo_(key);
  return std::nullopt;
}

}  // namespace cwsuite
