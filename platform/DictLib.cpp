/*
 * Binds an optional shared library at run time and wraps its C entry points in calls on Qt
 * strings. Bind resolves the entries and registers this object, keeping the registration number
 * that entries such as the word queries take. Those queries go out as length-prefixed bytes
 * through AskForAnswer, and the answers are decoded and checked before a caller sees them. Words
 * travel the other way through Reply, which queues them for the main thread. An unbound object
 * answers its queries with empty or false results.
 */
#include "platform/DictLib.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStringDecoder>

#include "base/CodePages.h"
#include "base/LetterMaps.h"
#include "base/WordFormats.h"
#include "platform/Locale.h"

#include <algorithm>

#include <dlfcn.h>

namespace qlx {

const char* const kDictLibFileName = "libvtl32.so";

namespace {

// Longest word the dictionary program hands back.
constexpr int kMaxReplyLength = 255;

// Fn must match the library's signature for that name, since dlsym returns a bare address. A
// missing entry gives null, which Bind or the later caller tests.
template <typename Fn> Fn Entry(void* handle, const char* name)
{
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

// Calls an entry that answers into a 256-byte buffer with a length byte and
// returns the answer's bytes; the buffer is zeroed first, so an entry that
// writes nothing answers nothing.
template <typename Fn> QByteArray AskForAnswer(Fn fn, const QByteArray& word, int registration)
{
    // The length byte holds at most 255, and the limit counts encoded bytes, not letters.
    if (!fn || word.isEmpty() || word.size() > 255)
        return {};
    unsigned char in[256] = {};
    in[0] = static_cast<unsigned char>(word.size());
    std::copy(word.begin(), word.end(), in + 1);
    unsigned char out[256] = {};
    fn(in, out, registration);
    // out[0] cannot exceed 255, so the text read after it stays inside the 256-byte buffer
    // whatever length is reported.
    return QByteArray(reinterpret_cast<const char*>(out + 1), out[0]);
}

bool HasControlChars(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

TDictLib::~TDictLib()
{
    Unbind();
}

QString TDictLib::LibraryPath(const QString& installFolder, const QString& userPath)
{
    // A user path that is relative or names no file is passed over, and the install folder is
    // tried next.
    if (!userPath.isEmpty() && QDir::isAbsolutePath(userPath) && QFileInfo(userPath).isFile())
        return QFileInfo(userPath).absoluteFilePath();
    if (installFolder.isEmpty() || !QDir::isAbsolutePath(installFolder))
        return {};
    const QString inPrefix = QDir(installFolder).filePath(QString::fromLatin1(kDictLibFileName));
    return QFileInfo(inPrefix).isFile() ? inPrefix : QString();
}

bool TDictLib::Bind(const QString& fileName)
{
    Unbind();
    // Only absolute paths: a bare name would let the loader search for it.
    if (fileName.isEmpty() || !QDir::isAbsolutePath(fileName))
        return false;
    // RTLD_NOW makes unresolved functions fail the load here instead of at a later call;
    // RTLD_LOCAL keeps the library's symbols from serving other libraries.
    void* handle = dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;

    m_showBox = Entry<ShowBoxWindowW>(handle, "ShowBoxWindowW");
    m_setWordW = Entry<SetWordExW>(handle, "SetWordExW");
    m_setWordA = m_setWordW ? nullptr : Entry<SetWordExA>(handle, "SetWordEx");
    m_showTray = Entry<ShowVantrelTrayW>(handle, "ShowVantrelTrayW");
    m_register = Entry<RegisterFn>(handle, "VtlEntry3");
    if (!m_showBox || !(m_setWordW || m_setWordA) || !m_showTray || !m_register) {
        // m_handle is not set yet, so Unbind would return early; the pointers into the closed
        // library are cleared here instead.
        dlclose(handle);
        m_showBox = nullptr;
        m_setWordW = nullptr;
        m_setWordA = nullptr;
        m_showTray = nullptr;
        m_register = nullptr;
        return false;
    }
    m_clue = Entry<RegValueFn>(handle, "VtlEntry9");
    m_unregister = Entry<RegValueFn>(handle, "VtlEntry11");
    // The slot order must agree with the switch in Lookup: "VtlEntry17" sits in slot 3, which
    // Lookup(17) returns.
    const char* lookups[5] = {"VtlEntry5", "VtlEntry6", "VtlEntry7", "VtlEntry17", "VtlEntry27"};
    for (int i = 0; i < 5; ++i)
        m_lookups[i] = Entry<LookupFn>(handle, lookups[i]);
    m_handle = handle;
    // The library keeps this object's address as the callback context, so the object must stay in
    // place while registered.
    m_registration = m_register(&TDictLib::Reply, this);
    return true;
}

void TDictLib::Unbind()
{
    if (!m_handle)
        return;
    // Unregistering comes before dlclose, because the entry's code is gone once the library is
    // unloaded.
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
    if (!self || !word || length <= 0)
        return;
    // The text is copied here, so the library's buffer is needed only during the call.
    const QString text = QString::fromUtf16(word, std::min(length, kMaxReplyLength));
    // The library may call from its own thread: the word reaches its
    // receivers through the main thread's event loop, and the paste target
    // only when it is still registered then.
    std::weak_ptr<std::function<void(const QString&)>> target = self->m_target;
    // onWord is copied now, so a queued word uses the handler set at this moment, while the paste
    // target is looked up on delivery.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [fn = self->onWord, target, text] {
            if (fn)
                fn(text);
            if (auto t = target.lock(); t && *t)
                (*t)(text);
        },
        Qt::QueuedConnection);
}

QString TDictLib::DictionaryForm(const QString& word) const
{
    if (!m_handle || !m_setWordW)
        return {};
    const QByteArray answer = AskForAnswer(m_setWordW, word.toUtf8(), m_registration);
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(answer);
    if (decode.hasError() || HasControlChars(text))
        return {};
    return text;
}

QString TDictLib::AnsiWordForm(const QString& word) const
{
    // The table stores a generic function type, so entry 5 must be cast to its real signature
    // before the call.
    const auto entry5 = reinterpret_cast<AnsiFormFn>(Lookup(5));
    if (!m_handle || !entry5)
        return {};
    QByteArray ansi;
    if (!WideToAnsiCP(word, SystemAnsiCodePage(), ansi))
        return {};
    const QString text = AnsiToWideCP(AskForAnswer(entry5, ansi, m_registration), SystemAnsiCodePage());
    return HasControlChars(text) ? QString() : text;
}

QString TDictLib::WordFormat(const QString& answer, QString& form) const
{
    form.clear();
    if (!m_handle)
        return {};
    const QString lower = UserLowerCase(answer);
    // One UTF-8 byte is a single ASCII letter, which has no format; "é" takes two bytes and goes
    // on.
    if (lower.toUtf8().size() <= 1)
        return {};
    // Words the ANSI code page cannot hold are not asked about.
    QByteArray ansi;
    // Converting back and comparing catches letters that the code page replaced by similar ones.
    if (!WideToAnsiCP(answer, SystemAnsiCodePage(), ansi) || AnsiToWideCP(ansi, SystemAnsiCodePage()) != answer)
        return {};
    QString format;
    if (m_setWordW) {
        const QString d = DictionaryForm(lower);
        // Only the lengths are compared: for "icecream" the form "ice-cream" passes, as both have
        // 8 letters without the hyphen.
        if (!d.isEmpty() && StripSeparators(d).size() == answer.size()) {
            format = GetWordFormat(d);
            form = d;
        }
    } else if (lower != QStringLiteral("cod") && !lower.trimmed().isEmpty()) {
        format = AnsiWordForm(lower);
    }
    // A format without a comma or hyphen describes a single word and is dropped, but form keeps
    // the dictionary's spelling.
    if (!format.contains(QLatin1Char(',')) && !format.contains(QLatin1Char('-')))
        format.clear();
    return format;
}

bool TDictLib::LookupInVantrel(const QString& word, bool onlyIfRunning) const
{
    if (!m_handle)
        return false;
    const auto* w = reinterpret_cast<const char16_t*>(word.utf16());
    if (m_showTray(w) != 0)
        return true;
    if (!onlyIfRunning)
        m_showBox(w, m_registration);
    return false;
}

// Assigns into the shared function instead of replacing the pointer, so words already queued reach
// the new target.
void TDictLib::SetVantrelPasteTarget(std::function<void(const QString&)> target)
{
    *m_target = std::move(target);
}

// Empties the function but keeps the pointer, so a queued delivery finds no target and skips it.
void TDictLib::ReleaseVantrelPasteTarget()
{
    *m_target = nullptr;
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
