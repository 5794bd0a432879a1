// The grid's table of clue fonts and the clue font on screen.

#include "grid/Grid.h"

#include "gridio/ClueLists.h"

#include <QGuiApplication>
#include <QPalette>

namespace qlx {

namespace {

// A font-table entry read from a file: its control words, then the font
// name without the characters that would end the table or the group early.
QString SafeFontEntry(const QString& entry)
{
    QString e = entry;
    if (e.endsWith(u';'))
        e.chop(1);
    const qsizetype space = e.indexOf(u' ');
    QString words;
    if (space >= 0) {
        for (QChar c : QStringView(e).left(space))
            if (c.isLetterOrNumber() || c == u'\\' || c == u'-')
                words += c;
    }
    const QString name = SafeFontName(space < 0 ? e : e.mid(space + 1));
    return (words.isEmpty() ? QString() : words + u' ') + name + u';';
}

} // namespace

void TGrid::ClueFontListChange()
{
    QString head = QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl");
    for (qsizetype i = 0; i < ClueSettings().ClueFontList.size(); ++i)
        head += QStringLiteral("{\\f") + QString::number(i) + u'\\' + SafeFontEntry(ClueSettings().ClueFontList[i])
            + u'}';
    head += u'}';
    ClueSettings().ClueStartRTF = head;
    ClueSettings().DefFonIndex = -1;
    const QString own = ClueSettings().ClueFont.Name() + u';';
    for (qsizetype i = ClueSettings().ClueFontList.size() - 1; i >= 0; --i) {
        if (ClueSettings().ClueFontList[i] == own) {
            ClueSettings().DefFonIndex = int(i);
            break;
        }
    }
}

TFont TGrid::GetScreenClueFont() const
{
    TFont font = ClueSettings().ClueFont;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QPalette p = QGuiApplication::palette();
        const QColor text = p.color(QPalette::Text);
        if (text.rgb() != QColor(Qt::black).rgb() || p.color(QPalette::Base).rgb() != QColor(Qt::white).rgb())
            font.SetColor(uint32_t(text.red() | (text.green() << 8) | (text.blue() << 16)));
    }
    return font;
}

} // namespace qlx
