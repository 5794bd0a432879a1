// Plain text of rich clues, through the RTF reader of the clue subsystem.

#include "clues/ClueText.h"

#include "base/CodePages.h"
#include "clues/RTFToHTML.h"

namespace qlx {

QString ClueRTFToPlainText(const QByteArray& rtf, int charset, const QString& documentStart)
{
    const QString text = CharsetToString(rtf, charset);
    QString plain = StripMarkupTags(RTFToTaggedText(text, documentStart.isEmpty() ? text : documentStart, false));
    // The clue's first line break ends its first paragraph only.
    const qsizetype br = plain.indexOf(QStringLiteral("\r\n"));
    if (br >= 0)
        plain.remove(br, 2);
    return plain.trimmed();
}

} // namespace qlx
