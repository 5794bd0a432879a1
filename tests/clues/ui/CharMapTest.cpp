// The character map: the upper half of a character set on its buttons, the
// character-set box, the arrow keys and the characters it hands on.

#include "TestSupport.h"

#include "clues/CharMap.h"
#include "clues/ui/CharMapDi.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

TFont CharMapFont(uint8_t charset)
{
    TFont f(QStringLiteral("DejaVu Sans"), 14);
    f.SetCharset(charset);
    return f;
}

} // namespace

TEST(CharMap, LettersOfACharacterSet)
{
    const struct {
        int charset;
        int code;
        char16_t letter;
    } cases[] = {
        {204, 0xC0, u'А'}, // Cyrillic page: capital A
        {204, 0xFF, u'я'}, //
        {0, 0xE9, u'é'}, // Western page
        {0, 129, u'\u0132'}, // no character of its own: the digraphs
        {0, 130, u'\u0133'}, {161, 0xC1, u'Α'}, // Greek
        {162, 0xD0, u'Ğ'}, // Turkish
        {238, 0x8A, u'Š'}, // Central European
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharMapLetters(c.charset)[size_t(c.code - 128)], QChar(c.letter)) << c.charset << " " << c.code;
    // Only the Western page gets the digraphs.
    EXPECT_NE(CharMapLetters(204)[1], QChar(0x0132));

    // Bytes a code page leaves undefined are no letters.
    const struct {
        int charset;
        int code;
    } undefined[] = {
        {0, 0x8D}, {0, 0x8F}, {0, 0x90}, {0, 0x9D}, {204, 0x98}, {161, 0xD2}, {161, 0xFF},
    };
    for (const auto& c : undefined)
        EXPECT_TRUE(CharMapLetters(c.charset)[size_t(c.code - 128)].isNull()) << c.charset << " " << c.code;
    for (const int charset : {0, 186, 238, 161, 204, 162})
        for (const QChar c : CharMapLetters(charset))
            EXPECT_TRUE(c.isNull() || (c != u'?' && c != QChar(0xFFFD) && c.category() != QChar::Other_Control))
                << charset << " " << int(c.unicode());
}

TEST(CharMap, ArrowMovesStayWithinTheUpperHalf)
{
    const struct {
        int code;
        TCharMapMove move;
        int to;
    } cases[] = {
        {128, TCharMapMove::Down, 144}, {239, TCharMapMove::Down, 255},  {240, TCharMapMove::Down, -1},
        {144, TCharMapMove::Up, 128},   {143, TCharMapMove::Up, -1},     {129, TCharMapMove::Left, 128},
        {128, TCharMapMove::Left, -1},  {254, TCharMapMove::Right, 255}, {255, TCharMapMove::Right, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharMapMoveCode(c.code, c.move), c.to) << c.code << " " << int(c.move);
    EXPECT_EQ(CharMapCharsetIndex(204), 4);
    EXPECT_EQ(CharMapCharsetIndex(128), -1);
}

TEST(CharMapWindow, ACyrillicFontThenTheWesternSet)
{
    TCharMapDi map;
    map.SetNewFont(CharMapFont(204));
    EXPECT_EQ(map.LangBox->currentText(), QStringLiteral("ruso"));
    EXPECT_EQ(map.Button(0xC0)->text(), QStringLiteral(" А "));
    EXPECT_EQ(map.ButPan->font().pointSize(), 10);

    map.LangBox->setCurrentIndex(0);
    emit map.LangBox->activated(0);
    EXPECT_EQ(map.PanelCharset(), 0);
    EXPECT_EQ(map.Button(0xC0)->text(), QStringLiteral(" À "));
    EXPECT_EQ(map.Button(129)->Letter, QChar(0x0132));
    EXPECT_EQ(map.Button(130)->Letter, QChar(0x0133));
    // The font given stays the one the window compares with.
    EXPECT_EQ(map.Font().Charset(), 204);

    // A font outside the six sets selects none.
    map.SetNewFont(CharMapFont(128));
    EXPECT_EQ(map.LangBox->currentIndex(), -1);
}

TEST(CharMapWindow, ClicksAndArrowKeys)
{
    TCharMapDi map;
    map.SetNewFont(CharMapFont(0));
    map.show();
    map.activateWindow();
    QApplication::processEvents();
    QString typed;
    map.InsertLet = [&](QChar c) {
        typed += c;
    };
    map.Button(0xE9)->click();
    map.Button(0xF1)->click();
    EXPECT_EQ(typed, QStringLiteral("éñ"));

    map.Button(130)->setFocus();
    QTest::keyClick(map.Button(130), Qt::Key_Down);
    EXPECT_TRUE(map.Button(146)->hasFocus());
    QTest::keyClick(map.Button(146), Qt::Key_Right);
    EXPECT_TRUE(map.Button(147)->hasFocus());
    QTest::keyClick(map.Button(147), Qt::Key_Up);
    EXPECT_TRUE(map.Button(131)->hasFocus());
    // Up from the first row stays.
    QTest::keyClick(map.Button(131), Qt::Key_Up);
    EXPECT_TRUE(map.Button(131)->hasFocus());

    // At the edges of the upper half the focus stays (a page with a letter
    // at every corner).
    map.SetNewFont(CharMapFont(204));
    const struct {
        int code;
        Qt::Key key;
    } edges[] = {{128, Qt::Key_Left}, {143, Qt::Key_Up}, {240, Qt::Key_Down}, {255, Qt::Key_Right}};
    for (const auto& e : edges) {
        map.Button(e.code)->setFocus();
        QTest::keyClick(map.Button(e.code), e.key);
        EXPECT_TRUE(map.Button(e.code)->hasFocus()) << e.code;
    }
    map.SetNewFont(CharMapFont(0));

    // An undefined byte is a blank, disabled button the arrows pass over.
    for (const int code : {0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_FALSE(map.Button(code)->isEnabled()) << code;
        EXPECT_TRUE(map.Button(code)->text().isEmpty()) << code;
        map.Button(code)->click();
    }
    EXPECT_EQ(typed, QStringLiteral("éñ")) << "nothing typed by a blank button";
    map.Button(0x9C)->setFocus();
    QTest::keyClick(map.Button(0x9C), Qt::Key_Right);
    EXPECT_TRUE(map.Button(0x9E)->hasFocus());
    map.Button(0xAD)->setFocus();
    QTest::keyClick(map.Button(0xAD), Qt::Key_Up);
    EXPECT_TRUE(map.Button(0xAD)->hasFocus()) << "only blank buttons above";
    // Another character set enables them again where it has letters.
    map.SetNewFont(CharMapFont(204));
    EXPECT_TRUE(map.Button(0x8D)->isEnabled());
    EXPECT_EQ(map.Button(0x8D)->text(), QStringLiteral(" Ќ "));
    EXPECT_FALSE(map.Button(0x98)->isEnabled());
    map.SetNewFont(CharMapFont(0));

    // Nothing receives characters: a click does nothing.
    map.InsertLet = nullptr;
    map.Button(0xE9)->click();
    EXPECT_EQ(typed, QStringLiteral("éñ"));
    map.Button2->click();
    EXPECT_FALSE(map.isVisible());
}
