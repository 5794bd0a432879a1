// qlx_mklst: builds a word list (.lst) from a text file of words, one word a
// line. The build uses it to make the word lists the program ships from the
// system's word files.
//
//   qlx_mklst [options] <words.txt> <list.lst>
//     --info <text>          description of the list
//     --score <0..100>       score of a word that no tier holds (default 50)
//     --tier <file> <score>  a smaller word file: its words get this score;
//                            the first tier given that holds a word decides
//     --keep-enye            letters fold their accents, but Ñ stays a letter of its own
//     --drop-possessives     leave out forms ending in "'s"
//     --offensive-marks <dictionary.dic>
//                            leave out the words a spelling dictionary marks
//                            as offensive (its NOSUGGEST flag), with all their
//                            forms; its .aff file lies beside it
//     --offensive-glosses <wordnet.dict.dz>
//                            also leave out the words whose every sense the
//                            lexical database's dictionary text calls an
//                            offensive term or an ethnic slur (with the forms
//                            the spelling dictionary gives them)

#include "base/Exceptions.h"
#include "base/LetterMaps.h"
#include "wordlists/WordList.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <hunspell/hunspell.hxx>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace qlx;

namespace {

QStringList ReadLines(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "qlx_mklst: cannot read %s: %s\n", qPrintable(path), qPrintable(in.errorString()));
        std::exit(1);
    }
    QTextStream ts(&in);
    ts.setEncoding(QStringConverter::Utf8);
    QStringList lines;
    while (!ts.atEnd())
        lines << ts.readLine();
    return lines;
}

// The whole text of a gzip (or dictzip) file.
QByteArray ReadGzip(const QString& path)
{
    gzFile f = gzopen(QFile::encodeName(path).constData(), "rb");
    if (!f) {
        std::fprintf(stderr, "qlx_mklst: cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    QByteArray all;
    char buf[65536];
    int n = 0;
    while ((n = gzread(f, buf, sizeof buf)) > 0)
        all.append(buf, n);
    gzclose(f);
    if (n < 0) {
        std::fprintf(stderr, "qlx_mklst: %s is damaged\n", qPrintable(path));
        std::exit(1);
    }
    return all;
}

// The head words of the lexical database's dictionary text whose every
// sense is glossed as an offensive term or a slur. Each entry starts with its
// head word at the start of a line; its senses are numbered "1:", "2:", ...
QSet<QString> OffensiveByGlosses(const QString& path)
{
    static const QRegularExpression sense(QStringLiteral("\\b\\d+: "));
    static const QRegularExpression mark(QStringLiteral("offensive (term|name|word)|ethnic slur|obscene terms? for"),
                                         QRegularExpression::CaseInsensitiveOption);
    QSet<QString> words;
    const QStringList lines = QString::fromUtf8(ReadGzip(path)).split(u'\n');
    auto finish = [&](const QString& head, const QString& body) {
        if (head.isEmpty() || head.contains(u' '))
            return;
        const QStringList senses = body.split(sense).mid(1);
        if (senses.isEmpty())
            return;
        for (const QString& s : senses)
            if (!s.contains(mark))
                return;
        words.insert(head.toLower());
    };
    QString head, body;
    for (const QString& line : lines) {
        if (!line.isEmpty() && !line[0].isSpace()) {
            finish(head, body);
            head = line.trimmed();
            body.clear();
        } else {
            body += u' ' + line.trimmed();
        }
    }
    finish(head, body);
    return words;
}

// Tells the words left out as offensive: a spelling dictionary made of the
// marked roots alone, with the affix rules of the full one, accepts exactly
// the marked words and their forms.
class TOffensiveWords {
public:
    TOffensiveWords(const QString& dicPath, const QSet<QString>& moreRoots)
    {
        const QString affPath = dicPath.left(dicPath.size() - 4) + QStringLiteral(".aff");
        QStringList dic = ReadLines(dicPath);
        if (!dic.isEmpty())
            dic.removeFirst(); // the entry count
        QString flag = QStringLiteral("!");
        for (const QString& line : ReadLines(affPath))
            if (line.startsWith(QLatin1String("NOSUGGEST ")))
                flag = line.mid(10).trimmed();
        QStringList marked;
        QSet<QString> found;
        for (const QString& line : dic) {
            const int slash = line.indexOf(u'/');
            const QString root = slash < 0 ? line.trimmed() : line.left(slash);
            const QString flags = slash < 0 ? QString() : line.mid(slash + 1).section(u'\t', 0, 0).trimmed();
            const bool more = moreRoots.contains(root.toLower());
            if (flags.contains(flag) || more) {
                marked << line;
                if (more)
                    found.insert(root.toLower());
            }
        }
        for (const QString& w : moreRoots)
            if (!found.contains(w))
                marked << w;
        if (!m_dir.isValid()) {
            std::fprintf(stderr, "qlx_mklst: no temporary folder\n");
            std::exit(1);
        }
        const QString own = m_dir.filePath(QStringLiteral("marked.dic"));
        QFile out(own);
        if (!out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "qlx_mklst: cannot write %s\n", qPrintable(own));
            std::exit(1);
        }
        out.write(QByteArray::number(marked.size()) + '\n' + marked.join(u'\n').toUtf8() + '\n');
        out.close();
        Count = int(marked.size());
        m_hun = std::make_unique<Hunspell>(QFile::encodeName(affPath).constData(), QFile::encodeName(own).constData());
    }
    bool Holds(const QString& word) const { return m_hun->spell(word.toStdString()); }
    int Count = 0;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Hunspell> m_hun;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString info;
    int score = 50;
    bool keepEnye = false, dropPossessives = false;
    QStringList files;
    std::vector<std::pair<QString, int>> tierFiles;
    QString marksDic, glosses;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--info") && i + 1 < args.size()) {
            info = args[++i];
        } else if (a == QLatin1String("--score") && i + 1 < args.size()) {
            bool ok = false;
            score = args[++i].toInt(&ok);
            if (!ok || score < 0 || score > 100) {
                std::fprintf(stderr, "qlx_mklst: the score must be a number from 0 to 100\n");
                return 2;
            }
        } else if (a == QLatin1String("--tier") && i + 2 < args.size()) {
            bool ok = false;
            const QString file = args[++i];
            const int s = args[++i].toInt(&ok);
            if (!ok || s < 0 || s > 100) {
                std::fprintf(stderr, "qlx_mklst: the score must be a number from 0 to 100\n");
                return 2;
            }
            tierFiles.push_back({file, s});
        } else if (a == QLatin1String("--offensive-marks") && i + 1 < args.size()) {
            marksDic = args[++i];
        } else if (a == QLatin1String("--offensive-glosses") && i + 1 < args.size()) {
            glosses = args[++i];
        } else if (a == QLatin1String("--keep-enye")) {
            keepEnye = true;
        } else if (a == QLatin1String("--drop-possessives")) {
            dropPossessives = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "qlx_mklst: unknown option %s\n", qPrintable(a));
            return 2;
        } else {
            files << a;
        }
    }
    if (files.size() != 2) {
        std::fprintf(stderr,
                     "usage: qlx_mklst [--info text] [--score n] [--tier file score]... [--keep-enye] "
                     "[--drop-possessives] [--offensive-marks dic] [--offensive-glosses dict.dz] "
                     "<words.txt> <list.lst>\n");
        return 2;
    }
    if (!glosses.isEmpty() && marksDic.isEmpty()) {
        std::fprintf(stderr, "qlx_mklst: --offensive-glosses needs --offensive-marks\n");
        return 2;
    }
    // A word's score: that of the first tier holding it, else --score.
    QHash<QString, int> tierScore;
    for (const auto& [file, s] : tierFiles)
        for (const QString& line : ReadLines(file)) {
            const QString w = CleanListWord(line);
            if (!w.isEmpty() && !tierScore.contains(w))
                tierScore.insert(w, s);
        }
    std::optional<TOffensiveWords> offensive;
    if (!marksDic.isEmpty())
        offensive.emplace(marksDic, glosses.isEmpty() ? QSet<QString>{} : OffensiveByGlosses(glosses));
    std::vector<TScoredWord> words;
    unsigned leftOut = 0;
    for (const QString& line : ReadLines(files[0])) {
        const QString w = CleanListWord(line);
        if (w.isEmpty() || (dropPossessives && w.endsWith(QLatin1String("'s"))))
            continue;
        if (offensive && offensive->Holds(w)) {
            ++leftOut;
            continue;
        }
        words.push_back({w, tierScore.value(w, score)});
    }
    if (offensive)
        std::printf("%s: %u words left out as offensive (%d marked roots)\n", qPrintable(files[1]), leftOut,
                    offensive->Count);
    try {
        TWordList::MakeNew(files[1], info, kCharsetUTF8);
        TWordList list(files[1]);
        list.SetEquiv(eqAccents, TPunctOptions{puncBasic, {}});
        if (keepEnye) {
            list.WideEquivLetMap[u'Ñ'] = u'Ñ';
            list.WideEquivLetMap[u'ñ'] = u'Ñ';
            list.SaveHeaders();
        }
        const TWordListWriteCounts c = list.WriteWords(words);
        std::printf("%s: %u words (%u repeated, %u left out)\n", qPrintable(files[1]), c.Written, c.Duplicates,
                    c.Rejected);
    } catch (const Exception& e) {
        QFile::remove(files[1]);
        std::fprintf(stderr, "qlx_mklst: %s\n", e.what());
        return 1;
    }
    return 0;
}
