// Icon handles from the program's .ico files.
#pragma once

#include <cstddef>
#include <span>

namespace win32 {

// Which image of an icon file, by the images' sides in pixels, to use for a side of
// `wanted`: the one of that side, else the smallest larger one (the system shrinks it
// smoothly), else the largest.
std::size_t BestIconImage(std::span<const int> sides, int wanted);

}  // namespace win32
