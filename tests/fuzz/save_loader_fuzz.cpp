// libFuzzer entry: one save key's JSON replaced by arbitrary bytes (see save_loader_fuzz_target.h).
#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>

#include "fuzz/save_loader_fuzz_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  spdlog::set_level(spdlog::level::off);  // a refused save logs why, once an input
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sky::fuzz::run_save_loader_input(data, size);
  return 0;
}
