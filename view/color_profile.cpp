/*
 * Carries a document's colour-matching set-up to a device description, then uses that description
 * to convert pixels in place. Screen and preview share the same preparation, but only the screen's
 * path consults the program-wide switch. Devices start with matching off, so a missing document or
 * a skipped preparation leaves the pixels unchanged.
 */
#include "view/color_profile.h"

#include "color/color_match.h"
#include "document/doc.h"
#include "platform/profile.h"
#include "view/view.h"

namespace {

bool g_colorProfileSwitch = false;

// The device preparation proper: off with the "disabled" bit, else the
// monitor profile (the intents and the other profiles stay in the set-up).
void Prepare(const ColorMatchSetup& setup, DeviceColorMatch& device) {
  // Tests the bit alone, so "disabled" combined with other flags, which passes the exact test in
  // the callers, still ends with matching off. The profile and intent already in the device are
  // kept.
  if (setup.flags & ColorMatchSetup::kDisabled) {
    device.on = false;
    return;
  }
  device.on = true;
  device.monitorProfile = setup.monitorProfile;
  device.renderIntent = setup.renderIntent;
}

}  // namespace

bool ColorProfileSwitch() { return g_colorProfileSwitch; }
void SetColorProfileSwitch(bool on) { g_colorProfileSwitch = on; }
void ReadColorProfileSwitch() { g_colorProfileSwitch = GetProfileInt("Preference", "UseColorProfile", 0) != 0; }

void ApplyColorProfile(const SView& view, DeviceColorMatch& device) {
  if (!g_colorProfileSwitch) return;
  MatchPreviewColors(view, device);
}

void MatchPreviewColors(const SView& view, DeviceColorMatch& device) {
  if (const SDoc* doc = view.GetDocument()) Prepare(doc->m_colorMatch, device);
}

DeviceColorMatch ScreenColorMatch(const SView& view) {
  DeviceColorMatch device;
  const SDoc* doc = view.GetDocument();
  if (doc && !doc->m_colorMatch.FlagsExactlyDisabled()) ApplyColorProfile(view, device);
  return device;
}

DeviceColorMatch PreviewColorMatchOf(const SView& view) {
  DeviceColorMatch device;
  const SDoc* doc = view.GetDocument();
  if (doc && !doc->m_colorMatch.FlagsExactlyDisabled()) MatchPreviewColors(view, device);
  return device;
}

bool MatchDevicePixels(const DeviceColorMatch& device, std::uint8_t* bgra, int width, int height, int stride) {
  if (!device.on || !bgra || width <= 0 || height <= 0) return false;
  const MonitorColorMatch* match = PreviewColorMatch(device.monitorProfile, device.renderIntent);
  if (!match) return false;
  // Rows without padding are converted in one run. Otherwise each row is converted separately so
  // that the padding is not touched: at width 3 and stride 16, 12 bytes are converted and 4
  // skipped.
  if (stride == width * 4) {
    match->Apply(bgra, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  } else {
    // The offset is computed as a signed value, so a negative stride walks upwards from the row at
    // bgra.
    for (int y = 0; y < height; ++y) match->Apply(bgra + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(width));
  }
  return true;
}
