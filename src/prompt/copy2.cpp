// Placeholder until the copier is built: the prompt answers as for an unknown command.
#include "prompt/copy2.h"

namespace vdx {

void Copy2Command(Session& s, std::string_view) { s.con.WriteLn("Bad command or file name"); }

}  // namespace vdx
