/*
 * Builds the dialog in which the user changes how the review window shows citations, tags, row
 * spacing, font size and answer position. The constructor works in three steps: it creates the
 * controls, fills them from the host's settings and only then connects the handlers, an order that
 * must stay so that filling writes nothing back. From then on the host holds the current state. A
 * handler reads the settings afresh, changes one field, stores the record under the name of that
 * value and emits Changed for whoever has to redraw.
 */
#include "clues/ui/ReviewOptionsDi.h"

#include "base/PreferenceRanges.h"
#include "base/ui/ColorComboBox.h"
#include "clues/ui/ReviewDi.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qlx {

// host must not be null and has to outlive the dialog, which keeps the bare pointer and uses it
// again in the handlers. clueFontSize is the size shown while the font follows the clue
// properties.
TReviewOptionsDi::TReviewOptionsDi(QWidget* parent, IReviewHost* host, int clueFontSize)
    : QDialog(parent)
    , m_host(host)
    , m_clueFontSize(clueFontSize)
{
    setObjectName(QStringLiteral("ReviewOptionsDi"));
    setWindowTitle(QStringLiteral("Revisar opciones"));
    // This copy serves to fill the controls. The handlers ask the host again, so a setting stored
    // in the meantime is not overwritten with an old value.
    const TReviewSettings s = m_host->Settings();
    auto* top = new QVBoxLayout(this);

    auto* citeBox = new QGroupBox(QStringLiteral("Mostrar explicación/cita"), this);
    auto* citeLay = new QVBoxLayout(citeBox);
    CiteRadios = new QButtonGroup(this);
    CiteRadios->setObjectName(QStringLiteral("CiteRadios"));
    const char* citeNames[] = {"Nunca", "Cuando se establece", "Siempre"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(citeNames[i]), citeBox);
        r->setObjectName(QStringLiteral("CiteRadio%1").arg(i));
        // The button id is stored as the setting itself, so the order of the names has to match
        // the values 0, 1 and 2 of TReviewCitationsOpt.
        CiteRadios->addButton(r, i);
        citeLay->addWidget(r);
    }
    CiteColor = new TColorComboBox(citeBox);
    CiteColor->setObjectName(QStringLiteral("CiteColor"));
    citeLay->addWidget(CiteColor);
    top->addWidget(citeBox);

    ShowTags = new QCheckBox(QStringLiteral("Mostrar etiquetas"), this);
    ShowTags->setObjectName(QStringLiteral("ShowTags"));
    TagColor = new TColorComboBox(this);
    TagColor->setObjectName(QStringLiteral("TagColor"));
    auto* tagRow = new QHBoxLayout;
    tagRow->addWidget(ShowTags);
    tagRow->addWidget(TagColor);
    top->addLayout(tagRow);

    auto* spaceBox = new QGroupBox(QStringLiteral("Espaciado de pistas"), this);
    auto* spaceLay = new QVBoxLayout(spaceBox);
    ClueSpace = new QButtonGroup(this);
    ClueSpace->setObjectName(QStringLiteral("ClueSpace"));
    const char* spaceNames[] = {"Desde propiedades de la pista", "Fijo bien espaciado"};
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(spaceNames[i]), spaceBox);
        r->setObjectName(QStringLiteral("ClueSpace%1").arg(i));
        // Ids 0 and 1 are likewise the two values of Spacing.
        ClueSpace->addButton(r, i);
        spaceLay->addWidget(r);
    }
    top->addWidget(spaceBox);

    auto* fontBox = new QGroupBox(QStringLiteral("Tamaño de fuente"), this);
    auto* fontLay = new QGridLayout(fontBox);
    // These two need no button group: radio buttons with the same parent, here fontBox, exclude
    // one another.
    FontSizeDef = new QRadioButton(QStringLiteral("Desde propiedades de la pista"), fontBox);
    FontSizeDef->setObjectName(QStringLiteral("FontSizeDef"));
    FontSizeRev = new QRadioButton(QStringLiteral("Para revisión:"), fontBox);
    FontSizeRev->setObjectName(QStringLiteral("FontSizeRev"));
    FontSize = new QSpinBox(fontBox);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    // The result is dereferenced at once, so the name has to be one that PreferenceRangeOf knows.
    const TPreferenceRange& fontRange = *PreferenceRangeOf(QStringLiteral("Review fontsize"));
    FontSize->setRange(int(fontRange.Min), int(fontRange.Max));
    fontLay->addWidget(FontSizeDef, 0, 0, 1, 2);
    fontLay->addWidget(FontSizeRev, 1, 0);
    fontLay->addWidget(FontSize, 1, 1);
    top->addWidget(fontBox);

    auto* posRow = new QHBoxLayout;
    auto* posLabel = new QLabel(QStringLiteral("Posición respuesta %:"), this);
    ClueAnswerSpacing = new QSpinBox(this);
    ClueAnswerSpacing->setObjectName(QStringLiteral("ClueAnswerSpacing"));
    const TPreferenceRange& spacingRange = *PreferenceRangeOf(QStringLiteral("Review answer pos"));
    ClueAnswerSpacing->setRange(int(spacingRange.Min), int(spacingRange.Max));
    posLabel->setBuddy(ClueAnswerSpacing);
    posRow->addWidget(posLabel);
    posRow->addWidget(ClueAnswerSpacing);
    top->addLayout(posRow);

    auto* buttons = new QDialogButtonBox(this);
    // The reject role merely closes the dialog; changes are already stored by then, so nothing is
    // undone.
    QPushButton* close = buttons->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("CloseBtn"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);

    // Filled before the handlers are bound: filling stores nothing.
    if (QAbstractButton* b = CiteRadios->button(std::clamp(s.Citations, 0, 2)))
        b->setChecked(true);
    CiteColor->SetSelectedColor(s.CitationColor);
    CiteColor->setEnabled(s.Citations != RevCitationsNever);
    ShowTags->setChecked(s.Tags);
    TagColor->SetSelectedColor(s.TagColor);
    TagColor->setEnabled(s.Tags);
    if (QAbstractButton* b = ClueSpace->button(s.Spacing != 0 ? 1 : 0))
        b->setChecked(true);
    FontSizeDef->setChecked(s.FontSize == 0);
    FontSizeRev->setChecked(s.FontSize != 0);
    // A stored 0 stands for the clue font's size. With 0 stored and a clue size of 10, the box
    // shows 10, kept within its range, and is disabled.
    FontSize->setValue(s.FontSize != 0 ? s.FontSize : m_clueFontSize);
    FontSize->setEnabled(s.FontSize != 0);
    // A position outside 40 to 80 is pulled in for display: a stored 95 shows as 80 at most, and
    // the stored value stays until the box is changed.
    ClueAnswerSpacing->setValue(std::clamp(s.AnswerPos, 40, 80));
    m_filling = false;

    // idClicked comes once for a user's click, while idToggled would also report the button that
    // is released.
    connect(CiteRadios, &QButtonGroup::idClicked, this, [this](int id) {
        TReviewSettings v = m_host->Settings();
        v.Citations = id;
        CiteColor->setEnabled(id != RevCitationsNever);
        m_host->SetSettings(v, QStringLiteral("Review cites"));
        emit Changed(false);
    });
    connect(CiteColor, &TColorComboBox::colorChosen, this, [this] {
        TReviewSettings v = m_host->Settings();
        v.CitationColor = CiteColor->SelectedColor();
        m_host->SetSettings(v, QStringLiteral("Review cite color"));
        emit Changed(false);
    });
    connect(ShowTags, &QCheckBox::toggled, this, [this](bool on) {
        TReviewSettings v = m_host->Settings();
        v.Tags = on;
        TagColor->setEnabled(on);
        m_host->SetSettings(v, QStringLiteral("Review tags"));
        emit Changed(false);
    });
    connect(TagColor, &TColorComboBox::colorChosen, this, [this] {
        TReviewSettings v = m_host->Settings();
        v.TagColor = TagColor->SelectedColor();
        m_host->SetSettings(v, QStringLiteral("Review tag color"));
        emit Changed(false);
    });
    connect(ClueSpace, &QButtonGroup::idClicked, this, [this](int id) {
        TReviewSettings v = m_host->Settings();
        v.Spacing = id;
        m_host->SetSettings(v, QStringLiteral("Review spacing"));
        emit Changed(false);
    });
    // One handler serves both radio buttons: choosing the other one switches this one off and
    // arrives here with on false, which stores the number in the box as the fixed size.
    connect(FontSizeDef, &QRadioButton::toggled, this, [this](bool on) {
        FontSize->setEnabled(!on);
        TReviewSettings v = m_host->Settings();
        if (on) {
            v.FontSize = 0;
            // The clue size is put back for display, and the block keeps it from being reported as
            // a size the user picked.
            QSignalBlocker block(FontSize);
            FontSize->setValue(m_clueFontSize);
        } else {
            v.FontSize = FontSize->value();
        }
        m_host->SetSettings(v, QStringLiteral("Review fontsize"));
        emit Changed(true);
    });
    connect(FontSize, &QSpinBox::valueChanged, this, [this](int size) {
        // Zero is reserved for the clue font's size, and the number counts as a choice only while
        // the second radio button is on.
        if (size == 0 || !FontSizeRev->isChecked())
            return;
        TReviewSettings v = m_host->Settings();
        v.FontSize = size;
        m_host->SetSettings(v, QStringLiteral("Review fontsize"));
        emit Changed(true);
    });
    // Stepping from 55 to 58 with the arrows stores and signals three times; passing true lets the
    // listener gather these into one refresh.
    connect(ClueAnswerSpacing, &QSpinBox::valueChanged, this, [this](int pos) {
        TReviewSettings v = m_host->Settings();
        v.AnswerPos = pos;
        m_host->SetSettings(v, QStringLiteral("Review answer pos"));
        emit Changed(true);
    });
}

} // namespace qlx
