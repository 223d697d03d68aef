// The number of the running process.
#pragma once

unsigned long current_process_id();
