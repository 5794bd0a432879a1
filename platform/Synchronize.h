#pragma once
// Calls from worker threads onto the main thread through a queue of our own.
// Synchronize blocks the worker until the main thread has run the call;
// Queue does not. The main thread drains the queue either from its event loop
// (a posted wake-up) or explicitly with CheckSynchronize while it waits for a
// worker, which runs only these calls and never user input.

#include <functional>

namespace qlx {

// Runs fn on the main thread and waits for it. On the main thread it runs at
// once. An exception thrown by fn is rethrown in the caller.
void Synchronize(std::function<void()> fn);

// Runs fn on the main thread later; never waits.
void Queue(std::function<void()> fn);

// Main thread only: runs the calls queued so far; when none is pending waits
// up to timeoutMs for one to arrive. Returns true when at least one call ran.
bool CheckSynchronize(int timeoutMs = 0);

// Number of calls waiting (for tests and diagnostics).
int PendingSynchronizeCount();

} // namespace qlx
