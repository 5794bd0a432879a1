#pragma once
// Types a short key script into the window that holds the keyboard focus:
// "+", "^" and "@" make Shift, Ctrl and Alt pending for the next key, "~" is
// Enter, "{NAME}" a named key ("{ENTER}", "{PGDN}", "{F5}"...), "{+}" and the
// like a literal character, anything else a character typed as such. The
// script is turned into batches of key events, one batch per key, handed to
// a key sink; the X11 sink sends them through the XTest extension. The
// sender makes no window current itself: the caller does that first.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace qlx {

// Virtual key codes of the keys a script can name.
namespace vk {
constexpr uint32_t Back = 8, Tab = 9, Clear = 12, Return = 13, Shift = 0x10, Control = 0x11, Menu = 0x12, Capital = 20,
                   Escape = 27, Space = 0x20, Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38,
                   Right = 39, Down = 40, Insert = 45, Delete = 46, F1 = 112, NumLock = 144, Scroll = 145,
                   LShift = 0xA0, RShift = 0xA1, LControl = 0xA2, RControl = 0xA3, LMenu = 0xA4, RMenu = 0xA5,
                   // A character that no key of the layout gives: the event
                   // carries the character itself.
    Packet = 0xE7;
} // namespace vk

struct TKeyEvent {
    uint32_t Vk = 0;
    // The character of a vk::Packet event.
    char32_t Char = 0;
    bool Up = false;
    // Page Up to Down arrow, Insert and Delete.
    bool Extended = false;
    bool operator==(const TKeyEvent&) const = default;
};
using TKeyBatch = std::vector<TKeyEvent>;

// The key and the modifiers a character needs.
struct TCharKey {
    uint32_t Vk = vk::Packet;
    char32_t Char = 0;
    bool Shift = false, Ctrl = false, Alt = false;
};

// A key-script error; EInvalidToken stops a script at a braced name that
// does not end.
class ESendKeyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EInvalidToken : public ESendKeyError {
public:
    using ESendKeyError::ESendKeyError;
};

// Where the events go.
class IKeySink {
public:
    virtual ~IKeySink() = default;
    // The key and modifiers of a character in the current layout.
    virtual TCharKey KeyForChar(char32_t ch) const { return DefaultKeyForChar(ch); }
    // The modifier key (vk::LShift ... vk::RMenu) is held down by the user.
    virtual bool HeldDown(uint32_t /*virtualKey*/) const { return false; }
    // Sends one batch; throws on failure.
    virtual void Send(const TKeyBatch& batch) = 0;

    // Letters and digits by their keys (upper case with Shift), the space
    // bar, and every other character as itself.
    static TCharKey DefaultKeyForChar(char32_t ch);
};

// Sends the script. Result 0 when sent, also after a key-script error
// (the keys sent before it stay sent, the rest and the callback dropped);
// 3 after any other failure, without the callback.
int SendKeys(const QString& keys, IKeySink& sink, const std::function<void(int)>& callback = {}, int value = 0);

// The virtual key of a braced key name ("ENTER", "PGDN", "F5"...), or 0.
uint32_t KeyNameToVk(const QString& upperName);

// The XTest sink of an X display (empty name: $DISPLAY); null when there is
// no display or it lacks the XTest extension. Every key it presses is
// released again, also when sending fails; before each batch it asks
// beforeSend, and sends nothing (ESendKeyError) when that says no.
class TXTestKeySink : public IKeySink {
public:
    static std::unique_ptr<TXTestKeySink> Open(const QString& displayName = {});
    ~TXTestKeySink() override;
    TCharKey KeyForChar(char32_t ch) const override;
    bool HeldDown(uint32_t virtualKey) const override;
    void Send(const TKeyBatch& batch) override;

    std::function<bool()> BeforeSend;

private:
    struct TImpl;
    explicit TXTestKeySink(std::unique_ptr<TImpl> impl);
    std::unique_ptr<TImpl> m_impl;
};

} // namespace qlx
