#pragma once
// Independent pieces of a fill's work spread over threads of our own rather
// than the toolkit's shared pool: a piece never waits behind somebody
// else's work, and every hand-over is one the thread checker can follow.

#include <cstddef>
#include <functional>

#include <QByteArrayView>

namespace qlx {

// Calls work(k) for every k below count, on this thread and up to
// threads - 1 others, each taking the next piece not yet taken; returns
// once every piece is done. The others wait between calls for the next
// one; a helper that comes once this thread has taken the last piece is
// not waited for, nor one busy with another call's pieces (this thread
// does the pieces then). The first exception a piece throws is thrown
// again here, once the pieces begun have ended; the pieces not yet taken
// then stay undone. With helpAfterNs, the others join only once this
// thread has worked that long alone: work of unknown size that ends sooner
// stays on this thread, and a helper that comes then does no piece.
void RunTasks(size_t count, size_t threads, const std::function<void(size_t)>& work, double helpAfterNs = 0);

// The threads worth calling on for work that takes one thread about `ns`
// nanoseconds: waking a helper, and the fresh memory that its allocations
// fault in (a new helper's first ones most), cost up to a millisecond here,
// so each thread gets at least kThreadWorkNs of the work; at most
// `threads`, at least one.
constexpr double kThreadWorkNs = 2e6;
size_t ThreadsFor(double ns, size_t threads);

// The threads a fill's start may spread a piece of its work over.
struct TStartThreads {
    size_t Most = 1;
    // Every piece on Most threads, however small it is (tests compare
    // starts spread over threads with one thread's).
    bool Always = false;
    size_t For(double ns) const { return Always ? Most : ThreadsFor(ns, Most); }
};

// One thread's time for a unit of each piece of a fill's start, in
// nanoseconds (measured with lists of 64,000 to 500,000 words): coding a
// letter of a list word, scanning or narrowing a set by a record, giving a
// slot its first candidates (into a new buffer) by a record, placing a
// narrowed set into a slot's buffer by a record, counting a letter, setting
// a list word's bit for the letter at a position.
struct TStartCost {
    static constexpr double CodeLetter = 16;
    static constexpr double ScanRecord = 20;
    static constexpr double StartRecord = 10;
    static constexpr double PlaceRecord = 0.25;
    static constexpr double CountLetter = 1.5;
    static constexpr double PosBitLetter = 12;
};

// The threads a fill may spread its start over: those of its processor
// choice (at most `allowed`) that other programs leave idle now, this one
// counted; at least one.
int IdleStartThreads(int allowed);

// The same from the counts it reads: the processors this process may run
// on, the processors of the machine, and the threads of the whole machine
// that run or wait to run this moment, the calling one among them. The
// other programs' threads are taken to fill the machine's processors that
// this process may not use before they take one of its own: a process held
// to a few processors of a busy machine still spreads its start over those
// that nothing else runs on.
int IdleStartThreads(int allowed, int processors, int online, int running);

// The threads of the whole machine that run or wait to run, from the
// kernel's load line ("0.52 0.58 0.59 3/389 12345": the fourth field's first
// number); 0 for a line that does not hold it. The averages are skipped as
// text, so a desktop whose numbers take a decimal comma reads the same.
int RunningThreadsFromLoad(QByteArrayView line);

} // namespace qlx
