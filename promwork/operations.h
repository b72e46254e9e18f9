// Every operation the dispatcher can run.
#pragma once

#include "promwork/assemble/bitcount.h"
#include "promwork/assemble/combine.h"
#include "promwork/assemble/rwinfo.h"
#include "promwork/check/check_modes.h"
#include "promwork/check/mcs2bin.h"
#include "promwork/convert/bin_mcs.h"
#include "promwork/convert/dump.h"
#include "promwork/convert/hex_mcs.h"
#include "promwork/convert/numbers.h"
#include "promwork/convert/random.h"
#include "promwork/convert/rewrite.h"
#include "promwork/convert/swap.h"
#include "promwork/mcs/bytecount.h"
