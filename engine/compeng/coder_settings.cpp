#include "compeng/compeng.h"
#include "core/engine_state.h"
#include "core/progress_meter.h"

CoderSettings run_coder_settings() {
    CoderSettings settings;
    settings.progress_on = engine_state->verbose;
    settings.lz_search_kind = lz_search_kind;
    // The run's progress display counts coded data where it is coded.
    settings.coded_bytes = progress_meter_coded;
    return settings;
}
