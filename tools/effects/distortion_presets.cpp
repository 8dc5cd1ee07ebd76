// The ready-made envelopes of the distortion panel.  Each entry moves one
// ring point of the envelope by (width ÷ x divisor, height ÷ y divisor);
// "upper" means larger document y (row 3 of one box, row 6 of the lattice).
#include <initializer_list>

#include "tools/effects/tool_distortion.h"

namespace {

struct RingEntry {
  int ring, dx, dy;
};

struct Preset {
  int curved;
  int points;
  std::initializer_list<RingEntry> entries;
};

const Preset kPresets[kDistortionPresetCount] = {
    {0, 4, {{11, 0, 1}}},                                         // rising to the right
    {0, 4, {{8, 0, 1}}},                                          // falling to the right
    {0, 4, {{8, 3, 0}, {11, -3, 0}}},                             // trapezoid narrowing upward
    {1, 4, {{9, 0, 1}, {10, 0, 1}}},                              // arch
    {0, 4, {{3, 0, 1}, {11, 0, 1}}},                              // slanted band rising to the right
    {0, 4, {{0, 0, 4}, {3, 0, -1}, {8, 0, -4}, {11, 0, 1}}},      // wedge narrowing to the left
    {0, 4, {{0, 0, -1}, {3, 0, 4}, {8, 0, 1}, {11, 0, -4}}},      // wedge narrowing to the right
    {0, 8, {{20, 0, -2}}},                                        // notch in the upper side
    {0, 8, {{0, 0, -1}, {3, 0, 4}, {6, 0, -1}, {17, 0, 1}, {20, 0, -4}, {23, 0, 1}}},  // bow tie
    {0, 4, {{8, 0, -1}}},                                         // triangle rising to the right
    {0, 8, {{20, 0, 1}}},                                         // gable
    {1, 4, {{0, 0, -4}, {1, 0, 4}, {2, 0, 4}, {3, 0, -4}, {8, 0, 4}, {9, 0, -4}, {10, 0, -4}, {11, 0, 4}}},
    {1, 4, {{9, 0, -2}, {10, 0, -2}}},                            // upper side sagging
    {1, 4, {{1, 0, 2}, {2, 0, 2}}},                               // lower side arched inward
};

}  // namespace

std::pair<int, int> LoadPresetOffsets(int index, DistortionOffsets* record) {
  if (index < 0 || index >= kDistortionPresetCount || record == nullptr) return {0, 0};
  for (auto& p : record->pairs) p = {0, 0};
  const Preset& preset = kPresets[index];
  for (const RingEntry& e : preset.entries) record->pairs[e.ring] = {e.dx, e.dy};
  return {preset.curved, preset.points};
}
