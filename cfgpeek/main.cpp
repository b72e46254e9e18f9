/*
 * Hands the process arguments to runCfgpeek and returns its exit status.
 */
#include "cfgpeek/run.h"

int main(int argc, char** argv) { return cfgpeek::runCfgpeek(argc, argv); }
