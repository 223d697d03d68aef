#include "archive/engine_init.h"

#include "archive/archive_registry.h"
#include "archive/read_buffer.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/tmsg.h"
#include "osdep/temp_registry.h"

EngineState* engine_init() {
    add_reset_step(tar_reset_buffer);
    engine_reset();
    reset_reported_errors();
    clear_archive_classes();
    register_default_archive_classes();
    install_interrupt_cleanup();
    uint8_t* table = tmsg_table();
    sig_alternate = msg_item(table, MSG_SIG_ALTERNATE);
    sig_primary = msg_item(table, MSG_SIG_PRIMARY);
    return engine_state;
}
