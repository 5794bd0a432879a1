#pragma once
// "Preferencias": the program-wide options on five pages (opening and
// saving, the display's fonts and colours, clue editing, the custom look-up
// lists and the dictionary programs of the clue editor). The dialog edits
// copies: the main window takes them back only when it is confirmed, so
// "Cancelar" changes nothing.

#include "base/ui/ColorComboBox.h"
#include "settings/MainSettings.h"
#include "wordlists/DictLookup.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace qlx {

class TRegistry;

// The program of a dictionary entry's command text: the quoted text when it
// begins with a quote (none when the quote is not closed), the whole text
// when it names an existing file, else the text up to the first blank.
// Web addresses keep their whole text.
bool DictProgramOf(const QString& command, QString& program);

// The list of dictionary programs on the last page: a copy of the clue
// editor's entries, edited here and handed back on OK.
class TDictFrame : public QWidget {
    Q_OBJECT
public:
    explicit TDictFrame(QWidget* parent = nullptr);

    // Binds the frame to the entries (a copy is edited) and lists their
    // names in order.
    void Init(const TDictList& list);
    // Stores the edits into the entry LastIndex; false (after its message)
    // when the command text is refused, the entry then unchanged.
    bool UpdateDict();

    // The edited entries, and the registry sub-keys of the entries removed
    // (deleted from "Dicts" when the dialog is confirmed).
    TDictList& TheDictList() { return m_list; }
    const QStringList& RemovedKeys() const { return m_removedKeys; }
    // Set when the detection rewrote "Dicts": the clue editor reads its
    // buttons from the key again.
    bool Detected() const { return m_detected; }

    // Opens the product key (the caller frees it).
    std::function<std::unique_ptr<TRegistry>()> GetSettingFile;
    // Keystrokes can be sent to other programs here (an X display).
    bool KeysPossible = true;

    // Handlers.
    void DictListClick();
    void DictListDblClick();
    void Button2Click();
    void DelDictClick();
    void BrowseButClick();
    void Edit1Change();
    void KeyStrokesChange(QLineEdit* edited);
    void DetectDictButClick();

    QListWidget* DictList = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* DelDict = nullptr;
    QPushButton* DetectDictBut = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BrowseBut = nullptr;
    QLabel* DDELabel = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* KeyStrokes = nullptr;
    int LastIndex = -1;
    bool Changing = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowFields();
    void ClearFields();
    TDictList m_list;
    QStringList m_removedKeys;
    bool m_detected = false;
};

// One custom look-up list: its caption, the file it is read from, and the
// file chosen by the user when that must first be copied into the look-up
// folder (empty when it lies there already).
struct TPrefLookup {
    QString Caption;
    QString File;
    QString Source;
};

// The sizes the two sample fonts may take.
constexpr int kMinSampleFontSize = 6, kMaxSampleFontSize = 16;

class TPrefDi : public QDialog {
    Q_OBJECT
public:
    // languageCode (of config.ini) names two of the pages; without the
    // dictionary library the two automatic-format boxes are disabled.
    TPrefDi(QWidget* parent, const QString& languageCode, bool dictLoaded, const QString& lookupFolder);

    // The controls from the settings, and back.
    void LoadFrom(const TMainSettings& s);
    void StoreTo(TMainSettings& s) const;
    // The custom look-ups as the clue editor has them (file, caption).
    void SetLookups(const QList<QPair<QString, QString>>& lookups);
    const QList<TPrefLookup>& LookupEntries() const { return m_lookups; }
    // The citation defaults, one a line, trimmed.
    QStringList ClueDropLines() const;

    // Handlers.
    void AutoBackupClick();
    void FontButClick(QLabel* sample);
    void LookupsClick();
    void Button1Click();
    void DeleteClick();
    void OKBtnClick();

    QTabWidget* Pages = nullptr;
    // Page 0.
    QGroupBox* AutofindOpt = nullptr;
    QButtonGroup* AutofindGroup = nullptr;
    QCheckBox* BackupFiles = nullptr;
    QCheckBox* InfoOnOpen = nullptr;
    QCheckBox* DefFolder = nullptr;
    QCheckBox* AutoBackup = nullptr;
    QSpinBox* BackupMins = nullptr;
    QCheckBox* RightDown = nullptr;
    // Page 1.
    QLabel* FontEx = nullptr;
    QPushButton* FontBut = nullptr;
    QLabel* DataFontEx = nullptr;
    QPushButton* DataFontBut = nullptr;
    TColorComboBox* CursorCol = nullptr;
    QCheckBox* SmoothCursor = nullptr;
    TColorComboBox* SelBackCol = nullptr;
    TColorComboBox* SelForeCol = nullptr;
    TColorComboBox* LetVisCol = nullptr;
    TColorComboBox* SelKeywordCol = nullptr;
    TColorComboBox* ThemeCol = nullptr;
    QCheckBox* BoldTheme = nullptr;
    QCheckBox* ColoredTheme = nullptr;
    TColorComboBox* StyleCheckCol = nullptr;
    TColorComboBox* NewClueSqCol = nullptr;
    std::array<TColorComboBox*, 4> InsightColorBoxes{};
    // Page 2.
    QGroupBox* ClueOrder = nullptr;
    QButtonGroup* ClueOrderGroup = nullptr;
    QLineEdit* NoClueTxt = nullptr;
    QGroupBox* DatClue = nullptr;
    QButtonGroup* DatClueGroup = nullptr;
    QCheckBox* UseVtl = nullptr;
    QCheckBox* UseVtlAlways = nullptr;
    QCheckBox* NoOrphan = nullptr;
    QCheckBox* DatabaseFormats = nullptr;
    QCheckBox* DatabaseNoPunct = nullptr;
    QCheckBox* DatabaseRecentFirst = nullptr;
    QCheckBox* UpperAns = nullptr;
    QCheckBox* UpperExportAnswers = nullptr;
    QCheckBox* UppercaseFillIn = nullptr;
    QCheckBox* UpperCaseClueSq = nullptr;
    // Page 3.
    QListWidget* Lookups = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Delete = nullptr;
    QPlainTextEdit* ClueDropDefaults = nullptr;
    QCheckBox* CitationKeep = nullptr;
    // Page 4.
    TDictFrame* DictFrame = nullptr;
    // Below the pages.
    QCheckBox* DefaultCheck = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

    // The fonts of the two samples (with their stored pitch).
    TStoredFont WordFont, DataFont;

private:
    QString m_lookupFolder;
    QList<TPrefLookup> m_lookups;
};

// The file a chosen look-up list is read from: itself when it lies in the
// look-up folder, else its copy there named after the description (".txt"
// added unless the description ends in it). Empty when the description
// cannot name a file.
QString LookupTargetFile(const QString& chosen, const QString& description, const QString& lookupFolder);

} // namespace qlx
