// Printing the tree: one line per node with its connectors, its name and
// byte total, and its counts and date range right-aligned to column 79.
#include <vector>

#include "core/output.h"
#include "core/printable.h"
#include "tree/tree_connectors.h"
#include "tree/tree_node.h"

namespace {

constexpr int RIGHT_COLUMN = 79;  // where the date text ends
constexpr int COUNT_COLUMN = 42;  // where the word "file" begins, when there is room

}  // namespace

void TREENODE::print_children(int32_t type, int depth, bool del) {
    if (!children) return;
    children->print_line(type, depth, del);
    if (del) delete_children();
}

void TREENODE::print_line(int32_t type, int depth, bool del) {
    // A list prints from its last node to its first: the head, printed last,
    // carries the type its parent passed, every other node is a middle one.
    std::vector<TREENODE*> list;
    for (TREENODE* n = this; n; n = n->next) list.push_back(n);
    for (size_t i = list.size(); i-- > 0;) {
        const int32_t node_type = i == 0 ? type : LINE_MIDDLE;
        if (list[i]->line_type == 0) list[i]->line_type = node_type;
    }
    for (size_t i = list.size(); i-- > 0;) list[i]->print_one_line(i == 0 ? type : LINE_MIDDLE, depth, del);
}

void TREENODE::print_one_line(int32_t type, int depth, bool del) {
    const TreeConnectors& connectors = tree_connectors();
    std::vector<const TREENODE*> ancestors;
    for (const TREENODE* a = parent; a && static_cast<int>(ancestors.size()) < depth; a = a->parent)
        ancestors.push_back(a);
    std::string line;
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        line += (*it)->line_type == LINE_MIDDLE ? connectors.continuation : TREE_NO_CONTINUATION;
    int column = TREE_CONNECTOR_WIDTH * depth;
    if (type == LINE_MIDDLE || type == LINE_LAST) {
        line += type == LINE_MIDDLE ? connectors.middle : connectors.last;
        column += TREE_CONNECTOR_WIDTH;
    }

    if (children) {
        bytes += children->list_bytes();
        children->list_widen_into(this);
    }
    const std::string head = printable_name(node_name()) + " [" + with_commas(bytes) + "]";
    line += head;
    column += display_width(head);

    // A long name moves the counts left, so that the date still ends at the
    // right column.
    int count_column = COUNT_COLUMN;
    while (place_right(column, count_column, true, nullptr) > RIGHT_COLUMN && column < count_column)
        --count_column;
    place_right(column, count_column, false, &line);
    line += '\n';
    eng_list("%s", line.c_str());

    print_children(LINE_LAST, depth + 1, del);
}

int TREENODE::place_right(int column, int count_column, bool measure_only, std::string* line) const {
    std::string counts;
    const int width = count_text(&counts);
    const std::string date = date_text();
    if (!counts.empty() || width != 0) {
        if (column < count_column - width) {
            if (!measure_only) line->append(static_cast<size_t>(count_column - column - width), ' ');
            column = count_column - width;
        }
        if (!measure_only) *line += counts;
        column += display_width(counts);
    }
    if (!date.empty()) {
        const int start = RIGHT_COLUMN - static_cast<int>(date.size());
        if (column < start) {
            if (!measure_only) line->append(static_cast<size_t>(start - column), ' ');
            column = start;
        }
        if (!measure_only) *line += date;
        column += static_cast<int>(date.size());
    }
    return column;
}
