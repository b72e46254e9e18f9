// cfgpeek's whole run in-process, the command line from the fuzz input.
#include "cfgpeek/run.h"
#include "cli_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::runCommandLine("cfgpeek", data, size, cfgpeek::runCfgpeek);
  return 0;
}
