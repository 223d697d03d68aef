// The engine core in one include.
#pragma once

#include "core/alloc.h"
#include "core/console.h"
#include "core/engine_host.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/fault.h"
#include "core/numbers.h"
#include "core/output.h"
#include "core/process_exit.h"
#include "core/questions.h"
#include "core/tmsg.h"
