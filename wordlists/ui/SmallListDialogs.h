#pragma once
// The small dialogs of list operations: letter equivalences and ignored
// punctuation, the lists to merge, the name of a new list, a filtered copy,
// the text export, a score chooser, the wait window of backups and the
// statistics of a list. Each only collects choices; the caller reads the
// controls and performs the operation.

#include "base/LetterMaps.h"
#include "wordlists/ListDialogRules.h"

#include <QDialog>
#include <QStyledItemDelegate>

#include <array>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;

namespace qlx {

class TWordList;

// ---------------------------------------------------------------- letter map

class TEquivLetDi : public QDialog {
    Q_OBJECT
public:
    explicit TEquivLetDi(QWidget* owner);

    QTabWidget* Pages;
    QPlainTextEdit* Maps;
    QPushButton* AccentsBut;
    QPushButton* CapsBut;
    QGroupBox* PuncRadio;
    QButtonGroup* PuncGroup;
    QPlainTextEdit* IgnoreList;
    QPushButton* OKBtn;

    bool isUnicode = false;
    TLetterMap LetMap{};
    std::vector<char16_t> WideLetMap;
    // For its character set (8-bit lists); may be null for a wide map.
    TWordList* TheList = nullptr;

    // Shows a map in Maps (and keeps it as the dialog's map).
    void SetLetMap(const TLetterMap& map);
    void SetWideLetMap(const std::vector<char16_t>& map);
    // 0 all punctuation, 1 hyphen and apostrophe, 2 everything not
    // alphanumeric, 3 a custom list.
    void SetPunc(int choice);
    int Punc() const;

    void accept() override;

private:
    QChar CharOf(int code) const;
    int CodeOf(QChar c) const;
    void PuncChanged(int choice);
    void SetAccents();
    void SetCaps();
};

// ---------------------------------------------------------------- merge

class TMergeDi : public QDialog {
    Q_OBJECT
public:
    TMergeDi(QWidget* owner, const QStringList& listNames);

    // The prompt above the lists (the caller may add the target's name).
    QLabel* CaptionText;
    QListWidget* Lists;
    QSpinBox* ChangeBy;
    QRadioButton* Button2;
    QRadioButton* KeepExisting;
    QCheckBox* NewForm;
    QCheckBox* Adjust;
    QCheckBox* Equiv;
    QPushButton* OKBtn;

    void UpdateEnabling();
};

// ---------------------------------------------------------------- new list name

class TListNameDi : public QDialog {
    Q_OBJECT
public:
    // The result of the dialog closed by GenerateBut.
    static constexpr int GenerateResult = 2;

    explicit TListNameDi(QWidget* owner);

    QLabel* NameLabel;
    QLineEdit* TheName;
    QGroupBox* SetStrs;
    QButtonGroup* SetGroup;
    QCheckBox* UnicodeList;
    QGroupBox* EquivMapping;
    QButtonGroup* MappingGroup;
    QPushButton* GenerateBut;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    // Where the filtered copy adds its pages.
    QVBoxLayout* Body;

    // The names of the lists there are, and the old name when renaming.
    QStringList Names;
    QString ReNameS;

    void UpdateEnabling();
};

// ---------------------------------------------------------------- filtered copy

class TFilterScoreDi : public TListNameDi {
    Q_OBJECT
public:
    TFilterScoreDi(QWidget* owner, const QStringList& otherLists, const std::vector<int>& scores,
                   const std::vector<int>& lengths);

    QTabWidget* Pages;
    QCheckBox* MatchPat;
    QLineEdit* Pattern;
    QCheckBox* NotPattern;
    QCheckBox* Intersect;
    QListWidget* AlsoList;
    QCheckBox* Equiv;
    QCheckBox* NotIn;
    QCheckBox* Replace;
    QLineEdit* RepIn;
    QLabel* RepWithLabel;
    QLineEdit* RepOut;
    QCheckBox* IncScores;
    QListWidget* ScoreNums;
    QCheckBox* IncLengths;
    QListWidget* WordLens;
    QCheckBox* IncFormat;
    QCheckBox* ExFormat;
    QRadioButton* FormatAnd;
    QRadioButton* FormatOR;
    QListWidget* FormatsList;

    void UpdateFilterEnabling();
    void accept() override;

private:
    void FormatTicked();
};

// ---------------------------------------------------------------- text export

enum class TExportCharSet;

class TSaveTxtDi : public QDialog {
    Q_OBJECT
public:
    explicit TSaveTxtDi(QWidget* owner);
    // What the boxes ask for: the score separator (empty without scores)
    // and the character set.
    QString Separator() const;
    TExportCharSet CharSet() const;

    QCheckBox* IncScores;
    QRadioButton* TabSep;
    QRadioButton* RadioButton2;
    QLineEdit* ScoreSep;
    QComboBox* CharSets;
    QPushButton* OKBtn;
};

// A dropped text file whose lines do not tell what separates the word from
// its score: the user chooses, with the file's first lines in view.
class TDropSeparatorDi : public QDialog {
    Q_OBJECT
public:
    TDropSeparatorDi(QWidget* owner, const QString& message, const QStringList& preview);
    // The chosen separator; empty for a list without scores.
    QString Separator() const;

    QPlainTextEdit* Preview;
    QRadioButton* NoScores;
    QRadioButton* TabSep;
    QRadioButton* OtherSep;
    QLineEdit* ScoreSep;
    QPushButton* OKBtn;
};

// An eight-bit text file dropped on the list window: its text shown in the
// code page the user picks, the program's best guess chosen first.
class TCodePageDi : public QDialog {
    Q_OBJECT
public:
    TCodePageDi(QWidget* owner, const QByteArray& bytes, uint32_t guess);
    uint32_t CodePage() const;

    QComboBox* CodePages;
    QPlainTextEdit* Preview;
    QPushButton* OKBtn;

private:
    QByteArray m_bytes;
    void ShowText();
};

// ---------------------------------------------------------------- score chooser

class TScorePopupDi : public QDialog {
    Q_OBJECT
public:
    // owner: the window it stands beside; wordView: the view it is level with.
    TScorePopupDi(QWidget* owner, QWidget* wordView);

    QListWidget* ScoreNums;
    QPushButton* OKBtn;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* m_owner;
    QWidget* m_wordView;
};

// ---------------------------------------------------------------- backup wait

class TBackWaitDi : public QDialog {
    Q_OBJECT
public:
    explicit TBackWaitDi(QWidget* owner);

    QLabel* FName;
    QPushButton* CancelBtn;
    bool Cancelled = false;
};

// ---------------------------------------------------------------- statistics

// Draws a bar-chart row: label, red bar, count.
class TBarChartDelegate : public QStyledItemDelegate {
public:
    TBarChartDelegate(const TListChartStat* stat, QObject* parent);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const TListChartStat* m_stat;
};

class TListStatsDi : public QDialog {
    Q_OBJECT
public:
    explicit TListStatsDi(QWidget* owner);

    TWordList* L = nullptr;
    TListChartStat LengthStat, ScoresStat, FormatsStat, LetStat, EquivLetStat, PunctStat;

    QTabWidget* Pages;
    QListWidget* WordLengths;
    QListWidget* WordScores;
    QListWidget* WordFormats;
    QLabel* WaitPanel;
    QListWidget* Letters;
    QListWidget* EquivLetters;
    QPlainTextEdit* UnmappedLets;
    QListWidget* Punct;
    QLabel* FileLabel;

    // Fills the word pages; the letters follow once the dialog is on screen.
    void SetWordList(TWordList* w);
    // Counts the word classes and the characters of the list.
    void FillLetters();
    bool LettersDone() const { return m_lettersDone; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_lettersDone = false;
    bool m_queued = false;
};

// Fills a bar list from its record.
void FillChartList(QListWidget* list, const TListChartStat& stat);

} // namespace qlx
