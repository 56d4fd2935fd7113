// Replays the fuzzers' corpora: every table seed must end in a read or a data error, every save
// seed in a continue (or a refused one), play and a full save without an exception.
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/save_loader_fuzz_target.h"
#include "fuzz/table_reader_fuzz_target.h"

namespace sky {
namespace {

std::vector<std::string> corpus(const char* name) {
  std::filesystem::path dir = std::filesystem::path(SKYCITY_TEST_DATA).parent_path() / "fuzz" / name;
  std::vector<std::string> seeds;
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
}

const std::uint8_t* bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

TEST(FuzzCorpusTest, EveryTableSeedReadsOrFailsWithADataError) {
  auto seeds = corpus("corpus");
  ASSERT_GE(seeds.size(), 10u);
  int accepted = 0;
  // Anything but a data error escapes and fails the test.
  for (auto& s : seeds) accepted += fuzz::run_table_reader_input(bytes(s), s.size());
  // The seeds include well-formed rows, so some tables take them.
  EXPECT_GT(accepted, 0);
}

TEST(FuzzCorpusTest, EverySaveSeedContinuesPlaysAndSavesWithoutAnEscapingException) {
  auto seeds = corpus("save_corpus");
  ASSERT_GE(seeds.size(), 10u);
  auto level = spdlog::get_level();
  spdlog::set_level(spdlog::level::off);  // refused saves log why; hundreds of lines say nothing here
  int continued = 0;
  for (auto& s : seeds) EXPECT_NO_THROW(continued += fuzz::run_save_loader_input(bytes(s), s.size())) << s.substr(0, 200);
  spdlog::set_level(level);
  // The untouched keys of the real save are among the seeds: those continue and play.
  EXPECT_GE(continued, 20);
}

}  // namespace
}  // namespace sky
