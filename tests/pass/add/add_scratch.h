// The adding tests' scratch directory, and setting a file's time.
#pragma once

#include <utime.h>

#include <ctime>
#include <string>

#include "support/engine_scratch.h"

class AddScratch : public EngineScratch {
protected:
    static void set_mtime(const std::string& name, time_t t) {
        struct utimbuf times {
            t, t
        };
        ASSERT_EQ(::utime(name.c_str(), &times), 0);
    }
};
