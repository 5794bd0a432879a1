// qlx_mklst: builds a word list (.lst) from a text file of words, one word a
// line, with one score for every word. The build uses it to make the word
// lists the program ships from the system's word files.
//
//   qlx_mklst [options] <words.txt> <list.lst>
//     --info <text>         description of the list
//     --score <0..100>      score of every word (default 50)
//     --keep-enye           letters fold their accents, but Ñ stays a letter of its own
//     --drop-possessives    leave out forms ending in "'s"

#include "base/Exceptions.h"
#include "base/LetterMaps.h"
#include "wordlists/WordList.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

using namespace qlx;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString info;
    int score = 50;
    bool keepEnye = false, dropPossessives = false;
    QStringList files;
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
                     "usage: qlx_mklst [--info text] [--score n] [--keep-enye] [--drop-possessives] "
                     "<words.txt> <list.lst>\n");
        return 2;
    }
    QFile in(files[0]);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "qlx_mklst: cannot read %s: %s\n", qPrintable(files[0]), qPrintable(in.errorString()));
        return 1;
    }
    std::vector<TScoredWord> words;
    QTextStream ts(&in);
    ts.setEncoding(QStringConverter::Utf8);
    while (!ts.atEnd()) {
        const QString w = CleanListWord(ts.readLine());
        if (w.isEmpty() || (dropPossessives && w.endsWith(QLatin1String("'s"))))
            continue;
        words.push_back({w, score});
    }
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
