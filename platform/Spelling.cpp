#include "platform/Spelling.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.hxx>

#include <map>

namespace qlx {

namespace {

// Tag -> the dictionary's path without extension.
std::map<QString, QString> SpellDictionaries()
{
    std::map<QString, QString> found;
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
            if (QFileInfo(stem + QStringLiteral(".aff")).isReadable())
                found.emplace(base, stem);
        }
    }
    return found;
}

QString SpellLanguagePart(const QString& tag)
{
    const qsizetype cut = tag.indexOf(QRegularExpression(QStringLiteral("[-_]")));
    return (cut < 0 ? tag : tag.left(cut)).toLower();
}

class THunspellChecker : public TSpellChecker {
public:
    THunspellChecker(const QString& tag, const QString& stem)
        : m_hun(QFile::encodeName(stem + QStringLiteral(".aff")).constData(),
                QFile::encodeName(stem + QStringLiteral(".dic")).constData())
    {
        m_language = tag;
        const std::string enc = m_hun.get_dict_encoding();
        const QByteArray name = QByteArray::fromStdString(enc);
        m_utf8 = name.compare("UTF-8", Qt::CaseInsensitive) == 0 || name.isEmpty();
    }
    bool IsError(const QString& word) override
    {
        if (word.isEmpty() || word.size() > MaxWordLength)
            return false;
        return !m_hun.spell(Encode(word));
    }
    QStringList Suggestions(const QString& word, int max) override
    {
        QStringList out;
        if (!IsError(word))
            return out;
        for (const std::string& s : m_hun.suggest(Encode(word))) {
            if (out.size() >= max)
                break;
            out << Decode(s);
        }
        return out;
    }

private:
    std::string Encode(const QString& s) const { return m_utf8 ? s.toStdString() : s.toLatin1().toStdString(); }
    QString Decode(const std::string& s) const
    {
        return m_utf8 ? QString::fromStdString(s) : QString::fromLatin1(s.data(), qsizetype(s.size()));
    }

    Hunspell m_hun;
    bool m_utf8 = true;
};

} // namespace

QStringList GetSpellCheckerLanguages()
{
    QStringList tags;
    for (const auto& [tag, stem] : SpellDictionaries())
        tags << tag;
    return tags;
}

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
    return std::make_unique<THunspellChecker>(it->first, it->second);
}

} // namespace qlx
