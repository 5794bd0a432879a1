#pragma once
// Free-text tags of a clue: the one-line display form and the rule for
// adding a tag to a list.

#include <QString>
#include <QStringList>

namespace qlx {

// The tags in order, separated by ", " (empty for none).
QString TagsToText(const QStringList& tags);
// Adds the trimmed tag unless it is blank or already in the list; true when
// it was added.
bool AddTagTo(QStringList& tags, const QString& tag);

} // namespace qlx
