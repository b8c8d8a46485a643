// The main window's module-level state: all zero when the program starts, written only
// by TForm1's handlers on the user-interface thread. The state itself is internal to
// TForm1.cpp; this header gives a read-only view of it.
#pragma once

#include <array>
#include <cstdint>

#include "ArtworkTable.h"
#include "components.h"
#include "lunar.h"

namespace window {

struct ModuleState {
  // The calendar's date as read at the start of the latest show-phase run.
  lunar::Date SelectedDate{};
  // The picture index (1..31) that the animation walks toward; 0 before the first run.
  std::int32_t TargetIndex = 0;
  // The picture index that the animation shows, or showed last.
  std::int32_t ShownIndex = 0;
  // 1 while the window is hidden in the notification area or is to be hidden when the
  // running animation arrives; 0 while the user has it open.
  std::int32_t TrayFlag = 0;
  // Slot k - 1 holds the picture shown for index k; refers to pictures it does not own.
  std::array<ui::TImage*, artwork::kIndexCount> PictureSlots{};
};

const ModuleState& State();

}  // namespace window
