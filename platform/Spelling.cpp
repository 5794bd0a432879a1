/*
 * Checks words and offers corrections with Hunspell, using dictionaries found on disk. A scan of
 * the data directories gives a map from tag to path, and both the language list and the choice of
 * a dictionary start from a fresh scan. The checker made from it turns each word into the
 * dictionary's own encoding, asks Hunspell, and turns the suggestions back into QString. UTF-8
 * dictionaries skip the converter; the others share one stateful ICU converter for both
 * directions, so a checker must not be used by two threads at once.
 */
#include "platform/Spelling.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.hxx>
#include <unicode/ucnv.h>

#include <map>
#include <memory>
#include <optional>

namespace qlx {

namespace {

// Tag -> the dictionary's path without extension.
std::map<QString, QString> SpellDictionaries()
{
    std::map<QString, QString> found;
    // The locations come in order of priority, so the first folder that holds a complete pair for
    // a tag keeps it.
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& dir : dirs) {
        const QDir d(QDir(dir).filePath(QStringLiteral("hunspell")));
        if (!d.exists())
            continue;
        for (const QFileInfo& dic :
             d.entryInfoList({QStringLiteral("*.dic")}, QDir::Files | QDir::Readable, QDir::Name)) {
            const QString base = dic.completeBaseName();
            if (base.isEmpty() || found.count(base))
                continue;
            const QString stem = dic.absolutePath() + u'/' + base;
            // A .dic without a readable .aff is not recorded, so a complete pair of the same name
            // in a later folder can still take the tag.
            if (QFileInfo(stem + QStringLiteral(".aff")).isReadable())
                found.emplace(base, stem);
        }
    }
    return found;
}

// The lower-case language before the first separator: "es_ES" and "es-MX" both give "es", and a
// tag without a separator is returned whole.
QString SpellLanguagePart(const QString& tag)
{
    const qsizetype cut = tag.indexOf(QRegularExpression(QStringLiteral("[-_]")));
    return (cut < 0 ? tag : tag.left(cut)).toLower();
}

struct TConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using TConverterPtr = std::unique_ptr<UConverter, TConverterCloser>;

// The converter for a dictionary's SET name ("ISO8859-2", "KOI8-R",
// "microsoft-cp1251", "TIS620-2533"); null when none knows it. A few of the
// dictionaries' names are spelled otherwise in the converter tables.
TConverterPtr OpenSetConverter(const QByteArray& name)
{
    const QByteArray key = name.toUpper();
    QByteArray icu = name;
    if (key == "MICROSOFT-CP1251")
        icu = "windows-1251";
    else if (key == "TIS620-2533")
        icu = "TIS-620";
    else if (key == "ISCII-DEVANAGARI")
        icu = "ISCII,version=0";
    UErrorCode err = U_ZERO_ERROR;
    TConverterPtr conv(ucnv_open(icu.constData(), &err));
    if (U_FAILURE(err))
        return nullptr;
    // A character the set lacks stops the conversion instead of becoming a
    // substitute that might spell another word.
    ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    if (U_FAILURE(err))
        return nullptr;
    return conv;
}

// The checker over one loaded dictionary. The encoding is settled once in the constructor, and
// Encode and Decode then choose their path by m_utf8.
class THunspellChecker : public TSpellChecker {
public:
    THunspellChecker(const QString& tag, const QString& stem)
        : m_hun(QFile::encodeName(stem + QStringLiteral(".aff")).constData(),
                QFile::encodeName(stem + QStringLiteral(".dic")).constData())
    {
        m_language = tag;
        // The dictionary's SET line names its encoding; without one it is
        // ISO8859-1.
        const QByteArray name = QByteArray::fromStdString(m_hun.get_dict_encoding()).trimmed();
        m_utf8 = name.compare("UTF-8", Qt::CaseInsensitive) == 0;
        if (!m_utf8)
            m_conv = OpenSetConverter(name.isEmpty() ? QByteArrayLiteral("ISO8859-1") : name);
    }
    bool IsError(const QString& word) override
    {
        if (word.isEmpty() || word.size() > MaxWordLength)
            return false;
        const std::optional<std::string> bytes = Encode(word);
        // A word with letters the dictionary's alphabet lacks is none of its
        // words.
        return !bytes || !m_hun.spell(*bytes);
    }
    QStringList Suggestions(const QString& word, int max) override
    {
        QStringList out;
        const std::optional<std::string> bytes = Encode(word);
        if (!bytes || m_hun.spell(*bytes))
            return out;
        // A suggestion that cannot be decoded is dropped and does not count towards max.
        for (const std::string& s : m_hun.suggest(*bytes)) {
            if (out.size() >= max)
                break;
            if (const std::optional<QString> text = Decode(s))
                out << *text;
        }
        return out;
    }

private:
    std::optional<std::string> Encode(const QString& s) const
    {
        if (m_utf8)
            return s.toStdString();
        if (!m_conv)
            return std::nullopt;
        // Older character sets hold an accented letter as one character, so "e" followed by a
        // combining acute has to become "é" before it can be converted.
        const QString composed = s.normalized(QString::NormalizationForm_C);
        // Four bytes for each UTF-16 unit and 16 to spare: "casa" gets 4 * 4 + 16 = 32 bytes. Too
        // small a buffer would be reported as a failure, not written past.
        std::string out(size_t(composed.size()) * 4 + 16, '\0');
        UErrorCode err = U_ZERO_ERROR;
        // A conversion that stopped at a character the set lacks may leave state behind, which
        // must not leak into the next word.
        ucnv_resetFromUnicode(m_conv.get());
        const int32_t n
            = ucnv_fromUChars(m_conv.get(), out.data(), int32_t(out.size()),
                              reinterpret_cast<const UChar*>(composed.utf16()), int32_t(composed.size()), &err);
        if (U_FAILURE(err))
            return std::nullopt;
        // Cuts the unused zero bytes, which would otherwise be part of the word handed to
        // Hunspell.
        out.resize(size_t(n));
        return out;
    }
    std::optional<QString> Decode(const std::string& s) const
    {
        if (m_utf8)
            return QString::fromStdString(s);
        if (!m_conv)
            return std::nullopt;
        // Two UTF-16 units for each byte, and two to spare; resize below cuts it to what was
        // written.
        QString out(qsizetype(s.size()) * 2 + 2, Qt::Uninitialized);
        UErrorCode err = U_ZERO_ERROR;
        ucnv_resetToUnicode(m_conv.get());
        const int32_t n = ucnv_toUChars(m_conv.get(), reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                        s.data(), int32_t(s.size()), &err);
        if (U_FAILURE(err))
            return std::nullopt;
        out.resize(n);
        return out.normalized(QString::NormalizationForm_C);
    }

    Hunspell m_hun;
    bool m_utf8 = true;
    // Converters keep state: each checker has its own, used by one thread.
    TConverterPtr m_conv;
};

} // namespace

QStringList GetSpellCheckerLanguages()
{
    QStringList tags;
    for (const auto& [tag, stem] : SpellDictionaries())
        tags << tag;
    return tags;
}

// The exact tag is tried first, then the first dictionary in tag order with the same language.
// With es_AR and es_ES installed, "es-MX" becomes "es_MX", is not found, and gets es_AR.
std::unique_ptr<TSpellChecker> TSpellChecker::Create(const QString& locale)
{
    const std::map<QString, QString> dicts = SpellDictionaries();
    if (dicts.empty() || locale.trimmed().isEmpty())
        return nullptr;
    QString wanted = locale.trimmed();
    wanted.replace(u'-', u'_');
    auto it = dicts.find(wanted);
    if (it == dicts.end()) {
        const QString lang = SpellLanguagePart(wanted);
        it = std::find_if(dicts.begin(), dicts.end(),
                          [&](const auto& d) { return SpellLanguagePart(d.first) == lang; });
    }
    if (it == dicts.end())
        return nullptr;
    // The checker is given the tag of the dictionary found, not the one asked for, so Language()
    // tells which dictionary is really in use.
    return std::make_unique<THunspellChecker>(it->first, it->second);
}

} // namespace qlx
