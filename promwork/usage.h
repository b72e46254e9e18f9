// promwork's usage screen and the check of the settings against the inputs,
// the two command-line hooks that belong to the command set.
#pragma once

namespace promwork {

/// Prints promwork's option lines, with two pauses.
void usageCallback();

/// Compares the number of -segaddr values with the inputs for -16; 0 refuses.
int settingsCheck();

}  // namespace promwork
