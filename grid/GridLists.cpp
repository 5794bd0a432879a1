// The grid's hooks into the automatic fill: the fill dialog's start, the
// fill settings' word list among the open lists, and the words of a theme
// list file.

#include "grid/Grid.h"

#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "base/LetterMaps.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace qlx {

void TGrid::FillGrid(bool tryAgainTit)
{
    if (CheckEditView())
        return;
    SetNonBlockCursorSquare();
    const QPoint c = CursorPos();
    const TSquare* sq = Square((c.y() - 1) * xmax() + c.x() - 1);
    if (!sq || !sq->IsLet()) {
        MsgBox(QStringLiteral("No puede rellenar palabras que empiecen desde un bloque o vacío\r\r. Haga click en un "
                              "cuadrado en blanco e inténtelo nuevamente."),
               QStringLiteral("Rellenar"), MB_OK | MB_ICONERROR);
        return;
    }
    // A dialog without a list to choose could start nothing.
    if (!m_host || m_host->FillWordListNames().isEmpty()) {
        MsgBox(QStringLiteral("No se puede encontrar lista de palabra: ") + FillSettings.BaseList,
               QStringLiteral("Rellenar grilla"), MB_OK | MB_ICONERROR);
        return;
    }
    m_host->FillDialog(*this, tryAgainTit);
}

std::vector<int> TGrid::FillListIndices(const TAutoFillRec& settings) const
{
    const QStringList names = m_host ? m_host->FillWordListNames() : QStringList();
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(settings.BaseList, Qt::CaseInsensitive) == 0)
            return {i};
    }
    return {};
}

std::unique_ptr<QStringList> TGrid::LoadFillThemeWords(int themeListInd, QString& themeListFile) const
{
    themeListFile.clear();
    if (themeListInd == -1)
        return nullptr;
    const QStringList names = m_host ? m_host->ThemeListNames() : QStringList();
    if (themeListInd < 0 || themeListInd >= names.size())
        throw EFOpenError(QStringLiteral("No se puede encontrar lista de palabra: %1").arg(themeListInd));
    // The name comes from the folder's listing or from a puzzle file: only a
    // plain name inside the theme-list folder is read.
    const QString name = names[themeListInd];
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QStringLiteral(".."))
        || QFileInfo(name).isAbsolute())
        throw EFOpenError(QStringLiteral("No se puede encontrar lista de palabra: ") + name);
    const QString folder = m_host->ThemeListFolder();
    themeListFile = QDir(folder).filePath(name + QStringLiteral(".txt"));
    const QString text = LoadTextFile(themeListFile);
    auto words = std::make_unique<QStringList>();
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        if (!StripSeparators(line).isEmpty())
            words->append(line);
    }
    return words;
}

} // namespace qlx
