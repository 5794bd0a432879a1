#pragma once
// The names of the clue table's columns as the user sees them: the four
// standard columns under their Spanish captions, custom columns under their
// own names.

#include <QDate>
#include <QString>
#include <QStringList>

namespace qlx {

QString FieldDisplayName(const QString& fieldName);
QString FieldNameFromDisplay(const QString& displayName);
void FieldDisplayNames(QStringList& names);
void DisplayToFieldNames(QStringList& names);

} // namespace qlx

namespace qlx {

// A date typed in the user's short date format, with a four-digit or a
// two-digit year (read within fifty years of today); invalid otherwise.
QDate ReadUserDate(const QString& text);

} // namespace qlx
