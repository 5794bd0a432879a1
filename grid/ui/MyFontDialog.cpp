/*
 * Lets the user pick a font by script, face and style, with an optional size, and hands it back as
 * a TFont. Control runs down a chain: a change of script refills the faces, a change of face
 * refills the styles, and a change of style redraws the sample. SetFont stores the starting font
 * in m_start and sets off that chain. SelectedFont starts from m_start and replaces just what the
 * dialog can choose, so the rest of the font comes through unchanged.
 */
#include "grid/ui/MyFontDialog.h"
#include "base/ui/Controls.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <cstdlib>

namespace qlx {

namespace {

// Pairs a Qt writing system with the character set number kept in a TFont; the table is searched
// in both directions.
struct TScriptCharset {
    QFontDatabase::WritingSystem ws;
    uint8_t charset;
};

// Writing systems that have a character set of their own.
constexpr TScriptCharset kScripts[] = {
    {QFontDatabase::Latin, 0},
    {QFontDatabase::Greek, 161},
    {QFontDatabase::Cyrillic, 204},
    {QFontDatabase::Hebrew, 177},
    {QFontDatabase::Arabic, 178},
    {QFontDatabase::Thai, 222},
    {QFontDatabase::Vietnamese, 163},
    {QFontDatabase::Japanese, 128},
    {QFontDatabase::Korean, 129},
    {QFontDatabase::SimplifiedChinese, 134},
    {QFontDatabase::TraditionalChinese, 136},
    {QFontDatabase::Symbol, 2},
};

} // namespace

// Returns 1 for a writing system that is not in the table, while Greek, for example, gives 161.
uint8_t TMyFontDialog::CharsetOf(QFontDatabase::WritingSystem ws)
{
    for (const TScriptCharset& s : kScripts)
        if (s.ws == ws)
            return s.charset;
    return 1;
}

// Not a full inverse of CharsetOf: a script without an entry becomes 1, and 1 comes back as Latin.
QFontDatabase::WritingSystem TMyFontDialog::WritingSystemOf(uint8_t charset)
{
    for (const TScriptCharset& s : kScripts)
        if (s.charset == charset)
            return s.ws;
    // Central European, Turkish and Baltic text is written in Latin letters.
    return QFontDatabase::Latin;
}

TMyFontDialog::TMyFontDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MyFontDialog"));
    setWindowTitle(QStringLiteral("Fuente"));
    auto* grid = new QGridLayout;
    auto* faceLabel = new QLabel(QStringLiteral("&Fuente:"));
    FaceList = new QListWidget;
    FaceList->setObjectName(QStringLiteral("FaceList"));
    faceLabel->setBuddy(FaceList);
    auto* styleLabel = new QLabel(QStringLiteral("E&stilo:"));
    StyleList = new QListWidget;
    StyleList->setObjectName(QStringLiteral("StyleList"));
    styleLabel->setBuddy(StyleList);
    auto* scriptLabel = new QLabel(QStringLiteral("Escrit&ura:"));
    ScriptBox = new QComboBox;
    ScriptBox->setObjectName(QStringLiteral("ScriptBox"));
    scriptLabel->setBuddy(ScriptBox);
    // The writing system is stored as item data, so the code can find it whatever name is
    // displayed. Any is left out because it stands for no particular script.
    for (QFontDatabase::WritingSystem ws : QFontDatabase::writingSystems()) {
        if (ws != QFontDatabase::Any)
            ScriptBox->addItem(QFontDatabase::writingSystemName(ws), int(ws));
    }
    Sample = new QLabel(QStringLiteral("AaBbYyZz"));
    Sample->setObjectName(QStringLiteral("Sample"));
    Sample->setMinimumHeight(60);
    Sample->setAlignment(Qt::AlignCenter);
    Sample->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(faceLabel, 0, 0);
    grid->addWidget(styleLabel, 0, 1);
    grid->addWidget(FaceList, 1, 0);
    grid->addWidget(StyleList, 1, 1);
    grid->addWidget(scriptLabel, 2, 0);
    grid->addWidget(ScriptBox, 3, 0);
    grid->addWidget(Sample, 2, 1, 2, 1);
    m_sizeLabel = new QLabel(QStringLiteral("&Tamaño:"));
    SizeBox = new QSpinBox;
    SizeBox->setObjectName(QStringLiteral("SizeBox"));
    m_sizeLabel->setBuddy(SizeBox);
    grid->addWidget(m_sizeLabel, 4, 0);
    grid->addWidget(SizeBox, 5, 0);
    // The size controls stay hidden unless ShowSizes is called, and until then SelectedFont keeps
    // the starting size.
    m_sizeLabel->setVisible(false);
    SizeBox->setVisible(false);

    auto* buttons = OkCancelButtons(this, OKBtn, CancelBtn);
    ApplyBtn = buttons->addButton(QStringLiteral("Aplicar"), QDialogButtonBox::ApplyRole);
    ApplyBtn->setObjectName(QStringLiteral("ApplyBtn"));
    connect(ApplyBtn, &QPushButton::clicked, this, &TMyFontDialog::applied);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // Connected after the script box is filled, because adding its first item already changes the
    // current index and would run FillFaces too early.
    connect(ScriptBox, &QComboBox::currentIndexChanged, this, [this] { FillFaces(); });
    connect(FaceList, &QListWidget::currentRowChanged, this, [this] { FillStyles(); });
    connect(StyleList, &QListWidget::currentRowChanged, this, [this] { UpdateSample(); });
}

// Lists the faces for the chosen script and keeps the current face if it is still there, or the
// starting font's face when none is selected.
void TMyFontDialog::FillFaces()
{
    const QString keep = FaceList->currentItem() ? FaceList->currentItem()->text() : m_start.Name();
    const auto ws = QFontDatabase::WritingSystem(ScriptBox->currentData().toInt());
    // Clearing and refilling would otherwise fire currentRowChanged and rebuild the styles midway;
    // FillStyles is called once at the end instead.
    QSignalBlocker block(FaceList);
    FaceList->clear();
    // Only scalable faces: the letters are drawn at every cell size.
    for (const QString& family : QFontDatabase::families(ws)) {
        if (QFontDatabase::isScalable(family) && !QFontDatabase::isPrivateFamily(family))
            FaceList->addItem(family);
    }
    const QList<QListWidgetItem*> found = FaceList->findItems(keep, Qt::MatchFixedString);
    // The comparison ignores case. If the face does not support the new script, the first row is
    // taken, or -1 when the list is empty.
    FaceList->setCurrentRow(found.isEmpty() ? (FaceList->count() > 0 ? 0 : -1) : FaceList->row(found.first()));
    FillStyles();
}

void TMyFontDialog::FillStyles()
{
    const QString keep
        = StyleList->currentItem() ? StyleList->currentItem()->text() : QFontDatabase::styleString(m_start.Font());
    // Faces name their plain style differently ("Regular", "Book",
    // "Roman"), so when the name is not found the style nearest in slant
    // and weight stands in; the first row would turn a plain font into
    // whatever style the face lists first. The sample still shows the
    // style chosen with the previous face.
    const QFont before = StyleList->currentItem() ? Sample->font() : m_start.Font();
    // keep and before have to be read before this point, since clear removes the current item they
    // depend on.
    QSignalBlocker block(StyleList);
    StyleList->clear();
    const QString family = FaceList->currentItem() ? FaceList->currentItem()->text() : QString();
    if (!family.isEmpty())
        StyleList->addItems(QFontDatabase::styles(family));
    int row = -1;
    const QList<QListWidgetItem*> found = StyleList->findItems(keep, Qt::MatchFixedString);
    if (!found.isEmpty())
        row = StyleList->row(found.first());
    for (int i = 0, best = INT_MAX; found.isEmpty() && i < StyleList->count(); ++i) {
        const QFont f = QFontDatabase::font(family, StyleList->item(i)->text(), 12);
        // A wrong slant costs 10000, more than any difference in weight, so slant decides first.
        // Coming from an upright 400, an upright 700 scores 300 and an italic 400 scores 10000, so
        // the upright bold wins. On a tie the style listed first stays.
        const int distance = (f.italic() != before.italic() ? 10000 : 0) + std::abs(f.weight() - before.weight());
        if (distance < best) {
            best = distance;
            row = i;
        }
    }
    StyleList->setCurrentRow(row < 0 && StyleList->count() > 0 ? 0 : row);
    UpdateSample();
}

// Keeps the sample at its own size, at least 12 points, whatever SizeBox says. FillStyles later
// reads this font as the previous style, so it has to follow each change.
void TMyFontDialog::UpdateSample()
{
    QFont f = SelectedFont().Font();
    f.setPointSize(std::max(12, Sample->font().pointSize()));
    Sample->setFont(f);
}

void TMyFontDialog::SetFont(const TFont& font)
{
    m_start = font;
    const int ix = ScriptBox->findData(int(WritingSystemOf(font.Charset())));
    {
        // Without the blocker, FillFaces would run while the old face is still selected and would
        // keep that one.
        QSignalBlocker block(ScriptBox);
        ScriptBox->setCurrentIndex(std::max(0, ix));
    }
    // With no current rows, FillFaces and FillStyles fall back on m_start and not on the previous
    // choice.
    FaceList->setCurrentRow(-1);
    StyleList->setCurrentRow(-1);
    FillFaces();
}

// Call it after SetFont, since the first value comes from m_start. With limits 6 and 72, a size of
// 80 is shown as 72. minSize must not exceed maxSize.
void TMyFontDialog::ShowSizes(int minSize, int maxSize)
{
    m_sized = true;
    SizeBox->setRange(minSize, maxSize);
    SizeBox->setValue(std::clamp(m_start.Size(), minSize, maxSize));
    SizeBox->setVisible(true);
    m_sizeLabel->setVisible(true);
}

// Searches the faces listed for the current script, ignoring case. On failure the selection stays
// as it was; on success the row change refills the styles.
bool TMyFontDialog::SelectFace(const QString& family)
{
    const QList<QListWidgetItem*> found = FaceList->findItems(family, Qt::MatchFixedString);
    if (found.isEmpty())
        return false;
    FaceList->setCurrentItem(found.first());
    return true;
}

TFont TMyFontDialog::SelectedFont() const
{
    TFont f = m_start;
    if (FaceList->currentItem()) {
        const QString family = FaceList->currentItem()->text();
        const QString style = StyleList->currentItem() ? StyleList->currentItem()->text() : QString();
        f.SetName(family);
        // The style is just a name, so the font is looked up to learn whether it is bold or
        // italic; the 12 plays no part in the result.
        const QFont chosen = QFontDatabase::font(family, style, 12);
        // The dialog has no controls for underline and strikeout, so they are carried over, while
        // bold and italic are worked out afresh.
        uint8_t st = f.Style() & uint8_t(fsUnderline | fsStrikeOut);
        if (chosen.bold())
            st |= fsBold;
        if (chosen.italic())
            st |= fsItalic;
        f.SetStyle(st);
    }
    if (m_sized)
        f.SetSize(SizeBox->value());
    if (ScriptBox->currentIndex() >= 0) {
        // A font that starts with set 1 counts as Latin, so with Latin still selected it keeps 1
        // and does not become 0.
        const auto ws = QFontDatabase::WritingSystem(ScriptBox->currentData().toInt());
        // A set of its own only when the script changed: the Latin sets
        // (Central European, Turkish, Baltic) stay as they were.
        if (ws != WritingSystemOf(m_start.Charset()))
            f.SetCharset(CharsetOf(ws));
    }
    return f;
}

} // namespace qlx
