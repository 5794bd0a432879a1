#pragma once
// The hourglass cursor of long waits.

namespace qlx {

struct TSavedCursor {
    bool active = false;
};

// Shows the hourglass until EndHourglass restores the cursor shown before.
void BeginHourglass(TSavedCursor& saved);
void EndHourglass(TSavedCursor& saved);
// Does nothing: keeps the saved cursor in use across a long block.
void KeepHourglass(TSavedCursor& saved);

// The hourglass for the lifetime of a scope, restored on every way out.
class THourglassScope {
public:
    THourglassScope() { BeginHourglass(m_saved); }
    ~THourglassScope() { EndHourglass(m_saved); }
    THourglassScope(const THourglassScope&) = delete;
    THourglassScope& operator=(const THourglassScope&) = delete;

private:
    TSavedCursor m_saved;
};

} // namespace qlx
