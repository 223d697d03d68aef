// A directory node's children by name key, so that finding one takes
// constant time however many the directory holds.
//
// An open-addressed table of node pointers: an entry's key is read from its
// node, so an entry costs one pointer where a general map would allocate a
// node of its own per child (a tree of file nodes holds a node per member,
// and this is a good part of what a member costs).
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

class TREENODE;

class ChildIndex {
public:
    // The children of the list from head onwards; of several with one key the
    // one nearest the head is kept.
    static std::unique_ptr<ChildIndex> of_list(TREENODE* head);

    TREENODE* find(std::string_view key) const;
    void put(TREENODE* node);            // replaces the entry of the node's key
    void put_if_absent(TREENODE* node);  // unless the key has an entry already
    // Removes the entry of key when it is node; says whether it was.
    bool erase(std::string_view key, const TREENODE* node);

private:
    // The slot that holds key, or the empty slot where it would go.
    size_t slot_of(std::string_view key) const;
    size_t home_of(std::string_view key) const;
    void make_room();

    std::unique_ptr<TREENODE*[]> slots_;
    size_t mask_ = 0;  // slots - 1; the slot count is a power of two
    size_t used_ = 0;
};
