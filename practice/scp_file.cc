/*
 * Reads a list of callsigns into memory, strictly: one bad line rejects the whole file. read()
 * collects the bytes and hands them to parse(), which trims each line, skips blanks and comments,
 * folds the rest to upper case and checks it. Order and duplicates are kept.
 */
#include "practice/scp_file.h"

namespace cwsuite::practice {

namespace {
// Longer than any callsign with its portable parts (VP2E/DL1ABC/QRP).
constexpr std::size_t kLongestCall = 20;

bool isCallCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/';
}

// Both are required, so a plain word such as "HELLO" or a bare number such as "599" is no call.
bool hasLetterAndDigit(std::string_view call) {
  bool letter = false;
  bool digit = false;
  for (char c : call) {
    letter = letter || (c >= 'A' && c <= 'Z');
    digit = digit || (c >= '0' && c <= '9');
  }
  return letter && digit;
}

std::string_view trimmed(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}
}  // namespace

ScpFile ScpFile::parse(std::string_view text, const std::string& name) {
  ScpFile file;
  int lineNumber = 0;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trimmed(text.substr(from, end - from));
    // Steps over the newline; after a last line without one this lies past the size, which also
    // ends the loop.
    from = end + 1;
    // Counted before blanks and comments are skipped, so the number in the error matches the line
    // in the file.
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    std::string call(line);
    for (char& c : call)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    bool valid = call.size() <= kLongestCall && hasLetterAndDigit(call);
    for (char c : call) valid = valid && isCallCharacter(c);
    if (!valid) {
      throw cwsuite::RunTimeError(
          name + ": line " + std::to_string(lineNumber) +
          " is not a callsign: a super-check-partial file holds one call a "
          "line");
    }
    file.calls_.push_back(std::move(call));
  }
  if (file.calls_.empty())
    throw cwsuite::RunTimeError(name + ": no callsign in it");
  return file;
}

ScpFile ScpFile::read(cwsuite::FileSystem& files, const std::string& path) {
  std::string text;
  try {
    const std::unique_ptr<cwsuite::ByteStream> stream = files.openForReading(path);
    while (!stream->atEnd()) text += static_cast<char>(stream->readByte());
  } catch (const cwsuite::RunTimeError& e) {
    throw cwsuite::RunTimeError(path + ": " + e.what());
  }
  // Outside the try, because parse() already puts the path in its messages and the handler would
  // add it twice.
  return parse(text, path);
}

}  // namespace cwsuite::practice
