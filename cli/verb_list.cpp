// qxeng l: one line per member of an archive: kind, stored size, file size,
// time and name.
#include <cstdio>
#include <cstring>

#include "archive/archive_ops.h"
#include "commands/option_parser.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "pass/pass_ctx.h"
#include "pass/pass_driver.h"
#include "pass/tar_operation.h"
#include "verbs.h"

namespace {

// Prints the member and passes over its data.
class ListOperation : public TAROPERATION {
public:
    int op_member(TARFILE* archive, TARMEMBER* m, pass_ctx*) override {
        const TARTIME& t = m->time;
        const int32_t kind = m->nm1 & NM1_KIND_MASK;
        const bool link = kind == NM1_HARD_LINK || kind == NM1_SYMLINK;
        eng_printf("%5ld %10ld %10ld %04d-%02d-%02d %02d:%02d:%02d %s%s%s\n",
                   static_cast<long>(m->nm1), static_cast<long>(m->size),
                   static_cast<long>(m->size_of_file), t.year, t.month + 1, t.day, t.hour,
                   t.minute, t.second, m->name, link ? " -> " : "", link ? m->linkname : "");
        tar_skip_member(archive, m);
        return 0;
    }
};

int run_list(int argc, char** argv) {
    opt_reset();
    int c;
    while ((c = opt_parse(argc, argv, "s:")) != -1) {
        if (c != 's') return usage_error("l: unknown option");
        select_list.emplace_back(opt_state.optarg);
    }
    const int operands = argc - opt_state.optind;
    if (operands < 1) return usage_error("l: no archive given");
    if (operands > 1) return usage_error("l: too many operands");
    const char* archive = argv[opt_state.optind];
    if (std::strlen(archive) >= PATH_BUF) return usage_error("l: archive path too long");

    ListOperation list;
    const char* names[] = {nullptr};
    tar_start_pass(archive, names, PASS_READ, static_cast<TAROPERATION*>(&list));
    const int error = engine_state->error;
    return (error != ERR_NONE && error != ERR_EOF) || reported_errors() > 0 ? 1 : 0;
}

const VerbRegistration registration({"l", run_list});

}  // namespace
