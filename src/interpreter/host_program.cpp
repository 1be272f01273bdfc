#include "interpreter/host_program.h"

#include <optional>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/host_process.h"
#include "platform/io_engine.h"

namespace vdx {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (IsBlank(c)) {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
      ++i;
      continue;
    }
    in_word = true;
    if (c == '\'') {
      size_t close = line.find('\'', i + 1);
      if (close == std::string_view::npos) close = line.size();  // an open quote runs to the end
      word.append(line.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (c == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          ++i;
        }
        word += line[i];
      }
      ++i;
    } else if (c == '\\' && i + 1 < line.size() &&
               (IsBlank(line[i + 1]) || line[i + 1] == '\'' || line[i + 1] == '"' ||
                line[i + 1] == '\\')) {
      word += line[i + 1];
      i += 2;
    } else {
      word += c;
      ++i;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

std::string FindHostProgram(Session& s, std::string_view word) {
  if (word.empty()) return {};
  std::string name = Cp437ToUtf8(word);
  if (name.find('/') != std::string::npos) {
    std::string path = name[0] == '/' ? name : s.dos.CurrentHostDir() + "/" + name;
    return IsHostProgram(path) ? path : std::string();
  }
  if (name.find('\\') != std::string::npos || (name.size() >= 2 && name[1] == ':')) {
    std::optional<std::string> host = s.dos.ResolveHost(word);
    return host && IsHostProgram(*host) ? *host : std::string();
  }
  return FindOnHostPath(name, s.dos.CurrentHostDir());
}

bool RunHostProgram(Session& s, const std::vector<std::string>& argv, const std::string& host_dir,
                    int stdout_fd) {
  if (argv.empty() || argv[0].empty()) return false;
  std::string failure;
  s.dos.Io().FlushAll();  // the program may read what vdx has written
  if (RunHostProcess(s.con, {argv, host_dir, stdout_fd}, &failure)) return true;
  s.con.WriteLn("Cannot run " + Utf8ToCp437(argv[0]) + ": " + failure);
  return false;
}

}  // namespace vdx
