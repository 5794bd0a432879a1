/*
 * Talks to the X server through Xlib for two jobs: finding, raising and focusing the windows of
 * other programs, and typing keys with XTest. Each of the two classes opens its own display
 * connection and keeps it in its TImpl, which closes it on destruction. The window calls run under
 * an error trap, since another program can destroy a window between listing it and asking about
 * it. On the typing side a batch goes through CodeOf, which turns each event into a keycode,
 * borrowing an empty one for a character the layout lacks, and whatever is still pressed at the
 * end is released.
 */
#include "platform/KeySend.h"
#include "platform/X11Windows.h"

#include <QByteArray>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <algorithm>
#include <map>

namespace qlx {

namespace {

// X errors of our own requests (a window that went away between two calls)
// are counted instead of ending the process.
int g_x11Errors = 0;
int CountX11Error(Display*, XErrorEvent*)
{
    // XSetErrorHandler takes a plain function without a context argument, so the count has to be
    // global. Xlib ignores the returned value.
    ++g_x11Errors;
    return 0;
}

// Holds CountX11Error as the handler for its own lifetime and puts the former one back afterwards.
// Traps have to end in the reverse order of their creation, which scoped locals give.
class TX11ErrorTrap {
public:
    explicit TX11ErrorTrap(Display* dpy)
        : m_dpy(dpy)
        , m_old(XSetErrorHandler(CountX11Error))
        , m_start(g_x11Errors)
    {
    }
    ~TX11ErrorTrap()
    {
        // Errors of requests without a reply arrive late. The sync draws them in while the
        // counting handler is still set; without it they would reach the old handler, and Xlib's
        // default one ends the process.
        XSync(m_dpy, 0);
        XSetErrorHandler(m_old);
    }
    bool Failed()
    {
        XSync(m_dpy, 0);
        return g_x11Errors != m_start;
    }

private:
    Display* m_dpy;
    int (*m_old)(Display*, XErrorEvent*);
    int m_start;
};

Display* OpenX11Display(const QString& name)
{
    const QByteArray n = name.toLocal8Bit();
    return XOpenDisplay(name.isEmpty() ? nullptr : n.constData());
}

Atom X11Atom(Display* dpy, const char* name)
{
    // The last argument 0 creates an atom the server doesn't know yet, so a name no program has
    // used still gives a valid atom and the property lookup simply finds nothing.
    return XInternAtom(dpy, name, 0);
}

// A window property as bytes (8-bit formats) or longs.
QByteArray X11Property(Display* dpy, Window w, Atom prop, Atom type, unsigned long* firstLong = nullptr)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // At most 4096 units of 32 bits are read, which is 16384 bytes of text; anything longer is
    // cut. A property of another type than asked for comes back without items, so the result is
    // empty.
    if (XGetWindowProperty(dpy, w, prop, 0, 4096, 0, type, &actual, &format, &count, &after, &data) != 0
        || data == nullptr)
        return {};
    QByteArray out;
    if (format == 8)
        out = QByteArray(reinterpret_cast<const char*>(data), int(count));
    else if (format == 32 && count > 0) {
        // For 32-bit formats the single byte only marks the property as present, so callers can
        // test isEmpty(); the value itself goes out through firstLong. Xlib hands such items over
        // as unsigned long, even where that has 64 bits.
        out = QByteArray(1, '\1');
        if (firstLong)
            *firstLong = reinterpret_cast<unsigned long*>(data)[0];
    }
    XFree(data);
    return out;
}

} // namespace

struct TX11Windows::TImpl {
    Display* Dpy = nullptr;
    ~TImpl()
    {
        if (Dpy)
            XCloseDisplay(Dpy);
    }

    bool HasWmState(Window w) const
    {
        // Window managers put WM_STATE on the client windows they manage, which tells a client
        // from the frame drawn around it. Only its presence counts here.
        return !X11Property(Dpy, w, X11Atom(Dpy, "WM_STATE"), X11Atom(Dpy, "WM_STATE")).isEmpty();
    }

    // The client window inside a child of the root: the first with WM_STATE
    // (under a window manager's frame), else the child itself.
    Window ClientOf(Window frame) const
    {
        if (HasWmState(frame))
            return frame;
        Window rootRet = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        Window found = 0;
        if (XQueryTree(Dpy, frame, &rootRet, &parent, &children, &n)) {
            // Looks one level below the frame and stops at the first match. Without a window
            // manager nothing carries WM_STATE and the frame itself is returned.
            for (unsigned int i = 0; i < n && !found; ++i)
                if (HasWmState(children[i]))
                    found = children[i];
            if (children)
                XFree(children);
        }
        return found ? found : frame;
    }

    // The child of the root that holds w.
    Window RootChildOf(Window w) const
    {
        const Window root = DefaultRootWindow(Dpy);
        // Climbs parent by parent. A client inside a frame gives the frame, a direct child of the
        // root gives itself, and the root, 0 or a window that has gone gives 0.
        while (w && w != root) {
            Window rootRet = 0, parent = 0, *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(Dpy, w, &rootRet, &parent, &children, &n))
                return 0;
            if (children)
                XFree(children);
            if (parent == root)
                return w;
            w = parent;
        }
        return 0;
    }

    bool IsOurs(Window w) const
    {
        unsigned long pid = 0;
        // A window that doesn't state its process counts as foreign.
        if (X11Property(Dpy, w, X11Atom(Dpy, "_NET_WM_PID"), XA_CARDINAL, &pid).isEmpty())
            return false;
        return pid == static_cast<unsigned long>(getpid());
    }

    QString Title(Window w) const
    {
        // The UTF-8 name is preferred; the older WM_NAME, which may be in another encoding, is
        // converted only when the first is missing or empty.
        const QByteArray utf8 = X11Property(Dpy, w, X11Atom(Dpy, "_NET_WM_NAME"), X11Atom(Dpy, "UTF8_STRING"));
        if (!utf8.isEmpty())
            return QString::fromUtf8(utf8);
        XTextProperty text{};
        QString out;
        if (XGetWMName(Dpy, w, &text) && text.value) {
            char** list = nullptr;
            int count = 0;
            if (Xutf8TextPropertyToTextList(Dpy, &text, &list, &count) >= 0 && count > 0 && list)
                out = QString::fromUtf8(list[0]);
            if (list)
                XFreeStringList(list);
            XFree(text.value);
        }
        return out;
    }
};

TX11Windows::TX11Windows(std::unique_ptr<TImpl> impl)
    : m_impl(std::move(impl))
{
}
// Defaulted here and not in the header, because unique_ptr needs the complete TImpl to delete it.
TX11Windows::~TX11Windows() = default;

std::unique_ptr<TX11Windows> TX11Windows::Open(const QString& displayName)
{
    Display* dpy = OpenX11Display(displayName);
    if (!dpy)
        return nullptr;
    auto impl = std::make_unique<TImpl>();
    impl->Dpy = dpy;
    // The constructor is private, so make_unique can't reach it. From here on the impl owns the
    // connection.
    return std::unique_ptr<TX11Windows>(new TX11Windows(std::move(impl)));
}

std::vector<TX11Windows::TWindowId> TX11Windows::TopLevels() const
{
    Display* dpy = m_impl->Dpy;
    TX11ErrorTrap trap(dpy);
    std::vector<TWindowId> out;
    Window rootRet = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &rootRet, &parent, &children, &n))
        return out;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes attrs{};
        // Override-redirect windows, such as menus and tooltips, bypass the window manager and are
        // no program's main window. A child that vanished since XQueryTree fails the call and is
        // skipped too.
        if (!XGetWindowAttributes(dpy, children[i], &attrs) || attrs.override_redirect)
            continue;
        const Window client = m_impl->ClientOf(children[i]);
        if (m_impl->IsOurs(client) || m_impl->Title(client).isEmpty())
            continue;
        out.push_back(client);
    }
    if (children)
        XFree(children);
    return out;
}

QString TX11Windows::Title(TWindowId w) const
{
    TX11ErrorTrap trap(m_impl->Dpy);
    return m_impl->Title(w);
}

bool TX11Windows::IsVisible(TWindowId w) const
{
    TX11ErrorTrap trap(m_impl->Dpy);
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(m_impl->Dpy, w, &attrs))
        return false;
    // IsViewable means that the window and all its ancestors are mapped, so a window in an
    // unmapped frame falls through to the WM_STATE test.
    if (attrs.map_state == IsViewable)
        return true;
    // An iconified window is still one the user has open.
    unsigned long state = 0;
    const Atom wmState = X11Atom(m_impl->Dpy, "WM_STATE");
    return !X11Property(m_impl->Dpy, w, wmState, wmState, &state).isEmpty() && state == IconicState;
}

TX11Windows::TWindowId TX11Windows::FindByTitle(const QString& text, bool visibleOnly) const
{
    if (text.isEmpty())
        return 0;
    TWindowId containing = 0;
    // The list runs from the bottom of the stack up, so overwriting the partial match leaves the
    // topmost one. Searching "Notas" among "Notas - A" and "Notas - B" gives the second, but a
    // window titled exactly "Notas" wins wherever it stands.
    for (TWindowId w : TopLevels()) {
        if (visibleOnly && !IsVisible(w))
            continue;
        const QString title = Title(w);
        if (title == text)
            return w;
        if (title.contains(text))
            containing = w;
    }
    return containing;
}

void TX11Windows::Restore(TWindowId w)
{
    Display* dpy = m_impl->Dpy;
    TX11ErrorTrap trap(dpy);
    const Window root = DefaultRootWindow(dpy);
    // Through the window manager when there is one, directly otherwise.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = X11Atom(dpy, "_NET_ACTIVE_WINDOW");
    ev.xclient.format = 32;
    // The source indication of the _NET_ACTIVE_WINDOW message: 2 marks a request made on the
    // user's direct behalf, which window managers are less inclined to refuse than one from an
    // ordinary application.
    ev.xclient.data.l[0] = 2;
    ev.xclient.data.l[1] = CurrentTime;
    // The message names w but is sent to the root with the substructure masks, because that is
    // where a window manager listens.
    XSendEvent(dpy, root, 0, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XMapRaised(dpy, w);
    XFlush(dpy);
}

void TX11Windows::Focus(TWindowId w)
{
    Display* dpy = m_impl->Dpy;
    TX11ErrorTrap trap(dpy);
    // The server refuses a window that isn't viewable with an error, which the trap absorbs.
    // Nothing is reported back; HasFocus tells whether it worked.
    XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    XFlush(dpy);
}

bool TX11Windows::HasFocus(TWindowId w) const
{
    Display* dpy = m_impl->Dpy;
    TX11ErrorTrap trap(dpy);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    // Neither value is a real window: 0 means no focus at all and PointerRoot means that the focus
    // follows the pointer.
    if (focus == 0 || focus == PointerRoot)
        return false;
    const Window a = m_impl->RootChildOf(focus);
    // The focus often sits on an inner window of the program, so both sides are compared by their
    // child of the root. The test for 0 keeps two failed climbs from counting as equal.
    return a != 0 && a == m_impl->RootChildOf(w);
}

// ---------------------------------------------------------------------------
// The XTest key sink.

namespace {

KeySym VkToKeySym(uint32_t v)
{
    static const std::map<uint32_t, KeySym> table{
        {vk::Back, XK_BackSpace},
        {vk::Tab, XK_Tab},
        {vk::Clear, XK_Clear},
        {vk::Return, XK_Return},
        {vk::Shift, XK_Shift_L},
        {vk::Control, XK_Control_L},
        {vk::Menu, XK_Alt_L},
        {vk::Capital, XK_Caps_Lock},
        {vk::Escape, XK_Escape},
        {vk::Space, XK_space},
        {vk::Prior, XK_Prior},
        {vk::Next, XK_Next},
        {vk::End, XK_End},
        {vk::Home, XK_Home},
        {vk::Left, XK_Left},
        {vk::Up, XK_Up},
        {vk::Right, XK_Right},
        {vk::Down, XK_Down},
        {vk::Insert, XK_Insert},
        {vk::Delete, XK_Delete},
        {vk::NumLock, XK_Num_Lock},
        {vk::Scroll, XK_Scroll_Lock},
        {vk::LShift, XK_Shift_L},
        {vk::RShift, XK_Shift_R},
        {vk::LControl, XK_Control_L},
        {vk::RControl, XK_Control_R},
        {vk::LMenu, XK_Alt_L},
        {vk::RMenu, XK_Alt_R},
    };
    // Letters map to the lowercase keysym, the unshifted level of the key: 'C' gives XK_a + 2,
    // which is XK_c. An uppercase letter needs a Shift event of its own.
    if (v >= 'A' && v <= 'Z')
        return XK_a + (v - 'A');
    if (v >= '0' && v <= '9')
        return XK_0 + (v - '0');
    if (v >= vk::F1 && v < vk::F1 + 12)
        return XK_F1 + (v - vk::F1);
    const auto it = table.find(v);
    return it == table.end() ? NoSymbol : it->second;
}

KeySym CharToKeySym(char32_t ch)
{
    // Printable Latin-1 characters have keysyms equal to their code points, so U+00E9 stays 0xE9.
    // Others use the Unicode range of keysyms: U+20AC becomes 0x010020AC.
    if ((ch >= 0x20 && ch <= 0x7E) || (ch >= 0xA0 && ch <= 0xFF))
        return KeySym(ch);
    return KeySym(0x01000000 | ch);
}

} // namespace

struct TXTestKeySink::TImpl {
    Display* Dpy = nullptr;
    int MinCode = 8, MaxCode = 255;
    // Keycodes that had no symbol and now carry a character of ours,
    // emptied again when the sink closes.
    std::map<KeySym, KeyCode> Borrowed;
    std::vector<KeyCode> Pressed;

    ~TImpl()
    {
        if (!Dpy)
            return;
        // The keys go up before their borrowed keycodes lose their symbols, and both before the
        // connection closes.
        ReleaseAll();
        for (const auto& [sym, code] : Borrowed) {
            KeySym none[2] = {NoSymbol, NoSymbol};
            XChangeKeyboardMapping(Dpy, code, 2, none, 1);
        }
        XSync(Dpy, 0);
        XCloseDisplay(Dpy);
    }

    void ReleaseAll()
    {
        // Last pressed, first released: after Shift and then A went down, A goes up before Shift.
        for (auto it = Pressed.rbegin(); it != Pressed.rend(); ++it)
            XTestFakeKeyEvent(Dpy, *it, 0, CurrentTime);
        Pressed.clear();
        XSync(Dpy, 0);
    }

    // The keycode and shift level (0 or 1) that give sym; level -1: none.
    KeyCode Find(KeySym sym, int& level) const
    {
        // Searches the first layout group only, lowest keycode first and the plain level before
        // the shifted one.
        for (int code = MinCode; code <= MaxCode; ++code)
            for (int l = 0; l < 2; ++l)
                if (XkbKeycodeToKeysym(Dpy, KeyCode(code), 0, l) == sym) {
                    level = l;
                    return KeyCode(code);
                }
        level = -1;
        return 0;
    }

    // A keycode without symbols, given sym on both levels.
    KeyCode Borrow(KeySym sym)
    {
        const auto it = Borrowed.find(sym);
        if (it != Borrowed.end())
            return it->second;
        int per = 0;
        KeySym* map = XGetKeyboardMapping(Dpy, KeyCode(MinCode), MaxCode - MinCode + 1, &per);
        if (!map)
            return 0;
        KeyCode spare = 0;
        // Searches from the highest keycode down. The map holds per keysyms for each code, so with
        // MinCode 8 and per 7, code 10 owns entries 14 to 20; all must be NoSymbol.
        for (int code = MaxCode; code >= MinCode && !spare; --code) {
            bool empty = true;
            for (int i = 0; i < per; ++i)
                empty = empty && map[(code - MinCode) * per + i] == NoSymbol;
            bool ours = false;
            for (const auto& [s, c] : Borrowed)
                ours = ours || c == code;
            if (empty && !ours)
                spare = KeyCode(code);
        }
        XFree(map);
        if (!spare)
            return 0;
        // The same symbol on both levels makes the character come out whether or not Shift is
        // down.
        KeySym syms[2] = {sym, sym};
        XChangeKeyboardMapping(Dpy, spare, 2, syms, 1);
        XSync(Dpy, 0);
        Borrowed[sym] = spare;
        return spare;
    }

    // Gives 0 when no key can produce the event. The level found is dropped, so Shift must be in
    // the batch as its own event; KeyForChar tells when it is needed.
    KeyCode CodeOf(const TKeyEvent& e)
    {
        if (e.Vk != vk::Packet) {
            const KeySym sym = VkToKeySym(e.Vk);
            return sym == NoSymbol ? 0 : XKeysymToKeycode(Dpy, sym);
        }
        const KeySym sym = CharToKeySym(e.Char);
        int level = -1;
        const KeyCode code = Find(sym, level);
        return code ? code : Borrow(sym);
    }
};

TXTestKeySink::TXTestKeySink(std::unique_ptr<TImpl> impl)
    : m_impl(std::move(impl))
{
}
TXTestKeySink::~TXTestKeySink() = default;

std::unique_ptr<TXTestKeySink> TXTestKeySink::Open(const QString& displayName)
{
    Display* dpy = OpenX11Display(displayName);
    if (!dpy)
        return nullptr;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(dpy);
        return nullptr;
    }
    auto impl = std::make_unique<TImpl>();
    impl->Dpy = dpy;
    // Replaces the default bounds with the server's real keycode range, which Find and Borrow
    // depend on.
    XDisplayKeycodes(dpy, &impl->MinCode, &impl->MaxCode);
    return std::unique_ptr<TXTestKeySink>(new TXTestKeySink(std::move(impl)));
}

TCharKey TXTestKeySink::KeyForChar(char32_t ch) const
{
    TCharKey k = DefaultKeyForChar(ch);
    if (k.Vk != vk::Packet)
        return k;
    // A character on the shifted level of its key is typed with Shift.
    int level = -1;
    m_impl->Find(CharToKeySym(ch), level);
    k.Shift = level == 1;
    return k;
}

bool TXTestKeySink::HeldDown(uint32_t virtualKey) const
{
    char keys[32] = {};
    XQueryKeymap(m_impl->Dpy, keys);
    const KeySym sym = VkToKeySym(virtualKey);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(m_impl->Dpy, sym);
    // The keymap has one bit for each of 256 keycodes: code 50 is bit 2 of byte 6.
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}

void TXTestKeySink::Send(const TKeyBatch& batch)
{
    // Checked once per batch and before any key goes down, so this throw leaves nothing to
    // release.
    if (BeforeSend && !BeforeSend())
        throw ESendKeyError("La ventana perdió el foco");
    Display* dpy = m_impl->Dpy;
    try {
        for (const TKeyEvent& e : batch) {
            const KeyCode code = m_impl->CodeOf(e);
            if (code == 0)
                throw ESendKeyError("No hay tecla para el evento");
            if (!XTestFakeKeyEvent(dpy, code, e.Up ? 0 : 1, CurrentTime))
                throw ESendKeyError("La tecla no se envió");
            auto& pressed = m_impl->Pressed;
            // Removes every entry of the code, so a key pressed repeatedly is settled by one
            // release.
            if (e.Up)
                pressed.erase(std::remove(pressed.begin(), pressed.end(), code), pressed.end());
            else
                pressed.push_back(code);
        }
        XSync(dpy, 0);
    } catch (...) {
        // A failure halfway must not leave a modifier stuck down for the whole desktop.
        m_impl->ReleaseAll();
        throw;
    }
    // Modifier releases of keys the user held are not ours to press again.
    if (!m_impl->Pressed.empty())
        m_impl->ReleaseAll();
}

} // namespace qlx

// The X headers' macros would reach the sources compiled after this one.
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Success
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef Expose
#undef Always
#undef Above
#undef Below
#undef Complex
#undef CursorShape
#undef DestroyAll
#undef GrayScale
#undef FontChange
#undef Unsorted
#undef CurrentTime
#undef NoSymbol
