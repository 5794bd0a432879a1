#pragma once

#include <QString>

namespace qlx {

class TScoredWordStringList;

// Takes the words the user removed during a fill out of a theme word file:
// for every scored word of killList (the written form and one score
// character), the first line equal to the word ignoring case is deleted.
// The file is the bare list name `name` (".txt" added) inside `folder`, read
// by its byte-order mark, else as ANSI; when a line was deleted it is written
// back as UTF-8 with a mark through a temporary file that replaces it only
// once everything was written. A name with a folder part, a file that cannot
// be read or written raise SimpleMessageException and leave the file as it
// was. Returns true when the file was rewritten.
bool UpdateThemeTextFile(const QString& folder, const QString& name, const TScoredWordStringList& killList);

} // namespace qlx
