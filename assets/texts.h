// The window's free texts: Label3 (contact line), Label10 (name, version and origin) and
// Label14 (credit for the moon imagery). Each must fit its label's layout width in the
// window font (392, 305 and 139 pixels).
#pragma once

#include <string_view>

#include "version.h"

namespace assets {

// The window's title, the application's and the tray icon's hint.
inline constexpr const char* kTitle = "Vellomira V" VM_VERSION;

inline constexpr std::string_view kContactLine = "Bug reports and ideas: the Vellomira issue tracker";
inline constexpr std::string_view kNameAndVersion =
    "Vellomira V" VM_VERSION " by the Vellomira developers";
// The lunar map behind all pictures: USGS Astrogeology and Clementine-based data, public
// domain (assets/source/PROVENANCE.md).
inline constexpr std::string_view kImageCredit = "Map: USGS, Clementine";

}  // namespace assets
