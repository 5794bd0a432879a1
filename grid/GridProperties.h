#pragma once
// Rules of the grid properties dialog that do not need a window: the
// picture cell sizes as the dialog shows and reads them, and the clue-square
// line entries.

#include <QString>
#include <QStringList>

#include <optional>

namespace qlx {

// The smallest picture cell size the dialog accepts (hundredths of a mm).
constexpr int kMinPictureCellSize = 100;

// "07.00 mm" for 700: two digit places before the point, two after.
QString PictureCellSizeText(int hundredthsMm);
// The size of a masked text: digits only, blanks read as 0 (" 7.50 mm" →
// 750). None when it holds no digit or is below kMinPictureCellSize.
std::optional<int> ParsePictureCellSize(const QString& masked);

// The entries of the clue-square line list: "1", "1.5", … "10".
QStringList ClueSqLineEntries();
// The entry of a line count and half line, clamped into the list.
int ClueSqLinesIndex(int lines, bool halfLine);
// The line count and half line of an entry.
struct TClueSqLines {
    int lines = 5;
    bool half = false;
};
TClueSqLines ClueSqLinesOfEntry(const QString& entry);

} // namespace qlx
