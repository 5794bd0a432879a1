#pragma once
// Fill settings: the per-puzzle fill choices (TAutoFillRec, carried by the
// grid) and the engine-wide advanced settings (TProSettings, one instance for
// the application), with their defaults and their settings file (INI text
// with one section, numbers written with ".").

#include "grid/GridServices.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

namespace qlx {

enum TOptimise : uint8_t { OpWeak, OpStrong, OpScore, OpTheme, OpReliability, OpNone };
enum TPowerEfficiency { PowerAuto, PowerNever, PowerAlways };

// Bits of TAutoFillRec::FillOpt.
constexpr uint8_t FillOptPangram = 1;
constexpr uint8_t FillOptThemeFile = 4;

// Bits of TProFillSettings::FillFromOpts.
constexpr int32_t FillFromCursor = 1;
constexpr int32_t LogScoring = 2;
constexpr int32_t ShowBestAttempt = 4;
constexpr int32_t CheckSubStringDuplicates = 8;
constexpr int32_t ManualShowAll = 16;

struct TProFillSettings {
    int32_t MaxBufSize = 1024;
    int32_t BufSizeFrac = 10;
    bool ExhaustiveRecursion = false;
    bool MustBeLinked = true;
    int32_t FillFromOpts = 0;
    int32_t SubStringLength = 0;
    bool operator==(const TProFillSettings&) const = default;
};

struct TScoreOptions {
    int32_t MinScoreLongest = 0;
    int32_t MinScoreSelected = 0;
    QStringList MinScoreRanges; // name=value lines
    bool operator==(const TScoreOptions&) const = default;
};

// Milliseconds; also addressable as Arr().
struct TFillTimeOptions {
    int32_t ForcedStart = 2000;
    int32_t FullFillShort = 2000;
    int32_t ForcedShort = 2000;
    int32_t FullFillLong = 60000;
    int32_t ForcedLong = 60000;
    std::array<int32_t*, 5> Arr() { return {&ForcedStart, &FullFillShort, &ForcedShort, &FullFillLong, &ForcedLong}; }
    bool operator==(const TFillTimeOptions&) const = default;
};

struct TBlackListOptions {
    bool UseBlackList = false;
    QString BlackListDatabase;
    double BlackListDate = 0; // a date-time as days since 1899-12-30
    int32_t BlackListDays = 0;
    bool operator==(const TBlackListOptions&) const = default;
};

class TProSettings {
public:
    TProSettings() = default;

    TProFillSettings ProFillSettings;
    TScoreOptions ScoreOptions;
    TFillTimeOptions FillTimeOptions;
    // -2 automatic, -1 all processors, n >= 1 that many workers, else one.
    int32_t CPUOption = -2;
    // The stored choices of "AutoRellenado" when the puzzle gives none.
    TAutoFillRec SaveBaseSettings{10, OpWeak, 1, 0, QStringLiteral("Defecto"), {}, {}, {}};
    TBlackListOptions BlackListOpts;
    TPowerEfficiency PowerEfficiency = PowerAuto;

    bool FullBackgoundCheck() const;
    // Writes the settings to the INI file, or reads them from it. Reading
    // keeps the value of a key the file does not hold; a value that is not
    // a number raises EConvertError; a failed write SimpleMessageException.
    void ReadWriteFile(const QString& fileName, bool write);
};

// The application's instance, created on first use.
TProSettings& ProSettings();

} // namespace qlx
