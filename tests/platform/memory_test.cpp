// The start's heap on a huge page: asked for only where the system's setting gives huge pages on
// request, and then what is allocated next lies in a region asked to be huge; where the setting
// is off nothing changes. Each case runs in a child process of its own, as the allocator's
// settings it changes last for the process.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/memory.h"

namespace sky::test {
namespace {

TEST(HugePagesTest, OnRequestOnlyWhereTheSettingGivesThem) {
  struct Case {
    const char* setting;
    bool given;
  } cases[] = {
      {"always [madvise] never\n", true},
      {"[always] madvise never\n", true},
      {"always madvise [never]\n", false},
      {"", false},  // no such file: a kernel without them
      {"always madvise never\n", false},
  };
  for (auto& c : cases) EXPECT_EQ(huge_pages_on_request(c.setting), c.given) << c.setting;
}

// The mapping holding `p`, as /proc/self/smaps describes it: whether it is asked to be huge
// ("hg" among its flags).
bool asked_huge(const void* p) {
  std::ifstream in("/proc/self/smaps");
  auto at = reinterpret_cast<std::uintptr_t>(p);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    std::string first = line.substr(0, line.find(' '));
    if (!first.empty() && first.back() != ':') {  // a mapping's first line: from-to perms ...
      unsigned long from = 0, to = 0;
      if (std::sscanf(first.c_str(), "%lx-%lx", &from, &to) == 2) inside = from <= at && at < to;
    } else if (inside && first == "VmFlags:") {
      return (line + " ").find(" hg ") != std::string::npos;
    }
  }
  return false;
}

TEST(HugePagesTest, SettingOffChangesNothing) {
  EXPECT_EXIT(
      {
        bool asked = start_heap_on_huge_page("always madvise [never]\n");
        void* p = std::malloc(100 << 10);
        std::memset(p, 1, 100 << 10);
        bool huge = asked_huge(p);
        std::free(p);
        std::exit(!asked && !huge ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(HugePagesTest, WhatComesNextLiesOnAHugePage) {
  auto setting = read_whole_file("/sys/kernel/mm/transparent_hugepage/enabled");
  if (!setting || !huge_pages_on_request(*setting)) GTEST_SKIP() << "this system gives no huge pages on request";
  EXPECT_EXIT(
      {
        if (!start_heap_on_huge_page(*setting)) std::exit(2);
        if (start_heap_on_huge_page(*setting)) std::exit(3);  // once only
        // Blocks larger than any this process freed before come from the heap's top, one after
        // the other from just below the huge region (the page holding the top's header) into it;
        // written and read back whole.
        bool ok = true;
        int n = 0;
        for (std::size_t size : {200000u, 300000u, 1000000u}) {
          auto* p = static_cast<unsigned char*>(std::malloc(size));
          std::memset(p, 0xab, size);
          ok = ok && (n++ == 0 || asked_huge(p)) && asked_huge(p + 4096) && asked_huge(p + size - 1) &&
               p[0] == 0xab && p[size - 1] == 0xab;
        }
        end_start_heap();
        std::exit(ok ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sky::test
