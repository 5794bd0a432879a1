#pragma once
// Messages of the grid model's errors (raised as SimpleMessageException).

#include "base/Exceptions.h"

#include <QString>

namespace qlx {

// A chain of bends or linked clues that loops or leads outside the grid.
inline QString CorruptLinkMessage()
{
    return QStringLiteral(
        "Error getting word, long corrupted linked. Please report the error along with details of what edits "
        "you made to the puzzle leading to this error.");
}

} // namespace qlx
