// Generated word lists read back from text: words drawn from everything a
// list holds (letters of several scripts, digits, every ASCII mark, marks and
// numbers at their end), exported through every choice the export dialog
// offers, and lists written by hand that mix scored and unscored lines with
// scores in and out of 0-100, whole and decimal. The drop and the batch
// conversion give the list as written, or ask (the batch fails, writing
// nothing); every score they change is counted.

#include "ListHelpers.h"
#include "Property.h"
#include "TestSupport.h"

#include "base/CodePages.h"
#include "platform/Locale.h"
#include "wordlists/ListManager.h"
#include "wordlists/WordListChange.h"
#include "wordlists/ui/SmallListDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <map>
#include <set>

using namespace qlx;
using qlx::test::AllWords;

namespace {

const QString kScripts[] = {
    QStringLiteral("abcdefghijklmnopqrstuvwxyzñáéüABCDEFGHIJKLMNÑ"),
    QStringLiteral("αβγδεζηθικλμνξοπρστυφχψωάέΑΒΓΔ"),
    QStringLiteral("абвгдежзийклмнопрстуфхцчшщъыьэюяАБВ"),
    QStringLiteral("אבגדהוזחטיכלמנסעפצקרשת"),
    QStringLiteral("日本語漢字辞書"),
};

// Every printable ASCII character that is neither a letter nor a digit.
const QString& AsciiMarks()
{
    static const QString marks = [] {
        QString m;
        for (char16_t c = 0x21; c < 0x7F; ++c)
            if (!QChar(c).isLetterOrNumber())
                m += QChar(c);
        return m;
    }();
    return marks;
}

QChar OneOf(const QString& s)
{
    return s[*rc::gen::inRange(0, int(s.size()))];
}

QString Digits(int most)
{
    QString d;
    const int n = *rc::gen::inRange(1, most + 1);
    for (int i = 0; i < n; ++i)
        d += QChar(u'0' + *rc::gen::inRange(0, 10));
    return d;
}

// A word of one script with digits, marks and blanks anywhere in it, and
// often marks and numbers at its end: "A4", "Juan 3:16", "24/7", "v2.0",
// "1984", "etc.".
QString Word(const QString& letters)
{
    QString w;
    const int len = *rc::gen::inRange(1, 8);
    for (int i = 0; i < len; ++i) {
        const int kind = *rc::gen::inRange(0, 10);
        if (kind < 6)
            w += OneOf(letters);
        else if (kind < 8)
            w += Digits(2);
        else if (kind < 9)
            w += OneOf(AsciiMarks());
        else
            w += u' ';
    }
    switch (*rc::gen::inRange(0, 6)) {
    case 1: w += Digits(4); break;
    case 2: w += OneOf(AsciiMarks()) + Digits(3); break;
    case 3: w += Digits(2) + OneOf(QStringLiteral(":/.,-")) + Digits(2); break;
    case 4: w += QStringLiteral(" ") + Digits(1) + u'.' + Digits(1); break;
    case 5: w += OneOf(AsciiMarks()); break;
    default: break;
    }
    w = w.trimmed();
    return w.isEmpty() ? QString(letters[0]) : w;
}

QString FastTempTemplate()
{
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/qlx-read-XXXXXX")
                                                              : QDir::tempPath() + QStringLiteral("/qlx-read-XXXXXX");
}

// The list the exports are made from lives through the whole run: its
// letter map is built once, and each case writes its words.
struct TSource {
    QTemporaryDir Dir{FastTempTemplate()};
    std::unique_ptr<TWordList> List
        = qlx::test::MakeList(Dir.filePath("source.lst"), kCharsetUTF8, {}, eqAccents, {puncAll, {}});
};

TSource& Source()
{
    static TSource source;
    return source;
}

// What a reader made of a text file: asked (the batch failed, writing
// nothing), or the list's words as "form\tscore" and the lines it counted.
struct TRead {
    bool Asked = false;
    QString Message;
    QStringList Words;
    int Counted = 0;
};

TRead Drop(const QString& text, const QString& list, const std::optional<QString>& separator = std::nullopt)
{
    TRead r;
    QFile::remove(list);
    try {
        r.Counted = PlaceDroppedList(text, list, nullptr, separator).Lines;
    } catch (const EUnknownSeparator& e) {
        r.Asked = true;
        r.Message = e.Message();
        RC_ASSERT(!QFileInfo::exists(list));
        return r;
    }
    r.Words = AllWords(*std::make_unique<TWordList>(list));
    RC_LOG() << "dropped:\n" << r.Words.join(u'\n').toStdString() << "\n";
    return r;
}

TRead Batch(const QString& text, const QString& list, const std::optional<QString>& separator = std::nullopt)
{
    TRead r;
    QFile::remove(list);
    QJsonObject options{{"infile", text}, {"outfile", list}};
    if (separator)
        options.insert("score_separator", *separator);
    try {
        r.Counted = ConvertList(options).Lines;
    } catch (const SimpleMessageException& e) {
        r.Asked = true;
        r.Message = e.Message();
        RC_ASSERT(!r.Message.isEmpty());
        RC_ASSERT(!QFileInfo::exists(list));
        return r;
    }
    r.Words = AllWords(*std::make_unique<TWordList>(list));
    return r;
}

// A separator of marks and blanks only: the lines always show it.
bool OfMarks(const QString& sep)
{
    return std::none_of(sep.begin(), sep.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

} // namespace

// Every choice of the export dialog, its lists read from the dialog itself,
// and "Convertir" as it opens: the drop and the batch read the list back
// word for word and score for score, or ask and then read it so.
QLX_PROP(ListTextReadBack, EveryExportChoiceReadsBackTheSameOrAsks, 300, ())
{
    SetSystemAnsiCodePage(1252);
    TSaveTxtDi dialog(nullptr);
    if (*rc::gen::inRange(0, 6) != 0) {
        dialog.IncScores->setChecked(*rc::gen::arbitrary<bool>());
        switch (*rc::gen::inRange(0, 3)) {
        case 0: dialog.TabSep->setChecked(true); break;
        case 1: dialog.RadioButton2->setChecked(true); break;
        default: {
            // A separator the user types: marks, blanks and perhaps letters,
            // as long as the box takes. It starts where the word ends (with
            // a mark or a blank) and ends before the score (not in a digit).
            dialog.RadioButton2->setChecked(true);
            QString typed = OneOf(AsciiMarks() + u' ');
            const int n = *rc::gen::inRange(0, dialog.ScoreSep->maxLength() + 2);
            for (int i = 0; i < n; ++i)
                typed += *rc::gen::inRange(0, 4) == 0 ? OneOf(QStringLiteral("ptsx ")) : OneOf(AsciiMarks());
            dialog.ScoreSep->setText(typed);
            break;
        }
        }
        dialog.CharSets->setCurrentIndex(*rc::gen::inRange(0, dialog.CharSets->count()));
    }
    const QString sep = dialog.Separator();
    const TEncoding encoding = ExportEncoding(dialog.CharSet(), kCharsetUTF8);

    const QString& letters = kScripts[*rc::gen::inRange(0, int(std::size(kScripts)))];
    std::vector<TScoredWord> words;
    std::set<QString> seen;
    const int count = *rc::gen::inRange(1, 9);
    for (int k = 0; k < count; ++k) {
        QString w = Word(letters);
        // Without scores, a word that ends in ";" and a number is a line
        // "word;score" by the format's own rule: such a file says nothing
        // else, and is read so.
        if (sep.isEmpty() && SplitScoredLine(w, QStringLiteral(";"), -1).second >= 0)
            continue;
        if (seen.insert(w).second)
            words.push_back({w, *rc::gen::inRange(0, 101)});
    }
    TSource& source = Source();
    source.List->WriteWords(words);
    QStringList written = AllWords(*source.List);
    RC_PRE(!written.isEmpty());
    if (sep.isEmpty())
        for (QString& w : written)
            w = w.section(u'\t', 0, 0) + QStringLiteral("\t50");
    written.sort();
    QTemporaryDir dir(FastTempTemplate());
    const QString text = dir.filePath("export.txt");
    // Words the code page cannot hold are counted by the export itself.
    RC_PRE(source.List->SaveToText(text, sep, encoding) == 0);
    RC_TAG(sep.isEmpty() ? "without scores" : OfMarks(sep) ? "marks" : "letters");
    RC_LOG() << "separator \"" << sep.toStdString() << "\", export:\n"
             << LoadTextFile(text, encoding).toStdString() << "\nwritten:\n"
             << written.join(u'\n').toStdString() << "\n";

    const TRead drop = Drop(text, dir.filePath("drop.lst"));
    RC_TAG(drop.Asked ? "asked" : "read");
    if (drop.Asked) {
        // The export's own separator is one of the readings named.
        if (OfMarks(sep)) {
            const QString named = sep.isEmpty() ? QStringLiteral("sin puntajes")
                : sep == QStringLiteral("\t")   ? QStringLiteral("separado por tabulador")
                                                : QStringLiteral("«%1»").arg(sep);
            RC_ASSERT(drop.Message.contains(named));
        }
        const TRead answered = Drop(text, dir.filePath("drop.lst"), sep);
        RC_ASSERT(answered.Words == written);
        RC_ASSERT(answered.Counted == 0);
    } else {
        RC_ASSERT(drop.Words == written);
        RC_ASSERT(drop.Counted == 0);
    }

    const TRead batch = Batch(text, dir.filePath("batch.lst"));
    if (batch.Asked) {
        // Eight-bit text that the code pages read apart fails however the
        // scores are separated.
        if (NeedsCodePage(text) && !CodePageDifferences(qlx::test::FileBytes(text)).isEmpty())
            return;
        const TRead answered = Batch(text, dir.filePath("batch.lst"), sep);
        RC_ASSERT(answered.Words == written);
        RC_ASSERT(answered.Counted == 0);
    } else {
        RC_ASSERT(batch.Words == written);
        RC_ASSERT(batch.Counted == 0);
        // The batch reads what the drop reads, and asks where it asks.
        RC_ASSERT(!drop.Asked || NeedsCodePage(text));
    }
}

// Lists written by hand: scored and unscored lines mixed, scores inside and
// outside 0-100, whole and decimal, one odd line among many. The drop and
// the batch read what the separator the writer used reads, scores out of
// the list's range counted by their reason, or they ask.
QLX_PROP(ListTextReadBack, HandWrittenMixesReadAsWrittenOrAsk, 400, ())
{
    static const QString kWritten[] = {
        QStringLiteral(";"),   QStringLiteral("\t"),  QStringLiteral(":"),  QStringLiteral(" "),
        QStringLiteral(" - "), QStringLiteral(","),   QStringLiteral("/"),  QStringLiteral("|"),
        QStringLiteral("="),   QStringLiteral(" ; "), QStringLiteral("::"), QStringLiteral(". "),
    };
    const QString sep = kWritten[*rc::gen::inRange(0, int(std::size(kWritten)))];
    const QString& letters = kScripts[*rc::gen::inRange(0, int(std::size(kScripts)))];
    // Mostly scored, mostly unscored, or one odd line among many.
    const int shape = *rc::gen::inRange(0, 3);
    const int count = shape == 2 ? *rc::gen::inRange(8, 30) : *rc::gen::inRange(1, 10);
    const int odd = *rc::gen::inRange(0, count);
    std::set<QString> seen;
    QString text;
    std::map<QString, int> notes;
    for (int k = 0; k < count; ++k) {
        const QString w
            = shape == 2 && k != odd ? QString(OneOf(letters)) + OneOf(letters) + OneOf(letters) : Word(letters);
        if (!seen.insert(w).second)
            continue;
        const bool scored = shape == 0 ? *rc::gen::inRange(0, 5) != 0
            : shape == 1               ? *rc::gen::inRange(0, 5) == 0
                                       : k != odd;
        // An unscored word that the writer's separator or the format's own
        // would read a score from cannot be written without one.
        const bool readsScore = SplitScoredLine(w, sep, -1).second >= 0 || SplitScoredLine(w, ";", -1).second >= 0;
        if (!scored && !readsScore) {
            text += w + QStringLiteral("\r\n");
            continue;
        }
        // Scores in and out of the list's range, whole and decimal; a sign or
        // a decimal mark that the separator holds could not be told from it.
        QString score;
        switch (*rc::gen::inRange(0, 5)) {
        case 0:
            score = QString::number(*rc::gen::inRange(101, 100000));
            notes["mayor"]++;
            break;
        case 1:
            if (!sep.contains(u'-')) {
                score = QStringLiteral("-") + Digits(3);
                if (score.mid(1).toInt() != 0)
                    notes["negativo"]++;
                break;
            }
            [[fallthrough]];
        case 2: {
            const QChar mark = *rc::gen::arbitrary<bool>() ? u'.' : u',';
            if (!sep.contains(mark)) {
                const int whole = *rc::gen::inRange(0, 100);
                score = QString::number(whole) + mark + Digits(2);
                notes["decimales"]++;
                break;
            }
            [[fallthrough]];
        }
        default: score = QString::number(*rc::gen::inRange(0, 101)); break;
        }
        text += w + sep + score + QStringLiteral("\r\n");
    }
    QTemporaryDir dir(FastTempTemplate());
    const QString file = dir.filePath("hand.txt");
    {
        QFile f(file);
        RC_ASSERT(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // The list as its writer meant it: read with the separator used.
    const QString meant = dir.filePath("meant.lst");
    const TTextImportReport report = MakeListFromTextFiles({file}, meant, kCharsetUTF8, eqAccents, 50, std::nullopt,
                                                           sep, QString(), 0, puncAll, QString(), WordImp_Any);
    const QStringList want = AllWords(*std::make_unique<TWordList>(meant));
    // Every score out of the list's range is counted by its reason.
    const auto counted = [&](const char* word) {
        int n = 0;
        for (const auto& [reason, count] : report.Reasons)
            if (reason.contains(QLatin1String(word)))
                n += count;
        return n;
    };
    RC_ASSERT(counted("mayor") == notes["mayor"]);
    RC_ASSERT(counted("negativo") == notes["negativo"]);
    RC_ASSERT(counted("decimales") == notes["decimales"]);
    RC_ASSERT(report.Lines == notes["mayor"] + notes["negativo"] + notes["decimales"]);

    RC_LOG() << "text:\n" << text.toStdString() << "\nmeant:\n" << want.join(u'\n').toStdString() << "\n";
    const TRead drop = Drop(file, dir.filePath("drop.lst"));
    const TRead batch = Batch(file, dir.filePath("batch.lst"));
    RC_TAG(drop.Asked ? "asked" : "read");
    RC_ASSERT(drop.Asked == batch.Asked);
    if (!drop.Asked) {
        RC_ASSERT(drop.Words == want);
        RC_ASSERT(drop.Counted == report.Lines);
        RC_ASSERT(batch.Words == want);
        RC_ASSERT(batch.Counted == report.Lines);
    } else {
        RC_ASSERT(drop.Message.contains(QStringLiteral("línea")));
        RC_ASSERT(batch.Message.contains(QStringLiteral("línea")));
        // Told the separator, both read the list as meant.
        RC_ASSERT(Drop(file, dir.filePath("drop.lst"), sep).Words == want);
        RC_ASSERT(Batch(file, dir.filePath("batch.lst"), sep).Words == want);
    }
}
