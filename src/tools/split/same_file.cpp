/*
 * Compares two DOS names as canonical paths, then by the host file behind each. A test that cannot
 * be carried out counts as no match, so false may also mean that a name did not resolve.
 */
#include "tools/split/same_file.h"

#include <sys/stat.h>

#include <string>

#include "shell/input.h"

namespace vdx {
namespace {

bool SameCanonicalPath(Session& s, std::string_view a, std::string_view b) {
  auto ca = s.dos.Canonicalize(a);
  auto cb = s.dos.Canonicalize(b);
  if (!ca || !cb) return false;
  std::string pa = ca->ToString();
  std::string pb = cb->ToString();
  UpperName(pa);
  UpperName(pb);
  return pa == pb;
}

bool SameHostFile(Session& s, std::string_view a, std::string_view b) {
  auto ha = s.dos.ResolveHost(a);
  auto hb = s.dos.ResolveHost(b);
  if (!ha || !hb) return false;
  struct stat sa, sb;
  if (stat(ha->c_str(), &sa) != 0 || stat(hb->c_str(), &sb) != 0) return false;
  // Inode numbers are unique only within one device, so both must agree.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool SameDosFile(Session& s, std::string_view a, std::string_view b) {
  return SameCanonicalPath(s, a, b) || SameHostFile(s, a, b);
}

}  // namespace vdx
