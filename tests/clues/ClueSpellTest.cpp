// The clue spelling check's logic on plain texts: which words are flagged,
// what a change does to the rest of the text, and the words added during a
// check, merged once with the chosen score.

#include "tests/wordlists/ListHelpers.h"

#include "clues/ClueSpell.h"
#include "wordlists/WordList.h"

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

class TextUnderCheck : public ISpellText {
public:
    explicit TextUnderCheck(QString t)
        : text(std::move(t))
    {
    }
    QString Text() const override { return text; }
    void Select(int start, int length) override { selected = text.mid(start, length); }
    void Replace(int start, int length, const QString& with) override { text.replace(start, length, with); }
    QString text;
    QString selected;
};

// Answers in order (Ignore once the script ends); records every word asked
// about, as the text showed it selected.
class ScriptedDecider : public ISpellDecider {
public:
    TSpellAnswer Decide(const QString& word, bool canAdd, QString& replacement) override
    {
        asked << word;
        added << canAdd;
        if (next >= answers.size())
            return TSpellAnswer::Ignore;
        const auto& [answer, with] = answers[next++];
        if (answer == TSpellAnswer::Change)
            replacement = with;
        return answer;
    }
    std::vector<std::pair<TSpellAnswer, QString>> answers;
    size_t next = 0;
    QStringList asked;
    QList<bool> added;
};

std::unique_ptr<TWordList> SpellList()
{
    return MakeList(
        TempFile(QStringLiteral("spell.lst")), kCharsetUTF8,
        {{"el", 50}, {"perro", 50}, {"come", 50}, {"casa", 50}, {"l'eau", 50}, {"aujourd'hui", 50}, {"raro", 2}});
}

QStringList Flagged(TWordList& list, const TSpellRec& rec, const QString& text)
{
    list.OpenForRead(true);
    TClueSpeller speller(list, rec);
    TextUnderCheck t(text);
    ScriptedDecider d;
    speller.CheckText(t, d);
    list.CloseForRead(false);
    return d.asked;
}

} // namespace

TEST(ClueSpell, FlaggedWords)
{
    auto list = SpellList();
    struct Case {
        const char* text;
        int minLen;
        bool ignoreCap;
        bool ignoreUpper;
        QStringList flagged;
    };
    const Case cases[] = {
        {"El perro come", 2, false, false, {}},
        {"El gato come", 2, false, false, {QStringLiteral("gato")}},
        // Two-letter words are never flagged with a minimum of 3.
        {"xy perro zq", 3, false, false, {}},
        {"xy perro zq", 2, false, false, {QStringLiteral("xy"), QStringLiteral("zq")}},
        // Digits only never.
        {"El perro 1984", 2, false, false, {}},
        // A capital in the middle is skipped, at the very start it is not.
        {"Gato come Gato", 2, true, false, {QStringLiteral("Gato")}},
        {"Gato come Gato", 2, false, false, {QStringLiteral("Gato"), QStringLiteral("Gato")}},
        {"el GATO come", 2, false, true, {}},
        // Below the minimum score the word is not in the list.
        {"casa raro", 2, false, false, {QStringLiteral("raro")}},
        // Across an apostrophe, with the word before or after it.
        {"De l'eau", 2, false, false, {QStringLiteral("De")}},
        {"aujourd'hui", 2, false, false, {}},
        {"l'aigua", 2, false, false, {QStringLiteral("aigua")}},
    };
    for (const Case& c : cases) {
        TSpellRec rec;
        rec.MinSpellScore = 5;
        rec.MinSpellLen = c.minLen;
        rec.IgnoreCap = c.ignoreCap;
        rec.IgnoreUpper = c.ignoreUpper;
        EXPECT_EQ(Flagged(*list, rec, QString::fromUtf8(c.text)), c.flagged) << c.text;
    }
}

TEST(ClueSpell, ChangeGoesOnAfterTheReplacement)
{
    auto list = SpellList();
    for (const QString& with : {QStringLiteral("perro"), QStringLiteral("el")}) {
        list->OpenForRead(true);
        TClueSpeller speller(*list, TSpellRec());
        TextUnderCheck t(QStringLiteral("el perrro come gatto casa"));
        ScriptedDecider d;
        d.answers = {{TSpellAnswer::Change, with}};
        EXPECT_TRUE(speller.CheckText(t, d));
        list->CloseForRead(false);
        EXPECT_EQ(t.text, QStringLiteral("el %1 come gatto casa").arg(with));
        // The second unknown word is selected where it now stands.
        EXPECT_EQ(d.asked, (QStringList{QStringLiteral("perrro"), QStringLiteral("gatto")}));
        EXPECT_EQ(t.selected, QStringLiteral("gatto"));
    }
}

TEST(ClueSpell, AddedWordsAreNotFlaggedAgainAndMergeOnceWithTheScore)
{
    auto list = SpellList();
    list->OpenForRead(true);
    TClueSpeller speller(*list, TSpellRec());
    ScriptedDecider d;
    d.answers = {{TSpellAnswer::Add, {}}, {TSpellAnswer::IgnoreAll, {}}};
    TextUnderCheck first(QStringLiteral("gato y zorro"));
    TextUnderCheck second(QStringLiteral("el gato, el zorro, el gato"));
    EXPECT_TRUE(speller.CheckText(first, d));
    EXPECT_TRUE(speller.CheckText(second, d));
    list->CloseForRead(false);
    EXPECT_EQ(d.asked, (QStringList{QStringLiteral("gato"), QStringLiteral("zorro")}));
    EXPECT_EQ(speller.AddedWords(), QStringList{QStringLiteral("gato")});
    speller.MergeAdded(73);
    const QStringList words = Words(*list, 4);
    EXPECT_EQ(words.count(QStringLiteral("gato\t73")), 1) << words.join(u' ').toStdString();
    speller.MergeAdded(73);
    EXPECT_EQ(Words(*list, 4).count(QStringLiteral("gato\t73")), 1);
}

TEST(ClueSpell, CancelEndsTheCheckButKeepsTheWordsAdded)
{
    auto list = SpellList();
    list->OpenForRead(true);
    TClueSpeller speller(*list, TSpellRec());
    ScriptedDecider d;
    d.answers = {{TSpellAnswer::Add, {}}, {TSpellAnswer::Cancel, {}}};
    TextUnderCheck t(QStringLiteral("gato zorro lobo"));
    EXPECT_FALSE(speller.CheckText(t, d));
    list->CloseForRead(false);
    EXPECT_EQ(d.asked, (QStringList{QStringLiteral("gato"), QStringLiteral("zorro")}));
    speller.MergeAdded(40);
    EXPECT_TRUE(Words(*list, 4).contains(QStringLiteral("gato\t40")));
}

TEST(ClueSpell, KeysOfFiftyLettersAreNeverKnownNorAdded)
{
    auto list = SpellList();
    list->OpenForRead(true);
    TClueSpeller speller(*list, TSpellRec());
    TextUnderCheck t(QString(50, u'a'));
    ScriptedDecider d;
    speller.CheckText(t, d);
    list->CloseForRead(false);
    ASSERT_EQ(d.added.size(), 1);
    EXPECT_FALSE(d.added.front());
}
