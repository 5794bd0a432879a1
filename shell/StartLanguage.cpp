#include "shell/StartLanguage.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace qlx {

namespace {

// Values are trimmed of blanks and control characters.
QString TrimValue(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

QString DecodeConfig(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return dec(bytes.mid(2));
    }
    // Without a byte-order mark the file is in the ANSI code page (1252);
    // Latin-1 agrees with it on every letter the language files use.
    return QString::fromLatin1(bytes);
}

} // namespace

TStartLanguage ReadStartLanguage(const QString& programFolder)
{
    TStartLanguage lang;
    QFile file(QDir(programFolder).filePath(QStringLiteral("config.ini")));
    if (!file.open(QIODevice::ReadOnly))
        return lang;
    const QString text = DecodeConfig(file.readAll());
    QHash<QString, QString> values; // lower-case name -> value; first line wins
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).toLower();
        if (!values.contains(name))
            values.insert(name, TrimValue(line.mid(eq + 1)));
    }
    auto value = [&](const char* name) { return values.value(QString::fromLatin1(name).toLower()); };

    lang.productRoot = value("ProgNameRoot");
    bool ok = false;
    value("SmallestWindowWidth").toInt(&ok);
    if (!ok)
        return lang; // the rest keeps its defaults
    lang.languageCode = value("Language");
    lang.defaultName = value("Default");
    return lang;
}

} // namespace qlx
