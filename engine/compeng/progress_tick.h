// One step of the progress display, after every counted read or write.
#pragma once

// Prints the marks that have come due since the last call.
void progress_tick();
