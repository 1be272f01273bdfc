#include "interpreter/interpreter.h"

#include <string>
#include <vector>

#include "interpreter/command.h"
#include "interpreter/host_program.h"
#include "platform/cp437.h"
#include "platform/letter_case.h"

namespace vdx {
namespace {

using interp::Output;
using interp::Say;

// The line without its redirections, and where the output goes.
struct ParsedLine {
  std::string command;
  std::string target;  // empty: the console
  bool append = false;
  bool ok = true;
};

// Finds ">" and ">>" outside quotes (a quote counts only when it is closed: "it's" is no quote);
// the name follows, blanks allowed before it. The last one wins, as on DOS.
ParsedLine ParseRedirection(std::string_view line) {
  ParsedLine p;
  char quote = 0;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
      p.command += c;
      ++i;
      continue;
    }
    if ((c == '"' || c == '\'') && line.find(c, i + 1) != std::string_view::npos) {
      quote = c;
      p.command += c;
      ++i;
      continue;
    }
    if (c != '>') {
      p.command += c;
      ++i;
      continue;
    }
    p.append = i + 1 < line.size() && line[i + 1] == '>';
    i += p.append ? 2 : 1;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::string name;
    bool in_quotes = false;
    while (i < line.size()) {
      char d = line[i];
      if (d == '"') {
        in_quotes = !in_quotes;
      } else if (!in_quotes && (d == ' ' || d == '\t' || d == '>' || d == '<' || d == '|')) {
        break;
      } else {
        name += d;
      }
      ++i;
    }
    if (name.empty()) p.ok = false;
    p.target = name;
  }
  if (!p.target.empty()) {
    // "ECHO hi > A.TXT" writes "hi", not "hi ".
    while (!p.command.empty() && (p.command.back() == ' ' || p.command.back() == '\t')) {
      p.command.pop_back();
    }
  }
  return p;
}

using Builtin = void (*)(Session&, std::string_view, Output&);

struct BuiltinEntry {
  const char* name;
  Builtin run;
  bool reads_files;  // its arguments name files it reads: no redirection onto them
};

void Nothing(Session&, std::string_view, Output&) {}

constexpr BuiltinEntry kBuiltins[] = {
    {"DIR", interp::DirCommand, false},
    {"CD", interp::ChangeDirCommand, false},
    {"CHDIR", interp::ChangeDirCommand, false},
    {"MD", interp::MakeDirCommand, false},
    {"MKDIR", interp::MakeDirCommand, false},
    {"RD", interp::RemoveDirCommand, false},
    {"RMDIR", interp::RemoveDirCommand, false},
    {"DEL", interp::DeleteCommand, false},
    {"ERASE", interp::DeleteCommand, false},
    {"REN", interp::RenameCommand, false},
    {"RENAME", interp::RenameCommand, false},
    {"COPY", interp::CopyCommand, true},
    {"TYPE", interp::TypeCommand, true},
    {"ECHO", interp::EchoCommand, false},
    {"CLS", interp::ClsCommand, false},
    {"VER", interp::VerCommand, false},
    {"SET", interp::SetCommand, false},
    {"PATH", interp::PathCommand, false},
    {"EXIT", Nothing, false},
    {"REM", Nothing, false},
};

// The built-in that a line starts with, and the text after its name. The name may be followed
// directly by a switch or a path ("DIR/W", "CD\", "CD..", "ECHO.").
const BuiltinEntry* FindBuiltin(std::string_view text, std::string_view* args) {
  size_t end = 0;
  while (end < text.size() &&
         std::string_view(" \t/\\.,;=+<|").find(text[end]) == std::string_view::npos) {
    ++end;
  }
  std::string word = Upper(text.substr(0, end));
  for (const auto& b : kBuiltins) {
    if (word != b.name) continue;
    std::string_view rest = text.substr(end);
    bool dot_ok = word == "CD" || word == "CHDIR" || word == "ECHO";
    if (!rest.empty() && rest[0] == '.' && !dot_ok) return nullptr;
    *args = rest;
    return &b;
  }
  return nullptr;
}

// "A:" alone (blanks around it allowed).
bool IsDriveChange(std::string_view text, char* letter) {
  if (text.size() != 2 || text[1] != ':') return false;
  char c = AsciiUpper(text[0]);
  if (c < 'A' || c > 'Z') return false;
  *letter = c;
  return true;
}

// Whether one of the words names the redirection target as an existing file.
bool ReadsTarget(Session& s, const std::vector<std::string>& words, const std::string& target) {
  for (const auto& w : words) {
    if (w.empty() || interp::IsSwitch(w) || Dos::HasWildcards(w)) continue;
    if (s.dos.Exists(w) && !s.dos.IsDirectory(w) && s.dos.SameFile(w, target)) return true;
  }
  return false;
}

void RefuseSameFile(Session& s, const std::string& target) {
  Say(s, "Cannot redirect output to the file being read - " + target);
}

void RunBuiltin(Session& s, const BuiltinEntry& b, std::string_view args, const ParsedLine& p) {
  Output out(s);
  if (!p.target.empty()) {
    if (b.reads_files && ReadsTarget(s, interp::ArgWords(args), p.target)) {
      RefuseSameFile(s, p.target);
      return;
    }
    if (!out.Redirect(p.target, p.append)) return;
  }
  b.run(s, args, out);
  out.Finish();
}

// A command word that is no built-in: a program of the host, else the DOS message.
void RunHost(Session& s, std::string_view text, const ParsedLine& p) {
  std::vector<std::string> words = SplitWords(text);
  if (words.empty()) return;
  std::string program = FindHostProgram(s, words[0]);
  if (program.empty()) {
    Say(s, "Bad command or file name");
    return;
  }
  Output out(s);
  if (!p.target.empty()) {
    std::vector<std::string> args(words.begin() + 1, words.end());
    if (ReadsTarget(s, args, p.target)) {
      RefuseSameFile(s, p.target);
      return;
    }
    if (!out.Redirect(p.target, p.append)) return;
  }
  std::vector<std::string> argv;
  argv.push_back(program);
  for (size_t i = 1; i < words.size(); ++i) argv.push_back(Cp437ToUtf8(words[i]));
  std::string host_dir = s.dos.CurrentHostDir();
  s.dos.IOResult();
  RunHostProgram(s, argv, host_dir, out.LendHandle());
  out.TakeHandleBack();
  out.Finish();
}

}  // namespace

void Interpret(Session& s, std::string_view line) {
  s.dos.IOResult();
  ParsedLine p = ParseRedirection(line);
  if (!p.ok) {
    Say(s, "Syntax error");
    return;
  }
  std::string_view text = interp::Trim(p.command);
  char drive = 0;
  std::string_view args;
  if (text.empty()) {
    // "> NAME" alone creates the file (or, with ">>", leaves it as it is), as on DOS.
    Output out(s);
    if (!p.target.empty() && out.Redirect(p.target, p.append)) out.Finish();
  } else if (IsDriveChange(text, &drive)) {
    interp::ChangeDrive(s, drive);
  } else if (const BuiltinEntry* b = FindBuiltin(text, &args)) {
    RunBuiltin(s, *b, args, p);
  } else {
    RunHost(s, text, p);
  }
  s.dos.IOResult();
}

}  // namespace vdx
