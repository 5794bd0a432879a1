/*
 * Runs the setup program from its command line to its exit status. SetupMain prepares the
 * application, RunSetup turns exceptions into a message and status 1, and RunSetupJob sends the
 * run to the removal, the uninstall launcher or the install wizard. The wizard is a stack of
 * pages: m_page decides what the Next button does, and each step shows the following page, while
 * the work on files and registry is handed to m_back. In a silent run each page calls its own next
 * step, so the whole install happens inside OKBtnClick without the dialog being run.
 */
#include "install/ui/MainInstallDi.h"
#include "base/ui/ModalDialogs.h"

#include "base/ui/Icons.h"

#include "base/Exceptions.h"
#include "base/Language.h"
#include "base/OSProcs.h"
#include "base/ui/Dialogs.h"
#include "base/ui/WindowProcs.h"
#include "install/SetupStart.h"
#include "install/SetupState.h"
#include "install/Uninstall.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"
#include "platform/ui/MsgBoxDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QTranslator>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cstdio>

#include <unistd.h>

namespace qlx {

namespace {

const QString kInstallCaption = QStringLiteral("Instalar");

// Held in a function, so it is constructed at first use and does not depend on the order in which
// static objects are set up.
TProgramStarter& Starter()
{
    static TProgramStarter starter;
    return starter;
}

bool StartProgram(const QString& program)
{
    // A starter set through SetProgramStarter replaces the whole start, the superuser check below
    // included.
    if (Starter())
        return Starter()(program);
    // The program is the user's: never started with the superuser's rights.
    if (::geteuid() == 0)
        return false;
    return RunProgram(program, {}, false, false);
}

// The toolkit's own buttons (Yes, No) in the edition's language.
void InstallSetupTranslations(const QString& languageCode)
{
    // Only the language part counts: "ES" and "es_MX" both give "es". English needs no file, as
    // the toolkit's own texts are English.
    const QString lang = languageCode.left(2).toLower();
    if (lang.isEmpty() || lang == QStringLiteral("en") || !QCoreApplication::instance())
        return;
    // Owned by the application object, because the texts are looked up as long as dialogs are
    // shown; a translator that loads nothing is deleted at once.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_") + lang, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

QLabel* WrappedLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// A dialog of a label and a row of buttons, each ending it with its result.
void BuildQuestion(QDialog* d, const QString& text, const std::vector<std::pair<int, QString>>& buttons,
                   const QString& labelName)
{
    auto* layout = new QVBoxLayout(d);
    auto* label = WrappedLabel(text, d);
    label->setObjectName(labelName);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    row->addStretch();
    bool first = true;
    for (const auto& [result, caption] : buttons) {
        auto* b = new QPushButton(caption, d);
        b->setObjectName(QStringLiteral("Btn%1").arg(result));
        // The first button of the list answers the Enter key, so the order in which callers pass
        // the buttons matters.
        b->setDefault(first);
        first = false;
        // The result is copied into the handler, since the loop variable is gone by the time of
        // the click. The dialog is also the context object, which ends the connection with it.
        QObject::connect(b, &QPushButton::clicked, d, [d, r = result] { d->done(r); });
        row->addWidget(b);
    }
    layout->addLayout(row);
}

} // namespace

// Closing the dialog without a button ends it with QDialog::Rejected (0), so whoever reads the
// result must expect that value besides those of the buttons.
TReplaceListDi::TReplaceListDi(const QString& text, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ReplaceListDi"));
    setWindowTitle(QStringLiteral("Sustituir Lista"));
    BuildQuestion(this, text,
                  {{kReplaceListYes, QStringLiteral("Sí")},
                   {kReplaceListNo, QStringLiteral("No")},
                   {kReplaceListRename, QStringLiteral("&Renombrar versión antigua")}},
                  QStringLiteral("Label"));
}

TReplaceDi::TReplaceDi(const QString& text, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ReplaceDi"));
    setWindowTitle(QStringLiteral("Instalar"));
    BuildQuestion(this, text,
                  {{kReplaceYes, QStringLiteral("&Sí")},
                   {kReplaceNo, QStringLiteral("&No")},
                   {kReplaceYesToAll, QStringLiteral("Si &a todo")},
                   {kReplaceNoToAll, QStringLiteral("No a &todo")}},
                  QStringLiteral("Prompt"));
}

// Hands back the starter it replaces, so that a caller can restore it later. An empty one brings
// back the normal start of the program.
TProgramStarter SetProgramStarter(TProgramStarter starter)
{
    TProgramStarter old = std::move(Starter());
    Starter() = std::move(starter);
    return old;
}

TMainInstallDi::TMainInstallDi(const QString& sourceFolder, QWidget* parent)
    : QDialog(parent)
    , m_back(this)
{
    setObjectName(QStringLiteral("MainInstallDi"));
    setWindowTitle(QStringLiteral("Instalación del Quorlex"));
    auto* layout = new QVBoxLayout(this);
    auto* header = new QLabel(QStringLiteral("<b>Instalación del Quorlex</b>"), this);
    header->setObjectName(QStringLiteral("Header"));
    layout->addWidget(header);

    // The pages are added in the order of the TPage values, because ShowPage uses the value as the
    // index in this stack. A new page needs the same place in both.
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(m_pages, 1);

    // Folder page.
    auto* dirTab = new QWidget;
    dirTab->setObjectName(QStringLiteral("DirTab"));
    auto* dirLayout = new QVBoxLayout(dirTab);
    dirLayout->addWidget(WrappedLabel(
        QStringLiteral("El Quorlex se instalará en una ubicación estándar por defecto. Haga clic en Instalar para "
                       "comenzar."),
        dirTab));
    m_advBtn = new QPushButton(QStringLiteral("Opciones avanzadas"), dirTab);
    m_advBtn->setObjectName(QStringLiteral("AdvBtn"));
    m_advBtn->setCheckable(true);
    dirLayout->addWidget(m_advBtn, 0, Qt::AlignLeft);
    m_advOptions = new QGroupBox(dirTab);
    m_advOptions->setObjectName(QStringLiteral("AdvOptions"));
    auto* advLayout = new QVBoxLayout(m_advOptions);
    advLayout->addWidget(new QLabel(QStringLiteral("Directorio de instalación:"), m_advOptions));
    auto* dirRow = new QHBoxLayout;
    m_dirEdit = new QLineEdit(m_advOptions);
    m_dirEdit->setObjectName(QStringLiteral("DirEdit"));
    m_dirEdit->setMaxLength(256);
    dirRow->addWidget(m_dirEdit, 1);
    auto* browse = new QPushButton(QStringLiteral("&Examinar..."), m_advOptions);
    browse->setObjectName(QStringLiteral("BrowseBtn"));
    dirRow->addWidget(browse);
    advLayout->addLayout(dirRow);
    m_allUsers = new QCheckBox(QStringLiteral("Instalar para todos los usuarios de la máquina"), m_advOptions);
    m_allUsers->setObjectName(QStringLiteral("AllUsers"));
    advLayout->addWidget(m_allUsers);
    m_advOptions->setVisible(false);
    dirLayout->addWidget(m_advOptions);
    dirLayout->addStretch();
    connect(m_advBtn, &QPushButton::toggled, m_advOptions, &QWidget::setVisible);
    connect(browse, &QPushButton::clicked, this, &TMainInstallDi::BrowseClick);
    // The default folder follows the choice of all users until the user
    // types one of his own.
    connect(m_allUsers, &QCheckBox::toggled, this, [this] {
        if (!m_dirEdit->isModified()) {
            // SetDefaultDir leaves a filled field alone, so the old default has to be cleared
            // first.
            m_dirEdit->clear();
            SetDefaultDir();
        }
    });
    m_pages->addWidget(dirTab);

    // Copy page.
    auto* waitTab = new QWidget;
    waitTab->setObjectName(QStringLiteral("WaitTab"));
    auto* waitLayout = new QVBoxLayout(waitTab);
    waitLayout->addWidget(new QLabel(QStringLiteral("Instalación de archivos..."), waitTab));
    auto* instRow = new QHBoxLayout;
    instRow->addWidget(new QLabel(QStringLiteral("Instalación:"), waitTab));
    m_instLab = new QLabel(waitTab);
    m_instLab->setObjectName(QStringLiteral("InstLab"));
    instRow->addWidget(m_instLab, 1);
    waitLayout->addLayout(instRow);
    m_progress = new QProgressBar(waitTab);
    m_progress->setObjectName(QStringLiteral("Progress"));
    // ShowProgress caps its positions at the same 200.
    m_progress->setRange(0, 200);
    m_progress->setValue(0);
    waitLayout->addWidget(m_progress);
    waitLayout->addStretch();
    m_pages->addWidget(waitTab);

    // Language page.
    auto* engTab = new QWidget;
    engTab->setObjectName(QStringLiteral("EngTab"));
    auto* engLayout = new QVBoxLayout(engTab);
    engLayout->addWidget(new QLabel(QStringLiteral("Which variety of English would you like to use?"), engTab));
    m_usEng = new QRadioButton(QStringLiteral("&American English"), engTab);
    m_usEng->setObjectName(QStringLiteral("UsEng"));
    m_ukEng = new QRadioButton(QStringLiteral("&British English"), engTab);
    m_ukEng->setObjectName(QStringLiteral("UKEng"));
    m_ukEng->setChecked(true);
    m_canEng = new QRadioButton(QStringLiteral("&Canadian English"), engTab);
    m_canEng->setObjectName(QStringLiteral("CanEng"));
    m_auEng = new QRadioButton(QStringLiteral("Inglés a&ustraliano"), engTab);
    m_auEng->setObjectName(QStringLiteral("AuEng"));
    for (QRadioButton* r : {m_usEng, m_ukEng, m_canEng, m_auEng})
        engLayout->addWidget(r);
    engLayout->addWidget(WrappedLabel(QStringLiteral("Otros idiomas están disponibles en la configuración de lista "
                                                     "de palabras opcionales. Instalar éstos luego."),
                                      engTab));
    m_langListBut = new QCheckBox(QStringLiteral("Instalar lista de palabras %s"), engTab);
    m_langListBut->setObjectName(QStringLiteral("LangListBut"));
    // Ticked but hidden: the tick counts only once ShowLanguagePage has shown the box. That method
    // also replaces the caption, so its "%s" does not reach the screen.
    m_langListBut->setChecked(true);
    m_langListBut->setVisible(false);
    m_defaultLangBut = new QCheckBox(QStringLiteral("Usar como predeterminado"), engTab);
    m_defaultLangBut->setObjectName(QStringLiteral("DefaultLangBut"));
    m_defaultLangBut->setVisible(false);
    engLayout->addWidget(m_langListBut);
    engLayout->addWidget(m_defaultLangBut);
    engLayout->addStretch();
    m_pages->addWidget(engTab);

    // Shortcut page.
    auto* iconTab = new QWidget;
    iconTab->setObjectName(QStringLiteral("IconTab"));
    auto* iconLayout = new QVBoxLayout(iconTab);
    iconLayout->addWidget(new QLabel(QStringLiteral("¿Dónde te gustaría un ícono?"), iconTab));
    // The tag is the number MakeIconsAndFinish collects for DoMakeIcons; the flag is the tick the
    // box starts with.
    const struct {
        int tag;
        const char* name;
        const char* caption;
        bool ticked;
    } boxes[] = {{8, "IconStartMenu", "&En el Menú de Inicio", false},
                 {5, "IconPrograms", "Bajo programas en el menú Inicio", true},
                 {1, "IconDesktop", "E&n el escritorio", true},
                 {-1, "IconFolder", "En la &carpeta del Quorlex", false}};
    for (const auto& b : boxes) {
        auto* box = new QCheckBox(QString::fromUtf8(b.caption), iconTab);
        box->setObjectName(QString::fromLatin1(b.name));
        box->setProperty("tag", b.tag);
        box->setChecked(b.ticked);
        iconLayout->addWidget(box);
        m_iconBoxes << box;
    }
    iconLayout->addStretch();
    m_pages->addWidget(iconTab);

    // Closing page.
    auto* doneTab = new QWidget;
    doneTab->setObjectName(QStringLiteral("DoneTab"));
    auto* doneLayout = new QVBoxLayout(doneTab);
    doneLayout->addWidget(WrappedLabel(
        QStringLiteral("El nuevo asistente de rompecabezas le guiará a través a los pasos básicos. Existe a mayores "
                       "un extenso fichero de ayuda, presione F1 en cualquier momento para obtener información de "
                       "ayuda relevante."),
        doneTab));
    doneLayout->addWidget(
        WrappedLabel(QStringLiteral("Instalación completada. ¡Puede comenzar a crear sus rompecabezas!"), doneTab));
    doneLayout->addStretch();
    m_pages->addWidget(doneTab);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_okBtn = new QPushButton(QStringLiteral("Siguie&nte >"), this);
    m_okBtn->setObjectName(QStringLiteral("OKBtn"));
    m_okBtn->setDefault(true);
    m_cancelBtn = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(m_okBtn);
    buttons->addWidget(m_cancelBtn);
    layout->addLayout(buttons);
    connect(m_okBtn, &QPushButton::clicked, this, &TMainInstallDi::NextClick);
    connect(m_cancelBtn, &QPushButton::clicked, this, &TMainInstallDi::CancelBtnClick);
    setFixedSize(520, 360);

    // m_back was given this dialog before any widget existed; this call comes once they are all
    // built.
    m_back.FormsDone(sourceFolder);

    // Earlier installations for all users tick the box.
    const bool machineWritable = CanWriteMachineKey();
    if (machineWritable) {
        const TLanguageSettings& lang = LanguageSettings();
        TRegistry machine(HKEY_LOCAL_MACHINE, KEY_READ);
        // The key of the current version is enough by itself; the older ones below must also hold
        // an "Author" value to count as an installation.
        bool found = machine.KeyExists(lang.ProductRegKey);
        QStringList older;
        for (const char* v : {"8", "9", "10"})
            older << lang.BaseRegKey + u'\\' + QLatin1String(v);
        if (lang.LanguageCode == QStringLiteral("EN"))
            older << QStringLiteral("\\SOFTWARE\\Tamsel\\Quorlex\\7")
                  << QStringLiteral("\\SOFTWARE\\Tamsel\\Quorlex\\6.0");
        for (const QString& key : older) {
            if (found)
                break;
            if (machine.OpenKeyReadOnly(key)) {
                found = machine.ValueExists(QStringLiteral("Author"));
                machine.CloseKey();
            }
        }
        m_allUsers->setChecked(found);
    }
    // setChecked fires its handler only on a change, so a box that stays unticked would leave the
    // field empty. Clearing and filling it here covers both cases.
    m_dirEdit->clear();
    SetDefaultDir();
    m_userLanguage = UserLanguageName();
    m_okBtn->setText(QStringLiteral("Instalar"));
    ShowPage(TPage::Dir);
}

TMainInstallDi::~TMainInstallDi() = default;

void TMainInstallDi::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ForceForeground(this);
}

// The one place that changes m_page, so that the page on screen and the action of the Next button
// cannot drift apart.
void TMainInstallDi::ShowPage(TPage page)
{
    m_page = page;
    m_pages->setCurrentIndex(static_cast<int>(page));
}

// Fills the folder field only when it is empty; a folder the user typed or chose stays. The
// visibility of the box for all users is brought up to date on each call, filled field or not.
void TMainInstallDi::SetDefaultDir()
{
    const bool machineWritable = CanWriteMachineKey();
    m_allUsers->setVisible(machineWritable);
    // Unticking fires the toggled handler, which may call this method once more. That inner call
    // finds the box unticked already, so the recursion ends there.
    if (!machineWritable)
        m_allUsers->setChecked(false);
    if (!m_dirEdit->text().isEmpty())
        return;
    // The folder of an earlier install of the same kind: a per-user one is
    // never the folder of an install for all users.
    QString folder;
    {
        TRegistry reg(m_allUsers->isChecked() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, KEY_READ);
        if (reg.OpenKeyReadOnly(LanguageSettings().ProductRegKey))
            folder = reg.ReadString(QStringLiteral("InstallRoot")).trimmed();
    }
    folder = QDir::fromNativeSeparators(folder);
    // "/opt/quorlex//" becomes "/opt/quorlex", while a lone "/" is kept, as it would otherwise
    // turn into an empty path.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    if (folder.isEmpty()) {
        if (m_allUsers->isChecked()) {
            folder = MachineInstallFolder();
        } else {
            const QString data = GetSpecialFolder(1);
            // The name is appended directly, so the data folder has to end with a slash, as the
            // fallback beside it does.
            folder = (data.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share/") : data)
                + LanguageSettings().ProgNameRoot;
        }
    }
    m_dirEdit->setText(QDir::toNativeSeparators(folder));
    // An unmodified field marks a default, which the box for all users may replace when it is
    // toggled.
    m_dirEdit->setModified(false);
}

// Called by RunSetupJob before the dialog is run. Interactively it only prepares the folder page;
// in a silent run it returns after the whole install has been carried out or given up.
void TMainInstallDi::OKBtnClick()
{
    SetDefaultDir();
    const TLanguageSettings& lang = LanguageSettings();
    if (lang.LanguageCode == QStringLiteral("EN") && !m_userLanguage.isEmpty()) {
        SetupBox(QStringLiteral("The program fully supports ") + m_userLanguage
                     + QStringLiteral(" crosswords. For information\non creating multi-lingual puzzles please see "
                                      "the section in the help\nfile on using different languages."),
                 QStringLiteral("Other languages"), MB_OK | MB_ICONINFORMATION);
    } else if (lang.LanguageCode != QStringLiteral("EN") && QLocale::system().language() == QLocale::English) {
        SetupBox(QStringLiteral("This version is in ") + lang.LanguageName
                     + QStringLiteral(".\n\nTo get an English version of the program please see "
                                      "https://www.quorlex.com/."),
                 QStringLiteral("Other languages"), MB_OK | MB_ICONINFORMATION);
    }
    if (SetupSilent()) {
        // A silent run cannot ask for the variety of English, so the territory of the system picks
        // the button that ApplyLanguagePage reads later. New Zealand takes the Australian lists,
        // and a territory not named here the British ones.
        switch (QLocale::system().territory()) {
        case QLocale::UnitedStates: m_usEng->setChecked(true); break;
        case QLocale::Canada: m_canEng->setChecked(true); break;
        case QLocale::Australia:
        case QLocale::NewZealand: m_auEng->setChecked(true); break;
        default: m_ukEng->setChecked(true);
        }
    }
    ShowPage(TPage::Dir);
    m_okBtn->setText(QStringLiteral("Instalar"));
    // This call does not pass through NextClick, so an exception from a silent install travels up
    // to RunSetup and is told there.
    if (SetupSilent())
        StartInstall();
}

void TMainInstallDi::NextClick()
{
    // A failure never leaves the button's handler: it is told, and the
    // wizard ends with the run marked as failed.
    try {
        switch (m_page) {
        case TPage::Dir: StartInstall(); break;
        // The button is disabled while files are copied; should a press arrive all the same, it
        // must not start a second copy.
        case TPage::Wait: break;
        case TPage::Eng: ApplyLanguagePage(); break;
        case TPage::Icon: MakeIconsAndFinish(); break;
        case TPage::Done: CancelBtnClick(); break;
        }
    } catch (const std::exception& e) {
        SetupBox(ExceptionText(e), kInstallCaption, MB_OK | MB_ICONERROR);
        // Without this, closing after a failure would first ask whether to cancel the
        // installation.
        m_askClose = false;
        close();
    }
}

void TMainInstallDi::BrowseClick()
{
    const QString chosen = BrowseForFolder(QStringLiteral("Instalar carpeta"), m_dirEdit->text());
    if (chosen.isEmpty())
        return;
    QString folder = QDir::fromNativeSeparators(chosen);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // The program gets a folder of its own below the chosen one: choosing "/opt" gives "/opt/"
    // followed by the versioned title.
    m_dirEdit->setText(QDir::toNativeSeparators(folder + LanguageSettings().VersionedTitle));
    // Set after setText, which clears the flag; it protects the chosen folder when the box for all
    // users is toggled.
    m_dirEdit->setModified(true);
}

// Checks the folder, hands all settings to m_back, copies the files and moves on to the next page.
// Each early return before the copy leaves the wizard on the folder page, where another folder can
// be entered.
void TMainInstallDi::StartInstall()
{
    QString folder = QDir::fromNativeSeparators(m_dirEdit->text().trimmed());
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    // An empty path must stay empty: QDir would take it for the current folder, and the check
    // further down could no longer refuse it. A relative path is made absolute here, before the
    // current folder is changed.
    if (!folder.isEmpty())
        folder = QDir(folder).absolutePath();
    // The user's files in the folder stay, but they are his: the install
    // goes there only when he says so, never in a silent run.
    if (!folder.isEmpty() && QFileInfo(folder).isDir() && TBack::HoldsOtherFiles(folder)
        && !TBack::IsEarlierInstall(folder) && !TBack::HoldsOnlyPayload(folder, m_back.SourceFolder)) {
        // Both refusals come before MakePath, so the folder is left exactly as it was found.
        if (SetupSilent()) {
            SetupBox(QStringLiteral("La carpeta %1 no está vacía y no es una instalación anterior del Quorlex: no se "
                                    "instala en ella sin preguntar. Elija una carpeta vacía o nueva.")
                         .arg(QDir::toNativeSeparators(folder)),
                     kInstallCaption, MB_OK | MB_ICONERROR);
            return;
        }
        if (SetupBox(QStringLiteral("La carpeta %1 no está vacía y no es una instalación anterior del Quorlex. Sus "
                                    "archivos se conservan. ¿Desea instalar en ella?")
                         .arg(QDir::toNativeSeparators(folder)),
                     kInstallCaption, MB_YESNO | MB_ICONQUESTION)
            != IDYES)
            return;
    }
    if (folder.isEmpty() || !m_back.MakePath(folder)) {
        // MakePath may have created some of the upper folders before it failed.
        m_back.RemoveWhatThisRunMade();
        SetupBox(QStringLiteral("No se pudo crear directorio. Por favor revise su entrada de directorio."),
                 kInstallCaption, MB_OK | MB_ICONERROR);
        return;
    }
    QDir::setCurrent(folder);
    // m_back gets its folder with a closing slash, as names are appended directly; the root
    // already ends with one and would become "//".
    const QString install = folder == QStringLiteral("/") ? folder : folder + u'/';
    // CopyFiles takes no arguments, so the folders, their names and the registry root must all be
    // set before it is called.
    m_back.InstallFolder = install;
    m_back.TemplateDirName = QStringLiteral("Templates");
    m_back.ListDirName = QStringLiteral("Word Lists");
    const bool allUsers = m_allUsers->isChecked();
    m_back.AllUsers = allUsers;
    // For all users, data and puzzles go inside the install folder and the machine hive is used.
    // Otherwise both go to folders of the user, under his own registry root.
    if (allUsers) {
        m_back.MainRegKey = HKEY_LOCAL_MACHINE;
        m_back.DataFolder = install;
        m_back.PuzzleFolder = install + QStringLiteral("Rompecabezas");
        // The installed program reads the machine hive beside itself.
        UseMachineHiveIn(folder);
    } else {
        m_back.MainRegKey = HKEY_CURRENT_USER;
        m_back.DataFolder = GetSpecialFolder(1) + LanguageSettings().VersionedTitle + u'/';
        m_back.MakePath(m_back.DataFolder);
        m_back.PuzzleFolder = GetSpecialFolder(4) + QStringLiteral("Rompecabezas");
    }
    ShowPage(TPage::Wait);
    // The copy runs inside this call, but ShowProgress processes events, so clicks are still
    // handled meanwhile. A second press of this button would otherwise enter NextClick during the
    // copy.
    m_okBtn->setEnabled(false);
    m_back.CopyFiles();
    m_okBtn->setEnabled(true);
    // Disabling the button sent the focus on to "Cancelar", where Enter
    // would ask to cancel; it goes back so that Enter continues.
    m_okBtn->setFocus();
    // A cancel confirmed while the files were copied ends the run here.
    if (m_closed)
        return;
    // The choice of a variety exists only for the English edition, and only when the main program
    // was really installed. Other runs go straight to the shortcuts.
    if (LanguageSettings().LanguageCode == QStringLiteral("EN") && m_back.MainProgramInstalled())
        ShowLanguagePage();
    else
        ShowIconPage();
}

void TMainInstallDi::ShowLanguagePage()
{
    const QString lists = m_back.ListFolder() + u'/';
    // The additional word list is offered only when the user's language is known and its ".lst"
    // file is not in the list folder yet. A silent run does not offer it, which keeps the two
    // boxes hidden.
    if (!m_userLanguage.isEmpty() && !SetupSilent()
        && !QFileInfo::exists(lists + m_userLanguage + QStringLiteral(".lst"))) {
        m_langListBut->setText(QStringLiteral("Instalar lista de palabras %1").arg(m_userLanguage));
        // Besides being a hint, the tool tip carries the bare language name to ApplyLanguagePage,
        // which could not read it cleanly from the caption.
        m_langListBut->setToolTip(m_userLanguage);
        m_langListBut->setVisible(true);
        m_defaultLangBut->setVisible(true);
    }
    ShowPage(TPage::Eng);
    m_okBtn->setText(QStringLiteral("Siguiente >"));
    if (SetupSilent())
        ApplyLanguagePage();
}

void TMainInstallDi::ApplyLanguagePage()
{
    // The numbers are 0 American, 1 British, 2 Canadian and 3 Australian. American is what remains
    // when none of the other three is chosen.
    const int variety = m_ukEng->isChecked() ? 1 : m_canEng->isChecked() ? 2 : m_auEng->isChecked() ? 3 : 0;
    m_back.ChangeLists(variety);
    QString defaultLanguage = QStringLiteral("English");
    // isHidden and not isVisible, because a widget counts as invisible whenever its window is not
    // on screen. Only an explicit hide is meant here.
    if (!m_langListBut->isHidden() && m_langListBut->isChecked()) {
        const QString language = m_langListBut->toolTip();
        // The additional list is optional, so a failure is told and the install continues with
        // "English" as the default. Left to NextClick, the same exception would end the wizard.
        try {
            if (m_back.InstallLang(language, m_defaultLangBut->isChecked()))
                defaultLanguage = language;
        } catch (const std::exception& e) {
            SetupBox(QString::fromUtf8(e.what()), kInstallCaption, MB_OK | MB_ICONERROR);
        }
    }
    // Written in each case, also when no additional list was offered.
    m_back.WriteDefListLang(defaultLanguage);
    ShowIconPage();
}

void TMainInstallDi::ShowIconPage()
{
    m_back.initDoIcons();
    ShowPage(TPage::Icon);
    m_okBtn->setText(QStringLiteral("Siguiente >"));
    if (SetupSilent())
        MakeIconsAndFinish();
}

// Collects the tags in the order the boxes were built. With the ticks they start with, the list is
// 5 and 1: the programs menu and the desktop.
void TMainInstallDi::MakeIconsAndFinish()
{
    QList<int> tags;
    for (QCheckBox* box : m_iconBoxes) {
        if (box->isChecked())
            tags << box->property("tag").toInt();
    }
    m_back.DoMakeIcons(tags);
    ShowDonePage();
}

void TMainInstallDi::ShowDonePage()
{
    m_cancelBtn->setEnabled(false);
    m_okBtn->setText(QStringLiteral("Cerrar"));
    // Both flags must be set before the silent branch below: the first lets the window close
    // without a question, the second lets CancelBtnClick start the program.
    m_askClose = false;
    m_finished = true;
    ShowPage(TPage::Done);
    if (SetupSilent())
        CancelBtnClick();
}

// Serves the Cancel button and also the last page, where the Next button reads "Cerrar" and leads
// here.
void TMainInstallDi::CancelBtnClick()
{
    // close() is false when closeEvent refused, which means the user chose to go on with the
    // installation.
    if (!close())
        return;
    // m_finished is set only on the last page, so a cancelled run starts nothing.
    if (m_finished && m_back.MainProgramInstalled())
        StartProgram(m_back.MainProgram());
}

void TMainInstallDi::closeEvent(QCloseEvent* event)
{
    if (m_askClose
        && SetupBox(QStringLiteral("¿Está seguro que quiere cancelar la instalación?"), kInstallCaption,
                    MB_YESNO | MB_ICONQUESTION)
            != IDYES) {
        event->ignore();
        return;
    }
    // Tells StartInstall, which may still be inside CopyFiles further up the call stack, not to
    // show another page when the copy returns.
    m_closed = true;
    event->accept();
    QDialog::closeEvent(event);
}

int TMainInstallDi::AskReplaceList(const QString& text)
{
    TReplaceListDi d(text, this);
    return ExecModal(d);
}

// The result is the constant of the pressed button, which BuildQuestion passes to done(); nothing
// is remembered here, so an answer meant for all files is for the caller to keep.
int TMainInstallDi::AskReplace(const QString& text)
{
    TReplaceDi d(text, this);
    return ExecModal(d);
}

void TMainInstallDi::ShowFile(const QString& name)
{
    m_instLab->setText(name);
}

void TMainInstallDi::ShowProgress(int position)
{
    // Positions above 200 are cut to the end of the bar.
    m_progress->setValue(std::min(position, 200));
    // Keeps the window painted during the copy and lets a cancel through. closeEvent, with its
    // question, can therefore run inside this call.
    QCoreApplication::processEvents();
}

namespace {

// Carries out one job and returns its exit status. Exceptions are not handled here but passed on
// to RunSetup.
int RunSetupJob(const QString& programPath, const QStringList& args)
{
    const QFileInfo program(programPath);
    const TSetupRoute route = RouteSetup(program.fileName(), args, qEnvironmentVariable("sfxcmd"));
    // Set before the first message, so that the rest of the run already knows whether it may ask.
    SetSetupSilent(route.silent);
    // Comes before the choice of the job, so a running program stops a removal just as it stops an
    // install.
    if (MainProgramRunning()) {
        SetupBox(QStringLiteral("Cerrar Quorlex antes de instalar"), kInstallCaption,
                 MB_OK | MB_ICONSTOP | MB_TASKMODAL);
        return 1;
    }
    const QString ownFolder = program.absolutePath();
    switch (route.job) {
    case TSetupJob::Uninstall:
        // The settings come from the folder to be removed, as this job is given that folder
        // separately from its own. The other two jobs read them from the folder the program lies
        // in.
        InitLanguageSettings(QDir::fromNativeSeparators(route.folder));
        InstallSetupTranslations(LanguageSettings().LanguageCode);
        return Uninstall(route.folder, ownFolder);
    case TSetupJob::UninstallLauncher:
        InitLanguageSettings(ownFolder);
        InstallSetupTranslations(LanguageSettings().LanguageCode);
        return StartUninstall(program.absoluteFilePath(), route.silent);
    case TSetupJob::Install: break;
    }
    InitLanguageSettings(ownFolder);
    InstallSetupTranslations(LanguageSettings().LanguageCode);
    // Must come before the wizard is constructed, whose constructor already asks whether the
    // machine key can be written. StartInstall points the hive to the chosen folder later.
    UseMachineHiveIn(MachineInstallFolder());
    TMainInstallDi wizard(ownFolder);
    // The welcome page is never shown: its Next runs at once, and in a
    // silent run every page after it does the same.
    wizard.OKBtnClick();
    // In a silent run the install has already taken place inside OKBtnClick, so there is no dialog
    // left to run.
    if (!route.silent)
        ExecModal(wizard);
    // The test of the machine hive's rights leaves an empty hive behind
    // when nothing was installed there.
    RemoveHiveIfEmpty(HKEY_LOCAL_MACHINE);
    // The flag was cleared at the start of RunSetup, so it speaks of this run alone.
    return SetupFailed() ? 1 : 0;
}

} // namespace

int RunSetup(const QString& programPath, const QStringList& args)
{
    // The flag outlives a single call, so a failure of an earlier run in the same process must not
    // show in this one's status.
    SetSetupFailed(false);
    // Whatever fails on the way (a hive that cannot be locked on a read-only
    // home, a folder that cannot be read) ends the run with its reason and a
    // failing status, never with the runtime's abort.
    const QString caption = QFileInfo(programPath).fileName() == UninstallProgramName()
        ? QStringLiteral("Desinstalar Quorlex")
        : kInstallCaption;
    try {
        // A returned status is passed on unchanged; an exception is told in one of the handlers
        // and falls through to the 1 at the end.
        return RunSetupJob(programPath, args);
    } catch (const std::exception& e) {
        SetupBox(ExceptionText(e), caption, MB_OK | MB_ICONERROR | MB_TASKMODAL);
    } catch (...) {
        SetupBox(QStringLiteral("Error inesperado: el programa de instalación se detuvo."), caption,
                 MB_OK | MB_ICONERROR | MB_TASKMODAL);
    }
    return 1;
}

// Expects the arguments of main. What depends on the environment is settled before the application
// object is created, because the toolkit picks its platform at that moment.
int SetupMain(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The link names the real file, also when the program was found through PATH or a symbolic
    // link. That matters because its file name helps to select the job and its folder is read for
    // the settings; argv[0] is the fallback.
    QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (self.isEmpty() && argc > 0)
        self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    // A silent run shows no window and needs no display.
    const TSetupRoute route = RouteSetup(QFileInfo(self).fileName(), args, qEnvironmentVariable("sfxcmd"));
    // A platform the caller has already chosen is respected. RunSetupJob works out the route again
    // for the job itself; here only the silent flag is used.
    if (route.silent && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tested after the platform is set, and before QApplication, which ends the process when it
    // finds no display. No window can be shown yet, so the reason goes to the error output.
    if (NoScreenReachable()) {
        std::fprintf(stderr, "%s\n",
                     QStringLiteral("No hay pantalla (ni DISPLAY ni WAYLAND_DISPLAY están definidas): sin ella el "
                                    "programa de instalación solo corre sin preguntas (-s1).")
                         .toLocal8Bit()
                         .constData());
        return 1;
    }
    QApplication app(argc, argv);
    SetUpProgramIcons();
    InstallQtMsgBoxResponder();
    return RunSetup(self, args);
}

} // namespace qlx
