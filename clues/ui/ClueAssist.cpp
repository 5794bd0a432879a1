/*
 * Asks an assistant service at a configured address for crossword clues and lets the user choose
 * which to keep. TLLMForm carries one request at a time: SendRequest posts it, RequestCompleted
 * tells success from failure, and the derived window's HandleReply receives the text.
 * TClueAssistant lists a grid's words, matches the reply to them and stores the result;
 * TOneClueAssistant reuses its widgets to offer several clues for one answer, as a modal dialog or
 * beside the clue editor. In TClueAssistant, WordList and the rows of ListGrid run in parallel, so
 * ReadChecks must copy the user's edits back before WordList is used.
 */
#include "clues/ui/ClueAssist.h"

#include "base/Language.h"
#include "base/Random.h"
#include "base/ui/ModalDialogs.h"
#include "base/ui/WindowProcs.h"
#include "clues/Assistant.h"
#include "clues/ui/ClueEdit.h"
#include "grid/Grid.h"
#include "platform/MsgBox.h"
#include "platform/MsgBoxText.h"
#include "platform/NetworkText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStringDecoder>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qlx {

namespace {

// Counted in UTF-16 units, as QString::size() does, so a character outside the basic plane takes
// two.
constexpr int kMaxExtra = 1024;

// The other side as the failure texts name it.
const QString kAssistantSide = QStringLiteral("el asistente");

QString AssistantTooLongText()
{
    return QStringLiteral("La respuesta del asistente es demasiado larga.");
}

QString AssistantUnpacksTooLargeText()
{
    return QStringLiteral("La respuesta comprimida del asistente es demasiado grande al descomprimirla o está dañada.");
}

// Whether the reply's bytes are text: a compressed or binary body is never
// shown. Checked in place: a reply near its limit is not copied for it.
bool IsReplyText(const QByteArray& body)
{
    // The zero byte is valid UTF-8, so the first test alone would let some binary bodies through.
    return QUtf8StringView(body).isValidUtf8() && !body.contains('\0');
}

// Whether the text holds nothing but white space, read a piece at a time.
bool IsBlankText(const QByteArray& body)
{
    constexpr qsizetype kPiece = 64 * 1024;
    // The decoder keeps its state between pieces, so a multi-byte character cut at a piece's end
    // is completed by the next piece instead of being decoded as an error.
    QStringDecoder utf8(QStringDecoder::Utf8);
    for (qsizetype at = 0; at < body.size(); at += kPiece) {
        // A body of 100,000 bytes is read as 65,536 and then 34,464. The scan ends at the first
        // character that is not white space, so an ordinary reply needs only its first piece.
        const QString piece = utf8.decode(QByteArrayView(body).sliced(at, std::min(kPiece, body.size() - at)));
        for (const QChar c : piece)
            if (!c.isSpace())
                return false;
    }
    // An empty body never enters the loop and so counts as blank.
    return true;
}

// As much of a service's text as a message can show, and a little more for
// what cleaning it takes away.
QString ShownPart(const QString& text)
{
    return text.left(kAssistantMaxShown * 4);
}

// What the user is told of a reply that is no answer: the service's own
// error words when it gave them in its own form (an error text, an error
// page, an error member), with the status before an error page; else what
// happened: the status, the time-out, a reply too large to unpack, the
// network's failure, an empty reply or one that cannot be read (shown
// after saying so).
QString AssistantFailureText(const TAssistantReply& r, const QByteArray& body, QNetworkReply::NetworkError error,
                             int status, bool compressed, TSecureFailure secure)
{
    const bool text = IsReplyText(body);
    // Unreadable bytes count as empty, so ownWords cannot be true for them and they never reach
    // the message.
    const bool empty = !text || IsBlankText(body);
    const bool page = body.startsWith("<");
    // A body that is not a JSON object yields an empty object here, so the member test is then
    // simply false and needs no parse check of its own.
    const bool ownWords = r.IsError && !empty
        && (body.startsWith("error") || page
            || QJsonDocument::fromJson(body).object().contains(QLatin1String("error")));
    // Failed transfers and statuses from 300 up are settled first. For an error page with status
    // 503 the user gets the status text and then the page; for a blank body with 503 only the
    // status text; for a network error with a status below 300 the network text.
    if (error != QNetworkReply::NoError || status >= 300) {
        if (ownWords && status >= 400)
            return page ? HttpStatusText(status, kAssistantSide) + QStringLiteral("\n\n") + ShownPart(r.Text)
                        : ShownPart(r.Text);
        // Comes before the status and network texts, so that a compressed reply which could not be
        // unpacked is named as such and not as a general protocol failure.
        if (compressed && (error == QNetworkReply::ProtocolFailure || error == QNetworkReply::UnknownContentError))
            return AssistantUnpacksTooLargeText();
        if (status >= 300)
            return HttpStatusText(status, kAssistantSide);
        if (error != QNetworkReply::NoError)
            return NetworkErrorText(error, kAssistantSide, secure);
    }
    // From here on the transfer itself succeeded with a status below 300; what is wrong lies in
    // the body.
    if (!text)
        return QStringLiteral("La respuesta del asistente no se puede leer (no es texto).");
    if (empty)
        return QStringLiteral("El asistente no envió ninguna respuesta.");
    if (ownWords)
        return ShownPart(r.Text);
    return QStringLiteral("La respuesta del asistente no se puede leer:\n\n") + ShownPart(r.Text);
}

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
    // An empty result means there is no address to use, and SendRequest then reports that the
    // assistant is not configured.
    return AssistantEndpoint(host.Setting(QStringLiteral("Assistant URL")));
}

// ---------------------------------------------------------------- TLLMForm

TLLMForm::TLLMForm(IAssistantHost& host, QWidget* parent)
    : QDialog(parent)
    , m_host(host)
{
    // Both widgets are made here because SetBusy drives them, but they are placed in a layout by
    // the derived constructor.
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
    // Cut off first: the dropped request's end reports nothing.
    delete m_reply.data();
    // A window freed while busy gives the hourglass back.
    if (m_busy)
        QApplication::restoreOverrideCursor();
}

// Starts one request and returns at once; the outcome arrives later through RequestCompleted. The
// early failures report through RequestError and leave the form idle. Callers check Busy() first,
// because m_reply follows a single reply.
void TLLMForm::SendRequest(const QString& UserText, const QString& SystemText, const QString& Task)
{
    const QString address = AssistantAddress(m_host);
    if (address.isEmpty()) {
        RequestError(AssistantNotConfiguredText());
        return;
    }
    TAssistantRequest r;
    r.UserText = UserText;
    r.SystemText = SystemText;
    r.Task = Task;
    r.Language = LanguageSettings().LanguageCode;
    r.Salt = GlobalRandom().Below(2147483647u);
    r.Key = m_host.Setting(QStringLiteral("Assistant key"));
    const QByteArray body = AssistantRequestBody(r);
    // The limit applies to the encoded bytes and not to the characters typed, so accented letters
    // count for more than one.
    if (body.size() > kAssistantMaxBody) {
        RequestError(QStringLiteral("La solicitud es demasiado larga para el asistente."));
        return;
    }
    TBoundedRequest request;
    request.Url = QUrl(address);
    request.Post = true;
    request.Body = body;
    request.ContentType = "application/json";
    request.UserAgent = "Quorlex";
    // The key's check value goes nowhere but the service's own origin.
    request.MaxRedirects = 10;
    // The reply is read as it comes and cut at its limit (a compressed one
    // as it is unpacked), its idle spells and its whole time bounded.
    TReplyLimits limits;
    limits.MaxBytes = kAssistantMaxReply;
    limits.IdleMs = TransferTimeout;
    limits.DeadlineMs = RequestDeadline;
    auto* reply = new TBoundedReply(request, limits, this);
    m_reply = reply;
    // The lambda carries the reply that ended, so RequestCompleted can tell it from the current
    // one.
    connect(reply, &TBoundedReply::Ended, this, [this, reply] { RequestCompleted(reply); });
    SetBusy(true);
}

void TLLMForm::SetBusy(bool busy)
{
    // One hourglass per busy spell, however often it is said.
    if (busy == m_busy)
        return;
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. The test above
    // keeps them paired even when RequestError and CancelRequest both end the same busy spell.
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    // A range of 0 to 0 makes the bar show endless movement, as the progress is unknown; 0 to 1
    // puts it back to rest.
    Activity->setRange(0, busy ? 0 : 1);
    Activity->setVisible(busy);
    GenerateBut->setText(busy ? QStringLiteral("Cancelar") : QStringLiteral("Generar"));
}

void TLLMForm::RequestCompleted(TBoundedReply* reply)
{
    // Deletion is put off because this runs inside the reply's own signal. A reply that is no
    // longer the current one is still freed, but otherwise ignored.
    reply->deleteLater();
    if (reply != m_reply)
        return;
    // Cleared before anything is reported: RequestError cancels whatever m_reply holds, which
    // would delete this reply while its signal is still running.
    m_reply = nullptr;
    const bool compressed = reply->Compressed();
    // Tested before the error and the status, so that a reply cut at the limit is reported by its
    // length and not by whatever else it carries.
    if (reply->End() == TBoundedReply::TooLong) {
        // A compressed reply past the limit is one that unpacks too large.
        RequestError(compressed ? AssistantUnpacksTooLargeText() : AssistantTooLongText());
        return;
    }
    const QNetworkReply::NetworkError error = reply->Error();
    const int status = reply->Status();
    const QByteArray body = reply->Body();
    const TAssistantReply r = ParseAssistantReply(body);
    // A reply can fail with a good status too, when the parser recognises its body as an error.
    if (error != QNetworkReply::NoError || status >= 300 || r.IsError) {
        RequestError(AssistantFailureText(r, body, error, status, compressed, reply->SecureFailure()));
        return;
    }
    // The form goes idle first, so HandleReply can enable buttons and move the focus on a window
    // that is no longer busy.
    SetBusy(false);
    HandleReply(r.Text, r.RemainingRequests, r.RemainingTokens);
}

void TLLMForm::RequestError(const QString& text)
{
    // The message box below runs its own event loop, in which a request still under way could end;
    // it is dropped beforehand.
    if (m_reply)
        CancelRequest();
    SetBusy(false);
    // The service's words are shown as they stand, as plain text without
    // controls or direction marks, and not too many of them.
    const QString plain = PlainServiceLines(ShownPart(text));
    MsgBoxRequest box;
    // The text is cut twice: roughly before cleaning, then exactly after it. With a limit of 100,
    // at most 400 characters would be cleaned, and at most 100 shown, followed by an ellipsis if
    // more were left.
    box.text = plain.size() > kAssistantMaxShown ? plain.left(kAssistantMaxShown) + QStringLiteral("…") : plain;
    box.caption = windowTitle();
    box.flags = MB_ICONWARNING | MB_PLAINTEXT;
    box.owner = this;
    MsgBoxAsk(box);
}

void TLLMForm::CancelRequest()
{
    if (!m_reply)
        return;
    // Dropped whole, so that the cancellation itself reports nothing.
    delete m_reply.data();
    // Deleting the reply has already cleared m_reply, so a close that follows finds nothing left
    // to cancel.
    SetBusy(false);
}

// Returns true when the close has to wait. The timer calls done() again with the same result after
// 50 ms; with the request gone, that call goes through. The window is the timer's context, so
// nothing fires if it is destroyed meanwhile.
bool TLLMForm::CancelBeforeClose(int result)
{
    if (!m_reply)
        return false;
    // The close comes once the cancelled request is gone.
    CancelRequest();
    QTimer::singleShot(50, this, [this, result] { done(result); });
    return true;
}

// accept() and reject() both end here, so either one cancels a running request before the dialog
// closes.
void TLLMForm::done(int r)
{
    if (CancelBeforeClose(r))
        return;
    QDialog::done(r);
}

void TLLMForm::closeEvent(QCloseEvent* e)
{
    // Closing from the title bar arrives here. Ignoring the event keeps the window up until the
    // timer in CancelBeforeClose finishes the close.
    if (CancelBeforeClose(QDialog::Rejected)) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// ---------------------------------------------------------------- TClueAssistant

TClueAssistant::TClueAssistant(IAssistantHost& host, TGrid* grid, QWidget* parent)
    : TClueAssistant(host, grid, parent, false)
{
}

// Builds the widgets both windows share. With oneAnswer the list has one column, GenOptionsMen is
// not made, and the Generate and Use buttons stay unconnected, because TOneClueAssistant connects
// them to its own methods.
TClueAssistant::TClueAssistant(IAssistantHost& host, TGrid* grid, QWidget* parent, bool oneAnswer)
    : TLLMForm(host, parent)
    , Grid(grid)
    , m_oneAnswer(oneAnswer)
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
    // A double-click asks for alternatives (uses one, in the one-answer
    // window); F2 edits.
    ListGrid->setEditTriggers(QAbstractItemView::EditKeyPressed);
    ListGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListGrid->setSelectionMode(QAbstractItemView::SingleSelection);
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

    // Kept in a member so that the derived window can insert its extra button into this row.
    auto* buttons = m_buttons = new QHBoxLayout;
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
    if (oneAnswer) {
        // One column of suggestions; the derived window adds its commands.
        ListGrid->setColumnCount(1);
        ListGrid->horizontalHeader()->hide();
        ListGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        ListGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        UseBut->setText(QStringLiteral("Usar Pista"));
        for (QWidget* w :
             {static_cast<QWidget*>(SelBut), static_cast<QWidget*>(RegenBut), static_cast<QWidget*>(AlphaCheck)})
            w->hide();
        resize(480, 360);
    } else {
        GenOptionsMen = new QAction(QStringLiteral("Generar opciones de pistas..."), ListGrid);
        GenOptionsMen->setObjectName(QStringLiteral("GenOptionsMen"));
        GenOptionsMen->setEnabled(false);
        auto* markAll = new QAction(QStringLiteral("Marcar todo"), ListGrid);
        auto* unmarkAll = new QAction(QStringLiteral("Desmarcar todo"), ListGrid);
        auto* closeItem = new QAction(QStringLiteral("Cerrar"), ListGrid);
        ListGrid->addActions({GenOptionsMen, markAll, unmarkAll, closeItem});
        connect(GenOptionsMen, &QAction::triggered, this, &TClueAssistant::GenerateOptionsClick);
        connect(markAll, &QAction::triggered, this, [this] { MarkAll(true); });
        connect(unmarkAll, &QAction::triggered, this, [this] { MarkAll(false); });
        connect(closeItem, &QAction::triggered, this, &QDialog::reject);
        connect(ListGrid, &QTableWidget::cellDoubleClicked, this, [this] { GenerateOptionsClick(); });
        connect(ListGrid, &QTableWidget::itemSelectionChanged, this,
                [this] { GenOptionsMen->setEnabled(Generated && ListGrid->currentRow() >= 0); });
        connect(GenerateBut, &QPushButton::clicked, this, [this] { GenerateClick(false); });
        connect(UseBut, &QPushButton::clicked, this, &TClueAssistant::UseButClick);
    }
    connect(RegenBut, &QPushButton::clicked, this, [this] { GenerateClick(true); });
    connect(SelBut, &QPushButton::clicked, this, &TClueAssistant::SelButClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Sorting works on WordList itself, so unticking the box needs the words collected again to
    // get their first order back. Once clues have been generated the box does nothing here, as
    // collecting again would discard them.
    connect(AlphaCheck, &QCheckBox::toggled, this, [this] {
        if (!Generated && CollectWords())
            FillWordGrid();
    });
    // Cutting the text fires this signal again from within. After a paste that makes 1030
    // characters, the text is cut to 1024; the inner call finds 1024 within the limit and does not
    // cut again.
    connect(Extra, &QPlainTextEdit::textChanged, this, [this] {
        if (Extra->toPlainText().size() > kMaxExtra) {
            QString t = Extra->toPlainText().left(kMaxExtra);
            Extra->setPlainText(t);
        }
        m_extraEdited = true;
        SaveDefault->show();
    });
    // Only the user's ticks matter here, and only after a reply. Code that fills the list blocks
    // the signal and updates the buttons itself.
    connect(ListGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (Generated && !m_oneAnswer && item->column() == 0)
            UpdateAssistButtons();
    });

    const QString style = host.Setting(QStringLiteral("Clue Gen Style"));
    // findText gives -1 for a style that is not in the list, such as one never saved; the maximum
    // turns that into 0, the first style.
    StyleCombo->setCurrentIndex(std::max(0, int(StyleCombo->findText(style))));
    LangBox->setEditText(host.Setting(QStringLiteral("Clue Gen Lang")));
    {
        // Loading the saved text must not count as an edit, which would show SaveDefault and set
        // m_extraEdited.
        const QSignalBlocker block(Extra);
        Extra->setPlainText(host.Setting(QStringLiteral("Clue Gen Extra")));
    }
    if (!oneAnswer)
        resize(640, 480);
}

TClueAssistant::~TClueAssistant()
{
    // The derived part is already gone when this destructor runs, so m_oneAnswer tells which
    // window's size is stored. A window that was never shown stores none.
    if (m_started)
        SaveSize(this, m_oneAnswer ? QStringLiteral("OneClueGen") : QStringLiteral("ClueGen"));
    // Style and language are remembered only once a reply has been handled; the special
    // instructions only when they were edited and the box for keeping them is ticked.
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

void TClueAssistant::CopyChoices(const TClueAssistant& from)
{
    // The index can be copied because both windows fill this box from the same ClueGenStyles list.
    // The blocker below keeps the copied instructions from counting as an edit.
    StyleCombo->setCurrentIndex(from.StyleCombo->currentIndex());
    LangBox->setEditText(from.LangBox->currentText());
    const QSignalBlocker block(Extra);
    Extra->setPlainText(from.Extra->toPlainText());
}

void TClueAssistant::showEvent(QShowEvent* e)
{
    TLLMForm::showEvent(e);
    if (m_started)
        return;
    // Everything below belongs to the first showing; a window that is hidden and shown again keeps
    // its size and its words.
    m_started = true;
    // Without a stored size, a window narrower than half the screen is enlarged: 640 by 480 on a
    // screen 1920 wide becomes 840 by 530.
    if (!GetSize(this, PlacementName()) && !m_oneAnswer) {
        if (const QScreen* screen = this->screen(); screen && width() < screen->availableGeometry().width() / 2) {
            resize(width() + 200, height() + 50);
            FitFormToMonitor(this);
        }
    }
    if (m_oneAnswer)
        return;
    // Waits for the event loop, because CollectWords may open a question and reject() would
    // otherwise close the window in the middle of being shown.
    QTimer::singleShot(0, this, [this] {
        if (CollectWords())
            FillWordGrid();
        else
            reject();
    });
}

// Fills WordList from the grid, first with the words that lack clues. False means that there is no
// grid or that the user declined to regenerate existing clues; callers then must not use the list.
bool TClueAssistant::CollectWords()
{
    if (!Grid)
        return false;
    WordList = CollectClueGenWords(*Grid, RegenExistingClues);
    if (WordList.empty() && !RegenExistingClues) {
        const int answer = MsgBox(QStringLiteral("No hay palabras sin pistas. ¿Regenerar pistas?"), windowTitle(),
                                  MB_OKCANCEL | MB_ICONQUESTION);
        // Stays set, so later calls take in the words that already have clues and do not ask
        // again.
        RegenExistingClues = true;
        WordList = CollectClueGenWords(*Grid, true);
        if (answer != IDOK)
            return false;
    }
    return true;
}

void TClueAssistant::FillWordGrid()
{
    // Must happen before the rows are made, since row i has to match WordList[i]. The stable sort
    // keeps answers that differ only in case in their collected order.
    if (AlphaCheck->isChecked())
        std::stable_sort(WordList.begin(), WordList.end(), [](const TClueGenRow& a, const TClueGenRow& b) {
            return a.Answer.compare(b.Answer, Qt::CaseInsensitive) < 0;
        });
    const QSignalBlocker block(ListGrid);
    ListGrid->setRowCount(int(WordList.size()));
    for (int i = 0; i < int(WordList.size()); ++i) {
        const TClueGenRow& r = WordList[size_t(i)];
        auto* answer = new QTableWidgetItem(r.Answer);
        // Leaving out the editable flag keeps F2 from changing the answer. The clue item keeps its
        // default flags, which allow editing.
        answer->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        answer->setCheckState(r.Checked ? Qt::Checked : Qt::Unchecked);
        ListGrid->setItem(i, 0, answer);
        ListGrid->setItem(i, 1, new QTableWidgetItem(r.Clue));
    }
    ListGrid->resizeRowsToContents();
}

// Copies ticks and edited clues from the list back into WordList. The loop stops at the shorter of
// the two, so it is harmless before the list has been filled.
void TClueAssistant::ReadChecks()
{
    for (int i = 0; i < ListGrid->rowCount() && i < int(WordList.size()); ++i) {
        WordList[size_t(i)].Checked = ListGrid->item(i, 0)->checkState() == Qt::Checked;
        WordList[size_t(i)].Clue = ListGrid->item(i, 1)->text();
    }
}

void TClueAssistant::GenerateClick(bool regenerate)
{
    // While a request runs this button reads "Cancelar". reject() goes through done(), which
    // cancels the request and then closes the window.
    if (Busy()) {
        reject();
        return;
    }
    Regenerating = regenerate;
    ReadChecks();
    QStringList answers;
    if (regenerate) {
        RegenBut->setEnabled(false);
        // Ticked rows are kept and not sent: with 22 of 30 words ticked, the other 8 are asked for
        // again.
        for (const TClueGenRow& r : WordList)
            if (!r.Checked)
                answers << r.Answer;
    } else {
        if (!CollectWords())
            return;
        // A full run starts from freshly collected words, so earlier ticks and edits are dropped.
        // Filling the list before the answers are gathered also sorts WordList, so they are sent
        // in the order shown.
        FillWordGrid();
        for (const TClueGenRow& r : WordList)
            answers << r.Answer;
        // Although hidden, the box keeps its state and still decides the order the next time
        // FillWordGrid runs.
        AlphaCheck->hide();
    }
    SendRequest(answers.join(u'\n').trimmed(), ClueGenInstructions(Options(), false));
}

void TClueAssistant::HandleReply(const QString& Content, int64_t RemainingRequests, int64_t RemainingTokens)
{
    // A count of -1 means that the reply gave no quota, and the label keeps its last text.
    if (RemainingRequests != -1) {
        Quota->setText(QStringLiteral("Cuota aproximada restante: %1").arg(RemainingRequests));
        Quota->setToolTip(QStringLiteral("Fichas de generación restantes: %1").arg(RemainingTokens));
    }
    // Clues and ticks can change while the request is running. Reading them first keeps those
    // changes from being overwritten with older values when the rows are written back below.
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
    // From now on a double-click may ask for alternatives, the alphabetical box no longer refills
    // the list, and the destructor saves style and language.
    Generated = true;
    GenOptionsMen->setEnabled(ListGrid->currentRow() >= 0);
    // Needed explicitly, because the blocked signals kept the item handler from running for the
    // ticks just set.
    UpdateAssistButtons();
    if (UseBut->isEnabled())
        UseBut->setFocus();
    ListGrid->resizeRowsToContents();
}

void TClueAssistant::UpdateAssistButtons()
{
    bool checked = false, unchecked = false;
    // The conditional picks which flag to raise: two ticked rows and one unticked raise both, so
    // both buttons are enabled. With no rows neither is raised and both are disabled.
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
    // The item handler ignores ticks made before the first reply, so the button is set here as
    // well; an empty list leaves it disabled.
    UseBut->setEnabled(checked && ListGrid->rowCount() > 0);
}

void TClueAssistant::SelButClick()
{
    bool anyUnchecked = false;
    for (int i = 0; i < ListGrid->rowCount(); ++i)
        anyUnchecked = anyUnchecked || ListGrid->item(i, 0)->checkState() != Qt::Checked;
    // One unticked row is enough to tick them all; only when every row is already ticked does the
    // click clear them.
    MarkAll(anyUnchecked);
}

void TClueAssistant::UseButClick()
{
    // Picks up the last ticks and typed clues, since UseGeneratedClues works from WordList and not
    // from the list on screen.
    ReadChecks();
    if (Grid)
        UseGeneratedClues(*Grid, WordList);
    accept();
}

void TClueAssistant::GenerateOptionsClick()
{
    const int row = ListGrid->currentRow();
    // A double-click arrives here whether or not clues have been generated, so the test cannot be
    // left to the menu item's enabled state.
    if (!Generated || row < 0 || row >= ListGrid->rowCount())
        return;
    const QString answer = ListGrid->item(row, 0)->text().trimmed();
    TOneClueAssistant d(m_host, this);
    TOneClueAssistant::PrepareModal(d, this, answer);
    if (ExecModal(d) != QDialog::Accepted)
        return;
    const QString clue = d.SelectedClue();
    if (clue.isEmpty())
        return;
    ListGrid->item(row, 1)->setText(clue);
    // Choosing an alternative counts as approving the row, so "Rehacer sin marcar" will leave it
    // alone.
    ListGrid->item(row, 0)->setCheckState(Qt::Checked);
    ReadChecks();
    UpdateAssistButtons();
    ListGrid->resizeRowsToContents();
}

// ---------------------------------------------------------------- TOneClueAssistant

TOneClueAssistant::TOneClueAssistant(IAssistantHost& host, QWidget* parent)
    : TClueAssistant(host, nullptr, parent, true)
{
    setObjectName(QStringLiteral("OneClueAssistant"));
    UseButNext = new QPushButton(QStringLiteral("Usar y siguiente"), this);
    UseButNext->setObjectName(QStringLiteral("UseButNext"));
    UseButNext->setEnabled(false);
    // Placed directly after UseBut in the row that the base constructor built.
    m_buttons->insertWidget(m_buttons->indexOf(UseBut) + 1, UseButNext);
    UseMen = new QAction(QStringLiteral("Usar Pista"), ListGrid);
    UseMen->setObjectName(QStringLiteral("UseMen"));
    UseNextMen = new QAction(QStringLiteral("Usar pista y siguiente palabra"), ListGrid);
    UseNextMen->setObjectName(QStringLiteral("UseNextMen"));
    UseNextMen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    UseNextMen->setShortcutContext(Qt::WindowShortcut);
    auto* closeItem = new QAction(QStringLiteral("Cerrar"), ListGrid);
    ListGrid->addActions({UseMen, UseNextMen, closeItem});
    addAction(UseNextMen);
    UseMen->setEnabled(false);
    UseNextMen->setEnabled(false);
    connect(GenerateBut, &QPushButton::clicked, this, [this] { Generate(true); });
    connect(UseBut, &QPushButton::clicked, this, [this] { UseClick(false); });
    connect(UseButNext, &QPushButton::clicked, this, [this] { UseClick(true); });
    connect(UseMen, &QAction::triggered, this, [this] { UseClick(false); });
    // The shortcut follows the button's visibility, so it does nothing where there is no next word
    // to go to.
    connect(UseNextMen, &QAction::triggered, this, [this] {
        if (UseButNext->isVisible())
            UseClick(true);
    });
    connect(closeItem, &QAction::triggered, this, &QDialog::reject);
    connect(ListGrid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (UseBut->isEnabled())
            UseClick(false);
    });
}

void TOneClueAssistant::PrepareModal(TOneClueAssistant& d, const TClueAssistant* from, const QString& answer)
{
    if (from)
        d.CopyChoices(*from);
    // With no editor attached, Answer() falls back to this word.
    d.ModalWord = answer;
    d.setWindowTitle(d.windowTitle() + QStringLiteral(" - ") + answer);
    d.UseButNext->hide();
    d.UseNextMen->setVisible(false);
    // It asks at once, once it is on screen.
    QTimer::singleShot(0, &d, [p = QPointer<TOneClueAssistant>(&d)] {
        if (p)
            p->Generate(false);
    });
}

QString TOneClueAssistant::Answer() const
{
    // The editor's word is read anew on each call, so a request concerns the word the editor shows
    // at that moment.
    return Edit ? Edit->TheLight->text().trimmed() : ModalWord.trimmed();
}

void TOneClueAssistant::Generate(bool byUser)
{
    // A click while busy means cancel: beside the editor the window is only hidden and can be
    // shown again, while a modal one is closed.
    if (Busy()) {
        if (byUser) {
            CancelRequest();
            if (Edit)
                hide();
            else
                reject();
            return;
        }
        // The editor moved on: the old request goes, the new answer is asked
        // for once the cancellation is through.
        CancelRequest();
        // The repeated call reads Answer() again, so it asks for the word shown by then and not
        // the one that was current when the move began.
        QTimer::singleShot(50, this, [this] { Generate(false); });
        return;
    }
    const QString answer = Answer();
    if (answer.isEmpty())
        return;
    // A single answer goes out in quotes, and the true argument asks for the instructions for one
    // word instead of a list.
    SendRequest(QLatin1Char('"') + answer + QLatin1Char('"'), ClueGenInstructions(Options(), true));
}

void TOneClueAssistant::HandleReply(const QString& Content, int64_t RemainingRequests, int64_t RemainingTokens)
{
    if (RemainingRequests != -1) {
        Quota->setText(QStringLiteral("Cuota aproximada restante: %1").arg(RemainingRequests));
        Quota->setToolTip(QStringLiteral("Fichas de generación restantes: %1").arg(RemainingTokens));
    }
    QString content = Content;
    // Trailing white space would otherwise become empty rows: "a\r\nb\r\n" turns into "a\nb" and
    // gives two rows.
    content.remove(QLatin1Char('\r'));
    while (!content.isEmpty() && content.back().isSpace())
        content.chop(1);
    // Splitting an empty string gives one empty entry, so that case is handled apart to leave the
    // list with no rows. A blank line between clues does stay as an empty row; choosing it changes
    // no clue.
    const QStringList lines = content.isEmpty() ? QStringList() : content.split(QLatin1Char('\n'));
    ListGrid->setRowCount(int(lines.size()));
    for (int i = 0; i < int(lines.size()); ++i)
        ListGrid->setItem(i, 0, new QTableWidgetItem(PlainServiceText(lines[i]).trimmed()));
    ListGrid->resizeRowsToContents();
    Generated = true;
    CheckLab->show();
    const bool any = !lines.isEmpty();
    UseBut->setEnabled(any);
    UseButNext->setEnabled(any);
    UseMen->setEnabled(any);
    UseNextMen->setEnabled(any);
    if (any) {
        // Selecting the first row gives SelectedClue something to return at once. The default
        // button moves from Generate to Use below.
        ListGrid->setCurrentCell(0, 0);
        ListGrid->setFocus();
        UseBut->setDefault(true);
    }
}

QString TOneClueAssistant::SelectedClue() const
{
    const int row = ListGrid->currentRow();
    // Gives an empty text when no row is current or the cell was never filled; both users of the
    // result treat that as nothing chosen.
    if (row < 0 || !ListGrid->item(row, 0))
        return {};
    return ListGrid->item(row, 0)->text().trimmed();
}

void TOneClueAssistant::UseClick(bool next)
{
    // Menu items, buttons and the double-click all end here, so the check for available
    // suggestions is made once more.
    if (!UseBut->isEnabled())
        return;
    // In the modal case accepting is enough: GenerateOptionsClick reads SelectedClue after the
    // dialog returns.
    if (!Edit) {
        accept();
        return;
    }
    const QString clue = SelectedClue();
    if (clue.isEmpty())
        return;
    Edit->AssistantUse(clue, next);
    // When going on to the next word this window stays in front, ready for the next suggestions;
    // otherwise the editor comes forward with the clue.
    if (!next) {
        Edit->raise();
        Edit->activateWindow();
    }
}

void TOneClueAssistant::Move(bool forward)
{
    if (Edit)
        Edit->AssistantMove(forward);
}

void TOneClueAssistant::showEvent(QShowEvent* e)
{
    TClueAssistant::showEvent(e);
    if (!Edit)
        return;
    // Beside the editor when it fits on the screen to its right.
    const QRect editor = FrameGeometry(Edit);
    const QScreen* screen = Edit->screen();
    // The laid-out width, which may exceed the first size.
    const int w = std::max(width(), minimumSizeHint().width());
    // With the editor's right edge at 900 and a width of 480, the window needs room up to 1384; on
    // a screen 1920 wide it fits and is placed at x = 904. Where it does not fit, it stays where
    // it was.
    if (screen && editor.right() + 4 + w <= screen->availableGeometry().right()) {
        move(editor.right() + 4, editor.top());
        FitFormToMonitor(this);
    }
}

void TOneClueAssistant::keyPressEvent(QKeyEvent* e)
{
    if (Edit) {
        // Compares the whole modifier set, so Alt with an arrow moves between words but Ctrl+Alt
        // with an arrow does not. Keys not used here go on to the dialog's own handling.
        const bool alt = e->modifiers() == Qt::AltModifier;
        if ((alt && e->key() == Qt::Key_Right) || e->key() == Qt::Key_Forward) {
            Move(true);
            return;
        }
        if ((alt && e->key() == Qt::Key_Left) || e->key() == Qt::Key_Back) {
            Move(false);
            return;
        }
    }
    TClueAssistant::keyPressEvent(e);
}

} // namespace qlx
