#pragma once
// What the grid model needs of the fill engine and the clue database, as
// declarations the grid compiles against. Their subsystems provide the real
// classes; tests use fakes.

#include "grid/Squares.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <vector>

namespace qlx {

class TClueDatabase; // the attached clue database (owned by the main window's pool)

// One clue row as the grid exchanges it with a clue database. Clue is the
// row's plain text; RTF, when not empty, is the clue's formatted text as an
// 8-bit RTF fragment (without the document start).
struct TGridClueRow {
    QString ID;
    QString Word;
    QString Clue;
    QByteArray RTF;
    QString Citation;
    QDateTime Date; // invalid: never used
    QString CSVText; // the row as one CSV line
};

// What the grid asks of an attached clue database; the clue database class of
// the clue subsystem implements it.
class IGridClueDatabase {
public:
    virtual ~IGridClueDatabase() = default;
    // The database's full file name.
    virtual QString GetFName() const = 0;
    // The rows whose index key equals the word's, in the order the main
    // window's settings ask for; with preferThisForm and rows spelled exactly
    // like the word, only those. Returns the number of rows.
    virtual int GetClues(const QString& word, std::vector<TGridClueRow>& rows, bool preferThisForm) = 0;
    // Sets the date of the rows with these IDs.
    virtual void ChangeClueDates(const QStringList& ids, const QDateTime& date) = 0;
};

// Which recently used clues a fill from a database avoids, and whether the
// chosen ones are marked as used.
struct TClueDateUsageOptions {
    bool TagUsedClues = false;
    QDateTime TagUsedDate;
    bool AvoidUsed = false;
    QDateTime AvoidUsedDate; // invalid: every dated row is avoided
    // The answer list is wanted as an exclusion list: the answers used on or
    // after AvoidUsedDate.
    bool Exclude = false;
    // One clue used on or after AvoidUsedDate is enough to avoid an answer.
    bool AvoidAny = false;
};

// The puzzle's stored fill choices.
struct TAutoFillRec {
    int32_t MinScore = 0;
    uint8_t OptType = 0; // optimisation; OpThemeWords = theme words
    uint8_t ThemeFillLevel = 0;
    uint8_t FillOpt = 0; // FillOptPangram | FillOptThemeListFile
    QString BaseList;
    QString ThemeList;
    QString MultiLists;
    QString Database;

    static constexpr uint8_t OpThemeWords = 3;
    static constexpr uint8_t FillOptPangram = 1;
    static constexpr uint8_t FillOptThemeListFile = 4;
};

// The background checker as the grid drives it. It runs in its own thread and
// reads the grid; the main thread asks it to stop a pass before any change of
// a square's kind or letter. The fields below are shared between the two
// threads and therefore atomic.
class TBackgroundFillerPort {
public:
    virtual ~TBackgroundFillerPort() = default;

    static constexpr int QuitStopPass = 1; // stop this pass
    static constexpr int QuitEnd = 2;      // end the thread

    std::atomic<bool> WantPause{false};
    std::atomic<int> WantingQuit{0};
    std::atomic<bool> NotRunning{true};

    // Asks the running checker to stop its pass (WantPause := True,
    // WantingQuit := 1) and waits until it has, serving its pending
    // main-thread calls meanwhile.
    virtual void WaitStop() = 0;
    // Ends the checker; False when it is already ending.
    virtual bool WaitEnd() = 0;
    // The checker's overall verdict on the grid.
    virtual TFail GetStatus() const = 0;
};

} // namespace qlx
