// Records to gather and a console that keeps what the listing prints.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_times.h"
#include "archive/tar_member.h"
#include "core/engine.h"
#include "osdep/file_attrs.h"
#include "support/scripted_console.h"

inline int64_t local_seconds(int year, int month, int day, int hour = 12, int minute = 0) {
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}

// A member record as the archive layer hands it over.
inline std::unique_ptr<TARMEMBER> record(const char* name, int32_t stored, int64_t seconds,
                                         uint32_t attr = FA_ARCH, int32_t file_size = -1) {
    auto m = std::make_unique<TARMEMBER>();
    std::snprintf(m->name, sizeof m->name, "%s", name);
    m->size = stored;
    m->size_of_file = file_size < 0 ? stored : file_size;
    m->attr = attr;
    m->nm1 = NM1_WHOLE;
    unixtime2TARTIME(&m->time, seconds);
    return m;
}

// Sets the locale variables for one test and puts them back afterwards.
class LocaleEnv {
public:
    explicit LocaleEnv(const char* lang) {
        for (const char* v : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* old = std::getenv(v);
            saved.emplace_back(v, old ? std::make_unique<std::string>(old) : nullptr);
            unsetenv(v);
        }
        if (lang) setenv("LANG", lang, 1);
    }
    ~LocaleEnv() {
        for (auto& s : saved) {
            if (s.second)
                setenv(s.first, s.second->c_str(), 1);
            else
                unsetenv(s.first);
        }
    }

private:
    std::vector<std::pair<const char*, std::unique_ptr<std::string>>> saved;
};
