// MORE, FIND and SORT, fed by files, pipes and the keyboard.
#include <gtest/gtest.h>

#include "interpreter/interpreter.h"
#include "interpreter/session_rows.h"

namespace vdx {
namespace {

using testing::Harness;
using testing::RunOn;
using testing::RunRows;

const testing::Files kFruit = {{"FRUIT.TXT", "pear\r\nApple\r\nbanana\r\ncherry pie\r\n"}};

TEST(Find, SwitchesHeadersAndErrorLevels) {
  RunRows({
      {"FIND \"an\" FRUIT.TXT", {"", "---------- FRUIT.TXT", "banana"}, kFruit, {}, {}, {}, 0},
      {"find \"an\" fruit.txt", {"", "---------- FRUIT.TXT", "banana"}, kFruit},
      {"FIND /V \"an\" FRUIT.TXT",
       {"", "---------- FRUIT.TXT", "pear", "Apple", "cherry pie"},
       kFruit},
      {"FIND /C \"e\" FRUIT.TXT", {"", "---------- FRUIT.TXT: 3"}, kFruit},
      {"FIND /N \"e\" FRUIT.TXT",
       {"", "---------- FRUIT.TXT", "[1]pear", "[2]Apple", "[4]cherry pie"},
       kFruit},
      {"FIND /I /N \"APPLE\" FRUIT.TXT", {"", "---------- FRUIT.TXT", "[2]Apple"}, kFruit},
      {"FIND \"APPLE\" FRUIT.TXT", {"", "---------- FRUIT.TXT"}, kFruit, {}, {}, {}, 1},
      {"FIND /C /V \"\" FRUIT.TXT", {"", "---------- FRUIT.TXT: 4"}, kFruit},
      {"FIND \"\"\"q\"\"\" Q.TXT",
       {"", "---------- Q.TXT", "say \"q\" now"},
       {{"Q.TXT", "plain q\nsay \"q\" now\n"}}},
      {"FIND \"x\" A.TXT B.TXT",
       {"", "---------- A.TXT", "ax", "", "---------- B.TXT", "bx"},
       {{"A.TXT", "ax\r\nay\r\n"}, {"B.TXT", "bx\n"}}},
      {"FIND \"x\" *.TXT",
       {"", "---------- A.TXT", "ax", "", "---------- B.TXT", "bx"},
       {{"A.TXT", "ax\r\n"}, {"B.TXT", "bx\n"}, {"C.DOC", "cx\n"}}},
      {"FIND \"x\" A.TXT NONE.TXT",
       {"", "---------- A.TXT", "ax", "File not found - NONE.TXT"},
       {{"A.TXT", "ax\r\n"}},
       {},
       {},
       {},
       2},
      // A Ctrl+Z ends the text, as for every DOS filter.
      {"FIND \"x\" Z.TXT", {"", "---------- Z.TXT", "x1"}, {{"Z.TXT", "x1\r\n\x1ax2\r\n"}}},
      {"FIND an FRUIT.TXT", {"FIND: Parameter format not correct"}, kFruit, {}, {}, {}, 2},
      {"FIND", {"FIND: Parameter format not correct"}},
      {"FIND /X \"a\" FRUIT.TXT", {"Invalid switch - /X"}, kFruit},
      {"FIND \"an\" < FRUIT.TXT", {"banana"}, kFruit},
      {"FIND /C \"an\" < FRUIT.TXT", {"1"}, kFruit},
      // From the keyboard until Ctrl+Z: the lines echo as typed, the matches follow.
      {"FIND \"b\"", {"abc", "abc", "xyz", "^Z"}, {}, "abc<Enter>xyz<Enter><#26><Enter>"},
  });
}

TEST(Sort, OrderColumnAndReverse) {
  RunRows({
      {"SORT FRUIT.TXT", {"Apple", "banana", "cherry pie", "pear"}, kFruit},
      {"SORT /+2 < FRUIT.TXT", {"banana", "pear", "cherry pie", "Apple"}, kFruit},
      {"SORT /R /+2 FRUIT.TXT", {"Apple", "cherry pie", "pear", "banana"}, kFruit},
      // Equal keys keep their order, either way round; a short line's key is empty.
      {"SORT < E.TXT", {"a", "b", "B", "b"}, {{"E.TXT", "b\nB\na\nb\n"}}},
      {"SORT /R < E.TXT", {"b", "B", "b", "a"}, {{"E.TXT", "b\nB\na\nb\n"}}},
      {"SORT /+3 < E.TXT", {"x", "zza", "aab"}, {{"E.TXT", "aab\nzza\nx\n"}}},
      // Letters of code page 437 fold as DOS folds them.
      {"SORT < L.TXT", {"apa", "\x84pple", "\x94l"}, {{"L.TXT", "\x94l\r\n\x84pple\r\napa\r\n"}}},
      {"SORT /X", {"Invalid switch - /X"}},
      {"SORT /+0 < FRUIT.TXT", {"Invalid switch - /+0"}, kFruit},
      {"SORT A B", {"Too many parameters - B"}},
      {"SORT NONE.TXT", {"File not found - NONE.TXT"}},
      {"SORT", {"b", "a", "^Z", "a", "b"}, {}, "b<Enter>a<Enter><F6><Enter>"},
  });
}

std::string Numbered(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += "line " + std::to_string(i) + "\r\n";
  return out;
}

std::vector<std::string> NumberedRows(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back("line " + std::to_string(i));
  return out;
}

TEST(More, PagesOfTwentyFourLinesAndAnyKey) {
  for (const char* line : {"TYPE LONG.TXT | MORE", "MORE < LONG.TXT", "MORE LONG.TXT"}) {
    SCOPED_TRACE(line);
    Harness h;
    h.c().WriteFile("LONG.TXT", Numbered(1, 30));
    std::vector<std::string> at_prompt;
    h.front().TypeWhen(
        [&] {
          at_prompt = testing::ScreenLines(h);
          return true;
        },
        "x");
    EXPECT_EQ(RunOn(h, line), NumberedRows(7, 30));
    std::vector<std::string> first_page = NumberedRows(1, 24);
    first_page.push_back("-- More --");
    EXPECT_EQ(at_prompt, first_page);
  }
  {
    // A line longer than the screen takes its rows: a page holds 12 lines of 100 characters.
    Harness h;
    std::string wide;
    for (int i = 10; i < 30; ++i) wide += std::to_string(i) + std::string(98, 'w') + "\n";
    h.c().WriteFile("W.TXT", wide);
    std::string row25;
    h.front().TypeWhen(
        [&] {
          row25 = h.Row(1).substr(0, 2) + "/" + h.Row(23).substr(0, 2) + "/" + h.Row(25);
          return true;
        },
        "x");
    RunOn(h, "MORE W.TXT");
    EXPECT_EQ(row25.substr(0, 16), "10/21/-- More --");
  }
  RunRows({
      // Ctrl+C at the prompt ends the listing.
      {"MORE LONG.TXT",
       [] {
         auto rows = NumberedRows(2, 24);
         rows.push_back("^C");
         return rows;
       }(),
       {{"LONG.TXT", Numbered(1, 40)}},
       "<#3>"},
      {"MORE SHORT.TXT", {"one", "two     tab"}, {{"SHORT.TXT", "one\ntwo\ttab\n"}}},
      {"MORE NONE.TXT", {"File not found - NONE.TXT"}},
      {"MORE /X", {"Invalid switch - /X"}},
      // Into a file: no pauses.
      {"MORE LONG.TXT > OUT.TXT",
       {},
       {{"LONG.TXT", Numbered(1, 30)}},
       {},
       {{"OUT.TXT", Numbered(1, 30)}}},
  });
}

}  // namespace
}  // namespace vdx
