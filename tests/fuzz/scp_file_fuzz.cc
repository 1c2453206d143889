// Any file content through the super-check-partial reader: it is refused
// with a RunTimeError naming the file, or gives calls that are each one word
// of capitals, digits and slashes and read back the same one a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "practice/scp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  cwsuite::practice::ScpFile file;
  try {
    file = cwsuite::practice::ScpFile::parse(text, "f.scp");
  } catch (const cwsuite::RunTimeError& e) {
    if (std::string_view(e.what()).substr(0, 7) != "f.scp: ") std::abort();
    return 0;
  }
  std::string again;
  for (const std::string& call : file.calls()) {
    if (call.empty() || call.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/") !=
                            std::string::npos)
      std::abort();
    again += call + "\n";
  }
  if (cwsuite::practice::ScpFile::parse(again, "f.scp").calls() != file.calls()) std::abort();
  return 0;
}
