// The puzzle's words as lists, the default word list as an object, and the
// grid's hooks into the automatic fill: the fill dialog's start, the fill
// settings' word list among the open lists, and the words of a theme list
// file.

#include "grid/Grid.h"

#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "base/LetterMaps.h"
#include "platform/MsgBox.h"
#include "wordlists/WordListList.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace qlx {

// Pairs each word with the slot it starts in, so a caller can go from the text back to the grid.
// Word-search entries carry a null slot id, which must be tested before use, and wholeOnly filters
// only the slots of the other puzzle kinds.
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
        // Squares are visited in storage order, across before down. The stable sort below keeps
        // that order among words that compare equal, such as "casa" and "CASA".
        for (const auto& sq : m_squares) {
            for (bool across : {true, false}) {
                if (!sq->HasWordSlotStart(across))
                    continue;
                const QString word = GetSolutionWord(sq->Pos(), across);
                // A question mark in the solution word marks it as incomplete: "CA?A" is dropped
                // when wholeOnly is set and listed as it stands otherwise.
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

// Trimming happens after the sort, so the order is that of the untrimmed words. No line break
// follows the last word, and a puzzle without words gives an empty string.
QString TGrid::GetWordListString(bool wholeOnly)
{
    QStringList lines;
    for (const auto& w : GetWordList(wholeOnly))
        lines << w.first.trimmed();
    return lines.join(QLatin1Char('\n'));
}

TWordList* TGrid::GetDefaultWordList()
{
    // Run twice, and it reads the default list's name afresh each time, because the dialog in
    // between may store another one.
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
    // There is no second prompt: null comes back if the chosen list is not among the open ones
    // either.
    return lookUp();
}

void TGrid::FillGrid(bool tryAgainTit)
{
    if (CheckEditView())
        return;
    SetNonBlockCursorSquare();
    const QPoint c = CursorPos();
    // The cursor counts from 1 and the squares are stored row by row from 0: with 15 columns,
    // cursor (3, 2) gives 15 + 3 - 1 = 17.
    const TSquare* sq = Square((c.y() - 1) * xmax() + c.x() - 1);
    if (!sq || !sq->IsLet()) {
        MsgBox(QStringLiteral("No puede rellenar palabras que empiecen desde un bloque o vacío.\r\rHaga clic en un "
                              "cuadrado en blanco e inténtelo nuevamente."),
               QStringLiteral("Rellenar"), MB_OK | MB_ICONERROR);
        return;
    }
    // A dialog without a list to choose could start nothing.
    if (!m_host || m_host->FillWordListNames().isEmpty()) {
        MsgBox(QStringLiteral("No se puede encontrar lista de palabras: ") + Fill().FillSettings.BaseList,
               QStringLiteral("Rellenar grilla"), MB_OK | MB_ICONERROR);
        return;
    }
    m_host->FillDialog(*this, tryAgainTit);
}

// Holds one index at most, that of the first name equal to BaseList without regard to case. No
// host or no match gives an empty result.
std::vector<int> TGrid::FillListIndices(const TAutoFillRec& settings) const
{
    const QStringList names = m_host ? m_host->FillWordListNames() : QStringList();
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(settings.BaseList, Qt::CaseInsensitive) == 0)
            return {i};
    }
    return {};
}

std::vector<int> TGrid::PuzzleFillListIndices() const
{
    // Works on a copy, so the default name put in below never reaches the puzzle's own settings.
    TAutoFillRec settings = Fill().FillSettings;
    // A list the puzzle names itself gets no substitute: if it is missing, the result is empty.
    // Only an unnamed one falls back to the default list and then to the first list, index 0.
    if (!settings.BaseList.isEmpty())
        return FillListIndices(settings);
    settings.BaseList = GetDefaultList();
    std::vector<int> ind = FillListIndices(settings);
    if (ind.empty() && m_host && !m_host->FillWordListNames().isEmpty())
        ind = {0};
    return ind;
}

// An index of -1 means no theme list and returns null with themeListFile empty; an index outside
// the names raises EFOpenError.
std::unique_ptr<QStringList> TGrid::LoadFillThemeWords(int themeListInd, QString& themeListFile) const
{
    themeListFile.clear();
    if (themeListInd == -1)
        return nullptr;
    // Without a host there are no names, so every index raises below and m_host is set wherever
    // the folder is asked for.
    const QStringList names = m_host ? m_host->ThemeListNames() : QStringList();
    if (themeListInd < 0 || themeListInd >= names.size())
        throw EFOpenError(QStringLiteral("No se puede encontrar lista de palabras: %1").arg(themeListInd));
    // The name comes from the folder's listing or from a puzzle file: only a
    // plain name inside the theme-list folder is read.
    const QString name = names[themeListInd];
    // Two dots are refused anywhere in the name, so "a..b" raises as well.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QStringLiteral(".."))
        || QFileInfo(name).isAbsolute())
        throw EFOpenError(QStringLiteral("No se puede encontrar lista de palabras: ") + name);
    const QString folder = m_host->ThemeListFolder();
    themeListFile = QDir(folder).filePath(name + QStringLiteral(".txt"));
    const QString text = LoadTextFile(themeListFile);
    auto words = std::make_unique<QStringList>();
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        // StripSeparators only decides whether a line counts as blank; the line itself is kept
        // unstripped.
        if (!StripSeparators(line).isEmpty())
            words->append(line);
    }
    return words;
}

} // namespace qlx
