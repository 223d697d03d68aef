#include "compeng/compeng.h"
#include "core/engine_state.h"

CoderSettings run_coder_settings() {
    CoderSettings settings;
    settings.progress_on = engine_state->verbose;
    settings.lz_search_kind = lz_search_kind;
    return settings;
}
