#pragma once
// The assistant windows: a base that posts a request to the assistant
// service and reads its reply, and the clue generator that writes clues
// for a puzzle's answers.

#include "clues/ClueGen.h"

#include <QDialog>
#include <QNetworkReply>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QNetworkAccessManager;

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace qlx {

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

    QProgressBar* Activity = nullptr;
    QPushButton* GenerateBut = nullptr;

protected:
    virtual void SetBusy(bool busy);
    virtual void HandleReply(const QString& Content, int RemainingRequests, int64_t RemainingTokens) = 0;
    void done(int r) override;
    void closeEvent(QCloseEvent* e) override;

    IAssistantHost& m_host;

private:
    void RequestCompleted(QNetworkReply* reply);
    void RequestError(const QString& text);
    // A request runs: it is cancelled, and the close comes a moment later.
    bool CancelBeforeClose(int result);

    QNetworkAccessManager* m_net = nullptr;
    QPointer<QNetworkReply> m_reply;
    bool m_closing = false;
};

class TClueAssistant : public TLLMForm {
    Q_OBJECT
public:
    TClueAssistant(IAssistantHost& host, TGrid* grid, QWidget* parent = nullptr);
    ~TClueAssistant() override;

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

    // Collects the answers (asking whether to take clued ones when none is
    // left); false when the user declined.
    bool CollectWords();
    void FillWordGrid();
    void GenerateClick(bool regenerate);
    void UseButClick();
    void SelButClick();
    void MarkAll(bool checked);

protected:
    void HandleReply(const QString& Content, int RemainingRequests, int64_t RemainingTokens) override;
    void showEvent(QShowEvent* e) override;

private:
    void ReadChecks();
    void UpdateAssistButtons();
    TClueGenOptions Options() const;
    bool m_extraEdited = false;
    bool m_started = false;
};

} // namespace qlx
