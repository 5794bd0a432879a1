#pragma once
// The ranges of the numeric preferences: one table, read by each dialog for
// its box's limits and by the settings reader for what it takes from a
// settings file, whatever wrote that file (a hand edit, a received backup).
// A number outside its dialog's range would set the program working in a
// way no one chose: a backup limit of nothing deletes every backup.

#include <QString>

#include <optional>
#include <vector>

namespace qlx {

struct TPreferenceRange {
    QString Value; // the value's name in the product key
    double Min, Max; // what the dialog lets the user set
    double Default; // what stands when the stored number is out of range
    bool Float = false; // stored as a floating-point number (binary), else as an integer
    bool ZeroIsOff = false; // 0 stands for "off" (a check box beside the box), besides the range
    QString Key = {}; // the subkey below the product key holding the value; empty: the product key
};

const std::vector<TPreferenceRange>& PreferenceRanges();

// The row of a value name in the product key itself, or in one of its
// subkeys (names compared without regard to case, as the store does); null
// when the preference is not a number of the table.
const TPreferenceRange* PreferenceRangeOf(const QString& valueName);
const TPreferenceRange* PreferenceRangeOf(const QString& key, const QString& valueName);

// The number as the program uses it: the stored one within the range (the
// default itself too), the default for anything else (NaN, infinities).
double HeldToRange(const TPreferenceRange& range, double stored);
double HeldToRange(const QString& valueName, double stored);

} // namespace qlx
