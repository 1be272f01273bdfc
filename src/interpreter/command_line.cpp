#include "interpreter/command_line.h"

namespace vdx::interp {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The name after a redirection sign, from `i` on; `i` ends behind it.
std::string RedirectionName(std::string_view line, size_t& i) {
  while (i < line.size() && IsBlank(line[i])) ++i;
  std::string name;
  bool in_quotes = false;
  while (i < line.size()) {
    char d = line[i];
    if (d == '"') {
      in_quotes = !in_quotes;
    } else if (!in_quotes && (IsBlank(d) || d == '>' || d == '<' || d == '|')) {
      break;
    } else {
      name += d;
    }
    ++i;
  }
  return name;
}

void TrimEnd(std::string& text) {
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
}

bool IsEmpty(const std::string& text) {
  for (char c : text) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<Stage>> ParseCommandLine(std::string_view line) {
  std::vector<Stage> stages(1);
  bool redirected = false;
  char quote = 0;
  size_t i = 0;
  while (i < line.size()) {
    Stage& st = stages.back();
    char c = line[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
      st.command += c;
      ++i;
      continue;
    }
    if ((c == '"' || c == '\'') && line.find(c, i + 1) != std::string_view::npos) {
      quote = c;
      st.command += c;
      ++i;
      continue;
    }
    if (c == '|') {
      stages.emplace_back();
      ++i;
      continue;
    }
    if (c != '>' && c != '<') {
      st.command += c;
      ++i;
      continue;
    }
    redirected = true;
    if (c == '<') {
      ++i;
      st.input = RedirectionName(line, i);
      if (st.input.empty()) return std::nullopt;
      continue;
    }
    st.append = i + 1 < line.size() && line[i + 1] == '>';
    i += st.append ? 2 : 1;
    st.output = RedirectionName(line, i);
    if (st.output.empty()) return std::nullopt;
  }
  if (stages.size() > 1) {
    for (const Stage& st : stages) {
      if (IsEmpty(st.command)) return std::nullopt;
    }
  }
  if (redirected || stages.size() > 1) {
    for (Stage& st : stages) TrimEnd(st.command);
  }
  return stages;
}

}  // namespace vdx::interp
