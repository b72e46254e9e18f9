// cfgpeek's options, usage lines and framework profile.
#pragma once

#include "common/cmdline.h"
#include "common/run_context.h"

namespace cfgpeek {

/// The framework profile of cfgpeek.
const tf::ToolProfile& cfgpeekProfile();

/// Takes -hex, -coe, -info or -json; 1 when known, 0 otherwise. Never moves the cursors.
int optionCallback(tf::ArgCursor& args);

/// The option lines of the usage screen.
void usageCallback();

/// cfgpeek has nothing to refuse: always 1.
int settingsCheck();

}  // namespace cfgpeek
