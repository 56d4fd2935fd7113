// Replays the table reader's fuzz corpus: every seed must end in a read or a data error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/table_reader_fuzz_target.h"

namespace sky {
namespace {

TEST(FuzzCorpusTest, EverySeedReadsOrFailsWithADataError) {
  std::filesystem::path dir = std::filesystem::path(SKYCITY_TEST_DATA).parent_path() / "fuzz" / "corpus";
  std::vector<std::filesystem::path> seeds;
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) seeds.push_back(e.path());
  ASSERT_GE(seeds.size(), 10u) << dir;
  int accepted = 0;
  for (auto& path : seeds) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Anything but a data error escapes and fails the test.
    accepted += fuzz::run_table_reader_input(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  // The seeds include well-formed rows, so some tables take them.
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace sky
