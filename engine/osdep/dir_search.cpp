#include "osdep/dir_search.h"

#include <cstring>

#include "osdep/dos_dates.h"
#include "osdep/platform_search.h"

namespace {
dta the_dta{};

// A name longer than the record holds would, cut, name another file.
bool fits(const ffblk& ff) { return std::strlen(ff.name) < sizeof(dta::name); }

void fill_record(dta* d, char* name, uint32_t* attr) {
    d->attr = d->ffblk.attributes;
    d->time = pack_dos_time(d->ffblk.time_write);
    d->size = d->ffblk.size;
    std::strcpy(d->name, d->ffblk.name);
    if (name) std::strcpy(name, d->name);
    if (attr) *attr = d->attr;
}

// The next entry of the current search whose name fits the record.
bool next_fitting() {
    while (platform_find_next(the_dta.handle, &the_dta.ffblk))
        if (fits(the_dta.ffblk)) return true;
    return false;
}
}  // namespace

dta* current_dta() { return &the_dta; }

dta save_search() { return the_dta; }

void restore_search(const dta& saved) { the_dta = saved; }

int find_first(const char* search, char* name, uint32_t* attr) {
    // The previous handle may belong to a record saved by an enclosing
    // listing, so it is not closed here.
    the_dta.handle = nullptr;
    std::memset(&the_dta.ffblk, 0, sizeof the_dta.ffblk);
    if (!platform_find_first(search, &the_dta.ffblk, &the_dta.handle)) {
        the_dta.handle = nullptr;
        return 0;
    }
    if (!fits(the_dta.ffblk) && !next_fitting()) {
        find_close();
        return 0;
    }
    fill_record(&the_dta, name, attr);
    return 1;
}

int find_next(char* name, uint32_t* attr) {
    if (!the_dta.handle) return 0;
    if (!next_fitting()) {
        find_close();
        return 0;
    }
    fill_record(&the_dta, name, attr);
    return 1;
}

void find_close() {
    if (the_dta.handle) platform_find_close(the_dta.handle);
    the_dta.handle = nullptr;
}

void find_info(uint32_t* attr, uint32_t* time, uint32_t* size) {
    if (attr) *attr = the_dta.attr;
    if (time) *time = the_dta.time;
    if (size) *size = the_dta.size;
}
