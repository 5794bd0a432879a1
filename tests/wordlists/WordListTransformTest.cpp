// Whole-list score changes: the score rules, the rewrite that leaves the
// list as it was on any failure, and the scores of an installed English
// list per variant.

#include "tests/wordlists/ListHelpers.h"
#include "TestSupport.h"

#include "wordlists/WordListChange.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::AllWords;
using qlx::test::FileBytes;
using qlx::test::MakeList;
using qlx::test::MsgBoxes;
using qlx::test::TempDir;
using qlx::test::TempFile;

// With change set, AVal is added to the score: 15 - 20 = -5 is held at 0 and 95 + 20 = 115 at 100.
// With change off and a scale of 1.0 the score is set to AVal, so the last row gives 0 rather than
// 33. An OfVal of -1 matches every score, while an OfVal of 50 turns a 50 into 60 and lets a 40
// through.
TEST(ChangedScore, FollowsEachRule)
{
    struct Case {
        int s;
        bool change;
        int aVal, ofVal, round;
        double scale;
        int want;
    };
    // Rounding works on the scaled score in units of round: 50 * 0.5 = 25 is 2.5 tens, which goes
    // to the even 2 and gives 20, while 70 * 0.5 = 35 is 3.5 tens and gives 40. Rounding halves up
    // would give 30 for the first, so that row pins the tie rule.
    const Case cases[] = {
        {15, true, -20, -1, 1, 1.0, 0}, // added, clamped at 0
        {95, true, 20, -1, 1, 1.0, 100}, // clamped at 100
        {50, false, 60, 50, 1, 1.0, 60}, // only the scores of OfVal
        {40, false, 60, 50, 1, 1.0, 40}, {40, false, 60, -1, 1, 1.0, 60}, // every score
        {30, false, 0, -1, 1, 1.5, 45}, // scaled
        {70, false, 0, -1, 1, 2.0, 100}, {50, false, 0, -1, 10, 0.5, 20}, // scaled in steps of ten, halves to even
        {70, false, 0, -1, 10, 0.5, 40}, {33, false, 0, -1, 0, 1.5, 50}, // a round of 0 is no rounding (49.5 to even)
        {33, false, 0, -1, 0, 1.0, 0}, // set to AVal 0
    };
    for (const Case& k : cases)
        EXPECT_EQ(ChangedScore(k.s, k.change, k.aVal, k.ofVal, k.round, k.scale), k.want)
            << k.s << " " << k.change << " " << k.aVal << " " << k.ofVal << " " << k.round << " " << k.scale;
}

// The variant number is the position in each row, from 0 for United States to 3 for Australian.
// One stored score can split the variants: 58 gives 50 for 1 and 3, but 3 for 0 and 2.
TEST(InstallScore, MarksOfEachVariant)
{
    // Stored score -> United States, British, Canadian, Australian.
    const std::vector<std::pair<int, std::array<int, 4>>> cases = {
        {53, {50, 50, 50, 50}}, {58, {3, 50, 3, 50}}, {80, {3, 3, 3, 50}},
        {50, {50, 50, 50, 50}}, {29, {25, 2, 2, 2}}, // flags 1: United States only
        {7, {10, 10, 2, 10}}, // flags 3
    };
    for (const auto& [b, want] : cases)
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(InstallScore(b, v), want[size_t(v)]) << b << " variant " << v;
}

namespace {

// The scores are picked for the tests below: 15 drops under 0 when 20 is taken away, "mar" and
// "casa" share 50 so that a rule on one score must reach both, and 53, 58 and 80 also stand in the
// install table above.
std::unique_ptr<TWordList> Sample(const char* name)
{
    return MakeList(TempFile(QString::fromLatin1(name)), kCharsetUTF8,
                    {{"cat", 53}, {"colour", 58}, {"ute", 80}, {"sol", 15}, {"mar", 50}, {"casa", 50}});
}

// Names what a rewrite left behind. It relies on each list in the temporary folder ending in
// ".lst", so a test that saves another kind of file there would make the emptiness checks fail.
QStringList Temporaries()
{
    QStringList found;
    for (const QString& f : QDir(TempDir()).entryList(QDir::Files))
        if (!f.endsWith(QStringLiteral(".lst")))
            found << f;
    return found;
}

} // namespace

TEST(ChangeScores, RewritesEveryScore)
{
    auto l = Sample("cs.lst");
    // Takes 20 from each score: cat 53 to 33, mar and casa 50 to 30, and sol 15 to the floor of 0.
    l->ChangeScores(true, -20, -1, 1, 1.0);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("sol")), 0);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("mar")), 30);
    // Sets the scores that are now 30 to 60. It depends on the step before, which brought mar and
    // casa to 30; cat at 33 must stay.
    l->ChangeScores(false, 60, 30, 1, 1.0);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("mar")), 60);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("casa")), 60);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("cat")), 33);
    // Scales what the two earlier steps left: cat 33 * 1.5 = 49.5 and casa 60 * 1.5 = 90.
    l->ChangeScores(false, 0, -1, 0, 1.5); // a round of 0 divides nothing
    EXPECT_EQ(l->GetWordScore(QStringLiteral("cat")), 50); // 49.5 to even
    EXPECT_EQ(l->NumWords, 6u);
    // A second object reads the file afresh, so the 90 must have been saved and not just kept in
    // the memory of the first.
    TWordList again(l->FileName);
    EXPECT_EQ(again.GetWordScore(QStringLiteral("casa")), 90);
}

// A rewrite passes through several stages, and a fault is forced at each in turn. The old file
// must survive byte for byte, no temporary may remain, and the open object must still answer with
// the old scores.
TEST(ChangeScores, AFailureAtAnyStageLeavesTheFileAsItWas)
{
    for (TRewriteStage stage : {TRewriteStage::Block, TRewriteStage::Write, TRewriteStage::Rename}) {
        auto l = Sample("fail.lst");
        const QByteArray before = FileBytes(l->FileName);
        // The hook takes the stage by value and throws only there, so the stages before it run
        // normally and leave real work to undo.
        SetRewriteFaultHook([stage](TRewriteStage at, int) {
            if (at == stage)
                throw SimpleMessageException(QStringLiteral("fallo"));
        });
        // The same fault surfaces in two ways: ChangeScores lets the exception through, while
        // ChangeInstallScores turns it into a false result. The hook stays set across both calls.
        EXPECT_THROW(l->ChangeScores(true, 10, -1, 1, 1.0), SimpleMessageException);
        EXPECT_FALSE(l->ChangeInstallScores(1));
        // The hook outlives the call it was set for, so it is cleared before the checks; otherwise
        // later rewrites, in this test and others, would fail too.
        SetRewriteFaultHook({});
        EXPECT_EQ(FileBytes(l->FileName), before) << int(stage);
        EXPECT_TRUE(Temporaries().isEmpty()) << Temporaries().join(u' ').toStdString();
        EXPECT_EQ(l->GetWordScore(QStringLiteral("sol")), 15);
        // The next stage makes a list under the same name, so this one is taken away first.
        QFile::remove(l->FileName);
    }
}

TEST(ChangeScores, ADeclinedReadOnlyListStaysAsItWas)
{
    auto l = Sample("ro.lst");
    QFile::setPermissions(l->FileName, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    const QByteArray before = FileBytes(l->FileName);
    // The answer has to be queued before the call, because the question about the read-only file
    // comes up inside ChangeScores. Cancelling ends it with EAbort, not with the message exception
    // of a failed write.
    MsgBoxes().Queue(IDCANCEL);
    EXPECT_THROW(l->ChangeScores(true, 10, -1, 1, 1.0), EAbort);
    EXPECT_EQ(FileBytes(l->FileName), before);
    // Write permission is given back so that the file can be replaced or deleted afterwards;
    // Windows refuses to delete a read-only file.
    QFile::setPermissions(l->FileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(ChangeInstallScores, SetsTheVariantsScoresOnce)
{
    auto l = Sample("en.lst");
    // Variant 1 picks the second column of the install table: cat 53 to 50, colour 58 to 50 and
    // ute 80 to 3. Words that do not belong to the variant get a low score but stay in the list,
    // so the count remains 6.
    EXPECT_TRUE(l->ChangeInstallScores(1)); // British
    EXPECT_EQ(l->GetWordScore(QStringLiteral("cat")), 50);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("colour")), 50);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("ute")), 3);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("sol")), 2); // flags 5: not British
    EXPECT_EQ(l->NumWords, 6u);
}

TEST(CleanWordForm, EachOptionInItsOrder)
{
    struct Case {
        const char16_t* in;
        TWordCleanOptions o;
        const char16_t* want;
    };
    // Each of the first nine objects switches on a single option, so a row that fails points to
    // one rule.
    TWordCleanOptions extra, all, dashes, hyphen, quotes, smart, ij, ae, accents, every;
    extra.RemExtraPunct = true;
    all.RemAllPunct = true;
    dashes.ChangeDashes = true;
    hyphen.RemoveHyphen = true;
    quotes.RemoveQuotes = true;
    smart.SmartQuotes = true;
    ij.MapIJ = true;
    ae.SplitAE = true;
    accents.StripAccents = true;
    // The values go in by position, one for each of the nine options set by name above. An option
    // added at the end of the struct would keep its default here and would need its own true.
    every = {true, true, true, true, true, true, true, true, true};
    // Some rows also fix what must stay: the no-break space in the first becomes a plain space
    // while the accent of "té" is kept, and the last quote of the smart quotes row stays straight
    // because it has no partner. In the final row the space goes as well, which joins "ĳs" and
    // "cafe".
    const Case cases[] = {
        {u"  ca\u00A0sa!  de  té ", extra, u"ca sa de té"},
        {u"o'clock st. mary-ann", all, u"oclockstmaryann"},
        {u"a\u2013b\u2014c\u2011d\uFE58e\u2012f", dashes, u"a-b-c-d-e-f"},
        {u"co-op", hyphen, u"coop"},
        {u"\"hola\u201D", quotes, u"hola"},
        {u"\u201Chola\"", quotes, u"hola"},
        {u"di \"hola\" y \"", smart, u"di \u201Chola\u201D y \""},
        {u"ijs IJsselmeer", ij, u"\u0133s \u0132sselmeer"},
        {u"æon Æsop œuvre Œdipus ɶ", ae, u"aeon Aesop oeuvre Oedipus oe"},
        {u"canción pingüino", accents, u"cancion pinguino"},
        // Everything at once: the quotes come off, the apostrophe and dash go,
        // "ij" becomes one letter, ligatures split and accents drop.
        {u"\"Æsop’s\u2013ijs café\"", every, u"Aesops\u0133scafe"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(CleanWordForm(QString::fromUtf16(k.in), k.o), QString::fromUtf16(k.want))
            << QString::fromUtf16(k.in).toStdString();
}

namespace {

// Three spellings share the letters of "casa", and each wins under a different rule: "CASA" comes
// first in the list's order, "Casa" has the highest score and "casa" has the fewest capitals. The
// score left after a change therefore shows which rule chose the word.
std::unique_ptr<TWordList> CaseSample(const char* name)
{
    return MakeList(TempFile(QString::fromLatin1(name)), kCharsetUTF8,
                    {{"casa", 50}, {"Casa", 70}, {"CASA", 40}, {"co-op", 30}, {"perro", 60}, {"árbol", 20}});
}

} // namespace

TEST(ChangeCase, CapitalsAndDuplicates)
{
    auto l = CaseSample("case.lst");
    l->ChangeCase(Case_lower, false, RemNone, {});
    // Equal forms after the change: the first in the list's order ("CASA") kept.
    EXPECT_EQ(AllWords(*l), (QStringList{"casa\t40", "co-op\t30", "perro\t60", "árbol\t20"}));
    l = CaseSample("case2.lst");
    // Only the first letter is raised and the rest is left alone, so "CASA" stays as it is. "casa"
    // becomes a second "Casa" and is dropped, since the original "Casa" with 70 comes earlier in
    // the list.
    l->ChangeCase(Case_first, false, RemNone, {});
    EXPECT_EQ(AllWords(*l), (QStringList{"CASA\t40", "Casa\t70", "Co-op\t30", "Perro\t60", "Árbol\t20"}));
    l = CaseSample("case3.lst");
    l->ChangeCase(Case_NoChange, false, RemPreferLower, {});
    // One form per letter key: a higher score wins over the first, the form
    // with fewer capitals over a higher score.
    EXPECT_EQ(AllWords(*l), (QStringList{"casa\t50", "co-op\t30", "perro\t60", "árbol\t20"}));
    l = CaseSample("case4.lst");
    // The words become their letter keys: the accent and the ignored hyphen go, giving "ARBOL" and
    // "COOP". "ARBOL" now sorts first, where "árbol" came last, and the three spellings of "casa"
    // fall together, which takes the count from 6 to 4.
    l->ChangeCase(Case_Equiv, true, RemNone, {});
    EXPECT_EQ(AllWords(*l), (QStringList{"ARBOL\t20", "CASA\t40", "COOP\t30", "PERRO\t60"}));
    EXPECT_EQ(l->NumWords, 4u);
}

// Words are filed by letter length, and a hyphen adds to it only if the list's map makes it a
// letter. Taking the hyphen out of "co-op" thus leaves it among the fours in the first list, but
// must move it from the fives to the fours in the second.
TEST(ChangeCase, RemovedHyphensMoveWordsOnlyWhereHyphensCount)
{
    TWordCleanOptions o;
    o.RemoveHyphen = true;
    auto ignores = CaseSample("hy1.lst");
    ASSERT_TRUE(qlx::test::Words(*ignores, 4).contains(QStringLiteral("co-op\t30")));
    ignores->ChangeCase(Case_NoChange, false, RemNone, o);
    EXPECT_TRUE(qlx::test::Words(*ignores, 4).contains(QStringLiteral("coop\t30")));

    auto counts = CaseSample("hy2.lst");
    // The order matters: the map is changed and saved first, and the words are written afterwards
    // so that they are filed by the new lengths. WriteWords replaces the whole content, so "perro"
    // and "árbol" are gone from the fives.
    counts->WideEquivLetMap[u'-'] = u'-';
    counts->SaveHeaders();
    counts->WriteWords({{"co-op", 30}, {"casa", 50}});
    ASSERT_EQ(qlx::test::Words(*counts, 5), QStringList{"co-op\t30"});
    counts->ChangeCase(Case_NoChange, false, RemNone, o);
    EXPECT_TRUE(qlx::test::Words(*counts, 5).isEmpty());
    EXPECT_EQ(qlx::test::Words(*counts, 4), (QStringList{"casa\t50", "coop\t30"}));
}

TEST(ChangeEachWord, ReplacesFormsAndScores)
{
    auto l = CaseSample("each.lst");
    QHash<QString, QString> dict;
    dict.insert(QStringLiteral("co-op"), QStringLiteral("cooperativa"));
    dict.insert(QStringLiteral("gato"), QStringLiteral("felino"));
    // The new form takes over the score of the old one, 30. "gato" is not in the list, so its
    // entry has no effect and adds no word.
    l->ChangePunctDict(dict);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("cooperativa")), 30);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("co-op")), -1);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("perro")), 60);
    // The callback gets the word with its score as one extra character at the end, and returns
    // both in the same shape. Cutting that character and adding the one with code 7 keeps the
    // spelling and sets the score to 7.
    l->ChangeEachWord([](const QString& w) { return w.left(w.size() - 1) + QChar(char16_t(7)); });
    EXPECT_EQ(l->GetWordScore(QStringLiteral("árbol")), 7);
    EXPECT_EQ(l->NumWords, 6u);
}

TEST(FilterWithPattern, KeepsMatchesAndReplaces)
{
    auto l = CaseSample("pat.lst");
    // The pattern ignores capitals, so "C*" keeps "casa" and "co-op" as well as "CASA".
    l->FilterWithPattern(QStringLiteral("C*"), QStringLiteral("[AEIOU]"), false, QString(), QString());
    EXPECT_EQ(AllWords(*l), (QStringList{"CASA\t40", "Casa\t70", "casa\t50", "co-op\t30"}));
    // With the flag set, the words that match are dropped, here "co-op". The filter looks at the
    // form before the replacement: "casa" does not match "CO*" and is kept, then becomes "cosa",
    // which would have matched.
    l->FilterWithPattern(QStringLiteral("CO*"), QStringLiteral("[AEIOU]"), true, QStringLiteral("^(c)a"),
                         QStringLiteral("$1o"));
    // "Casa" does not match "^(c)a" (the expression minds capitals).
    EXPECT_EQ(AllWords(*l), (QStringList{"CASA\t40", "Casa\t70", "cosa\t50"}));
}

TEST(FilterWithPattern, NoMatchEmptiesEveryLength)
{
    auto l = CaseSample("none.lst");
    l->FilterWithPattern(QStringLiteral("XYZ*"), QString(), false, QString(), QString());
    EXPECT_EQ(l->NumWords, 0u);
    // An empty result must also clear the record of which lengths exist, not just the count;
    // lengths 1 to 50 are all asked.
    for (int len = 1; len <= 50; ++len)
        EXPECT_FALSE(l->HasLen(len)) << len;
    TWordList again(l->FileName);
    EXPECT_EQ(again.NumWords, 0u);
}

TEST(FilterWithPattern, ABadReplacementChangesNothing)
{
    auto l = CaseSample("badrep.lst");
    const QByteArray before = FileBytes(l->FileName);
    // One expression has an unclosed group and the other a replacement that names a group the
    // expression lacks. Both must be refused without replacing the file or leaving a temporary.
    EXPECT_THROW(l->FilterWithPattern(QStringLiteral("*"), QString(), false, QStringLiteral("(a"), QStringLiteral("b")),
                 ERegExError);
    EXPECT_THROW(l->FilterWithPattern(QStringLiteral("*"), QString(), false, QStringLiteral("a"), QStringLiteral("$9")),
                 ERegExError);
    EXPECT_EQ(FileBytes(l->FileName), before);
    EXPECT_TRUE(Temporaries().isEmpty());
}

TEST(ConvertCharset, Utf8ToWesternAndBackKeepsWordsAndEquivalences)
{
    // Each letter here exists in both character sets, so the way there and back can lose nothing
    // and no question may come up, as the last check confirms. With eqAccents, accented letters
    // count as their plain ones, which is how "NINO" finds "niño" with 60.
    auto l = MakeList(TempFile(QStringLiteral("conv.lst")), kCharsetUTF8, {{"canción", 50}, {"niño", 60}, {"casa", 40}},
                      eqAccents);
    const QStringList words = AllWords(*l);
    ASSERT_EQ(l->GetEquivChar(QChar(u'ñ')), QChar(u'N'));
    // The map of equal letters has to be carried over along with the words: if it were lost, the
    // words would still read the same but "NINO" would no longer be found.
    l->ConvertCharset(0);
    EXPECT_FALSE(l->IsUtf8());
    EXPECT_EQ(AllWords(*l), words);
    EXPECT_EQ(l->GetEquivChar(QChar(u'ó')), QChar(u'O'));
    EXPECT_EQ(l->GetEquivChar(QChar(u'ñ')), QChar(u'N'));
    QString form;
    EXPECT_EQ(l->GetWordScore(QStringLiteral("NINO"), true, form), 60);
    l->ConvertCharset(kCharsetUTF8);
    EXPECT_TRUE(l->IsUtf8());
    EXPECT_EQ(AllWords(*l), words);
    EXPECT_EQ(l->GetEquivChar(QChar(u'ñ')), QChar(u'N'));
    EXPECT_EQ(l->ListInfo, QStringLiteral("prueba"));
    TWordList again(l->FileName);
    EXPECT_EQ(again.GetWordScore(QStringLiteral("NINO"), true, form), 60);
    EXPECT_EQ(form, QStringLiteral("niño"));
    EXPECT_TRUE(MsgBoxes().Asked().empty());
}

TEST(ConvertCharset, WordsTheNewSetCannotHoldAreCountedAndAskedFor)
{
    auto l = MakeList(TempFile(QStringLiteral("greek.lst")), kCharsetUTF8, {{"casa", 40}, {"λόγος", 50}, {"ψ", 10}});
    // Counts words, not letters: "λόγος" and "ψ" make 2, the number the question then shows.
    EXPECT_EQ(l->CountUnencodable(0), 2);
    const QByteArray before = FileBytes(l->FileName);
    // Emptied first, so that the count of questions below covers this conversion alone.
    MsgBoxes().Clear();
    MsgBoxes().Queue(IDNO);
    EXPECT_THROW(l->ConvertCharset(0), EAbort);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.startsWith(QStringLiteral("2 palabras")));
    EXPECT_EQ(FileBytes(l->FileName), before);
    EXPECT_TRUE(Temporaries().isEmpty());
    // Agreeing drops the two Greek words and keeps "casa", so one word of three is left.
    MsgBoxes().Queue(IDYES);
    l->ConvertCharset(0);
    EXPECT_EQ(l->NumWords, 1u);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("casa")), 40);
    MsgBoxes().Clear();
}

TEST(WholeListRewrites, AFailureAtAnyStageLeavesTheFileAsItWas)
{
    TWordCleanOptions o;
    o.RemoveHyphen = true;
    // Each entry pairs a name for the failure messages with one kind of rewrite. The options are
    // captured by reference and must outlive the table. The "each" entry hands every word back
    // unchanged and must still reach the fault, so a rewrite that changes nothing is not skipped.
    const std::vector<std::pair<const char*, std::function<void(TWordList&)>>> ops = {
        {"case",
         [&](TWordList& l) {
             l.ChangeCase(Case_Upper, false, RemPreferUpper, o);
         }},
        {"each",
         [](TWordList& l) {
             l.ChangeEachWord([](const QString& w) { return w; });
         }},
        {"filter",
         [](TWordList& l) {
             l.FilterWithPattern(QStringLiteral("C*"), QString(), false, QString(), QString());
         }},
        {"charset",
         [](TWordList& l) {
             l.ConvertCharset(0);
         }},
    };
    for (const auto& [name, op] : ops)
        for (TRewriteStage stage : {TRewriteStage::Block, TRewriteStage::Write, TRewriteStage::Rename}) {
            auto l = CaseSample("fault.lst");
            const QByteArray before = FileBytes(l->FileName);
            SetRewriteFaultHook([stage](TRewriteStage at, int) {
                if (at == stage)
                    throw SimpleMessageException(QStringLiteral("fallo"));
            });
            EXPECT_THROW(op(*l), SimpleMessageException) << name;
            SetRewriteFaultHook({});
            EXPECT_EQ(FileBytes(l->FileName), before) << name << " " << int(stage);
            EXPECT_TRUE(Temporaries().isEmpty()) << name;
            // The list reads as it did: same character set, same words.
            EXPECT_TRUE(l->IsUtf8()) << name;
            // Matters most for the "charset" entry: the open object must not take on the new
            // character set when the rewrite fails, or it would read the old file wrongly.
            EXPECT_EQ(l->GetWordScore(QStringLiteral("co-op")), 30) << name;
            QFile::remove(l->FileName);
        }
}

TEST(ChangeLetterMap, WordsMoveToTheirNewLengthOnlyWhenLengthsCanChange)
{
    const QString dir = TempDir();
    auto l = MakeList(dir + "/map.lst", kCharsetUTF8, {{"co-op", 30}, {"casa", 50}});
    ASSERT_EQ(qlx::test::Words(*l, 4), (QStringList{"casa\t50", "co-op\t30"})) << "the hyphen is ignored at first";
    // The backup folder serves as the witness here: it stays empty as long as the file is not
    // rewritten and gets one file when it is.
    SetListBackupFolder(dir + "/backups/");

    // Another letter equivalence only: no length changes, the words stay
    // where they are and nothing is rewritten.
    std::vector<char16_t> map = l->WideEquivLetMap;
    // The map is a copy indexed by character code, so the list itself does not change until
    // ChangeLetterMap is called.
    map[u'ñ'] = u'N';
    l->ChangeLetterMap(map, l->EquivLetMap, l->GetPunctSetting());
    EXPECT_EQ(l->GetEquivChar(u'ñ'), QChar(u'N'));
    EXPECT_FALSE(QDir(dir + "/backups").exists() && !QDir(dir + "/backups").isEmpty());

    // The hyphen becomes a letter: "co-op" moves to the block of five.
    map[u'-'] = u'-';
    // The same copy still holds the change for "ñ", so both changes must be in the file at the
    // end.
    l->ChangeLetterMap(map, l->EquivLetMap, TPunctOptions{puncCustom, QStringLiteral("'")});
    EXPECT_EQ(qlx::test::Words(*l, 5), QStringList{"co-op\t30"});
    EXPECT_EQ(qlx::test::Words(*l, 4), QStringList{"casa\t50"});
    EXPECT_EQ(QDir(dir + "/backups").entryList(QDir::Files).size(), 1) << "the old file was kept as a backup";
    // The folder is a setting shared beyond this list; left in place, it would make later tests
    // write backups too.
    SetListBackupFolder(QString());

    // The file holds the new maps.
    TWordList again(dir + "/map.lst");
    EXPECT_EQ(again.LetterLength(QStringLiteral("co-op")), 5);
    EXPECT_EQ(again.GetEquivChar(u'ñ'), QChar(u'N'));
    EXPECT_EQ(again.GetPunctSetting().PunctSetting, puncCustom);
}
