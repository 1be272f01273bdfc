#include "reference/info.h"

#include <gtest/gtest.h>

#include <string>

#include "reference/screen_check.h"
#include "support/harness.h"

namespace vdx {
namespace {

using vdx::testing::ExpectGoldenScreen;
using vdx::testing::Harness;
using vdx::testing::KeyPacer;
using vdx::testing::TextOf;
using vdx::testing::TitleOf;

TEST(InfoPage, InfoAndReadMePagesMatchTheGoldenScreens) {
  Harness h;
  h.AddDrive('C', {.capacity_bytes = 1440 * 1024});
  h.front().SetTime(10, 0, 0);
  // SPACE on the last page does nothing; only ESC leaves.
  KeyPacer keys(h, {"<F2>", "<Space>", "<Space>", "<Space>", "<Space>", "<Space>", "<Esc>"});
  InfoPage(h.session());
  ASSERT_EQ(keys.typed(), 7u);
  EXPECT_TRUE(h.front().ScriptEmpty());
  const char* const names[] = {"info", "readme_1", "readme_2", "readme_3", "readme_4"};
  for (size_t i = 0; i < std::size(names); ++i) ExpectGoldenScreen(keys.before(i), names[i]);
  EXPECT_EQ(TitleOf(keys.before(0)), "INFO 2.2 (February 1995)");
  EXPECT_EQ(TextOf(keys.before(0), 5, 21, 14), "[ESC] ... Menu");
  EXPECT_EQ(TextOf(keys.before(0), 5, 23, 16), "[F2] .... ReadMe");
  for (int page = 1; page <= 4; ++page) {
    const Screen& s = keys.before(page);
    EXPECT_EQ(TitleOf(s), "README (" + std::to_string(page) + "/4)");
    EXPECT_EQ(TextOf(s, 5, 22, 21), page < 4 ? "[SPACE] ... Next Page" : std::string(21, ' '));
    EXPECT_EQ(TextOf(s, 5, 23, 20), "[ESC] ..... MainMenu");
  }
  EXPECT_EQ(keys.before(5).cells, keys.before(4).cells);
  EXPECT_EQ(keys.before(6).cells, keys.before(4).cells);
}

TEST(InfoPage, KeysOnTheInfoPage) {
  const struct {
    std::vector<std::string> keys;
    const char* last_title;
  } cases[] = {
      {{"<Esc>"}, "INFO 2.2 (February 1995)"},
      {{"a", "<F1>", "<Space>", "<Enter>", "<F3>", ">", "<Esc>"}, "INFO 2.2 (February 1995)"},
      {{"<lt>", "<Esc>"}, "README (1/4)"},  // a typed "<" is the scan code of F2
      {{"<F2>", "<Esc>"}, "README (1/4)"},
      {{"<F2>", "<Space>", "<Esc>"}, "README (2/4)"},
      {{"<F2>", "<Space>", "x", "<Enter>", "<Space>", "<Esc>"}, "README (3/4)"},
      {{"<F2>", "<Space>", "<Space>", "<Space>", "<Esc>"}, "README (4/4)"},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& k : c.keys) trace += k;
    SCOPED_TRACE(trace);
    Harness h;
    KeyPacer keys(h, c.keys);
    InfoPage(h.session());  // returns to the menu, never to the Info page
    EXPECT_EQ(keys.typed(), c.keys.size());
    EXPECT_TRUE(h.front().ScriptEmpty());
    EXPECT_EQ(TitleOf(h.con().screen()), c.last_title);
  }
}

TEST(InfoPage, KeysTypedAheadWhileAPageIsDrawnAreDiscarded) {
  Harness h;
  // SPACE arrives together with F2, before the first page waits; it must not turn the page.
  h.front().TypeBurst("<F2><Space><Space>");
  KeyPacer keys(h, {"<Esc>"});
  InfoPage(h.session());
  EXPECT_EQ(keys.typed(), 1u);
  EXPECT_EQ(TitleOf(h.con().screen()), "README (1/4)");
}

TEST(PagePrompt, SpaceGoesOnExceptOnTheLastPage) {
  const struct {
    bool last;
    std::vector<std::string> keys;
    bool next;
  } cases[] = {
      {false, {"<Space>"}, true},
      {false, {"<Esc>"}, false},
      {false, {"a", "<Enter>", "<Space>"}, true},
      {true, {"<Space>", "<Space>", "<Esc>"}, false},
  };
  for (const auto& c : cases) {
    Harness h;
    KeyPacer keys(h, c.keys);
    EXPECT_EQ(PagePrompt(h.session(), c.last), c.next) << c.last;
    EXPECT_TRUE(h.front().ScriptEmpty());
    EXPECT_EQ(h.con().WinX1(), 5);  // the body window is active again
    EXPECT_EQ(h.con().WinY1(), 7);
  }
}

}  // namespace
}  // namespace vdx
