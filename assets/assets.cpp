/*
 * Builds a phase icon's asset name from its number and fetches the bytes through Get.
 */
#include "assets.h"

#include <string>

#include "ArtworkTable.h"

namespace assets {

std::span<const std::uint8_t> SizedTrayIcon(int number) {
  if (number < 1 || number > artwork::kArtworkCount)
    return {};
  return Get("icons/sized/TrayIcon" + std::to_string(number) + ".ico");
}

}  // namespace assets
