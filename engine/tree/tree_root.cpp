// The root of a tree and the cursor through which the tree is built.
#include "osdep/file_attrs.h"
#include "tree/tree_node.h"

TREEROOT::TREEROOT() : cursor(this) { attr = FA_DIREC; }

void TREEROOT::print() { cursor->print_children(LINE_MIDDLE, 0, (mode & TREE_MODE_DELETE) != 0); }

// The new node becomes the cursor, so later add calls count there until leave.
void TREEROOT::enter(const char* child, TARMEMBER* member) { cursor = cursor->add_child_for(child, member); }

void TREEROOT::add(const char* child, TARMEMBER* member) {
    // The mask matters: TREE_MODE_DELETE has the same value as TREE_KEEP_RECORD and would
    // otherwise be taken for it.
    cursor->add_record(child, member, mode & TREE_MODE_FILE_NODES);
}

void TREEROOT::leave() {
    // The root has no parent, so a surplus leave changes nothing.
    if (cursor->parent) cursor = cursor->parent;
}

int32_t TREEROOT::word(int index) const { return index >= 0 && index < 4 ? words[index] : 0; }

int32_t TREEROOT::set_word(int index, int32_t value) {
    if (index < 0 || index >= 4) return 0;
    const int32_t old = words[index];
    words[index] = value;
    return old;
}
