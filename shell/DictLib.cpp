/*
 * Loads an optional dictionary library at run time and exchanges words with its program.
 * LibraryPath picks the file and Bind opens it, resolves the entry points and registers Reply with
 * this object as context. The number returned by registration goes back to the library in later
 * calls, until Unbind gives it up. Words travel out through SetWord and ShowWord, and come back
 * through Reply, which queues them to onWord on the main thread. Without a bound library the entry
 * pointers are null and the outgoing calls do nothing.
 */
#include "shell/DictLib.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>

#include <dlfcn.h>

namespace qlx {

const char* const kDictLibFileName = "libvtl32.so";

namespace {

// Longest word the dictionary program hands back.
constexpr int kMaxReplyLength = 255;

// dlsym returns null for a name the library does not export, and the cast keeps that null, so
// callers test the result. Nothing checks the signature: Fn must match what the library really
// exports.
template <typename Fn>
Fn Entry(void* handle, const char* name)
{
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

} // namespace

TDictLib::~TDictLib()
{
    Unbind();
}

QString TDictLib::LibraryPath(const QString& installFolder, const QString& userPath)
{
    // A relative or missing user path is not an error; the search just goes on to the install
    // folder.
    if (!userPath.isEmpty() && QDir::isAbsolutePath(userPath) && QFileInfo(userPath).isFile())
        return QFileInfo(userPath).absoluteFilePath();
    if (installFolder.isEmpty() || !QDir::isAbsolutePath(installFolder))
        return {};
    const QString inPrefix = QDir(installFolder).filePath(QString::fromLatin1(kDictLibFileName));
    return QFileInfo(inPrefix).isFile() ? inPrefix : QString();
}

bool TDictLib::Bind(const QString& fileName)
{
    // The old library goes first, so a failed Bind leaves nothing loaded, not the previous
    // library.
    Unbind();
    // Only absolute paths: a bare name would let the loader search for it.
    if (fileName.isEmpty() || !QDir::isAbsolutePath(fileName))
        return false;
    // RTLD_NOW makes unresolved functions fail here instead of at a later call; RTLD_LOCAL keeps
    // the library's symbols from resolving references in libraries loaded afterwards.
    void* handle = dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;

    m_showBox = Entry<ShowBoxWindowW>(handle, "ShowBoxWindowW");
    m_setWordW = Entry<SetWordExW>(handle, "SetWordExW");
    // The 8-bit entry is looked up only when the wide one is absent, so at most one of the two
    // pointers is set.
    m_setWordA = m_setWordW ? nullptr : Entry<SetWordExA>(handle, "SetWordEx");
    m_showTray = Entry<ShowVantrelTrayW>(handle, "ShowVantrelTrayW");
    m_register = Entry<RegisterFn>(handle, "VtlEntry3");
    if (!m_showBox || !(m_setWordW || m_setWordA) || !m_showTray || !m_register) {
        // m_handle is not set yet, so Unbind would return early; the handle and pointers have to
        // be cleaned up here.
        dlclose(handle);
        m_showBox = nullptr;
        m_setWordW = nullptr;
        m_setWordA = nullptr;
        m_showTray = nullptr;
        m_register = nullptr;
        return false;
    }
    // From here on the entries are optional: a null pointer is kept and tested where it is used.
    m_clue = Entry<RegValueFn>(handle, "VtlEntry9");
    m_unregister = Entry<RegValueFn>(handle, "VtlEntry11");
    const char* lookups[5] = {"VtlEntry5", "VtlEntry6", "VtlEntry7", "VtlEntry17", "VtlEntry27"};
    for (int i = 0; i < 5; ++i)
        m_lookups[i] = Entry<LookupFn>(handle, lookups[i]);
    m_handle = handle;
    m_registration = m_register(&TDictLib::Reply, this);
    return true;
}

void TDictLib::Unbind()
{
    if (!m_handle)
        return;
    // Unregistering must come before dlclose, since the entry's code is unmapped with the library.
    if (m_unregister)
        m_unregister(m_registration);
    dlclose(m_handle);
    m_handle = nullptr;
    m_registration = 0;
    m_showBox = nullptr;
    m_setWordW = nullptr;
    m_setWordA = nullptr;
    m_showTray = nullptr;
    m_register = nullptr;
    m_clue = nullptr;
    m_unregister = nullptr;
    for (auto& l : m_lookups)
        l = nullptr;
}

void TDictLib::Reply(void* context, const char16_t* word, int length)
{
    auto* self = static_cast<TDictLib*>(context);
    if (!self || !word || length <= 0 || !self->onWord)
        return;
    // The text is copied because the queued call runs after this function has returned. A length
    // of 300 is cut to 255 code units.
    const QString text = QString::fromUtf16(word, std::min(length, kMaxReplyLength));
    // The library may call from its own thread: the word reaches its
    // receiver through the main thread's event loop.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [fn = self->onWord, text] { fn(text); },
                              Qt::QueuedConnection);
}

void TDictLib::SetWord(const QString& word) const
{
    if (m_setWordW)
        m_setWordW(reinterpret_cast<const char16_t*>(word.utf16()));
    else if (m_setWordA)
        m_setWordA(word.toLatin1().constData());
}

void TDictLib::ShowWord(const QString& word) const
{
    if (!m_handle)
        return;
    const auto* w = reinterpret_cast<const char16_t*>(word.utf16());
    // Zero from the tray entry means the word was not shown there, so the look-up box takes it.
    if (m_showTray(w) == 0)
        m_showBox(w, m_registration);
}

void TDictLib::ClueCommand() const
{
    if (m_clue)
        m_clue(m_registration);
}

TDictLib::LookupFn TDictLib::Lookup(int number) const
{
    switch (number) {
    case 5: return m_lookups[0];
    case 6: return m_lookups[1];
    case 7: return m_lookups[2];
    case 17: return m_lookups[3];
    case 27: return m_lookups[4];
    default: return nullptr;
    }
}

} // namespace qlx
