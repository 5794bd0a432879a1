#pragma once
// The background grid checker: while the setter edits, one thread per grid
// re-examines the grid after each pause in editing and reports repeated
// words, words not in the lists, slots without a fit, crossings that cannot
// agree, the letters every remaining fill forces, and whether each connected
// part of the grid (a section) can be filled at all. The full-fill test runs
// one pool task per section, each on its own engine and search data, bounded
// by a time limit; verdicts are cached by a digest of everything they depend
// on. Results reach the grid only through calls on the main thread.

#include "fill/AutoFill.h"
#include "grid/GridServices.h"
#include "platform/Event.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qlx {

class TGrid;
class TWordList;
class TCheckerWords;

// Texts of the findings.
extern const QString kMsgNotInList; // "Palabra no en la lista"
extern const QString kMsgDuplicate; // "Palabra duplicada"
extern const QString kMsgNoMatch; // "No se encontraron coincidencias"
extern const QString kMsgNoIntersection; // "No hay palabras consistentes con las intersecciones"
extern const QString kMsgSubString; // "Subcadena duplicada"
// The categories of the grid-insight colours, in their stored order.
const QStringList& GridInsightColorNames();

// The limit of the full-fill test in milliseconds: the stored seconds held
// to 1..3,600 (an unchecked value overflows or ends every test at once).
int CheckerTimeoutMs(int seconds);

// One connected part of the grid: the slots joined through open squares.
struct TGridSection {
    std::vector<int> Slots; // indices into the grid's slot list
    std::vector<int> OpenCells; // grid indices of its open squares
    TFail Status = TFail::FUnknown;
    // Forced letter per grid index (0 none); empty when nothing is forced.
    std::vector<char16_t> Forced;
    int FillCount = 0;
    bool Finished = false;
    bool Cached = false;
    QByteArray Signature;
    // The runs of letters of the section's partial words, in letter codes
    // (with the substring check on).
    QByteArray MappedSubstrings;
};

// Section verdicts by signature, shared by every checker of the program, so
// that a window activated again finds its sections known. Emptied by the
// pass that finds it above MaxEntries, after that pass has looked its
// sections up.
class TSectionCache {
public:
    static constexpr size_t MaxEntries = 10000;
    struct Entry {
        TFail Status = TFail::FUnknown;
        std::vector<char16_t> Forced;
    };
    bool Find(const QByteArray& signature, Entry& out) const;
    void Store(const QByteArray& signature, const Entry& e);
    size_t Size() const;
    void Clear();
    // Clears when above MaxEntries; true when it did.
    bool TrimIfFull();

private:
    mutable std::mutex m_mutex;
    std::map<QByteArray, Entry> m_entries;
};
TSectionCache& SharedSectionCache();

// The time limit of one full-fill test: after TimeOut ms it changes the
// command from 0 to 3 (never over an existing command) and waits to be
// finished. The pass that starts it also finishes and joins it.
class TTimerThread {
public:
    TTimerThread(std::atomic<int>& command, int timeoutMs);
    ~TTimerThread();
    // What the expiry does: 0 becomes 3; any other command stays.
    static void Tick(std::atomic<int>& command);
    void FinishThreadExecution();

private:
    std::atomic<int>& m_command;
    Event m_tick;
    std::thread m_thread;
};

class TBackgroundFiller : public TBackgroundFillerPort {
public:
    static constexpr int QuitTimeLimit = 3;

    // A checker over grid with these options; words gives the candidate
    // words of one length, listsKey names the lists (it joins every section
    // signature with the minimum score). The cache defaults to the shared one.
    TBackgroundFiller(TGrid& grid, const TGridInsightOptions& options, TFillWordsFn words, const QString& listsKey,
                      int minScore, TSectionCache* cache = nullptr);
    ~TBackgroundFiller() override;

    void Start() override;
    void WaitStop() override;
    bool WaitEnd() override;
    TFail GetStatus() const override;
    bool GetEventSuspended() const override;
    void ResumeEvent() override;
    std::unique_ptr<TCheckerStatusList> TakeFindings() override;

    const TGridInsightOptions& Options() const { return m_opts; }
    int MaxFillCount() const { return m_maxFillCount; }
    // Whether the section searches refuse repeated letter runs, and the
    // stored run length (from the fill settings when the checker follows
    // the puzzle's, else from its own options).
    bool CheckSubStringDuplicates() const { return m_checkSub; }
    int SubStringLength() const { return m_subLength; }
    int TimeoutMs() const { return m_timeoutMs; }
    // The sections of the last pass (main thread, while the checker is idle).
    std::vector<TGridSection> Sections() const;
    // Sections the full-fill test searched over the checker's life.
    int SearchedSections() const { return m_searched.load(); }
    // Completed passes.
    int Passes() const { return m_passes.load(); }
    // The checker is idle between passes (or ended).
    bool Idle() const { return m_idle.IsSet(); }

private:
    void Run();
    // One pass over the grid, in the steps below; TPass holds what the
    // pass knows of the grid while it examines it.
    void Pass();
    struct TPass;
    bool PassStopped() const;
    // Takes the grid and the options as they stand now on the main thread;
    // false when the grid is going.
    bool TakeGridState();
    // Words not in the lists, repeated words and repeated letter runs.
    void ReportWordFindings(TPass& pass) const;
    // The slots joined through open squares.
    void FindSections(TPass& pass) const;
    // Slots without a fit, and the letters each slot's candidates allow.
    void MarkSlotsWithoutFit(TPass& pass) const;
    // Crossing pairs whose letter sets have nothing in common.
    void MarkDisjointCrossings(TPass& pass) const;
    // The engine's start-up for each section still open, its crossing
    // check and the letters it forces.
    void StartSectionEngines(TPass& pass);
    void RecordStartFailure(TPass& pass, TGridSection& s, const TAutoFill& e) const;
    void TakeSectionSubstrings(TGridSection& s, TAutoFill& e) const;
    void ApplyCrossingCheck(TPass& pass, TGridSection& s, TAutoFill& e) const;
    void CollectForcedLetters(TPass& pass, const TAutoFill& e) const;
    // The slots that have no fit or whose crossings cannot agree.
    void ReportUnfitSlots(TPass& pass) const;
    // Known sections take their verdicts from the cache; answers the others.
    std::vector<int> LookUpCachedSections(TPass& pass) const;
    // The sections, findings and forced letters go to the main thread.
    void PublishFindings(TPass& pass);
    // The full-fill test of the sections todo names.
    void SearchOpenSections(TPass& pass, const std::vector<int>& todo);
    void FullFillTest(std::vector<int> todo);
    void SearchSection(TAutoFill& engine, int index);
    QByteArray Signature(const TGridSection& s) const;
    // Settles where the substring choices come from (each pass).
    void TakeSubStringOptions(const TProFillSettings& pro);
    std::unique_ptr<TAutoFill> SectionEngine(const TGridSection& s, bool* ready);
    void WaitIdle();

    TGrid& m_grid;
    TGridInsightOptions m_opts;
    TFillWordsFn m_words;
    std::shared_ptr<TCheckerWords> m_store;
    // The engines of the sections the full-fill test searches.
    std::vector<std::unique_ptr<TAutoFill>> m_pending;
    QString m_listsKey;
    int m_minScore = 0;
    int m_maxFillCount = 20;
    bool m_checkSub = false;
    int m_subLength = 0;
    int m_timeoutMs = 4000;
    TSectionCache* m_cache;

    // The pass's view of the grid (checker thread and its tasks).
    TFillGridDef m_def;
    mutable std::mutex m_mutex; // guards the sections and the findings
    std::vector<TGridSection> m_sections;
    std::unique_ptr<TCheckerStatusList> m_findings;
    // Forced letters of the grid while the sections finish (main thread).
    std::vector<char16_t> m_forced;

    std::thread m_thread;
    TPauseGate m_resume;
    Event m_idle;
    std::atomic<bool> m_started{false};
    std::atomic<int> m_searched{0};
    std::atomic<int> m_passes{0};
};

// Makes checkers for the puzzle windows' grids: options from the grid's
// host, the words of the lists at the minimum score.
TBackgroundFillerFactory MakeBackgroundFillerFactory();

} // namespace qlx
