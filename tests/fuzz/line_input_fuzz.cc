// libFuzzer target for the line input's field and number rules: no crash, no
// undefined behaviour, and the results keep their promises on any line.
// Built with clang only: scripts/fuzz (CWSUITE_FUZZ=ON), or by hand:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//     tests/fuzz/line_input_fuzz.cc core/console/line_editor.cc -o line_input_fuzz
//   ./line_input_fuzz -max_total_time=60
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/console/line_editor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);

  const auto field = cwsuite::parseTextField(line);
  // The field is a part of the line: never longer, never with a leading blank.
  if (field && field->size() > line.size()) std::abort();
  if (field && line.find('"') == std::string_view::npos && !field->empty() &&
      (field->front() == ' ' || field->front() == '\t' ||
       field->back() == ' ' || field->find(',') != std::string::npos)) {
    std::abort();
  }

  const cwsuite::NumberField number = cwsuite::parseNumberField(line);
  if (number.status == cwsuite::NumberField::Status::kOk &&
      !std::isfinite(number.value)) {
    std::abort();
  }
  if (number.status != cwsuite::NumberField::Status::kOk && number.value != 0) {
    std::abort();
  }
  return 0;
}
