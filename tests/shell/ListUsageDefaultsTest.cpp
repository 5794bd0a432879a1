// The word-list usage dialog from a puzzle window, saved as the program's
// defaults: the stored records keep their exact bytes.

#include "ShellFixture.h"

#include "fill/ui/ListUsageDi.h"
#include "shell/CWWin.h"

#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QSpinBox>
#include <QTimer>

using namespace qlx;
using namespace qlx::test;

namespace {
// Drives the list-usage dialog opened from a puzzle's grid and checks what saving as default
// leaves in the registry. Eight distinct settings go in, so a swapped or dropped field shows up in
// the two stored records.
class ListUsageDefaults : public HiveTest { };
} // namespace

TEST_F(ListUsageDefaults, SaveAsDefaultWritesTheRecordsByteForByte)
{
    MakeUserKey();
    TMain main;
    auto* w = new TCWWin(&main, 3, 3);
    main.MdiArea()->addSubWindow(w);
    bool shown = false;
    // Queued before ChangeListUsage because that call does not return until the dialog closes; the
    // lambda runs inside the dialog's own event loop. A failed ASSERT leaves only the lambda,
    // which is why shown is checked afterwards.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TListUsageDi*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        shown = true;
        d->MinAnagScore->setValue(7);
        d->MaxAnags->setValue(8);
        d->MaxNum->setValue(9);
        d->MinFindScore->setValue(10);
        d->MinSpellScore->setValue(11);
        d->MinSpellLen->setValue(4);
        d->IgnoreUpper->setChecked(true);
        d->IgnoreCap->setChecked(false);
        d->SaveDefault->setChecked(true);
        d->accept();
    });
    EXPECT_TRUE(w->TheGrid->ChangeListUsage(0));
    EXPECT_TRUE(shown);
    const std::unique_ptr<TRegistry> reg = main.Registry();
    ASSERT_TRUE(reg);
    // Each number takes four bytes, lowest byte first: 7, 8, 9, then 10 as 0a000000.
    EXPECT_EQ(reg->ReadBinary(QStringLiteral("List Usage")).toHex(),
              QByteArray("070000000800000009000000"
                         "0a000000"));
    EXPECT_EQ(reg->ReadBinary(QStringLiteral("Spell data")).toHex(),
              QByteArray("0b00000004000000"
                         "01000000"));
    EXPECT_TRUE(w->TheGrid->HasChanged());
}
