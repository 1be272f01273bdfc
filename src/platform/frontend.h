// The seam between the console (pure logic over a cell buffer) and whatever shows it.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>

namespace vdx {

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// 80 x 25 cells, row-major; At() takes 1-based full-screen column and row.
struct Screen {
  std::array<Cell, kScreenCols * kScreenRows> cells{};
  Cell& At(int col, int row) { return cells[(row - 1) * kScreenCols + (col - 1)]; }
  const Cell& At(int col, int row) const { return cells[(row - 1) * kScreenCols + (col - 1)]; }
};

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  int milliseconds = 0;  // within the second: lets a wait end when the second turns
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // Shows the screen. The front end may skip a frame that comes too soon after the last one
  // unless `force` is set; a forced frame is always sent before the program blocks.
  virtual void Present(const Screen& screen, bool cursor_visible, int cursor_col, int cursor_row,
                       bool force) = 0;
  // Moves every key that has arrived into `queue` as character codes (extended keys as 0 and the
  // scan code). Never blocks.
  virtual void PollKeys(std::deque<uint8_t>& queue) = 0;
  // Blocks until at least one key is in `queue`. The headless front end fails the test instead
  // when its script has no key left.
  virtual void WaitKey(std::deque<uint8_t>& queue) = 0;
  // Sleeps about `delay_ms`; may return early when a key arrives.
  virtual void Sleep(int delay_ms) = 0;
  virtual TimeOfDay Now() = 0;
  // Milliseconds on a clock that never jumps, for timing what the screen shows.
  virtual int64_t ElapsedMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  virtual void Bell() = 0;
  // The attribute of the screen under the cursor at start-up.
  virtual uint8_t InitialAttr() { return 0x07; }
  // Hands the terminal to a child program and takes it back afterwards.
  virtual void Suspend() {}
  virtual void Resume() {}
};

}  // namespace vdx
