#pragma once
// The anagram search over one word list on a worker thread of its own:
// the words and word combinations that use exactly the letters of a word,
// the shorter words that can be made from them (with the letters left), or
// the longer words that contain them all (with the letters added, and the
// list word those letters make). Every comparison works on letter keys.
// Lines reach the window only through calls queued to the main thread;
// each search has its own token, so the calls of a cancelled search do
// nothing.

#include "base/WordStringLists.h"

#include <QString>
#include <QStringList>
#include <QThread>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace qlx {

class TWordList;

enum TAnagAction { AnagAnagram = 0, AnagParts = 1, AnagContained = 2 };

// Where a search's lines go; called on the main thread only.
class IAnagramOutput {
public:
    virtual ~IAnagramOutput() = default;
    virtual int LineCount() const = 0;
    virtual void AppendLines(const QStringList& lines) = 0;
    virtual void InsertLine(int index, const QString& line) = 0;
    // The search reads the list (busy cursor) or is done with it.
    virtual void SetBusy(bool /*busy*/) { }
    virtual void ShowError(const QString& text) = 0;
    // The search stopped because the output holds the most lines it keeps
    // (kMaxAnagLines) and there were more.
    virtual void ListCut() { }
};

// The most words of an anagram the search combines.
constexpr int kMaxAnagramWords = 10;
// The candidates a search keeps, and the lines after which it stops.
constexpr int kMaxAnagCandidates = 32762;
constexpr int kMaxAnagLines = 32765;

// True when c interleaves a and b: c holds a's and b's code units, each in
// its own order. Memoised: linear in |a|·|b|, whatever the repetitions.
bool IsInterleaving(const QString& a, const QString& c, const QString& b);
// True when the code units of shortKey appear in order in longKey.
bool LettersInOrder(const QString& shortKey, const QString& longKey);

class TAnagFinder : public QThread {
public:
    // Starts at once. maxWords is kept within 1..10.
    TAnagFinder(TWordList* list, IAnagramOutput* out, int maxWords, int minScore, const QString& word,
                TAnagAction action);
    ~TAnagFinder() override;

    // Stops the search and waits for it (serving the calls queued to the
    // main thread meanwhile); none of its calls runs afterwards.
    void Cancel();
    bool Cancelled() const { return m_wantCancel.load(); }
    const QString& Key() const { return m_thisWord; }

protected:
    void run() override;

private:
    struct TCandidate {
        QString Key;
        QString Form;
    };
    using TTally = std::array<uint8_t, 65536>;

    void InitializeForWord();
    void AddCandidate(const QString& word);
    // Whether key fits the letters left in m_tally (m_left of them).
    bool Fits(const QString& key);
    void Take(const QString& key);
    void Give(const QString& key);
    void FindWordCombinations(std::vector<const TCandidate*>& chain, int depth,
                              const std::vector<const TCandidate*>& list);
    void ShowParts();
    void GetContainingWords();
    void AddContainingWord(const QString& word);
    void MatchRemainder(const QString& shortWord);
    QString Remaining(const QString& longKey) const;
    void AddPending(const QString& text, bool force);
    void UpdateListbox();
    void ResultListInsert(int index, const QString& text);
    // Main thread: hands lines to the output up to kMaxAnagLines; with more
    // the search stops and the output hears of the cut once.
    void Deliver(QStringList lines);
    void Cut();
    // Queues fn to the main thread under this search's token.
    template <typename Fn> void Post(Fn fn);

    QString m_thisWord;
    TAnagAction m_action;
    TWordList* m_list;
    IAnagramOutput* m_out;
    int m_maxWords;
    int m_minScore;
    std::vector<TCandidate> m_c;
    std::unique_ptr<TTally> m_tally; // letters of the word still to be used
    int m_left = 0;
    std::atomic<bool> m_wantCancel{false};
    std::shared_ptr<std::atomic<bool>> m_token;
    std::mutex m_lock; // guards m_pending
    QStringList m_pending;
    int64_t m_lastAddTime = 0;
    // The contained-words action.
    int m_inOrderPos = 0;
    int m_inOrderAnag = 0;
    std::vector<std::pair<QString, int>> m_remainingLets; // remaining letters, index in m_contWords
    QStringList m_contWords;
    QStringList m_nonAnagContainingWords;
    int m_groupInOrder = 0;
    bool m_fullReported = false;
};

} // namespace qlx
