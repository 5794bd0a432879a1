#pragma once
// What every fuzz target shares: the application object the readers need
// (fonts, offscreen), message boxes answered "cancel", a scratch file for
// the readers that take a file name, and the verdict on an exception: the
// program's own exceptions are a clean refusal; anything else escapes to the
// fuzzer, which reports it as a finding.

#include "base/Exceptions.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace qlx::fuzz {

// Once per process, from LLVMFuzzerInitialize.
void Init(int* argc, char*** argv);

// The input as bytes (a deep copy: readers may keep them).
inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Writes the input to this process's scratch file with the given extension
// and returns its path.
QString ScratchFile(const QByteArray& bytes, const QString& ext);

template <class F> void Refusing(F&& read)
{
    try {
        read();
    } catch (const qlx::Exception&) {
        // A refusal with the program's own message: the reader's sound answer.
    }
}

} // namespace qlx::fuzz

// Each target defines its init through this macro and its body in
// LLVMFuzzerTestOneInput.
#define QLX_FUZZ_INIT                                                                                                  \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)                                                       \
    {                                                                                                                  \
        qlx::fuzz::Init(argc, argv);                                                                                   \
        return 0;                                                                                                      \
    }

// Targets that draw text: the toolkit's font engine keeps the fonts and
// glyphs it loaded until the process ends, so only the fuzzer's check of
// each input for leaks applies, not the check at exit.
#define QLX_FUZZ_DRAWS_TEXT                                                                                            \
    extern "C" const char* __lsan_default_options()                                                                    \
    {                                                                                                                  \
        return "leak_check_at_exit=0";                                                                                 \
    }
