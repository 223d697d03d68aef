// Placeholder until the real routine lands: ends the pass at once.
#include "pass/member_routines.h"

int run_on_paths(void*, TARFILE*, TARMEMBER*, pass_ctx*) { return 1; }
