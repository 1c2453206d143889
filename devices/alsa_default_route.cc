/*
 * Looks up the definition of ALSA's default PCM and reads its type, server and device to decide
 * whether it leads to a PulseAudio sink. Each lookup that fails gives nothing, except a missing
 * device, which gives "".
 */
#include "devices/alsa_default_route.h"

#include <alsa/asoundlib.h>

#include <memory>

#include "devices/alsa_messages.h"

namespace cwsuite {
namespace {

struct ConfigDeleter {
  void operator()(snd_config_t* c) const { snd_config_delete(c); }
};

// Nothing when the key is missing or its value is not a string.
std::optional<std::string> stringAt(snd_config_t* node, const char* key) {
  snd_config_t* child = nullptr;
  const char* value = nullptr;
  if (snd_config_search(node, key, &child) < 0 ||
      snd_config_get_string(child, &value) < 0 || value == nullptr) {
    return std::nullopt;
  }
  return std::string(value);
}

}  // namespace

std::optional<std::string> pulseSinkBehindAlsaDefault() {
  silenceAlsaMessages();
  snd_config_t* top = nullptr;
  if (snd_config_update_ref(&top) < 0) return std::nullopt;
  snd_config_t* found = nullptr;
  // A copy of the definition, aliases followed and hooks run.
  const int error = snd_config_search_definition(top, "pcm", "default", &found);
  // The definition found is a copy, so the reference to the whole tree can go before the error
  // check, on both paths.
  snd_config_unref(top);
  if (error < 0) return std::nullopt;
  const std::unique_ptr<snd_config_t, ConfigDeleter> pcm(found);
  // A missing type compares unequal to "pulse" too, and ends here.
  if (stringAt(pcm.get(), "type") != "pulse") return std::nullopt;
  // A server named only to ALSA is the plugin's business.
  snd_config_t* server = nullptr;
  // Finding the key is enough, whatever its value.
  if (snd_config_search(pcm.get(), "server", &server) >= 0) return std::nullopt;
  return stringAt(pcm.get(), "device").value_or("");
}

}  // namespace cwsuite
