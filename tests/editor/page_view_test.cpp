// The EDIT FILE dialog, the page view and its keys, the cursor and the edit mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/editor_support.h"
#include "support/tool_checks.h"

namespace vdx {
namespace {

using vdx::testing::EditorRun;
using vdx::testing::ExpectGoldenScreen;
using vdx::testing::Harness;
using vdx::testing::KeyPacer;
using vdx::testing::NumberAt;
using vdx::testing::OffsetOf;
using vdx::testing::PageCells;
using vdx::testing::Pattern;
using vdx::testing::TextOf;
using vdx::testing::TitleOf;
using vdx::testing::WorkFilesClosed;

std::string Blanks(size_t n) {
  return std::string(n, ' ');
}

// All three names end in the same message, so a directory or a read-only file is reported like a
// missing one. The second key answers the error window.
TEST(EditFile, RefusesWhatCannotBeOpenedForWriting) {
  const struct {
    const char* what;
    const char* name;
  } cases[] = {{"missing", "NONE.BIN"}, {"directory", "DIR"}, {"read-only", "RO.BIN"}};
  for (const auto& c : cases) {
    Harness h;
    h.c().MakeDir("DIR");
    h.c().WriteFile("RO.BIN", "abc");
    // Mode 0444 leaves the file readable, so the refusal must come from the need to write and not
    // from a failed read.
    chmod(h.c().HostPath("RO.BIN").c_str(), 0444);
    KeyPacer keys(h, {std::string(c.name) + "<Enter>", "<Esc>"});
    EditFile(h.session());
    ASSERT_EQ(keys.typed(), 2u) << c.what;
    EXPECT_EQ(TitleOf(keys.before(1)), "ERROR") << c.what;
    EXPECT_EQ(TextOf(keys.before(1), 5, 7, 19), "File not found ....") << c.what;
    EXPECT_EQ(h.c().ReadFile("RO.BIN"), "abc");
  }
}

TEST(EditFile, AnnouncesWholeKbytesAndTheHeaderTheBytes) {
  Harness h;
  // 1023 / 1024 truncates to 0 kbytes in the prompt, while the header keeps the exact size. The
  // listed keys start at the page view.
  EditorRun run(h, Pattern(1023), {"<Esc>"});
  ASSERT_TRUE(run.Run());
  // Lowercase typed, shown upper-cased over the typed text.
  EXPECT_EQ(TextOf(run.at_continue(), 19, 7, 16), "F.BIN (0 kbytes)");
  EXPECT_EQ(TextOf(run.before(0), 1, 1, 35), "Editing File: F.BIN (1023 bytes)   ");
  EXPECT_EQ(TextOf(run.before(0), 50, 1, 9), "Offset: 0");
}

TEST(EditFile, EmptyNameAndEscAtTheContinuePromptReturn) {
  Harness h;
  h.c().WriteFile("F.BIN", "x");
  KeyPacer keys(h, {"<Enter>"});
  EditFile(h.session());
  EXPECT_EQ(keys.typed(), 1u);
  KeyPacer more(h, {"f.bin<Enter>", "<Esc>"});
  EditFile(h.session());
  EXPECT_EQ(more.typed(), 2u);
  EXPECT_TRUE(WorkFilesClosed(h));
}

// The effect of key i shows in offsets[i + 1]. A page may start at the file's size but not beyond
// it: with 1000 bytes the second SPACE stays at 512, while with 1024 bytes it reaches the empty
// page at 1024. F1 at offset 0 stays there.
TEST(PageView, PagesForwardAndBackWithinTheFile) {
  const struct {
    size_t size;
    std::vector<std::string> keys;
    std::vector<std::string> offsets;  // shown before each key
  } cases[] = {
      {0, {"<Space>", "<F1>", "<Esc>"}, {"0", "0", "0"}},
      {1000, {"<Space>", "<Space>", "<F1>", "<F1>", "<Esc>"}, {"0", "512", "512", "0", "0"}},
      {1024,
       {"<Space>", "<Space>", "<Space>", "<F1>", "<Esc>"},
       {"0", "512", "1024", "1024", "512"}},
      // Typed ";" is F1; other keys are dropped and show nothing new.
      {1024, {" ", "x", ";", "<Esc>"}, {"0", "512", "512", "0"}},
  };
  for (const auto& c : cases) {
    Harness h;
    EditorRun run(h, Pattern(c.size), c.keys);
    ASSERT_TRUE(run.Run()) << c.size;
    for (size_t i = 0; i < c.keys.size(); ++i) {
      EXPECT_EQ(OffsetOf(run.before(i)), c.offsets[i]) << c.size << " key " << i;
    }
  }
}

TEST(PageView, ShowsTheLastPagesWithBlanksPastTheEnd) {
  Harness h;
  const std::string bytes = Pattern(1024);
  EditorRun run(h, bytes.substr(0, 1000), {"<Space>", "<Esc>"});
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(PageCells(run.before(0)), bytes.substr(0, 512));
  EXPECT_EQ(PageCells(run.before(1)), bytes.substr(512, 488) + Blanks(24));
  // 512 cells fill ten rows of 50 and 12 cells of the eleventh, columns 15 to 26, which leaves 38
  // columns from 27 on.
  EXPECT_EQ(TextOf(run.before(1), 27, 15, 38), Blanks(38));  // the rest of row 11 stays blank

  Harness h2;
  EditorRun run2(h2, bytes, {"<Space>", "<Space>", "<Esc>"});
  ASSERT_TRUE(run2.Run());
  EXPECT_EQ(PageCells(run2.before(1)), bytes.substr(512));
  EXPECT_EQ(PageCells(run2.before(2)), Blanks(512));
}

TEST(PageView, ShowsControlCodesAsDotsAndMatchesTheGoldenScreen) {
  Harness h;
  std::string bytes;
  for (int v = 0; v < 256; ++v) bytes += static_cast<char>(v);
  // The length is given because the leading zero byte would otherwise end the text at once. The
  // eight bytes land on cells 256 to 263: six show as dots, 1F and FE as themselves.
  bytes += std::string("\x00\x07\x0A\x0D\x1E\xFF\x1F\xFE", 8);
  EditorRun run(h, bytes, {"<Esc>"});
  ASSERT_TRUE(run.Run());
  const std::string cells = PageCells(run.before(0));
  EXPECT_EQ(cells.substr(256, 8), "......\x1F\xFE");
  EXPECT_EQ(cells.substr(0, 32), std::string(31, '.') + "\x1F");
  EXPECT_EQ(cells.substr(254, 2), "\xFE.");
  ExpectGoldenScreen(run.before(0), "editor_page_view");
}

// The run pages to 512 first, since a return to the first page would go unnoticed from offset 0.
// Screens 2 and 4 are the map, 3 and 5 the page after ESC.
TEST(PageView, AsciiMapReturnsToTheSamePageAndName) {
  Harness h;
  EditorRun run(h, Pattern(2000), {"<Space>", "<F6>", "<Esc>", "@", "<Esc>", "<Esc>"});
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(TitleOf(run.before(2)), "ASCII MAP (1/3)");
  EXPECT_EQ(OffsetOf(run.before(3)), "512");
  EXPECT_EQ(TextOf(run.before(3), 1, 1, 33), "Editing File: F.BIN (2000 bytes) ");
  EXPECT_EQ(TitleOf(run.before(4)), "ASCII MAP (1/3)");  // typed "@" is F6
  EXPECT_EQ(OffsetOf(run.before(5)), "512");
}

// Cursor cell colours: yellow on cyan in the cursor mode, yellow on red in the edit mode.
constexpr uint8_t kCursorAttr = 0x3E, kEditAttr = 0x4E, kPlainAttr = 0x0F;

// `pos` counts the page's cells from 1, 50 to a row. Cell 55 gives 54 % 50 = 4 and 54 / 50 = 1, so
// column 19 of row 6.
uint8_t CellAttr(const Screen& screen, int pos) {
  return screen.At(15 + (pos - 1) % 50, 5 + (pos - 1) / 50).attr;
}

// DOWN adds 50 and each RIGHT adds 1, so the cursor goes from 1 to 51 and on to 55. On the page at
// offset 512 that is byte 567 of the file, index 566 in the string.
TEST(CursorMode, ShowsTheByteUnderTheCursorAndItsPanel) {
  Harness h;
  const std::string bytes = Pattern(1024);
  EditorRun run(
      h, bytes,
      {"<Space>", "<F5>", "<Down>", "<Right>", "<Right>", "<Right>", "<Right>", "<Esc>", "<Esc>"});
  ASSERT_TRUE(run.Run());
  const Screen& first = run.before(2);
  EXPECT_EQ(CellAttr(first, 1), kCursorAttr);
  EXPECT_EQ(CellAttr(first, 2), kPlainAttr);
  EXPECT_EQ(NumberAt(first, 60, 20), "513");
  EXPECT_EQ(NumberAt(first, 60, 21), "1");
  EXPECT_EQ(NumberAt(first, 60, 22), std::to_string(static_cast<uint8_t>(bytes[512])));
  // Row 2, column 5 of the page at offset 512.
  const Screen& at = run.before(7);
  EXPECT_EQ(CellAttr(at, 55), kCursorAttr);
  EXPECT_EQ(CellAttr(at, 1), kPlainAttr);
  EXPECT_EQ(NumberAt(at, 60, 20), "567");
  EXPECT_EQ(NumberAt(at, 60, 21), "55");
  EXPECT_EQ(NumberAt(at, 60, 22), std::to_string(static_cast<uint8_t>(bytes[566])));
  EXPECT_EQ(TextOf(at, 1, 20, 59), "              [ARROWS] ... Move              Current Byte: ");
  ExpectGoldenScreen(at, "editor_cursor_mode");
}

TEST(CursorMode, TypedLettersMoveLikeArrowsAndOtherKeysDoNothing) {
  Harness h;
  // Each letter's character code equals a key's scan code: ? is 63 for F5, P 80 for DOWN, M 77 for
  // RIGHT, K 75 for LEFT and H 72 for UP. `a` and F2 leave the cursor on 52.
  EditorRun run(h, Pattern(600), {"?", "P", "M", "a", "<F2>", "K", "H", "<Esc>", "<Esc>"});
  ASSERT_TRUE(run.Run());
  const char* panel[] = {"1", "51", "52", "52", "52", "51", "1"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(NumberAt(run.before(i + 1), 60, 21), panel[i]) << i;
}

// Types A, B, C on bytes 10-12 and answers `answer`; returns the run for its screens.
std::string EditAbc(Harness& h, const std::string& bytes, const char* answer,
                    std::vector<Screen>* screens) {
  std::vector<std::string> keys = {"<F5>"};
  // Nine moves take the cursor from byte 1 to byte 10. Callers pick screens by key index: 10 is
  // F1, 11 to 13 the letters, 14 the ESC that raises the question, 15 the answer and 16 the ESC
  // after it.
  for (int i = 0; i < 9; ++i) keys.push_back("<Right>");
  for (const char* k : {"<F1>", "A", "B", "C", "<Esc>", answer, "<Esc>", "<Esc>"})
    keys.push_back(k);
  EditorRun run(h, bytes, keys);
  EXPECT_TRUE(run.Run());
  for (size_t i = 0; i < keys.size(); ++i) screens->push_back(run.before(i));
  return run.File();
}

TEST(EditMode, YesWritesTheTypedBytesAndNoLeavesTheFile) {
  const std::string bytes = Pattern(2000);
  {
    Harness h;
    std::vector<Screen> s;
    std::string want = bytes;
    want.replace(9, 3, "ABC");
    EXPECT_EQ(EditAbc(h, bytes, "Y", &s), want);
    const Screen& typing = s[13];  // before "C"
    EXPECT_EQ(CellAttr(typing, 12), kEditAttr);
    EXPECT_EQ(TextOf(typing, 1, 21, 52), "                            [ESC] .... Exit EditMode");
    EXPECT_EQ(PageCells(typing).substr(9, 2), "AB");
    const Screen& question = s[15];
    EXPECT_EQ(TextOf(question, 1, 21, 49), "                             Save changes (Y/N) ?");
    ExpectGoldenScreen(question, "editor_save_question");
    // Back in the cursor mode on byte 1, the page showing the saved bytes.
    EXPECT_EQ(CellAttr(s[16], 1), kCursorAttr);
    EXPECT_EQ(PageCells(s[16]).substr(9, 3), "ABC");
  }
  {
    Harness h;
    std::vector<Screen> s;
    EXPECT_EQ(EditAbc(h, bytes, "n", &s), bytes);
    EXPECT_EQ(PageCells(s[16]).substr(1), bytes.substr(1, 511));  // the typing is gone
  }
}

TEST(EditMode, StoresEveryCodeAndStaysOnTheLastByte) {
  Harness h;
  std::vector<std::string> keys = {"<F5>",  "<F1>", "<Up>",  "<Enter>", "<Bksp>",
                                   "<Esc>", "y",    "<Esc>", "<Esc>"};
  EditorRun run(h, Pattern(600), keys);
  ASSERT_TRUE(run.Run());
  // An arrow stores two bytes, 0 and its scan code 72 (hex 48), so three keys fill four bytes and
  // the fifth keeps its old value. The explicit length keeps the leading zero byte in the string.
  EXPECT_EQ(run.File().substr(0, 5), std::string("\x00\x48\x0D\x08", 4) + Pattern(5)[4]);
  EXPECT_EQ(PageCells(run.before(7)).substr(0, 4), ".H..");  // the 0 of an arrow shows as "."

  Harness h2;
  keys = {"<F5>"};
  // Ten DOWNs reach cell 501 and the eleventh stays, as 551 is past 512; eleven RIGHTs reach 512
  // and the twelfth stays. x, y and z then overwrite that one cell, so z is what gets saved.
  for (int i = 0; i < 11; ++i) keys.push_back("<Down>");
  for (int i = 0; i < 12; ++i) keys.push_back("<Right>");
  for (const char* k : {"<F1>", "x", "y", "z", "<Esc>", "Y", "<Esc>", "<Esc>"}) keys.push_back(k);
  EditorRun run2(h2, Pattern(600), keys);
  ASSERT_TRUE(run2.Run());
  std::string want = Pattern(600);
  want[511] = 'z';
  EXPECT_EQ(run2.File(), want);
}

TEST(EditMode, SavesOnlyTheBytesInsideTheFile) {
  // The last page of 1000 bytes: typing runs over byte 488 into the blank cells after the end.
  Harness h;
  std::vector<std::string> keys = {"<Space>", "<F5>"};
  // The moves end on cell 1 + 450 + 36 = 487, file byte 999. 1 and 2 fall on the last two bytes,
  // indexes 998 and 999; 3 and 4 go to cells 489 and 490, outside the file, and must not lengthen
  // it.
  for (int i = 0; i < 9; ++i) keys.push_back("<Down>");
  for (int i = 0; i < 36; ++i) keys.push_back("<Right>");
  for (const char* k : {"<F1>", "1", "2", "3", "4", "<Esc>", "Y", "<Esc>", "<Esc>"})
    keys.push_back(k);
  const std::string bytes = Pattern(1000);
  EditorRun run(h, bytes, keys);
  ASSERT_TRUE(run.Run());
  std::string want = bytes;
  want.replace(998, 2, "12");
  EXPECT_EQ(run.File(), want);
  // The empty last page of 1024 bytes writes nothing.
  Harness h2;
  EditorRun run2(h2, Pattern(1024),
                 {"<Space>", "<Space>", "<F5>", "<F1>", "Q", "<Esc>", "Y", "<Esc>", "<Esc>"});
  ASSERT_TRUE(run2.Run());
  // The comparison covers the length too, so a Q appended at offset 1024 would fail it.
  EXPECT_EQ(run2.File(), Pattern(1024));
}

}  // namespace
}  // namespace vdx
