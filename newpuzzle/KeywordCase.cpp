/*
 * Lower-cases the text before the tag's low two bits pick the change, so typed capitals do not
 * survive: "NEW yORK" with tag 5 (5 & 3 = 1) becomes "New York".
 */
#include "newpuzzle/KeywordCase.h"

#include "base/CodePages.h"

namespace qlx {

QString KeywordCaseChange(const QString& text, int tag)
{
    QString s = UserLowerCase(text);
    switch (tag & 3) {
    case 0:
        if (!s.isEmpty())
            s.replace(0, 1, UserUpperCase(s.left(1)));
        break;
    case 1:
        for (int i = 0; i < s.size(); ++i) {
            if (i == 0 || s[i - 1] == u' ')
                s.replace(i, 1, UserUpperCase(s.mid(i, 1)));
        }
        break;
    case 2: s = UserUpperCase(s); break;
    default: break;
    }
    return s;
}

} // namespace qlx
