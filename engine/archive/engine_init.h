// Starting the engine: the core's settings, then the archive layer's own
// set-up. The lowest layer that knows every piece being set up holds it.
#pragma once

struct EngineState;

// engine_reset (with the read buffer's reset among its steps; it also loads
// the signature lines), then registers the archive classes afresh (Unix tar
// is probed first, RIRAZO second).
EngineState* engine_init();
