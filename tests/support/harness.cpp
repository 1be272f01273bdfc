#include "support/harness.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "interpreter/interpreter.h"
#include "shell/helpers.h"

namespace vdx::testing {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vdxtest.XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Read-only files and directories left by a test must not stop the clean-up.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    chmod(it->path().c_str(), 0700);
  }
  std::filesystem::remove_all(path_, ec);
}

void TempDir::WriteFile(std::string_view rel, std::string_view bytes) const {
  std::ofstream out(HostPath(rel), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + HostPath(rel));
}

std::string TempDir::ReadFile(std::string_view rel) const {
  std::ifstream in(HostPath(rel), std::ios::binary);
  if (!in) throw std::runtime_error("missing file " + HostPath(rel));
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempDir::Exists(std::string_view rel) const {
  struct stat st;
  return stat(HostPath(rel).c_str(), &st) == 0;
}

void TempDir::MakeDir(std::string_view rel) const {
  std::filesystem::create_directories(HostPath(rel));
}

std::vector<std::string> TempDir::List() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path_))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

Harness::Harness(std::shared_ptr<IoEngine> io) : io_(std::move(io)) {
  dirs_['C'] = std::make_unique<TempDir>();
  Rebuild();
}

TempDir& Harness::AddDrive(char letter, DriveOptions options) {
  dirs_[letter] = std::make_unique<TempDir>();
  options_[letter] = options;
  Rebuild();
  return *dirs_[letter];
}

void Harness::StartIn(std::string_view rel) {
  start_rel_ = std::string(rel);
  Rebuild();
}

void Harness::Rebuild() {
  std::map<char, DriveSpec> drives;
  for (const auto& [letter, dir] : dirs_) {
    DriveSpec spec;
    spec.host_root = dir->path();
    auto opt = options_.find(letter);
    if (opt != options_.end()) spec.capacity_bytes = opt->second.capacity_bytes;
    drives[letter] = spec;
  }
  std::vector<std::string> args = session_ ? session_->args : std::vector<std::string>{};
  session_.reset();
  con_.reset();
  std::string start = dirs_['C']->path();
  if (!start_rel_.empty()) start = dirs_['C']->HostPath(start_rel_);
  dos_ = std::make_unique<Dos>(drives, 'C', start, io_);
  con_ = std::make_unique<Console>(front_);
  session_ = std::make_unique<Session>(*con_, *dos_, args);
  SetInterpreter(*session_, Interpret);
}

std::string Harness::Row(int row) const {
  return Text(1, row, kScreenCols);
}

std::string Harness::Text(int col, int row, int len) const {
  std::string out;
  for (int c = col; c < col + len && c <= kScreenCols; ++c)
    out += static_cast<char>(con_->screen().At(c, row).ch);
  return out;
}

uint8_t Harness::Char(int col, int row) const {
  return con_->screen().At(col, row).ch;
}
uint8_t Harness::Attr(int col, int row) const {
  return con_->screen().At(col, row).attr;
}

std::string Harness::Dump() const {
  std::string out;
  for (int r = 1; r <= kScreenRows; ++r) {
    std::string row = Row(r);
    for (char& ch : row)
      if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126) ch = '#';
    out += row + "|\n";
  }
  return out;
}

}  // namespace vdx::testing
