#include "grid/PuzzleInfo.h"

#include "grid/Grid.h"

namespace qlx {

namespace {

QString MetaValue(const QStringList& list, const QString& name)
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : list)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}

void SetMetaValue(QStringList& list, const QString& name, const QString& value)
{
    const QString prefix = name + QLatin1Char('=');
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].startsWith(prefix)) {
            if (value.isEmpty())
                list.removeAt(i);
            else
                list[i] = prefix + value;
            return;
        }
    }
    if (!value.isEmpty())
        list << prefix + value;
}

} // namespace

TPuzzleInfo PuzzleInfoOf(const TGrid& g)
{
    TPuzzleInfo info;
    info.Title = g.TitleText;
    info.Author = g.AuthorText;
    info.Copy = g.CopyText;
    info.Description = g.DescriptText;
    info.Instructions = g.Instructions;
    info.FileName = g.FName;
    info.TemplateName = g.OrigTemplate;
    info.Date = MetaValue(g.MetaData, QStringLiteral("date"));
    info.Identifier = MetaValue(g.MetaData, QStringLiteral("identifier"));
    info.Editor = MetaValue(g.MetaData, QStringLiteral("editor"));
    info.Publisher = MetaValue(g.MetaData, QStringLiteral("publisher"));
    info.Rights = MetaValue(g.MetaData, QStringLiteral("rights"));
    info.Custom = g.CustomMetaData;
    info.CopyrightBelow = g.CopyrightBelowGrid;
    info.FolderButton = !g.FName.isEmpty() && !g.FName.contains(QStringLiteral("Sin título"));
    info.Font = g.ClueFont.Font();
    return info;
}

void ApplyPuzzleInfo(TGrid& g, const TPuzzleInfo& info)
{
    g.SetHasChanged(true);
    g.TitleText = info.Title;
    g.AuthorText = info.Author;
    g.CopyText = info.Copy;
    g.DescriptText = info.Description.trimmed();
    g.Instructions = info.Instructions.trimmed();
    SetMetaValue(g.MetaData, QStringLiteral("date"), info.Date);
    SetMetaValue(g.MetaData, QStringLiteral("identifier"), info.Identifier);
    SetMetaValue(g.MetaData, QStringLiteral("editor"), info.Editor);
    SetMetaValue(g.MetaData, QStringLiteral("publisher"), info.Publisher);
    SetMetaValue(g.MetaData, QStringLiteral("rights"), info.Rights);
    g.CustomMetaData = info.Custom;
    if (g.CopyrightBelowGrid || info.CopyrightBelow) {
        g.CopyrightBelowGrid = info.CopyrightBelow;
        g.SetCellSizeForScreen(g.CellSize);
    }
}

} // namespace qlx
