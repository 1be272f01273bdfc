/*
 * Gathers the tools' entry functions in one table, which main passes on to RunMainMenu. The fields
 * are assigned by name, so their order in ToolTable does not matter here.
 */
#include "app/registry.h"

#include "editor/editor.h"
#include "prompt/command_prompt.h"
#include "reference/ascii_map.h"
#include "reference/info.h"
#include "reference/key_codes.h"
#include "tools/compare/compare.h"
#include "tools/crypt/crypt_tool.h"
#include "tools/split/join.h"
#include "tools/split/split.h"
#include "winlogo/startup_picture.h"

namespace vdx {

ToolTable AllTools() {
  ToolTable t;
  t.SplitFile = SplitFile;
  t.JoinFiles = JoinFiles;
  t.EncryptFile = EncryptFile;
  t.DecryptFile = DecryptFile;
  t.EditFile = EditFile;
  t.CompareFiles = CompareFiles;
  t.AsciiMap = AsciiMap;
  t.KeyboardCodes = KeyboardCodes;
  t.ChangeStartupPicture = ChangeStartupPicture;
  t.InfoPage = InfoPage;
  t.CommandPrompt = CommandPrompt;
  return t;
}

}  // namespace vdx
