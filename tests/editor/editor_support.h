// Running the byte editor on a headless session: a file, the keys a user types, the screens.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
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
  SettledKeys(HeadlessFrontEnd& front, const Console& con) : front_(front), con_(con) {}
  void Add(const std::vector<std::string>& keys);
  // A settled key that runs `action` just before it is typed.
  void AddThen(const std::string& key, std::function<void()> action);
  // A key typed as soon as `guard` holds, even inside a job that never pauses.
  void AddWhen(std::function<bool()> guard, const std::string& key);
  const Screen& before(size_t i) const { return shots_.at(i); }
  size_t typed() const { return typed_; }
  size_t size() const { return shots_.size(); }

 private:
  HeadlessFrontEnd& front_;
  const Console& con_;
  std::deque<Screen> shots_;  // a deque: the guards keep pointers into it
  size_t typed_ = 0;
};

// EditFile on C:\F.BIN holding `bytes`: the name, SPACE at the continue prompt, then `keys`.
// before(i) is the screen shown while keys[i] was waited for (keys added later go on counting).
class EditorRun {
 public:
  EditorRun(Harness& h, const std::string& bytes, const std::vector<std::string>& keys = {});
  void Add(const std::vector<std::string>& keys) { keys_.Add(keys); }
  void AddThen(const std::string& key, std::function<void()> action) {
    keys_.AddThen(key, std::move(action));
  }
  void AddWhen(std::function<bool()> guard, const std::string& key) {
    keys_.AddWhen(std::move(guard), key);
  }
  // Runs the editor to its end; a failure (with the screen) when it did not take every key.
  ::testing::AssertionResult Run();
  const Screen& before(size_t i) const { return keys_.before(i + 2); }
  const Screen& at_continue() const { return keys_.before(1); }
  std::string File() const { return h_.c().ReadFile("F.BIN"); }

 private:
  Harness& h_;
  SettledKeys keys_;
};

// The 512 cells of the page area, row by row.
std::string PageCells(const Screen& screen);
// The number written at `col` of `row`, up to the first blank.
std::string NumberAt(const Screen& screen, int col, int row);
// The offset field of the header.
inline std::string OffsetOf(const Screen& screen) {
  return NumberAt(screen, 58, 1);
}

// Letters that do not repeat within a page.
std::string Pattern(size_t n);

}  // namespace vdx::testing
