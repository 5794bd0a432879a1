#pragma once
// Stand-in for the system registry: hierarchical keys with typed values under
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE. Each hive is one text file in the
// regedit export format (user hive under the XDG config folder, machine hive
// under the install prefix; QLX_USER_HIVE and QLX_MACHINE_HIVE override).
// Every write is applied to the file at once: the hive is re-read, changed and
// written to a temporary file that replaces it, all under a file lock, so two
// programs writing one hive lose nothing and a killed writer leaves the
// previous hive readable.
//
// TRegistry keeps the calling conventions the settings code relies on: a key
// path is absolute when it begins with "\" and relative to the open key
// otherwise; reading a missing or mistyped value raises ERegistryException.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace qlx {

enum class HKEY { CurrentUser, LocalMachine };
constexpr HKEY HKEY_CURRENT_USER = HKEY::CurrentUser;
constexpr HKEY HKEY_LOCAL_MACHINE = HKEY::LocalMachine;

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary, rdMultiString };

// Access rights: read-only keys refuse every write.
constexpr uint32_t KEY_READ = 0x20019;
constexpr uint32_t KEY_WRITE = 0x20006;
constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

class ERegistryException : public std::runtime_error {
public:
    explicit ERegistryException(const QString& message);
    QString Message() const;
};

// The file that holds a hive (after the environment overrides).
QString HivePath(HKEY root);

// An exported key as the store reads it: each section's root name and key
// path split as the store keeps it (empty parts dropped), and its values
// with their names unquoted and unescaped. Names compare as RegNameKey
// folds them.
struct TRegExportValue {
    QString Name; // empty: the key's default value
    bool Remove = false; // "name"=-
    uint32_t Type = 1; // the stored type number (1 text, 2 expandable text, 3 binary, 4 integer, 7 list)
    QByteArray Data; // as stored (texts UTF-16LE with their terminator)
    int Line = 0;
};
struct TRegExportSection {
    QString RootName;
    QStringList Path; // below the root
    bool Remove = false; // [-key]
    int Line = 0;
    std::vector<TRegExportValue> Values;
};

// What the store compares for key and value names (case folded).
QString RegNameKey(const QString& name);
// A string value's text (up to its first terminator); empty for other types.
QString RegExportText(const TRegExportValue& value);
class TRegistry {
public:
    explicit TRegistry(HKEY root = HKEY_CURRENT_USER, uint32_t access = KEY_ALL_ACCESS);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const;
    void SetRootKey(HKEY root);
    uint32_t Access() const;
    void SetAccess(uint32_t access);

    // Keys. OpenKey with canCreate makes the missing keys of the path; an
    // object without write access then returns false instead. Writes through
    // a key opened with OpenKeyReadOnly raise ERegistryException.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();
    bool HasCurrentKey() const;
    QString CurrentPath() const; // without leading "\"
    bool KeyExists(const QString& key) const;
    bool CreateKey(const QString& key);
    bool DeleteKey(const QString& key); // with every key below it
    QStringList GetKeyNames() const; // sub-keys of the open key, sorted
    QStringList GetValueNames() const; // values of the open key, in stored order

    // Values of the open key.
    bool ValueExists(const QString& name) const;
    bool DeleteValue(const QString& name);
    TRegDataType GetDataType(const QString& name) const; // rdUnknown when missing
    int GetDataSize(const QString& name) const; // -1 when missing

    QString ReadString(const QString& name) const; // string or expandable string; "" when missing
    void WriteString(const QString& name, const QString& value);
    QString ReadExpandString(const QString& name) const;
    void WriteExpandString(const QString& name, const QString& value);
    int32_t ReadInteger(const QString& name) const; // raises when missing or not an integer
    void WriteInteger(const QString& name, int32_t value);
    bool ReadBool(const QString& name) const; // ReadInteger != 0
    void WriteBool(const QString& name, bool value);
    double ReadFloat(const QString& name) const; // 8-byte binary; raises when missing or of another size
    void WriteFloat(const QString& name, double value);
    QDateTime ReadDateTime(const QString& name) const;
    void WriteDateTime(const QString& name, const QDateTime& value);
    // Copies at most size bytes into buffer and returns the value's length;
    // raises when the value is missing or not binary.
    int ReadBinaryData(const QString& name, void* buffer, int size) const;
    QByteArray ReadBinary(const QString& name) const; // raises when missing or not binary
    void WriteBinaryData(const QString& name, const void* buffer, int size);
    void WriteBinary(const QString& name, const QByteArray& data);
    QStringList ReadMultiString(const QString& name) const;
    void WriteMultiString(const QString& name, const QStringList& value);

    // Export of a key (and everything below it) in the regedit text format,
    // and import of such a file. Import takes only keys inside allowedRoot
    // (a path below the hive, e.g. "Software\Quorlex\11") and refuses the
    // rest; it accepts UTF-8 and UTF-16 files. Both raise on failure.
    void ExportKey(const QString& key, const QString& fileName) const;
    void ImportKey(const QString& fileName, const QString& allowedRoot);
    // The same for sections already read (source names them in messages).
    void ImportSections(const std::vector<TRegExportSection>& sections, const QString& allowedRoot,
                        const QString& source);

private:
    struct Impl;
    Impl* d;
};

// The settings' read-or-write-default rule: the integer value `name` of the
// open key, or, when it is missing or of another type, `def`, which is then
// written so that the hive shows every setting in use.
int32_t ReadRegIntDef(TRegistry& reg, const QString& name, int32_t def);

// The sections of an export, in file order, read by the one parser the
// import uses. Raises ERegistryException on a text ImportKey would refuse.
std::vector<TRegExportSection> ReadRegExport(const QByteArray& bytes, const QString& source);

// Reads the bytes of an exported key as ImportKey would, without importing:
// the key paths of its sections (with the root name, without brackets) in
// file order. Raises ERegistryException on a text ImportKey would refuse.
QStringList ParseRegExport(const QByteArray& bytes, const QString& source);

} // namespace qlx
