// What a run tells each coding job: the settings stay fixed for the job and
// are handed to it, so that jobs on different threads never share them.
#pragma once

#include <cstdint>

// The match searches of the encoder. All of them write the same stream
// format. The hash chains try a bounded number of earlier occurrences; the
// trie always finds the longest match in the window (from a recent source),
// on ordinary files for a stream about half a percent shorter at about half
// the speed.
enum LzSearchKind : int {
    LZ_SEARCH_CHAINS = 0,  // the default
    LZ_SEARCH_TRIE = 1,
    // The strongest level: matches at every position and a parse of least
    // estimated cost per block; several times slower than the chains.
    LZ_SEARCH_OPTIMAL = 2,
};

// Told the bytes a job has just worked on; called on the job's own thread,
// so it must be safe from any thread.
using CodedBytesHook = void (*)(uint64_t bytes);

struct CoderSettings {
    int progress_on = 0;  // show the coder's progress display
    int lz_search_kind = LZ_SEARCH_CHAINS;
    // Hears of the plain bytes an encoder reads and of the stored bytes a
    // decoder reads, as the job goes; none when null.
    CodedBytesHook coded_bytes = nullptr;
};
