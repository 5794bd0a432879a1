// Counts over the grid: squares by kind and word slots by length.

#include "grid/Grid.h"

#include <algorithm>

namespace qlx {

int TGrid::NumClueSquares() const
{
    int n = 0;
    for (const auto& sq : m_squares)
        n += sq->BlockType() == TBlock::ClueBlock ? 1 : 0;
    return n;
}

int TGrid::GetNumBlocks() const
{
    int n = 0;
    // Clue squares count as blocks here, while HasBlocks looks for plain blocks alone: a grid
    // whose only blocks are clue squares gives a positive count here and false there.
    for (const auto& sq : m_squares)
        n += sq->BlockType() == TBlock::Block || sq->BlockType() == TBlock::ClueBlock ? 1 : 0;
    return n;
}

int TGrid::GetNumLetterSquares(bool nonBlank) const
{
    int n = 0;
    for (const auto& sq : m_squares)
        n += sq->IsLet() && (!nonBlank || !sq->IsBlank()) ? 1 : 0;
    return n;
}

std::vector<int> TGrid::GetSlotLens() const
{
    // The index is the slot length, so the extra element makes MaxDim() itself a valid index.
    std::vector<int> counts(size_t(MaxDim()) + 1, 0);
    // One buffer for every slot's squares (as GetSlotLen walks them).
    std::vector<TSquare*> buffer(static_cast<size_t>(MaxDim()));
    for (int x = 1; x <= m_xmax; ++x) {
        for (int y = 1; y <= m_ymax; ++y) {
            const TSquare* sq = GetSq(x, y);
            for (bool across : {true, false}) {
                if (!sq->HasStart(across))
                    continue;
                // A slot that bends may run longer than a side.
                const size_t len
                    = size_t(GetWordSquares(QPoint(x, y), across, buffer.data(), int(buffer.size()), false, false));
                // Growing to len + 1 makes len a valid index, and the lengths in between start at
                // 0.
                if (len >= counts.size())
                    counts.resize(len + 1, 0);
                ++counts[len];
            }
        }
    }
    return counts;
}

// Length 0 asks for a summary of the whole grid, longest first, such as "15x4 5x20 3x8". Another
// length gets just its own group, such as "5x20", even when the count is 0.
QString TGrid::WordLengthsStr(int len) const
{
    const QString x = QStringLiteral("x");
    if (len != 0) {
        // No slot is longer than the squares of the grid: a larger length
        // (from a name template) is answered without counting.
        if (len < 0 || len > xmaxymax())
            return QString::number(len) + x + QLatin1Char('0');
        const std::vector<int> counts = GetSlotLens();
        // The counts end at the longest length they had to hold, so a length beyond them has no
        // slots.
        const int n = size_t(len) < counts.size() ? counts[size_t(len)] : 0;
        return QString::number(len) + x + QString::number(n);
    }
    const std::vector<int> counts = GetSlotLens();
    QStringList groups;
    // Stopping at 2 leaves one-square slots out and keeps the unsigned l from wrapping below 0.
    for (size_t l = counts.size() - 1; l >= 2; --l) {
        if (counts[l] != 0)
            groups << QString::number(l) + x + QString::number(counts[l]);
    }
    return groups.join(QLatin1Char(' '));
}

bool TGrid::HasNonBlanks() const
{
    return std::any_of(m_squares.begin(), m_squares.end(), [](const auto& sq) { return sq->IsNonBlankLetter(); });
}

bool TGrid::HasBlocks() const
{
    return std::any_of(m_squares.begin(), m_squares.end(),
                       [](const auto& sq) { return sq->BlockType() == TBlock::Block; });
}

bool TGrid::HasVoids() const
{
    return std::any_of(m_squares.begin(), m_squares.end(),
                       [](const auto& sq) { return sq->BlockType() == TBlock::Void; });
}

bool TGrid::HasDirectionLinks() const
{
    return std::any_of(m_squares.begin(), m_squares.end(),
                       [](const auto& sq) { return sq->GetLinkedDirec(true) || sq->GetLinkedDirec(false); });
}

// The longest length is taken over every slot that starts in the grid, before the selection test,
// so it can exceed the length of each returned slot. It is 0 when no slot starts.
std::vector<TWordSlotId*> TGrid::GetSlotStats(int& longest, bool onlyBlanks) const
{
    std::vector<TWordSlotId*> ids;
    longest = 0;
    for (const auto& sq : m_squares) {
        for (bool across : {true, false}) {
            if (!sq->HasStart(across))
                continue;
            const int len = GetSlotLen(sq->Pos(), across);
            longest = std::max(longest, len);
            // A slot of one square still counts towards longest but is not returned.
            if (len > 1 && IsSlotSelected(sq->Pos(), across, onlyBlanks))
                ids.push_back(sq->SlotId(across));
        }
    }
    return ids;
}

} // namespace qlx
