/*
 * Holds one unlocked pointer to the current observer and forwards each event to it, dropping
 * events while it is null; setting and telling must therefore share a thread.
 */
#include "pass/extract_observer.h"

namespace {
ExtractObserver* watcher = nullptr;
}  // namespace

ExtractObserver* observe_extraction(ExtractObserver* observer) {
    ExtractObserver* was = watcher;
    watcher = observer;
    return was;
}

bool extraction_observed() { return watcher != nullptr; }

void tell_directory_made(const char* path) {
    if (watcher) watcher->directory_made(path);
}

void tell_file_placed(const char* path, bool was_new, const FileStatus* status) {
    if (watcher) watcher->file_placed(path, was_new, status);
}
