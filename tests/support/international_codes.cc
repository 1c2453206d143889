#include "tests/support/international_codes.h"

namespace test_support {

char letterOf(std::string_view code) {
  // The letters in the heap order of the code tree.
  static constexpr std::string_view kTree = "ETIANMSURWDKGOHVF*L*PJBXCYZQ**";
  std::size_t node = 1;
  for (const char symbol : code) node = 2 * node + (symbol == '-' ? 1 : 0);
  return node >= 2 && node - 2 < kTree.size() ? kTree[node - 2] : '*';
}

std::string digitCode(int d) {
  if (d >= 1 && d <= 5) return std::string(d, '.') + std::string(5 - d, '-');
  const int dashes = d == 0 ? 5 : d - 5;
  return std::string(dashes, '-') + std::string(5 - dashes, '.');
}

}  // namespace test_support
