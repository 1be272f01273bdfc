#include "shell/input.h"

#include "shell/screen.h"

namespace vdx {
namespace {

struct Offset {
  int dx, dy;
};

// The offset that turns a position in the caller's window into the same cell on the whole
// screen, which is where the clock call leaves the cursor.
Offset ModeOffset(int mode) {
  switch (mode) {
    case 1:
      return {4, 6};
    case 2:
      return {4, 10};
    case 3:
      return {0, 19};
    default:
      return {0, 0};
  }
}

// Blinks the underscore at (x, y) until a key is waiting; always at least one turn, so the
// clock call has made the whole screen the active window.
void BlinkUntilKey(Session& s, int& counter, int x, int y) {
  Console& con = s.con;
  do {
    ShowClock(s);
    if (counter > 300) counter = 0;
    if (counter == 0) con.Write("_");
    if (counter == 150) con.Write(" ");
    ++counter;
    con.GotoXY(x, y);
  } while (!con.KeyPressed());
}

}  // namespace

void UpperName(std::string& text) {
  for (char& ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == 134 || c == 143) {
      c = 143;
    } else if (c == 132 || c == 142) {
      c = 142;
    } else if (c == 148 || c == 153) {
      c = 153;
    } else if (c >= 'a' && c <= 'z') {
      c = static_cast<unsigned char>(c - 'a' + 'A');
    }
    ch = static_cast<char>(c);
  }
}

void InputLine(Session& s, std::string& text, int mode, bool masked) {
  Console& con = s.con;
  int counter = 0;
  int x = con.WhereX();
  int y = con.WhereY();
  if (mode != 0) {
    Offset off = ModeOffset(mode);
    con.GotoXY(x + off.dx, y + off.dy);
  }
  const int start_x = con.WhereX();
  text.clear();
  int cur_x = 0, cur_y = 0;
  for (;;) {
    cur_x = con.WhereX();
    cur_y = con.WhereY();
    BlinkUntilKey(s, counter, cur_x, cur_y);
    uint8_t c = con.ReadKey();
    if (c == 8) {
      if (cur_x > start_x) {
        con.GotoXY(cur_x - 1, cur_y);
        con.Write("  ");
        con.GotoXY(cur_x - 1, cur_y);
      }
      if (!text.empty()) text.pop_back();
      continue;
    }
    con.GotoXY(cur_x, cur_y);
    if (masked && c != 13) {
      con.Write(kMaskChar);
    } else {
      con.Write(static_cast<char>(c));
    }
    if (c == 13) break;
    if (text.size() < kMaxText) text += static_cast<char>(c);
  }
  con.GotoXY(cur_x, cur_y);
  con.Write(" ");
  con.WriteLn();
}

}  // namespace vdx
