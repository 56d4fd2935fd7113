// The browser build's workloads run natively: prints them as one JSON line for web_bench.mjs.
#include <cstdio>

#include "workloads.h"

int main() {
  std::puts(bench::run_workloads(SKYCITY_SOURCE_DIR "/data").dump().c_str());
  return 0;
}
