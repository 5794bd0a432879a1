#pragma once
// A flag of a message box's request for text that came from outside the
// program (a service's reply): the box shows it as it stands, never as
// markup.

#include <cstdint>

namespace qlx {

constexpr uint32_t MB_PLAINTEXT = 0x100000;

} // namespace qlx
