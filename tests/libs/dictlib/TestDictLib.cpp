// A dictionary library for the tests: exports the entries by name, records
// every call in a log the tests read, and sends words back on request.
// QLX_TESTDICT_ANSI exports only the 8-bit word entry; QLX_TESTDICT_NO_TRAY
// leaves out the tray entry, which makes the library unusable.

#include <string>

using ReplyFn = void (*)(void* context, const char16_t* word, int length);

namespace {
std::string g_log;
ReplyFn g_reply = nullptr;
void* g_context = nullptr;

std::string Narrow(const char16_t* w)
{
    std::string s;
    for (; w && *w; ++w)
        s += char(*w < 128 ? *w : '?');
    return s;
}
} // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT const char* TestDictLog()
{
    return g_log.c_str();
}

EXPORT void TestDictClearLog()
{
    g_log.clear();
}

EXPORT void TestDictSendWord(const char16_t* word, int length)
{
    if (g_reply)
        g_reply(g_context, word, length);
}

EXPORT void ShowBoxWindowW(const char16_t* word, int registration)
{
    g_log += "box:" + Narrow(word) + ":" + std::to_string(registration) + ";";
}

#ifdef QLX_TESTDICT_ANSI
EXPORT void SetWordEx(const char* word)
{
    g_log += std::string("setA:") + word + ";";
}
#else
EXPORT void SetWordExW(const char16_t* word)
{
    g_log += "setW:" + Narrow(word) + ";";
}
#endif

#ifndef QLX_TESTDICT_NO_TRAY
// Words starting with "t" are shown by the running program; others are not.
EXPORT int ShowVantrelTrayW(const char16_t* word)
{
    g_log += "tray:" + Narrow(word) + ";";
    return word && word[0] == u't' ? 1 : 0;
}
#endif

EXPORT int VtlEntry3(ReplyFn reply, void* context)
{
    g_reply = reply;
    g_context = context;
    g_log += "register;";
    return 4242;
}

EXPORT void VtlEntry9(int registration)
{
    g_log += "clue:" + std::to_string(registration) + ";";
}

EXPORT void VtlEntry11(int registration)
{
    g_log += "unregister:" + std::to_string(registration) + ";";
    g_reply = nullptr;
    g_context = nullptr;
}

EXPORT void VtlEntry5() {}
EXPORT void VtlEntry6() {}
EXPORT void VtlEntry7() {}
EXPORT void VtlEntry17() {}
EXPORT void VtlEntry27() {}
