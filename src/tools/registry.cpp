#include "tools/registry.h"

namespace vdx {

ToolTable AllTools() {
  ToolTable t;
  return t;
}

}  // namespace vdx
