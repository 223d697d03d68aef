// The volume tests' scratch directory, with the volume settings put back to
// their start values.
#pragma once

#include "archive/volume_names.h"
#include "archive/volume_write.h"
#include "support/engine_scratch.h"

class VolumeScratch : public EngineScratch {
protected:
    void SetUp() override {
        EngineScratch::SetUp();
        current_volume = 1;
        first_volume_flag = 1;
    }
    void TearDown() override {
        volume_limit = 0;
        volumes_side_by_side = 0;
        EngineScratch::TearDown();
    }
};
