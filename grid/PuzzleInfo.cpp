/*
 * Copies a puzzle's texts and metadata out of the grid into a plain value, and writes an edited
 * value back. Five of the fields live in the grid's MetaData list as name=value lines, which two
 * small helpers read and change by name. Nothing in the grid changes until ApplyPuzzleInfo is
 * called.
 */
#include "grid/PuzzleInfo.h"

#include "grid/Grid.h"

namespace qlx {

namespace {

// The equals sign belongs to the prefix, so "date" does not match a line such as "dateline=x". The
// first match wins, and a missing name reads the same as an empty value.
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
            // An empty value drops the line; returning right after keeps the loop from going on
            // over the shortened list.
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
    info.Title = g.Texts().TitleText;
    info.Author = g.Texts().AuthorText;
    info.Copy = g.Texts().CopyText;
    info.Description = g.Texts().DescriptText;
    info.Instructions = g.Texts().Instructions;
    info.FileName = g.FileState().FName;
    info.TemplateName = g.FileState().OrigTemplate;
    info.Date = MetaValue(g.Texts().MetaData, QStringLiteral("date"));
    info.Identifier = MetaValue(g.Texts().MetaData, QStringLiteral("identifier"));
    info.Editor = MetaValue(g.Texts().MetaData, QStringLiteral("editor"));
    info.Publisher = MetaValue(g.Texts().MetaData, QStringLiteral("publisher"));
    info.Rights = MetaValue(g.Texts().MetaData, QStringLiteral("rights"));
    info.Custom = g.Texts().CustomMetaData;
    info.CopyrightBelow = g.Look().CopyrightBelowGrid;
    // The untitled name is looked for anywhere in the file name, so "Sin título 2" also counts as
    // having no file.
    info.FolderButton = !g.FileState().FName.isEmpty() && !g.FileState().FName.contains(QStringLiteral("Sin título"));
    info.Font = g.ClueSettings().ClueFont.Font();
    return info;
}

// File name, template, folder button and font are for display only and are not written back.
void ApplyPuzzleInfo(TGrid& g, const TPuzzleInfo& info)
{
    g.SetHasChanged(true);
    g.Texts().TitleText = info.Title;
    g.Texts().AuthorText = info.Author;
    g.Texts().CopyText = info.Copy;
    g.Texts().DescriptText = info.Description.trimmed();
    g.Texts().Instructions = info.Instructions.trimmed();
    SetMetaValue(g.Texts().MetaData, QStringLiteral("date"), info.Date);
    SetMetaValue(g.Texts().MetaData, QStringLiteral("identifier"), info.Identifier);
    SetMetaValue(g.Texts().MetaData, QStringLiteral("editor"), info.Editor);
    SetMetaValue(g.Texts().MetaData, QStringLiteral("publisher"), info.Publisher);
    SetMetaValue(g.Texts().MetaData, QStringLiteral("rights"), info.Rights);
    g.Texts().CustomMetaData = info.Custom;
    // When both are off the layout call is skipped; otherwise it runs with the current cell size,
    // even if the setting stays on.
    if (g.Look().CopyrightBelowGrid || info.CopyrightBelow) {
        g.Look().CopyrightBelowGrid = info.CopyrightBelow;
        g.SetCellSizeForScreen(g.Layout().CellSize);
    }
}

} // namespace qlx
