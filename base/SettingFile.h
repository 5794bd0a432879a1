#pragma once
// One settings interface over two stores: the registry, or an INI file held
// in memory. Code written against it stores the same key paths and values in
// either: a key path becomes an INI section whose name begins with "\"; a key
// beginning with "\" is absolute, any other is relative to the open key.
// A key opened for writing that did not exist gets the entry "Exist" = 1 in
// INI mode, so an empty key is still a section of the file. Binary values
// are stored in INI mode as two upper-case hexadecimal digits per byte.

#include "platform/Registry.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qlx {

class TSettingFile {
public:
    // Registry mode on a registry object of its own on that root key.
    explicit TSettingFile(HKEY rootKey);
    // Registry mode on a lent registry object (not freed here).
    explicit TSettingFile(TRegistry* registry);
    // INI mode over the file (read now when it exists; the open key is the root).
    static std::unique_ptr<TSettingFile> CreateIni(const QString& fileName);
    // INI mode: unsaved changes are written back on a best-effort basis;
    // call Save to learn whether writing succeeded.
    ~TSettingFile();
    TSettingFile(const TSettingFile&) = delete;
    TSettingFile& operator=(const TSettingFile&) = delete;

    bool IsIni() const { return m_ini != nullptr; }
    // INI mode: writes the file through a temporary file; raises
    // SimpleMessageException on failure. Registry mode writes at once and
    // needs nothing here.
    void Save();

    uint32_t Access() const { return m_access; }
    void SetAccess(uint32_t access);

    // Keys.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    bool KeyExists(const QString& key) const;
    bool DeleteKey(const QString& key);
    void CloseKey();
    QString CurrentPath() const;
    // The sub-keys one level below the open key.
    QStringList GetKeyNames() const;

    // Values of the open key.
    void WriteInteger(const QString& name, int32_t value);
    void WriteString(const QString& name, const QString& value);
    void WriteFloat(const QString& name, double value);
    void WriteBool(const QString& name, bool value);
    // Raises when the value is missing or not an integer.
    int32_t ReadInteger(const QString& name) const;
    int32_t ReadIntegerDefNoWrite(const QString& name, int32_t def) const;
    QString ReadString(const QString& name) const; // INI: "" when missing
    double ReadFloat(const QString& name) const; // INI: 0 when missing
    bool ReadBool(const QString& name) const;
    bool ValueExists(const QString& name) const;
    bool DeleteValue(const QString& name);
    void WriteBinaryData(const QString& name, const void* buffer, int size);
    // The stored length; at most size bytes of it are copied into buffer.
    int ReadBinaryData(const QString& name, void* buffer, int size) const;

    // Write set: stores value; otherwise reads it (with the rules above).
    void ReadWrite(const QString& name, int32_t& value, bool write);
    void ReadWrite(const QString& name, bool& value, bool write);
    void ReadWrite(const QString& name, QString& value, bool write);
    void ReadWrite(const QString& name, double& value, bool write); // date-times too

    // Window placement: the bounds (left, top, right, bottom as four Int32)
    // as the 16-byte binary value "Sz " + name. ReadRect gives nothing when
    // the value does not exist and raises when it is not 16 bytes.
    void SaveSize(const QRect& bounds, const QString& name);
    std::optional<QRect> ReadRect(const QString& valueName) const;
    void WriteRect(const QString& valueName, const QRect& bounds);

private:
    TSettingFile() = default;
    struct Ini;
    QString Resolve(const QString& key) const;

    TRegistry* m_reg = nullptr;
    bool m_notOwned = false;
    uint32_t m_access = KEY_ALL_ACCESS;
    QString m_section; // INI mode: the open key's section
    std::unique_ptr<Ini> m_ini;
};

// The names (without extension) of the files matching mask, sorted by name.
QStringList ListFileNames(const QString& mask);

} // namespace qlx
