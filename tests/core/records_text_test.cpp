// The direct text writer must give back exactly the records the document form gives back.
#include <gtest/gtest.h>

#include "core/data/records_json.h"

namespace {

// Holds the text form of a record against its document form, in every direction. Records are
// compared as documents, so they need no equality operator.
template <class T>
void expect_same(const T& r) {
  std::string text;
  write_json(text, r);
  nlohmann::json doc = r;
  T back = nlohmann::json::parse(text).get<T>();
  EXPECT_EQ(nlohmann::json(back), doc);
  // Read straight from the text, and from the document's own text, with its white space.
  for (const std::string& t : {text, doc.dump(2)}) {
    T streamed;
    sky::JsonIn in(t);
    read_json(in, streamed);
    // Reading stops after the record, so this call is what makes sure nothing else follows it.
    in.end();
    EXPECT_EQ(nlohmann::json(streamed), doc);
  }
  // What a new record already has is not written at all.
  std::string fresh;
  write_json(fresh, T{});
  // Because unchanged fields are left out, a reader has to start from a new record, whose own
  // values then stand in for them.
  EXPECT_EQ(fresh, "{}");
}

TEST(RecordsText, WritesWhatTheDocumentFormWrites) {
  auto gem = std::make_shared<GemsClass>();
  gem->B_Id = 4001, gem->B_Name = "红宝石", gem->B_Type = "红宝石", gem->Count = -3;
  auto piece = std::make_shared<EquipClass>();
  // Quotes and a backslash test the escaping, and a key of 2^40 + 5 tests that the number is not
  // cut to 32 bits.
  piece->Id = 3001, piece->Name = "新手\"木剑\"\\", piece->EquipsKey = (1LL << 40) + 5, piece->WearEquip = true;
  piece->EntryList.push_back(EntryClass{6501, "力量", 1, 5, 2, 0, 4});
  // The gem sits in the piece and the piece in the hero, so records nested three deep pass through
  // the writer.
  piece->Kong1 = gem;
  StaffClass hero;
  hero.Id = 210, hero.Name = "侍卫\n罗兰\t", hero.Weapon = piece;
  hero.NormalAttack = std::make_shared<SkillClass>();
  hero.NormalAttack->Skill_Name = "普通攻击";
  hero.SkillList.push_back(std::make_shared<SkillClass>());
  hero.SaveStaffSuit["幽暗"] = SuitClass{};
  expect_same(hero);
  expect_same(*piece);
  TaskClass task;
  // The larger id goes in first on purpose. The map is written as a list of pairs, so a writer
  // that sorted the ids would differ.
  task.Task_Prop.insert_or_assign(2901, 500);
  task.Task_Prop.insert_or_assign(2001, 3);
  task.TaskTarget.push_back(std::make_shared<TaskTagetClass>());
  expect_same(task);
  expect_same(KnapsackClass{});
  BuildPrefabClass running;  // fields whose new value is not zero: House_Level 1, StaffId -1
  running.House_Level = 3;
  // Zero has to be written here: left out, it would come back as the -1 of a new record.
  running.StaffId = 0;
  expect_same(running);
  expect_same(TreasureMapClass{7001, "map", "藏宝图", 0, {-360, 259}});
}

TEST(RecordsText, BytesThatAreNotUtf8BecomeTheReplacementCharacter) {
  std::string out;
  // The lone ff gives one replacement. The c3 lacks its second byte and gives another, while the
  // bracket after it survives. The three bytes of 天 pass unchanged, and the encoded surrogate ed
  // a0 80 gives three, one for each byte.
  sky::write_json_string(out, std::string("ok\xff\xc3(") + "\xe5\xa4\xa9" + "\xed\xa0\x80");
  auto back = nlohmann::json::parse(out).get<std::string>();
  EXPECT_EQ(back, "ok\xEF\xBF\xBD\xEF\xBF\xBD(\xE5\xA4\xA9\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Returns the message of the error, or an empty string if the text reads without one. Only
// SaveFormatError is caught, so another kind of exception fails the test.
std::string read_error(const std::string& text) {
  try {
    TaskClass t;
    sky::JsonIn in(text);
    read_json(in, t);
    // Inside the try block, so that text left over after the object is reported like other errors.
    in.end();
  } catch (const sky::SaveFormatError& e) {
    return e.what();
  }
  return "";
}

TEST(RecordsText, ReadingStraightFromTheTextNamesWhatIsWrong) {
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {R"({"TaskID":"7"})", "TaskClass.TaskID: expected a whole number, found string"},
      {R"({"TaskID":1.5})", "TaskClass.TaskID: expected a whole number, found number"},
      {R"({"TaskID":4294967296})", "TaskClass.TaskID: 4294967296 does not fit a 32-bit number"},
      {R"({"Is_TaskFnish":1})", "TaskClass.Is_TaskFnish: expected true or false, found number"},
      {R"({"Task_Prop":[[1,2],[3]]})", "TaskClass.Task_Prop[1]: expected an [id, count] pair, found array"},
      {R"({"TaskTarget":[{},{"TagetCount":null}]})",
       "TaskClass.TaskTarget[1]: TaskTagetClass.TagetCount: expected a whole number, found null"},
      {R"([])", "TaskClass: expected an object, found array"},
      {R"({"TaskID":1)", "not JSON at byte 11"},
      {R"({"TaskID":1,})", "not JSON at byte 12"},
      {R"({"TaskID":01})", "not JSON at byte 11"},
      {R"({"TaskTitle":"a\x"})", "not JSON at byte 16"},
      {std::string("{\"TaskTitle\":\"") + char(0xff) + "\"}", "not JSON at byte 14"},
      {R"({"TaskID":1} x)", "not JSON at byte 13"},
      {R"({"Later":tru})", "not JSON at byte 9"},
  };
  // Wrong values are named by their path through the records, broken text by its byte counted from
  // 0. In {"TaskID":1,} the closing brace is byte 12, and a text cut short is reported at its
  // length.
  for (auto& c : cases) EXPECT_EQ(read_error(c.text), c.error) << c.text;
}

TEST(RecordsText, ReadingStraightFromTheTextUnescapesAndPassesOverUnknownMembers) {
  TaskClass t;
  sky::JsonIn in(R"({"Later":{"a":[1,-2.5e3,true,null,"x"]},"TaskTitle":"\u5929\"\\\/\n\ud83d\ude00","TaskID":-2147483648})");
  read_json(in, t);
  in.end();
  EXPECT_EQ(t.TaskTitle, "天\"\\/\n\xF0\x9F\x98\x80");
  EXPECT_EQ(t.TaskID, -2147483648);
}

}  // namespace
