// How many threads code members by default, for every program that carries
// the engine.
#pragma once

// The machine's cores, at most 8: past a few, the disk rather than the
// coder sets the pace.
int default_thread_count();
// Reads a thread count as the programs take it (-j, --threads): a whole
// number from 1 to 64. False for anything else.
bool parse_threads(const char* text, int* threads);
