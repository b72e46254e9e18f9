// The check modes (-compare, -verify, -info) and -mcs2bin, which read MCS
// images whole, as the mode table and the option reader see them: their
// option words and the options they take.
#pragma once

#include <string>

#include "common/cmdline.h"
#include "promwork/check/compare.h"
#include "promwork/check/info.h"
#include "promwork/check/mcs2bin.h"
#include "promwork/check/verify.h"
#include "promwork/settings.h"

namespace promwork {

/// Takes -json, -maxsize N, -base ADDR or -fill HH; false for any other word.
bool readCheckOption(const std::string& word, tf::ArgCursor& args, RunSettings& settings);

/// The options of each check, from the run's settings; a -readrange that
/// -info cannot read stops the run.
CompareOptions compareOptions(const RunSettings& settings);
VerifyOptions verifyOptions(const RunSettings& settings);
InfoOptions infoOptions(const RunSettings& settings);
Mcs2BinOptions mcs2binOptions(const RunSettings& settings);

}  // namespace promwork
