// The golden replays: every recording under tests/replays/ played into a fresh game must give its
// stored result, snapshot by snapshot and the final save key by key. Also the recorder and the
// player agree, and a difference is reported where it first shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/replay.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

const std::string kReplays = SKYCITY_SOURCE_DIR "/tests/replays";
const std::string kData = SKYCITY_SOURCE_DIR "/data";

std::vector<std::string> recordings() {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(kReplays))
    if (e.path().extension() == ".replay") out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

nlohmann::json stored_result(const std::string& recording_path) {
  std::ifstream in(result_path(recording_path));
  return nlohmann::json::parse(in);
}

class GoldenReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenReplay, GivesItsStoredResult) {
  auto path = kReplays + "/" + GetParam();
  auto recording = read_recording(path);
  ASSERT_TRUE(fs::exists(result_path(path))) << "no stored result; write it with skycity --replay " << path << " --update";
  auto actual = play_recording(recording, kData);
  EXPECT_EQ(first_difference(recording, stored_result(path), actual), "");
}

INSTANTIATE_TEST_SUITE_P(Recordings, GoldenReplay, ::testing::ValuesIn(recordings()),
                         [](const auto& info) {
                           auto name = fs::path(info.param).stem().string();
                           for (auto& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("skycity-replay-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = (dir / "play.replay").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  std::unique_ptr<Game> new_game(std::uint64_t seed) { return std::make_unique<Game>(GameOptions{kData, nullptr, seed, true}); }

  fs::path dir;
  std::string file;
};

// What a live session records replays to the same snapshots, including a request that was refused.
TEST_F(RecorderTest, ARecordedSessionReplaysToTheSameSnapshots) {
  auto game = new_game(11);
  GameAdapter adapter(*game);
  std::vector<std::string> live;
  {
    RecordingApi rec(adapter, file, 11);
    auto after = [&](const ApiResult&) { live.push_back(snapshot_hash(game->snapshot())); };
    rec.frame(0.5);  // the wall clock's step is not what the game gets
    rec.frame(0.5);
    after(rec.press("GameMain_InfoWin/StartGame_Btn"));
    after(rec.press("GameMain_InfoWin/Enter_Btn"));
    for (int i = 0; i < 90; ++i) rec.frame(0.02);
    after(rec.dev_set("OpenGuide", 0));
    after(rec.press("NoSuchWindow/Btn"));
    after(rec.drag(-120));
    after(rec.tap_object("space_ship"));
    after(rec.dev_advance(2.5));
    after(rec.dev_give(2001, 3));
  }
  auto recording = read_recording(file);
  EXPECT_EQ(recording.seed, 11u);
  ASSERT_EQ(recording.lines.size(), 8u);
  // The frames run before an input lead its line.
  EXPECT_EQ(recording.lines[0], nlohmann::json::parse(R"([2, "press", "GameMain_InfoWin/StartGame_Btn"])"));
  EXPECT_EQ(recording.lines[2], nlohmann::json::parse(R"([90, "dev_set", "OpenGuide", 0])"));

  auto result = play_recording(recording, kData);
  auto steps = result["steps"];
  ASSERT_EQ(steps.size(), recording.lines.size());
  std::vector<std::string> replayed;
  for (auto& s : steps) replayed.push_back(s[1]);
  EXPECT_EQ(replayed, live);
  EXPECT_EQ(steps[3][0], 404);  // the refused press is kept, with its answer
  EXPECT_EQ(first_difference(recording, result, play_recording(recording, kData)), "");
}

// A second process on the same recording goes on after a restart line, with the same seed only.
TEST_F(RecorderTest, ARestartedProcessContinuesTheRecording) {
  {
    auto game = new_game(3);
    GameAdapter adapter(*game);
    RecordingApi rec(adapter, file, 3);
    rec.press("GameMain_InfoWin/StartGame_Btn");
    rec.frame(0);  // left over when the process ends: a line of its own
  }
  EXPECT_EQ(RecordingApi::recorded_seed(file), 3u);
  {
    auto game = new_game(4);
    GameAdapter adapter(*game);
    EXPECT_THROW(RecordingApi(adapter, file, 4), std::runtime_error);
  }
  {
    auto game = new_game(3);
    GameAdapter adapter(*game);
    RecordingApi rec(adapter, file, 3);
    rec.press("GameMain_InfoWin/ContinueGame_Btn");
  }
  auto recording = read_recording(file);
  ASSERT_EQ(recording.lines.size(), 4u);
  EXPECT_EQ(recording.lines[1], nlohmann::json::parse(R"(["frames", 1])"));
  EXPECT_EQ(recording.lines[2], nlohmann::json::array({"restart"}));
  EXPECT_EQ(recording.line_numbers[2], 4);
  EXPECT_EQ(play_recording(recording, kData)["steps"].size(), 4u);
}

TEST_F(RecorderTest, AMismatchNamesTheFirstLineOrSaveKeyThatDiffers) {
  // A new game saved at once by the save NPC.
  std::ofstream(file) << R"({"seed": 5}
["press", "GameMain_InfoWin/StartGame_Btn"]
["frames", 3]
["press", "GameMain_InfoWin/Enter_Btn"]
["press", "Dialog_InfoWin/DialogCloseBtn"]
["dev_set", "OpenGuide", 0]
["tap", "save_npc"]
["frames", 3]
)";
  auto recording = read_recording(file);
  auto good = play_recording(recording, kData);
  ASSERT_TRUE(good["save"].contains("金币"));

  auto bad_status = good;
  bad_status["steps"][2][0] = 409;
  EXPECT_EQ(first_difference(recording, bad_status, good),
            file + ":4: [\"press\",\"GameMain_InfoWin/Enter_Btn\"] answered 200 where it answered 409");

  auto bad_snapshot = good;
  bad_snapshot["steps"][1][1] = "0000000000000000";
  EXPECT_NE(first_difference(recording, bad_snapshot, good).find(file + ":3: [\"frames\",3] left a different snapshot"),
            std::string::npos);

  auto bad_save = good;
  bad_save["save"]["金币"]["value"] = 7;
  EXPECT_EQ(first_difference(recording, bad_save, good), file + ": the final save differs at /金币/value: 0 where it was 7");

  // The stored text reads back as the same result.
  EXPECT_EQ(nlohmann::json::parse(result_text(good)), good);
}

TEST_F(RecorderTest, ABadRecordingNamesItsFileAndLine) {
  std::ofstream(file) << "{\"seed\": 5}\n[\"press\", \"GameMain_InfoWin/StartGame_Btn\"]\n{\"oops\": 1}\n";
  try {
    read_recording(file);
    FAIL() << "a line that is no input was read";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), file + ":3: not an input line");
  }
  std::ofstream(file) << "{\"seed\": 5}\n[\"jump\", 1]\n";
  try {
    play_recording(read_recording(file), kData);
    FAIL() << "an unknown input was played";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), file + ":2: unknown input \"jump\"");
  }
}

}  // namespace
}  // namespace sky
