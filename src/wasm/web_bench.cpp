// The benchmark module (not shipped): the same workloads as bench/web_native_bench.cpp, in wasm.
#include <emscripten.h>

#include <string>

#include "workloads.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* sky_bench() {
  static std::string out;
  out = bench::run_workloads("/data").dump();
  return out.c_str();
}
