/*
 * Builds the preferences dialog, five tabbed pages over a set of widgets, and the dictionary frame
 * that fills its last page. Settings enter through LoadFrom, SetLookups and the frame's Init, live
 * in the widgets and in working copies while the dialog is open, and leave through StoreTo and
 * ClueDropLines. The dictionary frame edits one entry at a time: its fields belong to the entry at
 * LastIndex, and UpdateDict has to write them back before another entry is shown or the dialog is
 * accepted. Visible lists and the data behind them share row numbers, so both change together.
 */
#include "shell/PrefDi.h"

#include "base/ui/Controls.h"
#include "base/ui/HelpTopics.h"

#include "base/GeneralProcs.h"
#include "base/PreferenceRanges.h"
#include "base/ui/Dialogs.h"
#include "base/ui/FileDialogs.h"
#include "base/ui/ModalDialogs.h"
#include "fill/BackgroundFiller.h"
#include "grid/ui/MyFontDialog.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"
#include "shell/Main.h"
#include "wordlists/DictDetect.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qlx {

namespace {

const QString kDictCaption = QStringLiteral("Configuración de diccionario");
const QString kDictNamePrompt = QStringLiteral("Nombre De Diccionario:");

// A group of radio buttons named after the group and their position.
QButtonGroup* AddRadios(QGroupBox* box, const QStringList& captions)
{
    // Button ids equal the caption positions, so checkedId() can be stored as a setting directly.
    // With no button checked it returns -1, which callers have to allow for. The group is
    // exclusive by Qt's default.
    auto* group = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < captions.size(); ++i) {
        auto* r = new QRadioButton(captions[i]);
        r->setObjectName(box->objectName() + QString::number(i));
        group->addButton(r, i);
        layout->addWidget(r);
    }
    return group;
}

void CheckRadio(QButtonGroup* group, int index)
{
    // An index without a button leaves the group as it was. Checking one button unchecks the
    // others because the group is exclusive.
    if (QAbstractButton* b = group->button(index))
        b->setChecked(true);
}

QCheckBox* NamedCheck(const char* name, const QString& caption)
{
    auto* c = new QCheckBox(caption);
    c->setObjectName(QLatin1String(name));
    return c;
}

TColorComboBox* NamedColorBox(const QString& name)
{
    auto* box = new TColorComboBox;
    box->setObjectName(name);
    return box;
}

// A colour box that no longer shows a choice keeps the colour it had.
TColor BoxColor(const TColorComboBox* box, TColor old)
{
    return box->HasChoice() ? box->SelectedColor() : old;
}

void ShowSample(QLabel* sample, const TStoredFont& f)
{
    QFont font = f.font.Font();
    // QFont accepts point sizes above zero, so a stored size of 0 or less leaves the font with the
    // size it came with.
    if (f.font.Size() > 0)
        font.setPointSize(f.font.Size());
    sample->setFont(font);
}

} // namespace

// ---------------------------------------------------------------------------
// Dictionary programs.

bool DictProgramOf(const QString& command, QString& program)
{
    // A start folder may stand before the command, separated by "||".
    const int sep = int(command.indexOf(QStringLiteral("||")));
    // Text before "||" is dropped, so `/opt/d||"/opt/my dict/run" -s` goes on as `"/opt/my
    // dict/run" -s`. The folder takes no part in finding the program name.
    const QString text = (sep < 0 ? command : command.mid(sep + 2)).trimmed();
    if (text.startsWith(u'"')) {
        // The search starts at 1 to skip the opening quote. For `"ab c" x` the closing quote is at
        // 5, and mid(1, 4) yields `ab c`. An unclosed quote is the one form refused, and program
        // is then left untouched.
        const int close = int(text.indexOf(u'"', 1));
        if (close < 0)
            return false;
        program = text.mid(1, close - 1);
        return true;
    }
    // An unquoted path may contain blanks. If the whole text names an existing file it is taken
    // whole, before the cut at the first blank below could split it. Web addresses skip the disk
    // test.
    if (!IsURL(text) && QFileInfo(text).isFile()) {
        program = text;
        return true;
    }
    // Otherwise the program ends at the first blank: `dict -s word` gives `dict`. Text without a
    // blank is used entirely, and empty text gives an empty program and still returns true, so
    // callers test the length themselves.
    const int blank = int(text.indexOf(u' '));
    program = blank < 0 ? text : text.left(blank);
    return true;
}

TDictFrame::TDictFrame(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DictFrame"));
    DictList = new QListWidget;
    DictList->setObjectName(QStringLiteral("DictList"));
    // Lets eventFilter see the list's key presses, so that the Delete key can remove an entry.
    DictList->installEventFilter(this);
    Button2 = new QPushButton(QStringLiteral("&Agregar..."));
    Button2->setObjectName(QStringLiteral("Button2"));
    DelDict = new QPushButton(QStringLiteral("&Eliminar"));
    DelDict->setObjectName(QStringLiteral("DelDict"));
    DelDict->setEnabled(false);
    DetectDictBut = new QPushButton(QStringLiteral("Autodetectar diccionarios..."));
    DetectDictBut->setObjectName(QStringLiteral("DetectDictBut"));
    // Push buttons inside a dialog are auto-default, so Enter could press one of these instead of
    // the dialog's OK button.
    for (QPushButton* b : {Button2, DelDict, DetectDictBut})
        b->setAutoDefault(false);

    GroupBox3 = new QGroupBox(QStringLiteral("Buscar en datos"));
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    BrowseBut = new QPushButton(QStringLiteral("E&xaminar..."));
    BrowseBut->setObjectName(QStringLiteral("BrowseBut"));
    BrowseBut->setAutoDefault(false);
    Edit2 = new QLineEdit;
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit;
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit4 = new QLineEdit;
    Edit4->setObjectName(QStringLiteral("Edit4"));
    KeyStrokes = new QLineEdit;
    KeyStrokes->setObjectName(QStringLiteral("KeyStrokes"));

    auto* form = new QGridLayout(GroupBox3);
    auto* exeLabel = new QLabel(QStringLiteral("&Nombre exe/URL:"));
    exeLabel->setBuddy(Edit1);
    form->addWidget(exeLabel, 0, 0);
    form->addWidget(Edit1, 0, 1);
    form->addWidget(BrowseBut, 0, 2);
    DDELabel = new QLabel(QStringLiteral("DDE configuración para búsqueda:"));
    DDELabel->setObjectName(QStringLiteral("DDELabel"));
    form->addWidget(DDELabel, 1, 0, 1, 3);
    int row = 2;
    // Each label is named after its field plus "Label". ShowFields and Edit1Change find the labels
    // by that name, so a renamed field or label would no longer be hidden or disabled with its
    // partner.
    for (auto [edit, caption] :
         {std::pair{Edit2, "&Servicio:"}, std::pair{Edit3, "&Tema:"}, std::pair{Edit4, "&Comando:"},
          std::pair{KeyStrokes, "En&viar pulsaciones de teclado:"}}) {
        auto* label = new QLabel(QString::fromUtf8(caption));
        label->setObjectName(edit->objectName() + QStringLiteral("Label"));
        label->setBuddy(edit);
        form->addWidget(label, row, 0);
        form->addWidget(edit, row, 1, 1, 2);
        ++row;
    }

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(Button2);
    buttons->addWidget(DelDict);
    buttons->addWidget(DetectDictBut);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(DictList, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(GroupBox3);
    // The fields stay disabled until a list entry is chosen, since without one there is nowhere to
    // store what is typed.
    GroupBox3->setEnabled(false);

    // The handler hangs on clicks, not on changes of the current row. Code that moves the row
    // itself, as Button2Click does, therefore has to call DictListClick afterwards.
    connect(DictList, &QListWidget::itemClicked, this, [this] { DictListClick(); });
    connect(DictList, &QListWidget::itemDoubleClicked, this, [this] { DictListDblClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(DelDict, &QPushButton::clicked, this, [this] { DelDictClick(); });
    connect(DetectDictBut, &QPushButton::clicked, this, [this] { DetectDictButClick(); });
    connect(BrowseBut, &QPushButton::clicked, this, [this] { BrowseButClick(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    // The lambda captures the field, as KeyStrokesChange needs to know which side of a conflict
    // was just edited.
    for (QLineEdit* e : {Edit2, Edit3, Edit4, KeyStrokes})
        connect(e, &QLineEdit::textChanged, this, [this, e] { KeyStrokesChange(e); });
    // Has to run after the layouts are in place: findChild sees the labels once the layouts have
    // made them descendants of this frame.
    ShowFields();
}

void TDictFrame::Init(const TDictList& list)
{
    // Entries are copied one by one, so editing here leaves the caller's list unchanged. Rows of
    // DictList and indexes of m_list match from here on, and the other methods rely on that.
    m_list.Items.clear();
    for (const auto& d : list.Items)
        m_list.Items.push_back(std::make_unique<TDict>(*d));
    m_removedKeys.clear();
    // No entry owns the fields after a reload. A stale index would let UpdateDict write old field
    // text into one of the new entries.
    LastIndex = -1;
    DictList->clear();
    for (const auto& d : m_list.Items)
        DictList->addItem(d->Name);
    ShowFields();
}

void TDictFrame::ShowFields()
{
    // No program here answers the conversations of other systems: their
    // fields stay hidden, their values kept. Keystrokes need an X display.
    for (QWidget* w : std::initializer_list<QWidget*>{DDELabel, Edit2, Edit3, Edit4})
        w->setVisible(false);
    for (const char* n : {"Edit2Label", "Edit3Label", "Edit4Label"})
        if (auto* l = findChild<QLabel*>(QLatin1String(n)))
            l->setVisible(false);
    // KeysPossible is read at this moment, so it must be set before Init is called; a later change
    // shows no effect until ShowFields runs again.
    KeyStrokes->setVisible(KeysPossible);
    if (auto* l = findChild<QLabel*>(QStringLiteral("KeyStrokesLabel")))
        l->setVisible(KeysPossible);
}

void TDictFrame::ClearFields()
{
    // textChanged fires synchronously inside clear(). Changing makes KeyStrokesChange return at
    // once, so emptying the fields is not taken for an edit by the user.
    Changing = true;
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, KeyStrokes})
        e->clear();
    Changing = false;
}

bool TDictFrame::UpdateDict()
{
    // True here means there is nothing to store, so callers may go on. False is kept for input
    // that was refused, after the user has been told why.
    if (LastIndex < 0 || LastIndex >= m_list.Count())
        return true;
    TDict& d = *m_list[LastIndex];
    const QString text = Edit1->text();
    // A command needs at least two characters, blanks included: "d" is refused and "dx" passes.
    // Both refusals come before the first assignment to the entry, so a refused entry keeps all
    // its old values.
    if (text.size() < 2) {
        MsgBox(QStringLiteral("Debe especificar el nombre ejecutable para el diccionario"), QStringLiteral("Error"),
               MB_OK | MB_ICONERROR);
        return false;
    }
    // The program name is worked out again only when the command text differs. An unchanged
    // command keeps the FileName it was stored with, even if the disk would now give another
    // result.
    if (text != d.ComStr) {
        QString program;
        if (!DictProgramOf(text, program)) {
            MsgBox(QStringLiteral("La entrada \"nombre exe\" no es una línea de comando válida"),
                   QStringLiteral("Error"), MB_OK | MB_ICONERROR);
            return false;
        }
        d.FileName = program;
        d.ComStr = text;
    }
    d.DDEService = Edit2->text();
    d.DDETopic = Edit3->text();
    d.DDECommand = Edit4->text();
    d.Keys = KeyStrokes->text();
    return true;
}

void TDictFrame::DictListClick()
{
    const int row = DictList->currentRow();
    // LastIndex is the entry the fields still belong to, while row is the one just chosen. The old
    // entry is stored before its text is overwritten below.
    if (row != LastIndex && !UpdateDict()) {
        // The entry whose text was refused stays selected.
        const QSignalBlocker block(DictList);
        DictList->setCurrentRow(LastIndex);
        return;
    }
    // Moves on only after the store has succeeded. Setting it earlier would make UpdateDict write
    // the old entry's text into the new one.
    LastIndex = row;
    const bool on = row >= 0 && row < m_list.Count();
    DelDict->setEnabled(on);
    GroupBox3->setEnabled(on);
    if (!on)
        return;
    const TDict& d = *m_list[row];
    Changing = true;
    Edit1->setText(d.ComStr);
    Edit2->setText(d.DDEService);
    Edit3->setText(d.DDETopic);
    Edit4->setText(d.DDECommand);
    KeyStrokes->setText(d.Keys);
    Changing = false;
    // Called directly because textChanged stays silent when two entries have the same command. For
    // a web address it also empties and disables the other fields, after they were loaded above.
    Edit1Change();
}

void TDictFrame::DictListDblClick()
{
    const int row = DictList->currentRow();
    if (row < 0 || row >= m_list.Count())
        return;
    const std::optional<QString> name
        = ExecInputQuery(this, {QStringLiteral("Editar nombre"), kDictNamePrompt, m_list[row]->Name});
    // Cancelling and a name of blanks both leave the entry alone. The trimmed text serves for this
    // test; the name is stored as it was typed.
    if (!name || name->trimmed().isEmpty())
        return;
    // The registry key keeps the entry's first name until it is written.
    m_list[row]->GetRegKey();
    m_list[row]->Name = *name;
    DictList->item(row)->setText(*name);
}

void TDictFrame::Button2Click()
{
    // The fields are about to show the new entry, so the current one has to be stored first. If it
    // is refused, adding stops before a name is asked for.
    if (!UpdateDict())
        return;
    const std::optional<QString> name
        = ExecInputQuery(this, {QStringLiteral("Agregar búsqueda en dic"), kDictNamePrompt, QString()});
    if (!name || name->isEmpty())
        return;
    auto d = std::make_unique<TDict>();
    d->Name = *name;
    // Both lists get the entry at the end, which keeps row numbers and indexes in step.
    m_list.Items.push_back(std::move(d));
    DictList->addItem(*name);
    // The new entry is shown with empty fields; nothing to store first.
    LastIndex = -1;
    DictList->setCurrentRow(DictList->count() - 1);
    // Loads the empty fields and enables them along with the delete button, since setting the row
    // in code does not count as a click.
    DictListClick();
}

void TDictFrame::DelDictClick()
{
    const int row = DictList->currentRow();
    if (row < 0 || row >= m_list.Count())
        return;
    // The key has to be taken before the erase destroys the entry. It is remembered here because
    // the registry is not touched yet; a detection run deletes the remembered keys.
    m_removedKeys << m_list[row]->GetRegKey();
    m_list.Items.erase(m_list.Items.begin() + row);
    {
        const QSignalBlocker block(DictList);
        // takeItem hands over ownership of the item, so it must be deleted here. Qt may also move
        // the current row to a neighbour, which is why it is set to -1 afterwards.
        delete DictList->takeItem(row);
        DictList->setCurrentRow(-1);
        DictList->clearSelection();
    }
    // After deleting row 1 of 3, the former row 2 sits at index 1. An old LastIndex of 1 would
    // make the next UpdateDict work on that neighbour with the cleared fields.
    LastIndex = -1;
    DelDict->setEnabled(false);
    ClearFields();
    GroupBox3->setEnabled(false);
}

void TDictFrame::BrowseButClick()
{
    QString file;
    // The file dialog starts in the folder of the present command. A bare name such as `dict` has
    // no folder, and QFileInfo::path() returns "." for it.
    const QString folder = QFileInfo(Edit1->text().trimmed()).path();
    if (OpenFileDlg(this, QStringLiteral("Archivo de aplicación"), QStringLiteral("Aplicación"), folder, file,
                    QString()))
        Edit1->setText(file);
}

void TDictFrame::Edit1Change()
{
    const bool web = IsURL(Edit1->text().trimmed());
    if (web) {
        // A web address excludes conversation settings and keystrokes, so their text is removed
        // and not just greyed out. The flag keeps KeyStrokesChange from asking about a conflict
        // while the fields are half emptied.
        Changing = true;
        for (QLineEdit* e : {Edit2, Edit3, Edit4, KeyStrokes})
            e->clear();
        Changing = false;
    }
    // Runs in both cases, so that replacing a web address with a program command enables the
    // fields again. Text cleared above does not come back.
    for (QLineEdit* e : {Edit2, Edit3, Edit4, KeyStrokes}) {
        e->setEnabled(!web);
        if (auto* l = findChild<QLabel*>(e->objectName() + QStringLiteral("Label")))
            l->setEnabled(!web);
    }
    DDELabel->setEnabled(!web);
}

void TDictFrame::KeyStrokesChange(QLineEdit* edited)
{
    if (Changing)
        return;
    // A conflict exists when the keystrokes and at least one of the three conversation fields hold
    // text. It is found as soon as the second side gets its first character.
    const bool dde = !Edit2->text().isEmpty() || !Edit3->text().isEmpty() || !Edit4->text().isEmpty();
    if (KeyStrokes->text().isEmpty() || !dde)
        return;
    const int answer = MsgBox(QStringLiteral("No puede tener configurado DDE y enviar presiones de teclado."),
                              kDictCaption, MB_OKCANCEL | MB_ICONERROR);
    // OK keeps the side being edited and empties the other; any other answer empties the edited
    // field. With text in Edit2 and "a" typed into KeyStrokes, OK clears Edit2 to Edit4 and Cancel
    // clears KeyStrokes. The clears need the flag, as each would call this handler again.
    Changing = true;
    if (answer == IDOK) {
        if (edited == KeyStrokes) {
            Edit2->clear();
            Edit3->clear();
            Edit4->clear();
        } else {
            KeyStrokes->clear();
        }
    } else {
        edited->clear();
    }
    Changing = false;
}

void TDictFrame::DetectDictButClick()
{
    if (MsgBox(QStringLiteral("Se detectarán e instalarán automáticamente los diccionarios que no estén instalados."),
               kDictCaption, MB_OKCANCEL | MB_ICONQUESTION)
        != IDOK)
        return;
    // GetSettingFile is a hook that may be unset. Without it there is no registry to examine, and
    // the command ends quietly.
    if (!GetSettingFile)
        return;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Counts the entries before the list is replaced. Those deleted in the frame have already
        // left m_list and are not included.
        const int before = m_list.Count();
        ClearFields();
        DictList->clear();
        auto reg = GetSettingFile();
        if (!reg->OpenKey(QStringLiteral("Dicts"), true))
            throw ERegistryException(QStringLiteral("Dicts"));
        // Entries removed here go before the key is examined again.
        const QString base = QStringLiteral("\\") + reg->CurrentPath();
        for (const QString& key : m_removedKeys)
            reg->DeleteKey(base + QStringLiteral("\\") + key);
        // These keys are gone now. If they were kept, a second detection would delete them again,
        // along with an entry that the first one might have written under the same key.
        m_removedKeys.clear();
        DetectInstalledDicts(*reg);
        TDictList found;
        // Detection writes to the registry key, so the result is read back into a fresh list.
        // m_list is replaced only once the reading has succeeded.
        found.ReadFromReg(*reg);
        m_list.Items = std::move(found.Items);
        // Reached only when nothing above has thrown, so it marks a list that was really read back
        // from the registry.
        m_detected = true;
        for (const auto& d : m_list.Items)
            DictList->addItem(d->Name);
        // The rows are new and the fields were cleared, so no entry is being edited. The delete
        // button and the field group are switched off to match.
        LastIndex = -1;
        DictList->setCurrentRow(-1);
        DelDict->setEnabled(false);
        GroupBox3->setEnabled(false);
        // The wait cursor is a stack in Qt: each set needs one restore. It is taken off before the
        // message so the user does not answer under a wait cursor; the error path does the same.
        QApplication::restoreOverrideCursor();
        // An unchanged number is reported as nothing new: 3 before and 3 after shows the message,
        // 3 before and 5 after shows the longer list without one.
        if (m_list.Count() == before)
            MsgBox(QStringLiteral("No se encontraron nuevos diccionarios."), kDictCaption, MB_OK | MB_ICONINFORMATION);
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        MsgBox(QString::fromUtf8(e.what()), kDictCaption, MB_OK | MB_ICONERROR);
    }
}

bool TDictFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The Delete key follows the state of the button, so it does nothing special while no entry is
    // chosen. Returning true stops the list from handling the key as well.
    if (watched == DictList && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && DelDict->isEnabled()) {
        DelDictClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Custom look-ups.

QString LookupTargetFile(const QString& chosen, const QString& description, const QString& lookupFolder)
{
    // A file already in the look-up folder is used where it lies, and the description does not
    // affect its path. Folder names are compared without regard to case.
    const QFileInfo file(chosen);
    const QString folder = QDir::cleanPath(lookupFolder);
    if (QDir::cleanPath(file.absolutePath()).compare(folder, Qt::CaseInsensitive) == 0)
        return file.absoluteFilePath();
    // The description names the copy: it must be a plain file name.
    const QString name = description.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)
        ? description
        : description + QStringLiteral(".txt");
    // An empty result tells the caller that the description cannot name a file.
    if (!IsValidFileName(name))
        return {};
    // With folder `/data/lookups`, a file chosen elsewhere and the description `Birds` gives
    // `/data/lookups/Birds.txt`. A description already ending in .txt, in either case, gets no
    // second suffix. Nothing is copied here.
    return QDir(folder).filePath(name);
}

// ---------------------------------------------------------------------------
// The dialog.

TPrefDi::TPrefDi(QWidget* parent, const QString& languageCode, bool dictLoaded, const QString& lookupFolder)
    : QDialog(parent)
    , m_lookupFolder(lookupFolder)
{
    // The constructor only builds the widgets and a few starting states. Real values follow
    // through LoadFrom, SetLookups and DictFrame->Init, so the order of creation here does not
    // depend on any settings.
    setObjectName(QStringLiteral("PrefDi"));
    SetHelpContext(this, 120);
    setWindowTitle(QStringLiteral("Preferencias"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Pages = new QTabWidget;
    ShowWholeTitles(Pages);
    Pages->setObjectName(QStringLiteral("Pages"));

    // Page 0: opening and saving.
    auto* page0 = new QWidget;
    page0->setObjectName(QStringLiteral("OptionsPage"));
    AutofindOpt = new QGroupBox(QStringLiteral("AutoBúsqueda en palabra completa"));
    AutofindOpt->setObjectName(QStringLiteral("AutofindOpt"));
    AutofindGroup = AddRadios(AutofindOpt,
                              {QStringLiteral("&Ver si la palabra está en la lista"),
                               QStringLiteral("&Encontrar palabras alternativas que entren")});
    BackupFiles = NamedCheck("BackupFiles", QStringLiteral("&Crear copia de respaldo al guardar"));
    InfoOnOpen = NamedCheck("InfoOnOpen", QStringLiteral("Mostrar &información al Abrir"));
    DefFolder = NamedCheck("DefFolder", QStringLiteral("Siempre export&ar carpeta por defecto a carpeta rompecabezas"));
    AutoBackup = NamedCheck("AutoBackup", QStringLiteral("Auto-guardar archivos de recuperación (fallo o reinicio)"));
    BackupMins = new QSpinBox;
    BackupMins->setObjectName(QStringLiteral("BackupMins"));
    // The limits come from the shared preference table, so the spin box and that table cannot
    // drift apart. The name must be one the table knows, because the result is used directly.
    const TPreferenceRange& mins = *PreferenceRangeOf(QStringLiteral("Auto Backup min"));
    BackupMins->setRange(int(mins.Min), int(mins.Max));
    // A starting value for when automatic saving is off: LoadFrom does not touch the box then, and
    // the user sees this once the option is ticked.
    BackupMins->setValue(2);
    RightDown = NamedCheck("RightDown", QStringLiteral("Cambia la dirección de tecleo con los cursores"));
    {
        auto* l = new QVBoxLayout(page0);
        l->addWidget(AutofindOpt);
        l->addWidget(BackupFiles);
        l->addWidget(InfoOnOpen);
        l->addWidget(DefFolder);
        l->addWidget(AutoBackup);
        auto* mins = new QHBoxLayout;
        auto* minsLabel = new QLabel(QStringLiteral("Cada (minutos):"));
        minsLabel->setBuddy(BackupMins);
        mins->addSpacing(20);
        mins->addWidget(minsLabel);
        mins->addWidget(BackupMins);
        mins->addStretch();
        l->addLayout(mins);
        l->addWidget(RightDown);
        l->addStretch();
    }
    connect(AutoBackup, &QCheckBox::toggled, this, [this] { AutoBackupClick(); });

    // Page 1: the display.
    auto* page1 = new QWidget;
    page1->setObjectName(QStringLiteral("DisplayPage"));
    FontEx = new QLabel(QStringLiteral("AEIWQZ"));
    FontEx->setObjectName(QStringLiteral("FontEx"));
    FontBut = new QPushButton(QStringLiteral("Cambiar..."));
    FontBut->setObjectName(QStringLiteral("FontBut"));
    DataFontEx = new QLabel(QStringLiteral("ijkLMN"));
    DataFontEx->setObjectName(QStringLiteral("DataFontEx"));
    DataFontBut = new QPushButton(QStringLiteral("Cambiar..."));
    DataFontBut->setObjectName(QStringLiteral("DataFontBut"));
    for (QPushButton* b : {FontBut, DataFontBut})
        b->setAutoDefault(false);
    // Both buttons share one handler. The sample label passed along decides which stored font is
    // changed.
    connect(FontBut, &QPushButton::clicked, this, [this] { FontButClick(FontEx); });
    connect(DataFontBut, &QPushButton::clicked, this, [this] { FontButClick(DataFontEx); });
    CursorCol = NamedColorBox(QStringLiteral("CursorCol"));
    SmoothCursor = NamedCheck("SmoothCursor", QStringLiteral("Dibujo suave"));
    SelBackCol = NamedColorBox(QStringLiteral("SelBackCol"));
    // Its default entry stands for the program's selection colour.
    SelBackCol->SetDefaultColor(kDefaultSelectionColor);
    SelBackCol->SetHasDefault(true);
    SelForeCol = NamedColorBox(QStringLiteral("SelForeCol"));
    LetVisCol = NamedColorBox(QStringLiteral("LetVisCol"));
    SelKeywordCol = NamedColorBox(QStringLiteral("SelKeywordCol"));
    ThemeCol = NamedColorBox(QStringLiteral("ThemeCol"));
    BoldTheme = NamedCheck("BoldTheme", QStringLiteral("Negrita"));
    ColoredTheme = NamedCheck("ColoredTheme", QStringLiteral("Colorido"));
    StyleCheckCol = NamedColorBox(QStringLiteral("StyleCheckCol"));
    NewClueSqCol = NamedColorBox(QStringLiteral("NewClueSqCol"));
    {
        auto* inner = new QWidget;
        auto* g = new QGridLayout(inner);
        int row = 0;
        // Adds one labelled row and advances the shared row counter; the optional boxes go into
        // columns 2 and 3. Wider items such as the font group advance the same counter themselves,
        // or the next row would land on top of them.
        auto addRow = [&](const QString& caption, QWidget* box, QWidget* extra = nullptr, QWidget* extra2 = nullptr) {
            auto* label = new QLabel(caption);
            label->setBuddy(box);
            g->addWidget(label, row, 0);
            g->addWidget(box, row, 1);
            if (extra)
                g->addWidget(extra, row, 2);
            if (extra2)
                g->addWidget(extra2, row, 3);
            ++row;
        };
        auto* fonts = new QGroupBox(QStringLiteral("Fuentes"));
        auto* fl = new QGridLayout(fonts);
        fl->addWidget(new QLabel(QStringLiteral("Listas de palabras:")), 0, 0);
        fl->addWidget(FontEx, 0, 1);
        fl->addWidget(FontBut, 0, 2);
        fl->addWidget(new QLabel(QStringLiteral("Base de datos de pistas:")), 1, 0);
        fl->addWidget(DataFontEx, 1, 1);
        fl->addWidget(DataFontBut, 1, 2);
        g->addWidget(fonts, row++, 0, 1, 4);
        addRow(QStringLiteral("&Cursor:"), CursorCol, SmoothCursor);
        addRow(QStringLiteral("Fondo &seleccionado:"), SelBackCol);
        addRow(QStringLiteral("&Primer plano seleccionado:"), SelForeCol);
        addRow(QStringLiteral("&Letras visibles en el puzzle:"), LetVisCol);
        addRow(QStringLiteral("P&alabra clave seleccionada:"), SelKeywordCol);
        addRow(QStringLiteral("Palabras temáticas"), ThemeCol, BoldTheme, ColoredTheme);
        addRow(QStringLiteral("Errores del verificador de estilo"), StyleCheckCol);
        addRow(QStringLiteral("Cuadrados de pistas no escritos:"), NewClueSqCol);
        auto* insight = new QLabel(QStringLiteral("Líneas de Perspectiva de la grilla"));
        insight->setObjectName(QStringLiteral("InsightLabel"));
        g->addWidget(insight, row++, 0, 1, 4);
        const QStringList& names = GridInsightColorNames();
        // There are four boxes whatever the length of the name list; a missing name leaves an
        // empty caption instead of reading past the end.
        for (int i = 0; i < 4; ++i) {
            InsightColorBoxes[size_t(i)] = NamedColorBox(QStringLiteral("InsightCol%1").arg(i));
            addRow(i < names.size() ? names[i] : QString(), InsightColorBoxes[size_t(i)]);
        }
        g->setColumnStretch(3, 1);
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("ColorScroll"));
        scroll->setWidget(inner);
        scroll->setWidgetResizable(true);
        // Only the rows scroll: the page is as wide as its widest row.
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Measured after the last row is added, since the size hint covers just what the layout
        // holds at that time.
        scroll->setMinimumWidth(inner->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width()
                                + 2 * scroll->frameWidth());
        auto* l = new QVBoxLayout(page1);
        l->addWidget(scroll);
    }

    // Page 2: clues and answers.
    auto* page2 = new QWidget;
    page2->setObjectName(QStringLiteral("CluesPage"));
    ClueOrder = new QGroupBox(QStringLiteral("Editar pedido"));
    ClueOrder->setObjectName(QStringLiteral("ClueOrder"));
    ClueOrderGroup = AddRadios(
        ClueOrder, {QStringLiteral("&Por número de pista"), QStringLiteral("Horizont&almente luego verticalmente")});
    NoClueTxt = new QLineEdit;
    NoClueTxt->setObjectName(QStringLiteral("NoClueTxt"));
    DatClue = new QGroupBox(QStringLiteral("Base de datos de pista por defecto"));
    DatClue->setObjectName(QStringLiteral("DatClue"));
    DatClueGroup = AddRadios(
        DatClue, {QStringLiteral("&Más antigua"), QStringLiteral("Má&s recientes"), QStringLiteral("Aleato&rio")});
    UseVtl = NamedCheck("UseVtl", QStringLiteral("Usar &Vantrel para el formato automático de soluciones:"));
    UseVtlAlways = NamedCheck("UseVtlAlways", QStringLiteral("Ac&tualizar siempre"));
    // The disabled state also carries meaning later: LoadFrom shows no tick in a disabled box, and
    // StoreTo leaves the stored setting alone.
    UseVtl->setEnabled(dictLoaded);
    UseVtlAlways->setEnabled(dictLoaded);
    NoOrphan = NamedCheck("NoOrphan", QStringLiteral("Cam&biar grilla no elimina la pista"));
    DatabaseFormats = NamedCheck("DatabaseFormats", QStringLiteral("Pre&ferir formato de solución en base de datos"));
    DatabaseNoPunct = NamedCheck("DatabaseNoPunct",
                                 QStringLiteral("Formato s&in sentido en el orden de pistas de la base de datos"));
    DatabaseRecentFirst
        = NamedCheck("DatabaseRecentFirst", QStringLiteral("Primero, pista de base de datos más reciente"));
    UpperAns = NamedCheck("UpperAns", QStringLiteral("Palabras de respuesta para revisión"));
    UpperExportAnswers = NamedCheck("UpperExportAnswers", QStringLiteral("Palabras de respuesta para exportar"));
    UppercaseFillIn = NamedCheck("UppercaseFillIn", QStringLiteral("Rellenar palabras"));
    UpperCaseClueSq = NamedCheck("UpperCaseClueSq", QStringLiteral("Cuadrados de pista"));
    {
        auto* l = new QVBoxLayout(page2);
        auto* top = new QHBoxLayout;
        top->addWidget(ClueOrder);
        top->addWidget(DatClue);
        l->addLayout(top);
        auto* noClue = new QHBoxLayout;
        auto* noClueLabel = new QLabel(QStringLiteral("Texto Pista &cuando no es pista:"));
        noClueLabel->setBuddy(NoClueTxt);
        noClue->addWidget(noClueLabel);
        noClue->addWidget(NoClueTxt, 1);
        l->addLayout(noClue);
        auto* vtl = new QHBoxLayout;
        vtl->addWidget(UseVtl);
        vtl->addWidget(UseVtlAlways);
        vtl->addStretch();
        l->addLayout(vtl);
        for (QWidget* w :
             std::initializer_list<QWidget*>{NoOrphan, DatabaseFormats, DatabaseNoPunct, DatabaseRecentFirst})
            l->addWidget(w);
        auto* upper = new QGroupBox(QStringLiteral("Mostrar mayúsculas: "));
        upper->setObjectName(QStringLiteral("UpperGroup"));
        auto* ul = new QGridLayout(upper);
        ul->addWidget(UpperAns, 0, 0);
        ul->addWidget(UpperExportAnswers, 0, 1);
        ul->addWidget(UppercaseFillIn, 1, 0);
        ul->addWidget(UpperCaseClueSq, 1, 1);
        l->addWidget(upper);
        l->addStretch();
    }

    // Page 3: custom look-ups and the citation defaults.
    auto* page3 = new QWidget;
    page3->setObjectName(QStringLiteral("LookupsPage"));
    Lookups = new QListWidget;
    Lookups->setObjectName(QStringLiteral("Lookups"));
    Button1 = new QPushButton(QStringLiteral("&Agregar..."));
    Button1->setObjectName(QStringLiteral("Button1"));
    Delete = new QPushButton(QStringLiteral("&Eliminar"));
    Delete->setObjectName(QStringLiteral("Delete"));
    Delete->setEnabled(false);
    for (QPushButton* b : {Button1, Delete})
        b->setAutoDefault(false);
    ClueDropDefaults = new QPlainTextEdit;
    ClueDropDefaults->setObjectName(QStringLiteral("ClueDropDefaults"));
    CitationKeep
        = NamedCheck("CitationKeep", QStringLiteral("Añadir nuevas entradas de los rompecabezas de la sesión"));
    CitationKeep->setChecked(true);
    {
        auto* l = new QVBoxLayout(page3);
        auto* top = new QHBoxLayout;
        top->addWidget(Lookups, 1);
        auto* b = new QVBoxLayout;
        b->addWidget(Button1);
        b->addWidget(Delete);
        b->addStretch();
        top->addLayout(b);
        l->addLayout(top, 1);
        auto* dropLabel = new QLabel(
            QStringLiteral("Explicación/Citación/Barra de dirección desplegable con valores de por defecto:"));
        dropLabel->setBuddy(ClueDropDefaults);
        l->addWidget(dropLabel);
        l->addWidget(ClueDropDefaults, 1);
        l->addWidget(CitationKeep);
    }
    connect(Lookups, &QListWidget::itemClicked, this, [this] { LookupsClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Delete, &QPushButton::clicked, this, [this] { DeleteClick(); });

    // Page 4: dictionary programs.
    auto* page4 = new QWidget;
    page4->setObjectName(QStringLiteral("DictsPage"));
    DictFrame = new TDictFrame;
    // Must come before Init, whose ShowFields call reads it to decide whether the keystroke field
    // appears.
    DictFrame->KeysPossible = QGuiApplication::platformName() == QLatin1String("xcb");
    DictFrame->Init(TDictList());
    {
        auto* l = new QVBoxLayout(page4);
        auto* note = new QLabel(QStringLiteral("Estos ajustes son para referencias de terceros, no para diccionarios "
                                               "instalados con Vantrel Pro."));
        note->setWordWrap(true);
        l->addWidget(note);
        l->addWidget(DictFrame, 1);
    }

    // The captions of two pages follow the start language.
    QString cluesCaption = QStringLiteral("Pistas/Respuestas");
    QString lookupsCaption = QStringLiteral("Búsquedas Personalizadas");
    // Upper case makes "it" and "IT" equal. Other codes keep the captions above, and German and
    // French each replace just one of the two.
    const QString lang = languageCode.toUpper();
    if (lang == QLatin1String("IT")) {
        lookupsCaption = QStringLiteral("Ricerche");
        cluesCaption = QStringLiteral("Definizioni");
    } else if (lang == QLatin1String("DE")) {
        cluesCaption = QStringLiteral("Hinweise");
    } else if (lang == QLatin1String("ES")) {
        cluesCaption = QStringLiteral("Pistas");
        lookupsCaption = QStringLiteral("Búsquedas");
    } else if (lang == QLatin1String("FR")) {
        lookupsCaption = QStringLiteral("Consultations");
    }
    Pages->addTab(page0, QStringLiteral("Opciones"));
    Pages->addTab(page1, QStringLiteral("Mostrar"));
    Pages->addTab(page2, cluesCaption);
    Pages->addTab(page3, lookupsCaption);
    Pages->addTab(page4, QStringLiteral("Diccionarios"));

    DefaultCheck = NamedCheck("DefaultCheck", QStringLiteral("&Guardar por defecto"));
    DefaultCheck->setChecked(true);
    OKBtn = new QPushButton(QStringLiteral("OK"));
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // Enter presses OK, as Cancel and Help give up their auto-default role below.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancelar"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = new QPushButton(QStringLiteral("&Ayuda"));
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    CancelBtn->setAutoDefault(false);
    HelpBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Opens the same topic number as the dialog's help context. Without a main form the button
    // does nothing.
    connect(HelpBtn, &QPushButton::clicked, this, [] {
        if (TMain* main = MainForm())
            main->ShowHelp(120);
    });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(DefaultCheck);
    bottom->addStretch();
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);
    bottom->addWidget(HelpBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pages, 1);
    layout->addLayout(bottom);
    // Ties the dialog to its layout's size hint, so the user cannot resize it and it grows or
    // shrinks with its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The size has to be settled before centring. With the screen centre at (960, 540) and a
        // dialog of 600 by 400, rect().center() is (299, 199) and the dialog moves to (661, 341).
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TPrefDi::LoadFrom(const TMainSettings& s)
{
    CheckRadio(AutofindGroup, s.AutofindAlternatives != 0 ? 1 : 0);
    BackupFiles->setChecked(s.MakeBackups);
    InfoOnOpen->setChecked(s.ShowInfoOnOpen != 0);
    DefFolder->setChecked(s.ExportSameFolder != 0);
    AutoBackup->setChecked(s.AutoBackUpSeconds != 0);
    // Zero seconds means off and leaves the minutes alone. Whole minutes are shown, so 90 seconds
    // becomes 1 and would be stored as 60. Clamping happens in 64 bits, before the cast to int
    // could lose a large value.
    if (s.AutoBackUpSeconds != 0)
        BackupMins->setValue(
            int(std::clamp<int64_t>(s.AutoBackUpSeconds / 60, BackupMins->minimum(), BackupMins->maximum())));
    // Needed because toggled is sent only when the tick changes; if it already had the right
    // state, the minutes box would not be brought into line.
    AutoBackupClick();
    RightDown->setChecked(s.RightDownToggle);

    WordFont = s.WordListFont;
    DataFont = s.DatabaseFont;
    ShowSample(FontEx, WordFont);
    ShowSample(DataFontEx, DataFont);
    CursorCol->SetSelectedColor(s.CursorColor);
    SmoothCursor->setChecked(s.SmoothCursorDrawing != 0);
    // The program's own selection colour is shown as the box's default entry. StoreTo turns
    // clDefault back into that colour, so the setting never receives clDefault from here.
    SelBackCol->SetSelectedColor(s.SelCol == kDefaultSelectionColor ? clDefault : s.SelCol);
    SelForeCol->SetSelectedColor(s.SelColTxt);
    LetVisCol->SetSelectedColor(s.PuzVisColor);
    SelKeywordCol->SetSelectedColor(s.SelKeyCol);
    ThemeCol->SetSelectedColor(s.ThemeFillCol);
    BoldTheme->setChecked(s.ThemeColorOptions & ThemeColBold);
    ColoredTheme->setChecked(s.ThemeColorOptions & ThemeColColored);
    StyleCheckCol->SetSelectedColor(s.StyleCheckCol);
    NewClueSqCol->SetSelectedColor(s.NewClueSqCol);
    for (size_t i = 0; i < InsightColorBoxes.size(); ++i)
        InsightColorBoxes[i]->SetSelectedColor(s.GridInsightColors[i]);

    CheckRadio(ClueOrderGroup, s.ClueOrderByDirection ? 1 : 0);
    NoClueTxt->setText(s.NoClueTxt);
    // Values outside the three choices go to the nearest one, -1 to 0 and 7 to 2, so that a button
    // is always checked.
    CheckRadio(DatClueGroup, std::clamp(s.DefDatClue, 0, 2));
    // Without the dictionary program the boxes cannot act: they show no
    // tick, and the stored choice stays for when it is back.
    UseVtl->setChecked(s.VantrelAuto && UseVtl->isEnabled());
    UseVtlAlways->setChecked(s.VantrelAutoAlways && UseVtlAlways->isEnabled());
    NoOrphan->setChecked(s.NoOrphaning);
    DatabaseFormats->setChecked(s.UseDatabaseWordFormat);
    DatabaseNoPunct->setChecked(s.PunctInsensitiveClueSorting);
    DatabaseRecentFirst->setChecked(s.ShowRecentCluesFirst);
    // One byte holds four independent flags, a bit for each place where answers appear in
    // capitals. StoreTo puts it together again from the same four boxes.
    UpperAns->setChecked(s.UppercaseAnswers & UpperCaseBit(TUpperCaseAnswer::UpperReview));
    UpperExportAnswers->setChecked(s.UppercaseAnswers & UpperCaseBit(TUpperCaseAnswer::UpperExport));
    UppercaseFillIn->setChecked(s.UppercaseAnswers & UpperCaseBit(TUpperCaseAnswer::UpperFillin));
    UpperCaseClueSq->setChecked(s.UppercaseAnswers & UpperCaseBit(TUpperCaseAnswer::UpperClueSq));

    ClueDropDefaults->setPlainText(s.ClueDropDefaults.join(u'\n').trimmed());
    // The setting says "do not add" while the box says "add", so the value is inverted here and
    // again in StoreTo.
    CitationKeep->setChecked(!s.NoCitationAdd);
}

void TPrefDi::StoreTo(TMainSettings& s) const
{
    // Writes into settings that already hold the old values, and some lines below read them back
    // as a fallback. The drop-down lines are not stored here; they are fetched through
    // ClueDropLines.
    s.AutofindAlternatives = AutofindGroup->checkedId() == 1 ? 1 : 0;
    s.MakeBackups = BackupFiles->isChecked();
    s.ShowInfoOnOpen = InfoOnOpen->isChecked() ? 1 : 0;
    s.ExportSameFolder = DefFolder->isChecked() ? 1 : 0;
    s.AutoBackUpSeconds = AutoBackup->isChecked() ? int64_t(BackupMins->value()) * 60 : 0;
    s.RightDownToggle = RightDown->isChecked();

    s.WordListFont = WordFont;
    s.DatabaseFont = DataFont;
    // The old colour is passed in so that a box without a choice changes nothing.
    s.CursorColor = BoxColor(CursorCol, s.CursorColor);
    s.SmoothCursorDrawing = SmoothCursor->isChecked() ? 1 : 0;
    const TColor back = BoxColor(SelBackCol, s.SelCol);
    s.SelCol = back == clDefault ? kDefaultSelectionColor : back;
    s.SelColTxt = BoxColor(SelForeCol, s.SelColTxt);
    s.PuzVisColor = BoxColor(LetVisCol, s.PuzVisColor);
    s.SelKeyCol = BoxColor(SelKeywordCol, s.SelKeyCol);
    s.ThemeFillCol = BoxColor(ThemeCol, s.ThemeFillCol);
    // Rebuilt from the two boxes alone, so bits other than these two do not survive.
    s.ThemeColorOptions
        = uint8_t((BoldTheme->isChecked() ? ThemeColBold : 0) | (ColoredTheme->isChecked() ? ThemeColColored : 0));
    s.StyleCheckCol = BoxColor(StyleCheckCol, s.StyleCheckCol);
    s.NewClueSqCol = BoxColor(NewClueSqCol, s.NewClueSqCol);
    for (size_t i = 0; i < InsightColorBoxes.size(); ++i)
        s.GridInsightColors[i] = BoxColor(InsightColorBoxes[i], s.GridInsightColors[i]);

    s.ClueOrderByDirection = ClueOrderGroup->checkedId() == 1;
    s.NoClueTxt = NoClueTxt->text();
    // checkedId() is -1 when no button is checked, and this turns it into the first choice.
    s.DefDatClue = std::max(0, DatClueGroup->checkedId());
    // A disabled box is unticked whatever the setting was. Storing it would wipe the user's choice
    // merely because the dictionary was not loaded this time.
    if (UseVtl->isEnabled())
        s.VantrelAuto = UseVtl->isChecked();
    if (UseVtlAlways->isEnabled())
        s.VantrelAutoAlways = UseVtlAlways->isChecked();
    s.NoOrphaning = NoOrphan->isChecked();
    s.UseDatabaseWordFormat = DatabaseFormats->isChecked();
    s.PunctInsensitiveClueSorting = DatabaseNoPunct->isChecked();
    s.ShowRecentCluesFirst = DatabaseRecentFirst->isChecked();
    uint8_t upper = 0;
    if (UpperAns->isChecked())
        upper |= UpperCaseBit(TUpperCaseAnswer::UpperReview);
    if (UpperExportAnswers->isChecked())
        upper |= UpperCaseBit(TUpperCaseAnswer::UpperExport);
    if (UppercaseFillIn->isChecked())
        upper |= UpperCaseBit(TUpperCaseAnswer::UpperFillin);
    if (UpperCaseClueSq->isChecked())
        upper |= UpperCaseBit(TUpperCaseAnswer::UpperClueSq);
    s.UppercaseAnswers = upper;
    s.NoCitationAdd = !CitationKeep->isChecked();
}

void TPrefDi::SetLookups(const QList<QPair<QString, QString>>& lookups)
{
    m_lookups.clear();
    Lookups->clear();
    for (const auto& l : lookups) {
        // The incoming pair is file first, description second, while the stored record starts with
        // the description. The last member stays empty, as these files are already at their
        // target.
        m_lookups.append({l.second, l.first, QString()});
        Lookups->addItem(l.second);
    }
    Delete->setEnabled(false);
}

QStringList TPrefDi::ClueDropLines() const
{
    QStringList lines;
    // Blank lines are dropped and the others trimmed, so "  Cit. ", an empty line and "Ref" give
    // two entries, "Cit." and "Ref".
    for (const QString& line : ClueDropDefaults->toPlainText().split(u'\n')) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

void TPrefDi::AutoBackupClick()
{
    BackupMins->setEnabled(AutoBackup->isChecked());
}

void TPrefDi::FontButClick(QLabel* sample)
{
    // A reference, so the assignments below change the dialog's own copy of the font. The settings
    // see it when StoreTo runs, and cancelling the font dialog leaves both as they were.
    TStoredFont& stored = sample == FontEx ? WordFont : DataFont;
    TMyFontDialog dialog(this);
    dialog.SetFont(stored.font);
    dialog.ShowSizes(kMinSampleFontSize, kMaxSampleFontSize);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    stored.font = dialog.SelectedFont();
    // Stores 2 for a fixed-width font and 1 for a proportional one. QFontInfo describes the font
    // the system really found, which can differ from the one requested.
    stored.pitch = QFontInfo(stored.font.Font()).fixedPitch() ? 2 : 1;
    ShowSample(sample, stored);
}

void TPrefDi::LookupsClick()
{
    Delete->setEnabled(Lookups->currentRow() >= 0);
}

void TPrefDi::Button1Click()
{
    QString file;
    if (!OpenFileDlg(this, QStringLiteral("Agregar lista de búsqueda"), QStringLiteral("Archivo de texto"),
                     m_lookupFolder, file, QStringLiteral(".txt")))
        return;
    // The suggested description is the file name without its last suffix: `birds.old.txt` offers
    // `birds.old`.
    const std::optional<QString> description = ExecInputQuery(
        this, {QStringLiteral("Lista de búsqueda"), QStringLiteral("Descripción"), QFileInfo(file).completeBaseName()});
    if (!description || description->trimmed().isEmpty())
        return;
    const QString target = LookupTargetFile(file, *description, m_lookupFolder);
    if (target.isEmpty()) {
        MsgBox(QStringLiteral("La descripción no puede ser el nombre de un archivo: ") + *description,
               QStringLiteral("Lista de búsqueda"), MB_OK | MB_ICONERROR);
        return;
    }
    const QString source = QFileInfo(file).absoluteFilePath();
    // A source path is recorded only if the file has to come from elsewhere. For a file inside the
    // look-up folder LookupTargetFile returned this same absolute path, so the two strings match.
    // The entry is merely noted; no file is written.
    m_lookups.append({*description, target, source == target ? QString() : source});
    Lookups->addItem(*description);
}

void TPrefDi::DeleteClick()
{
    const int row = Lookups->currentRow();
    if (row < 0 || row >= m_lookups.size())
        return;
    // The record and its row go together to keep the indexes equal. The file it names is not
    // touched.
    m_lookups.removeAt(row);
    delete Lookups->takeItem(row);
    // Qt may select a neighbour after the removal. Clearing the row agrees with the disabled
    // button, so a second deletion needs a new click.
    Lookups->setCurrentRow(-1);
    Delete->setEnabled(false);
}

void TPrefDi::OKBtnClick()
{
    // A refused dictionary entry keeps the dialog open on its page.
    if (!DictFrame->UpdateDict()) {
        // The tab widget needs the page itself, which became the frame's parent when the page's
        // layout took the frame in.
        Pages->setCurrentWidget(DictFrame->parentWidget());
        return;
    }
    // Just closes the dialog with the accepted result. The values remain in the widgets until
    // StoreTo and ClueDropLines are called.
    accept();
}

} // namespace qlx
