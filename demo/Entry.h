#pragma once
// The guarded block of the demo's process entry.
#include <functional>

// Runs Steps; an Exception that escapes is shown by Application->ShowException with its message,
// anything else with an empty message. Returns the process's exit code, always 0.
int RunGuarded(const std::function<void()>& Steps);
