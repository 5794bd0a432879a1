/*
 * Loads a theme word file as lines, strikes out the killed words and saves the rest with one style
 * of line break, touching the disk only if a line went.
 */
#include "fill/ThemeTextFile.h"

#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "base/WordStringLists.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace qlx {

bool UpdateThemeTextFile(const QString& folder, const QString& name, const TScoredWordStringList& killList)
{
    // The name comes from the puzzle's fill settings: a path would let a
    // puzzle file rewrite any text file.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QStringLiteral(".."))
        || QFileInfo(name).isAbsolute())
        throw SimpleMessageException(QStringLiteral("No se puede encontrar lista de palabras: ") + name);
    const QString file = QDir(folder).filePath(name + QStringLiteral(".txt"));
    const QString text = LoadTextFile(file);
    // A single CRLF anywhere makes every break CRLF on saving; lone CRs become LF.
    const QString eol = text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // "A\nB\n" splits into "A", "B" and "": the empty tail marks a final break, not a word.
    const bool endsWithBreak = !lines.isEmpty() && lines.last().isEmpty();
    if (endsWithBreak)
        lines.removeLast();
    bool deleted = false;
    for (int i = 0; i < killList.Count(); ++i) {
        // "CASA5" gives "CASA"; chopped() must not cut more than the length, hence 0 for an empty
        // entry.
        const QString word = killList[i].chopped(killList[i].isEmpty() ? 0 : 1);
        for (int k = 0; k < lines.size(); ++k) {
            if (lines[k].compare(word, Qt::CaseInsensitive) == 0) {
                lines.removeAt(k);
                deleted = true;
                // Later duplicates stay, unless killList names the word again.
                break;
            }
        }
    }
    if (!deleted)
        return false;
    QString out = lines.join(eol);
    // With no lines left the file becomes empty, without a lone break.
    if (endsWithBreak && !lines.isEmpty())
        out += eol;
    SaveTextFile(file, out, TEncoding::Utf8());
    return true;
}

} // namespace qlx
