// Before anything is written: the room the product's files take, against
// what the disk of the installation directory has free.
#pragma once

#include <cstdint>
#include <string>

class SetupUi;

// Bytes the archive's files take once written, each rounded up to whole
// units of cluster bytes. Passes over the archive reading only its headers;
// -1 when it cannot be read (the installation then says why itself).
int64_t archive_payload(const std::string& archive, uint32_t cluster);
// True when the files fit on the disk of directory, or the user chose to
// go on at the Continue/Cancel box that says they do not.
bool payload_fits(SetupUi& ui, const std::string& archive, const std::string& directory);
