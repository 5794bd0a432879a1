/*
 * Moves the engine-wide fill settings between memory and an INI file, and hands out the
 * application's single settings object. One routine serves both directions: a small helper bound
 * to the open file takes a key and a field reference, and a flag fixed at construction decides
 * whether the field is stored or overwritten. Values that need more than a plain copy, such as the
 * optimisation type, the score range lines and the blacklist group, are treated between the helper
 * calls. A write collects its values first and saves the file once at the end.
 */
#include "fill/ProSettings.h"

#include "base/SettingFile.h"

namespace qlx {

namespace {

// One value by key and type. A missing key leaves the field as it is.
class TFieldIO {
public:
    TFieldIO(TSettingFile& f, bool write)
        : m_f(f)
        , m_write(write)
    {
    }

    // The value passes through int32_t in both directions and the cast back to T checks no range,
    // so a caller whose field allows just some values has to test the number itself, as is done
    // for OptType.
    template <typename T> void Int(const QString& key, T& field)
    {
        if (m_write) {
            m_f.WriteInteger(key, int32_t(field));
        } else if (m_f.ValueExists(key)) {
            field = T(m_f.ReadInteger(key));
        }
    }
    void Bool(const QString& key, bool& field)
    {
        if (m_write)
            m_f.WriteBool(key, field);
        else if (m_f.ValueExists(key))
            field = m_f.ReadBool(key);
    }
    void Str(const QString& key, QString& field)
    {
        if (m_write)
            m_f.WriteString(key, field);
        else if (m_f.ValueExists(key))
            field = m_f.ReadString(key);
    }
    void Float(const QString& key, double& field)
    {
        if (m_write)
            m_f.WriteFloat(key, field);
        else if (m_f.ValueExists(key))
            field = m_f.ReadFloat(key);
    }

private:
    // Held by reference, so the file must outlive the helper; ReadWriteFile declares the file
    // first for that reason.
    TSettingFile& m_f;
    bool m_write;
};

} // namespace

// True as soon as one of the two short limits is non-zero; the long limits and ForcedStart have no
// say.
bool TProSettings::FullBackgoundCheck() const
{
    return FillTimeOptions.FullFillShort != 0 || FillTimeOptions.ForcedShort != 0;
}

void TProSettings::ReadWriteFile(const QString& fileName, bool write)
{
    auto file = TSettingFile::CreateIni(fileName);
    TFieldIO io(*file, write);

    io.Int(QStringLiteral("MinScore"), SaveBaseSettings.MinScore);
    // Goes through a local number so that a value outside 0 to 5 can be dropped: a stored 7 leaves
    // the earlier choice in place. On a write the local still equals the field, and the assignment
    // changes nothing.
    int32_t opt = SaveBaseSettings.OptType;
    io.Int(QStringLiteral("OptType"), opt);
    if (opt >= OpWeak && opt <= OpNone)
        SaveBaseSettings.OptType = TOptimise(opt);
    io.Int(QStringLiteral("ThemeFillLevel"), SaveBaseSettings.ThemeFillLevel);
    io.Int(QStringLiteral("FillOpt"), SaveBaseSettings.FillOpt);
    io.Str(QStringLiteral("BaseList"), SaveBaseSettings.BaseList);
    io.Str(QStringLiteral("ThemeList"), SaveBaseSettings.ThemeList);
    io.Str(QStringLiteral("MultiLists"), SaveBaseSettings.MultiLists);
    io.Str(QStringLiteral("Database"), SaveBaseSettings.Database);

    io.Int(QStringLiteral("MaxBufSize"), ProFillSettings.MaxBufSize);
    io.Int(QStringLiteral("BufSizeFrac"), ProFillSettings.BufSizeFrac);
    io.Bool(QStringLiteral("ExhaustiveRecursion"), ProFillSettings.ExhaustiveRecursion);
    io.Bool(QStringLiteral("MustBeLinked"), ProFillSettings.MustBeLinked);
    io.Int(QStringLiteral("FillFromOpts"), ProFillSettings.FillFromOpts);
    io.Int(QStringLiteral("SubStringLength"), ProFillSettings.SubStringLength);

    io.Int(QStringLiteral("MinScoreLongest"), ScoreOptions.MinScoreLongest);
    io.Int(QStringLiteral("MinScoreSelected"), ScoreOptions.MinScoreSelected);
    const QString rangesKey = QStringLiteral("MinScoreRanges");
    auto lineKey = [&](int i) {
        return rangesKey + u'_' + QString::number(i);
    };
    if (write) {
        const QStringList& ranges = ScoreOptions.MinScoreRanges;
        // The base key holds the number of lines, and the lines follow under keys counted from 1:
        // MinScoreRanges_1, MinScoreRanges_2 and so on.
        file->WriteInteger(rangesKey, int32_t(ranges.size()));
        for (int i = 1; i <= ranges.size(); ++i) {
            QString line = ranges[i - 1];
            // A line such as 5=40 is stored as 5|40 and turned back on reading, so a line must not
            // contain a | of its own.
            file->WriteString(lineKey(i), line.replace(u'=', u'|'));
        }
        // Lines of a longer list written before would read back as this one's.
        for (int i = int(ranges.size()) + 1; file->ValueExists(lineKey(i)); ++i)
            file->DeleteValue(lineKey(i));
    } else if (file->ValueExists(rangesKey)) {
        const int32_t count = file->ReadInteger(rangesKey);
        // Cleared so that the file's lines replace the list instead of extending it. Reading stops
        // at the count or at the first missing line, whichever comes first.
        ScoreOptions.MinScoreRanges.clear();
        for (int i = 1; i <= count && file->ValueExists(lineKey(i)); ++i)
            ScoreOptions.MinScoreRanges << file->ReadString(lineKey(i)).replace(u'|', u'=');
    }

    io.Int(QStringLiteral("Threads"), CPUOption);
    io.Int(QStringLiteral("FillTimeOptions.ForcedStart"), FillTimeOptions.ForcedStart);
    io.Int(QStringLiteral("FillTimeOptions.FullFillShort"), FillTimeOptions.FullFillShort);
    io.Int(QStringLiteral("FillTimeOptions.ForcedShort"), FillTimeOptions.ForcedShort);
    io.Int(QStringLiteral("FillTimeOptions.FullFillLong"), FillTimeOptions.FullFillLong);
    io.Int(QStringLiteral("FillTimeOptions.ForcedLong"), FillTimeOptions.ForcedLong);

    if (write || file->ValueExists(QStringLiteral("BlacklistOptions.Blacklist"))) {
        io.Bool(QStringLiteral("BlacklistOptions.Blacklist"), BlackListOpts.UseBlackList);
        io.Str(QStringLiteral("BlacklistOptions.Database"), BlackListOpts.BlackListDatabase);
        // The name has to be handled before this test: on a read, the name just loaded decides
        // whether the date and the days are taken from the file.
        if (!BlackListOpts.BlackListDatabase.isEmpty()) {
            io.Float(QStringLiteral("BlacklistOptions.SinceDate"), BlackListOpts.BlackListDate);
            io.Int(QStringLiteral("BlacklistOptions.SinceDays"), BlackListOpts.BlackListDays);
        }
    }
    // PowerEfficiency is not stored.
    if (write)
        file->Save();
}

TProSettings& ProSettings()
{
    static TProSettings settings;
    return settings;
}

} // namespace qlx
