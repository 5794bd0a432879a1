/*
 * Translates the clue table's column names to captions and back through one small table, and reads
 * dates typed by the user. A name the table lacks comes back unchanged in both directions, so
 * custom columns need no entry here. The list versions change their argument in place.
 */
#include "clues/ClueFieldNames.h"

#include <QLocale>

namespace qlx {

namespace {

struct TNamePair {
    const char16_t* field;
    const char16_t* display;
};

constexpr TNamePair kNames[] = {
    {u"Word", u"Palabra"},
    {u"Clue", u"Pista"},
    {u"Date", u"Fecha"},
    {u"Citation", u"Cita"},
};

} // namespace

QString FieldDisplayName(const QString& fieldName)
{
    // SQLite matches column names without regard to ASCII case, and so do we.
    for (const TNamePair& p : kNames)
        if (fieldName.compare(QStringView(p.field), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(p.display);
    return fieldName;
}

QString FieldNameFromDisplay(const QString& displayName)
{
    // Captions must match to the letter, case included, unlike the field names above.
    for (const TNamePair& p : kNames)
        if (displayName == QStringView(p.display))
            return QString::fromUtf16(p.field);
    return displayName;
}

void FieldDisplayNames(QStringList& names)
{
    for (QString& n : names)
        n = FieldDisplayName(n);
}

void DisplayToFieldNames(QStringList& names)
{
    for (QString& n : names)
        n = FieldNameFromDisplay(n);
}

} // namespace qlx

namespace qlx {

QDate ReadUserDate(const QString& text)
{
    const QString t = text.trimmed();
    const QString fmt = QLocale().dateFormat(QLocale::ShortFormat);
    QString longYear = fmt;
    if (!fmt.contains(QLatin1String("yyyy")))
        longYear.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    // The four-digit form goes first: a format d/M/yy is tried as d/M/yyyy before it is tried as
    // it stands.
    QDate d = QLocale().toDate(t, longYear);
    if (d.isValid())
        return d;
    d = QLocale().toDate(t, fmt);
    if (d.isValid() && !fmt.contains(QLatin1String("yyyy"))) {
        // Qt reads a two-digit year in the 1900s.
        const int yy = d.year() % 100;
        // In 2025 a typed 75 gives 2075, which stays, while 76 gives 2076 and goes back to 1976.
        int year = 2000 + yy;
        if (year > QDate::currentDate().year() + 50)
            year -= 100;
        d = QDate(year, d.month(), d.day());
    }
    return d;
}

} // namespace qlx
