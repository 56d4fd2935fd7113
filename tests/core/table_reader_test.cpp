// The table text format: lines, fields, lists, numbers and the messages of malformed data.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/data/table_reader.h"

namespace sky {
namespace {

// Checks the table text format from the bottom up: parse_int and split on their own, then
// read_table, which hands each line to a callback as a TableRow whose typed readers pick fields by
// index. Malformed data must surface as a DataError, and the tests compare its whole message, so
// rewording one in the reader means changing the expected text here. The small helpers turn a text
// into rows or into its error message.
TEST(ParseIntTest, SignedDecimalsWithWhiteSpaceAround) {
  struct Case {
    const char* text;
    std::optional<int> want;
  };
  // Both ends of the 32-bit range are accepted and one step beyond either is refused, not wrapped.
  // The lowest value is written as -2147483647 - 1 because 2147483648 alone does not fit an int.
  const Case cases[] = {
      {"12", 12},
      {"12\r", 12},  // a carriage return left at the end of a line
      {" \t-40 ", -40},
      {"+7", 7},
      {"0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"1 2", std::nullopt},
      {"12a", std::nullopt},
      {"0x10", std::nullopt},
      {"1.5", std::nullopt},
      {"--1", std::nullopt},
      {"１２", std::nullopt},  // full-width digits are text
  };
  for (auto& c : cases) EXPECT_EQ(parse_int(c.text), c.want) << '"' << c.text << '"';
}

// The number of pieces is the number of separators plus one: "|x|" has two bars and gives three
// pieces, and an empty text gives one empty piece, not none.
TEST(SplitTest, EveryPieceIsKeptIncludingEmptyOnes) {
  EXPECT_EQ(split("a|b|c", '|'), (std::vector<std::string_view>{"a", "b", "c"}));
  EXPECT_EQ(split("", '|'), (std::vector<std::string_view>{""}));
  EXPECT_EQ(split("|x|", '|'), (std::vector<std::string_view>{"", "x", ""}));
}

// A three-field layout to read small texts with.
const std::vector<std::string_view> kNames{"Id", "Name", "Items"};
// Serves as the label in front of error messages; the text to read is passed separately.
const std::string kFile = "data/tables/TestData.txt";

// Field 0 goes through number() and back to a string, so " 7 " comes out as "7", while fields 1
// and 2 are copied as they stand. A DataError passes through to the caller.
std::vector<std::vector<std::string>> read_all(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  read_table(kFile, text, kNames, [&](const TableRow& row) {
    rows.push_back({std::to_string(row.number(0)), std::string(row.text(1)), std::string(row.text(2))});
  });
  return rows;
}

// A text that is accepted by mistake yields "no error", so the comparison fails with a readable
// difference.
std::string error_of(const std::string& text) {
  try {
    read_all(text);
  } catch (const DataError& e) {
    return e.what();
  }
  return "no error";
}

TEST(ReadTableTest, LinesAndFields) {
  auto rows = read_all("1|甲|a\n2|乙|b|ignored|too");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "甲", "a"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "乙", "b"}));  // extra fields are ignored
}

TEST(ReadTableTest, TextIsTakenExactlyAndNumbersForgiveWhiteSpace) {
  // Lines end at the line feed alone, so the carriage return before it stays in the last text
  // field. The one in "12\r" disappears because that field is read as a number.
  auto rows = read_all(" 7 | 名字 |x\r\n12\r|b|c");
  EXPECT_EQ(rows[0], (std::vector<std::string>{"7", " 名字 ", "x\r"}));
  EXPECT_EQ(rows[1][0], "12");
}

TEST(ReadTableTest, MalformedLinesNameFileLineFieldAndProblem) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"1|a|b\n", "data/tables/TestData.txt:2: empty line (records are one per line, with no line feed after the last)"},
      {"1|a|b\n\n2|c|d", "data/tables/TestData.txt:2: empty line (records are one per line, with no line feed after the last)"},
      {"", "data/tables/TestData.txt:1: empty line (records are one per line, with no line feed after the last)"},
      {"1|a|b\n2|c", "data/tables/TestData.txt:2: field 2 (Items): missing (the line has 2 fields, the table needs 3)"},
      {"x|a|b", "data/tables/TestData.txt:1: field 0 (Id): \"x\" is not a number"},
      {"1|a|b\n3000000000|a|b", "data/tables/TestData.txt:2: field 0 (Id): \"3000000000\" is out of the 32-bit range"},
  };
  for (auto& c : cases) EXPECT_EQ(error_of(c.text), c.message) << c.text;
}

// Reads field 2 of a one-line text with the given sub-field reader.
template <class F>
std::string entry_error(const std::string& items, F read) {
  try {
    read_table(kFile, "1|a|" + items, kNames, [&](const TableRow& row) { read(row); });
  } catch (const DataError& e) {
    return e.what();
  }
  return "no error";
}

TEST(ReadTableTest, IdMapsKeepWrittenOrderAndRefuseRepeatsAndBadEntries) {
  IdMap got;
  read_table(kFile, "1|a|2005*1-2001*10", kNames, [&](const TableRow& row) { got = row.id_map(2); });
  ASSERT_EQ(got.size(), 2u);
  // 2005 was written before 2001 and must come first, which a map sorted by id would not give.
  EXPECT_EQ(got.begin()->first, 2005);
  EXPECT_EQ(got.at(2001), 10);

  auto id_map = [](const TableRow& row) { row.id_map(2); };
  struct Case {
    const char* items;
    const char* message;
  };
  // Entries are split at '-' and each entry at '*'. A trailing '-' therefore leaves an empty
  // entry, which counts as 1 part, just as an empty field does.
  const Case cases[] = {
      {"2001*5-2001*6", "data/tables/TestData.txt:1: field 2 (Items): entry \"2001*6\": id 2001 is listed twice"},
      {"2001*x", "data/tables/TestData.txt:1: field 2 (Items): entry \"2001*x\": \"x\" is not a number"},
      {"2001", "data/tables/TestData.txt:1: field 2 (Items): entry \"2001\": has 1 part separated by '*', 2 expected"},
      {"2001*1*2", "data/tables/TestData.txt:1: field 2 (Items): entry \"2001*1*2\": has 3 parts separated by '*', 2 expected"},
      {"", "data/tables/TestData.txt:1: field 2 (Items): entry \"\": has 1 part separated by '*', 2 expected"},
      {"2001*1-", "data/tables/TestData.txt:1: field 2 (Items): entry \"\": has 1 part separated by '*', 2 expected"},
  };
  for (auto& c : cases) EXPECT_EQ(entry_error(c.items, id_map), c.message) << c.items;
}

TEST(ReadTableTest, APairFieldHoldsExactlyOnePair) {
  std::pair<int, int> got;
  read_table(kFile, "1|a|2101*10", kNames, [&](const TableRow& row) { got = row.id_pair(2); });
  EXPECT_EQ(got, (std::pair<int, int>{2101, 10}));
  // A second pair is an error; it is not dropped in favour of the first.
  EXPECT_EQ(entry_error("2101*10-2102*5", [](const TableRow& row) { row.id_pair(2); }),
            "data/tables/TestData.txt:1: field 2 (Items): \"2101*10-2102*5\": exactly one id*count pair expected, found 2 "
            "entries");
}

TEST(ReadTableTest, IdListsAllowRepeatsButNotGaps) {
  std::vector<int> got;
  read_table(kFile, "1|a|4-4-9", kNames, [&](const TableRow& row) { got = row.id_list(2); });
  EXPECT_EQ(got, (std::vector<int>{4, 4, 9}));
  // "4--9" splits into "4", "" and "9", and the empty middle piece is not a number.
  EXPECT_EQ(entry_error("4--9", [](const TableRow& row) { row.id_list(2); }),
            "data/tables/TestData.txt:1: field 2 (Items): entry \"\": \"\" is not a number");
}

TEST(ReadTableTest, KeysAndNamesMustNotBeEmpty) {
  // The line still has three fields, the last one empty, so the complaint is "is empty" and not
  // "missing".
  EXPECT_EQ(entry_error("", [](const TableRow& row) { row.name(2); }),
            "data/tables/TestData.txt:1: field 2 (Items): is empty");
}

TEST(ReadTableTest, LongTextsAreCutInMessagesWithoutBreakingCharacters) {
  std::string longText(100, 'x');
  auto q = quote("一" + longText);
  EXPECT_LT(q.size(), 70u);
  EXPECT_EQ(q.substr(0, 4), "\"一");  // 3 bytes of the character kept whole
  // 59 letters and a 3-byte character make 62 bytes. The cut would fall inside that character, so
  // it is dropped whole and the ellipsis follows the 59 letters.
  EXPECT_EQ(quote(std::string(59, 'a') + "一"), "\"" + std::string(59, 'a') + "…\"");
}

}  // namespace
}  // namespace sky
