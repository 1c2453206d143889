// Any file content through the practice file reader: exactly the bytes
// before the first 0x1A come out, one at a time, whatever the block size.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "devices/disk_file_system.h"
#include "platform/file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/cwsuite_file_reader_fuzz." + std::to_string(getpid());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::string content(reinterpret_cast<const char*>(data), size);
  const std::string expected = content.substr(0, content.find('\x1A'));
  // Small blocks make block boundaries fall inside the data.
  const std::size_t blockSize = size == 0 ? 1 : 1 + data[0] % 7;
  cwsuite::DiskFileSystem files(blockSize);
  auto stream = files.openForReading(path);
  std::string read;
  while (!stream->atEnd()) {
    read.push_back(static_cast<char>(stream->readByte()));
    if (read.size() > size) std::abort();
  }
  if (read != expected) std::abort();
  return 0;
}
