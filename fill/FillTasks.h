#pragma once
// Independent pieces of a fill's work spread over threads of our own rather
// than the toolkit's shared pool: a piece never waits behind somebody
// else's work, and every hand-over is one the thread checker can follow.

#include <cstddef>
#include <functional>

namespace qlx {

// Calls work(k) for every k below count, on this thread and up to
// threads - 1 others, each taking the next piece not yet taken; returns
// once every piece is done. Where no thread can be started, the threads
// started (and this one) do every piece. The first exception a piece
// throws is thrown again here, once the others have ended; the pieces not
// yet taken then stay undone.
void RunTasks(size_t count, size_t threads, const std::function<void(size_t)>& work);

// The threads a fill may spread its start over: those of its processor
// choice (at most `allowed`) that other programs leave idle now, this one
// counted; at least one.
int IdleStartThreads(int allowed);

} // namespace qlx
