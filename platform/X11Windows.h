#pragma once
// The top-level windows of other programs on the X display: found by title,
// restored, raised and given the focus, and who has the focus. Absent
// (Open gives null) without an X display. This process's own windows and
// windows without a title are never found.

#include <QString>

#include <memory>
#include <vector>

namespace qlx {

class TX11Windows {
public:
    using TWindowId = unsigned long;

    // Empty name: $DISPLAY.
    static std::unique_ptr<TX11Windows> Open(const QString& displayName = {});
    ~TX11Windows();
    TX11Windows(const TX11Windows&) = delete;
    TX11Windows& operator=(const TX11Windows&) = delete;

    // The programs' top-level windows, bottom of the stack first, without
    // ours and without untitled ones.
    std::vector<TWindowId> TopLevels() const;
    QString Title(TWindowId w) const;
    bool IsVisible(TWindowId w) const;
    // The first window whose title equals text; failing that, the last one
    // whose title contains it; 0 when none (or text is empty).
    TWindowId FindByTitle(const QString& text, bool visibleOnly) const;
    // Maps an iconified window again and raises it, without moving it.
    void Restore(TWindowId w);
    void Focus(TWindowId w);
    // The window (one of TopLevels or ours) that holds the keyboard focus.
    bool HasFocus(TWindowId w) const;

private:
    struct TImpl;
    explicit TX11Windows(std::unique_ptr<TImpl> impl);
    std::unique_ptr<TImpl> m_impl;
};

} // namespace qlx
