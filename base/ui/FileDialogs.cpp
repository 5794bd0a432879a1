/*
 * Builds and runs the open, save, template-name, folder and input dialogs, turning a request
 * struct into an optional result. The Exec functions ask the installed responder first and return
 * its answer unchanged; otherwise they check NoDisplayFor before running the Qt dialog, so a
 * missing screen comes back like a cancel. FileTypesFromFilter turns a filter text into file
 * types, which NameFilters renders in Qt's form. The encoding box travels as an index:
 * TextFileOpenRequest fills it, TOpenWithTemplateDialog shows it and CustomEncoding maps the
 * chosen index back to an encoding.
 */
#include "base/ui/FileDialogs.h"

#include "base/ui/ModalDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpression>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qlx {

namespace {

// Borrowed and never deleted here, so a responder has to stay alive until another one or null
// replaces it.
IFileDialogResponder* g_fileDialogResponder = nullptr;

// Gives one Qt filter per file type, in the same order; ExecSaveDialog relies on this to use a
// filter's position as an index into fileTypes.
QStringList NameFilters(const QList<TFileType>& types)
{
    QStringList filters;
    for (const TFileType& t : types) {
        // A name that lists its patterns already ("Archivo HTML
        // (*.html;*.htm)") would show them twice: the dialog's own list
        // takes their place.
        QString name = t.name.trimmed();
        const qsizetype open = name.lastIndexOf(QLatin1Char('('));
        // Only a bracketed part at the very end counts. An opening bracket at position 0 is left
        // alone, as cutting there would leave no name.
        if (open > 0 && name.endsWith(QLatin1Char(')'))) {
            const QString listed = name.mid(open + 1, name.size() - open - 2);
            // Both lists are sorted so that order doesn't matter: "Archivo HTML (*.html;*.htm)"
            // with the masks *.htm and *.html is cut to "Archivo HTML" and comes out as "Archivo
            // HTML (*.htm *.html)". A list that differs from the masks stays in the name.
            QStringList shown = listed.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
            QStringList masks = t.masks;
            shown.sort(Qt::CaseInsensitive);
            masks.sort(Qt::CaseInsensitive);
            if (shown == masks)
                name = name.left(open).trimmed();
        }
        // The two-argument arg() fills both places in one pass, so a "%2" inside a name isn't
        // taken for a placeholder.
        filters << QStringLiteral("%1 (%2)").arg(name, t.masks.join(QLatin1Char(' ')));
    }
    return filters;
}

// Qt's open dialog with one more row: a label and a drop-down box.
class TOpenWithTemplateDialog : public QFileDialog {
public:
    TOpenWithTemplateDialog(QWidget* parent, const TOpenDialogRequest& r)
        : QFileDialog(parent, r.title, r.folder)
    {
        setObjectName(QStringLiteral("OpenDialog"));
        setOption(QFileDialog::DontUseNativeDialog, true);
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(r.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        setNameFilters(NameFilters(r.fileTypes));
        setDefaultSuffix(r.defaultExt);
        if (!r.comboCaption.isEmpty()) {
            m_combo = new QComboBox(this);
            m_combo->setObjectName(QStringLiteral("TemplateCombo"));
            // The empty first entry stands for no choice, so box rows run one ahead of comboItems:
            // comboIndex -1 selects row 0, comboIndex 2 selects row 3.
            m_combo->addItem(QString());
            m_combo->addItems(r.comboItems);
            m_combo->setCurrentIndex(r.comboIndex + 1);
            if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
                // Read once before anything is added, so that the label and the box share the
                // first row below the existing ones.
                const int row = grid->rowCount();
                grid->addWidget(new QLabel(r.comboCaption, this), row, 0);
                grid->addWidget(m_combo, row, 1);
            }
        }
    }
    // Undoes the shift by one: row 0 gives -1, row 3 gives 2. No box gives -1 as well, the same as
    // no choice.
    int SelectedIndex() const { return m_combo ? m_combo->currentIndex() - 1 : -1; }

private:
    QComboBox* m_combo = nullptr;
};

// "Guardar como plantilla" and "Aplicar config. de plantilla".
class TTemplateDi : public QDialog {
public:
    TTemplateDi(QWidget* parent, const TTemplateDialogRequest& r)
        : QDialog(parent)
    {
        setObjectName(QStringLiteral("TemplateDi"));
        setWindowTitle(r.caption.isEmpty() ? QStringLiteral("Guardar como plantilla") : r.caption);
        auto* lay = new QVBoxLayout(this);
        auto* label = new QLabel(QStringLiteral("Nombre plan&tilla:"), this);
        TemName = new QComboBox(this);
        TemName->setObjectName(QStringLiteral("TemName"));
        TemName->setEditable(!r.listOnly);
        TemName->addItems(r.names);
        // Filling the box selects its first entry; -1 takes that back, so no template is
        // preselected.
        TemName->setCurrentIndex(-1);
        // A list-only box has no line edit.
        if (TemName->lineEdit())
            TemName->lineEdit()->clear();
        label->setBuddy(TemName);
        lay->addWidget(label);
        lay->addWidget(TemName);
        ClearAll = new QCheckBox(QStringLiteral("No guardar barras, letras, bloques y cuadrados de pistas"), this);
        ClearAll->setObjectName(QStringLiteral("ClearAll"));
        ClearAll->setEnabled(r.clearAllEnabled);
        ClearMeta = new QCheckBox(QStringLiteral("No guardar título, derechos de autor y otros metadatos"), this);
        ClearMeta->setObjectName(QStringLiteral("ClearMeta"));
        // Hidden boxes stay unchecked, so without showChecks both clearing answers are false.
        ClearAll->setVisible(r.showChecks);
        ClearMeta->setVisible(r.showChecks);
        lay->addWidget(ClearAll);
        lay->addWidget(ClearMeta);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        OKBtn = buttons->button(QDialogButtonBox::Ok);
        OKBtn->setObjectName(QStringLiteral("OKBtn"));
        OKBtn->setEnabled(false);
        lay->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // Connected only once OKBtn is set: DoChange uses it, and filling the box above already
        // changes the current text.
        connect(TemName, &QComboBox::currentTextChanged, this, [this] { DoChange(); });
    }
    // OK needs a name; a name of spaces counts (it is refused on saving).
    void DoChange() { OKBtn->setEnabled(!TemName->currentText().isEmpty()); }

    QComboBox* TemName;
    QCheckBox* ClearAll;
    QCheckBox* ClearMeta;
    QPushButton* OKBtn;
};

} // namespace

QList<TFileType> FileTypesFromFilter(const QString& filter)
{
    QList<TFileType> types;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Steps over pairs of name and masks. "A|*.a;*.b|C" splits into three parts: i = 0 gives A
    // with *.a and *.b; at i = 2 there is no part 3, so C is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        types << TFileType{parts[i], parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)};
    return types;
}

IFileDialogResponder* SetFileDialogResponder(IFileDialogResponder* responder)
{
    // Handed back so that a caller can reinstall the former responder when done.
    IFileDialogResponder* old = g_fileDialogResponder;
    g_fileDialogResponder = responder;
    return old;
}

std::optional<TOpenDialogResult> ExecOpenDialog(QWidget* parent, const TOpenDialogRequest& request)
{
    if (g_fileDialogResponder)
        return g_fileDialogResponder->Open(parent, request);
    TOpenWithTemplateDialog dlg(parent, request);
    // NoDisplayFor has to come first: without a screen it reports the dialog on the error output
    // and keeps exec() from being reached.
    if (NoDisplayFor(dlg.windowTitle()) || dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return TOpenDialogResult{dlg.selectedFiles(), dlg.SelectedIndex()};
}

QStringList TextFileEncodings()
{
    // selectedIndex counts in this order, and each text must be one that CustomEncoding knows; a
    // new entry without a branch there yields no encoding.
    return {QStringLiteral("ANSI"), QStringLiteral("Unicode"), QStringLiteral("UTF-8")};
}

TOpenDialogRequest TextFileOpenRequest(const QString& title)
{
    TOpenDialogRequest r;
    r.title = title;
    r.defaultExt = QStringLiteral("txt");
    r.fileTypes = FileTypesFromFilter(QStringLiteral("Archivo de texto (*.txt)|*.txt"));
    r.comboCaption = QStringLiteral("Codificación:");
    r.comboItems = TextFileEncodings();
    r.comboIndex = -1;
    return r;
}

std::optional<TEncoding> CustomEncoding(const QString& entry)
{
    // Names are compared exactly, case included: "UTF-8" is found, "utf-8" falls through to none.
    // More names are known here than the box offers.
    if (entry == QLatin1String("ANSI"))
        return TEncoding::AnsiEnc();
    if (entry == QLatin1String("ASCII"))
        return TEncoding::FromCodePage(20127);
    if (entry == QLatin1String("Unicode"))
        return TEncoding::Utf16LE();
    if (entry == QLatin1String("Big Endian Unicode"))
        return TEncoding::Utf16BE();
    if (entry == QLatin1String("UTF-7"))
        return TEncoding::FromCodePage(65000);
    if (entry == QLatin1String("UTF-8"))
        return TEncoding::Utf8();
    return std::nullopt;
}

std::optional<TEncoding> CustomEncoding(const TOpenDialogResult& result)
{
    const QStringList entries = TextFileEncodings();
    // Index -1, the empty row, ends here with no encoding; index 1 is "Unicode" and gives
    // UTF-16LE.
    if (result.selectedIndex < 0 || result.selectedIndex >= entries.size())
        return std::nullopt;
    return CustomEncoding(entries[result.selectedIndex]);
}

std::optional<QString> ExecSaveDialog(QWidget* parent, const TSaveDialogRequest& request)
{
    if (g_fileDialogResponder)
        return g_fileDialogResponder->Save(parent, request);
    QFileDialog dlg(parent, request.title, request.folder);
    dlg.setObjectName(QStringLiteral("SaveDialog"));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = NameFilters(request.fileTypes);
    dlg.setNameFilters(filters);
    dlg.setDefaultSuffix(request.defaultExt);
    // A name typed without extension takes the chosen file type's.
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, &request, filters](const QString& filter) {
        // filters was built from request.fileTypes in order, so the position found serves both
        // lists.
        const qsizetype i = filters.indexOf(filter);
        if (i < 0 || request.fileTypes[i].masks.isEmpty())
            return;
        // The first mask decides: "*.qlx" makes the suffix "qlx". A mask that doesn't begin with
        // "*." leaves the suffix set before in force.
        const QString mask = request.fileTypes[i].masks.first();
        if (mask.startsWith(QLatin1String("*.")))
            dlg.setDefaultSuffix(mask.mid(2));
    });
    dlg.selectFile(request.fileName);
    if (NoDisplayFor(dlg.windowTitle()) || dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().first();
}

std::optional<TTemplateDialogResult> ExecTemplateDialog(QWidget* parent, const TTemplateDialogRequest& request)
{
    if (g_fileDialogResponder)
        return g_fileDialogResponder->Template(parent, request);
    TTemplateDi dlg(parent, request);
    if (NoDisplayFor(dlg.windowTitle()) || dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // A disabled ClearAll counts as not chosen, whatever its check mark shows.
    return TTemplateDialogResult{dlg.TemName->currentText(), dlg.ClearAll->isEnabled() && dlg.ClearAll->isChecked(),
                                 dlg.ClearMeta->isChecked()};
}

std::optional<QString> ExecFolderDialog(QWidget* parent, const TFolderDialogRequest& request)
{
    if (g_fileDialogResponder)
        return g_fileDialogResponder->Folder(parent, request);
    // Checked beforehand because getExistingDirectory builds and runs its dialog in one call; it
    // reports a cancel as an empty string.
    if (NoDisplayFor(request.title))
        return std::nullopt;
    const QString folder = QFileDialog::getExistingDirectory(parent, request.title, request.folder);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

std::optional<QString> ExecInputQuery(QWidget* parent, const TInputBoxRequest& request)
{
    if (g_fileDialogResponder)
        return g_fileDialogResponder->InputBox(parent, request);
    QInputDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("InputBox"));
    dlg.setWindowTitle(request.caption);
    dlg.setLabelText(request.prompt);
    dlg.setTextValue(request.value);
    if (NoDisplayFor(dlg.windowTitle()) || dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // An accepted empty text is still a value, distinct from the none of a cancel.
    return dlg.textValue();
}

QString ExecInputBox(QWidget* parent, const TInputBoxRequest& request)
{
    // A cancel and an OK on unchanged text look alike here; a caller that must tell them apart
    // needs ExecInputQuery.
    return ExecInputQuery(parent, request).value_or(request.value);
}

} // namespace qlx
