// Placeholder for operations that are not part of this build yet.
#pragma once

#include "common/format.h"
#include "common/messages.h"

namespace promwork {

[[noreturn]] inline void notBuiltYet(const char* option) {
  tf::reportError(tf::strFormat("(promwork) option %s is not available in this build", option));
}

}  // namespace promwork
