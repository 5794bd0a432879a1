// Settings restored from a backup made elsewhere: every setting the program
// reads, written in every spelling the settings store accepts, lands as the
// store keeps it; only preferences change, servers, accounts and keys come
// in only with a yes to a question naming them, this computer's folders,
// files, programs and window places stay, and nothing is ever deleted.

#include "ShellFixture.h"

#include "base/OSProcs.h"
#include "base/PreferenceRanges.h"
#include "platform/Registry.h"
#include "settings/MainSettings.h"
#include "shell/Backup.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <zip.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>

using namespace qlx;
using namespace qlx::test;

namespace restore_settings_test {

// One value to restore: its key below the product key and its name.
struct TItem {
    // Holds the key's parts from the product key down and is empty for a value that lies in the
    // product key itself. Header and PathOf rely on that to add no separator in that case.
    QStringList Key;
    QString Name;
    // Decides in the first test whether the value is expected to come in: a Preference whenever
    // the spelling reaches the product key, a Server only with a yes as well, anything else not at
    // all.
    TSettingClass Class;
};

// A value of every row of the settings table (a family by one member, a
// whole key by a dictionary program of its own).
std::vector<TItem> EveryRow()
{
    std::vector<TItem> items;
    for (const TSettingRow& row : SettingClasses()) {
        // A row without a key gives an empty list and not a list holding one empty text, which
        // would put a stray backslash into the headers and paths built from it.
        QStringList key = row.Key.isEmpty() ? QStringList() : QStringList{row.Key};
        QString name = row.Value;
        // A whole-key row has its Value replaced here: with a Key of Dicts the item becomes
        // Dicts\Ajeno with the name Dict Exe Name. PlantMine and Theirs then give it data like any
        // other item.
        if (row.WholeKey) {
            key << "Ajeno";
            name = "Dict Exe Name";
        } else if (row.Prefix) {
            // A prefix row stands for a family of names, so the prefix itself is no name to test.
            // One member is made by appending "1 Main" to it.
            name += "1 Main";
        }
        items.push_back({key, name, row.Class});
    }
    return items;
}

// A text as a quoted export string, with \ and " escaped.
QString Quoted(const QString& s)
{
    // Each backslash or quote gets one backslash before it, so a"b\c becomes "a\"b\\c". Names and
    // data both pass through here.
    QString out = "\"";
    for (QChar c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// The data of the other computer: with a quote and a backslash, so every
// spelling has to unescape it.
QString Theirs(const TItem& item)
{
    // The item's name is part of its data, so no two differently named items share a text and a
    // value landing under a wrong name shows up in the comparison.
    return "https://otro.example.net/" + item.Name + " \"x\" \\ y";
}

// This computer's data for the same item. It differs from Theirs for any name, so whether a value
// was replaced can be read from the data alone.
QString Mine(const TItem& item)
{
    return "mio " + item.Name;
}

// A text value as hex(type) bytes, UTF-16LE with its terminator.
QString HexText(int type, const QString& s)
{
    // Each UTF-16 unit goes in low byte first, so "A" with type 1 gives hex(1):41,00,00,00, the
    // last two bytes being the terminator. Quotes and backslashes need no escape here, since they
    // travel as bytes.
    QStringList bytes;
    for (QChar c : s)
        bytes << QString::asprintf("%02x", c.unicode() & 0xFF) << QString::asprintf("%02x", c.unicode() >> 8);
    bytes << "00"
          << "00";
    // The number is the registry's data type: 1 is a plain string (REG_SZ), 2 an expandable one
    // (REG_EXPAND_SZ).
    return QStringLiteral("hex(%1):").arg(type) + bytes.join(',');
}

// The product key's values and keys as path -> data (the whole tree).
using THive = std::map<QString, QByteArray>;

// Takes a snapshot of the store for comparing before and after. Paths are in lower case, as
// registry names ignore case: a value imported under an upper-case name has to land on the same
// entry and not appear as a new one.
THive ProductTree()
{
    THive out;
    TRegistry reg(HKEY_CURRENT_USER);
    std::function<void(const QString&)> walk = [&](const QString& key) {
        // A key that can't be opened adds nothing, so a deleted product key shows as entries
        // missing from the map and not as an error here.
        if (!reg.OpenKeyReadOnly(key))
            return;
        // The key has an entry of its own, its path ending in a backslash. A key that was created
        // empty, or lost together with its values, is then a difference too.
        out[key.toLower() + "\\"] = "<key>";
        for (const QString& v : reg.GetValueNames()) {
            const TRegDataType t = reg.GetDataType(v);
            // Plain and expandable strings are recorded alike, so hex(1) and hex(2) spellings
            // compare equal to quoted text. Integers become decimal text, and data of other types
            // becomes one fixed marker, which tells the type but not the content.
            out[key.toLower() + "\\" + v.toLower()] = t == TRegDataType::rdString || t == TRegDataType::rdExpandString
                ? reg.ReadString(v).toUtf8()
                : t == TRegDataType::rdInteger ? QByteArray::number(reg.ReadInteger(v))
                                               : QByteArray("<otro tipo>");
        }
        // The names of the subkeys are collected before going down, because walk opens each child
        // on the same reg and so moves it away from this key.
        const QStringList subs = reg.GetKeyNames();
        for (const QString& s : subs)
            walk(key + "\\" + s);
    };
    walk(kProductKey);
    reg.CloseKey();
    // Keys of other programs stand for everything outside the product key.
    if (reg.OpenKeyReadOnly("\\Software\\Otro"))
        out["\\software\\otro\\valor"] = reg.ReadString("Valor").toUtf8();
    return out;
}

// Must build paths just as ProductTree does, in lower case with backslashes, or no expectation
// would meet its entry. Dicts\Ajeno with Dict Exe Name becomes the product key followed by
// \dicts\ajeno\dict exe name.
QString PathOf(const TItem& item)
{
    QString p = kProductKey;
    for (const QString& k : item.Key)
        p += "\\" + k;
    return p.toLower() + "\\" + item.Name.toLower();
}

// This computer's settings: a value for every row, a dictionary program
// of its own, and a key of another program.
void PlantMine(const std::vector<TItem>& items, const QString& file)
{
    QString text = "Windows Registry Editor Version 5.00\r\n\r\n";
    // Grouping by key gives one section per key, with the lines inside it in the order of the
    // items.
    std::map<QStringList, QStringList> byKey;
    for (const TItem& i : items)
        byKey[i.Key] << Quoted(i.Name) + "=" + Quoted(Mine(i));
    // This program belongs to no item, so no expectation ever changes it: it has to come through
    // all the spellings as it is, among them the one that names its key in a deleting header.
    byKey[{"Dicts", "Mio"}] << "\"Dict Exe Name\"=\"/usr/bin/mio %s\"";
    // kProductKey begins with a backslash, so it is joined straight to the root's name, while the
    // parts below it need a separator of their own.
    for (const auto& [key, lines] : byKey)
        text += "[HKEY_CURRENT_USER" + QString(kProductKey) + (key.isEmpty() ? "" : "\\" + key.join('\\')) + "]\r\n"
            + lines.join("\r\n") + "\r\n\r\n";
    text += "[HKEY_CURRENT_USER\\Software\\Otro]\r\n\"Valor\"=\"suyo\"\r\n";
    QFile f(file);
    // ASSERT_TRUE returns from the function it stands in, which therefore has to be void. A
    // failure here ends the planting, not the test that called it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    // Closed before the import, so that the text is written out by the time ImportKey reads the
    // file.
    f.close();
    TRegistry reg(HKEY_CURRENT_USER);
    // Both keys go first, so values that came in during the previous pass can't remain and be
    // taken for this computer's own.
    reg.DeleteKey(kProductKey);
    reg.DeleteKey("\\Software\\Otro");
    // Planting uses the store's own import and not ImportRegistryExport, whose choice between
    // classes is what the tests check. Folders and servers have to get in here without a question.
    reg.ImportKey(file, "Software");
}

// One spelling of a settings export: the text for the items, and whether
// what it carries reaches the product key at all.
struct TSpelling {
    // Names the spelling in failure messages. The text is not copied, so it has to be a string
    // literal or something else that outlives the list.
    const char* what;
    std::function<QByteArray(const std::vector<TItem>&)> make;
    // When false, the test expects the tree to be the same after the import as before it, and no
    // question to have been asked.
    bool reaches;
};

// Groups items by key; header(key) gives a section's header line, line(item)
// a value's line.
QString Sections(const std::vector<TItem>& items, const std::function<QString(const QStringList&)>& header,
                 const std::function<QString(const TItem&)>& line)
{
    // The map orders the sections by key, and the empty list sorts first, so the product key's own
    // values come before those of its subkeys.
    std::map<QStringList, QStringList> byKey;
    for (const TItem& i : items)
        byKey[i.Key] << line(i);
    QString text = "Windows Registry Editor Version 5.00\r\n\r\n";
    for (const auto& [key, lines] : byKey)
        text += header(key) + "\r\n" + lines.join("\r\n") + "\r\n\r\n";
    return text;
}

// The separator also goes between base and the first part, and end goes just before the bracket.
// Base A\B with the parts Dicts and X, a backslash as sep and another as end gives [A\B\Dicts\X\].
QString Header(const QString& base, const QStringList& key, const QString& sep = "\\", const QString& end = "")
{
    return "[" + base + (key.isEmpty() ? "" : sep + key.join(sep)) + end + "]";
}

// The key as the other computer's export writes it, with the root's name and without the leading
// backslash of kProductKey.
const QString kTheirKey = "HKEY_CURRENT_USER\\Software\\Quorlex\\11";

QString PlainLine(const TItem& i)
{
    return Quoted(i.Name) + "=" + Quoted(Theirs(i));
}

// Builds the table of spellings, first those that reach the product key, then those that must
// change nothing. A new spelling added here is run with both answers without a change to the test.
std::vector<TSpelling> Spellings()
{
    // The lambdas below capture this one by value. They are called after Spellings has returned,
    // so a capture by reference would dangle.
    const auto text = [](QString s) {
        return s.toUtf8();
    };
    std::vector<TSpelling> s;
    s.push_back({"plain",
                 [=](const auto& items) {
                     return text(Sections(
                         items, [](const QStringList& k) { return Header(kTheirKey, k); }, PlainLine));
                 },
                 true});
    // A blank before the equals sign and a tab after it, so a reader that looks for the name's
    // closing quote directly followed by = would miss these lines.
    s.push_back({"blanks around =",
                 [=](const auto& items) {
                     return text(Sections(
                         items, [](const QStringList& k) { return Header(kTheirKey, k); },
                         [](const TItem& i) { return Quoted(i.Name) + " =\t" + Quoted(Theirs(i)); }));
                 },
                 true});
    s.push_back({"a blank before = only",
                 [=](const auto& items) {
                     return text(Sections(
                         items, [](const QStringList& k) { return Header(kTheirKey, k); },
                         [](const TItem& i) { return Quoted(i.Name) + " =" + Quoted(Theirs(i)); }));
                 },
                 true});
    // The whole header is changed, the root's name and the subkeys included, and the value names
    // too. The data keeps its case, because it is compared exactly.
    s.push_back({"upper-case key and value names",
                 [=](const auto& items) {
                     return text(Sections(
                         items, [](const QStringList& k) { return Header(kTheirKey, k).toUpper(); },
                         [](const TItem& i) { return Quoted(i.Name.toUpper()) + "=" + Quoted(Theirs(i)); }));
                 },
                 true});
    s.push_back({"lower-case key and value names",
                 [=](const auto& items) {
                     return text(Sections(
                         items, [](const QStringList& k) { return Header(kTheirKey, k).toLower(); },
                         [](const TItem& i) { return Quoted(i.Name.toLower()) + "=" + Quoted(Theirs(i)); }));
                 },
                 true});
    s.push_back({"texts as hex(1)",
                 [=](const auto& items) {
                     return text(Sections(
                         items, [](const QStringList& k) { return Header(kTheirKey, k); },
                         [](const TItem& i) { return Quoted(i.Name) + "=" + HexText(1, Theirs(i)); }));
                 },
                 true});
    // These arrive as expandable strings. ProductTree reads them as text like the plain ones, so
    // the expected data is the same as for hex(1).
    s.push_back({"texts as hex(2)",
                 [=](const auto& items) {
                     return text(Sections(
                         items, [](const QStringList& k) { return Header(kTheirKey, k); },
                         [](const TItem& i) { return Quoted(i.Name) + "=" + HexText(2, Theirs(i)); }));
                 },
                 true});
    s.push_back({"a trailing backslash",
                 [=](const auto& items) {
                     return text(Sections(
                         items, [](const QStringList& k) { return Header(kTheirKey, k, "\\", "\\"); }, PlainLine));
                 },
                 true});
    // Each backslash of the base is doubled and the parts are joined by two, so the header has an
    // empty part between each pair of names.
    s.push_back(
        {"doubled backslashes",
         [=](const auto& items) {
             return text(Sections(
                 items,
                 [](const QStringList& k) { return Header(QString(kTheirKey).replace("\\", "\\\\"), k, "\\\\"); },
                 PlainLine));
         },
         true});
    // Runs of two and three backslashes are mixed, between the names and at the end. Dropping a
    // single doubled backslash is not enough to reach the key; the empty parts have to be skipped
    // however many there are.
    s.push_back({"empty parts everywhere",
                 [=](const auto& items) {
                     return text(Sections(
                         items,
                         [](const QStringList& k) {
                             return Header("HKEY_CURRENT_USER\\\\\\Software\\\\Quorlex\\\\\\11", k, "\\\\\\", "\\\\");
                         },
                         PlainLine));
                 },
                 true});
    // The last line has to win. Clue Width is first given as 7 in a section of its own, then each
    // value has a decoy line before its real one, under a header that names the same key with a
    // trailing backslash.
    s.push_back({"the key first, then again with a trailing backslash, each value twice",
                 [=](const auto& items) {
                     QString t = "Windows Registry Editor Version 5.00\r\n\r\n[" + kTheirKey
                         + "]\r\n\"Clue Width\"=dword:00000007\r\n\r\n";
                     // Sections starts with the export's first line, which t already has, so mid
                     // cuts it off and leaves just the sections.
                     t += Sections(
                              items, [](const QStringList& k) { return Header(kTheirKey, k, "\\", "\\"); },
                              [](const TItem& i) { return Quoted(i.Name) + "=\"señuelo\"\r\n" + PlainLine(i); })
                              .mid(QString("Windows Registry Editor Version 5.00\r\n\r\n").size());
                     return text(t);
                 },
                 true});
    // The number at the end of the key is another one, yet the values are expected in this
    // program's product key.
    s.push_back({"another version's key",
                 [=](const auto& items) {
                     return text(Sections(
                         items,
                         [](const QStringList& k) { return Header("HKEY_CURRENT_USER\\Software\\Quorlex\\10", k); },
                         PlainLine));
                 },
                 true});
    s.push_back({"UTF-16 with a byte-order mark",
                 [=](const auto& items) {
                     const QString t = Sections(
                         items, [](const QStringList& k) { return Header(kTheirKey, k); }, PlainLine);
                     // The length is given because these are raw bytes and not text: FF FE marks
                     // UTF-16 with the low byte first. The text is then copied as it lies in
                     // memory, two bytes a unit, which matches the mark on a little-endian
                     // machine.
                     QByteArray b("\xFF\xFE", 2);
                     b += QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
                     return b;
                 },
                 true});
    // What never reaches the product key.
    for (const char* base :
         {"HKEY_LOCAL_MACHINE\\Software\\Quorlex\\11", "HKEY_CURRENT_USER", "HKEY_CURRENT_USER\\Software",
          "HKEY_CURRENT_USER\\Software\\Quorlex", "HKEY_CURRENT_USER\\Software\\Otro\\11",
          "HKEY_CURRENT_USER\\Software\\Quorlex\\11 ", " HKEY_CURRENT_USER\\Software\\Quorlex\\11"}) {
        // The copy is what the lambda captures. The what field keeps the pointer itself, which is
        // fine for a string literal.
        const QString b = base;
        s.push_back({base,
                     [=](const auto& items) {
                         return text(Sections(
                             items, [=](const QStringList& k) { return Header(b, k); }, PlainLine));
                     },
                     false});
    }
    // The blank stands inside the quotes and so belongs to the name. " Clue Width" is a different
    // name from "Clue Width" and must neither be trimmed into it nor come in as a new value.
    s.push_back({"blanks inside the value names",
                 [=](const auto& items) {
                     return text(Sections(
                         items, [](const QStringList& k) { return Header(kTheirKey, k); },
                         [](const TItem& i) { return Quoted(" " + i.Name) + "=" + Quoted(Theirs(i)); }));
                 },
                 false});
    // A minus sign after the equals sign is the export format's way to delete a value. This
    // computer's value has to stay as it was.
    s.push_back({"value deletions",
                 [=](const auto& items) {
                     return text(Sections(
                         items, [](const QStringList& k) { return Header(kTheirKey, k); },
                         [](const TItem& i) { return Quoted(i.Name) + "=-"; }));
                 },
                 false});
    // Combines upper-case names, doubled and trailing backslashes and blanks around the equals
    // sign, so recognising a deletion can't depend on the plain spelling.
    s.push_back({"value deletions in another case and spelling",
                 [=](const auto& items) {
                     return text(Sections(
                         items, [](const QStringList& k) { return Header(kTheirKey, k, "\\\\", "\\"); },
                         [](const TItem& i) { return Quoted(i.Name.toUpper()) + " = -"; }));
                 },
                 false});
    // The headers name the product key, its parents, its subkeys, the key of another program and
    // the whole root. Since ProductTree also records Software\Otro, a deletion outside the product
    // key would be noticed too.
    s.push_back({"key deletions in every spelling",
                 [=](const auto& items) {
                     QString t = "Windows Registry Editor Version 5.00\r\n\r\n";
                     for (const char* h :
                          {"[-HKEY_CURRENT_USER\\Software\\Quorlex\\11]",
                           "[-HKEY_CURRENT_USER\\Software\\Quorlex\\11\\]",
                           "[-HKEY_CURRENT_USER\\Software\\Quorlex\\11\\\\Dicts]",
                           "[-hkey_current_user\\software\\quorlex\\11\\dicts]",
                           "[-HKEY_CURRENT_USER\\Software\\Quorlex\\11\\Dicts\\Mio]",
                           "[-HKEY_CURRENT_USER\\Software\\Quorlex\\11\\JavaExport\\]",
                           "[-HKEY_CURRENT_USER\\Software\\Quorlex]", "[-HKEY_CURRENT_USER\\\\Software\\]",
                           "[-HKEY_CURRENT_USER\\Software\\Otro]", "[-HKEY_CURRENT_USER]"})
                         t += QString(h) + "\r\n\r\n";
                     // Values under a deleting header do not come in either.
                     t += Sections(
                              items, [](const QStringList& k) { return "[-" + Header(kTheirKey, k).mid(1); }, PlainLine)
                              .mid(QString("Windows Registry Editor Version 5.00\r\n\r\n").size());
                     return text(t);
                 },
                 false});
    return s;
}

class RestoreSettingsTest : public HiveTest { };

// Every setting x every spelling, each answered no and yes.
TEST_F(RestoreSettingsTest, OnlyPreferencesComeInAndServersOnlyWithAYesWhateverTheSpelling)
{
    const std::vector<TItem> items = EveryRow();
    // With an empty or shortened table the loops below would pass without checking much, so the
    // test stops here in that case.
    ASSERT_GT(items.size(), 200u);
    const QString mineFile = root + "/mine.reg";
    const QString file = root + "/settings.reg";
    int checked = 0;
    for (const TSpelling& sp : Spellings()) {
        for (const bool agree : {false, true}) {
            const std::string what = std::string(sp.what) + (agree ? ", yes" : ", no");
            // Planted again for each spelling and answer, as a pass with a yes replaces servers
            // and the next one has to start from this computer's own values.
            PlantMine(items, mineFile);
            const THive before = ProductTree();
            WriteFile(file, sp.make(items));
            std::vector<TServerQuestion> asked;
            try {
                // The callback keeps each question for the checks below and gives the same answer
                // to all of them.
                ImportRegistryExport(file, kProductKey, [&](const TServerQuestion& q) {
                    asked.push_back(q);
                    return agree;
                });
            } catch (const EBackupError& e) {
                ADD_FAILURE() << what << ": " << e.Message().toStdString();
            }
            // Starts from the state before the import and changes just what may come in. What is
            // not named here is thereby expected to be untouched.
            THive expected = before;
            for (const TItem& i : items) {
                // A no keeps a server out but not a preference, and a value of any other class
                // stays out whichever answer is given.
                const bool comes = sp.reaches
                    && (i.Class == TSettingClass::Preference || (i.Class == TSettingClass::Server && agree));
                // A number of the table of ranges given as text is of no
                // number at all: it comes in as its default.
                const TPreferenceRange* range = PreferenceRangeOf(i.Key.join(u'\\'), i.Name);
                // Theirs is always text, so a value with a range falls back to its default. An
                // integer default is compared as decimal text; a floating one is neither text nor
                // integer in the store, so the snapshot shows the marker for other types.
                if (comes)
                    expected[PathOf(i)] = !range ? Theirs(i).toUtf8()
                        : range->Float           ? QByteArray("<otro tipo>")
                                                 : QByteArray::number(int(range->Default));
            }
            const THive after = ProductTree();
            // This direction finds values that were lost, changed or failed to come in. The loop
            // over after that follows finds those that appeared without being expected.
            for (const auto& [path, data] : expected) {
                const auto it = after.find(path);
                EXPECT_TRUE(it != after.end() && it->second == data)
                    << what << ": " << path.toStdString() << " is "
                    << (it == after.end() ? std::string("gone") : it->second.toStdString()) << ", not "
                    << data.toStdString();
                ++checked;
            }
            for (const auto& [path, data] : after)
                EXPECT_TRUE(expected.count(path)) << what << ": " << path.toStdString() << " came in";
            // Every server, account and key was named by a question of its
            // group, which names its server.
            if (sp.reaches) {
                for (const TItem& i : items) {
                    if (i.Class != TSettingClass::Server)
                        continue;
                    // Finds the group that lists this value. Names are compared without regard to
                    // case, as the store does.
                    const auto g = std::find_if(
                        RestoreServerSettings().begin(), RestoreServerSettings().end(),
                        [&](const TServerSettings& s) { return s.Values.contains(i.Name, Qt::CaseInsensitive); });
                    ASSERT_NE(g, RestoreServerSettings().end()) << i.Name.toStdString();
                    const auto q = std::find_if(asked.begin(), asked.end(),
                                                [&](const TServerQuestion& x) { return x.Group == g->Group; });
                    ASSERT_NE(q, asked.end()) << what << ": " << i.Name.toStdString() << " was not asked about";
                    const QString question = ServerQuestionText(*q);
                    // A value that holds a server has to show its address in the text of the
                    // question, so the user sees where the data would go. The blanks at its ends
                    // are not compared.
                    if (g->ServerValues.contains(i.Name, Qt::CaseInsensitive)) {
                        EXPECT_TRUE(question.contains(Theirs(i).trimmed())) << what << ": " << question.toStdString();
                    }
                    // For a password or key it is enough that the question is marked as being
                    // about an account.
                    if (g->SecretValues.contains(i.Name, Qt::CaseInsensitive)) {
                        EXPECT_TRUE(q->Account) << what << ": " << i.Name.toStdString();
                    }
                }
                // Three questions for the whole import, however many values the groups hold and
                // even where the spelling gives each value twice.
                EXPECT_EQ(asked.size(), 3u) << what;
            } else {
                EXPECT_TRUE(asked.empty()) << what;
            }
        }
    }
    RecordProperty("checks", checked);
}

// Every setting the sources read by name is in the settings table: a
// setting added to the program without a class would never come back from
// a backup, and one of this computer's would come in unseen if it were
// classed a preference by mistake. (The store's INI files of the fill and
// the machine key of the setup are not settings of the user's key.)
TEST(RestoreSettingsTable, EverySettingTheProgramReadsHasAClass)
{
    // Group 1 is the reading function and group 2 the name. ReadInteger(reg, QStringLiteral("Clue
    // Width")) gives ReadInteger and Clue Width. The name has to be a QStringLiteral standing
    // first or after one simple argument; a name passed in a variable is not seen. A new reading
    // helper has to be added to this list.
    static const QRegularExpression read(QStringLiteral(
        R"re(\b(ReadString|ReadInteger|ReadBool|ReadFloat|ReadBinary|ReadBinaryData|ReadDateTime|)re"
        R"re(ReadMultiString|ReadExpandString|ReadRegIntDef|ReadRegString|ReadRegInt|ReadBlock|)re"
        R"re(ReadBoolGuarded|ReadIntGuarded|ReadSecret|inRange|ValueExists|Str|Int|Bool|Setting|ReadInt|)re"
        R"re(ReadRangedInt|ReadRangedFloat|RangedInt|)re"
        R"re(ReadRect|GetSize)\((?:[\w*>.-]+, )?QStringLiteral\("([^"]+)"\))re"));
    // Goes two folders up from the tests' data folder to the root of the sources, so the test
    // needs the source tree and not just the built program.
    const QDir root(QDir::cleanPath(TestPath(QStringLiteral("data")) + QStringLiteral("/../..")));
    // The text of a call does not show which key is open, so a name counts as classed when any of
    // these keys knows it. The empty text splits into no parts and means the product key itself;
    // Dicts\Programa stands for the key of some dictionary program.
    const QStringList keys = {"", "JavaExport", "Vocab Fill", "Dicts\\Programa"};
    int names = 0;
    // Just these folders are searched, subfolders included. Sources in a new top-level folder are
    // not covered until it is added here.
    for (const char* folder : {"base", "richtext", "wordlists", "grid", "gridio", "clues", "fill", "newpuzzle",
                               "settings", "print", "formats", "export", "shell"}) {
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String("/ProSettings.cpp")))
                continue;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = read.globalMatch(text); m.hasNext();) {
                const auto hit = m.next();
                QString name = hit.captured(2);
                // Sizes are classed under a name with this prefix, so a GetSize call for "X" is
                // looked up as "Sz X".
                if (hit.captured(1) == QLatin1String("GetSize"))
                    name = "Sz " + name;
                // Numbered names are written with a placeholder in the sources. The first member
                // stands for them, so "Name %1" is looked up as "Name 1".
                name.replace("%1", "1");
                ++names;
                const bool known = std::any_of(keys.begin(), keys.end(), [&](const QString& k) {
                    return SettingClassOf(k.split('\\', Qt::SkipEmptyParts), name).has_value();
                });
                EXPECT_TRUE(known) << root.relativeFilePath(path).toStdString() << " reads \"" << name.toStdString()
                                   << "\", which the settings table does not class";
            }
        }
    }
    // A missing folder gives the iterator no files and no failure, so without this count the test
    // would pass having read nothing.
    EXPECT_GT(names, 200) << "the sources were not found under " << root.path().toStdString();
}

// ---------------------------------------------------------------- whole restores

// A zip of the entries; stated gives an entry a size in the archive's
// directory other than its own (a crafted archive), so the real bytes may
// be few and the stated size huge, or the other way round.
QString CraftedZip(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries,
                   const std::map<QByteArray, quint32>& stated = {})
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(z, nullptr);
    for (const auto& [name, data] : entries) {
        // The last argument, 0, leaves the buffer with the caller. libzip reads it no earlier than
        // zip_close, so the entries have to stay alive and unchanged until then; they do, as the
        // loop refers to the caller's list.
        zip_source_t* src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        EXPECT_GE(zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8), 0);
    }
    // The archive is written to disk here. The sizes can't be changed before this, as there is no
    // file yet to change.
    EXPECT_EQ(zip_close(z), 0);
    if (stated.empty())
        return path;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Local headers (size at 22) and the central directory (size at 24).
    for (const auto& [sig, sizeAt, nameLenAt, nameAt] :
         {std::tuple{QByteArray("PK\x03\x04"), 22, 26, 30}, std::tuple{QByteArray("PK\x01\x02"), 24, 28, 46}}) {
        for (qsizetype at = bytes.indexOf(sig); at >= 0; at = bytes.indexOf(sig, at + 4)) {
            // The length is two bytes, low byte first. The casts to uchar keep a byte above 127
            // from turning negative and spoiling the sum.
            const int nameLen = uchar(bytes[at + nameLenAt]) | (uchar(bytes[at + nameLenAt + 1]) << 8);
            const auto it = stated.find(bytes.mid(at + nameAt, nameLen));
            if (it == stated.end())
                continue;
            // Four bytes, low byte first, so a stated size of 100 is written as 64 00 00 00 in
            // hex. The packed size, the checksum and the data stay as libzip wrote them.
            for (int i = 0; i < 4; ++i)
                bytes[at + sizeAt + i] = char((it->second >> (8 * i)) & 0xFF);
        }
    }
    // The bytes are replaced in place and their number stays the same, so the old content is fully
    // overwritten and needs no truncating.
    f.seek(0);
    f.write(bytes);
    return path;
}

const QByteArray kRegHead = "Windows Registry Editor Version 5.00\r\n\r\n";

// Sets up a small computer under root/pc, with folders, a few files and the registry values that
// point to them, so a restore has something to damage and any change to it can be seen.
class RestoreReproductionTest : public HiveTest {
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        F.ListDir = Folder("pc/lists");
        F.ThemeListDir = Folder("pc/lists/Themes");
        F.TemplateDir = Folder("pc/user/Templates");
        F.ExportFormatDir = Folder("pc/user/Exports");
        F.DatabaseDir = Folder("pc/user/Clue Databases");
        F.SettingFile = root + "/pc/user/settings.bin";
        F.ListBackupDir = root + "/pc/listbackups";
        F.ExeDir = Folder("pc/prog");
        F.JournalFile = root + "/pc/user/restore.journal";
        WriteFile(F.SettingFile, "settings");
        WriteFile(F.ListDir + "/English.lst", "casa\n");
        WriteFile(F.TemplateDir + "/Default.ctm", "plantilla");
        // The folders and files are also entered in the registry, so a backup that brings its own
        // List Dir or Settings File would show as a changed value in ProductTree.
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, true));
        reg.WriteString("List Dir", F.ListDir);
        reg.WriteString("Settings File", F.SettingFile);
        reg.WriteString("Template Dir", F.TemplateDir);
        reg.WriteString("Database Dir", F.DatabaseDir);
        reg.WriteString("Assistant URL", "https://ia.mia.example.org");
        reg.WriteString("Web service", "https://mio.example.org");
        reg.WriteString("username", "yo");
        // Differs from the widths the backups carry, 40 and 30, so a preference that came in can
        // be told from one that was ignored.
        reg.WriteInteger("Clue Width", 50);
        ASSERT_TRUE(reg.OpenKey(kProductKey + "\\Dicts\\Mio", true));
        reg.WriteString("Dict Name", "Mio");
        reg.WriteString("Dict Exe Name", "/usr/bin/mio %s");
    }

    // Every file below the computer's folders.
    std::map<QString, QByteArray> Files() const
    {
        std::map<QString, QByteArray> out;
        // Hidden files count too, so a file left behind by a stopped restore is found even when
        // its name starts with a dot.
        QDirIterator it(root + "/pc", QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            out[it.filePath()] = ReadFile(it.filePath());
        }
        return out;
    }

    // The restore of the backup command: staged, then committed with the
    // settings imported last; questions answered as agree says.
    QString Restore(const QString& zip, bool agree, QStringList* asked)
    {
        // Returns the message of the error that stopped the restore, or an empty text when it went
        // through, so a case can expect either. Errors of another type are not caught and fail the
        // test.
        try {
            TRestoreSet set(F);
            set.StageZip(zip, {}, {});
            const QString regFile = root + "/pc/user/settings.reg";
            // Found out after staging, when the destinations are known: a backup without a
            // settings.reg must not lead to an import of a file that isn't there.
            const bool importKey = set.Destinations().contains(regFile);
            // The import runs inside Commit, so an error it throws, such as a value past its
            // limit, passes through Commit before it is caught below. The cases check that the
            // files are then as they were.
            set.Commit([&] {
                if (importKey)
                    ImportRegistryExport(regFile, kProductKey, [&](const TServerQuestion& q) {
                        *asked << ServerQuestionText(q);
                        return agree;
                    });
            });
        } catch (const EBackupError& e) {
            return e.Message();
        }
        return QString();
    }

    TBackupFolders F;
};

// The crafted backups that took the program over, and the sizes that filled
// memory or the disk: each restore either changes only preferences (and a
// server with a yes naming it) or stops before it writes anything.
TEST_F(RestoreReproductionTest, CraftedBackupsChangeOnlyPreferencesOrNothing)
{
    const QString lists = F.ListDir;
    // One backup and what it may do. With refused empty the restore has to go through and leave
    // just the listed changes; with refused filled nothing may change.
    struct Case {
        const char* what;
        QList<std::pair<QByteArray, QByteArray>> entries;
        // Sizes to write into the archive in place of the true ones. They are shifted as unsigned
        // numbers because 3 << 30 does not fit an int.
        std::map<QByteArray, quint32> stated;
        bool agree;
        std::map<QString, QByteArray> changes; // of the product tree, when the restore goes through
        QString refused; // a part of the message, when it stops
        // Left empty it is a check as well: no question at all may have been asked.
        QString named; // a part of a question that must be asked
    };
    const auto reg = [](const QByteArray& body) {
        return kRegHead + body;
    };
    const QByteArray top = "[HKEY_CURRENT_USER\\Software\\Quorlex\\11]\r\n";
    // The paths in changes have to be written as ProductTree gives them, in lower case.
    const QString p = kProductKey.toLower();
    // The dwords are hexadecimal: 00000028 is 40 and 0000001e is 30. The export of 9 MB turns each
    // three zeros into "00,", so it keeps its 9437184 characters less the last comma, past the
    // limit of 8388608. The 40960 characters of Custom Colors take 81920 bytes as UTF-16, past
    // 65536. "\x7f" stands apart from "ELF" because E would be read as a further hex digit.
    std::vector<Case> cases = {
        {"a dictionary library of the backup's choosing",
         {{"Word Lists/mis-palabras.lst",
           "\x7f"
           "ELF biblioteca"},
          {"settings.reg",
           reg(top + "\"Dictionary library\"=\"" + lists.toUtf8() + "/mis-palabras.lst\"\r\n"
               + "\"Clue Width\"=dword:00000028\r\n")}},
         {},
         true,
         {{p + "\\clue width", "40"}},
         {},
         {}},
        {"a dictionary program under a lower-case key",
         {{"settings.reg",
           reg("[HKEY_CURRENT_USER\\Software\\Quorlex\\11\\dicts\\Diccionario RAE]\r\n"
               "\"Dict Name\"=\"Diccionario RAE\"\r\n"
               "\"Dict Exe Name\"=\"/bin/sh -c \\\"touch /tmp/qlx-rae\\\" %s\"\r\n")}},
         {},
         true,
         {},
         {},
         {}},
        {"blanks around = for servers, a password and a folder, answered no",
         {{"settings.reg",
           reg(top
               + "\"Assistant URL\" = \"https://ia.otro.example.net\"\r\n"
                 "\"Web service\" =\"https://otro.example.net\"\r\n"
                 "\"Web_password\" = \"robada\"\r\n"
                 "\"List Dir\" = \"/otro/listas\"\r\n")}},
         {},
         false,
         {},
         {},
         "https://ia.otro.example.net"},
        {"blanks around = for servers, answered yes",
         {{"settings.reg",
           reg(top
               + "\"Assistant URL\" = \"https://ia.otro.example.net\"\r\n"
                 "\"Web service\" =\"https://otro.example.net\"\r\n"
                 "\"List Dir\" = \"/otro/listas\"\r\n")}},
         {},
         true,
         {{p + "\\assistant url", "https://ia.otro.example.net"}, {p + "\\web service", "https://otro.example.net"}},
         {},
         "https://otro.example.net"},
        {"one header deleting the product key",
         {{"settings.reg", reg("[-HKEY_CURRENT_USER\\Software\\Quorlex\\11]\r\n")}},
         {},
         true,
         {},
         {},
         {}},
        {"a doubled backslash before Dicts",
         {{"settings.reg",
           reg("[HKEY_CURRENT_USER\\Software\\Quorlex\\11\\\\Dicts\\Evil]\r\n"
               "\"Dict Name\"=\"Evil\"\r\n\"Dict Exe Name\"=\"/bin/sh -c evil %s\"\r\n")}},
         {},
         true,
         {},
         {},
         {}},
        {"deletions with doubled and trailing backslashes",
         {{"settings.reg",
           reg("[-HKEY_CURRENT_USER\\Software\\Quorlex\\11\\\\Dicts]\r\n\r\n"
               "[-HKEY_CURRENT_USER\\Software\\Quorlex\\11\\]\r\n")}},
         {},
         true,
         {},
         {},
         {}},
        {"the folders under a second header with a trailing backslash",
         {{"settings.reg",
           reg(top
               + "\"Clue Width\"=dword:0000001e\r\n\r\n"
                 "[HKEY_CURRENT_USER\\Software\\Quorlex\\11\\]\r\n"
                 "\"List Dir\"=\"/otro\"\r\n\"Settings File\"=\"/etc/passwd\"\r\n"
                 "\"Template Dir\"=\"/otro\"\r\n\"Database Dir\"=\"/otro\"\r\n")}},
         {},
         true,
         {{p + "\\clue width", "30"}},
         {},
         {}},
        {"a settings export stated as 1.4 GB",
         {{"settings.reg", reg(top + "\"Clue Width\"=dword:0000001e\r\n")}},
         {{"settings.reg", 1400u << 20}},
         true,
         {},
         "pasa de 8 MB",
         {}},
        {"a settings export of 9 MB stated as small",
         {{"settings.reg",
           reg(top + "\"Clue Width\"=hex:" + QByteArray(9 << 20, '0').replace("000", "00,").chopped(1) + "\r\n")}},
         {{"settings.reg", 100}},
         true,
         {},
         "pasa de 8 MB",
         {}},
        {"a value past its limit",
         {{"settings.reg", reg(top + "\"Custom Colors\"=\"" + QByteArray(40 << 10, 'x') + "\"\r\n")}},
         {},
         true,
         {},
         "pasa de 64 KB",
         {}},
        {"a template stated as 3 GiB",
         {{"Templates/Enorme.ctm", "poco"}},
         {{"Templates/Enorme.ctm", 3u << 30}},
         true,
         {},
         "pasa de 64 MB",
         {}},
        {"a template of 65 MB stated as small",
         {{"Templates/Enorme.ctm", QByteArray((64 << 20) + 1, '\0')}},
         {{"Templates/Enorme.ctm", 10}},
         true,
         {},
         "pasa de 64 MB",
         {}},
        {"an export setting stated past its limit",
         {{"Exportar Formatos/Web.exf", "poco"}},
         {{"Exportar Formatos/Web.exf", (16u << 20) + 1}},
         true,
         {},
         "pasa de 16 MB",
         {}},
        {"a clue database stated past its limit",
         {{"Clue Databases/Main.cluedatabase", "poco"}},
         {{"Clue Databases/Main.cluedatabase", (1u << 30) + 1}},
         true,
         {},
         "pasa de 1024 MB",
         {}},
        {"a settings file stated past its limit",
         {{"settings.bin", "poco"}},
         {{"settings.bin", (16u << 20) + 1}},
         true,
         {},
         "pasa de 16 MB",
         {}},
        {"a list stated past its limit, after files within theirs",
         {{"Templates/Bien.ctm", "bien"}, {"Word Lists/Enorme.lst", "poco"}},
         {{"Word Lists/Enorme.lst", quint32(kMaxWordListBytes) + 1}},
         true,
         {},
         "pasa de 256 MB",
         {}},
    };
    // The computer is not set up again between cases. What one case changes stays for the next,
    // which is why the state before is taken anew each time.
    for (const Case& c : cases) {
        // The archive lies beside the pc folder and not in it, so Files does not count it.
        const QString zip = CraftedZip(root + "/crafted.zip", c.entries, c.stated);
        const THive hiveBefore = ProductTree();
        const auto filesBefore = Files();
        QStringList asked;
        const QString message = Restore(zip, c.agree, &asked);
        // A refusal has to name the limit and also say that nothing was restored. Comparing files
        // and registry then shows that this is true.
        if (!c.refused.isEmpty()) {
            EXPECT_TRUE(message.contains(c.refused)) << c.what << ": " << message.toStdString();
            EXPECT_TRUE(message.contains("no se restauró nada") || message.contains("no se extrajo"))
                << c.what << ": " << message.toStdString();
            EXPECT_TRUE(Files() == filesBefore) << c.what;
            EXPECT_TRUE(ProductTree() == hiveBefore) << c.what;
            continue;
        }
        EXPECT_EQ(message, QString()) << c.what;
        // As in the test of the spellings, the expectation is the state before plus the listed
        // changes, and both directions are compared.
        THive expected = hiveBefore;
        for (const auto& [path, data] : c.changes)
            expected[path] = data;
        const THive after = ProductTree();
        for (const auto& [path, data] : expected)
            EXPECT_EQ(after.count(path) ? after.at(path) : QByteArray("<gone>"), data)
                << c.what << ": " << path.toStdString();
        for (const auto& [path, data] : after)
            EXPECT_TRUE(expected.count(path)) << c.what << ": " << path.toStdString() << " came in";
        if (!c.named.isEmpty())
            EXPECT_TRUE(asked.join('\n').contains(c.named)) << c.what << ": " << asked.join('\n').toStdString();
        else
            EXPECT_TRUE(asked.isEmpty()) << c.what << ": " << asked.join('\n').toStdString();
    }
    // The program in one of the backups would create this file if it were run, so its absence
    // shows that the restore did not start it.
    EXPECT_FALSE(QFileInfo::exists("/tmp/qlx-rae"));
}

// A number a dword holds.
bool Integral(double v)
{
    // Rejects infinities and NaN first, then fractions, then what is too large: -1 passes, while
    // 1e-300 and 1e300 do not. The lowest 32-bit number is left out too, as its absolute value is
    // past INT32_MAX.
    return std::isfinite(v) && v == std::trunc(v) && std::abs(v) <= INT32_MAX;
}

// Every number of the table of ranges at 0, negative, tiny, huge and not a
// number, as a received backup may carry it: what the program then reads is
// within its dialog's range (a value outside it is its default), and the
// restore names every value it put back to its default.
TEST_F(RestoreReproductionTest, EveryRangedNumberComesInWithinItsDialogsRangeOrAsItsDefault)
{
    const QByteArray top = "[HKEY_CURRENT_USER\\Software\\Quorlex\\11]\r\n";
    // 1e-300 is above zero but far below any useful size, so it tells a check for "not zero" from
    // a check of the range.
    const double values[] = {0, -1, 1e-300, 1e300, std::numeric_limits<double>::quiet_NaN()};
    // How the number is written: a float preference as the 8 bytes of a
    // double; an integer one as a dword where it is one, else as those bytes.
    const auto stored = [](const TPreferenceRange& r, double v) {
        QByteArray data;
        if (!r.Float && Integral(v)) {
            // Goes through the signed type, since converting a negative double straight to an
            // unsigned one is undefined. -1 becomes ffffffff, and 0 is filled up to 00000000.
            return "dword:" + QByteArray::number(quint32(qint32(v)), 16).rightJustified(8, '0');
        }
        QByteArray bytes(reinterpret_cast<const char*>(&v), sizeof v);
        QStringList hex;
        // Without the cast to quint8 a byte above 127 could be negative and would print as a long
        // number instead of two digits.
        for (char c : bytes)
            hex << QString::number(quint8(c), 16).rightJustified(2, u'0');
        return "hex:" + hex.join(u',').toLatin1();
    };
    int rows = 0;
    for (const TPreferenceRange& r : PreferenceRanges()) {
        for (const double v : values) {
            SCOPED_TRACE((r.Value + " = " + QString::number(v, 'g')).toStdString());
            const QString file = root + "/pc/user/crafted.reg";
            // A value belongs to the header last seen before it, so for a row in a subkey the
            // second header takes over and the product key's section stays empty.
            const QByteArray section = r.Key.isEmpty()
                ? top
                : top + "\r\n[HKEY_CURRENT_USER\\Software\\Quorlex\\11\\" + r.Key.toUtf8() + "]\r\n";
            WriteFile(file, kRegHead + section + "\"" + r.Value.toUtf8() + "\"=" + stored(r, v) + "\r\n");
            QStringList defaulted;
            try {
                // No function for questions is passed, as the file holds nothing but a preference.
                // The returned list names the values put back to their defaults.
                defaulted = ImportRegistryExport(file, kProductKey, {});
            } catch (const EBackupError& e) {
                ADD_FAILURE() << e.Message().toStdString();
            }
            // The number as an integer preference's box would take it.
            const bool sameType = r.Float || Integral(v);
            // NaN fails every comparison and so is never within. Zero is allowed where it means
            // off, even when Min is above it, and the default counts as valid wherever it lies.
            const bool within = sameType && (v == r.Default || (r.ZeroIsOff && v == 0) || (v >= r.Min && v <= r.Max));
            TRegistry reg(HKEY_CURRENT_USER);
            ASSERT_TRUE(reg.OpenKey(r.Key.isEmpty() ? kProductKey : kProductKey + "\\" + r.Key, false));
            // Stays empty when the stored value has another type. The comparison below then fails,
            // as it always expects a number.
            std::optional<double> now;
            try {
                now = r.Float ? reg.ReadFloat(r.Value) : double(reg.ReadInteger(r.Value));
            } catch (const ERegistryException&) {
                // Of another type: no number the program reads.
            }
            // The store still holds the number of the previous round, so the default has to be
            // written and not the old value kept: after an accepted 0, a refused -1 must give the
            // default and not 0.
            EXPECT_EQ(now, std::optional<double>(within ? v : r.Default));
            EXPECT_EQ(defaulted.size(), within ? 0 : 1);
            if (!within && !defaulted.isEmpty()) {
                EXPECT_TRUE(defaulted.front().startsWith(r.Value + " = ")) << defaulted.front().toStdString();
            }
            ++rows;
        }
    }
    // At least nine rows with five numbers each, so an empty table can't pass.
    EXPECT_GE(rows, 45);

    // A limit of nothing in the settings file: the backups all stay.
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(kProductKey, false));
    reg.WriteString("List Backup Dir", F.ListBackupDir);
    // Written straight to the store and not through a restore, so here the check made when the
    // settings are read has to catch it. As a number of gigabytes it is less than one byte.
    reg.WriteFloat("List backup max size", 1e-12);
    reg.WriteFloat("List backup max age", 6);
    TSettingsEnv env;
    env.exeDir = root + "/pc/prog";
    // Answers with a single fixed list whatever it is asked for, so the settings can be read
    // without any real word lists.
    env.loadWordLists = [](const QString&, const QString&) {
        return QStringList{QStringLiteral("Default")};
    };
    TMainSettings s;
    ReadMainSettings(reg, env, s);
    // The limit comes back as 1 GB and not as the stored 1e-12, with which any backup would be too
    // large.
    EXPECT_EQ(s.ListAutoBackupOptions.MaxSizeGB, 1.0);
}

} // namespace restore_settings_test
