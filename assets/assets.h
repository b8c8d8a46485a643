// The artwork built into the program (the list is assets/assets.cmake).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace assets {

// The bytes of the file at `name` below assets/ ("moon/Image13.bmp", "icons/TrayIcon4.ico"),
// as built into the program; empty when there is no such asset. The bytes live for the
// whole run of the program.
std::span<const std::uint8_t> Get(std::string_view name);

// The sizes, in pixels and in order, of the images in each sized phase icon: 16 is the
// layout's own 4-bit icon, the others are 32-bit.
inline constexpr std::array<int, 7> kTrayIconSizes = {16, 20, 22, 24, 32, 48, 64};

// Phase icon N (1..28, as "icons/TrayIconN.ico" names it) at every size in kTrayIconSizes,
// one .ico: first the 16-pixel image of "icons/TrayIconN.ico" byte for byte, then 32-bit
// images with alpha, smallest first. Empty outside 1..28.
std::span<const std::uint8_t> SizedTrayIcon(int number);

}  // namespace assets
