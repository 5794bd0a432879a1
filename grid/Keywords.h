#pragma once
// The hidden words of a word search: a straight run of squares in one of the
// eight directions, or a bent word given square by square.

#include <QPoint>
#include <QSize>
#include <QString>

#include <array>
#include <memory>

namespace qlx {

class TKeyWord {
public:
    static constexpr int MaxPoints = 50;

    QPoint StartP; // first square of a straight keyword (1-based column, row)
    QPoint EndP; // last square of a straight keyword
    int Npoints = 0; // squares of a bent keyword; 0 for a straight one
    std::array<QPoint, MaxPoints> Points{};
    QString KWord;
    bool Selected = false;
    QString GridString; // the word as the grid spells it along the keyword
    // The typed word and its grid string while other letters stand over
    // the keyword: they come back when the letters do (an undo), as a clue
    // does to its answer. Never saved.
    QString KeptWord;
    QString KeptGridString;

    bool IsBent() const { return Npoints > 0; }
    // On one of the three lines through StartP and inside the rectangle of
    // StartP and EndP (a bent keyword: one of its points).
    bool HasSquareInRect(const QPoint& p) const;
    // The keyword covers the square.
    bool HasSquare(const QPoint& p) const;
    // Word, points, ends and point count; not the selection or grid string.
    std::unique_ptr<TKeyWord> Copy() const;
    bool FitsInGrid(const QSize& size) const;
    void Offset(int dx, int dy);
};

} // namespace qlx
