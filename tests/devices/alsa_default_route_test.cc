// Where ALSA's default device leads, read from a configuration of its own:
// only PulseAudio's plugin on the server's defaults is taken over.
#include "devices/alsa_default_route.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

class AlsaDefaultRouteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkdtemp() replaces the six X's in place with the name it made.
    char dir[] = "/tmp/alsa_default_route_test.XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    ::unsetenv("ALSA_CONFIG_PATH");
    std::filesystem::remove_all(dir_);
  }
  // ALSA reads only this from now on in this process.
  void configure(const std::string& text, int n) {
    // Each case passes its own n, so the path ALSA is pointed at changes with every configuration
    // instead of one file being rewritten.
    const std::string path = dir_ + "/asound" + std::to_string(n) + ".conf";
    // The temporary stream is closed at the end of this statement, so the whole text is in the
    // file before the variable names it.
    std::ofstream(path) << text;
    ::setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
  }

 private:
  std::string dir_;
};

TEST_F(AlsaDefaultRouteTest, OnlyThePulsePluginOnTheServersDefaultsIsFollowed) {
  struct Case {
    const char* name;
    const char* config;
    // The sink the plugin names, or nullopt where the default must not be followed.
    std::optional<std::string> sink;
  };
  // An alias that leads straight to the plugin counts as the plugin, but a plug with the plugin as
  // its slave does not, nor does a plugin that names its own server.
  const Case cases[] = {
      {"the plugin", "pcm.!default { type pulse }\n", ""},
      {"the plugin on a named sink",
       "pcm.!default { type pulse device \"rig_card\" }\n", "rig_card"},
      {"an alias of the plugin",
       "pcm.pulse { type pulse }\npcm.!default \"pulse\"\n", ""},
      {"the plugin on a server of its own",
       "pcm.!default { type pulse server \"tcp:shack\" }\n", std::nullopt},
      {"a card", "pcm.!default { type hw card 0 }\n", std::nullopt},
      {"a plug over the plugin",
       "pcm.pulse { type pulse }\n"
       "pcm.!default { type plug slave.pcm \"pulse\" }\n",
       std::nullopt},
      {"no default at all", "pcm.other { type null }\n", std::nullopt},
      {"a configuration ALSA cannot read", "pcm.!default { type pulse\n",
       std::nullopt},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    configure(c.config, n++);
    EXPECT_EQ(cwsuite::pulseSinkBehindAlsaDefault(), c.sink);
  }
}

}  // namespace
