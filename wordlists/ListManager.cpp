/*
 * Holds the working rules behind list management: pending word edits, case and decoration changes,
 * when to reload words by letter, the choice of encodings, theme list texts, and putting a dropped
 * file in place as a list. Apart from TPendingWordEdits, which carries its two lists between
 * calls, the functions keep no state. Theme texts are read with line feeds only, reshaped line by
 * line and saved as UTF-8. A dropped file is first built or copied under a temporary name and
 * replaces the target only at the end.
 */
#include "wordlists/ListManager.h"

#include "base/CheckedFile.h"
#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "base/OSProcs.h"
#include "platform/Locale.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListChange.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <limits>

namespace qlx {

namespace {

constexpr uint32_t kUpperMap = LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING;
constexpr uint32_t kLowerMap = LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING;

QChar MapCase(QChar c, uint32_t flags)
{
    return QChar(CaseMapChar(c.unicode(), LANG_USER_DEFAULT, flags));
}

// Sorts by the rules of the default locale without regard to case. Lines the collator holds equal
// keep their order from the text.
QStringList TrimmedSortedLines(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& l : lines)
        l = l.trimmed();
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(lines.begin(), lines.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return lines;
}

} // namespace

// ---- pending edits

TPendingWordEdits::TPendingWordEdits()
{
    for (TScoredWordStringList* l : {&Adding, &Removing}) {
        l->Sorted = true;
        l->AllowDuplicates = true;
    }
}

// An entry sits in one list at a time, and the last call decides. Adding allows duplicates, so the
// entry is taken out before it is added again.
void TPendingWordEdits::MarkAdded(const QString& entry)
{
    Removing.Remove(entry);
    Adding.Remove(entry);
    Adding.Add(entry);
}

void TPendingWordEdits::MarkRemoved(const QString& entry)
{
    // An entry of fewer than two characters is ignored and changes neither list.
    if (entry.size() < 2)
        return;
    Adding.Remove(entry);
    Removing.Add(entry);
}

void TPendingWordEdits::Clear()
{
    Adding.Clear();
    Removing.Clear();
}

// ---- words

QString ChangeWordCase(const QString& s, int kind, int skipTail)
{
    // The last skipTail characters keep their form: of 10 characters with a tail of 3, the first 7
    // may change. A tail longer than the text gives 0, not a negative length.
    const qsizetype body = std::max<qsizetype>(0, s.size() - skipTail);
    QString out = s;
    switch (kind) {
    // Kind 0 changes the first character alone, while kind 1 also lowers the rest and raises each
    // letter after a space: "hELLO wORLD" becomes "HELLO wORLD" or "Hello World".
    case 0:
        if (body > 0)
            out[0] = MapCase(out[0], kUpperMap);
        break;
    case 1:
        for (qsizetype i = 0; i < body; ++i)
            out[i] = MapCase(out[i], i == 0 || out[i - 1] == u' ' ? kUpperMap : kLowerMap);
        break;
    case 2:
    case 3:
        // The text is mapped as a whole and may change in length; replace then shifts the tail
        // along with it.
        out.replace(0, body, CaseMapText(s.left(body), LANG_USER_DEFAULT, kind == 2 ? kUpperMap : kLowerMap));
        break;
    case 4: out = TitleCase(s, skipTail); break;
    default: break;
    }
    return out;
}

QString ToggleDecoration(const QString& word, int kind)
{
    QString w = word;
    switch (kind) {
    case 0:
    case -1: {
        // Either kind takes off straight and curly quotes alike, even mixed; the kind only matters
        // when quotes are added. The size check keeps a lone quote mark from counting as both
        // ends.
        const bool quoted = w.size() >= 2 && (w.front() == u'"' || w.front() == u'\u201C')
            && (w.back() == u'"' || w.back() == u'\u201D');
        if (quoted)
            return w.mid(1, w.size() - 2);
        return kind == 0 ? u'"' + w + u'"' : QStringLiteral("\u201C") + w + QStringLiteral("\u201D");
    }
    case 1:
    case 2: {
        const QChar mark = kind == 1 ? u'?' : u'!';
        if (w.endsWith(mark))
            w.chop(1);
        else
            w += mark;
        return w;
    }
    case 3:
        // Three dots and the single ellipsis character are both recognised, but only the latter is
        // added, after a space. The trim on removal takes that space too, so "wait" becomes "wait
        // …" and then "wait" again.
        if (w.endsWith(QStringLiteral("...")))
            return w.chopped(3).trimmed();
        if (w.endsWith(u'\u2026'))
            return w.chopped(1).trimmed();
        return w.trimmed() + QStringLiteral(" \u2026");
    default: return w;
    }
}

// ---- loading

QChar LetterToLoad(QChar filterLetter, QChar chosen, QChar firstOffered, int wordsInScope)
{
    // A filter's letter wins over the chosen one. With neither, a scope above kMaxWordsShown falls
    // back to the first letter offered; a smaller one returns the null letter.
    if (!filterLetter.isNull())
        return filterLetter;
    if (chosen.isNull() && wordsInScope > kMaxWordsShown)
        return firstOffered;
    return chosen;
}

bool NeedsLetterReload(const TLetterLoadState& last, bool viewEmpty, QChar letter, const std::bitset<101>& scores,
                       bool patternTyped)
{
    // The words already loaded are reused only if there are some, the letter and scores are
    // unchanged and no pattern was typed.
    return viewEmpty || !last.Loaded || last.Letter != letter || last.Scores != scores || patternTyped;
}

// ---- charsets and exports

bool CharsetsCompatible(int a, int b)
{
    return a == b || (a == 0 && b == 1) || (a == 1 && b == 0);
}

bool MergeAsksCharset(int target, int source)
{
    // UTF-8 can hold the characters of any source, so such a target needs no question.
    return target != kCharsetUTF8 && !CharsetsCompatible(target, source);
}

TEncoding ExportEncoding(TExportCharSet choice, int listCharset)
{
    switch (choice) {
    case TExportCharSet::Utf8: return TEncoding::Utf8();
    case TExportCharSet::Unicode: return TEncoding::Utf16LE();
    case TExportCharSet::OfList:
        if (listCharset == kCharsetUTF8)
            return TEncoding::Utf8();
        return TEncoding::FromCodePage(FontCharsetToCodePage(listCharset));
    case TExportCharSet::Windows: return TEncoding::FromCodePage(SystemAnsiCodePage());
    }
    return TEncoding::Utf8();
}

TExportCharSet ExportChoice(int item)
{
    switch (item) {
    case 1: return TExportCharSet::Unicode;
    case 2: return TExportCharSet::OfList;
    case 3: return TExportCharSet::Windows;
    // Any other index, including -1 for no selection, means UTF-8.
    default: return TExportCharSet::Utf8;
    }
}

// ---- theme lists

std::optional<QString> ThemeListPath(const QString& themeFolder, const QString& name)
{
    // QDir::filePath returns an absolute name unchanged and ignores the folder, so the name has to
    // pass this check before it is joined.
    if (!IsPlainListName(name))
        return std::nullopt;
    return QDir(QDir::fromNativeSeparators(themeFolder)).filePath(name + QStringLiteral(".txt"));
}

bool IsPlainListName(const QString& name)
{
    if (!IsValidFileName(name) || name.startsWith(u'.') || name.trimmed() != name)
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString SortThemeText(const QString& text)
{
    // Blank lines sort to the front, where the final trim drops them.
    return TrimmedSortedLines(text).join(u'\n').trimmed();
}

QString RemoveDuplicateThemeLines(const QString& text)
{
    QStringList lines = TrimmedSortedLines(text);
    // Runs from the end so that a removal does not shift the lines still to be compared. Case
    // counts here: "Casa" and "casa" both stay. A single line starts at -1 and skips the loop.
    for (qsizetype i = lines.size() - 2; i >= 0; --i)
        if (lines[i] == lines[i + 1])
            lines.removeAt(i);
    return lines.join(u'\n').trimmed();
}

QString ChangeThemeCase(const QString& text, int kind)
{
    QStringList lines = text.split(u'\n');
    // Each line is changed on its own because ChangeWordCase sees a word start only at the
    // beginning of its text or after a space, not after a line feed.
    for (QString& l : lines)
        l = ChangeWordCase(l, kind, 0);
    return lines.join(u'\n');
}

int ThemeLineCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QString t = text;
    // One closing line feed ends the last line and does not open another: "a\nb" and "a\nb\n" both
    // count 2.
    if (t.endsWith(u'\n'))
        t.chop(1);
    return int(t.count(u'\n')) + 1;
}

TEncoding DetectTextEncoding(const QString& path)
{
    int preamble = 0;
    const TEncoding marked = DetectFileEncoding(path, preamble);
    // An encoding found by the first check stands. Otherwise the file is tested for UTF-8, and
    // ANSI is the last resort.
    if (marked.kind != TEncoding::Ansi)
        return marked;
    return IsUTF8File(path, std::numeric_limits<int64_t>::max()) ? TEncoding::Utf8() : TEncoding::AnsiEnc();
}

QString ReadThemeText(const QString& path)
{
    QString text = LoadTextFile(path, DetectTextEncoding(path));
    // The line functions split at the line feed alone, so a carriage return left in would stay at
    // the end of each line.
    text.remove(u'\r');
    return text;
}

// Works in a fixed order: build the new list beside the target, lock the existing list, keep the
// old file, then move the new one over it. A source that cannot be read as a list therefore fails
// before the target is touched. The report is filled only for a .txt source; a copied list returns
// it at its defaults.
TTextImportReport PlaceDroppedList(const QString& source, const QString& target, TWordList* existing,
                                   const std::optional<QString>& separator)
{
    TTextImportReport report;
    // Under the program's own name, so that a kill leaves nothing a later
    // start could mistake for a user's file.
    const QString beside = NewOwnTempName(QFileInfo(target).absolutePath(), QStringLiteral(".lst"));
    const auto fail = [&beside](const QString& text) {
        RemoveProgramFile(beside, TRemoveWhy::OwnTemporary);
        throw SimpleMessageException(text);
    };
    if (source.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
        try {
            // The program's own exports may use another score separator
            // (a tab, a custom one): the lines themselves tell which.
            const TEncoding encoding = DetectTextEncoding(source);
            QString sep;
            if (separator) {
                sep = *separator;
            } else {
                const QString text = LoadTextFile(source, encoding);
                const TScoreSeparatorGuess guess = GuessScoreSeparator(text, QStringLiteral(";"), false);
                // Instead of importing with a doubtful separator, hands the caller the line number
                // and up to 12 non-blank lines from the first 65,536 characters. A later call with
                // separator set skips the guess.
                if (!guess.Certain) {
                    constexpr int kPreviewLines = 12;
                    QStringList preview;
                    for (const QString& line : QStringView(text).left(64 * 1024).toString().split(u'\n')) {
                        if (preview.size() == kPreviewLines)
                            break;
                        if (!line.trimmed().isEmpty())
                            preview << line.trimmed();
                    }
                    throw EUnknownSeparator(UnknownSeparatorMessage(guess), guess.LineNo, preview);
                }
                sep = guess.Separator;
            }
            report = MakeListFromTextFiles({source}, beside, kCharsetUTF8, eqAccents, 50, encoding, sep, QString(), 0,
                                           puncAll, QString(), WordImp_Any);
        } catch (...) {
            // Rethrown unchanged, so the caller can still tell EUnknownSeparator from other
            // failures.
            RemoveProgramFile(beside, TRemoveWhy::OwnTemporary);
            throw;
        }
    } else {
        if (!CopyFileChecked(source, beside))
            fail(QStringLiteral("No se pudo copiar %1.").arg(QDir::toNativeSeparators(source)));
        // Opens the copy as a trial. The temporary TWordList is gone by the end of the statement,
        // before the file is moved, and an exception counts as not opening.
        bool opens = false;
        try {
            opens = TWordList(beside).Status;
        } catch (const std::exception&) {
        }
        if (!opens)
            fail(QStringLiteral("%1 no es una lista de palabras.").arg(QDir::toNativeSeparators(source)));
    }
    // The copy may have taken over read-only permissions from its source.
    QFile::setPermissions(beside, QFile::permissions(beside) | QFileDevice::WriteOwner);

    // Held until the function returns, so it covers both keeping the old file and the move. It is
    // taken after the import, which keeps the locked time short.
    std::optional<TWordList::ReadLock> lock;
    if (existing)
        lock.emplace(*existing, false);
    // If the old list cannot be kept, the replacement is called off.
    if (QFileInfo::exists(target)) {
        const QString failure = KeepReplacedList(target);
        if (!failure.isEmpty())
            fail(failure);
    }
    QString why;
    if (!MoveFileOver(beside, target, &why))
        fail(QStringLiteral("No se pudo reemplazar %1: %2").arg(QDir::toNativeSeparators(target), why));
    return report;
}

void SaveThemeText(const QString& path, const QString& text)
{
    // Writes UTF-8 whatever encoding the text was read in.
    SaveTextFile(path, text.trimmed(), TEncoding::Utf8());
}

} // namespace qlx
