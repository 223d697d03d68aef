// The shared body of qxeng mv and qxeng cp.
#pragma once

// qxeng mv / cp [-v] [-y|-n] [-s PATTERN] SRC... DEST. copy: always copy.
int run_move_or_copy(int argc, char** argv, bool copy);
