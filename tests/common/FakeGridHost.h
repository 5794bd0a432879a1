/*
 * Lets a grid model run without any window by answering its questions from public members and
 * noting what it reports. A test sets the answers first, drives the grid, then reads the counters,
 * lists and last values. Three members serve both directions: status, listUsage and the default
 * list name in settings are overwritten by a call from the grid and returned by its next question.
 * Nothing here clears a record, so counts and lists grow for as long as the object lives.
 */
#pragma once
// The main window and puzzle window as the grid model sees them, for tests
// of the model alone: every answer is a member a test may set, and every
// call that tells the window something is recorded.

#include "grid/Grid.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace qlx::test {

class FakeGridHost : public IGridHost {
public:
    // ---- answers
    bool DefShowNumbers() const override { return showNumbers; }
    bool MakeHiddenMDI() const override { return hiddenMdi; }
    bool NoOrphaning() const override { return noOrphaning; }
    // Fixed, with no member behind it; a test that needs a running fill has to derive from this
    // class and override it.
    bool VocabFillRunning() const override { return false; }
    QString FillEngineStatus() const override { return fillEngineStatus; }
    bool RightDownToggle() const override { return rightDownToggle; }
    QString StatusText() const override { return status; }
    TGridInsightOptions GridInsightOptions() const override { return insight; }
    TGridWordSettings WordSettings() const override { return settings; }
    const TWordListNameList* OpenWordLists() const override { return openLists; }
    std::optional<QStringList> LoadBlackList() const override { return blackList; }
    TWordList* WordListNamed(const QString&) override { return namedList; }
    QStringList FillWordListNames() const override { return fillLists; }
    QStringList ThemeListNames() const override { return themeLists; }
    QString ThemeListFolder() const override { return themeFolder; }
    std::optional<TListUsageSettings> ListUsageSettings() const override { return listUsage; }
    TDefDatClue DefDatClue() const override { return datClue; }
    bool ShowRecentCluesFirst() const override { return newestFirst; }
    QString NoClueTxt() const override { return noClueTxt; }
    TUpperCaseAnswers UppercaseAnswers() const override { return upper; }

    // ---- what the model told the window
    void SetDirectionButton(const QString& caption) override { direction = caption; }
    // Keeps only the latest call; all three values are replaced together.
    void SetLockPanel(const QString& text, const QString& font, int size) override
    {
        lockText = text;
        lockFont = font;
        lockSize = size;
    }
    void CursorStatusChanged() override { ++statusUpdates; }
    void HideClueMenu() override { ++clueMenuHidden; }
    void StatusMsg(const QString& text) override { status = text; }
    // Joins the four arguments into one string, so a test compares a single value: caption A, text
    // B, key k and topic 5 give "A|B|k|5". Repeated hints are recorded each time, without
    // filtering by key.
    void ShowHintOnce(const QString& caption, const QString& text, const QString& key, int topic) override
    {
        hints.push_back(caption + QLatin1Char('|') + text + QLatin1Char('|') + key + QLatin1Char('|')
                        + QString::number(topic));
    }
    void PressFillButton(TFillButton b) override { buttons.push_back(b); }
    // Stores the pointer itself, so the keyword must still exist if a test looks inside it later.
    void KeywordCommand(TKeyWord* k) override { keywordCommands.push_back(k); }
    void ShowMainWindow() override { ++mainShown; }
    // Changes this one field and leaves the other word settings as the test set them.
    void SetGlobalDefaultList(const QString& name) override { settings.GlobalDefaultList = name; }
    // Opens nothing and leaves the grid alone. The list's size is the number of requests, its
    // values the tryAgain flags in order.
    void FillDialog(TGrid&, bool tryAgain) override { fillDialogs.push_back(tryAgain); }
    // The stored settings are what the next question gets.
    void SetListUsageSettings(const TListUsageSettings& s, bool saveDefault) override
    {
        // Every call is kept with its saveDefault flag, but the flag has no influence on the
        // answer: listUsage is replaced either way.
        listUsageStored.push_back({s, saveDefault});
        listUsage = s;
    }
    void SetCheckerButtonColor(TColor color) override { checkerColor = color; }
    void ReviewChanged(TGrid&) override { ++reviewUpdates; }
    void ShowReview(TGrid&) override { ++reviews; }
    void SetPositionPanel(const QString& text) override { position = text; }
    void ChangedMarkToggled() override { ++markToggles; }

    bool showNumbers = false;
    bool hiddenMdi = false;
    bool noOrphaning = false;
    QString fillEngineStatus;
    bool rightDownToggle = false;
    TGridInsightOptions insight;
    TGridWordSettings settings;
    // Not owned: the test keeps the lists alive while the grid may ask for them.
    const TWordListNameList* openLists = nullptr;
    // Empty optional by default, which the grid can tell apart from a black list with no words in
    // it.
    std::optional<QStringList> blackList;
    // The list every name stands for; null: no list of that name is open.
    TWordList* namedList = nullptr;
    QStringList fillLists;
    QStringList themeLists;
    QString themeFolder;
    std::optional<TListUsageSettings> listUsage;
    TDefDatClue datClue = TDefDatClue::DcOldest;
    bool newestFirst = false;
    QString noClueTxt;
    TUpperCaseAnswers upper;

    QString direction;
    // Starts with a text of its own so that a call passing an empty string differs from no call at
    // all; the -1 in lockSize does the same for the size.
    QString lockText = QStringLiteral("unset");
    QString lockFont;
    int lockSize = -1;
    int statusUpdates = 0;
    int clueMenuHidden = 0;
    QString status;
    std::vector<QString> hints;
    std::vector<TFillButton> buttons;
    std::vector<TKeyWord*> keywordCommands;
    int mainShown = 0;
    std::vector<bool> fillDialogs;
    std::vector<std::pair<TListUsageSettings, bool>> listUsageStored;
    TColor checkerColor = 0;
    int reviewUpdates = 0;
    int reviews = 0;
    QString position;
    int markToggles = 0;
};

} // namespace qlx::test
