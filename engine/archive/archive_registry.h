// The list of archive classes that taropen probes, newest first.
#pragma once

#include <vector>

struct ArchiveClass;

// Empties the list.
void clear_archive_classes();
// Registers RIRAZOFILE, then UNIXTARFILE, so that Unix tar is probed first.
void register_default_archive_classes();
// Puts record at the front of the list unless it is listed already.
void register_archive_class(const ArchiveClass* record);
// The list in probing order.
const std::vector<const ArchiveClass*>& archive_classes();
