// Every Spanish text the program shows, checked with the Spanish dictionary:
// the string literals of the program's sources and the texts of the shipped
// web pages and player. A literal counts as Spanish text when one of its
// Spanish words outnumber none of its English ones (so registry names, SQL
// and file formats stay out); each of its words then has to be Spanish or on
// the project's short list of accepted names and terms
// (tests/data/spelling/accepted.txt).

#include "TestSupport.h"
#include "platform/Spelling.h"
#include "tests/shell/SourceFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <gtest/gtest.h>

#include <memory>

namespace qlx::test {
namespace {

struct TShownText {
    QString where; // file:line
    QString text;
};

// The folders whose sources hold what the program and its setup show.
const QStringList kSourceFolders
    = {"app",  "base",      "platform", "richtext", "wordlists", "grid",   "gridio", "clues",
       "fill", "newpuzzle", "settings", "print",    "formats",   "export", "shell",  "install"};

// The string literals of one source line ("..." and, for scripts, '...').
QStringList LineLiterals(const QString& line, bool script)
{
    static const QRegularExpression dq(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    static const QRegularExpression sq(QStringLiteral(R"re('((?:[^'\\]|\\.)*)')re"));
    QStringList out;
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1String("//")) || trimmed.startsWith(QLatin1String("#include"))
        || trimmed.startsWith(QLatin1String("*")) || trimmed.startsWith(QLatin1String("/*")))
        return out;
    for (auto it = dq.globalMatch(line); it.hasNext();)
        out << it.next().captured(1);
    if (script)
        for (auto it = sq.globalMatch(line); it.hasNext();)
            out << it.next().captured(1);
    return out;
}

void AddFileTexts(const QString& path, const QString& rel, std::vector<TShownText>& out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const bool html = path.endsWith(QLatin1String(".html")) || path.endsWith(QLatin1String(".htm"));
    const bool script = path.endsWith(QLatin1String(".js"));
    static const QRegularExpression between(QStringLiteral(">([^<>]+)<"));
    // Tables of glyph names (what a font calls its letters, written to
    // printers) are never shown, up to the end of their declaration.
    static const QRegularExpression glyphTable(QStringLiteral(R"(^const char\* const k\w+Names\b)"));
    bool inGlyphTable = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString where = rel + QLatin1Char(':') + QString::number(i + 1);
        inGlyphTable = inGlyphTable || glyphTable.match(lines[i]).hasMatch();
        if (inGlyphTable) {
            inGlyphTable = !lines[i].contains(u';');
            continue;
        }
        if (html) {
            for (auto it = between.globalMatch(lines[i]); it.hasNext();)
                out.push_back({where, it.next().captured(1)});
        } else {
            for (const QString& t : LineLiterals(lines[i], script))
                out.push_back({where, t});
        }
    }
}

std::vector<TShownText> ProgramTexts()
{
    std::vector<TShownText> out;
    const QDir root(SourceRoot());
    for (const QString& folder : kSourceFolders) {
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            AddFileTexts(p, root.relativeFilePath(p), out);
        }
    }
    QDirIterator data(root.filePath(QStringLiteral("data")), {QStringLiteral("*.html"), QStringLiteral("*.js")},
                      QDir::Files, QDirIterator::Subdirectories);
    while (data.hasNext()) {
        const QString p = data.next();
        AddFileTexts(p, root.relativeFilePath(p), out);
    }
    return out;
}

// The words a reader sees in a literal: escapes, placeholders, accelerator
// marks and HTML entities taken out; names written in capitals or with
// capitals inside (SQL, AutoBúsqueda) are the program's terms and left out.
QStringList ShownWords(QString t)
{
    static const QRegularExpression escapes(QStringLiteral(R"(\\[nrt])"));
    static const QRegularExpression placeholders(QStringLiteral("%[0-9A-Za-z]"));
    static const QRegularExpression entities(QStringLiteral("&[a-z]+;"));
    static const QRegularExpression tags(QStringLiteral("<[^<>]*>"));
    static const QRegularExpression word(QStringLiteral(R"(\p{L}+)"));
    t.replace(escapes, QStringLiteral(" "));
    t.replace(QLatin1String("\\\""), QLatin1String("\""));
    t.replace(placeholders, QStringLiteral(" "));
    t.replace(entities, QStringLiteral(" "));
    t.replace(tags, QStringLiteral(" "));
    t.replace(QLatin1String("&&"), QLatin1String("\x01"));
    t.remove(QLatin1Char('&'));
    QStringList words;
    for (auto it = word.globalMatch(t); it.hasNext();) {
        const QString w = it.next().captured();
        if (w.size() < 2)
            continue;
        bool innerCapital = false;
        for (int i = 1; i < w.size(); ++i)
            innerCapital |= w[i].isUpper();
        if (innerCapital && w[0].isUpper())
            continue;
        words << w;
    }
    return words;
}

class SpanishTexts {
public:
    SpanishTexts()
        : es(TSpellChecker::Create(QStringLiteral("es_ES")))
        , en(TSpellChecker::Create(QStringLiteral("en_US")))
    {
        QFile f(DataFile(QStringLiteral("spelling/accepted.txt")));
        if (f.open(QIODevice::ReadOnly))
            for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
                if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
                    accepted.insert(line.trimmed().toLower());
    }
    bool Ready() const { return es && en; }

    // A Spanish text: it has words that are Spanish and not English, at
    // least as many as English words that are not Spanish (so SQL, patterns
    // and English messages stay out, "25 of 30 palabras" stays in).
    bool IsSpanish(const QString& text)
    {
        // Regular expressions are the program's own.
        if (text.contains(QLatin1String("(?")) || (text.startsWith(u'^') && text.endsWith(u'$')))
            return false;
        int spanish = 0, english = 0;
        for (const QString& w : ShownWords(text)) {
            const bool inSpanish = !es->IsError(w), inEnglish = !en->IsError(w);
            spanish += inSpanish && !inEnglish;
            english += inEnglish && !inSpanish;
        }
        return spanish > 0 && spanish >= english;
    }

    // A text in English: more of its words are English and not Spanish than
    // the other way round.
    bool IsEnglish(const QString& text)
    {
        int spanish = 0, english = 0;
        for (const QString& w : ShownWords(text)) {
            const bool inSpanish = !es->IsError(w), inEnglish = !en->IsError(w);
            spanish += inSpanish && !inEnglish;
            english += inEnglish && !inSpanish;
        }
        return english > spanish;
    }
    // The words of a shown text that are misspelt; none for a text that is
    // not Spanish.
    QStringList Misspelt(const QString& text)
    {
        if (!IsSpanish(text))
            return {};
        QStringList bad;
        for (const QString& w : ShownWords(text))
            if (es->IsError(w) && !accepted.contains(w.toLower()))
                bad << w;
        return bad;
    }

private:
    std::unique_ptr<TSpellChecker> es, en;
    QSet<QString> accepted;
};

TEST(UiTextSpelling, TheCheckFindsTheMistakesItIsFor)
{
    SpanishTexts check;
    ASSERT_TRUE(check.Ready()) << "the Spanish and English dictionaries are installed by scripts/setup";
    struct Case {
        const char* text;
        QStringList bad;
    };
    const Case cases[] = {
        {"Haga click en una línea para seleccionar palabras en grilla", {"click"}},
        {"%1 of %2 palabras", {"of"}},
        {"Desintalación completa.", {"Desintalación"}},
        {"imagenInstalación completada.", {"imagenInstalación"}},
        {"Presione el botoón \\\"Aceptar\\\"", {"botoón"}},
        {"Haga clic en una línea para seleccionar palabras en la grilla", {}},
        {"Horizont&ales: %1\\n&Verticales:", {}},
        {"Auto Backup min", {}}, // a registry name, not shown
        {"Color wrong", {}}, // idem
        {"select name from pragma_table_info(?1, ?2) order by cid", {}},
        {"<a href=\\\"#\\\">Insertar símbolo ©</a>", {}},
        {"Guardar como config. AutoRellenado", {}}, // a project term and an abbreviation
    };
    for (const Case& c : cases)
        EXPECT_EQ(check.Misspelt(QString::fromUtf8(c.text)), c.bad) << c.text;
}

TEST(UiTextSpelling, EveryShownSpanishTextIsSpeltRight)
{
    SpanishTexts check;
    ASSERT_TRUE(check.Ready());
    const std::vector<TShownText> texts = ProgramTexts();
    ASSERT_GT(texts.size(), 1000u) << "the sources were not found under " << SourceRoot().toStdString();
    QStringList report;
    for (const TShownText& t : texts) {
        const QStringList bad = check.Misspelt(t.text);
        if (!bad.isEmpty())
            report << t.where + QStringLiteral(": ") + bad.join(QStringLiteral(", ")) + QStringLiteral("  «")
                    + t.text.left(90) + QStringLiteral("»");
    }
    EXPECT_TRUE(report.isEmpty()) << report.join(QLatin1Char('\n')).toStdString();
}

// What an error says reaches the user in a box, so it is in the program's
// language: every literal of a throw or of a call that makes an error. The
// few texts kept word for word in English are fixed ones: internal faults
// and signals never shown, the batch commands', the key scripts', the
// foreign puzzle format's and the cabinet reader's, and setting names.
TEST(UiTextSpelling, EveryMessageAnErrorCarriesIsInSpanish)
{
    SpanishTexts check;
    ASSERT_TRUE(check.Ready());
    const QSet<QString> fixed = {
        QStringLiteral("Invalid charset"),
        QStringLiteral("Invalid character_filter"),
        QStringLiteral("Unknown Export option"),
        QStringLiteral("Unknown button type"),
        QStringLiteral("Wrong points passed, possibly two points with same value!"),
        QStringLiteral("AnsiStrToInt error on digit %1"),
        QStringLiteral("GetSpecialFolder: Error on ShGetSpecialFolderPath (%1)"),
        QStringLiteral("Out of system resources"),
        QStringLiteral("Operation aborted"),
        QStringLiteral("Print cancelled"),
        QStringLiteral("Enough words found"),
        QStringLiteral("Wrong shift!"),
        QStringLiteral("No closing brace"),
        QStringLiteral("Unsupported image format "),
        QStringLiteral("global checksum fail"),
        QStringLiteral("header checksum fail"),
        QStringLiteral("magic checksum fail"),
        QStringLiteral("WS Alphabet"),
        QStringLiteral("Accidental list"),
        QStringLiteral("like"),
        QStringLiteral("insert not implemented"),
        QStringLiteral("Test user report"),
    };
    static const QRegularExpression maker(QStringLiteral(R"(\bthrow\b|\b\w*(?:Error|Exception|Fail)\w*\s*\()"));
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    const QDir root(SourceRoot());
    QStringList report;
    int statements = 0;
    for (const QString& folder : kSourceFolders) {
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = root.relativeFilePath(path);
            if (rel == QLatin1String("base/CabReader.cpp"))
                continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString source = QString::fromUtf8(f.readAll());
            for (auto m = maker.globalMatch(source); m.hasNext();) {
                const qsizetype start = m.next().capturedStart();
                const qsizetype lineStart = source.lastIndexOf(QLatin1Char('\n'), start) + 1;
                if (source.mid(lineStart, start - lineStart).contains(QLatin1String("//")))
                    continue;
                qsizetype end = source.indexOf(QLatin1Char(';'), start);
                if (end < 0)
                    end = source.size();
                ++statements;
                const QString statement = source.mid(start, end - start);
                for (auto l = literal.globalMatch(statement); l.hasNext();) {
                    const QString text = l.next().captured(1);
                    if (fixed.contains(text) || !check.IsEnglish(text))
                        continue;
                    const int line = int(source.left(start).count(QLatin1Char('\n'))) + 1;
                    report << rel + QLatin1Char(':') + QString::number(line) + QStringLiteral(": «") + text + u'»';
                }
            }
        }
    }
    EXPECT_GT(statements, 500) << "the sources were not found under " << SourceRoot().toStdString();
    EXPECT_TRUE(report.isEmpty()) << report.join(QLatin1Char('\n')).toStdString();
}

// The toolkit gives a failed file's reason in English ("No space left on
// device"); every reason it gives reaches the user's sentence through
// SpanishReason. The C library's and the archive library's texts of an
// error are English too and are never shown: the program has its own.
// The list builder run at build time speaks to the developer, the
// translation itself asks for the reason, and the cabinet reader's
// messages are kept word for word.
TEST(UiTextSpelling, EveryReasonOfAFailedFileIsToldInSpanish)
{
    const QSet<QString> exempt = {QStringLiteral("app/mklst/main.cpp"), QStringLiteral("base/CheckedFile.cpp"),
                                  QStringLiteral("base/CabReader.cpp")};
    static const QRegularExpression englishText(QStringLiteral(R"(\b(?:zip_|zip_error_|zip_file_|std::)?strerror\()"));
    const QDir root(SourceRoot());
    QStringList report;
    int reasons = 0;
    for (const QString& folder : kSourceFolders) {
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = root.relativeFilePath(path);
            QFile f(path);
            if (exempt.contains(rel) || !f.open(QIODevice::ReadOnly))
                continue;
            const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                if (lines[i].trimmed().startsWith(QLatin1String("//")))
                    continue;
                if (englishText.match(lines[i]).hasMatch())
                    report << rel + QLatin1Char(':') + QString::number(i + 1);
                const qsizetype at = lines[i].indexOf(QLatin1String("errorString()"));
                if (at < 0)
                    continue;
                ++reasons;
                if (!lines[i].left(at).contains(QLatin1String("SpanishReason(")))
                    report << rel + QLatin1Char(':') + QString::number(i + 1);
            }
        }
    }
    EXPECT_GT(reasons, 20) << "the sources were not found under " << SourceRoot().toStdString();
    EXPECT_TRUE(report.isEmpty()) << "a reason in English at " << report.join(u' ').toStdString();
}

// Two spaces inside a shown sentence read as a slip.
TEST(UiTextSpelling, NoShownSpanishTextHasADoubledSpace)
{
    SpanishTexts check;
    ASSERT_TRUE(check.Ready());
    static const QRegularExpression doubled(QStringLiteral(R"(\p{L}[,;:]?  \p{L})"));
    QStringList report;
    for (const TShownText& t : ProgramTexts()) {
        if (!t.text.contains(doubled))
            continue;
        if (check.IsSpanish(t.text))
            report << t.where + QStringLiteral(": «") + t.text.left(90) + QStringLiteral("»");
    }
    EXPECT_TRUE(report.isEmpty()) << report.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace qlx::test
