// Running the byte editor on a headless session: a file, the keys a user types, the screens.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "reference/screen_check.h"
#include "support/harness.h"

namespace vdx::testing {

// Types each key once the screen has stood unchanged for two turns of a wait loop (2 ms of
// virtual time): an extended key that changes nothing, read in two turns, does not let the next
// key arrive in the FlushKeys that follows it. before(i) is the screen that waited for key i.
class SettledKeys {
 public:
  SettledKeys(Harness& h, const std::vector<std::string>& keys);
  const Screen& before(size_t i) const { return shots_.at(i); }
  size_t typed() const { return typed_; }

 private:
  std::vector<Screen> shots_;
  size_t typed_ = 0;
};

// EditFile on C:\F.BIN holding `bytes`: the name, SPACE at the continue prompt, then `keys`,
// each typed once the screen has settled. before(i) is the screen shown while keys[i] was
// waited for.
class EditorRun {
 public:
  EditorRun(Harness& h, const std::string& bytes, const std::vector<std::string>& keys);
  // Runs the editor to its end; false (with the screen in the failure) when it stopped early.
  ::testing::AssertionResult Run();
  const Screen& before(size_t i) const { return pacer_->before(i + 2); }
  const Screen& at_continue() const { return pacer_->before(1); }
  std::string File() const { return h_.c().ReadFile("F.BIN"); }

 private:
  Harness& h_;
  size_t keys_ = 0;
  std::unique_ptr<SettledKeys> pacer_;
};

// The 512 cells of the page area, row by row.
std::string PageCells(const Screen& screen);
// The number written at `col` of `row`, up to the first blank.
std::string NumberAt(const Screen& screen, int col, int row);
// The offset field of the header.
inline std::string OffsetOf(const Screen& screen) {
  return NumberAt(screen, 58, 1);
}

// Bytes 0..n-1 with a pattern that has no repeat within a page.
std::string Pattern(size_t n);

}  // namespace vdx::testing
