#pragma once
// What several benchmarks share: word lines read from a file, and quiet
// hosts for a grid and a fill engine that answer every question the way a
// batch run wants.

#include "fill/FillThread.h"
#include "grid/GridPorts.h"
#include "wordlists/WordListList.h"

#include <QFile>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace qlx::bench {

// The trimmed non-empty lines of a text file; none when it cannot be read.
inline QStringList ReadLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // One read and one decoding of the whole file: a list of hundreds of
    // thousands of words is read as fast as the file system gives it.
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList out;
    out.reserve(text.count(u'\n') + 1);
    for (const QStringView line : QStringView(text).tokenize(u'\n')) {
        const QStringView t = line.trimmed();
        if (!t.isEmpty())
            out << t.toString();
    }
    return out;
}

// A grid host with numbers shown, no orphaning and the given open lists.
class TQuietGridHost : public IGridHost {
public:
    bool DefShowNumbers() const override { return true; }
    void SetDirectionButton(const QString&) override { }
    void SetLockPanel(const QString&, const QString&, int) override { }
    void CursorStatusChanged() override { }
    void HideClueMenu() override { }
    void StatusMsg(const QString&) override { }
    void ShowHintOnce(const QString&, const QString&, const QString&, int) override { }
    bool NoOrphaning() const override { return false; }
    bool VocabFillRunning() const override { return false; }
    const TWordListNameList* OpenWordLists() const override { return lists; }
    const TWordListNameList* lists = nullptr;
};

// A fill host that shows nothing, answers every message with its first
// button and tells OnHistory when the stored fills change.
class TQuietFillHost : public IFillHost {
public:
    std::function<void()> OnHistory;
    void FillStatus(const QString&) override { }
    void ShowFillLetters(const std::vector<std::pair<int, QString>>&) override { }
    void ShowFillFound(const QString&) override { }
    void ResumeFillingDisplay(const QString&) override { }
    int FillMessage(const QString&, int, int) override { return 1; }
    void FinishFilling(const TFillOutcome&) override { }
    void FillHistoryChanged() override
    {
        if (OnHistory)
            OnHistory();
    }
    // As in the program, where the words-used window stays closed unless
    // the user opens it.
    bool WordsUsedWindowShown() const override { return false; }
};

} // namespace qlx::bench
