#include "platform/Locale.h"

#include <atomic>

namespace qlx {

namespace {
std::atomic<uint32_t> g_ansiCodePage{1252};
std::atomic<uint16_t> g_userLangId{0x0C0A};
} // namespace

uint32_t SystemAnsiCodePage() { return g_ansiCodePage.load(std::memory_order_relaxed); }
void SetSystemAnsiCodePage(uint32_t codePage) { g_ansiCodePage.store(codePage, std::memory_order_relaxed); }

uint16_t UserDefaultLangID() { return g_userLangId.load(std::memory_order_relaxed); }
void SetUserDefaultLangID(uint16_t langId) { g_userLangId.store(langId, std::memory_order_relaxed); }

} // namespace qlx
