// A dialog's binding table: each row fills its control from the model and
// stores it back, conditional rows follow the model as stored so far.

#include "base/ui/Bindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

enum class TKind : uint8_t { Plain = 0, Framed = 1, Shaded = 2 };

struct TModel {
    int Size = 0;
    uint8_t Small = 0;
    bool Hidden = false; // shown as "visible", the opposite
    TKind Kind = TKind::Plain;
    QString List;
    bool Custom = false;
    struct {
        int Length = 0;
    } Arrow;
};

// A small dialog: the controls and their table.
struct Dialog {
    QWidget owner;
    QSpinBox* size = new QSpinBox(&owner);
    QSpinBox* small = new QSpinBox(&owner);
    QCheckBox* visible = new QCheckBox(&owner);
    QButtonGroup* kind = new QButtonGroup(&owner);
    QComboBox* list = new QComboBox(&owner);
    QCheckBox* custom = new QCheckBox(&owner);
    QSpinBox* length = new QSpinBox(&owner);
    TBindings<TModel> table;

    Dialog()
    {
        for (QSpinBox* s : {size, small, length})
            s->setRange(0, 500);
        for (int id = 0; id < 3; ++id)
            kind->addButton(new QRadioButton(&owner), id);
        list->addItems({"Español", "Inglés", "Temas"});
        table.Spin(size, &TModel::Size)
            .Spin(small, &TModel::Small)
            .Check(visible, &TModel::Hidden, true)
            .Radio(kind, &TModel::Kind)
            .Choice(list, &TModel::List)
            .Check(custom, &TModel::Custom)
            .Only([](const TModel& m) { return m.Custom; },
                  [this](TBindings<TModel>& c) { c.Spin(length, [](auto& m) { return &m.Arrow.Length; }); });
    }
};

} // namespace

TEST(Bindings, EveryRowFillsItsControlAndStoresItBack)
{
    Dialog d;
    TModel m;
    m.Size = 75;
    m.Small = 12;
    m.Hidden = true;
    m.Kind = TKind::Shaded;
    m.List = "inglés"; // the entry is found in any letter case
    m.Custom = true;
    m.Arrow.Length = 40;
    d.table.Load(m);
    EXPECT_EQ(d.size->value(), 75);
    EXPECT_EQ(d.small->value(), 12);
    EXPECT_FALSE(d.visible->isChecked());
    EXPECT_EQ(d.kind->checkedId(), 2);
    EXPECT_EQ(d.list->currentText(), "Inglés");
    EXPECT_EQ(d.length->value(), 40);

    d.size->setValue(80);
    d.small->setValue(20);
    d.visible->setChecked(true);
    d.kind->button(1)->setChecked(true);
    d.list->setCurrentIndex(2);
    d.length->setValue(44);
    TModel out = m;
    d.table.Store(out);
    EXPECT_EQ(out.Size, 80);
    EXPECT_EQ(out.Small, 20);
    EXPECT_FALSE(out.Hidden);
    EXPECT_EQ(out.Kind, TKind::Framed);
    EXPECT_EQ(out.List, "Temas");
    EXPECT_EQ(out.Arrow.Length, 44);
}

TEST(Bindings, ConditionalRowsFollowTheModelAsStoredSoFar)
{
    struct Case {
        const char* name;
        bool customBefore, customChosen;
        int lengthAfter;
    };
    // The model's length is 10; the box is set to 99 in the dialog.
    const Case cases[] = {
        {"custom kept", true, true, 99},
        {"custom chosen in the dialog", false, true, 99},
        {"custom turned off", true, false, 10},
        {"never custom", false, false, 10},
    };
    for (const Case& c : cases) {
        Dialog d;
        d.length->setValue(7);
        TModel m;
        m.Custom = c.customBefore;
        m.Arrow.Length = 10;
        d.table.Load(m);
        // A row left out on load keeps what the box showed before.
        EXPECT_EQ(d.length->value(), c.customBefore ? 10 : 7) << c.name;
        d.custom->setChecked(c.customChosen);
        d.length->setValue(99);
        d.table.Store(m);
        EXPECT_EQ(m.Custom, c.customChosen) << c.name;
        EXPECT_EQ(m.Arrow.Length, c.lengthAfter) << c.name;
    }
}

TEST(Bindings, UnknownChoiceShowsTheFirstEntryAndNoRadioStoresZero)
{
    Dialog d;
    TModel m;
    m.List = "Francés";
    m.Kind = TKind(7); // no button has this id: the group stays unchecked
    d.table.Load(m);
    EXPECT_EQ(d.list->currentIndex(), 0);
    EXPECT_EQ(d.kind->checkedId(), -1);
    d.table.Store(m);
    EXPECT_EQ(m.List, "Español");
    EXPECT_EQ(m.Kind, TKind::Plain);
}
