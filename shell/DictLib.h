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

namespace qlx {

// The library's file name inside the install folder.
extern const char* const kDictLibFileName;

// Called by the library for a word chosen in the dictionary program (UTF-16,
// length in code units).
using TDictReplyFn = void (*)(void* context, const char16_t* word, int length);

class TDictLib {
public:
    using ShowBoxWindowW = void (*)(const char16_t* word, int registration);
    using SetWordExW = void (*)(const char16_t* word);
    using SetWordExA = void (*)(const char* word);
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

    // Hand-over of a word to the dictionary program (the wide entry when
    // present, else the 8-bit one).
    void SetWord(const QString& word) const;
    // Shows a word in the running dictionary program, else its look-up box.
    void ShowWord(const QString& word) const;
    // The grid's clue command.
    void ClueCommand() const;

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
};

} // namespace qlx
