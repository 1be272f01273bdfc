#include "editor/editor_support.h"

#include <gtest/gtest.h>

#include <optional>

#include "editor/editor.h"
#include "platform/headless.h"

namespace vdx::testing {
namespace {

std::vector<std::string> WithOpening(const std::vector<std::string>& keys) {
  std::vector<std::string> all = {"F.BIN<Enter>", "<Space>"};
  all.insert(all.end(), keys.begin(), keys.end());
  return all;
}

}  // namespace

SettledKeys::SettledKeys(Harness& h, const std::vector<std::string>& keys) : shots_(keys.size()) {
  for (size_t i = 0; i < keys.size(); ++i) {
    struct Seen {
      std::optional<Screen> screen;
      int64_t since_ms = 0;
    };
    auto seen = std::make_shared<Seen>();
    h.front().TypeWhen(
        [this, &h, i, seen] {
          const Screen& now = h.con().screen();
          const int64_t ms = h.front().VirtualMs();
          if (seen->screen && seen->screen->cells == now.cells) {
            if (ms < seen->since_ms + 2) return false;
            shots_[i] = now;
            typed_ = i + 1;
            return true;
          }
          seen->screen = now;
          seen->since_ms = ms;
          return false;
        },
        keys[i]);
  }
}

EditorRun::EditorRun(Harness& h, const std::string& bytes, const std::vector<std::string>& keys)
    : h_(h), keys_(keys.size() + 2) {
  h.front().SetTime(10, 0, 0);
  h.c().WriteFile("F.BIN", bytes);
  pacer_ = std::make_unique<SettledKeys>(h, WithOpening(keys));
}

::testing::AssertionResult EditorRun::Run() {
  try {
    EditFile(h_.session());
  } catch (const ScriptExhausted& e) {
    return ::testing::AssertionFailure()
           << e.what() << " after " << pacer_->typed() << " of " << keys_ << " keys\n"
           << h_.Dump();
  }
  if (pacer_->typed() != keys_ || !h_.front().ScriptEmpty()) {
    return ::testing::AssertionFailure()
           << "the editor ended after " << pacer_->typed() << " of " << keys_ << " keys\n"
           << h_.Dump();
  }
  return ::testing::AssertionSuccess();
}

std::string PageCells(const Screen& screen) {
  std::string cells;
  for (int row = 5; row <= 15; ++row) cells += TextOf(screen, 15, row, row == 15 ? 12 : 50);
  return cells;
}

std::string NumberAt(const Screen& screen, int col, int row) {
  std::string text = TextOf(screen, col, row, 81 - col);
  return text.substr(0, text.find(' '));
}

std::string Pattern(size_t n) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + (i * 7 + i / 512) % 26);
  return s;
}

}  // namespace vdx::testing
