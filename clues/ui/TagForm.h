#pragma once
// "Etiquetas": the tags and the theme flag of one clue. The caller fills
// it, shows it modally and takes the result; the tags offered for reuse
// are the program's list of tags used so far, which Delete can shorten.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

namespace qlx {

class TTagForm : public QDialog {
    Q_OBJECT
public:
    explicit TTagForm(QWidget* parent = nullptr);

    // Fills the dialog: the clue's tags, its theme flag and the used tags.
    void SetTags(const QStringList& tags, bool isTheme, const QStringList& usedTags);
    // The tags of the list (sorted), with a tag still typed in the box.
    QStringList Tags() const;
    bool IsTheme() const;
    // The used tags after the deletions made in the dialog.
    QStringList UsedTags() const { return m_used; }

    // "Agregar": the typed tag joins the list.
    void AddTagClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddToList(const QString& tag);
    void UpdateAddButton();

    QListWidget* m_tagList;
    QComboBox* m_addTags;
    QPushButton* m_addTag;
    QCheckBox* m_themeCheck;
    QStringList m_used;
    bool m_filling = false;
};

} // namespace qlx
