/*
 * Gathers the entry functions of the tools into one ToolTable, returned by value, so that a caller
 * can start a tool through the table without including that tool's header.
 */
#include "tools/registry.h"

#include "prompt/command_prompt.h"
#include "reference/ascii_map.h"
#include "reference/info.h"
#include "reference/key_codes.h"
#include "tools/compare/compare.h"
#include "tools/crypt/crypt_tool.h"
#include "tools/split/join.h"
#include "tools/split/split.h"

namespace vdx {

ToolTable AllTools() {
  ToolTable t;
  t.SplitFile = SplitFile;
  t.JoinFiles = JoinFiles;
  t.EncryptFile = EncryptFile;
  t.DecryptFile = DecryptFile;
  t.CompareFiles = CompareFiles;
  t.AsciiMap = AsciiMap;
  t.KeyboardCodes = KeyboardCodes;
  t.InfoPage = InfoPage;
  t.CommandPrompt = CommandPrompt;
  return t;
}

}  // namespace vdx
