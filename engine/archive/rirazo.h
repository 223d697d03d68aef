// The engine's own archive format: a text header per member part, the
// stored bytes, and a short trailer whose flag marks the archive's last member.
#pragma once

#include "archive/tar_file.h"

constexpr int RIRAZO_SIG_LEN = 34;
constexpr int RIRAZO_LINE_MAX = 256;     // header lines
constexpr int RIRAZO_TRAILER_MAX = 50;   // trailer line
constexpr int RIRAZO_RESYNC_READ = 512;  // bytes searched per read when resynchronising

class RIRAZOFILE : public TARFILE {
public:
    RIRAZOFILE();
    const ArchiveClass* runtime_class() const override;
    int probe() override;
    int read_header(TARMEMBER* member) override;
    int end_member(TARMEMBER* member) override;
    int resync() override;
    void restart_reading() override;
    int32_t constru_head(TARMEMBER* member, int32_t part_len, ArchiveBlock* out) override;
    int32_t constru_tail(TARMEMBER* member, int32_t part_len, ArchiveBlock* out) override;
    int write_end() override;

    static const ArchiveClass class_record;

private:
    // The data ended inside a trailer: the next header read reports it.
    bool cut_short_ = false;
    // The member being read carries a header check: its trailer must be
    // exactly what we write.
    bool checked_trailer_ = false;
    int32_t part_len_ = 0;
    // A checked trailer flagged this volume's end.
    bool last_flagged_ = false;
    // A header of this volume carried a check: it was written here, and a
    // later header without one is plain only if its numbers line is.
    bool seen_checked_header_ = false;
    // The byte that ended the last line read (after its CR).
    int line_end_ = '\n';
};
