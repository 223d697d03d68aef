// qxeng l: one line per member of an archive: kind, stored size, file size,
// time and name; with -v the long listing.
#include <cstdio>
#include <cstring>
#include <string>

#include "archive/archive_ops.h"
#include "commands/option_parser.h"
#include "common_options.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "core/printable.h"
#include "member_text.h"
#include "pass/pass_ctx.h"
#include "pass/pass_driver.h"
#include "pass/tar_operation.h"
#include "verbs.h"

namespace {

// Prints the member and passes over its data.
class ListOperation : public TAROPERATION {
public:
    explicit ListOperation(bool long_form) : long_form_(long_form) {}

    int op_member(TARFILE* archive, TARMEMBER* m, pass_ctx*) override {
        if (long_form_ && !header_printed_) {
            eng_list("%s", long_listing_header().c_str());
            header_printed_ = true;
        }
        eng_list("%s", (long_form_ ? long_listing_line(*m) : short_listing_line(*m)).c_str());
        tar_skip_member(archive, m);
        return 0;
    }

private:
    bool long_form_;
    bool header_printed_ = false;
};

int run_list(int argc, char** argv) {
    CommonOptions options{"l"};
    if (int status = parse_verb_options(argc, argv, "vqyns:N:", options)) return status;
    const char* archive = nullptr;
    if (int status = take_read_archive(options, argc, argv, &archive)) return status;

    // -v here is the long listing, not the engine's own progress lines.
    engine_state->verbose = 0;
    ListOperation list(options.verbose);
    const char* names[] = {nullptr};
    tar_start_pass(archive, names, PASS_READ, static_cast<TAROPERATION*>(&list));
    return pass_exit_status("member", "listed");
}

const VerbRegistration registration({"l", run_list});

}  // namespace
