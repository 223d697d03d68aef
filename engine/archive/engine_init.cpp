/*
 * Adds the read buffer's reset before engine_reset runs the steps, and empties the class list
 * before refilling it.
 */
#include "archive/engine_init.h"

#include "archive/archive_registry.h"
#include "archive/read_buffer.h"
#include "core/engine_state.h"
#include "osdep/temp_registry.h"

EngineState* engine_init() {
    add_reset_step(tar_reset_buffer);
    engine_reset();
    clear_archive_classes();
    register_default_archive_classes();
    install_interrupt_cleanup();
    return engine_state;
}
