/*
 * Holds the process-wide list of archive class records, as bare pointers that are neither copied
 * nor freed here.
 */
#include "archive/archive_registry.h"

#include <algorithm>

#include "archive/rirazo.h"
#include "archive/unix_tar.h"

namespace {
// Built on the first call, so the order of static initialisation does not matter.
std::vector<const ArchiveClass*>& class_list() {
    static std::vector<const ArchiveClass*> list;
    return list;
}
}  // namespace

void clear_archive_classes() { class_list().clear(); }

void register_archive_class(const ArchiveClass* record) {
    auto& list = class_list();
    // A record already listed keeps its place.
    if (std::find(list.begin(), list.end(), record) == list.end()) list.insert(list.begin(), record);
}

void register_default_archive_classes() {
    register_archive_class(&RIRAZOFILE::class_record);
    register_archive_class(&UNIXTARFILE::class_record);
}

const std::vector<const ArchiveClass*>& archive_classes() { return class_list(); }
