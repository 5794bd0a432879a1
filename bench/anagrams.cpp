// Single-word anagrams of sample words over a word list, next to Debian's
// "an" run as a black box on the same list (an -l 1 -d LIST WORD), the two
// alternating word by word. The list is made into a word list once and kept
// open, as the program keeps its lists; "an" is timed from its start to its
// end, start-up included. Per word the two line sets are compared ("an"
// lists the word itself, which the program leaves out).
// Prints one line per word length: length, words, median ms of "an", median
// ms of ours, the ratio of the medians, and how many words agreed.
// Usage: bench_anagrams LIST.txt WORDS.txt [an program]

#include "BenchHosts.h"
#include "wordlists/AnagFinder.h"
#include "wordlists/WordList.h"
#include "platform/Synchronize.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace qlx;

namespace {

struct Collect : IAnagramOutput {
    QStringList lines;
    int LineCount() const override { return int(lines.size()); }
    void AppendLines(const QStringList& l) override { lines << l; }
    void InsertLine(int index, const QString& line) override { lines.insert(index, line); }
    void ShowError(const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_anagrams LIST.txt WORDS.txt [an]\n");
        return 2;
    }
    const QString listText = args[1];
    const QStringList samples = bench::ReadLines(args[2]);
    const QString an = args.size() > 3 ? args[3] : QStringLiteral("/usr/games/an");

    QTemporaryDir dir;
    const QString lst = dir.filePath(QStringLiteral("bench.lst"));
    std::vector<TScoredWord> words;
    for (const QString& w : bench::ReadLines(listText))
        words.push_back({w, 50});
    TWordList::MakeNew(lst, QStringLiteral("bench"), -2);
    TWordList list(lst);
    list.WriteWords(words);

    struct Figures {
        std::vector<double> an, ours;
        int agreed = 0;
    };
    std::map<int, Figures> byLength;
    for (const QString& word : samples) {
        Figures& f = byLength[int(word.size())];
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(an, {QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-d"), listText, word});
        p.waitForFinished(-1);
        f.an.push_back(double(t.nsecsElapsed()) / 1e6);
        QSet<QString> theirs;
        for (const QString& l : QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            if (l.trimmed() != word)
                theirs.insert(l.trimmed());

        Collect out;
        t.restart();
        {
            TAnagFinder finder(&list, &out, 1, 0, word, AnagAnagram);
            while (!finder.wait(1))
                CheckSynchronize(0);
            while (CheckSynchronize(0)) { }
        }
        f.ours.push_back(double(t.nsecsElapsed()) / 1e6);
        const QSet<QString> mine(out.lines.begin(), out.lines.end());
        if (mine == theirs)
            ++f.agreed;
        else
            std::fprintf(stderr, "differ: %s (an %lld, ours %lld)\n", qPrintable(word), qlonglong(theirs.size()),
                         qlonglong(mine.size()));
    }
    std::printf("%-6s %6s %10s %10s %8s %8s\n", "length", "words", "an_ms", "qlx_ms", "ratio", "agreed");
    for (const auto& [len, f] : byLength) {
        const double a = Median(f.an), o = Median(f.ours);
        std::printf("%-6d %6zu %10.2f %10.3f %8.1f %5d/%zu\n", len, f.an.size(), a, o, o > 0 ? a / o : 0.0, f.agreed,
                    f.an.size());
    }
    return 0;
}
