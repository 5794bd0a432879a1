#pragma once
// The letter-case changes of the keyword dialog's menu, by the item's tag:
// the text is lower-cased first, then 0 and 4 capitalise its first
// character, 1 and 5 every character at the start or after a space, 2 and 6
// upper-case all of it, 3 and 7 leave it lower case (in the user's locale).
// Tags 0 to 3 act on one keyword, 4 to 7 on every keyword.

#include <QString>

namespace qlx {

QString KeywordCaseChange(const QString& text, int tag);

} // namespace qlx
