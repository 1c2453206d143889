// One command-line parser for every program of the suite, on getopt_long:
// the same messages for an unknown option, a missing or unwanted value and a
// stray argument, and one --help layout. A program adds each of its options
// with one call that names it, its value and its help, and the action that
// stores the parsed value. Program thread only (getopt keeps globals).
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace cwsuite {

class OptionParser {
 public:
  // `program` names the program in the help; `synopsis` follows "Usage:
  // PROGRAM " and `description` (lines of text) follows the synopsis.
  OptionParser(std::string program, std::string synopsis,
               std::string description);

  // --NAME (and -SHORT when `shortName` is not 0), no value.
  OptionParser& flag(std::string name, char shortName, std::string help,
                     std::function<void()> seen);
  // --NAME=VALUE or --NAME VALUE; `value` names the value in the help. The
  // action may throw cwsuite::UsageError for a bad value.
  OptionParser& value(std::string name, std::string valueName,
                      std::string help,
                      std::function<void(std::string_view)> seen);
  // --NAME or --NAME=VALUE (never the next argument); the action is given
  // an empty view when no value came.
  OptionParser& optionalValue(std::string name, std::string valueName,
                              std::string help,
                              std::function<void(std::string_view)> seen);
  // -h/--help and -V/--version, said the same way by every program.
  OptionParser& helpAndVersion(bool& help, bool& version);

  // Text after the option list (exit statuses, notes), lines of text.
  OptionParser& epilogue(std::string text);

  // Calls the actions in the order the options are given. Throws
  // cwsuite::UsageError for an unknown option, a value missing or not wanted,
  // or any argument that is no option.
  void parse(int argc, char* const argv[]) const;

  // The --help text: synopsis, description, one option a line (help that
  // does not fit wraps under its own column), the epilogue.
  std::string usage() const;

 private:
  enum class Takes { kNothing, kValue, kOptionalValue };
  struct Entry {
    std::string name;
    char shortName;
    Takes takes;
    std::string valueName;
    std::string help;
    std::function<void(std::string_view)> seen;
  };
  OptionParser& add(Entry entry);
  std::string label(const Entry& entry) const;

  std::string program_;
  std::string synopsis_;
  std::string description_;
  std::string epilogue_;
  std::vector<Entry> entries_;
};

// The message every program prints for a cwsuite::UsageError before it exits
// with status 2: "PROGRAM: MESSAGE" and where to find the help.
void printUsageError(std::ostream& out, std::string_view program,
                     std::string_view message);

}  // namespace cwsuite
