#pragma once
// Helpers that the engine's own sources (fill/AutoFill*.cpp) share: the
// clock the engine measures by and the commands that end a search. Not for
// use outside the engine.

#include "fill/FillThread.h"

#include <chrono>
#include <cstdint>

namespace qlx::autofill_internal {

inline int64_t TickMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Marks the end of an unwinding search.
inline bool StopCommand(int c)
{
    return c == fcCancel || c == fcTimeLimit || c == fcNewOptions;
}

} // namespace qlx::autofill_internal
