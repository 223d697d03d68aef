// Every exit of the engine goes through eng_exit, so that a test can watch it.
#pragma once

using ExitHook = void (*)(int status);

// Flushes the standard streams and ends the process with status. When a hook
// is set it is called first; a hook may throw to keep the process alive.
[[noreturn]] void eng_exit(int status);
// Sets the hook (null removes it); returns the previous one.
ExitHook set_exit_hook(ExitHook hook);
