// The artwork built into the program (the list is assets/assets.cmake).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace assets {

// The bytes of the file at `name` below assets/ ("moon/Image13.bmp", "icons/TrayIcon4.ico"),
// as built into the program; empty when there is no such asset. The bytes live for the
// whole run of the program.
std::span<const std::uint8_t> Get(std::string_view name);

}  // namespace assets
