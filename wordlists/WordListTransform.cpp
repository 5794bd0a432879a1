// Changes to every score of a list. They go through the list's rewrite (a
// new file beside the list, renamed over it while the lock is held), never
// into the file in place: a failure half way leaves the list as it was, and
// a change that failed can be made again without applying twice.

#include "wordlists/WordList.h"
#include "wordlists/WordListChange.h"

#include "base/Exceptions.h"

#include <QThread>

#include <cmath>

namespace qlx {

namespace {

int Clamp100(double v)
{
    return int(std::clamp(v, 0.0, 100.0));
}

} // namespace

int ChangedScore(int s, bool change, int aVal, int ofVal, int round, double scale)
{
    // A step of 0 would divide by zero: it means no rounding.
    if (round <= 0)
        round = 1;
    if (change)
        s = Clamp100(double(s) + aVal);
    else if (scale == 1.0) {
        if (ofVal == -1 || s == ofVal)
            s = std::clamp(aVal, 0, 100);
    } else {
        s = Clamp100(std::nearbyint(scale * s / round) * round);
    }
    if (round != 1)
        s = Clamp100(round * std::nearbyint(double(s) / round));
    return s;
}

int InstallScore(int b, int variant)
{
    if (b == 80)
        return variant == 3 ? 50 : 3;
    const int base = b > 30 ? 50 : b > 10 ? 25 : 10;
    const int low = b > 30 ? 3 : 2;
    const int flags = 10 - b % 10;
    const int flag = variant == 0 ? 1 : variant == 2 ? 4 : 2;
    return (flags & flag) || b % 10 == 0 ? base : low;
}

void TWordList::RescoreAll(const std::function<int(int)>& score)
{
    RunRewrite([&] {
        const TMergeWordRec none;
        for (int len = 1; len <= lst::MaxLen; ++len) {
            if (!HasLen(len))
                continue;
            std::vector<TScoredWord> words;
            ReadBlock(len, words);
            for (TScoredWord& w : words)
                w.Score = score(w.Score);
            AddStringList(&words, nullptr, len, none, false, true);
        }
    });
}

void TWordList::ChangeScores(bool change, int aVal, int ofVal, int round, double scale)
{
    QueryModify();
    RescoreAll([&](int s) { return ChangedScore(s, change, aVal, ofVal, round, scale); });
}

bool TWordList::ChangeInstallScores(int englishLanguage)
{
    const int variant = std::clamp(englishLanguage, 0, 3);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            RescoreAll([&](int s) { return InstallScore(s, variant); });
            return true;
        } catch (const std::exception&) {
            // Another program may hold the file for a moment: once more
            // after a second, then the list stays as installed.
            if (attempt == 0)
                QThread::msleep(1000);
        }
    }
    return false;
}

} // namespace qlx
