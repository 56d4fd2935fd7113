// libFuzzer entry: arbitrary bytes as table texts (see table_reader_fuzz_target.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/table_reader_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sky::fuzz::run_table_reader_input(data, size);
  return 0;
}
