// The fields of page headers: "%" and a letter in a header template become
// the puzzle's title, author, page number and so on when a page is printed.

#include "grid/Grid.h"

#include "base/GeneralProcs.h"
#include "richtext/RichEdit.h"
#include "gridio/ClueLists.h"

#include <QDate>
#include <QFileInfo>

namespace qlx {

namespace {
QDate g_headerDate; // null: the clock's date
} // namespace

void SetHeaderDate(const QDate& date)
{
    g_headerDate = date;
}

bool TGrid::HeaderFieldText(QChar letter, int PageNum, QString& value, bool& markup) const
{
    markup = false;
    const QDate today = g_headerDate.isValid() ? g_headerDate : QDate::currentDate();
    switch (letter.toUpper().unicode()) {
    case u'T': value = Texts().TitleText; break;
    case u'A': value = Texts().AuthorText; break;
    case u'C': value = Texts().CopyText; break;
    case u'I': value = Texts().DescriptText; break;
    case u'S':
        // Instructions come from puzzle files: tagged text goes through the
        // markup converter (text and formatting only), anything else is text.
        markup = Texts().Instructions.contains(QLatin1Char('<'));
        value = markup ? Texts().Instructions : HTMLUnescape(Texts().Instructions);
        break;
    case u'F': value = QFileInfo(FileState().FName).fileName(); break;
    case u'P': value = FileState().FName; break;
    case u'W': value = QString::number(xmax()); break;
    case u'H': value = QString::number(ymax()); break;
    case u'Y': value = QString::number(today.year()); break;
    case u'M': value = QString::number(today.month()); break;
    case u'D': value = QString::number(today.day()); break;
    case u'N': value = QString::number(GetNumClues(true, false) + GetNumClues(false, false)); break;
    case u'B': {
        int blocks = 0;
        for (int i = 0; i < xmaxymax(); ++i)
            if (Square(i)->IsBlock())
                ++blocks;
        value = QString::number(blocks);
        break;
    }
    case u'G': value = PageNum == 0 ? QString() : QString::number(PageNum); break;
    case u'K':
        if (IsWordSearch())
            value = const_cast<TGrid*>(this)->GetHiddenLetters2();
        else if (KeyWords.size() == 1)
            value
                = KeyWords.front()->KWord.isEmpty() ? KeyWordString(*KeyWords.front(), false) : KeyWords.front()->KWord;
        else
            value.clear();
        break;
    default: return false;
    }
    return true;
}

void TGrid::FixHeader(TRichEditBase& E, int PageNum) const
{
    const QString text = E.Text();
    if (text.size() <= 1)
        return;
    int shift = 0; // net change of length by the replacements so far
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        QString value;
        bool markup = false;
        if (!HeaderFieldText(text[i + 1], PageNum, value, markup))
            continue;
        const int at = int(i) + shift;
        E.SetSelection(at, at + 2);
        int inserted = 0;
        if (markup) {
            inserted = E.SetSelectionSnippet(value);
        } else {
            QTextCursor c = E.TextCursor();
            c.insertText(value);
            E.SetTextCursor(c);
            inserted = int(value.size());
        }
        shift += inserted - 2;
        ++i; // past the letter
    }
}

} // namespace qlx
