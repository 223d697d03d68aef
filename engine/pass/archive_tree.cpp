// The pass that gathers an archive's members into a tree.
#include "pass/archive_tree.h"

#include <cstdint>
#include <cstdio>

#include "archive/archive_ops.h"
#include "archive/tar_member.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "pass/pass_ctx.h"
#include "pass/pass_driver.h"
#include "pass/tar_operation.h"
#include "tree/tree_node.h"

namespace {

class TreeGatherer : public TAROPERATION {
public:
    explicit TreeGatherer(TREENODE* node) : node_(node) {}

    int op_member(TARFILE* archive, TARMEMBER* member, pass_ctx*) override {
        // A member split over volumes is counted once, with its final part,
        // whose offset is what the parts before it stored: the member's
        // stored size is that offset plus the final part's own length.
        const int32_t kind = member->nm1 & NM1_KIND_MASK;
        if (kind != NM1_CONTINUED) {
            const int32_t part = member->size;
            const int64_t whole = static_cast<int64_t>(member->start_from) + part;
            if (kind == NM1_FINAL_PART && whole <= INT32_MAX) member->size = static_cast<int32_t>(whole);
            node_->add_member(member, 0);
            member->size = part;  // the skip below passes over this part only
        }
        ++members;
        tar_skip_member(archive, member);
        return 0;
    }

    long members = 0;

private:
    TREENODE* node_;
};

int gather(const char* path, TREENODE* node, long* members) {
    TreeGatherer gatherer(node);
    const char* names[] = {nullptr};
    tar_start_pass(path, names, PASS_READ, static_cast<TAROPERATION*>(&gatherer));
    *members = gatherer.members;
    const int error = engine_state->error;
    return error == ERR_EOF ? ERR_NONE : error;
}

}  // namespace

int tree_gather_archive(const char* path, TREENODE* node) {
    long members = 0;
    return gather(path, node, &members);
}

int tree_list_archive(const char* path) {
    TREEROOT root;
    root.enter(path, nullptr);
    long members = 0;
    const int result = gather(path, root.cursor, &members);
    root.leave();
    // An archive that could not be read at all has no tree to show; one that
    // failed part way shows what was read before the failure.
    if (result != ERR_NONE && members == 0) return result;
    // The archive is the only line at the top: it is drawn as the last (and
    // only) child, so that no bar runs down past the listing.
    root.print_children(LINE_LAST, 0, false);
    return result;
}
