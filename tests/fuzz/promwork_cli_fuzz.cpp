// promwork's whole run in-process, the command line from the fuzz input.
#include "cli_fuzz.h"
#include "promwork/run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::runCommandLine("promwork", data, size, promwork::runPromwork);
  return 0;
}
