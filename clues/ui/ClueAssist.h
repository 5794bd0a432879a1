#pragma once
// The assistant windows: a base that posts a request to the assistant
// service and reads its reply, and the clue generator that writes clues
// for a puzzle's answers.

#include "clues/ClueGen.h"
#include "platform/BoundedReply.h"

#include <QDialog>
#include <QNetworkReply>
#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace qlx {

class TEditDi;
class TGrid;

// What the windows need of the program: its settings under the product key
// ("Assistant URL", "Assistant key", the generator's choices) and the font
// of database lists.
class IAssistantHost {
public:
    virtual ~IAssistantHost() = default;
    virtual QString Setting(const QString& name) const = 0;
    virtual void SetSetting(const QString& name, const QString& value) = 0;
    virtual QFont ListFont() const;
};

// The message shown, and nothing opened, without a service address.
QString AssistantNotConfiguredText();
// The service's address from the host's setting; empty when there is none.
QString AssistantAddress(const IAssistantHost& host);

class TLLMForm : public QDialog {
    Q_OBJECT
public:
    TLLMForm(IAssistantHost& host, QWidget* parent);
    ~TLLMForm() override;

    // Builds and posts the request; the window is busy until the reply.
    void SendRequest(const QString& UserText, const QString& SystemText, const QString& Task = QString());
    bool Busy() const { return m_reply != nullptr; }
    // Drops the running request without a report; the window is idle.
    void CancelRequest();

    QProgressBar* Activity = nullptr;
    QPushButton* GenerateBut = nullptr;
    // A request that has sent or received nothing for this many
    // milliseconds fails, and so does one still running after
    // RequestDeadline milliseconds.
    int TransferTimeout = 180000;
    int RequestDeadline = 600000;

protected:
    virtual void SetBusy(bool busy);
    virtual void HandleReply(const QString& Content, int64_t RemainingRequests, int64_t RemainingTokens) = 0;
    void done(int r) override;
    void closeEvent(QCloseEvent* e) override;

    IAssistantHost& m_host;

private:
    void RequestCompleted(TBoundedReply* reply);
    void RequestError(const QString& text);
    // A request runs: it is cancelled, and the close comes a moment later.
    bool CancelBeforeClose(int result);

    QPointer<TBoundedReply> m_reply;
    bool m_closing = false;
    bool m_busy = false;
};

class TClueAssistant : public TLLMForm {
    Q_OBJECT
public:
    TClueAssistant(IAssistantHost& host, TGrid* grid, QWidget* parent = nullptr);
    ~TClueAssistant() override;

    // The name the window's placement is stored under.
    virtual QString PlacementName() const { return QStringLiteral("ClueGen"); }

    TGrid* Grid = nullptr;
    bool Generated = false;
    bool Regenerating = false;
    bool RegenExistingClues = false;
    std::vector<TClueGenRow> WordList;

    QTableWidget* ListGrid = nullptr;
    QComboBox* LangBox = nullptr;
    QComboBox* StyleCombo = nullptr;
    QPlainTextEdit* Extra = nullptr;
    QCheckBox* SaveDefault = nullptr;
    QPushButton* UseBut = nullptr;
    QPushButton* RegenBut = nullptr;
    QPushButton* SelBut = nullptr;
    QCheckBox* AlphaCheck = nullptr;
    QLabel* CheckLab = nullptr;
    QLabel* Quota = nullptr;
    QAction* GenOptionsMen = nullptr;

    // Collects the answers (asking whether to take clued ones when none is
    // left); false when the user declined.
    bool CollectWords();
    void FillWordGrid();
    void GenerateClick(bool regenerate);
    void UseButClick();
    void SelButClick();
    void MarkAll(bool checked);
    // Alternative clues for the selected row's answer; the one chosen
    // becomes the row's clue.
    void GenerateOptionsClick();

protected:
    // Builds the window; oneAnswer makes the one-answer form.
    TClueAssistant(IAssistantHost& host, TGrid* grid, QWidget* parent, bool oneAnswer);
    void HandleReply(const QString& Content, int64_t RemainingRequests, int64_t RemainingTokens) override;
    void showEvent(QShowEvent* e) override;
    TClueGenOptions Options() const;
    void CopyChoices(const TClueAssistant& from);
    QHBoxLayout* m_buttons = nullptr;

private:
    void ReadChecks();
    void UpdateAssistButtons();
    bool m_extraEdited = false;
    bool m_started = false;
    bool m_oneAnswer = false;
};

// Five to seven clues for one answer: the clue editor's (Edit set, shown
// beside it, following it from answer to answer) or, modally, ModalWord's.
class TOneClueAssistant : public TClueAssistant {
    Q_OBJECT
public:
    explicit TOneClueAssistant(IAssistantHost& host, QWidget* parent = nullptr);

    QString PlacementName() const override { return QStringLiteral("OneClueGen"); }

    TEditDi* Edit = nullptr;
    QString ModalWord;
    QPushButton* UseButNext = nullptr;
    QAction* UseMen = nullptr;
    QAction* UseNextMen = nullptr;

    // byUser: the Generate button (while a request runs it hides the
    // window); otherwise the editor moved on: a running request is dropped
    // and the new answer asked for a moment later.
    void Generate(bool byUser);
    // The selected suggestion, trimmed.
    QString SelectedClue() const;
    // Uses the selected suggestion; next moves the editor on.
    void UseClick(bool next);
    // Makes a modal window for an answer, with the choices of from.
    static void PrepareModal(TOneClueAssistant& d, const TClueAssistant* from, const QString& answer);
    // The answer asked for.
    QString Answer() const;

protected:
    void HandleReply(const QString& Content, int64_t RemainingRequests, int64_t RemainingTokens) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Move(bool forward);
};

} // namespace qlx
