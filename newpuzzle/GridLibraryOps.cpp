/*
 * Carries out the library commands on TGridLibrary objects and their files. Renaming and merging
 * by template share one helper, which shows each pattern on a grid and expands the template there.
 * Both collect all new names first and only then take the patterns out of their list, because a
 * taken entry has no pattern left to show. Merging, subtracting and renaming patterns change
 * memory only and leave saving to the caller; the bulk add saves by itself at the end.
 */
#include "newpuzzle/GridLibraryOps.h"
#include "base/CheckedFile.h"

#include "base/Exceptions.h"
#include "base/Language.h"
#include "base/Templates.h"
#include "grid/Grid.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>
#include <set>

namespace qlx {

QString LibraryNameExistsText()
{
    return QStringLiteral("Ese nombre ya existe");
}

QStringList ProtectedLibraryNames(const QString& americanName, const QString& standardName)
{
    return {americanName, QStringLiteral("Barred"), standardName};
}

QStringList ProtectedLibraryNames()
{
    const TLanguageSettings& l = LanguageSettings();
    // An empty setting falls back to the English name, so the list has no empty entry that a blank
    // name would match.
    return ProtectedLibraryNames(l.AmericanName.isEmpty() ? QStringLiteral("American") : l.AmericanName,
                                 l.StandardName.isEmpty() ? QStringLiteral("Standard") : l.StandardName);
}

bool IsProtectedLibrary(const QString& name, const QStringList& protectedNames)
{
    return protectedNames.contains(name.trimmed(), Qt::CaseInsensitive);
}

bool LibraryNameTaken(const QString& name, const QStringList& existing)
{
    return existing.contains(name.trimmed(), Qt::CaseInsensitive);
}

QString CheckNewLibraryName(const QString& typed, const QStringList& existing, const QStringList& protectedNames)
{
    const QString name = typed.trimmed();
    CheckPlainFileName(name);
    if (LibraryNameTaken(name, existing) || IsProtectedLibrary(name, protectedNames))
        throw SimpleMessageException(LibraryNameExistsText());
    return name;
}

bool RenameLibraryFile(TGridLibrary& lib, const QString& newPath)
{
    // Never over another file: only a name no file holds is taken.
    if (QFileInfo::exists(newPath) || !MoveFileOver(lib.F, newPath))
        return false;
    lib.F = newPath;
    return true;
}

std::unique_ptr<TGrid> MakePlainGrid(int w, int h)
{
    // TGrid takes the height first, the reverse of this function's parameters.
    return std::make_unique<TGrid>(h, w);
}

namespace {

// The name tmpl gives each of pats on grids of their sizes, in order; one
// grid per size.
QStringList NamesByTemplate(const std::vector<const TGridPattern*>& pats, const QString& tmpl,
                            const TGridMaker& makeGrid)
{
    // Keyed by width and height: a hundred 15x15 patterns share one grid, while 15x13 and 13x15
    // get one each.
    std::map<std::pair<int, int>, std::unique_ptr<TGrid>> grids;
    QStringList names;
    names.reserve(qsizetype(pats.size()));
    for (const TGridPattern* p : pats) {
        std::unique_ptr<TGrid>& g = grids[{int(p->W), int(p->H)}];
        if (!g) {
            g = makeGrid(p->W, p->H);
            // The grid is overwritten by one pattern after another, so its history is switched off
            // once, when it is made.
            g->HistList()->HistOn = false;
        }
        g->UseGridPattern(*p);
        // The number is 1 for every pattern, so a template that uses little else can give equal
        // names; the pattern list allows them.
        names << g->GridPatternStringFromFormat(tmpl, 1);
    }
    return names;
}

} // namespace

void RenamePatternsByTemplate(TGridLibrary& lib, const QString& tmpl, const TGridMaker& makeGrid)
{
    std::vector<const TGridPattern*> pats;
    for (int i = 0; i < lib.Patterns.Count(); ++i)
        pats.push_back(lib.Patterns.Pat(i));
    const QStringList names = NamesByTemplate(pats, tmpl, makeGrid);
    // The limit counts UTF-8 bytes, not characters: an accented letter such as é takes two. The
    // check stands before the first Take, so a throw here leaves lib with its patterns and old
    // names.
    for (const QString& n : names)
        if (n.toUtf8().size() > MaxGlbNameBytes)
            throw SimpleMessageException(QStringLiteral("El nombre del patrón es demasiado largo."));
    TPatternList renamed;
    renamed.Reserve(lib.Patterns.Count());
    // Take empties an entry but leaves it in the list, so Count stays the same and i keeps
    // matching names.
    for (int i = 0; i < lib.Patterns.Count(); ++i)
        renamed.Append(names.at(i), lib.Patterns.Take(i));
    // Append does not sort, so the list is put in name order once here, before lib gets it.
    renamed.Sort();
    lib.Patterns = std::move(renamed);
    lib.DefaultNameTemplate = tmpl;
    lib.ReadDefaultNameTemplate = true;
}

int MergeLibraries(TGridLibrary& target, const std::vector<TGridLibrary*>& sources, bool dups,
                   const QString& renameTemplate, const TGridMaker& makeGrid)
{
    // One list serves all sources, so with dups off a pattern is also compared with those moved
    // from earlier sources. The target's own list grows only in the last loop.
    TPatternList added;
    for (TGridLibrary* src : sources)
        target.AddOtherLib(*src, dups, added);
    QStringList names = added.Names();
    // A template of blanks counts as none, and the patterns keep the names they had in their
    // sources.
    if (!renameTemplate.trimmed().isEmpty()) {
        std::vector<const TGridPattern*> pats;
        for (int i = 0; i < added.Count(); ++i)
            pats.push_back(added.Pat(i));
        names = NamesByTemplate(pats, renameTemplate.trimmed(), makeGrid);
    }
    for (int i = 0; i < added.Count(); ++i) {
        std::unique_ptr<TGridPattern> p = added.Take(i);
        // The flag is only ever raised: one added pattern with clue-square records is enough, and
        // patterns without them leave it as it was.
        if (p->Extra.size() > 0)
            target.HasExtra = true;
        target.Patterns.Append(names.at(i), std::move(p));
    }
    target.Patterns.Sort();
    // The taken entries still count, so this is the number of patterns moved.
    return added.Count();
}

void SubtractLibraries(TGridLibrary& target, const std::vector<const TGridLibrary*>& sources)
{
    for (const TGridLibrary* src : sources)
        target.RemoveOtherLib(*src);
}

QStringList PuzzleFileMasks()
{
    return {QStringLiteral("*.qlx"), QStringLiteral("*.QX4"), QStringLiteral("*.CWD"),
            QStringLiteral("*.puz"), QStringLiteral("*.CMO"), QStringLiteral("*.XWD"),
            QStringLiteral("*.jpz"), QStringLiteral("*.xml"), QStringLiteral("*.ipuz")};
}

QStringList ScanPuzzleFolder(const QString& folder, const QStringList& masks)
{
    // Every regular file of the tree once, links neither followed nor taken.
    QStringList all;
    QDirIterator it(folder, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi = it.nextFileInfo();
        if (!fi.isSymLink())
            all << fi.absoluteFilePath();
    }
    // Sorting makes the result independent of the order in which the file system lists the tree.
    all.sort();
    QStringList out;
    // A file that fits several masks is listed once, under the first of them. Masks come before
    // paths: with *.puz ahead of *.xml, z.puz precedes a.xml.
    std::set<QString> taken;
    for (const QString& mask : masks) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(mask),
                                    QRegularExpression::CaseInsensitiveOption);
        for (const QString& f : all)
            if (re.match(QFileInfo(f).fileName()).hasMatch() && taken.insert(f).second)
                out << f;
    }
    return out;
}

int BulkAddPatterns(TGridLibrary& lib, const QStringList& files, const QString& tmpl, bool noDups,
                    const TPuzzleOpener& open, const std::function<void(int)>& progress)
{
    int n = 1;
    for (const QString& file : files) {
        open(file, [&](TGrid& g) {
            // Set before the name is expanded, since %F in the template takes the file's name from
            // here.
            g.FileState().FName = file;
            const QString name = g.GridPatternStringFromFormat(tmpl, n);
            if (lib.Add(name, g, noDups)) {
                if (progress)
                    progress(n);
                // A refused pattern uses up no number: if the second of three files is a
                // duplicate, the third is named with 2.
                ++n;
            }
        });
    }
    // The template is set before saving so that it goes into the file with the patterns. If open
    // raises earlier, the patterns added so far stay in lib, unsaved.
    lib.DefaultNameTemplate = tmpl;
    lib.ReadDefaultNameTemplate = true;
    lib.SaveToFile();
    return n - 1;
}

} // namespace qlx
