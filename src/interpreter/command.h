// What the built-in commands share: where their output goes, their messages, argument words.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_text.h"
#include "shell/session.h"

namespace vdx::interp {

// A command's standard output: the console, or a file named after ">" or ">>".
class Output {
 public:
  explicit Output(Session& s) : s_(s), file_(s.dos) {}
  // Opens the file; false (the reason printed) when it cannot be created.
  bool Redirect(std::string_view dos_name, bool append);
  bool ToConsole() const { return !redirected_; }
  void Write(std::string_view text);
  void Line(std::string_view text = {});
  // For a host program that writes into the file itself: -1 on the console.
  int LendHandle();
  void TakeHandleBack();
  // Closes the file; a write that did not all reach it is reported.
  void Finish();

 private:
  Session& s_;
  TextFile file_;
  std::string name_;
  bool redirected_ = false;
  int write_error_ = 0;
};

// A message of the interpreter itself: always on the console, never into a redirected file.
void Say(Session& s, std::string_view message);

// What a drive letter that names no drive gets, from DIR, CD and a drive change alike.
inline constexpr std::string_view kInvalidDrive = "Invalid drive specified";

// The argument text split into words at blanks; double quotes group a name with blanks.
std::vector<std::string> ArgWords(std::string_view args);
bool IsSwitch(std::string_view word);
std::string_view Trim(std::string_view text);

// dir + name, with a "\" between them when dir needs one.
std::string JoinName(std::string_view dir, std::string_view name);

// True when Ctrl+C is waiting: the output is cut short as on DOS. Other keys stay typed ahead.
bool BreakPressed(Session& s);
// Waits for one of the letters in `answers` (upper case; lower case accepted), echoes it and
// ends the line. Esc gives the last letter.
char AskKey(Session& s, std::string_view answers);

// "1,234,567"
std::string Thousands(uint64_t value);
std::string PadRight(std::string text, size_t width);
std::string PadLeft(std::string text, size_t width);

void DirCommand(Session& s, std::string_view args, Output& out);
void ChangeDirCommand(Session& s, std::string_view args, Output& out);
void MakeDirCommand(Session& s, std::string_view args, Output& out);
void RemoveDirCommand(Session& s, std::string_view args, Output& out);
void ChangeDrive(Session& s, char letter);
void DeleteCommand(Session& s, std::string_view args, Output& out);
void RenameCommand(Session& s, std::string_view args, Output& out);
void CopyCommand(Session& s, std::string_view args, Output& out);
void TypeCommand(Session& s, std::string_view args, Output& out);
void EchoCommand(Session& s, std::string_view args, Output& out);
void ClsCommand(Session& s, std::string_view args, Output& out);
void VerCommand(Session& s, std::string_view args, Output& out);
void SetCommand(Session& s, std::string_view args, Output& out);
void PathCommand(Session& s, std::string_view args, Output& out);

}  // namespace vdx::interp
