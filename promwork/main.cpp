/*
 * Hands the command line to runPromwork, whose result becomes the exit status.
 */
#include "promwork/run.h"

int main(int argc, char** argv) { return promwork::runPromwork(argc, argv); }
