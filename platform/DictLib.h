#pragma once
// The maker's dictionary library: an optional shared library outside this
// product. It is loaded only from the program's install folder or from an
// absolute path the user chose, never through the loader's search path, and
// bound by entry names. The library reports words chosen in the dictionary
// program through the callback handed over at registration; they arrive on
// the main thread as a queued call.
//
// Entries: "ShowBoxWindowW", "SetWordExW" (or "SetWordEx"), "ShowVantrelTrayW"
// by their own names; the numbered entries as "VtlEntry" + number (3
// registration, 9 the clue command, 11 unregistration, 5, 6, 7, 17 and 27
// look-ups).

#include <QString>

#include <functional>
#include <memory>

namespace qlx {

// The library's file name inside the install folder.
extern const char* const kDictLibFileName;

// Called by the library for a word chosen in the dictionary program (UTF-16,
// length in code units).
using TDictReplyFn = void (*)(void* context, const char16_t* word, int length);

class TDictLib {
public:
    using ShowBoxWindowW = void (*)(const char16_t* word, int registration);
    // word: a length byte and at most 255 bytes; answer: a 256-byte buffer
    // that receives a length byte and the text (UTF-8 for the wide entry,
    // the ANSI code page for entry 5).
    using SetWordExW = void (*)(const unsigned char* word, unsigned char* answer, int registration);
    using SetWordExA = void (*)(const unsigned char* word, unsigned char* answer, int registration);
    using AnsiFormFn = SetWordExA;
    using ShowVantrelTrayW = int (*)(const char16_t* word);
    using RegisterFn = int (*)(TDictReplyFn reply, void* context);
    using RegValueFn = void (*)(int registration);
    using LookupFn = void (*)();

    TDictLib() = default;
    ~TDictLib();
    TDictLib(const TDictLib&) = delete;
    TDictLib& operator=(const TDictLib&) = delete;

    // The file to load: userPath when it is absolute and exists, else the
    // library in installFolder; empty when neither is there.
    static QString LibraryPath(const QString& installFolder, const QString& userPath);

    // Loads and binds the library; false (library absent) when the file is
    // missing, cannot be loaded or lacks one of the three named entries or
    // the registration entry. Registers with the library on success.
    bool Bind(const QString& fileName);
    // Unregisters (once) and unloads.
    void Unbind();

    bool Loaded() const { return m_handle != nullptr; }
    int Registration() const { return m_registration; }

    // Words chosen in the dictionary program, delivered on the main thread.
    std::function<void(const QString&)> onWord;

    // The dictionary form of a word (spacing, hyphens, capitals) through the
    // wide entry; empty without it, or when the answer is not clean UTF-8
    // text.
    QString DictionaryForm(const QString& word) const;
    // Entry 5's answer for a word in the ANSI code page; empty without the
    // entry, for a word the code page cannot hold, or for an answer with
    // control characters.
    QString AnsiWordForm(const QString& word) const;
    // The word format the dictionary gives an answer (3-5 for "ice-cream");
    // empty when it gives none. form receives the dictionary form when the
    // wide entry gave one that spells the answer.
    QString WordFormat(const QString& answer, QString& form) const;
    // Shows a word in the dictionary program: the running program when it
    // takes the word, else (unless onlyIfRunning) its look-up box. True
    // when the running program took it.
    bool LookupInVantrel(const QString& word, bool onlyIfRunning) const;
    // The look-up of the menus: the running program, else its look-up box.
    void ShowWord(const QString& word) const { LookupInVantrel(word, false); }
    // The grid's clue command.
    void ClueCommand() const;
    // Words chosen in the dictionary go to target (as well as onWord) until
    // released.
    void SetVantrelPasteTarget(std::function<void(const QString&)> target);
    void ReleaseVantrelPasteTarget();
    bool HasPasteTarget() const { return m_target && *m_target; }

    bool HasWideSetWord() const { return m_setWordW != nullptr; }
    // A numbered look-up entry (5, 6, 7, 17, 27); null when not exported.
    LookupFn Lookup(int number) const;

private:
    static void Reply(void* context, const char16_t* word, int length);

    void* m_handle = nullptr;
    int m_registration = 0;
    ShowBoxWindowW m_showBox = nullptr;
    SetWordExW m_setWordW = nullptr;
    SetWordExA m_setWordA = nullptr;
    ShowVantrelTrayW m_showTray = nullptr;
    RegisterFn m_register = nullptr;
    RegValueFn m_clue = nullptr;
    RegValueFn m_unregister = nullptr;
    LookupFn m_lookups[5] = {};
    // Shared with the queued deliveries, which may run after a release.
    std::shared_ptr<std::function<void(const QString&)>> m_target
        = std::make_shared<std::function<void(const QString&)>>();
};

} // namespace qlx
