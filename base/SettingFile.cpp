/*
 * Keeps settings as key paths and named values, either in the registry or in an INI file held in
 * memory. Without m_ini a call goes straight to m_reg; with it, the work is done on the sections
 * of Ini, and m_section stands for the open key. Open a key before using values, since they are
 * looked up in that section alone. INI changes stay in memory until Save or the destructor writes
 * the whole file.
 */
#include "base/SettingFile.h"

#include "base/Exceptions.h"
#include "base/GeneralProcs.h"

#include <QFileInfo>
#include <QLocale>
#include <QtEndian>

namespace qlx {

// The INI file in memory: sections and entries in file order, names matched
// without regard to letter case.
struct TSettingFile::Ini {
    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> entries;
    };
    QString fileName;
    std::vector<Section> sections;
    // Set by Write, Erase and DeleteKey, and cleared only after a successful Save.
    bool modified = false;

    Section* Find(const QString& name)
    {
        for (Section& s : sections) {
            if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                return &s;
        }
        return nullptr;
    }
    const Section* Find(const QString& name) const { return const_cast<Ini*>(this)->Find(name); }

    // Finds the section or appends an empty one, without setting modified. The reference points
    // into the vector, so appending or erasing a section can leave it dangling.
    Section& Get(const QString& name)
    {
        if (Section* s = Find(name))
            return *s;
        sections.push_back({name, {}});
        return sections.back();
    }

    // Gives nullptr when the section or the entry is missing, which differs from an empty stored
    // value. Use the pointer before the next change to the entries.
    const QString* Value(const QString& section, const QString& key) const
    {
        const Section* s = Find(section);
        if (!s)
            return nullptr;
        for (const auto& e : s->entries) {
            if (e.first.compare(key, Qt::CaseInsensitive) == 0)
                return &e.second;
        }
        return nullptr;
    }

    // Replaces a value in place, keeping the entry's position and the spelling of its name; a new
    // name goes at the end.
    void Write(const QString& section, const QString& key, const QString& value)
    {
        Section& s = Get(section);
        modified = true;
        for (auto& e : s.entries) {
            if (e.first.compare(key, Qt::CaseInsensitive) == 0) {
                e.second = value;
                return;
            }
        }
        s.entries.emplace_back(key, value);
    }

    bool Erase(const QString& section, const QString& key)
    {
        Section* s = Find(section);
        if (!s)
            return false;
        for (auto it = s->entries.begin(); it != s->entries.end(); ++it) {
            if (it->first.compare(key, Qt::CaseInsensitive) == 0) {
                s->entries.erase(it);
                modified = true;
                return true;
            }
        }
        return false;
    }

    // Does not set modified, so loading alone gives the destructor nothing to write. Repeated
    // headers merge into one section through Get. Blank lines and lines starting with a semicolon
    // are not kept, so a later Save leaves them out.
    void Load()
    {
        if (!QFileInfo(fileName).isFile())
            return;
        const QStringList lines = LoadTextFile(fileName).split(u'\n');
        Section* current = nullptr;
        for (QString line : lines) {
            line = line.trimmed();
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            if (line.startsWith(u'[') && line.endsWith(u']')) {
                // Get may move the sections in memory, but current is renewed here and nothing
                // else in the loop adds sections.
                current = &Get(line.mid(1, line.size() - 2));
                continue;
            }
            if (!current)
                continue;
            const qsizetype eq = line.indexOf(u'=');
            if (eq <= 0)
                continue;
            // Splits at the first equals sign: "a = b=c" gives the name "a" and the value " b=c",
            // with its leading blank.
            current->entries.emplace_back(line.left(eq).trimmed(), line.mid(eq + 1));
        }
    }

    void Save()
    {
        QString text;
        for (const Section& s : sections) {
            text += u'[' + s.name + QStringLiteral("]\n");
            for (const auto& e : s.entries)
                text += e.first + u'=' + e.second + u'\n';
            text += u'\n';
        }
        SaveTextFile(fileName, text, TEncoding::Utf8());
        // Not reached when SaveTextFile throws, so the changes stay flagged and the destructor
        // tries again.
        modified = false;
    }
};

namespace {

// Turns pairs of hex digits into bytes: "01FF" gives 01 and FF. An odd length or a pair that is
// not a number gives nullopt, while empty text gives an empty array.
std::optional<QByteArray> HexToBytes(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() % 2)
        return std::nullopt;
    QByteArray out;
    out.reserve(t.size() / 2);
    for (qsizetype i = 0; i < t.size(); i += 2) {
        bool ok = false;
        const int v = t.mid(i, 2).toInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        out += char(v);
    }
    return out;
}

} // namespace

TSettingFile::TSettingFile(HKEY rootKey)
    : m_reg(new TRegistry(rootKey))
    , m_notOwned(false)
{
    m_access = m_reg->Access();
}

TSettingFile::TSettingFile(TRegistry* registry)
    : m_reg(registry)
    , m_notOwned(true)
{
    m_access = m_reg->Access();
}

std::unique_ptr<TSettingFile> TSettingFile::CreateIni(const QString& fileName)
{
    // make_unique cannot reach the private constructor. m_reg stays null here, so the destructor's
    // delete does nothing in INI mode.
    std::unique_ptr<TSettingFile> f(new TSettingFile());
    f->m_ini = std::make_unique<Ini>();
    f->m_ini->fileName = fileName;
    f->m_ini->Load();
    return f;
}

TSettingFile::~TSettingFile()
{
    if (m_ini && m_ini->modified) {
        try {
            m_ini->Save();
        } catch (...) {
            // A destructor has nobody to tell; Save() is where failures show.
        }
    }
    if (!m_notOwned)
        delete m_reg;
}

void TSettingFile::Save()
{
    if (m_ini)
        m_ini->Save();
}

void TSettingFile::SetAccess(uint32_t access)
{
    m_access = access;
    if (m_reg)
        m_reg->SetAccess(access);
}

QString TSettingFile::Resolve(const QString& key) const
{
    QString k = key;
    while (k.endsWith(u'\\'))
        k.chop(1);
    if (key.startsWith(u'\\'))
        return k; // absolute; a lone backslash is the root
    if (k.isEmpty())
        return m_section;
    return m_section + u'\\' + k;
}

// In INI mode this succeeds for any key: m_section moves even when the section is missing and
// canCreate is false.
bool TSettingFile::OpenKey(const QString& key, bool canCreate)
{
    if (!m_ini)
        return m_reg->OpenKey(key, canCreate);
    m_section = Resolve(key);
    if (canCreate && !m_ini->Find(m_section))
        m_ini->Write(m_section, QStringLiteral("Exist"), QStringLiteral("1"));
    return true;
}

// In INI mode a missing section leaves m_section on the previously open key, so check the result
// before reading values.
bool TSettingFile::OpenKeyReadOnly(const QString& key)
{
    if (!m_ini)
        return m_reg->OpenKeyReadOnly(key);
    const QString s = Resolve(key);
    if (!m_ini->Find(s))
        return false;
    m_section = s;
    return true;
}

bool TSettingFile::KeyExists(const QString& key) const
{
    if (!m_ini)
        return m_reg->KeyExists(key);
    return m_ini->Find(Resolve(key)) != nullptr;
}

bool TSettingFile::DeleteKey(const QString& key)
{
    if (!m_ini)
        return m_reg->DeleteKey(key);
    const QString s = Resolve(key);
    auto& secs = m_ini->sections;
    for (auto it = secs.begin(); it != secs.end(); ++it) {
        if (it->name.compare(s, Qt::CaseInsensitive) == 0) {
            secs.erase(it);
            m_ini->modified = true;
            break;
        }
    }
    return true;
}

void TSettingFile::CloseKey()
{
    if (!m_ini)
        m_reg->CloseKey();
}

QString TSettingFile::CurrentPath() const
{
    if (!m_ini)
        return m_reg->CurrentPath();
    return m_section.startsWith(u'\\') ? m_section.mid(1) : m_section;
}

// INI sections are flat, so sub-keys are derived from their names. With \A open, \A\B\C yields B
// even without a section \A\B, and a further \A\b adds nothing because case is ignored.
QStringList TSettingFile::GetKeyNames() const
{
    if (!m_ini)
        return m_reg->GetKeyNames();
    // The trailing backslash keeps a sibling such as \AB from passing as a child of \A.
    const QString prefix = m_section + u'\\';
    QStringList names;
    for (const auto& s : m_ini->sections) {
        if (s.name.size() <= prefix.size() || !s.name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString rest = s.name.mid(prefix.size());
        const QString child = rest.left(rest.indexOf(u'\\')); // whole rest when no "\"
        if (!child.isEmpty() && !names.contains(child, Qt::CaseInsensitive))
            names += child;
    }
    return names;
}

void TSettingFile::WriteInteger(const QString& name, int32_t value)
{
    if (!m_ini)
        return m_reg->WriteInteger(name, value);
    m_ini->Write(m_section, name, QString::number(value));
}

void TSettingFile::WriteString(const QString& name, const QString& value)
{
    if (!m_ini)
        return m_reg->WriteString(name, value);
    m_ini->Write(m_section, name, value);
}

// INI mode stores the shortest digits that read back as the same double, so 0.1 is kept as "0.1".
void TSettingFile::WriteFloat(const QString& name, double value)
{
    if (!m_ini)
        return m_reg->WriteFloat(name, value);
    // QString::number always writes "." whatever the user's locale.
    m_ini->Write(m_section, name, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

void TSettingFile::WriteBool(const QString& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

int32_t TSettingFile::ReadInteger(const QString& name) const
{
    if (!m_ini)
        return m_reg->ReadInteger(name);
    const QString* v = m_ini->Value(m_section, name);
    if (!v)
        throw EConvertError(QStringLiteral("No se encuentra el valor \"%1\"").arg(name));
    bool ok = false;
    const int32_t i = v->trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' no es un número entero válido").arg(*v));
    return i;
}

// Turns a std::exception from ReadInteger into def, without storing def.
int32_t TSettingFile::ReadIntegerDefNoWrite(const QString& name, int32_t def) const
{
    try {
        return ReadInteger(name);
    } catch (const std::exception&) {
        return def;
    }
}

QString TSettingFile::ReadString(const QString& name) const
{
    if (!m_ini)
        return m_reg->ReadString(name);
    const QString* v = m_ini->Value(m_section, name);
    return v ? *v : QString();
}

// Unlike ReadInteger, INI mode also gives 0 for text that is not a number.
double TSettingFile::ReadFloat(const QString& name) const
{
    if (!m_ini)
        return m_reg->ReadFloat(name);
    const QString* v = m_ini->Value(m_section, name);
    if (!v)
        return 0;
    bool ok = false;
    const double d = QLocale::c().toDouble(v->trimmed(), &ok);
    return ok ? d : 0;
}

// Goes through ReadInteger, so in INI mode a missing value raises instead of giving false.
bool TSettingFile::ReadBool(const QString& name) const
{
    return ReadInteger(name) != 0;
}

bool TSettingFile::ValueExists(const QString& name) const
{
    if (!m_ini)
        return m_reg->ValueExists(name);
    return m_ini->Value(m_section, name) != nullptr;
}

bool TSettingFile::DeleteValue(const QString& name)
{
    if (!m_ini)
        return m_reg->DeleteValue(name);
    m_ini->Erase(m_section, name);
    return true;
}

void TSettingFile::WriteBinaryData(const QString& name, const void* buffer, int size)
{
    if (!m_ini)
        return m_reg->WriteBinaryData(name, buffer, size);
    m_ini->Write(m_section, name, BytesToHex(buffer, size));
}

// The result is the whole stored length even when less is copied: in INI mode a 20-byte value read
// with size 16 fills 16 bytes and returns 20. Text that is not hexadecimal raises.
int TSettingFile::ReadBinaryData(const QString& name, void* buffer, int size) const
{
    if (!m_ini)
        return m_reg->ReadBinaryData(name, buffer, size);
    const QString* v = m_ini->Value(m_section, name);
    if (!v)
        return 0;
    const std::optional<QByteArray> bytes = HexToBytes(*v);
    if (!bytes)
        throw EConvertError(QStringLiteral("El valor \"%1\" no es un dato hexadecimal").arg(name));
    const int n = int(bytes->size());
    if (n > 0 && buffer && size > 0)
        memcpy(buffer, bytes->constData(), size_t(std::min(n, size)));
    return n;
}

// When reading raises, value keeps what it held, since it is assigned only after ReadInteger
// returns.
void TSettingFile::ReadWrite(const QString& name, int32_t& value, bool write)
{
    if (write)
        WriteInteger(name, value);
    else
        value = ReadInteger(name);
}

void TSettingFile::ReadWrite(const QString& name, bool& value, bool write)
{
    if (write)
        WriteBool(name, value);
    else
        value = ReadBool(name);
}

void TSettingFile::ReadWrite(const QString& name, QString& value, bool write)
{
    if (write)
        WriteString(name, value);
    else
        value = ReadString(name);
}

void TSettingFile::ReadWrite(const QString& name, double& value, bool write)
{
    if (write)
        WriteFloat(name, value);
    else
        value = ReadFloat(name);
}

// Right and bottom are computed from width and height because QRect::right() is one less than left
// + width. QRect(10, 20, 100, 50) becomes 10, 20, 110, 70, each a little-endian Int32.
void TSettingFile::WriteRect(const QString& valueName, const QRect& bounds)
{
    const int32_t v[4] = {bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height()};
    unsigned char buf[16];
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<int32_t>(v[i], buf + 4 * i);
    WriteBinaryData(valueName, buf, 16);
}

void TSettingFile::SaveSize(const QRect& bounds, const QString& name)
{
    WriteRect(QStringLiteral("Sz ") + name, bounds);
}

std::optional<QRect> TSettingFile::ReadRect(const QString& valueName) const
{
    if (!ValueExists(valueName))
        return std::nullopt;
    unsigned char buf[16];
    // Comparing the full stored length rejects shorter and longer values alike, and ensures that
    // buf is filled before it is decoded.
    if (ReadBinaryData(valueName, buf, 16) != 16)
        throw EConvertError(QStringLiteral("El valor \"%1\" no es un rectángulo").arg(valueName));
    int32_t v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = qFromLittleEndian<int32_t>(buf + 4 * i);
    return QRect(v[0], v[1], v[2] - v[0], v[3] - v[1]);
}

QStringList ListFileNames(const QString& mask)
{
    QStringList names;
    // Just the last extension is dropped: a.b.txt gives a.b.
    for (const QString& f : FilesByMask(mask))
        names += QFileInfo(f).completeBaseName();
    return names;
}

} // namespace qlx
