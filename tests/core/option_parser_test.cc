/*
 * Checks command-line parsing with an OptionParser whose actions append to one string, so the
 * order and values of the calls can be compared as text. The fixture's parse builds an argument
 * array like the one main receives and turns a UsageError into a string, which lets one table hold
 * records and messages alike. The other tests cover the help and version flags, the layout of the
 * usage text and the printed form of an error.
 */
#include "core/options/option_parser.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/system/errors.h"

namespace cwsuite {
namespace {

// A parser with one option of each kind, recording what it was given.
class OptionParserTest : public ::testing::Test {
 protected:
  OptionParserTest() : parser_("prog", "[OPTION]...", "Does things.\n") {
    // parser_ is built before the record and the flags, but the options are registered here in the
    // body, when all members exist.
    parser_.flag("quiet", 'q', "say less", [this] { seen_ += "quiet;"; })
        .value("rate", "N", "the rate",
               [this](std::string_view v) {
                 // Shows that an error thrown by an action leaves the parser with its message
                 // unchanged.
                 if (v == "bad") throw UsageError("--rate cannot be bad");
                 seen_ += "rate=" + std::string(v) + ";";
               })
        .optionalValue("listen", "PORT", "listen",
                       [this](std::string_view v) {
                         seen_ += "listen=" + std::string(v) + ";";
                       })
        .helpAndVersion(help_, version_);
  }

  // The actions' record, or the usage error's message.
  std::string parse(std::vector<std::string> args) {
    // The first argument is the program's name, so the options start at index 1.
    args.insert(args.begin(), "prog");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must not be changed or moved from here on.
    // The null pointer added below ends the array and is not part of the count.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Only the record is cleared; help_ and version_ keep their values from one call to the next.
    seen_.clear();
    try {
      parser_.parse(static_cast<int>(args.size()), argv.data());
    } catch (const UsageError& e) {
      // Actions that ran before the error are not reported: for -q, extra, -q only the message
      // comes back.
      return std::string("error: ") + e.what();
    }
    return seen_;
  }

  OptionParser parser_;
  std::string seen_;
  bool help_ = false;
  bool version_ = false;
};

TEST_F(OptionParserTest, OptionsAndMessages) {
  // An empty value differs from a missing one: --rate= passes an empty string, while --rate at the
  // end is an error. In -qx the q is accepted as a flag and the x is then reported by itself.
  const struct {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{}, ""},
      {{"--quiet", "-q"}, "quiet;quiet;"},
      {{"--rate=20", "--rate", "30"}, "rate=20;rate=30;"},
      {{"--rate="}, "rate=;"},
      {{"--listen", "--listen=7000"}, "listen=;listen=7000;"},
      // An optional value is never the next argument.
      {{"--listen", "7000"}, "error: unexpected argument '7000'"},
      // The order given is the order acted on.
      {{"--rate=1", "-q", "--rate=2"}, "rate=1;quiet;rate=2;"},
      {{"--bogus"}, "error: unknown option '--bogus'"},
      {{"--bogus=3"}, "error: unknown option '--bogus'"},
      {{"-x"}, "error: unknown option '-x'"},
      {{"-qx"}, "error: unknown option '-x'"},
      {{"--rate"}, "error: option '--rate' needs a value"},
      {{"--quiet=yes"}, "error: option '--quiet' takes no value"},
      {{"--help=yes"}, "error: option '--help' takes no value"},
      {{"extra"}, "error: unexpected argument 'extra'"},
      {{"-q", "extra", "-q"}, "error: unexpected argument 'extra'"},
      {{"--rate=bad"}, "error: --rate cannot be bad"},
      // After "--" nothing is an option.
      {{"--", "-q"}, "error: unexpected argument '-q'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(parse(c.args), c.expected);
  }
}

TEST_F(OptionParserTest, ShortAndLongHelpAndVersion) {
  // Help and version add nothing to the record, so the empty string means only that no error was
  // raised.
  EXPECT_EQ(parse({"-h"}), "");
  EXPECT_TRUE(help_);
  EXPECT_FALSE(version_);
  // Without this reset the check after the next parse would pass on the value left by -h.
  help_ = false;
  EXPECT_EQ(parse({"--version", "--help"}), "");
  EXPECT_TRUE(help_);
  EXPECT_TRUE(version_);
  version_ = false;
  EXPECT_EQ(parse({"-V"}), "");
  EXPECT_TRUE(version_);
}

TEST_F(OptionParserTest, UsageLaysOutOneOptionALine) {
  // Added after the fixture's options, so it comes last in the usage text, even after help and
  // version.
  parser_.value("a-long-option-name", "VALUE",
                "help that is long enough to need more than the one line "
                "that follows the column where every help starts",
                [](std::string_view) {});
  parser_.epilogue("Exit status: 0.\n");
  // Help texts start after 21 columns. The long option takes 28 with its indent and value name, so
  // its help begins on the next line and wraps under the same column.
  EXPECT_EQ(parser_.usage(),
            "Usage: prog [OPTION]...\n"
            "Does things.\n"
            "\n"
            "  -q, --quiet        say less\n"
            "  --rate=N           the rate\n"
            "  --listen[=PORT]    listen\n"
            "  -h, --help         show this help and exit\n"
            "  -V, --version      show the version and exit\n"
            "  --a-long-option-name=VALUE\n"
            "                     help that is long enough to need more than "
            "the one line\n"
            "                     that follows the column where every help "
            "starts\n"
            "\n"
            "Exit status: 0.\n");
}

TEST(PrintUsageErrorTest, NamesTheProgramAndItsHelp) {
  std::ostringstream out;
  // The message is passed without program name or line end; both are added in the output.
  printUsageError(out, "cwdrill", "unknown option '--bogus'");
  EXPECT_EQ(out.str(),
            "cwdrill: unknown option '--bogus'\n"
            "Try 'cwdrill --help' for more information.\n");
}

}  // namespace
}  // namespace cwsuite
