// Showing the drawing through colour management.  A painting device (the
// view's window, a colour preview) carries a colour-matching mode; the view
// prepares it from its document's colour-matching set-up, and the pixels
// meant for that device are converted from sRGB to the chosen monitor
// profile before they reach the screen.  A profile that is missing or
// cannot be read leaves the colours as they are, without a message.
#pragma once

#include <cstdint>
#include <string>

class SView;
struct ColorMatchSetup;

// The colour-matching mode of one painting device.
struct DeviceColorMatch {
  bool on = false;
  std::string monitorProfile;
  unsigned renderIntent = 0;
};

// The program-wide colour-profile switch ("Preference" "UseColorProfile",
// any value but 0 means on).
bool ColorProfileSwitch();
void SetColorProfileSwitch(bool on);
// Reads the switch from the profile (done when a drawing window is made).
void ReadColorProfileSwitch();

// Prepares a device of the view: nothing while the switch is off; with the
// document's "disabled" bit, colour matching off on the device; otherwise on
// with the monitor profile.  No document: nothing.
void ApplyColorProfile(const SView& view, DeviceColorMatch& device);
// The same for a colour preview drawn outside the view, whatever the switch.
void MatchPreviewColors(const SView& view, DeviceColorMatch& device);
// What the view's window does before it shows its picture: the preparation
// above unless the document's flags are exactly the "disabled" bit.
DeviceColorMatch ScreenColorMatch(const SView& view);
// The same test for a preview: MatchPreviewColors unless the flags are
// exactly "disabled".
DeviceColorMatch PreviewColorMatchOf(const SView& view);

// Converts 32-bit pixels (bytes blue, green, red, alpha; alpha untouched)
// in place for the device; nothing when matching is off or the profile
// cannot be used.  False when nothing was converted.
bool MatchDevicePixels(const DeviceColorMatch& device, std::uint8_t* bgra, int width, int height, int stride);
