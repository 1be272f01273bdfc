#include "interpreter/session_rows.h"

#include <gtest/gtest.h>

#include "interpreter/interpreter.h"

namespace vdx::testing {

std::vector<std::string> ScreenLines(const Harness& h) {
  std::vector<std::string> rows;
  for (int r = 1; r <= kScreenRows; ++r) {
    std::string row = h.Row(r);
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

std::vector<std::string> RunOn(Harness& h, std::string_view line) {
  h.con().Window(1, 1, 80, 25);
  h.con().ClrScr();
  Interpret(h.session(), line);
  return ScreenLines(h);
}

void MakeFiles(Harness& h, const Files& files) {
  for (const auto& [path, bytes] : files) {
    if (!path.empty() && path.back() == '/') {
      h.c().MakeDir(path.substr(0, path.size() - 1));
    } else {
      h.c().WriteFile(path, bytes);
    }
  }
}

namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

}  // namespace

void RunRows(const std::vector<SessionRow>& rows) {
  for (const SessionRow& row : rows) {
    SCOPED_TRACE("line: " + row.line);
    Harness h;
    MakeFiles(h, row.files);
    if (!row.keys.empty()) h.front().Type(row.keys);
    std::vector<std::string> shown;
    try {
      shown = RunOn(h, row.line);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "ran out of keys: " << e.what() << "\n" << h.Dump();
      continue;
    }
    EXPECT_EQ(Joined(shown), Joined(row.screen));
    for (const auto& [path, bytes] : row.after) {
      if (!h.c().Exists(path)) {
        ADD_FAILURE() << path << " missing";
        continue;
      }
      EXPECT_EQ(h.c().ReadFile(path), bytes) << path;
    }
    for (const auto& name : row.gone) EXPECT_FALSE(h.c().Exists(name)) << name;
    if (row.error_level >= 0) {
      EXPECT_EQ(h.session().command.error_level, row.error_level);
    }
  }
}

}  // namespace vdx::testing
