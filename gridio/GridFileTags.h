#pragma once
// The tagged extension section of the puzzle file: settings added over the
// years, titles and metadata, the encoded clue and keyword lists, and the
// notices that tell older readers what they would miss.

#include "gridio/GridFileState.h"

#include <QString>
#include <QStringList>

namespace qlx {

// The text of a version notice (1000..1007), empty for other ids.
QString VersionNoticeText(int32_t id);
// The settings-loss notice for a version ("10" or "11").
QString SettingsLossText(const QString& version);

} // namespace qlx
