// Placeholders until the archive layer lands; replaced by the real registry
// and read buffer.
#include "archive/archive_registry.h"
#include "archive/read_buffer.h"

void clear_archive_classes() {}
void register_default_archive_classes() {}
void tar_reset_buffer() {}
