/*
 * Edits the tags and the theme flag of one clue. SetTags fills the widgets, the user adds or
 * deletes tags, and the caller then reads Tags, IsTheme and UsedTags. Whether typed, chosen or
 * loaded, a tag passes through AddTagTo, which decides if it may join the list. The event filter
 * gives Enter and Delete their special meaning in the tag box and the two lists.
 */
#include "clues/ui/TagForm.h"

#include "clues/ClueTags.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace qlx {

TTagForm::TTagForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TagForm"));
    setWindowTitle(QStringLiteral("Etiquetas"));
    // Created without a parent, like the widgets below; adding them to the grid makes the dialog
    // their owner.
    m_tagList = new QListWidget;
    m_tagList->setObjectName(QStringLiteral("TagList"));
    m_tagList->setSortingEnabled(true);
    m_tagList->installEventFilter(this);
    m_addTags = new QComboBox;
    m_addTags->setObjectName(QStringLiteral("AddTags"));
    m_addTags->setEditable(true);
    // The built-in completer of an editable combo box would complete a typed tag to a similar
    // existing one, even one differing only in case.
    m_addTags->setCompleter(nullptr);
    // Without this, Enter would also insert the typed text among the tags offered for reuse.
    m_addTags->setInsertPolicy(QComboBox::NoInsert);
    m_addTags->view()->installEventFilter(this);
    m_addTag = new QPushButton(QStringLiteral("Agregar"));
    m_addTag->setObjectName(QStringLiteral("AddTag"));
    m_addTag->setAutoDefault(false);
    m_themeCheck = new QCheckBox(QStringLiteral("Entrada de tema"));
    m_themeCheck->setObjectName(QStringLiteral("ThemeCheck"));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_tagList, 0, 0, 1, 2);
    grid->addWidget(m_addTags, 1, 0);
    grid->addWidget(m_addTag, 1, 1);
    grid->addWidget(m_themeCheck, 2, 0, 1, 2);
    grid->addWidget(ok, 3, 1);

    // Typing starts in the box of new tags, where Enter adds the tag typed
    // (an empty box leaves Enter to OK).
    setTabOrder(m_addTags, m_addTag);
    setTabOrder(m_addTag, m_themeCheck);
    setTabOrder(m_themeCheck, ok);
    setTabOrder(ok, m_tagList);
    m_addTags->setFocus();
    m_addTags->installEventFilter(this);
    m_addTags->lineEdit()->installEventFilter(this);
    connect(m_addTag, &QPushButton::clicked, this, &TTagForm::AddTagClick);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_addTags, &QComboBox::editTextChanged, this, [this] { UpdateAddButton(); });
    // Choosing from the list adds the tag at once and empties the box.
    connect(m_addTags, &QComboBox::activated, this, [this](int index) {
        if (m_filling || index < 0)
            return;
        AddToList(m_addTags->itemText(index));
        // The box is emptied because Tags also counts whatever text is left in it.
        m_addTags->setCurrentIndex(-1);
        m_addTags->setEditText(QString());
    });
    UpdateAddButton();
}

void TTagForm::SetTags(const QStringList& tags, bool isTheme, const QStringList& usedTags)
{
    m_filling = true;
    m_tagList->clear();
    for (const QString& t : tags)
        AddToList(t);
    m_themeCheck->setChecked(isTheme);
    m_used = usedTags;
    m_addTags->clear();
    m_addTags->addItems(usedTags);
    m_addTags->setMaxVisibleItems(24);
    // Adding items to an empty combo box selects the first one and shows it in the edit box. Left
    // there, it would be returned by Tags as if the user had typed it.
    m_addTags->setCurrentIndex(-1);
    m_addTags->setEditText(QString());
    m_filling = false;
    UpdateAddButton();
}

QStringList TTagForm::Tags() const
{
    QStringList tags;
    for (int i = 0; i < m_tagList->count(); ++i)
        tags << m_tagList->item(i)->text();
    // A tag typed but not yet added is not lost on OK.
    AddTagTo(tags, m_addTags->currentText());
    // Sorted again here because the pending tag was appended after the list's own ordering.
    tags.sort(Qt::CaseInsensitive);
    return tags;
}

bool TTagForm::IsTheme() const
{
    return m_themeCheck->isChecked();
}

void TTagForm::AddTagClick()
{
    AddToList(m_addTags->currentText());
    // The box is cleared even if AddToList refused the tag; the change of text also disables the
    // button through UpdateAddButton.
    m_addTags->setEditText(QString());
}

void TTagForm::AddToList(const QString& tag)
{
    // AddTagTo works on a string list, so the shown tags are copied into one for the test. On
    // success the new entry is last, and that stored form is shown rather than the argument.
    QStringList present;
    for (int i = 0; i < m_tagList->count(); ++i)
        present << m_tagList->item(i)->text();
    if (AddTagTo(present, tag))
        m_tagList->addItem(present.last());
}

void TTagForm::UpdateAddButton()
{
    // Text of spaces alone counts as empty, by the same test that decides in eventFilter whether
    // Enter adds a tag.
    m_addTag->setEnabled(!m_addTags->currentText().trimmed().isEmpty());
}

bool TTagForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_addTags || watched == m_addTags->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_addTags->currentText().trimmed().isEmpty()) {
            AddTagClick();
            // Consuming the key keeps it from reaching the dialog, where Enter would press the
            // default OK button.
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        if (watched == m_tagList) {
            // The tag leaves the clue and the list of tags offered again.
            if (QListWidgetItem* item = m_tagList->currentItem()) {
                // The text must be read before the item is deleted; deleting a QListWidgetItem
                // also takes it out of its list.
                m_used.removeAll(item->text());
                delete item;
            }
            return true;
        }
        // Applies while the drop-down list is open. Delete pressed in the edit box matches neither
        // list and goes on to edit the text as usual.
        if (watched == m_addTags->view()) {
            const int row = m_addTags->view()->currentIndex().row();
            if (row >= 0) {
                m_used.removeAll(m_addTags->itemText(row));
                m_addTags->removeItem(row);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qlx
