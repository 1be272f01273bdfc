#include "interpreter/command.h"

#include <vector>

#include "platform/keys.h"
#include "platform/letter_case.h"

namespace vdx::interp {

bool Output::Redirect(std::string_view dos_name, bool append) {
  name_ = std::string(dos_name);
  file_.Assign(name_);
  if (append) {
    file_.Append();
  } else {
    file_.Rewrite();
  }
  if (s_.dos.IOResult() != 0) {
    Say(s_, "File creation error - " + name_);
    return false;
  }
  redirected_ = true;
  return true;
}

void Output::Write(std::string_view text) {
  if (!redirected_) {
    s_.con.Write(text);
    return;
  }
  if (write_error_ != 0) return;
  file_.Write(text);
  write_error_ = s_.dos.IOResult();
}

void Output::Line(std::string_view text) {
  if (!redirected_) {
    s_.con.WriteLn(text);
    return;
  }
  std::string line(text);
  line += "\r\n";
  Write(line);
}

int Output::LendHandle() {
  return redirected_ ? file_.LendHandle() : -1;
}

void Output::TakeHandleBack() {
  if (redirected_) file_.TakeHandleBack();
}

void Output::Finish() {
  if (!redirected_) return;
  file_.Close();
  int close_error = s_.dos.IOResult();
  if (write_error_ == 0) write_error_ = close_error;
  redirected_ = false;
  if (write_error_ == kIoWriteError) {
    Say(s_, "Insufficient disk space - " + name_);
  } else if (write_error_ != 0) {
    Say(s_, "Write fault error writing " + name_);
  }
}

void Say(Session& s, std::string_view message) {
  s.dos.IOResult();  // a pending code would swallow the message
  s.con.WriteLn(message);
}

std::vector<std::string> ArgWords(std::string_view args) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, have = false;
  for (char c : args) {
    if (c == '"') {
      quoted = !quoted;
      have = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (have) words.push_back(word);
      word.clear();
      have = false;
    } else {
      word += c;
      have = true;
    }
  }
  if (have) words.push_back(word);
  // Switches glued to each other ("/B/O/A-D") stand apart. A word that starts with a name is a
  // path, "/" being a separator too ("SUB/A" is no switch).
  std::vector<std::string> out;
  for (auto& w : words) {
    if (w.empty() || w[0] != '/') {
      out.push_back(w);
      continue;
    }
    std::vector<std::string> parts;
    bool all_switches = true;
    size_t i = 0;
    while (i < w.size()) {
      size_t next = w.find('/', i + 1);
      std::string part = w.substr(i, next == std::string::npos ? std::string::npos : next - i);
      if (!IsSwitch(part)) all_switches = false;
      parts.push_back(part);
      i = next == std::string::npos ? w.size() : next;
    }
    if (!all_switches) {
      out.push_back(w);  // a path written with "/"
      continue;
    }
    for (auto& p : parts) out.push_back(p);
  }
  return out;
}

// "/W", "/a-d", "/O:N": a slash, a letter and, for A and O, their letters.
bool IsSwitch(std::string_view word) {
  if (word.size() < 2 || word[0] != '/') return false;
  char letter = Upper(word.substr(1, 1))[0];
  if (letter < 'A' || letter > 'Z') return word.size() == 2 && word[1] == '?';
  if (word.size() == 2) return true;
  if (letter != 'A' && letter != 'O') return false;
  std::string rest = Upper(word.substr(2));
  return rest.find_first_not_of(":-DHSRANEGL") == std::string::npos;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string JoinName(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '\\' && out.back() != '/' && out.back() != ':') out += '\\';
  out += name;
  return out;
}

bool BreakPressed(Session& s) {
  Console& con = s.con;
  if (!con.KeyPressed()) return false;
  std::vector<uint8_t> keys;
  while (con.KeyPressed()) keys.push_back(con.ReadKey());
  bool brk = false;
  for (uint8_t k : keys) {
    if (k == kCtrlC) {
      brk = true;
    } else if (!brk) {
      con.PushKey(k);
    }
  }
  if (brk) {
    if (con.WhereX() > 1) con.WriteLn();
    Say(s, "^C");
  }
  return brk;
}

char AskKey(Session& s, std::string_view answers) {
  Console& con = s.con;
  for (;;) {
    uint8_t k = con.ReadKey();
    if (k == kExtendedKey) {  // its scan code is no answer
      con.ReadKey();
      continue;
    }
    char c = AsciiUpper(static_cast<char>(k));
    if (k == kEsc) c = answers.back();
    if (answers.find(c) != std::string_view::npos) {
      con.WriteLn(std::string(1, c));
      return c;
    }
  }
}

std::string Thousands(uint64_t value) {
  std::string digits = std::to_string(value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string PadRight(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string PadLeft(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace vdx::interp
