// qxeng cp: copies files into a directory, with the questions of extraction
// for targets that exist, keeping each file's time.
#include "verb_move_copy.h"
#include "verbs.h"

namespace {

int run_copy(int argc, char** argv) { return run_move_or_copy(argc, argv, true); }

const VerbRegistration registration{Verb{"cp", run_copy}};

}  // namespace
