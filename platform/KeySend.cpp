/*
 * Walks a key script once from left to right, gathering modifiers until a key comes, and hands the
 * sink one batch of down and up events per key. Named keys are looked up by KeyNameToVk and plain
 * characters by the sink's KeyForChar; both paths end in SendKey, which clears the modifiers it
 * has used. Batches go out as they are made, so an error later in the script does not take back
 * earlier keys.
 */
#include "platform/KeySend.h"

#include <algorithm>
#include <array>

namespace qlx {

namespace {

struct TKeyName {
    const char* Name;
    uint32_t Vk;
};

// Searched from the top, first match wins.
constexpr std::array<TKeyName, 29> kKeyNames{{
    {"BACKSPACE", vk::Back},
    {"BKSP", vk::Back},
    {"BS", vk::Back},
    {"CAPS", vk::Capital},
    {"CAPSLOCK", vk::Capital},
    {"CLEAR", vk::Clear},
    {"DEL", vk::Delete},
    {"DELETE", vk::Delete},
    {"DOWN", vk::Down},
    {"END", vk::End},
    {"ENTER", vk::Return},
    {"ESC", vk::Escape},
    {"ESCAPE", vk::Escape},
    {"HOME", vk::Home},
    {"INS", vk::Insert},
    {"INSERT", vk::Insert},
    {"LEFT", vk::Left},
    {"NUM", vk::NumLock},
    {"NUMLOCK", vk::NumLock},
    {"PAGEDOWN", vk::Next},
    {"PGDN", vk::Next},
    {"PAGEUP", vk::Prior},
    {"PGUP", vk::Prior},
    {"RIGHT", vk::Right},
    {"SCROLL", vk::Scroll},
    {"SCROLLLOCK", vk::Scroll},
    {"TAB", vk::Tab},
    {"UP", vk::Up},
    {"", 0},
}};

bool IsExtendedVk(uint32_t v)
{
    return (v >= 0x21 && v <= 0x28) || v == 0x2D || v == 0x2E;
}

// One script's walk: the pending modifiers and the first-key flag.
class TScriptSender {
public:
    explicit TScriptSender(IKeySink& sink)
        : m_sink(sink)
    {
    }

    void Run(const QString& keys)
    {
        const int n = int(keys.size());
        int i = 0;
        while (i < n) {
            const QChar c = keys[i];
            if (c == u'+') {
                m_shift = true;
            } else if (c == u'^') {
                m_ctrl = true;
            } else if (c == u'@') {
                m_alt = true;
            } else if (c == u'~') {
                SendVk(vk::Return);
            } else if (c == u'{') {
                i = Token(keys, i);
            } else {
                char32_t ch = c.unicode();
                if (c.isHighSurrogate() && i + 1 < n && keys[i + 1].isLowSurrogate()) {
                    // A character beyond 16 bits fills two positions of the string; both are
                    // consumed here so that it is typed once.
                    ch = QChar::surrogateToUcs4(c, keys[i + 1]);
                    ++i;
                }
                TypeChar(ch);
            }
            ++i;
        }
    }

private:
    // Reads the braced token that begins at keys[open]; returns the index of
    // its last character (the "}" or the script's end).
    int Token(const QString& keys, int open)
    {
        const int n = int(keys.size());
        QString name;
        int p = open + 1;
        // Up to the "}" or the script's last character, which is left out:
        // "{ENTER" at the end names "ENTE". A "}" right after "{}" is an
        // ordinary character.
        while (p < n && keys[p] != u'}' && p != n - 1) {
            name += keys[p];
            ++p;
            // Twelve characters still pass when the "}" follows at once; anything longer ends the
            // script with EInvalidToken.
            if (name.size() >= 12 && (p >= n || keys[p] != u'}'))
                throw EInvalidToken("No closing brace");
        }
        // For a lone "{" at the script's end p is already n, so the clamp returns the brace's own
        // index.
        const int last = std::min(p, n - 1);
        if (name.size() == 1 && QStringLiteral("{}~@^+").contains(name[0])) {
            TypeChar(name[0].unicode());
            return last;
        }
        const uint32_t v = KeyNameToVk(name.toUpper());
        // An unknown name such as "{FOO}" sends nothing and raises no error, and pending modifiers
        // wait for the next key.
        if (v != 0) {
            try {
                SendVk(v);
            } catch (const ESendKeyError&) {
                throw;
            } catch (...) {
                // A failure while a named key is sent is not the script's end.
            }
        }
        return last;
    }

    void TypeChar(char32_t ch)
    {
        const TCharKey key = m_sink.KeyForChar(ch);
        // Modifiers the character needs are added to those the script asked for, so "+a" and "A"
        // give the same batch with the default keys.
        m_shift = m_shift || key.Shift;
        m_ctrl = m_ctrl || key.Ctrl;
        m_alt = m_alt || key.Alt;
        SendKey({key.Vk, key.Vk == vk::Packet ? key.Char : 0, false, IsExtendedVk(key.Vk)});
    }

    void SendVk(uint32_t v) { SendKey({v, 0, false, IsExtendedVk(v)}); }

    void SendKey(const TKeyEvent& down)
    {
        TKeyBatch batch;
        if (m_first) {
            // A modifier the user still holds would change the keys typed.
            for (uint32_t m : {vk::RShift, vk::LShift, vk::RMenu, vk::LMenu, vk::RControl, vk::LControl})
                if (m_sink.HeldDown(m))
                    batch.push_back({m, 0, true, false});
            m_first = false;
        }
        // Ctrl holds Shift back: in "+^ab" the A goes out with Ctrl alone, and Shift stays pending
        // and goes with the B.
        const bool shift = m_shift && !m_ctrl;
        if (m_alt)
            batch.push_back({vk::Menu, 0, false, false});
        if (m_ctrl)
            batch.push_back({vk::Control, 0, false, false});
        if (shift)
            batch.push_back({vk::RShift, 0, false, false});
        batch.push_back(down);
        TKeyEvent up = down;
        up.Up = true;
        batch.push_back(up);
        // Modifiers are released in the reverse order of their pressing, within the same batch, so
        // none stays down between keys.
        if (shift) {
            batch.push_back({vk::RShift, 0, true, false});
            m_shift = false;
        }
        if (m_ctrl) {
            batch.push_back({vk::Control, 0, true, false});
            m_ctrl = false;
        }
        if (m_alt) {
            batch.push_back({vk::Menu, 0, true, false});
            m_alt = false;
        }
        // The flags were cleared above, so a Send that throws does not carry the modifiers of this
        // batch over to the next key.
        m_sink.Send(batch);
    }

    IKeySink& m_sink;
    bool m_shift = false, m_ctrl = false, m_alt = false;
    bool m_first = true;
};

} // namespace

uint32_t KeyNameToVk(const QString& upperName)
{
    if (upperName.isEmpty())
        return 0;
    for (const TKeyName& k : kKeyNames)
        if (upperName == QLatin1String(k.Name))
            return k.Vk;
    // "F5" gives vk::F1 + 4 = 116. The digit and zero checks turn away "F+5" and "F05", which
    // toInt alone would accept.
    if (upperName.size() >= 2 && upperName.size() <= 3 && upperName[0] == u'F') {
        bool ok = false;
        const int f = upperName.mid(1).toInt(&ok);
        if (ok && f >= 1 && f <= 12 && !upperName.mid(1).startsWith(u'0') && upperName[1].isDigit())
            return vk::F1 + uint32_t(f - 1);
    }
    return 0;
}

TCharKey IKeySink::DefaultKeyForChar(char32_t ch)
{
    TCharKey k;
    if (ch >= U'a' && ch <= U'z') {
        // A letter key's code is its upper-case character: "c" and "C" both give 0x43, the latter
        // with Shift.
        k.Vk = uint32_t(ch - U'a' + U'A');
    } else if (ch >= U'A' && ch <= U'Z') {
        k.Vk = uint32_t(ch);
        k.Shift = true;
    } else if ((ch >= U'0' && ch <= U'9') || ch == U' ') {
        k.Vk = uint32_t(ch);
    } else {
        k.Vk = vk::Packet;
        k.Char = ch;
    }
    return k;
}

int SendKeys(const QString& keys, IKeySink& sink, const std::function<void(int)>& callback, int value)
{
    // An empty script succeeds without calling the callback.
    if (keys.isEmpty())
        return 0;
    try {
        TScriptSender(sink).Run(keys);
    } catch (const ESendKeyError&) {
        return 0;
    } catch (...) {
        return 3;
    }
    // Called outside the try block, so an exception from the callback reaches the caller instead
    // of becoming a 3.
    if (callback)
        callback(value);
    return 0;
}

} // namespace qlx
