// Gathering the members of an archive into a tree and printing it.
#pragma once

class TREENODE;

// Reads every selected member of the archive at path (a pass over all its
// volumes) and adds it under node: a directory entry makes its directory,
// every other member counts as a file of its directory. Parts of a member
// continued on the next volume are counted with their final part. Returns 0
// when the pass ended normally, else the engine error code.
int tree_gather_archive(const char* path, TREENODE* node);

// The tree listing of the archive at path: one line for the archive itself,
// then one per directory; nothing when not a single member could be read.
// Returns as tree_gather_archive.
int tree_list_archive(const char* path);
