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

// Writes a length-prefixed answer.
void Answer(unsigned char* answer, const std::string& text)
{
    answer[0] = static_cast<unsigned char>(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        answer[i + 1] = static_cast<unsigned char>(text[i]);
}

std::string Prefixed(const unsigned char* word)
{
    return std::string(reinterpret_cast<const char*>(word + 1), word[0]);
}

// Dictionary forms: "icecream" is "ice-cream"; "broken" answers bytes that
// are no UTF-8, "control" a text with a control character, "hotdog" a form
// of another length.
std::string FormOf(const std::string& w)
{
    if (w == "icecream")
        return "ice-cream";
    if (w == "hotdog")
        return "hot dogs";
    if (w == "broken")
        return "br\xff\xfeken";
    if (w == "control")
        return "con\x01trol";
    if (w
        == "\xc3\xb1"
           "and\xc3\xba")
        return "\xc3\xb1"
               "and-\xc3\xba";
    return "";
}

#ifdef QLX_TESTDICT_ANSI
EXPORT void SetWordEx(const unsigned char*, unsigned char*, int)
{
    g_log += "setA;";
}
#else
EXPORT void SetWordExW(const unsigned char* word, unsigned char* answer, int registration)
{
    const std::string w = Prefixed(word);
    g_log += "setW:" + w + ":" + std::to_string(registration) + ";";
    Answer(answer, FormOf(w));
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

// Entry 5: the format of an ANSI word ("icecream" is 3-5, "nochange" has
// none, "control" answers a control character).
EXPORT void VtlEntry5(const unsigned char* word, unsigned char* answer, int registration)
{
    const std::string w = Prefixed(word);
    g_log += "five:" + w + ":" + std::to_string(registration) + ";";
    if (w == "icecream")
        Answer(answer, "3-5");
    else if (w == "nochange")
        Answer(answer, "8");
    else if (w == "control")
        Answer(answer, "3\x02");
}
EXPORT void VtlEntry6()
{
}
EXPORT void VtlEntry7()
{
}
EXPORT void VtlEntry17()
{
}
EXPORT void VtlEntry27()
{
}
