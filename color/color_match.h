#pragma once
// Preview colour matching: the colours a window shows, taken as sRGB, passed
// through a transform into the monitor's ICC profile.  Without a profile (or
// with one that cannot be read) colours are shown as they are.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class MonitorColorMatch {
public:
    MonitorColorMatch();
    ~MonitorColorMatch();
    MonitorColorMatch(const MonitorColorMatch&) = delete;
    MonitorColorMatch& operator=(const MonitorColorMatch&) = delete;

    // Builds the transform from sRGB to the profile with the ICC intent
    // (0 perceptual, 1 relative colorimetric, 2 saturation, 3 absolute
    // colorimetric; others taken as perceptual); false (no transform) when
    // the profile cannot be read or is not a display profile.
    bool Load(const std::string& iccPath, unsigned intent = 0);
    bool IsActive() const;
    const std::string& ProfilePath() const { return m_path; }
    // Converts pixels in place: 32 bits each, bytes blue, green, red, alpha
    // (alpha untouched).
    void Apply(std::uint8_t* bgra, std::size_t pixels) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_path;
};

// The transform for a profile path and intent, built once and kept while
// the file stays the same (a few profiles are kept at once); null for an
// empty path or a profile that cannot be used.
const MonitorColorMatch* PreviewColorMatch(const std::string& iccPath, unsigned intent = 0);
