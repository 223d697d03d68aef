// The list of archive classes that taropen probes, newest first.
#pragma once

// Empties the list, freeing its entries.
void clear_archive_classes();
// Registers RIRAZOFILE, then UNIXTARFILE, so that Unix tar is probed first.
void register_default_archive_classes();
