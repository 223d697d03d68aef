// Who watches what an extraction leaves on disk: told of each directory the
// run makes and each file that takes its target's place, as it happens, on
// the pass's thread (a member the workers decoded is told of when it is
// settled, in member order). The installer keeps its record from this, so
// that it never has to look again at what the engine already knows.
#pragma once

struct FileStatus;

class ExtractObserver {
public:
    virtual ~ExtractObserver() = default;
    // A directory this run made, named as the pass names it.
    virtual void directory_made(const char* path) = 0;
    // A member's file (or a hard link to one of the run's files) now stands
    // at path; was_new when nothing held the name before. status, when
    // given, is the file's as it stands (read from its descriptor before it
    // was closed); otherwise the observer looks if it wants to know.
    virtual void file_placed(const char* path, bool was_new, const FileStatus* status) = 0;
};

// Sets who is told (null: no one) and returns who was.
ExtractObserver* observe_extraction(ExtractObserver* observer);

// observer is told for one scope; who was told before is again after it.
class ExtractionObserved {
public:
    explicit ExtractionObserved(ExtractObserver* observer) : previous_(observe_extraction(observer)) {}
    ~ExtractionObserved() { observe_extraction(previous_); }
    ExtractionObserved(const ExtractionObserved&) = delete;
    ExtractionObserved& operator=(const ExtractionObserved&) = delete;

private:
    ExtractObserver* previous_;
};
// Whether anyone is told: what is worked out only to tell it can be left.
bool extraction_observed();

void tell_directory_made(const char* path);
void tell_file_placed(const char* path, bool was_new, const FileStatus* status = nullptr);
