/*
 * Turns one list of option entries into both a getopt_long run and the help text, so the two agree
 * on each option's name and value. The builder calls append to entries_ and return the parser for
 * chaining; parse() then derives getopt's tables from that list on each call. An option getopt
 * recognises is traced back to its entry by a numeric code, and the entry's action stores the
 * result. Refusals become UsageError exceptions.
 */
#include "core/options/option_parser.h"

#include <getopt.h>

#include <sstream>
#include <utility>

#include "core/system/errors.h"

namespace cwsuite {
namespace {

// Where the help of every option starts, and the width of the whole text.
constexpr std::size_t kHelpColumn = 21;
constexpr std::size_t kLineWidth = 79;

// Long options without a short form are told apart from any character.
constexpr int kFirstLongOnly = 256;

// "--name=value" or "--name" given: just the option's own name.
std::string optionNamed(const char* argument) {
  const std::string_view text(argument);
  return std::string(text.substr(0, text.find('=')));
}

// Words of `text` filled to the width after the help column; each line
// after the first starts at the column.
std::string wrapped(std::string_view text) {
  // Runs of spaces count as one separator, and leading or trailing ones vanish; a newline is not a
  // separator. lineLength counts the text after the indent only.
  std::string out;
  std::size_t lineLength = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    // With 50 characters on the line, a 7-letter word just fits (21 + 50 + 1 + 7 = 79) and an
    // 8-letter one starts a new line. A word longer than a whole line is not cut: it stands alone
    // and overruns the width.
    if (lineLength > 0 &&
        kHelpColumn + lineLength + 1 + word.size() > kLineWidth) {
      out += '\n';
      out.append(kHelpColumn, ' ');
      lineLength = 0;
    } else if (lineLength > 0) {
      out += ' ';
      ++lineLength;
    }
    out += word;
    lineLength += word.size();
    at = end;
  }
  return out;
}

}  // namespace

OptionParser::OptionParser(std::string program, std::string synopsis,
                           std::string description)
    : program_(std::move(program)),
      synopsis_(std::move(synopsis)),
      description_(std::move(description)) {}

OptionParser& OptionParser::add(Entry entry) {
  entries_.push_back(std::move(entry));
  return *this;
}

OptionParser& OptionParser::flag(std::string name, char shortName,
                                 std::string help,
                                 std::function<void()> seen) {
  return add({std::move(name), shortName, Takes::kNothing, {}, std::move(help),
              [seen = std::move(seen)](std::string_view) { seen(); }});
}

OptionParser& OptionParser::value(std::string name, std::string valueName,
                                  std::string help,
                                  std::function<void(std::string_view)> seen) {
  return add({std::move(name), 0, Takes::kValue, std::move(valueName),
              std::move(help), std::move(seen)});
}

OptionParser& OptionParser::optionalValue(
    std::string name, std::string valueName, std::string help,
    std::function<void(std::string_view)> seen) {
  return add({std::move(name), 0, Takes::kOptionalValue, std::move(valueName),
              std::move(help), std::move(seen)});
}

OptionParser& OptionParser::helpAndVersion(bool& help, bool& version) {
  flag("help", 'h', "show this help and exit", [&help] { help = true; });
  return flag("version", 'V', "show the version and exit",
              [&version] { version = true; });
}

OptionParser& OptionParser::epilogue(std::string text) {
  epilogue_ = std::move(text);
  return *this;
}

void OptionParser::parse(int argc, char* const argv[]) const {
  std::vector<option> longOptions;
  // Stop at the first argument that is no option; report misses ourselves.
  std::string shortOptions = "+:";
  // The code getopt hands back for an entry: its short letter, or 256 plus its place in the list.
  // Entries sound, latency and help (-h), in that order, get 256, 257 and 104, so -h and --help
  // lead to the same entry.
  auto code = [](const Entry& entry, std::size_t index) {
    return entry.shortName != 0 ? static_cast<int>(entry.shortName)
                                : kFirstLongOnly + static_cast<int>(index);
  };
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    const int has = entry.takes == Takes::kNothing ? no_argument
                    : entry.takes == Takes::kValue ? required_argument
                                                   : optional_argument;
    // getopt reads the names through these pointers; entries_ does not change during the loop
    // below, so they stay valid.
    longOptions.push_back({entry.name.c_str(), has, nullptr, code(entry, i)});
    if (entry.shortName != 0) {
      shortOptions += entry.shortName;
      if (entry.takes == Takes::kValue) shortOptions += ':';
    }
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});
  auto find = [&](int found) -> const Entry* {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (code(entries_[i], i) == found) return &entries_[i];
    }
    return nullptr;
  };

  // getopt keeps its place in globals: start afresh each time.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int found =
        getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(),
                    nullptr);
    if (found == -1) break;
    // getopt has stepped past the argument it refused.
    const char* given = argv[optind > 0 ? optind - 1 : 0];
    // The ':' in front of the short options makes getopt tell a missing value (':') from other
    // refusals ('?'). optopt then holds the entry's code, so a shortened --lat is still reported
    // under its full name, --latency.
    if (found == ':') {
      const Entry* entry = find(optopt);
      throw UsageError("option '" +
                       (entry != nullptr && given[1] == '-'
                            ? "--" + entry->name
                            : optionNamed(given)) +
                       "' needs a value");
    }
    if (found == '?') {
      // A known code in optopt means the option exists but was given a value it does not take, as
      // in --help=yes.
      if (const Entry* entry = optopt != 0 ? find(optopt) : nullptr) {
        throw UsageError("option '--" + entry->name + "' takes no value");
      }
      // An unknown short letter arrives in optopt; an unknown long name leaves it 0, and the name
      // is then taken from the argument itself.
      if (optopt != 0) {
        throw UsageError(std::string("unknown option '-") +
                         static_cast<char>(optopt) + "'");
      }
      throw UsageError("unknown option '" + optionNamed(given) + "'");
    }
    const Entry* entry = find(found);
    // optarg is null for a flag and for an optional value left out, and a string_view must not be
    // made from a null pointer.
    entry->seen(optarg != nullptr ? std::string_view(optarg)
                                  : std::string_view());
  }
  // The '+' left the first argument that is no option at optind. Arguments after a bare -- are
  // refused here as well.
  if (optind < argc) {
    throw UsageError(std::string("unexpected argument '") + argv[optind] +
                     "'");
  }
}

std::string OptionParser::label(const Entry& entry) const {
  std::string text;
  if (entry.shortName != 0) {
    text = std::string("-") + entry.shortName + ", ";
  }
  text += "--" + entry.name;
  if (entry.takes == Takes::kValue) text += "=" + entry.valueName;
  if (entry.takes == Takes::kOptionalValue) {
    text += "[=" + entry.valueName + "]";
  }
  return text;
}

std::string OptionParser::usage() const {
  std::ostringstream out;
  out << "Usage: " << program_ << " " << synopsis_ << "\n"
      << description_ << "\n";
  for (const Entry& entry : entries_) {
    const std::string name = "  " + label(entry);
    out << name;
    // At least two spaces part the label from its help: a label of 19 characters, indent included,
    // still shares the line, while one of 20 puts the help on the next.
    if (name.size() + 2 > kHelpColumn) {
      out << "\n" << std::string(kHelpColumn, ' ');
    } else {
      out << std::string(kHelpColumn - name.size(), ' ');
    }
    out << wrapped(entry.help) << "\n";
  }
  if (!epilogue_.empty()) out << "\n" << epilogue_;
  return out.str();
}

void printUsageError(std::ostream& out, std::string_view program,
                     std::string_view message) {
  out << program << ": " << message << "\nTry '" << program
      << " --help' for more information.\n";
}

}  // namespace cwsuite
