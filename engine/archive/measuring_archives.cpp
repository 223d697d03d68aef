// The three archives that only count the volumes a set of members would
// fill, one per simulated disk size.
#include "archive/archive_ops.h"

namespace {

struct MeasuringArchive : TARFILE {
    explicit MeasuringArchive(int32_t type) { disk_type = type; }
};

// Created on first use and destroyed at exit in reverse order.
MeasuringArchive& measuring(int index) {
    static MeasuringArchive by_type0(0), by_type1(1), by_type3(3);
    MeasuringArchive* all[] = {&by_type0, &by_type1, &by_type3};
    return *all[index];
}

}  // namespace

TARFILE* measure_archive(intptr_t which) {
    switch (which) {
        case 0: return &measuring(1);  // disk_type 1
        case 1: return &measuring(2);  // disk_type 3
        case 2: return &measuring(0);  // disk_type 0
        default: return reinterpret_cast<TARFILE*>(which);
    }
}
