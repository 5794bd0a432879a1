/*
 * Asks the user what to do with one unknown word and, in a second small dialog, what score the
 * added words get. Ask loads the word into both text boxes, fills the suggestions and runs the
 * dialog modally; a button handler records the choice in m_answer and closes the dialog, and Ask
 * then reads back the answer and the replacement box. WinSpellChecker may be null, in which case
 * the suggestion list simply stays empty. Options, when set, lets the user switch the suggestion
 * language while the question is still open.
 */
#include "clues/ui/SpellDi.h"

#include "base/ui/ModalDialogs.h"
#include "platform/Spelling.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qlx {

TSpellDi::TSpellDi(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SpellDi"));
    setWindowTitle(QStringLiteral("Ortografía"));
    NotIn = new QLineEdit(this);
    NotIn->setObjectName(QStringLiteral("NotIn"));
    NotIn->setReadOnly(true);
    RepEdit = new QLineEdit(this);
    RepEdit->setObjectName(QStringLiteral("RepEdit"));
    Suggests = new QListWidget(this);
    Suggests->setObjectName(QStringLiteral("Suggests"));
    // Auto-default is switched off because QDialog would otherwise hand Enter to whichever button
    // has the focus; here the default moves only between IgnoreBtn and ChangeBtn.
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    IgnoreBtn = button("IgnoreBtn", QStringLiteral("&Ignorar"));
    AddBtn = button("AddBtn", QStringLiteral("&Agregar a lista"));
    ChangeBtn = button("ChangeBtn", QStringLiteral("&Cambiar"));
    IgnoreAllBtn = button("IgnoreAllBtn", QStringLiteral("I&gnorar todo"));
    CancelBtn = button("CancelBtn", QStringLiteral("Cancelar"));
    OptionsBtn = button("OptionsBtn", QStringLiteral("&Opciones..."));
    IgnoreBtn->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("No en la lista:"), this), 0, 0);
    grid->addWidget(NotIn, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Reemplazar con:"), this), 2, 0);
    grid->addWidget(RepEdit, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Sugerencias:"), this), 4, 0);
    grid->addWidget(Suggests, 5, 0, 3, 1);
    int row = 0;
    for (QPushButton* b : {IgnoreBtn, IgnoreAllBtn, AddBtn, ChangeBtn, OptionsBtn, CancelBtn})
        grid->addWidget(b, row++, 1);

    // The answer is stored before done() ends the modal loop, because Ask returns m_answer as soon
    // as that loop is over.
    auto finish = [this](TSpellAnswer a) {
        m_answer = a;
        done(a == TSpellAnswer::Cancel ? QDialog::Rejected : QDialog::Accepted);
    };
    connect(IgnoreBtn, &QPushButton::clicked, this, [finish] { finish(TSpellAnswer::Ignore); });
    connect(AddBtn, &QPushButton::clicked, this, [finish] { finish(TSpellAnswer::Add); });
    connect(ChangeBtn, &QPushButton::clicked, this, [finish] { finish(TSpellAnswer::Change); });
    connect(IgnoreAllBtn, &QPushButton::clicked, this, [finish] { finish(TSpellAnswer::IgnoreAll); });
    connect(CancelBtn, &QPushButton::clicked, this, [finish] { finish(TSpellAnswer::Cancel); });
    connect(RepEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        // The comparison is exact, so a change of case counts. For the word "caza", typing "casa"
        // enables ChangeBtn and gives it Enter; typing "caza" again disables it and gives Enter
        // back to IgnoreBtn.
        const bool changed = t != NotIn->text();
        ChangeBtn->setEnabled(changed);
        ChangeBtn->setDefault(changed);
        IgnoreBtn->setDefault(!changed);
    });
    connect(Suggests, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { RepEdit->setText(it->text()); });
    connect(Suggests, &QListWidget::itemDoubleClicked, this, [this, finish](QListWidgetItem* it) {
        // The suggestion must be in RepEdit before the dialog closes, since Ask takes the
        // replacement from there.
        RepEdit->setText(it->text());
        finish(TSpellAnswer::Change);
    });
    connect(OptionsBtn, &QPushButton::clicked, this, [this] {
        if (!Options)
            return;
        // An empty optional keeps the current language. The result of InitWin8Spelling can be
        // ignored: without a checker, FillSuggestions just clears the list.
        if (const std::optional<QString> locale = Options()) {
            InitWin8Spelling(*locale);
            FillSuggestions();
        }
    });
}

// Defined here, where TSpellChecker is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
TSpellDi::~TSpellDi() = default;

bool TSpellDi::InitWin8Spelling(const QString& locale)
{
    // The previous checker is dropped even when none is found for the new locale, so suggestions
    // in the old language cannot linger.
    WinSpellChecker = TSpellChecker::Create(locale);
    return WinSpellChecker != nullptr;
}

void TSpellDi::FillSuggestions()
{
    Suggests->clear();
    const QString w = NotIn->text();
    // One-letter words and words longer than MaxWordLength get no suggestions; a word of exactly
    // MaxWordLength is still looked up.
    if (w.size() > 1 && WinSpellChecker && w.size() <= TSpellChecker::MaxWordLength)
        Suggests->addItems(WinSpellChecker->Suggestions(w, 11));
}

TSpellAnswer TSpellDi::Ask(const QString& word, bool canAdd, QString& replacement)
{
    // NotIn has to be set before RepEdit, whose textChanged handler compares the two.
    NotIn->setText(word);
    RepEdit->setText(word);
    RepEdit->selectAll();
    RepEdit->setFocus();
    // Set explicitly because textChanged does not fire when RepEdit already held this same word.
    ChangeBtn->setEnabled(false);
    AddBtn->setEnabled(canAdd);
    FillSuggestions();
    // Preset so that Escape or the window's close button, which bypass the answer buttons, also
    // count as Cancel.
    m_answer = TSpellAnswer::Cancel;
    ExecModal(*this);
    // Filled in whatever the answer, so the caller must look at the answer before using it.
    replacement = RepEdit->text();
    return m_answer;
}

TSpellSc::TSpellSc(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SpellSc"));
    setWindowTitle(QStringLiteral("Ortografía"));
    Val = new QSpinBox(this);
    Val->setObjectName(QStringLiteral("Val"));
    // The spin box itself keeps the score within 1 to 100, so a reader of Val needs no range
    // check.
    Val->setRange(1, 100);
    Val->setValue(50);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Puntaje para palabras agregadas:"), Val);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    form->addRow(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter in the score box closes with OK.
    connect(Val, &QSpinBox::editingFinished, this, [this] {
        if (Val->hasFocus() && isVisible())
            Val->setFocus();
    });
}

} // namespace qlx
