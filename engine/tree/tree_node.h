// The archive tree: directory (and, on request, file) nodes gathered from an
// archive's members or any set of paths, with per-directory totals, printed
// as an indented listing with line-drawing connectors.
//
// Every node owns its child list; deleting a node deletes its subtree.
// Printing adds each directory's subtree totals into its own bytes and time
// range, so a tree is printed once; reset_totals clears the totals for a new
// gathering.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TARMEMBER;
class NodeHeader;
class ChildIndex;

constexpr uint32_t TREE_NODE_KIND = 0x80000001u;
constexpr uint32_t TREE_ROOT_KIND = 0x80000002u;

constexpr int32_t TREE_MARKED = 1;      // marks: this node is marked
constexpr int32_t TREE_ALL_MARKED = 4;  // marks on the root: the whole tree's mark

constexpr int32_t LINE_MIDDLE = 1;  // line_type: a child with siblings after it on screen
constexpr int32_t LINE_LAST = 2;    // line_type: the last child of its list on screen

// fill / add_record flags.
constexpr int32_t TREE_FILE_NODES = 1;   // also make a node for the file itself
constexpr int32_t TREE_KEEP_RECORD = 2;  // keep a copy of the record in the node

// The start value of the earliest time seen: any real time is earlier (the
// totals keep 64-bit seconds, so times after 2038 compare right too).
constexpr int64_t TREE_NO_OLDEST = INT64_MAX;

class TREENODE;

// Yields the nodes of a child list from its head onwards.
class TREEITER {
public:
    explicit TREEITER(TREENODE* first) : current_(first) {}
    // The current node into *out, then advances. 0 at the end.
    int next(TREENODE** out);

private:
    TREENODE* current_;
};

class TREENODE {
public:
    TREENODE();
    TREENODE(const TREENODE&) = delete;
    TREENODE& operator=(const TREENODE&) = delete;
    virtual ~TREENODE();  // deletes the whole child list and what it holds

    virtual uint32_t kind() const { return TREE_NODE_KIND; }

    // Structure.
    void attach(TREENODE* new_parent);  // at the head of the parent's list
    void remove_child(TREENODE* node);  // unlink and delete; not a child: ignored
    // Unlinks and deletes, in one walk of the list, every child for which
    // remove says so (it sees each child once, in list order); returns how
    // many went.
    int remove_children_if(const std::function<bool(TREENODE*)>& remove);
    // Stable sort of the list starting at head; compare > 0 puts the second
    // node first. Returns the new head.
    static TREENODE* sort_list(TREENODE* head, int (*compare)(const TREENODE*, const TREENODE*));
    void sort_children();  // by name, ignoring case, ascending
    TREENODE* root();
    TREEITER iterate() { return TREEITER(children); }

    // "." is this node, ".." the parent (this node at the root), anything
    // else the child of that name, ignoring case; with create a missing one is
    // made as a directory.
    TREENODE* child(const char* name, bool create);
    // Follows the components of path ("/" or "\" separate; a drive prefix
    // "X:" before a separator is dropped; empty components are skipped).
    // Null when a component is missing and create is not set.
    TREENODE* walk(const char* path, bool create);

    // Gathering.
    void fill(const char* path, TARMEMBER* record, int32_t flags);
    void note_time(TARMEMBER* record);
    // Counts the record as a file of this directory; with TREE_FILE_NODES also
    // makes its node, which is returned (else null).
    TREENODE* add_record(const char* name, TARMEMBER* record, int32_t flags);
    TREENODE* add_child_for(const char* name, TARMEMBER* record);
    // Adds the record under its path below this node: an existing node of
    // that path is filled, else the directories are made and the record
    // counted in the last one (a directory record makes its own directory). The node reached (the file node, or the
    // directory that counts the file) goes to *out when out is given.
    void add_path(const char* path, TARMEMBER* record, int32_t flags, TREENODE** out);
    void add_member(TARMEMBER* record, int32_t flags);
    void add_member_flag(TARMEMBER* member, int flag) { add_member(member, flag ? 1 : 0); }

    // Names and notes.
    void set_name(const char* text);
    void free_name();
    const std::string& node_name() const { return name; }
    bool has_own_name() const { return own_name; }
    // The names from stop (included) down to this node, joined with the
    // platform's separator; nodes without a name of their own are skipped.
    std::string path_to(const TREENODE* stop) const;
    void set_note(const char* text);
    const std::string* note() const { return extras_ ? extras_->note.get() : nullptr; }

    // Totals.
    int64_t subtree_bytes() const;
    int64_t list_bytes() const;
    int64_t subtree_files() const;
    int64_t list_files() const;
    void widen_into(TREENODE* target) const;
    void list_widen_into(TREENODE* target) const;
    void reset_totals();
    void clear_totals();

    // Marks.
    bool is_dir() const;
    bool is_marked() const { return (marks & TREE_MARKED) != 0; }
    bool mark(bool on);  // also on the root; returns the previous mark
    bool any_marked() const;
    void set_tree_mark(bool on);
    bool tree_mark();

    // Listing.
    void print_children(int32_t type, int depth, bool del);
    void print_line(int32_t type, int depth, bool del);
    void print_line_again(int32_t type, int depth, bool del) { print_line(type, depth, del); }
    std::string date_text() const;
    // The counts text into *text; returns the width of the count number with
    // a blank on each side, 0 when there is no count.
    int count_text(std::string* text) const;
    // Appends the counts and the date at their columns to line (nothing when
    // measuring); returns the column reached.
    int place_right(int column, int count_column, bool measure_only, std::string* line) const;

    TREENODE* parent = nullptr;
    TREENODE* children = nullptr;
    TREENODE* next = nullptr;
    int32_t marks = 0;
    // File: size before compression. Directory: stored bytes of its own
    // files, to which printing adds its subtree's. Kept in 64 bits: the
    // totals of a large archive do not fit 32.
    int64_t bytes = 0;
    int64_t stored = 0;
    uint32_t attr = 0;
    int32_t line_type = 0;
    std::unique_ptr<NodeHeader> record;  // with TREE_KEEP_RECORD: the member's header
    int64_t files = 0;                   // directory: files added; file: its time in seconds
    int64_t own_bytes = 0;               // directory: stored bytes of the records added to it
    int64_t newest = 0;
    int64_t oldest = TREE_NO_OLDEST;

private:
    void delete_children();
    void print_one_line(int32_t type, int depth, bool del);
    void index_child(TREENODE* node);
    void rename(const char* text);
    void unindex_child(TREENODE* node, std::string_view key);
    // The text under which the parent's index finds this node: the name
    // itself where the platform tells names apart as they are written.
    std::string_view index_key() const {
        return extras_ && !extras_->key.empty() ? std::string_view(extras_->key) : std::string_view(name);
    }
    void refresh_key();
    ChildIndex* child_index() const { return extras_ ? extras_->child_index.get() : nullptr; }

    std::string name;
    bool own_name = false;
    // What few nodes have is kept apart, so that the many that have none of
    // it (a tree of file nodes holds one per member) pay one pointer for all
    // of it.
    struct Extras {
        std::string key;  // only when the platform's key differs from the name (never empty then)
        // The children by the platform's name key, so that finding one does
        // not walk the list (a directory of 100,000 members would make
        // loading an archive quadratic). Made once a search has walked past a
        // few children; with several children of one key the one nearest the
        // head of the list is kept, as a walk of the list would find it.
        std::unique_ptr<ChildIndex> child_index;
        std::unique_ptr<std::string> note;
        ~Extras();
    };
    Extras& extras();
    std::unique_ptr<Extras> extras_;
    friend class ChildIndex;
};

class TREEROOT : public TREENODE {
public:
    TREEROOT();
    uint32_t kind() const override { return TREE_ROOT_KIND; }

    bool at_root() const { return cursor == this; }
    void print();
    void enter(const char* child, TARMEMBER* member);
    void add(const char* child, TARMEMBER* member);
    void leave();
    int32_t word(int index) const;
    int32_t set_word(int index, int32_t value);

    int32_t mode = 0;  // TREE_MODE_* bits
    TREENODE* cursor;
    int32_t words[4] = {};
};

// Decimal text with a "," after every third digit from the right.
std::string with_commas(int64_t value);

constexpr int32_t TREE_MODE_FILE_NODES = 1;  // add also makes a file node
constexpr int32_t TREE_MODE_DELETE = 2;      // printing deletes each printed list
