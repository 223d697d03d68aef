// How many threads code members by default, for every program that carries
// the engine.
#pragma once

// The machine's cores, at most 8: past a few, the disk rather than the
// coder sets the pace.
int default_thread_count();
