#pragma once
// Types of grid fields that the puzzle file stores and that no other area of
// the grid has defined yet, plus the port through which reading and writing
// a puzzle reach the main window's word lists, clue databases and settings.

#include "base/Geometry.h"
#include "base/PuzzleTypes.h"
#include "grid/Squares.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

namespace qlx {

class IGridClueDatabase;
class TGrid;

// The style rules in force (ordinals stored).
enum class TStyleCheck : uint8_t { Check_none = 0, Check_US = 1, Check_UK = 2, Check_2 = 3, Check_Custom = 4 };
template <> struct TEnumCount<TStyleCheck> {
    static constexpr int value = 5;
};
enum class TStyleCheckItem : uint8_t { CkUnchecked = 0, CkConsecutiveUnchecked = 1, CkTwoLet = 2, CkIsolated = 3 };
template <> struct TEnumCount<TStyleCheckItem> {
    static constexpr int value = 4;
};
using TStyleCheckSet = TSet<TStyleCheckItem>;

// The rule set a named style always uses (Check_Custom: empty, the stored set applies).
TStyleCheckSet DefaultStyleCheckSet(TStyleCheck style);

// How clue-square and bend arrows are drawn; stored as a 36-byte record.
struct TArrowStyle {
    bool Custom = false;
    int32_t HeadLen = 0;
    int32_t HeadWidth = 0;
    int32_t StraightLen = 0;
    int32_t LineWidth = 0;
    int32_t BendStart = 0;
    int32_t BendEnd = 0;
    int32_t BendSideOffset = 0;
    bool ContinuedWords = false;
    bool Hidden = false;

    static constexpr int StoredSize = 36;
    QByteArray ToBytes() const;
    static std::optional<TArrowStyle> FromBytes(const QByteArray& b);
    bool operator==(const TArrowStyle&) const = default;
};

// A picture placed over whole cells of the grid.
class TPasteImage : public TGridImage {
public:
    int ImageX = 1, ImageY = 1; // top-left cell
    int ImageW = 1, ImageH = 1; // size in cells
    bool Border = false;
    TDirecClue Arrow = TDirecClue::NoDirec;
    TDiagClue DiagArrow = TDiagClue::DiagUpRight;
    QPoint ArrowPos;
    bool Stretch = false;
    bool Center = false;
    QString URL;

    // The picture's rectangle in grid coordinates for a cell size: inside
    // the border lines with a border, else over the outer border where the
    // block reaches the grid's edge (y times the grid's print sign).
    TRect GetPictRect(int cellSize, const TGrid& grid) const;
    // Makes the screen copy for a cell size at once (a picture just placed);
    // other copies are made where the picture is drawn, once per zoom.
    void SetPictSize(int cellSize, const TGrid& grid);
    bool Covers(int x, int y) const { return x >= ImageX && x < ImageX + ImageW && y >= ImageY && y < ImageY + ImageH; }
};

// Main-window services that opening and saving a puzzle use. With none
// installed no word list or database is known and the defaults apply.
class IGridFileHost {
public:
    virtual ~IGridFileHost() = default;
    // Names of the loaded word lists, in the main window's order.
    virtual QStringList WordListNames() const = 0;
    // The word list named by the language settings as "Default".
    virtual QString DefaultListName() const = 0;
    // The global default list when global list usage is on, else empty.
    virtual QString GlobalDefaultList() const = 0;
    // The folder of the clue databases.
    virtual QString DatabaseDir() const = 0;
    // An open or existing database of that full file name; null when the file
    // is missing or fails. Never creates a database.
    virtual IGridClueDatabase* GetDatabase(const QString& fileName) = 0;
    // The full file name of an attached database.
    virtual QString DatabaseFileName(const IGridClueDatabase* db) const = 0;
    // The main window's pool: lends the database of a full file name (made
    // only with create; a failure to open raises) and takes it back.
    virtual IGridClueDatabase* LendDatabase(const QString& /*fileName*/, bool /*create*/) { return nullptr; }
    virtual void FreeDatabase(IGridClueDatabase* /*db*/) { }
    // The plain text of a rich-text notepad, as the printing editor shows it.
    virtual QString PlainTextOfRich(const QString& rich) const = 0;
    // Screen resolution for the cell size.
    virtual int ScreenPixelsPerInch() const = 0;
};

} // namespace qlx
