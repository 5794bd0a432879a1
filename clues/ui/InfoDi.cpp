/*
 * Shows and edits a puzzle's title, credits, solving instructions, metadata and custom fields on
 * three tabs. The owner fills the dialog with SetInfo and reads it back with GetInfo; nothing
 * reaches the puzzle data in between. Custom fields are kept as "name=value" lines in a list,
 * which is their only store while the dialog is open. The name and value boxes work on that list
 * through CustNameChange, which runs as they are typed in, and through the add button and clicks
 * on the list. The window's size is restored on construction and saved on destruction.
 */
#include "clues/ui/InfoDi.h"
#include "base/ui/WindowProcs.h"
#include "base/ui/Controls.h"

#include "clues/ui/QXRichEdit.h"
#include "clues/ui/RichFrame.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace qlx {

namespace {

// Makes a line edit with its object name set, so a form row can create the field and assign the
// member in one expression. The caller's layout gives it a parent.
QLineEdit* Edit(const char* name)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

TInfoDi::TInfoDi(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("InfoDi"));
    setWindowTitle(QStringLiteral("Información del rompecabezas"));
    setMinimumSize(459, 422);
    Pages = new QTabWidget;
    ShowWholeTitles(Pages);

    // ---- "Info. del rompecabezas"
    auto* info = new QWidget;
    auto* il = new QFormLayout(info);
    il->addRow(QStringLiteral("&Título:"), Title = Edit("Title"));
    il->addRow(QStringLiteral("&Autor:"), Author = Edit("Author"));
    auto* copyRow = new QHBoxLayout;
    copyRow->addWidget(Copy = Edit("Copy"));
    // The "#" target leads nowhere: it only makes the label a link, so that a click emits
    // linkActivated and runs Label7Click.
    Label7 = new QLabel(QStringLiteral("<a href=\"#\">Insertar símbolo ©</a>"));
    Label7->setObjectName(QStringLiteral("Label7"));
    copyRow->addWidget(Label7);
    // A row holding a layout gets no buddy of its own: without one the
    // label would show its access-key marker as text.
    auto* copyLabel = new QLabel(QStringLiteral("Dere&chos de autor:"));
    copyLabel->setBuddy(Copy);
    il->addRow(copyLabel, copyRow);
    Description = new QPlainTextEdit;
    Description->setObjectName(QStringLiteral("Description"));
    // Sends the field's events through eventFilter below, which selects the text on focus.
    Description->installEventFilter(this);
    il->addRow(QStringLiteral("&Descripción:"), Description);
    CopyBelowCheck = new QCheckBox(QStringLiteral("Copyright bajo la grilla"));
    CopyBelowCheck->setObjectName(QStringLiteral("CopyBelowCheck"));
    il->addRow(CopyBelowCheck);
    InfoFrame = new TRichEditFrame;
    InfoFrame->setObjectName(QStringLiteral("InfoFrame"));
    InfoFrame->Caption->setText(QStringLiteral("Resol&viendo Instrucciones:"));
    il->addRow(InfoFrame);
    Pages->addTab(info, QStringLiteral("Info. del rompecabezas"));

    // ---- "Metadatos"
    auto* meta = new QWidget;
    auto* ml = new QVBoxLayout(meta);
    auto* mf = new QFormLayout;
    mf->addRow(QStringLiteral("&Fecha:"), DateEdit = Edit("DateEdit"));
    mf->addRow(QStringLiteral("&Identificador:"), idEdit = Edit("idEdit"));
    mf->addRow(QStringLiteral("&Editor:"), EditorEdit = Edit("EditorEdit"));
    mf->addRow(QStringLiteral("&Publicador:"), PubEdit = Edit("PubEdit"));
    mf->addRow(QStringLiteral("De&rechos:"), RIghtsEdit = Edit("RIghtsEdit"));
    ml->addLayout(mf);
    auto* custom = new QGroupBox(QStringLiteral("Campos personalizados"));
    auto* cl = new QFormLayout(custom);
    cl->addRow(QStringLiteral("Nombre:"), CustName = Edit("CustName"));
    cl->addRow(QStringLiteral("Valor:"), CustValue = Edit("CustValue"));
    AddBut = new QPushButton(QStringLiteral("&Agregar"));
    AddBut->setObjectName(QStringLiteral("AddBut"));
    // Stays off until CustNameChange finds both a name and a value.
    AddBut->setEnabled(false);
    cl->addRow(AddBut);
    CustomList = new QListWidget;
    CustomList->setObjectName(QStringLiteral("CustomList"));
    cl->addRow(CustomList);
    ml->addWidget(custom);
    Pages->addTab(meta, QStringLiteral("Metadatos"));

    // ---- "Archivo"
    auto* file = new QWidget;
    auto* fl = new QVBoxLayout(file);
    fl->addWidget(new QLabel(QStringLiteral("Nombre de archivo:")));
    FileName = new QLabel;
    FileName->setObjectName(QStringLiteral("FileName"));
    FileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fl->addWidget(FileName);
    fl->addWidget(new QLabel(QStringLiteral("Plantilla:")));
    TemName = new QLabel;
    TemName->setObjectName(QStringLiteral("TemName"));
    fl->addWidget(TemName);
    ExplorerBut = new QPushButton(QStringLiteral("Abrir carpeta de archivos en el Explorador"));
    ExplorerBut->setObjectName(QStringLiteral("ExplorerBut"));
    fl->addWidget(ExplorerBut);
    fl->addStretch(1);
    Pages->addTab(file, QStringLiteral("Archivo"));

    auto* box = OkCancelButtons(this, OKBtn, CancelBtn);
    // An action button neither accepts nor rejects the dialog, so the puzzle information stays
    // open when it is pressed. No click handler is connected here; that is left to the owner.
    StatBut = box->addButton(QStringLiteral("E&stadísticas..."), QDialogButtonBox::ActionRole);
    StatBut->setObjectName(QStringLiteral("StatBut"));
    // Shown by an owner that can open the statistics window.
    StatBut->setVisible(false);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Pages);
    top->addWidget(box);

    connect(CustName, &QLineEdit::textChanged, this, [this] { CustNameChange(); });
    connect(CustValue, &QLineEdit::textChanged, this, [this] { CustNameChange(); });
    connect(AddBut, &QPushButton::clicked, this, [this] { AddButClick(); });
    connect(CustomList, &QListWidget::itemClicked, this, [this] { CustomListClick(); });
    connect(CustomList, &QListWidget::itemDoubleClicked, this, [this] { CustomListDblClick(); });
    connect(Label7, &QLabel::linkActivated, this, [this] { Label7Click(); });
    connect(ExplorerBut, &QPushButton::clicked, this, [this] { ExplorerButClick(); });
    // Uses the same key as SaveSize in the destructor; the two must match for the size to come
    // back.
    GetSizeOnly(this, QStringLiteral("Info"));
}

TInfoDi::~TInfoDi()
{
    // An exception leaving a destructor would end the program, so a failed save is dropped here.
    try {
        SaveSize(this, QStringLiteral("Info"));
    } catch (const std::exception&) {
        // The dialog reopens at its last saved size.
    }
}

// Loads every field from info and returns to the first tab. The puzzle's font goes only to the
// fields named in the loop; the metadata fields keep the dialog's font.
void TInfoDi::SetInfo(const TPuzzleInfo& info)
{
    for (QWidget* w : {static_cast<QWidget*>(Title), static_cast<QWidget*>(Author), static_cast<QWidget*>(Copy),
                       static_cast<QWidget*>(Description), static_cast<QWidget*>(InfoFrame->ClueEdit)})
        w->setFont(info.Font);
    Title->setText(info.Title);
    Author->setText(info.Author);
    Copy->setText(info.Copy);
    Description->setPlainText(info.Description);
    InfoFrame->SetSnippetText(info.Instructions);
    FileName->setText(info.FileName);
    TemName->setText(info.TemplateName);
    DateEdit->setText(info.Date);
    idEdit->setText(info.Identifier);
    EditorEdit->setText(info.Editor);
    PubEdit->setText(info.Publisher);
    RIghtsEdit->setText(info.Rights);
    // Emptied first because addItems appends: a second call would otherwise show the earlier
    // puzzle's fields too.
    CustomList->clear();
    CustomList->addItems(info.Custom);
    CopyBelowCheck->setChecked(info.CopyrightBelow);
    // The tick is set even when the box is hidden, so GetInfo returns the value it was given.
    CopyBelowCheck->setVisible(info.ShowCopyrightBox);
    ExplorerBut->setEnabled(info.FolderButton);
    Pages->setCurrentIndex(0);
}

// Writes only what the setter can edit. The font, file name, template name and the two display
// flags are left as they are in info, so a caller should pass the structure it gave to SetInfo if
// it needs them whole.
void TInfoDi::GetInfo(TPuzzleInfo& info) const
{
    info.Title = Title->text();
    info.Author = Author->text();
    info.Copy = Copy->text();
    info.Description = Description->toPlainText();
    info.Instructions = InfoFrame->SnippetText();
    info.Date = DateEdit->text();
    info.Identifier = idEdit->text();
    info.Editor = EditorEdit->text();
    info.Publisher = PubEdit->text();
    info.Rights = RIghtsEdit->text();
    // The lines are appended one by one, so the old ones must go first or each field would be
    // there twice.
    info.Custom.clear();
    for (int i = 0; i < CustomList->count(); ++i)
        info.Custom << CustomList->item(i)->text();
    info.CopyrightBelow = CopyBelowCheck->isChecked();
}

void TInfoDi::CustNameChange()
{
    const QString name = CustName->text().trimmed();
    if (!name.isEmpty()) {
        for (int i = 0; i < CustomList->count(); ++i) {
            if (CustomList->item(i)->text().contains(name + QLatin1Char('='))) {
                // An existing field takes the new value at once.
                CustomList->item(i)->setText(name + QLatin1Char('=') + CustValue->text());
                // Off, because the field is already in the list and adding it would make a second
                // line of the same name.
                AddBut->setEnabled(false);
                return;
            }
        }
    }
    // Reached when no line was matched: a new field needs a name and a value that are not just
    // blanks.
    AddBut->setEnabled(!name.isEmpty() && !CustValue->text().trimmed().isEmpty());
}

void TInfoDi::AddButClick()
{
    CustomList->addItem(CustName->text() + QLatin1Char('=') + CustValue->text());
    // With the signals blocked, CustNameChange does not run while the boxes are emptied, so the
    // button is switched off by hand below.
    const QSignalBlocker b1(CustName), b2(CustValue);
    CustName->clear();
    CustValue->clear();
    AddBut->setEnabled(false);
}

void TInfoDi::CustomListClick()
{
    QListWidgetItem* item = CustomList->currentItem();
    if (!item)
        return;
    const QString line = item->text();
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Setting the name would otherwise run CustNameChange while the value box still holds the
    // previous field's text. With "es" in that box and "Nivel=3" clicked, the line would briefly
    // become "Nivel=es".
    const QSignalBlocker b1(CustName), b2(CustValue);
    // Splits at the first equals sign, so a value may contain more of them: "Nota=a=b" gives the
    // name "Nota" and the value "a=b". A line without one becomes a name with an empty value.
    CustName->setText(eq < 0 ? line : line.left(eq));
    CustValue->setText(eq < 0 ? QString() : line.mid(eq + 1));
}

// Takes a field out of the list and into the two boxes, where it can be changed and added again or
// simply left out.
void TInfoDi::CustomListDblClick()
{
    QListWidgetItem* item = CustomList->currentItem();
    if (!item)
        return;
    CustomListClick();
    // takeItem hands the item over to the caller, so it must be deleted here; item may not be used
    // after this.
    delete CustomList->takeItem(CustomList->row(item));
    // Called by hand, as CustomListClick blocked the signals, and only after the line is gone:
    // were it still listed, it would be matched and the add button switched off. A field with an
    // empty value leaves the button off until one is typed.
    CustNameChange();
}

void TInfoDi::Label7Click()
{
    // Goes in at the cursor and replaces any selected text.
    Copy->insert(QStringLiteral("©"));
}

// Works from the file name shown on the label. The file itself need not exist, only its folder; a
// relative name is taken from the program's current directory.
void TInfoDi::ExplorerButClick()
{
    // Only a folder that exists is handed to the desktop.
    const QString folder = QFileInfo(FileName->text()).absolutePath();
    if (QFileInfo(folder).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool TInfoDi::eventFilter(QObject* watched, QEvent* event)
{
    // The description is selected whole when it gets the focus.
    if (watched == Description && event->type() == QEvent::FocusIn)
        Description->selectAll();
    // The event is passed on rather than consumed, so the field still gets its focus in the normal
    // way.
    return QDialog::eventFilter(watched, event);
}

} // namespace qlx
