#pragma once
// What the grid model needs of the fill engine and the clue database, as
// declarations the grid compiles against. Their subsystems provide the real
// classes; tests use fakes.

#include "grid/Squares.h"

#include <QString>

#include <atomic>
#include <cstdint>

namespace qlx {

class TClueDatabase; // the attached clue database (owned by the main window's pool)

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

    bool operator==(const TAutoFillRec&) const = default;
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
