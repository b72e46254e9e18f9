// The start every conversion shares.
#pragma once

#include "common/channel.h"
#include "common/format.h"
#include "common/messages.h"

namespace promwork {

/// Opens the input and says what the conversion does: "`from` [input] to
/// `to` [output]", for example "Converting HEX file [a.hex] to MCS format
/// [a.mcs]".
inline void startConversion(tf::Channel& input, const tf::Channel& output, const char* from, const char* to,
                            int layout = tf::kBlankBefore) {
  input.attach(tf::openChannel(input.path, "r"));
  tf::msgPrint(tf::strFormat("%s [%s] to %s [%s]", from, input.path.c_str(), to, output.path.c_str()), layout,
               tf::To::Both);
}

}  // namespace promwork
