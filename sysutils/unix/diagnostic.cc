#include "sysutils/diagnostic.h"

namespace SysUtils {

// The lines on the C streams are the whole trace here.
void DebugOutput(const char*) noexcept {}

}  // namespace SysUtils
