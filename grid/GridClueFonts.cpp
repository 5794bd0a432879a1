// The grid's table of clue fonts and the clue font on screen.

#include "grid/Grid.h"

#include <QGuiApplication>
#include <QPalette>

namespace qlx {

void TGrid::ClueFontListChange()
{
    QString head = QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl");
    for (qsizetype i = 0; i < ClueFontList.size(); ++i)
        head += QStringLiteral("{\\f%1\\").arg(i) + ClueFontList[i] + u'}';
    head += u'}';
    ClueStartRTF = head;
    DefFonIndex = -1;
    const QString own = ClueFont.Name() + u';';
    for (qsizetype i = ClueFontList.size() - 1; i >= 0; --i) {
        if (ClueFontList[i] == own) {
            DefFonIndex = int(i);
            break;
        }
    }
}

TFont TGrid::GetScreenClueFont() const
{
    TFont font = ClueFont;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QPalette p = QGuiApplication::palette();
        const QColor text = p.color(QPalette::Text);
        if (text.rgb() != QColor(Qt::black).rgb() || p.color(QPalette::Base).rgb() != QColor(Qt::white).rgb())
            font.SetColor(uint32_t(text.red() | (text.green() << 8) | (text.blue() << 16)));
    }
    return font;
}

} // namespace qlx
