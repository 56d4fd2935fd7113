// Reading a data file whole: every byte (empty, short, past one read step, any byte value), and
// none for a file that is not there or cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"

namespace sky::test {
namespace {

namespace fs = std::filesystem;

TEST(ReadWholeFileTest, GivesEveryByteOrNothing) {
  auto dir = fs::temp_directory_path() / ("skycity-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(dir);
  std::string big(10000, 'x');
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>(i % 256);  // NULs and high bytes too
  for (const std::string& text : {std::string(), std::string("表\n"), big}) {
    auto path = (dir / "f.txt").string();
    std::ofstream(path, std::ios::binary) << text;
    auto got = read_whole_file(path);
    ASSERT_TRUE(got) << text.size();
    EXPECT_EQ(*got, text) << text.size();
  }
  EXPECT_FALSE(read_whole_file((dir / "missing.txt").string()));
  EXPECT_FALSE(read_whole_file(dir.string()));  // a folder opens but cannot be read
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sky::test
