#include "clues/ui/ClueAssist.h"

#include "base/Language.h"
#include "base/Random.h"
#include "clues/Assistant.h"
#include "grid/Grid.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qlx {

namespace {

constexpr int kMaxExtra = 1024;

} // namespace

QFont IAssistantHost::ListFont() const
{
    return QApplication::font();
}

QString AssistantNotConfiguredText()
{
    return QStringLiteral("El asistente no está configurado (Assistant URL).");
}

QString AssistantAddress(const IAssistantHost& host)
{
    return AssistantEndpoint(host.Setting(QStringLiteral("Assistant URL")));
}

// ---------------------------------------------------------------- TLLMForm

TLLMForm::TLLMForm(IAssistantHost& host, QWidget* parent)
    : QDialog(parent)
    , m_host(host)
{
    Activity = new QProgressBar(this);
    Activity->setObjectName(QStringLiteral("Activity"));
    Activity->setRange(0, 1);
    Activity->setTextVisible(false);
    Activity->setMaximumHeight(8);
    Activity->hide();
    GenerateBut = new QPushButton(QStringLiteral("Generar"), this);
    GenerateBut->setObjectName(QStringLiteral("GenerateBut"));
}

TLLMForm::~TLLMForm()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void TLLMForm::SendRequest(const QString& UserText, const QString& SystemText, const QString& Task)
{
    const QString address = AssistantAddress(m_host);
    if (address.isEmpty()) {
        RequestError(AssistantNotConfiguredText());
        return;
    }
    if (!m_net)
        m_net = new QNetworkAccessManager(this);
    TAssistantRequest r;
    r.UserText = UserText;
    r.SystemText = SystemText;
    r.Task = Task;
    r.Language = LanguageSettings().LanguageCode;
    r.Salt = GlobalRandom().Below(2147483647u);
    r.Key = m_host.Setting(QStringLiteral("Assistant key"));
    QNetworkRequest req{QUrl(address)};
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Quorlex"));
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    QNetworkReply* reply = m_net->post(req, AssistantRequestBody(r));
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { RequestCompleted(reply); });
    SetBusy(true);
}

void TLLMForm::SetBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    Activity->setRange(0, busy ? 0 : 1);
    Activity->setVisible(busy);
    GenerateBut->setText(busy ? QStringLiteral("Cancelar") : QStringLiteral("Generar"));
}

void TLLMForm::RequestCompleted(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    const QByteArray body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError && body.isEmpty()) {
        RequestError(reply->errorString());
        return;
    }
    const TAssistantReply r = ParseAssistantReply(body);
    if (r.IsError) {
        RequestError(r.Text);
        return;
    }
    SetBusy(false);
    HandleReply(r.Text, r.RemainingRequests, r.RemainingTokens);
}

void TLLMForm::RequestError(const QString& text)
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply = nullptr;
        SetBusy(false);
    } else if (Activity->isVisible()) {
        SetBusy(false);
    }
    MsgBox(text, windowTitle(), MB_ICONWARNING);
}

bool TLLMForm::CancelBeforeClose(int result)
{
    if (!m_reply)
        return false;
    // The cancelled request reports nothing; the close comes once it is gone.
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    SetBusy(false);
    QTimer::singleShot(50, this, [this, result] { done(result); });
    return true;
}

void TLLMForm::done(int r)
{
    if (CancelBeforeClose(r))
        return;
    QDialog::done(r);
}

void TLLMForm::closeEvent(QCloseEvent* e)
{
    if (CancelBeforeClose(QDialog::Rejected)) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// ---------------------------------------------------------------- TClueAssistant

TClueAssistant::TClueAssistant(IAssistantHost& host, TGrid* grid, QWidget* parent)
    : TLLMForm(host, parent)
    , Grid(grid)
{
    setObjectName(QStringLiteral("ClueAssistant"));
    setWindowTitle(QStringLiteral("Generador de Pistas"));
    auto* root = new QVBoxLayout(this);

    ListGrid = new QTableWidget(0, 2, this);
    ListGrid->setObjectName(QStringLiteral("ListGrid"));
    ListGrid->setHorizontalHeaderLabels({QStringLiteral("Palabra"), QStringLiteral("Pista")});
    ListGrid->verticalHeader()->hide();
    ListGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    ListGrid->setFont(host.ListFont());
    ListGrid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    root->addWidget(ListGrid, 1);

    auto* form = new QGridLayout;
    LangBox = new QComboBox(this);
    LangBox->setObjectName(QStringLiteral("LangBox"));
    LangBox->setEditable(true);
    LangBox->addItems(ClueGenLanguages());
    StyleCombo = new QComboBox(this);
    StyleCombo->setObjectName(QStringLiteral("StyleCombo"));
    StyleCombo->addItems(ClueGenStyles());
    Extra = new QPlainTextEdit(this);
    Extra->setObjectName(QStringLiteral("Extra"));
    Extra->setMaximumHeight(60);
    SaveDefault = new QCheckBox(QStringLiteral("Guardar por defecto"), this);
    SaveDefault->setObjectName(QStringLiteral("SaveDefault"));
    SaveDefault->hide();
    form->addWidget(new QLabel(QStringLiteral("Idioma de la pista:"), this), 0, 0);
    form->addWidget(LangBox, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Estilo de pista:"), this), 1, 0);
    form->addWidget(StyleCombo, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Instrucciones especiales:"), this), 2, 0);
    form->addWidget(Extra, 2, 1);
    form->addWidget(SaveDefault, 3, 1);
    root->addLayout(form);

    CheckLab = new QLabel(
        QStringLiteral("Siempre revise las pistas generadas por AI, puede haber errores y alucinaciones."), this);
    CheckLab->setObjectName(QStringLiteral("CheckLab"));
    CheckLab->hide();
    root->addWidget(CheckLab);
    root->addWidget(Activity);

    auto* buttons = new QHBoxLayout;
    AlphaCheck = new QCheckBox(QStringLiteral("Orden alfabético"), this);
    AlphaCheck->setObjectName(QStringLiteral("AlphaCheck"));
    AlphaCheck->setChecked(true);
    Quota = new QLabel(this);
    Quota->setObjectName(QStringLiteral("Quota"));
    SelBut = new QPushButton(QStringLiteral("Seleccionar Todo"), this);
    SelBut->setObjectName(QStringLiteral("SelBut"));
    SelBut->setEnabled(false);
    RegenBut = new QPushButton(QStringLiteral("Rehacer sin marcar"), this);
    RegenBut->setObjectName(QStringLiteral("RegenBut"));
    RegenBut->setEnabled(false);
    RegenBut->hide();
    UseBut = new QPushButton(QStringLiteral("Usar pistas"), this);
    UseBut->setObjectName(QStringLiteral("UseBut"));
    UseBut->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("CancelBut"));
    buttons->addWidget(AlphaCheck);
    buttons->addWidget(Quota);
    buttons->addStretch(1);
    buttons->addWidget(SelBut);
    buttons->addWidget(RegenBut);
    buttons->addWidget(GenerateBut);
    buttons->addWidget(UseBut);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    GenerateBut->setDefault(true);

    ListGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* markAll = new QAction(QStringLiteral("Marcar todo"), ListGrid);
    auto* unmarkAll = new QAction(QStringLiteral("Desmarcar todo"), ListGrid);
    auto* closeItem = new QAction(QStringLiteral("Cerrar"), ListGrid);
    ListGrid->addActions({markAll, unmarkAll, closeItem});
    connect(markAll, &QAction::triggered, this, [this] { MarkAll(true); });
    connect(unmarkAll, &QAction::triggered, this, [this] { MarkAll(false); });
    connect(closeItem, &QAction::triggered, this, &QDialog::reject);

    connect(GenerateBut, &QPushButton::clicked, this, [this] { GenerateClick(false); });
    connect(RegenBut, &QPushButton::clicked, this, [this] { GenerateClick(true); });
    connect(UseBut, &QPushButton::clicked, this, &TClueAssistant::UseButClick);
    connect(SelBut, &QPushButton::clicked, this, &TClueAssistant::SelButClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(AlphaCheck, &QCheckBox::toggled, this, [this] {
        if (!Generated && CollectWords())
            FillWordGrid();
    });
    connect(Extra, &QPlainTextEdit::textChanged, this, [this] {
        if (Extra->toPlainText().size() > kMaxExtra) {
            QString t = Extra->toPlainText().left(kMaxExtra);
            Extra->setPlainText(t);
        }
        m_extraEdited = true;
        SaveDefault->show();
    });
    connect(ListGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (Generated && item->column() == 0)
            UpdateAssistButtons();
    });

    const QString style = host.Setting(QStringLiteral("Clue Gen Style"));
    StyleCombo->setCurrentIndex(std::max(0, int(StyleCombo->findText(style))));
    LangBox->setEditText(host.Setting(QStringLiteral("Clue Gen Lang")));
    {
        const QSignalBlocker block(Extra);
        Extra->setPlainText(host.Setting(QStringLiteral("Clue Gen Extra")));
    }
    resize(640, 480);
}

TClueAssistant::~TClueAssistant()
{
    if (Generated) {
        m_host.SetSetting(QStringLiteral("Clue Gen Style"), StyleCombo->currentText().trimmed());
        m_host.SetSetting(QStringLiteral("Clue Gen Lang"), LangBox->currentText().trimmed());
    }
    if (m_extraEdited && SaveDefault->isChecked())
        m_host.SetSetting(QStringLiteral("Clue Gen Extra"), Extra->toPlainText());
}

TClueGenOptions TClueAssistant::Options() const
{
    TClueGenOptions o;
    o.Language = LangBox->currentText();
    o.Style = StyleCombo->currentText();
    o.Extra = Extra->toPlainText();
    o.InterfaceCode = LanguageSettings().LanguageCode;
    o.InterfaceName = LanguageSettings().LanguageName;
    return o;
}

void TClueAssistant::showEvent(QShowEvent* e)
{
    TLLMForm::showEvent(e);
    if (m_started)
        return;
    m_started = true;
    QTimer::singleShot(0, this, [this] {
        if (CollectWords())
            FillWordGrid();
        else
            reject();
    });
}

bool TClueAssistant::CollectWords()
{
    if (!Grid)
        return false;
    WordList = CollectClueGenWords(*Grid, RegenExistingClues);
    if (WordList.empty() && !RegenExistingClues) {
        const int answer = MsgBox(QStringLiteral("No hay palabras sin pistas. ¿Regenerar pistas?"), windowTitle(),
                                  MB_OKCANCEL | MB_ICONQUESTION);
        RegenExistingClues = true;
        WordList = CollectClueGenWords(*Grid, true);
        if (answer != IDOK)
            return false;
    }
    return true;
}

void TClueAssistant::FillWordGrid()
{
    if (AlphaCheck->isChecked())
        std::stable_sort(WordList.begin(), WordList.end(), [](const TClueGenRow& a, const TClueGenRow& b) {
            return a.Answer.compare(b.Answer, Qt::CaseInsensitive) < 0;
        });
    const QSignalBlocker block(ListGrid);
    ListGrid->setRowCount(int(WordList.size()));
    for (int i = 0; i < int(WordList.size()); ++i) {
        const TClueGenRow& r = WordList[size_t(i)];
        auto* answer = new QTableWidgetItem(r.Answer);
        answer->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        answer->setCheckState(r.Checked ? Qt::Checked : Qt::Unchecked);
        ListGrid->setItem(i, 0, answer);
        ListGrid->setItem(i, 1, new QTableWidgetItem(r.Clue));
    }
    ListGrid->resizeRowsToContents();
}

void TClueAssistant::ReadChecks()
{
    for (int i = 0; i < ListGrid->rowCount() && i < int(WordList.size()); ++i) {
        WordList[size_t(i)].Checked = ListGrid->item(i, 0)->checkState() == Qt::Checked;
        WordList[size_t(i)].Clue = ListGrid->item(i, 1)->text();
    }
}

void TClueAssistant::GenerateClick(bool regenerate)
{
    if (Busy()) {
        reject();
        return;
    }
    Regenerating = regenerate;
    ReadChecks();
    QStringList answers;
    if (regenerate) {
        RegenBut->setEnabled(false);
        for (const TClueGenRow& r : WordList)
            if (!r.Checked)
                answers << r.Answer;
    } else {
        if (!CollectWords())
            return;
        FillWordGrid();
        for (const TClueGenRow& r : WordList)
            answers << r.Answer;
        AlphaCheck->hide();
    }
    SendRequest(answers.join(u'\n').trimmed(), ClueGenInstructions(Options(), false));
}

void TClueAssistant::HandleReply(const QString& Content, int RemainingRequests, int64_t RemainingTokens)
{
    if (RemainingRequests != -1) {
        Quota->setText(QStringLiteral("Cuota aproximada restante: %1").arg(RemainingRequests));
        Quota->setToolTip(QStringLiteral("Fichas de generación restantes: %1").arg(RemainingTokens));
    }
    ReadChecks();
    MatchClueReply(WordList, Content, Regenerating);
    const QSignalBlocker block(ListGrid);
    bool anyChecked = false;
    for (int i = 0; i < int(WordList.size()); ++i) {
        const TClueGenRow& r = WordList[size_t(i)];
        ListGrid->item(i, 0)->setText(r.Answer);
        ListGrid->item(i, 0)->setCheckState(r.Checked ? Qt::Checked : Qt::Unchecked);
        ListGrid->item(i, 1)->setText(r.Clue);
        anyChecked = anyChecked || r.Checked;
    }
    SelBut->setEnabled(anyChecked);
    CheckLab->show();
    Generated = true;
    UpdateAssistButtons();
    if (UseBut->isEnabled())
        UseBut->setFocus();
    ListGrid->resizeRowsToContents();
}

void TClueAssistant::UpdateAssistButtons()
{
    bool checked = false, unchecked = false;
    for (int i = 0; i < ListGrid->rowCount(); ++i)
        (ListGrid->item(i, 0)->checkState() == Qt::Checked ? checked : unchecked) = true;
    UseBut->setEnabled(checked);
    RegenBut->setEnabled(unchecked);
    if (unchecked)
        RegenBut->show();
}

void TClueAssistant::MarkAll(bool checked)
{
    for (int i = 0; i < ListGrid->rowCount(); ++i)
        ListGrid->item(i, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    UseBut->setEnabled(checked && ListGrid->rowCount() > 0);
}

void TClueAssistant::SelButClick()
{
    bool anyUnchecked = false;
    for (int i = 0; i < ListGrid->rowCount(); ++i)
        anyUnchecked = anyUnchecked || ListGrid->item(i, 0)->checkState() != Qt::Checked;
    MarkAll(anyUnchecked);
}

void TClueAssistant::UseButClick()
{
    ReadChecks();
    if (Grid)
        UseGeneratedClues(*Grid, WordList);
    accept();
}

} // namespace qlx
