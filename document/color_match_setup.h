// The colour-matching set-up a document carries: whether its drawing is
// shown through colour management, the rendering and proofing intents and
// the three colour profiles (monitor, printer, proofing target).  The
// profile keeps the last confirmed choice (section "Preference"); each run
// of the colour-management command loads it into the current document.
#pragma once

#include <cstddef>
#include <string>

struct ColorMatchSetup {
  // Flag bits.
  static constexpr unsigned kDisabled = 1;        // no colour management
  static constexpr unsigned kEnableProofing = 2;  // simulate the proofing target
  // A profile name holds at most this many characters (a full path).
  static constexpr std::size_t kMaxName = 259;

  // A new document shows its drawing without colour management until the
  // command has run for it.
  unsigned flags = kDisabled;
  // ICC intents: 0 perceptual, 1 relative colorimetric, 2 saturation,
  // 3 absolute colorimetric.
  unsigned renderIntent = 0;
  unsigned proofingIntent = 0;
  std::string monitorProfile;
  std::string printerProfile;
  std::string targetProfile;
  // Set once the command has prepared the set-up for this document.
  bool prepared = false;

  // Colour management is off exactly when the flags are the lone
  // "disabled" bit; other bits with it still reach the device preparation.
  bool FlagsExactlyDisabled() const { return flags == kDisabled; }
};
