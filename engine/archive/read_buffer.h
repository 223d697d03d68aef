// The process-wide read buffer of archive reads.
#pragma once

// Empties and unbinds the buffer.
void tar_reset_buffer();
