// The members of an archive being changed, as a tree kept compact: an
// archive of a hundred thousand members is held while it is changed, so a
// member costs a fixed record of 32 bytes, its name in shared blocks and a
// slot of the name index, where a tree node, a header copy and a map entry
// of its own would cost some 300.
//
// A member loaded from the archive keeps only where its header lies: the
// header is read again from the archive when the member is written. A
// member this run adds keeps a copy of its header (it has no other). A node
// without a record is a directory that only the names below it make.
//
// Nodes are numbered; 0 is the root, which has no name. A directory's
// children are listed latest first, as the archive tree lists them. A
// removed node keeps its number but is no longer reachable from the root.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class NodeHeader;

class MemberTable {
public:
    using Id = uint32_t;
    static constexpr Id ROOT = 0;
    static constexpr Id NONE = UINT32_MAX;

    MemberTable();
    ~MemberTable();
    MemberTable(const MemberTable&) = delete;
    MemberTable& operator=(const MemberTable&) = delete;

    // Back to the root alone.
    void clear();

    // The child of dir named name under the platform's rule for names, or
    // NONE.
    Id child(Id dir, std::string_view name) const;
    // A new child of dir, at the head of its list.
    Id add_child(Id dir, std::string_view name, uint32_t attr);
    // The node of a stored name (parts joined by separators, none empty), or
    // NONE; "" is the root.
    Id find(std::string_view stored) const;
    // The directory of a stored name, made (with FA_DIREC) where missing.
    Id make_dirs(std::string_view stored);
    // The last part of a stored name.
    static std::string_view last_part(std::string_view stored);
    // A new node for a stored name, in its directory (made where missing).
    Id add_path(std::string_view stored, uint32_t attr);
    // Unlinks node from its parent's list and from the index; it and what it
    // holds are gone from the tree.
    void remove(Id node);

    Id parent(Id node) const { return at(node).parent; }
    Id first_child(Id node) const { return at(node).first_child; }
    Id next(Id node) const { return at(node).next; }
    std::string_view name(Id node) const;
    void rename(Id node, std::string_view name);  // to a name of the same key
    // The names from the root down to node, joined with the platform's
    // separator.
    std::string path(Id node) const;
    uint32_t attr(Id node) const { return at(node).attr; }
    void set_attr(Id node, uint32_t attr) { at(node).attr = attr; }
    bool is_dir(Id node) const;

    // Records.
    bool has_record(Id node) const { return (at(node).flags & (LOADED | ADDED)) != 0; }
    bool loaded(Id node) const { return (at(node).flags & LOADED) != 0; }
    // The member's header lies at hdr_pos of the archive being changed.
    void set_loaded(Id node, int64_t hdr_pos, bool hard_link, std::string_view linkname);
    int64_t hdr_pos(Id node) const { return at(node).where; }
    // The member is new: its header is this copy.
    void set_added(Id node, std::unique_ptr<NodeHeader> header);
    const NodeHeader* added(Id node) const;
    bool is_hard_link(Id node) const;
    std::string linkname(Id node) const;
    // Marks the node as one a loaded hard link names: its member holds that
    // link's data too. The mark stays when the record changes.
    void mark_link_target(Id node) { at(node).flags |= LINK_TARGET; }
    bool is_link_target(Id node) const { return (at(node).flags & LINK_TARGET) != 0; }

    // Whether node, or any node below it, is one for which pred says so.
    template <typename Pred>
    bool any_at_or_below(Id node, Pred pred) const {
        if (pred(node)) return true;
        for (Id n = first_child(node); n != NONE; n = next(n))
            if (any_at_or_below(n, pred)) return true;
        return false;
    }

    // Nodes ever made, the root included (removed ones too).
    size_t size() const { return count_; }

private:
    enum : uint8_t {
        LOADED = 1,
        ADDED = 2,
        HARD_LINK = 4,
        LINK_TARGET = 8
    };

    struct Node {
        int64_t where = 0;  // LOADED: the header's position; ADDED: the copy's index
        Id parent = NONE;
        Id first_child = NONE;
        Id next = NONE;
        uint32_t name_at = 0;
        uint32_t attr = 0;
        uint16_t name_length = 0;
        uint8_t flags = 0;
    };

    // Nodes in blocks, so that growing never copies them or holds two
    // arrays at once.
    static constexpr unsigned NODE_BLOCK_BITS = 12;
    static constexpr unsigned NAME_BLOCK_BITS = 16;

    Node& at(Id node) { return node_blocks_[node >> NODE_BLOCK_BITS][node & ((1u << NODE_BLOCK_BITS) - 1)]; }
    const Node& at(Id node) const {
        return node_blocks_[node >> NODE_BLOCK_BITS][node & ((1u << NODE_BLOCK_BITS) - 1)];
    }
    Id make_node();
    uint32_t store_name(std::string_view name);
    void drop_record(Node& node);

    // The index of (parent, name key) to node: open addressing with linear
    // probing; a slot holds the node alone (its parent and name are read
    // from it).
    uint64_t hash_of(Id dir, std::string_view name) const;
    size_t home_of(Id node) const;  // the slot a node's search begins at
    void index(Id node);
    void unindex(Id node);
    void grow_index();

    std::vector<std::unique_ptr<Node[]>> node_blocks_;
    size_t count_ = 0;
    std::vector<std::unique_ptr<char[]>> name_blocks_;
    uint64_t name_end_ = 0;  // where the next name goes
    std::unique_ptr<Id[]> slots_;
    size_t mask_ = 0;
    size_t used_ = 0;
    std::vector<std::unique_ptr<NodeHeader>> added_;
    std::unordered_map<Id, std::string> links_;  // the targets of loaded hard links
};
