// Building the tree: structure, gathering records under their paths, totals
// and marks.
#include "tree/tree_node.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "archive/archive_times.h"
#include "archive/tar_member.h"
#include "osdep/file_attrs.h"
#include "osdep/name_key.h"
#include "osdep/paths.h"
#include "osdep/platform.h"
#include "tree/child_index.h"
#include "tree/node_header.h"

namespace {

// A directory's children are searched by walking the list until a search
// has walked this many; from then on through the index.
constexpr size_t LIST_SEARCH_LIMIT = 8;

// A node without a name of its own shows this one.
constexpr const char* SHARED_NAME = "\\";

int compare_ignoring_case(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = std::tolower(static_cast<unsigned char>(*a));
        int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0) return ca - cb;
    }
}

int compare_names(const TREENODE* a, const TREENODE* b) {
    return compare_ignoring_case(a->node_name().c_str(), b->node_name().c_str());
}

// Past a drive prefix: a separator right after a ":" (not the first
// character) ends it. A "X:" without a separator stays part of the name.
const char* after_drive_prefix(const char* path) {
    if (!*path) return path;
    for (const char* p = path + 1; *p; ++p)
        if (is_path_separator(*p) && p[-1] == ':') return p + 1;
    return path;
}

std::vector<std::string> components(const char* path) {
    std::vector<std::string> parts;
    std::string current;
    for (const char* p = after_drive_prefix(path); *p; ++p) {
        if (is_path_separator(*p)) {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

int64_t record_seconds(const TARMEMBER* record) {
    TARTIME t = record->time;  // the conversion may fill an empty time in
    return TARTIME2unixtime(&t);
}

}  // namespace

int TREEITER::next(TREENODE** out) {
    if (!current_) return 0;
    *out = current_;
    current_ = current_->next;
    return 1;
}

TREENODE::TREENODE() : name(SHARED_NAME) { refresh_key(); }

TREENODE::Extras::~Extras() = default;

TREENODE::Extras& TREENODE::extras() {
    if (!extras_) extras_ = std::make_unique<Extras>();
    return *extras_;
}

TREENODE::~TREENODE() { delete_children(); }

void TREENODE::delete_children() {
    if (extras_) extras_->child_index.reset();
    // The list is walked, not recursed along, so long lists need no stack.
    while (children) {
        TREENODE* node = children;
        children = node->next;
        delete node;
    }
}

void TREENODE::attach(TREENODE* new_parent) {
    parent = new_parent;
    next = new_parent->children;
    new_parent->children = this;
    new_parent->index_child(this);
}

void TREENODE::refresh_key() {
    std::string k = file_name_key(name);
    if (k == name) {
        if (extras_) extras_->key.clear();
    } else {
        extras().key = std::move(k);
    }
}

void TREENODE::index_child(TREENODE* node) {
    // The new node is the head of the list, so it is the one its key finds.
    if (ChildIndex* index = child_index()) index->put(node);
}

void TREENODE::unindex_child(TREENODE* node, std::string_view node_key) {
    ChildIndex* index = child_index();
    if (!index || !index->erase(node_key, node)) return;
    // Another child of the same key, if any, is found again.
    for (TREENODE* n = children; n; n = n->next) {
        if (n != node && n->index_key() == node_key) {
            index->put(n);
            return;
        }
    }
}

void TREENODE::remove_child(TREENODE* node) {
    for (TREENODE** link = &children; *link; link = &(*link)->next) {
        if (*link == node) {
            *link = node->next;
            unindex_child(node, node->index_key());
            delete node;
            return;
        }
    }
}

int TREENODE::remove_children_if(const std::function<bool(TREENODE*)>& remove) {
    int removed = 0;
    for (TREENODE** link = &children; *link;) {
        TREENODE* node = *link;
        if (!remove(node)) {
            link = &node->next;
            continue;
        }
        *link = node->next;
        unindex_child(node, node->index_key());
        delete node;
        ++removed;
    }
    return removed;
}

TREENODE* TREENODE::sort_list(TREENODE* head, int (*compare)(const TREENODE*, const TREENODE*)) {
    std::vector<TREENODE*> nodes;
    for (TREENODE* n = head; n; n = n->next) nodes.push_back(n);
    // Stable: nodes that compare equal keep their order.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [compare](const TREENODE* a, const TREENODE* b) { return compare(a, b) < 0; });
    for (size_t i = 0; i < nodes.size(); ++i) nodes[i]->next = i + 1 < nodes.size() ? nodes[i + 1] : nullptr;
    return nodes.empty() ? nullptr : nodes.front();
}

void TREENODE::sort_children() { children = sort_list(children, compare_names); }

TREENODE* TREENODE::root() {
    TREENODE* node = this;
    while (node->parent) node = node->parent;
    return node;
}

TREENODE* TREENODE::child(const char* child_name, bool create) {
    if (std::strcmp(child_name, ".") == 0) return this;
    if (std::strcmp(child_name, "..") == 0) return parent ? parent : this;
    const std::string wanted = file_name_key(child_name);
    ChildIndex* index = child_index();
    if (!index) {
        size_t walked = 0;
        for (TREENODE* n = children; n; n = n->next) {
            if (n->index_key() == wanted) return n;
            if (++walked == LIST_SEARCH_LIMIT) {
                extras().child_index = ChildIndex::of_list(children);
                index = child_index();
                break;
            }
        }
    }
    if (index) {
        if (TREENODE* found = index->find(wanted)) return found;
    }
    if (!create) return nullptr;
    TREENODE* node = new TREENODE;
    node->set_name(child_name);
    node->attr = FA_DIREC;
    node->attach(this);
    return node;
}

TREENODE* TREENODE::walk(const char* path, bool create) {
    TREENODE* node = this;
    for (const std::string& part : components(path)) {
        node = node->child(part.c_str(), create);
        if (!node) return nullptr;
    }
    return node;
}

void TREENODE::fill(const char* path, TARMEMBER* from, int32_t flags) {
    // The name is the last component: a directory's path may end in a
    // separator, which leaves dirsplit's name part empty.
    std::vector<std::string> parts = components(path);
    if (!parts.empty()) set_name(parts.back().c_str());
    if (!from) {
        attr = FA_DIREC;
        return;
    }
    attr = from->attr;
    if (is_dir()) return;
    const int64_t seconds = record_seconds(from);
    files = seconds;
    bytes = from->size_of_file;
    stored = from->size;
    newest = seconds;
    oldest = seconds;
    own_bytes = from->size;
    if (flags & TREE_KEEP_RECORD) {
        record = NodeHeader::of(*from);
    }
}

void TREENODE::note_time(TARMEMBER* from) {
    const int64_t seconds = record_seconds(from);
    newest = std::max(newest, seconds);
    oldest = std::min(oldest, seconds);
}

TREENODE* TREENODE::add_record(const char* file_name, TARMEMBER* from, int32_t flags) {
    bytes += from->size;
    own_bytes += from->size;
    ++files;
    note_time(from);
    if (!(flags & TREE_FILE_NODES)) return nullptr;
    TREENODE* node = new TREENODE;
    node->fill(file_name, from, flags);
    node->attach(this);
    return node;
}

TREENODE* TREENODE::add_child_for(const char* child_name, TARMEMBER* from) {
    TREENODE* node = new TREENODE;
    node->fill(child_name, from, 0);
    node->attach(this);
    return node;
}

void TREENODE::add_path(const char* path, TARMEMBER* from, int32_t flags, TREENODE** out) {
    TREENODE* reached = walk(path, false);
    if (!reached && from && (from->attr & FA_DIREC)) {
        // A directory entry names a directory even without a trailing
        // separator: it is never counted as a file of its parent.
        reached = walk(path, true);
    }
    if (reached) {
        reached->fill(path, from, flags);
    } else {
        // Split after the drive prefix, as walk reads it, so that both halves
        // agree on where the components begin.
        const char* rest = after_drive_prefix(path);
        std::vector<char> dir(std::strlen(rest) + PATH_BUF, '\0');
        std::vector<char> file_name(std::strlen(rest) + PATH_BUF, '\0');
        dirsplit(rest, dir.data(), file_name.data());
        reached = walk(dir.data(), true);
        if (file_name[0]) {
            TREENODE* made = reached->add_record(file_name.data(), from, flags);
            if (made) reached = made;
        }
    }
    if (out) *out = reached;
}

void TREENODE::add_member(TARMEMBER* from, int32_t flags) { add_path(from->name, from, flags, nullptr); }

void TREENODE::set_name(const char* text) {
    rename(text);
    own_name = true;
}

void TREENODE::free_name() {
    rename(SHARED_NAME);
    own_name = false;
}

void TREENODE::rename(const char* text) {
    if (!parent || !parent->child_index()) {
        name = text;
        refresh_key();
        return;
    }
    // The parent's entry is found by the key about to change: it goes first
    // and comes back with the new one.
    ChildIndex& index = *parent->child_index();
    const std::string old_key(index_key());
    const bool indexed_here = index.erase(old_key, this);
    name = text;
    refresh_key();
    if (index_key() == old_key) {
        if (indexed_here) index.put(this);
        return;
    }
    // The node now sits under another key of its parent's index. It stays
    // where it is in the list, so each of the two keys finds the child
    // nearest the head that has it, as a walk of the list would.
    auto first_of = [this](std::string_view wanted) -> TREENODE* {
        for (TREENODE* n = parent->children; n; n = n->next)
            if (n->index_key() == wanted) return n;
        return nullptr;
    };
    if (indexed_here) {
        if (TREENODE* n = first_of(old_key)) index.put(n);
    }
    if (TREENODE* n = first_of(index_key())) index.put(n);
}

std::string TREENODE::path_to(const TREENODE* stop) const {
    std::vector<const TREENODE*> chain;
    for (const TREENODE* n = this; n; n = n->parent) {
        chain.push_back(n);
        if (n == stop) break;
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!(*it)->own_name) continue;
        if (!path.empty() && !is_path_separator(path.back())) path += PATH_SEP;
        path += (*it)->name;
    }
    return path;
}

void TREENODE::set_note(const char* text) {
    if (text)
        extras().note = std::make_unique<std::string>(text);
    else if (extras_)
        extras_->note.reset();
}

int64_t TREENODE::subtree_bytes() const { return bytes + (children ? children->list_bytes() : 0); }

int64_t TREENODE::list_bytes() const {
    int64_t sum = 0;
    for (const TREENODE* n = this; n; n = n->next) sum += n->subtree_bytes();
    return sum;
}

int64_t TREENODE::subtree_files() const { return files + (children ? children->list_files() : 0); }

int64_t TREENODE::list_files() const {
    int64_t sum = 0;
    for (const TREENODE* n = this; n; n = n->next) sum += n->subtree_files();
    return sum;
}

void TREENODE::widen_into(TREENODE* target) const {
    if (children) children->list_widen_into(target);
    target->oldest = std::min(target->oldest, oldest);
    target->newest = std::max(target->newest, newest);
}

void TREENODE::list_widen_into(TREENODE* target) const {
    for (const TREENODE* n = this; n; n = n->next) n->widen_into(target);
}

void TREENODE::clear_totals() {
    bytes = 0;
    own_bytes = 0;
    files = 0;
    newest = 0;
    oldest = TREE_NO_OLDEST;
}

void TREENODE::reset_totals() {
    if (!is_dir()) return;
    clear_totals();
    for (TREENODE* n = children; n; n = n->next) n->reset_totals();
}

bool TREENODE::is_dir() const { return (attr & FA_DIREC) != 0; }

bool TREENODE::mark(bool on) {
    const bool previous = is_marked();
    TREENODE* top = root();
    for (TREENODE* n : {this, top}) {
        if (on)
            n->marks |= TREE_MARKED;
        else
            n->marks &= ~TREE_MARKED;
    }
    return previous;
}

bool TREENODE::any_marked() const {
    if (is_marked()) return true;
    for (const TREENODE* n = children; n; n = n->next)
        if (n->any_marked()) return true;
    return false;
}

void TREENODE::set_tree_mark(bool on) {
    TREENODE* top = root();
    top->marks |= TREE_MARKED;
    if (on)
        top->marks |= TREE_ALL_MARKED;
    else
        top->marks &= ~TREE_ALL_MARKED;
}

bool TREENODE::tree_mark() { return (root()->marks & TREE_ALL_MARKED) != 0; }
