#include "clues/ui/ReviewDi.h"

#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "base/OSProcs.h"
#include "base/ui/FindDialog.h"
#include "base/ui/ModalDialogs.h"
#include "clues/ClueTags.h"
#include "clues/ReviewRows.h"
#include "clues/ui/ClueEdit.h"
#include "clues/ui/ReviewOptionsDi.h"
#include "clues/ui/SpellDi.h"
#include "clues/ui/TagForm.h"
#include "grid/Clue.h"
#include "grid/ClueRichEdit.h"
#include "grid/Grid.h"
#include "grid/Squares.h"
#include "platform/Canvas.h"
#include "platform/MsgBox.h"
#include "wordlists/WordList.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace qlx {

namespace {

TReviewDi* g_reviewWindow = nullptr;

const QString kEditCaption = QStringLiteral("Editar Pista");
const QString kIncomplete = QStringLiteral("Sólo puede editar pistas para palabras completas");

double ReviewScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}

// A clue's text holds a line or paragraph break.
int ReviewBreakPos(const QString& text)
{
    for (int i = 0; i < text.size(); ++i)
        if (text[i] == u'\n' || text[i] == u'\r' || text[i] == QChar(0x2028) || text[i] == QChar(0x2029))
            return i;
    return -1;
}

// Only web addresses leave the program from a citation.
bool ReviewWebAddress(const QString& url)
{
    const QUrl u(url.trimmed());
    const QString scheme = u.scheme().toLower();
    if (scheme.isEmpty())
        return !url.trimmed().startsWith(u'/') && !url.contains(u'\\');
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A row edit as the spelling check sees it.
class TSpellRow : public ISpellText {
public:
    explicit TSpellRow(TReviewEdit& edit)
        : m_edit(edit)
    {
    }
    QString Text() const override { return m_edit.Text(); }
    void Select(int start, int length) override
    {
        m_edit.setFocus();
        m_edit.SetSelection(start, start + length);
        m_edit.ensureCursorVisible();
    }
    void Replace(int start, int length, const QString& with) override
    {
        QTextCursor c(m_edit.document());
        c.setPosition(start);
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        c.insertText(with);
        m_edit.document()->setModified(true);
    }

private:
    TReviewEdit& m_edit;
};

class TSpellAsker : public ISpellDecider {
public:
    explicit TSpellAsker(TSpellDi& dialog)
        : m_dialog(dialog)
    {
    }
    TSpellAnswer Decide(const QString& word, bool canAdd, QString& replacement) override
    {
        return m_dialog.Ask(word, canAdd, replacement);
    }

private:
    TSpellDi& m_dialog;
};

} // namespace

TReviewDi* ReviewWindow()
{
    return g_reviewWindow;
}

void SetReviewWindow(TReviewDi* window)
{
    g_reviewWindow = window;
}

// ---------------------------------------------------------------- row controls

TReviewEdit::TReviewEdit(TReviewDi* owner, QWidget* parent, int x, int y, int w, int h)
    : TQXRichEdit(parent)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("ReviewEdit"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setAcceptRichText(true);
    WantReturns = false;
    document()->setDocumentMargin(0);
    setGeometry(x, y, w, h);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF& size) { m_owner->RowHeightRequest(this, int(std::ceil(size.height()))); });
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (hasFocus())
            m_owner->RowEntered(nullptr);
    });
}

void TReviewEdit::keyPressEvent(QKeyEvent* event)
{
    if (m_owner->RowKey(this, event))
        return;
    TQXRichEdit::keyPressEvent(event);
}

void TReviewEdit::focusInEvent(QFocusEvent* event)
{
    TQXRichEdit::focusInEvent(event);
    m_owner->RowEntered(this);
}

void TReviewEdit::focusOutEvent(QFocusEvent* event)
{
    TQXRichEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        m_owner->RowLeft(this);
}

void TReviewEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    m_owner->EditClueRow(this);
}

void TReviewEdit::contextMenuEvent(QContextMenuEvent* event)
{
    m_owner->ShowRowMenu(this, event->globalPos());
}

void TNumLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    if (!URL.isEmpty() && ReviewWebAddress(URL))
        OpenURL(URL.trimmed(), true);
}

TSolLabel::TSolLabel(TReviewDi* owner, QWidget* parent)
    : QLabel(parent)
    , m_owner(owner)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TSolLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    m_owner->AnswerClicked(this);
}

void TSolLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    if (Edit)
        m_owner->EditClueRow(Edit);
}

void TTagLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    if (Edit)
        m_owner->EditTags(Edit);
}

TCiteEdit::TCiteEdit(TReviewDi* owner, QWidget* parent)
    : QLineEdit(parent)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("CiteEdit"));
    setFrame(false);
}

void TCiteEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    m_owner->RowEntered(this);
}

void TCiteEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        m_owner->RowLeft(this);
}

void TCiteEdit::keyPressEvent(QKeyEvent* event)
{
    if (m_owner->RowKey(this, event))
        return;
    QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- the window

TReviewDi::TReviewDi(QWidget* parent, IReviewHost* host)
    : QDialog(parent)
    , m_host(host ? host : &m_noHost)
{
    setObjectName(QStringLiteral("ReviewDi"));
    setWindowTitle(QStringLiteral("Examinar/editar pistas"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("ToolBar"));
    auto button = [this](const char* name, const QString& text, bool checkable, auto fn) {
        QAction* a = m_bar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    BoldBut = button("BoldBut", QStringLiteral("Negrita"), true, [this](bool on) { SetStyle(0, on); });
    ItalicBut = button("ItalicBut", QStringLiteral("Cursiva"), true, [this](bool on) { SetStyle(1, on); });
    UnderBut = button("UnderBut", QStringLiteral("Subrayar"), true, [this](bool on) { SetStyle(2, on); });
    EditBut = button("EditBut", QStringLiteral("Mostrar editor de pistas"), false,
                     [this] { EditClueRow(EditOf(CurrentRow())); });
    if (m_host->CanSpell())
        SpellBut
            = button("SpellBut", QStringLiteral("Revisión ortográfica de pistas"), false, [this] { SpellButClick(); });
    LinkBut = button("LinkBut", QStringLiteral("Vincular Pistas"), false, [this] { LinkClick(); });
    PropBut = button("PropBut", QStringLiteral("Prop. De La Pista"), false, [this] { ClueProps(); });
    FindBut = button("FindBut", QStringLiteral("Buscar en pistas (Ctrl+F)"), false, [this] { FindClick(); });
    OptionsBut = button("OptionsBut", QStringLiteral("Revisar opciones"), false, [this] { OptionsClick(); });
    layout->addWidget(m_bar);

    m_scroller = new QScrollArea(this);
    m_scroller->setObjectName(QStringLiteral("Scroller"));
    m_scroller->setWidgetResizable(false);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller->viewport()->installEventFilter(this);
    m_rows = new QWidget;
    m_rows->setObjectName(QStringLiteral("Rows"));
    m_rows->setAutoFillBackground(true);
    m_scroller->setWidget(m_rows);
    layout->addWidget(m_scroller, 1);
    m_acrossLab = new QLabel(m_rows);
    m_acrossLab->setObjectName(QStringLiteral("AcrossLab"));
    m_acrossLab->setTextFormat(Qt::PlainText);
    m_downLab = new QLabel(m_rows);
    m_downLab->setObjectName(QStringLiteral("DownLab"));
    m_downLab->setTextFormat(Qt::PlainText);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("UpdateTimer"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(300);
    connect(m_timer, &QTimer::timeout, this, [this] { SetGrid(TheGrid); });
    resize(640, 480);
    setMinimumSize(200, 150);
    EnableButtons();
}

TReviewDi::~TReviewDi()
{
    m_timer->stop();
    if (g_reviewWindow == this)
        g_reviewWindow = nullptr;
    if (m_find)
        delete m_find.data();
    m_host->ReviewClosed();
}

TFindDialog* TReviewDi::FindDialog()
{
    if (!m_find) {
        m_find = new TFindDialog(this);
        connect(m_find, &TFindDialog::FindNext, this, &TReviewDi::DoFind);
        connect(m_find, &TFindDialog::Closed, this, &TReviewDi::FindClosed);
    }
    return m_find;
}

void TReviewDi::SetGrid(TGrid* grid)
{
    if (grid != TheGrid && TheGrid) {
        // The row being edited belongs to the old grid.
        SaveCurrent();
    }
    TheGrid = grid;
    if (!isVisible()) {
        m_started = false;
        show();
        return;
    }
    Rebuild();
}

TGrid* TReviewDi::Grid() const
{
    return TheGrid.data();
}

void TReviewDi::DoUpdate(TGrid* grid)
{
    if (grid && grid != TheGrid) {
        SaveCurrent();
        TheGrid = grid;
    }
    m_timer->start();
}

void TReviewDi::GridClosing(TGrid* grid)
{
    if (!grid || grid != TheGrid)
        return;
    if (QWidget* row = CurrentRow())
        SaveRow(row, true);
    m_timer->stop();
    ClearRows();
    TheGrid = nullptr;
    m_wantCancel = m_updating;
}

void TReviewDi::ClearRows()
{
    m_lastFindLabel = nullptr;
    m_lastMatch = nullptr;
    for (QWidget* w : m_revObjects) {
        w->hide();
        w->deleteLater();
        w->setParent(nullptr);
    }
    m_revObjects.clear();
    m_findObjects.clear();
    m_topEdit = m_botEdit = m_currentEdit = m_lastEdit = nullptr;
    m_hasEnabled = false;
    m_acrossLab->hide();
    m_downLab->hide();
    EnableButtons();
}

void TReviewDi::Rebuild()
{
    if (m_updating) {
        // A rebuild in progress stops at its next row and this one follows.
        m_timer->start();
        return;
    }
    m_timer->stop();
    if (m_find)
        m_find->hide();
    // A row edited under the previous build goes into its own grid first.
    SaveCurrent();
    m_started = true;
    m_updating = true;
    m_wantCancel = false;
    const int scrollPos = m_scroller->verticalScrollBar()->value();
    m_rows->setUpdatesEnabled(false);
    ClearRows();
    m_leftPos = 0;
    m_numbered = false;
    bool aborted = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (TheGrid) {
        TGrid& g = *TheGrid;
        m_settings = m_host->Settings();
        g.FixupSolutionWords(false, true);
        QFont font = g.ClueSettings().ClueFont.Font();
        if (m_settings.FontSize > 0)
            font.setPointSize(m_settings.FontSize);
        m_rows->setFont(font);
        m_startHeight = QFontMetrics(font).height();
        const TCluePropRec& p = g.ClueSettings().ClueProps;
        m_scroller->verticalScrollBar()->setSingleStep(MM100ToPixels(p.BetweenSpace) + m_startHeight);
        QFont headFont = font;
        headFont.setBold(p.HeadStyle & HeadBold);
        headFont.setItalic(p.HeadStyle & HeadItalic);
        headFont.setUnderline(p.HeadStyle & HeadUnderline);
        const int width = m_scroller->viewport()->width();
        for (QLabel* lab : {m_acrossLab, m_downLab}) {
            lab->setFont(headFont);
            lab->setAlignment(p.HeadCentred ? Qt::AlignHCenter : Qt::AlignLeft);
            lab->setGeometry(4, 0, width * 535 / 561, m_startHeight);
        }
        m_acrossLab->setText(p.AcrossText);
        m_downLab->setText(p.DownText);
        m_nowPos = MM100ToPixels(2 * p.BetweenSpace) + m_startHeight;
        const std::vector<TReviewPass> passes = ReviewPasses(g);
        for (const TReviewPass& pass : passes) {
            if (!pass.Headed && passes.size() == 1) {
                m_nowPos = MM100ToPixels(p.BetweenSpace);
            } else if (!pass.Across) {
                m_nowPos += MM100ToPixels(2 * p.BetweenSpace);
                m_downLab->move(m_downLab->x(), m_nowPos);
                m_downLab->setVisible(pass.Headed);
                if (pass.Headed || passes[0].Headed)
                    m_nowPos += MM100ToPixels(2 * p.BetweenSpace) + m_startHeight;
            } else {
                m_acrossLab->move(m_acrossLab->x(), MM100ToPixels(p.BetweenSpace));
                m_acrossLab->setVisible(pass.Headed);
            }
            if (!MakeRows(pass, font)) {
                aborted = true;
                break;
            }
        }
    }
    if (!TheGrid) {
        // The puzzle went while the rows were built: none may outlive it.
        ClearRows();
    } else if (!aborted) {
        m_rows->resize(m_scroller->viewport()->width(), m_nowPos + m_startHeight);
        if (!m_hasAborted)
            m_scroller->verticalScrollBar()->setValue(scrollPos);
    }
    m_rows->setUpdatesEnabled(true);
    m_rows->update();
    QApplication::restoreOverrideCursor();
    m_hasAborted = aborted;
    m_updating = false;
    ++m_rebuilds;
    EnableButtons();
    const bool closeNow = m_wantCancel;
    m_wantCancel = false;
    // The first editable row takes the focus when no row has it.
    if (!aborted && m_currentEdit && isActiveWindow() && !CurrentRowFocused())
        m_currentEdit->setFocus();
    emit Rebuilt();
    if (closeNow)
        QTimer::singleShot(0, this, &QWidget::close);
}

bool TReviewDi::MakeRows(const TReviewPass& pass, const QFont& font)
{
    TGrid& g = *TheGrid;
    g.SetDefaultClueLinkTexts();
    const int width = m_scroller->viewport()->width();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const TReviewColumns cols = ReviewColumnGeometry(width, m_settings.AnswerPos, scrollBar, ReviewScale());
    m_right = cols.Right;
    if (pass.Across || m_rightWidth == 0)
        m_rightWidth = cols.Right;
    if (!m_numbered) {
        m_answerWidth = cols.AnswerWidth;
        m_answerLeft = cols.AnswerLeft;
    }
    const TCluePropRec& p = g.ClueSettings().ClueProps;
    m_numGap = MM100ToPixels(p.NumSpace);
    m_rowGap = m_settings.Spacing != 0 ? MM100ToPixels(200) : MM100ToPixels(p.BetweenSpace);
    for (const TReviewRow& row : pass.Rows) {
        if (!AddClueRow(row, font))
            return false;
    }
    return true;
}

bool TReviewDi::AddClueRow(const TReviewRow& row, const QFont& font)
{
    TGrid& g = *TheGrid;
    const TCluePropRec& p = g.ClueSettings().ClueProps;
    TClue* clue = row.Sq->Clue(row.Across);
    QFont numFont = font;
    numFont.setBold(p.NumBold);
    TNumLabel* num = nullptr;
    if (!row.Number.isEmpty() && p.NumAlign != TClueNumAlign::numAlignHide) {
        if (!m_numbered) {
            m_numbered = true;
            const int sample = QFontMetrics(numFont).horizontalAdvance(ReviewNumberSample(g));
            m_leftPos = ReviewLeftPos(sample, m_numGap, ReviewScale());
            m_rightWidth = m_right - m_leftPos;
        }
        num = new TNumLabel(m_rows);
        num->setObjectName(QStringLiteral("NumLabel"));
        num->setTextFormat(Qt::PlainText);
        num->setFont(numFont);
        num->setText(row.Number + (p.NumPeriod ? QStringLiteral(".") : QString()));
        num->adjustSize();
        num->move(4, m_nowPos);
        num->show();
        m_revObjects.push_back(num);
        const int labelW = num->width();
        if (labelW > m_leftPos) {
            m_nowPos += m_startHeight;
        } else if (p.NumAlign == TClueNumAlign::numAlignRight) {
            if (m_leftPos < m_numGap / 2 + labelW)
                m_nowPos += m_startHeight;
            else
                num->move(std::max(0, m_leftPos - m_numGap - labelW), num->y());
        }
    } else if (p.NumAlign == TClueNumAlign::numAlignHide && m_leftPos == 0) {
        m_leftPos = m_numGap;
        m_rightWidth = m_right - m_leftPos;
    }
    if (m_rightWidth <= 0)
        m_rightWidth = std::max(1, m_right - m_leftPos);

    auto* edit = new TReviewEdit(this, m_rows, m_leftPos, m_nowPos, m_rightWidth, m_startHeight);
    edit->SqPos = row.SqPos;
    edit->Direc = row.Across;
    edit->setFont(font);
    edit->document()->setDefaultFont(font);
    edit->Complete = ReviewWordComplete(g, row.SqPos, row.Across);
    m_revObjects.push_back(edit);
    const bool continuation = clue && clue->IsContinuation();
    m_clueH = m_startHeight;
    if (edit->Complete) {
        edit->show();
        m_findObjects.push_back(edit);
    } else {
        edit->hide();
        edit->setEnabled(false);
    }

    if (!continuation) {
        auto* sol = new TSolLabel(this, m_rows);
        sol->setObjectName(QStringLiteral("SolLabel"));
        sol->Edit = edit;
        sol->setFont(font);
        QString answer = g.GetSolutionWord(row.SqPos, row.Across);
        if (m_settings.UpperAnswers)
            answer = QLocale().toUpper(answer);
        sol->setText(answer);
        QPalette pal = sol->palette();
        if (ReviewAnswerDiffers(answer, g.GetWordFromW(row.SqPos, row.Across, true)))
            pal.setColor(QPalette::WindowText, Qt::red);
        else if (clue && clue->IsTheme)
            pal.setColor(QPalette::WindowText, ToQColor(m_settings.ThemeFillCol));
        sol->setPalette(pal);
        m_revObjects.push_back(sol);
        if (edit->Complete) {
            m_findObjects.push_back(sol);
            if (!m_topEdit)
                m_topEdit = edit;
            if (!m_hasEnabled)
                m_currentEdit = edit;
            m_botEdit = edit;
            m_hasEnabled = true;
        }
        const QString citation = clue ? clue->Citation : QString();
        if (!citation.trimmed().isEmpty()) {
            sol->setToolTip(citation.toHtmlEscaped());
            if (num && IsURLOrRelativePath(citation.trimmed())) {
                QFont uf = num->font();
                uf.setUnderline(true);
                num->setFont(uf);
                num->URL = citation.trimmed();
                num->setCursor(Qt::PointingHandCursor);
            }
        }
        const int lines = ReviewAnswerLines(QFontMetrics(font).horizontalAdvance(answer), m_answerWidth);
        m_clueH = lines * m_startHeight;
        sol->setGeometry(m_answerLeft, m_nowPos, std::max(1, m_answerWidth), m_clueH);
        sol->show();
        if (edit->Complete
            && (m_settings.Citations == RevCitationsAlways
                || (m_settings.Citations == RevCitationsSet && !citation.trimmed().isEmpty()))) {
            auto* cite = new TCiteEdit(this, m_rows);
            cite->Edit = edit;
            cite->setFont(font);
            cite->setText(citation.trimmed());
            QPalette cp = cite->palette();
            cp.setColor(QPalette::Text, ToQColor(m_settings.CitationColor));
            cite->setPalette(cp);
            cite->setGeometry(m_answerLeft, m_nowPos + m_clueH + 2, std::max(1, m_answerWidth), m_startHeight);
            cite->show();
            m_revObjects.push_back(cite);
            m_findObjects.push_back(cite);
            m_clueH += 2 + m_startHeight;
        }
        if (edit->Complete && m_settings.Tags && clue && clue->HasTags()) {
            auto* tags = new TTagLabel(this, m_rows);
            tags->setObjectName(QStringLiteral("TagLabel"));
            tags->Edit = edit;
            QFont tf = font;
            if (tf.pointSize() > 1)
                tf.setPointSize(tf.pointSize() - 1);
            tags->setFont(tf);
            tags->setText(TagsToText(clue->Tags));
            QPalette tp = tags->palette();
            tp.setColor(QPalette::WindowText, ToQColor(m_settings.TagColor));
            tags->setPalette(tp);
            tags->setGeometry(m_answerLeft, m_nowPos + m_clueH + 2, std::max(1, m_answerWidth), m_startHeight);
            tags->show();
            m_revObjects.push_back(tags);
            m_findObjects.push_back(tags);
            m_clueH += 2 + m_startHeight;
        }
        edit->SolCiteHeight = m_clueH;
    }

    if (continuation) {
        const QString linkText = clue->Links ? clue->Links->LinkText : QString();
        if (linkText.isEmpty()) {
            if (num) {
                num->clear();
                num->hide();
            }
            m_revObjects.erase(std::find(m_revObjects.begin(), m_revObjects.end(), edit));
            if (!m_findObjects.empty() && m_findObjects.back() == edit)
                m_findObjects.pop_back();
            delete edit;
            return true;
        }
        edit->ClueLink = true;
        edit->SetPlainContent(linkText);
        edit->setEnabled(edit->Complete);
    } else if (edit->Complete && clue) {
        QString suffix;
        if (g.ClueSettings().ClueProps.PrintFormat != 0) {
            QString withFormat;
            g.AddClueFormat(*clue, withFormat);
            suffix = withFormat.trimmed();
            if (suffix.startsWith(u'(') && suffix.endsWith(u')'))
                suffix = suffix.mid(1, suffix.size() - 2);
        }
        TFont tf = g.ClueSettings().ClueFont;
        tf.Font() = font;
        ClueToRichEdit(*clue, *edit, g, &tf, false, suffix);
    }
    const int textH = int(std::ceil(edit->document()->size().height()));
    if (textH > m_startHeight) {
        edit->resize(edit->width(), textH);
        m_clueH = std::max(m_clueH, textH);
    }
    edit->document()->setModified(false);
    m_nowPos += m_clueH + m_rowGap;

    if (edit->isVisible()) {
        QPointer<TReviewDi> self(this);
        QCoreApplication::processEvents();
        if (!self)
            return false;
        if (m_wantCancel || m_timer->isActive() || !TheGrid) {
            return false;
        }
    }
    return true;
}

void TReviewDi::RowHeightRequest(TReviewEdit* row, int height)
{
    if (m_updating || !row->isVisible())
        return;
    const int h = std::max(height, m_startHeight);
    if (h == row->height())
        return;
    const int oldRowH = std::max(row->height(), row->SolCiteHeight);
    const int newRowH = std::max(h, row->SolCiteHeight);
    const int delta = newRowH - oldRowH;
    if (delta != 0) {
        const int top = row->y();
        for (QWidget* w : m_revObjects)
            if (w != row && w->y() > top)
                w->move(w->x(), w->y() + delta);
        if (m_downLab->y() > top)
            m_downLab->move(m_downLab->x(), m_downLab->y() + delta);
        m_rows->resize(m_rows->width(), m_rows->height() + delta);
    }
    row->setGeometry(m_leftPos, row->y(), m_rightWidth, h);
    ScrollIntoView(row);
}

std::vector<TReviewEdit*> TReviewDi::RowEdits() const
{
    std::vector<TReviewEdit*> out;
    for (QWidget* w : m_revObjects)
        if (auto* e = qobject_cast<TReviewEdit*>(w))
            out.push_back(e);
    return out;
}

TReviewEdit* TReviewDi::RowFor(const QPoint& pos, bool across) const
{
    for (TReviewEdit* e : RowEdits())
        if (e->SqPos == pos && e->Direc == across)
            return e;
    return nullptr;
}

TReviewEdit* TReviewDi::EditOf(QWidget* row) const
{
    if (auto* e = qobject_cast<TReviewEdit*>(row))
        return e;
    if (auto* c = qobject_cast<TCiteEdit*>(row))
        return c->Edit;
    return nullptr;
}

QWidget* TReviewDi::CurrentRow() const
{
    QWidget* f = QApplication::focusWidget();
    if (f && (qobject_cast<TReviewEdit*>(f) || qobject_cast<TCiteEdit*>(f))
        && std::find(m_revObjects.begin(), m_revObjects.end(), f) != m_revObjects.end())
        return f;
    return m_currentEdit;
}

bool TReviewDi::CurrentRowFocused() const
{
    QWidget* f = QApplication::focusWidget();
    return f && std::find(m_revObjects.begin(), m_revObjects.end(), f) != m_revObjects.end();
}

void TReviewDi::SaveCurrent()
{
    for (QWidget* w : m_revObjects) {
        if (auto* e = qobject_cast<TReviewEdit*>(w); e && e->document()->isModified())
            SaveRow(e, true);
        else if (auto* c = qobject_cast<TCiteEdit*>(w); c && c->isModified())
            SaveRow(c, true);
    }
}

bool TReviewDi::SaveRow(QWidget* rowWidget, bool forced)
{
    if (!TheGrid || !rowWidget)
        return true;
    TGrid& g = *TheGrid;
    auto* cite = qobject_cast<TCiteEdit*>(rowWidget);
    TReviewEdit* row = EditOf(rowWidget);
    if (!row)
        return true;
    if (!cite && !row->document()->isModified()) {
        QTextCursor c = row->textCursor();
        c.setPosition(c.selectionStart());
        row->setTextCursor(c);
        return true;
    }
    if (cite && !cite->isModified())
        return true;
    if (!cite) {
        const int brk = ReviewBreakPos(row->Text());
        if (brk >= 0) {
            if (forced) {
                // The puzzle or the window goes: keep the text on one line.
                QTextCursor c(row->document());
                QString text = row->Text();
                for (int i = 0; i < text.size(); ++i)
                    if (ReviewBreakPos(text.mid(i, 1)) == 0) {
                        c.setPosition(i);
                        c.setPosition(i + 1, QTextCursor::KeepAnchor);
                        c.insertText(QStringLiteral(" "));
                    }
            } else {
                if (m_inSave)
                    return false;
                m_inSave = true;
                MsgBox(QStringLiteral("La pista no debe contener múltiples líneas"), QStringLiteral("Error"),
                       MB_ICONERROR);
                m_inSave = false;
                QTextCursor c = row->textCursor();
                c.setPosition(brk);
                row->setTextCursor(c);
                row->setFocus();
                ScrollIntoView(row);
                return false;
            }
        }
    }
    TSquare* sq = g.GetSq(row->SqPos.x(), row->SqPos.y());
    if (!cite && row->ClueLink) {
        TClue* clue = sq->Clue(row->Direc);
        if (clue && clue->Links)
            clue->Links->LinkText = row->Text().trimmed();
        row->document()->setModified(false);
        g.SetHasChanged(true);
        return true;
    }
    TClue* clue = sq->Clue(row->Direc);
    if (!clue) {
        auto made = std::make_unique<TClue>();
        made->Format = QString::number(g.GetGridString(row->SqPos, row->Direc).size());
        sq->SetClue(row->Direc, std::move(made));
        clue = sq->Clue(row->Direc);
    }
    if (!clue)
        return true;
    clue->GridString = g.GetGridString(row->SqPos, row->Direc);
    if (cite) {
        const QString text = cite->text().trimmed();
        if (text != clue->Citation) {
            clue->Citation = text;
            g.SetHasChanged(true);
        }
        cite->setModified(false);
        return true;
    }
    const bool blocked = row->signalsBlocked();
    row->setUpdatesEnabled(false);
    TFont tf = g.ClueSettings().ClueFont;
    tf.Font() = row->font();
    RichEditToClue(*clue, *row, g, &tf);
    row->document()->setModified(false);
    QTextCursor c = row->textCursor();
    c.setPosition(c.selectionStart());
    row->setTextCursor(c);
    row->setUpdatesEnabled(true);
    row->blockSignals(blocked);
    if (g.Host())
        g.Host()->UpdateStatistics(g);
    return true;
}

void TReviewDi::RowEntered(QWidget* row)
{
    if (row && TheGrid && isActiveWindow()) {
        if (TReviewEdit* e = EditOf(row)) {
            TheGrid->ClearSelection();
            TheGrid->SelectWordAt(e->SqPos, e->Direc, false);
        }
    }
    UpdateStyleButtons();
}

void TReviewDi::RowLeft(QWidget* row)
{
    if (m_inSave || m_updating)
        return;
    SaveRow(row);
}

void TReviewDi::UpdateStyleButtons()
{
    auto* e = qobject_cast<TReviewEdit*>(QApplication::focusWidget());
    const QTextCharFormat f = e ? e->SelectionFormat() : QTextCharFormat();
    const TConsistentAttributes ca = e ? e->SelectedConsistentAttributes() : 0;
    QSignalBlocker b1(BoldBut), b2(ItalicBut), b3(UnderBut);
    BoldBut->setChecked(e && (ca & caBold) && f.fontWeight() >= QFont::Bold);
    ItalicBut->setChecked(e && (ca & caItalic) && f.fontItalic());
    UnderBut->setChecked(e && (ca & caUnderline) && f.fontUnderline());
}

void TReviewDi::SetStyle(int style, bool on)
{
    TReviewEdit* e = EditOf(CurrentRow());
    if (!e || !e->isEnabled())
        return;
    QTextCharFormat f;
    if (style == 0)
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    else if (style == 1)
        f.setFontItalic(on);
    else
        f.setFontUnderline(on);
    e->MergeSelectionFormat(f);
    e->document()->setModified(true);
    e->setFocus();
}

void TReviewDi::EnableButtons()
{
    for (QAction* a : {BoldBut, ItalicBut, UnderBut, EditBut, SpellBut, LinkBut, FindBut})
        if (a)
            a->setEnabled(m_hasEnabled);
    setCursor(Qt::ArrowCursor);
}

void TReviewDi::Fail(const QString& text, const QString& caption)
{
    MsgBox(text, caption, MB_ICONERROR);
}

void TReviewDi::EditClueRow(TReviewEdit* row)
{
    if (!row || !TheGrid)
        return;
    m_lastEdit = row;
    if (row->ClueLink)
        return;
    if (!row->isEnabled() || !row->Complete) {
        Fail(kIncomplete, kEditCaption);
        return;
    }
    QPointer<TReviewDi> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_lastEdit || !self->TheGrid)
            return;
        TGrid& g = *self->TheGrid;
        TReviewEdit* r = self->m_lastEdit;
        if (!self->SaveRow(r))
            return;
        g.SetCursorPos(r->SqPos);
        g.SetCurDirec(r->Direc);
        if (TEditDi* editor = ClueEditor()) {
            editor->ReviewOpen = true;
            try {
                editor->EditGrid(g);
            } catch (const EAbort&) {
            }
            if (self)
                editor->ReviewOpen = false;
        }
        if (!self || !self->TheGrid)
            return;
        self->Rebuild();
        if (TReviewEdit* at = self->RowFor(self->TheGrid->CursorPos(), self->TheGrid->CurDirec())) {
            self->ScrollIntoView(at);
            at->setFocus();
        }
    });
}

void TReviewDi::AnswerClicked(TSolLabel* label)
{
    if (!label->Edit)
        return;
    if (label->Edit->isVisible() && label->Edit->isEnabled())
        label->Edit->setFocus();
    else if (TheGrid) {
        TheGrid->ClearSelection();
        TheGrid->SelectWordAt(label->Edit->SqPos, label->Edit->Direc, false);
    }
}

void TReviewDi::ScrollIntoView(QWidget* w)
{
    if (w)
        m_scroller->ensureWidgetVisible(w, 0, 0);
}

void TReviewDi::PastePlain()
{
    TReviewEdit* e = EditOf(CurrentRow());
    if (!e || !e->isEnabled())
        return;
    QString text = QApplication::clipboard()->text();
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    if (text.trimmed().isEmpty())
        return;
    QTextCursor c = e->textCursor();
    if (c.selectionStart() == 0 && !text.isEmpty())
        text[0] = text[0].toUpper();
    c.insertText(text);
    e->setTextCursor(c);
    e->document()->setModified(true);
}

void TReviewDi::EditTags(TReviewEdit* row)
{
    if (!row || !TheGrid)
        return;
    TGrid& g = *TheGrid;
    TSquare* sq = g.GetSq(row->SqPos.x(), row->SqPos.y());
    TClue* clue = sq->GetMakeClue(row->Direc);
    if (!clue)
        return;
    TTagForm form(this);
    form.SetTags(clue->Tags, clue->IsTheme, m_host->UsedTags());
    if (ExecModal(form) != QDialog::Accepted)
        return;
    const QStringList tags = form.Tags();
    QStringList used = form.UsedTags();
    for (const QString& t : tags)
        AddTagTo(used, t);
    m_host->SetUsedTags(used);
    const bool themeChanged = form.IsTheme() != clue->IsTheme;
    if (themeChanged || tags != clue->Tags) {
        clue->IsTheme = form.IsTheme();
        clue->Tags = tags;
        g.SetHasChanged(true);
        if (themeChanged)
            g.RedrawAround(row->SqPos);
        Rebuild();
    }
}

void TReviewDi::SpellButClick()
{
    if (!TheGrid)
        return;
    TWordList* list = m_host->SpellWordList();
    if (!list) {
        MsgBox(QStringLiteral("No se puede abrir lista de palabra para corrección ortográfica"),
               QStringLiteral("Ortografía"), MB_ICONERROR);
        m_host->SpellOptions(*TheGrid);
        return;
    }
    SaveCurrent();
    QPointer<TReviewDi> self(this);
    QPointer<QWidget> startRow = CurrentRow();
    const int scrollPos = m_scroller->verticalScrollBar()->value();
    TSpellDi dialog(this);
    dialog.InitWin8Spelling(m_host->SpellLocale());
    dialog.Options = [this]() -> std::optional<QString> {
        if (TheGrid && m_host->SpellOptions(*TheGrid))
            return m_host->SpellLocale();
        return std::nullopt;
    };
    dialog.move(x() + width() / 2, dialog.y());
    std::vector<QPointer<TReviewEdit>> rows;
    {
        const std::vector<TReviewEdit*> all = RowEdits();
        size_t first = 0;
        if (TReviewEdit* cur = EditOf(startRow))
            first = size_t(std::find(all.begin(), all.end(), cur) - all.begin()) % std::max<size_t>(all.size(), 1);
        for (size_t i = 0; i < all.size(); ++i)
            rows.emplace_back(all[(first + i) % all.size()]);
    }
    list->OpenForRead(true);
    TClueSpeller speller(*list, m_host->SpellSettings());
    TSpellAsker asker(dialog);
    for (const QPointer<TReviewEdit>& row : rows) {
        if (!self || !row)
            break;
        if (!row->isVisible() || !row->isEnabled() || row->ClueLink)
            continue;
        TSpellRow text(*row);
        const bool goOn = speller.CheckText(text, asker);
        if (row) {
            QTextCursor c = row->textCursor();
            c.clearSelection();
            row->setTextCursor(c);
            SaveRow(row, true);
        }
        if (!goOn)
            break;
    }
    if (!self) {
        list->CloseForRead(false);
        return;
    }
    MsgBox(QStringLiteral("Revisión ortográfica completada"), QStringLiteral("Ortografía"), MB_ICONINFORMATION);
    list->CloseForRead(false);
    // Words added before a cancel are merged too.
    if (!speller.AddedWords().isEmpty()) {
        TSpellSc score(this);
        if (ExecModal(score) == QDialog::Accepted)
            speller.MergeAdded(score.Val->value());
    }
    m_scroller->verticalScrollBar()->setValue(scrollPos);
    if (startRow)
        startRow->setFocus();
}

void TReviewDi::OptionsClick()
{
    TReviewOptionsDi dialog(this, m_host, TheGrid ? TheGrid->ClueSettings().ClueFont.Font().pointSize() : 10);
    const QRect r = geometry();
    dialog.move(r.left() + r.width() + 1, r.top() + m_scroller->y() - 4);
    connect(&dialog, &TReviewOptionsDi::Changed, this, [this](bool later) {
        if (later)
            m_timer->start();
        else
            Rebuild();
    });
    ExecModal(dialog);
}

void TReviewDi::ClueProps()
{
    if (!TheGrid)
        return;
    SaveCurrent();
    TheGrid->ChangeClueFormats(true);
}

void TReviewDi::LinkClick()
{
    if (!TheGrid)
        return;
    SaveCurrent();
    TheGrid->LinkClues();
}

void TReviewDi::FindClick()
{
    TFindDialog* d = FindDialog();
    d->show();
    d->raise();
    d->activateWindow();
}

void TReviewDi::FindClosed()
{
    m_lastFindText.clear();
    m_lastFindControl = 0;
    if (m_lastFindLabel)
        m_lastFindLabel->setBackgroundRole(QPalette::Window), m_lastFindLabel->setAutoFillBackground(false);
    m_lastFindLabel = nullptr;
}

void TReviewDi::DoFind()
{
    TFindDialog* d = FindDialog();
    const QString what = d->FindText();
    bool newSearch = false;
    if (what != m_lastFindText) {
        m_lastFindText = what;
        m_lastFindControl = 0;
        m_lastMatch = nullptr;
        newSearch = true;
    }
    if (m_lastFindLabel) {
        m_lastFindLabel->setAutoFillBackground(false);
        m_lastFindLabel->setBackgroundRole(QPalette::Window);
    }
    QPointer<TSolLabel> previousLabel = m_lastFindLabel;
    m_lastFindLabel = nullptr;
    const bool mc = d->MatchCase();
    const bool ww = d->WholeWord();
    for (int i = std::max(0, m_lastFindControl); i < int(m_findObjects.size()); ++i) {
        QWidget* w = m_findObjects[size_t(i)];
        const bool wasMatch = !newSearch && w == m_lastMatch;
        if (auto* e = qobject_cast<TReviewEdit*>(w)) {
            const int from = wasMatch ? e->textCursor().selectionEnd() : 0;
            const int at = FindInText(e->Text(), what, from, mc, ww);
            if (at >= 0) {
                e->setFocus();
                e->SetSelection(at, at + int(what.size()));
                ScrollIntoView(e);
                m_lastFindControl = i;
                m_lastMatch = e;
                return;
            }
        } else if (auto* c = qobject_cast<TCiteEdit*>(w)) {
            const int from = wasMatch ? c->selectionEnd() : 0;
            const int at = FindInText(c->text(), what, from, mc, ww);
            if (at >= 0) {
                c->setFocus();
                c->setSelection(at, int(what.size()));
                ScrollIntoView(c);
                m_lastFindControl = i;
                m_lastMatch = c;
                return;
            }
        } else if (auto* l = qobject_cast<TSolLabel*>(w)) {
            if (wasMatch || l == previousLabel)
                continue;
            if (FindInText(l->text().trimmed(), what, 0, mc, ww) >= 0) {
                l->setBackgroundRole(QPalette::Highlight);
                l->setAutoFillBackground(true);
                ScrollIntoView(l);
                if (l->Edit && l->Edit->isEnabled())
                    l->Edit->setFocus();
                m_lastFindLabel = l;
                m_lastFindControl = i;
                m_lastMatch = l;
                return;
            }
        }
    }
    if (newSearch)
        MsgBoxWnd(d, QStringLiteral("No se encontraron coincidencias"), QStringLiteral("Encontrar"),
                  MB_ICONINFORMATION);
    else
        d->raise();
    m_lastFindControl = 0;
    m_lastFindText.clear();
    m_lastMatch = nullptr;
}

bool TReviewDi::RowKey(QWidget* row, QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    auto* edit = qobject_cast<TReviewEdit*>(row);
    if (mods == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        if (m_find && m_find->isVisible() && !m_lastFindText.isEmpty())
            DoFind();
        else
            EditClueRow(EditOf(row));
        return true;
    }
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_E: EditClueRow(EditOf(row)); return true;
        case Qt::Key_F: FindClick(); return true;
        case Qt::Key_B: BoldBut->trigger(); return true;
        case Qt::Key_I: ItalicBut->trigger(); return true;
        case Qt::Key_U: UnderBut->trigger(); return true;
        default: break;
        }
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_V) {
        if (!QApplication::clipboard()->text().trimmed().isEmpty())
            PastePlain();
        return true;
    }
    if (key == Qt::Key_F7 && SpellBut) {
        SpellBut->trigger();
        return true;
    }
    if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
        QScrollBar* sb = m_scroller->verticalScrollBar();
        sb->triggerAction(key == Qt::Key_PageDown ? QAbstractSlider::SliderPageStepAdd
                                                  : QAbstractSlider::SliderPageStepSub);
        return true;
    }
    if (mods == Qt::NoModifier && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        const bool up = key == Qt::Key_Up;
        if (!edit && up)
            return false;
        if (edit) {
            QTextCursor c = edit->textCursor();
            QTextCursor probe = c;
            if (probe.movePosition(up ? QTextCursor::Up : QTextCursor::Down) && probe.position() != c.position())
                return false; // the caret moves inside the row
        }
        TReviewEdit* self = EditOf(row);
        if ((up && self == m_topEdit) || (!up && self == m_botEdit && edit))
            return edit != nullptr;
        const auto it = std::find(m_findObjects.begin(), m_findObjects.end(), up ? static_cast<QWidget*>(self) : row);
        if (it == m_findObjects.end())
            return false;
        if (up) {
            for (auto r = std::make_reverse_iterator(it); r != m_findObjects.rend(); ++r)
                if (auto* e = qobject_cast<TReviewEdit*>(*r); e && e->isEnabled()) {
                    e->setFocus();
                    ScrollIntoView(e);
                    return true;
                }
        } else {
            for (auto n = it + 1; n != m_findObjects.end(); ++n)
                if (auto* e = qobject_cast<TReviewEdit*>(*n); e && e->isEnabled()) {
                    e->setFocus();
                    ScrollIntoView(e);
                    return true;
                }
        }
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (m_find && m_find->isVisible())
            m_find->hide();
        else
            close();
        return true;
    }
    if (!event->text().isEmpty() && event->text()[0].isPrint())
        ScrollIntoView(row);
    return false;
}

void TReviewDi::ShowRowMenu(TReviewEdit* row, const QPoint& globalPos)
{
    QMenu menu(this);
    const bool on = BoldBut->isEnabled();
    QAction* copy = menu.addAction(QStringLiteral("Copiar"), QKeySequence(QStringLiteral("Ctrl+C")));
    copy->setEnabled(on);
    connect(copy, &QAction::triggered, row, [row] { row->CopyToClipboard(); });
    QAction* paste = menu.addAction(QStringLiteral("Pegar"), QKeySequence(QStringLiteral("Ctrl+V")));
    paste->setEnabled(on && row->isEnabled() && row->CanPaste());
    connect(paste, &QAction::triggered, row, [row] { row->paste(); });
    QAction* plain = menu.addAction(QStringLiteral("Pegar texto simple"), QKeySequence(QStringLiteral("Ctrl+Shift+V")));
    plain->setEnabled(on && QApplication::clipboard()->mimeData()->hasText());
    connect(plain, &QAction::triggered, this, &TReviewDi::PastePlain);
    menu.addSeparator();
    for (auto [caption, keys, but] :
         {std::tuple{"&Negrita", "Ctrl+B", BoldBut}, std::tuple{"Curs&iva", "Ctrl+I", ItalicBut},
          std::tuple{"S&ubrayar", "Ctrl+U", UnderBut}}) {
        QAction* a = menu.addAction(QString::fromUtf8(caption), QKeySequence(QString::fromLatin1(keys)));
        a->setEnabled(on);
        connect(a, &QAction::triggered, but, &QAction::trigger);
    }
    menu.addSeparator();
    QAction* edit = menu.addAction(QStringLiteral("&Editar pista"), QKeySequence(Qt::Key_Return));
    connect(edit, &QAction::triggered, this, [this, row] { EditClueRow(row); });
    if (SpellBut) {
        QAction* spell = menu.addAction(QStringLiteral("Revi&sar ortografía"), QKeySequence(Qt::Key_F7));
        connect(spell, &QAction::triggered, SpellBut, &QAction::trigger);
    }
    QAction* find = menu.addAction(QStringLiteral("Encontrar..."), QKeySequence(QStringLiteral("Ctrl+F")));
    connect(find, &QAction::triggered, this, &TReviewDi::FindClick);
    menu.exec(globalPos);
}

void TReviewDi::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_hasShown = true;
    m_downLab->resize(m_scroller->viewport()->width() * 535 / 561, m_downLab->height());
    if (!m_started)
        QTimer::singleShot(0, this, [this] {
            if (!m_started)
                Rebuild();
        });
}

void TReviewDi::closeEvent(QCloseEvent* event)
{
    if (m_updating) {
        m_wantCancel = true;
        event->ignore();
        return;
    }
    if (QWidget* row = CurrentRow(); row && !SaveRow(row)) {
        event->ignore();
        return;
    }
    if (m_find)
        m_find->hide();
    m_timer->stop();
    QDialog::closeEvent(event);
}

void TReviewDi::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_hasShown
        && (std::abs(event->oldSize().width() - event->size().width()) > 1
            || std::abs(event->oldSize().height() - event->size().height()) > 1)) {
        SaveCurrent();
        m_timer->start();
    }
}

void TReviewDi::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !m_inSave && !m_updating) {
        // The refusal's own message box takes the activation: no second box.
        if (QWidget* row = CurrentRow())
            SaveRow(row);
    }
}

bool TReviewDi::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroller->viewport() && event->type() == QEvent::Wheel) {
        auto* we = static_cast<QWheelEvent*>(event);
        m_wheelAccum += we->angleDelta().y();
        QScrollBar* sb = m_scroller->verticalScrollBar();
        while (std::abs(m_wheelAccum) >= 60) {
            const bool down = m_wheelAccum < 0;
            m_wheelAccum = 0;
            const bool page = we->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
            sb->triggerAction(
                page ? (down ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub)
                     : (down ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub));
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TReviewDi::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_find && m_find->isVisible())
            m_find->hide();
        else
            close();
        return;
    }
    if (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) {
        RowKey(nullptr, event);
        return;
    }
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_F) {
        FindClick();
        return;
    }
    if (event->key() == Qt::Key_F7 && SpellBut) {
        SpellBut->trigger();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qlx
