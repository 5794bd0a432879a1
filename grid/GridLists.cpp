// The puzzle's words as lists, and the default word list as an object.

#include "grid/Grid.h"

#include "platform/MsgBox.h"
#include "wordlists/WordListList.h"

#include <algorithm>

namespace qlx {

std::vector<std::pair<QString, TWordSlotId*>> TGrid::GetWordList(bool wholeOnly)
{
    FixupSolutionWords(false, true);
    std::vector<std::pair<QString, TWordSlotId*>> words;
    if (IsWordSearch()) {
        std::vector<std::pair<QString, const void*>> keys;
        GetPuzWdStrings(keys, false, ExpDefault);
        for (const auto& k : keys)
            words.push_back({k.first, nullptr});
    } else {
        for (const auto& sq : m_squares) {
            for (bool across : {true, false}) {
                if (!sq->HasWordSlotStart(across))
                    continue;
                const QString word = GetSolutionWord(sq->Pos(), across);
                if (wholeOnly && word.contains(u'?'))
                    continue;
                words.push_back({word, sq->SlotId(across)});
            }
        }
    }
    // Sorted as a string list sorts, without regard to case; duplicates stay.
    std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    return words;
}

QString TGrid::GetWordListString(bool wholeOnly)
{
    QStringList lines;
    for (const auto& w : GetWordList(wholeOnly))
        lines << w.first.trimmed();
    return lines.join(QLatin1Char('\n'));
}

TWordList* TGrid::GetDefaultWordList()
{
    const auto lookUp = [this]() -> TWordList* {
        const TWordListNameList* open = m_host ? m_host->OpenWordLists() : nullptr;
        const int index = open ? open->IndexOf(GetDefaultList()) : -1;
        return index >= 0 ? open->GetList(index) : nullptr;
    };
    if (TWordList* list = lookUp())
        return list;
    if (MsgBox(QStringLiteral("La lista de palabras predeterminada actual no existe o ha sido renombrada."),
               QStringLiteral("Eliminar palabra"), MB_OKCANCEL | MB_ICONERROR)
        != IDOK)
        return nullptr;
    // The word-finding page, where the default list is chosen.
    if (!ChangeListUsage(1))
        return nullptr;
    return lookUp();
}

} // namespace qlx
