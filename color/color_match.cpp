/*
 * Converts pixels from sRGB to a monitor profile with lcms2. Load builds the transform and Apply
 * runs it over a BGRA buffer, doing nothing when no transform exists. PreviewColorMatch keeps a
 * few loaded matches by path and intent, and reloads one when its file's size or time changes.
 */
#include "color/color_match.h"

#include <lcms2.h>

#include <filesystem>
#include <algorithm>
#include <list>
#include <vector>
#include <system_error>

// Owns the transform, so replacing the Impl frees the former one.
struct MonitorColorMatch::Impl {
    cmsHTRANSFORM transform = nullptr;
    ~Impl()
    {
        if (transform) cmsDeleteTransform(transform);
    }
};

MonitorColorMatch::MonitorColorMatch() : m_impl(std::make_unique<Impl>()) {}
MonitorColorMatch::~MonitorColorMatch() = default;

bool MonitorColorMatch::Load(const std::string& iccPath, unsigned intent)
{
    // Replaced before anything can fail, so a failed Load leaves the object inactive instead of
    // using the previous profile.
    m_impl = std::make_unique<Impl>();
    m_path = iccPath;
    if (iccPath.empty()) return false;
    cmsHPROFILE monitor = cmsOpenProfileFromFile(iccPath.c_str(), "r");
    if (!monitor) return false;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // The BGRA layout fits only an RGB profile; another colour space leaves the transform null.
    // Intents above 3 fall back to perceptual.
    if (cmsGetColorSpace(monitor) == cmsSigRgbData)
        m_impl->transform = cmsCreateTransform(srgb, TYPE_BGRA_8, monitor, TYPE_BGRA_8, intent <= 3 ? intent : INTENT_PERCEPTUAL,
                                               cmsFLAGS_COPY_ALPHA);
    // The finished transform no longer needs either profile.
    cmsCloseProfile(srgb);
    cmsCloseProfile(monitor);
    return m_impl->transform != nullptr;
}

bool MonitorColorMatch::IsActive() const { return m_impl && m_impl->transform; }

void MonitorColorMatch::Apply(std::uint8_t* bgra, std::size_t pixels) const
{
    if (!IsActive() || !bgra || pixels == 0) return;
    // A drawing is mostly long runs of one colour: each run is converted
    // once and its result spread over the run (the fourth byte of every
    // pixel is kept as it was).
    constexpr std::size_t kChunk = 16384;
    // Kept per thread so that their capacity is reused between calls.
    thread_local std::vector<std::uint32_t> heads;
    thread_local std::vector<std::uint32_t> runs;
    auto rgb = [](const std::uint8_t* p) {
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16;
    };
    for (std::size_t start = 0; start < pixels; start += kChunk) {
        const std::size_t n = std::min(kChunk, pixels - start);
        std::uint8_t* px = bgra + start * 4;
        heads.clear();
        runs.clear();
        for (std::size_t i = 0; i < n;) {
            const std::uint32_t c = rgb(px + i * 4);
            std::size_t j = i + 1;
            while (j < n && rgb(px + j * 4) == c) ++j;
            // The top byte is only filler: the spreading loop writes three bytes and leaves the
            // pixel's fourth alone.
            heads.push_back(c | 0xFF000000u);
            runs.push_back(static_cast<std::uint32_t>(j - i));
            i = j;
        }
        // For a full chunk of 16384 pixels this means more than 12288 runs. Here the copy-alpha
        // flag of the transform preserves the fourth byte.
        if (heads.size() * 4 > n * 3) {  // hardly any runs: convert in place
            cmsDoTransform(m_impl->transform, px, px, static_cast<cmsUInt32Number>(n));
            continue;
        }
        cmsDoTransform(m_impl->transform, heads.data(), heads.data(), static_cast<cmsUInt32Number>(heads.size()));
        std::uint8_t* out = px;
        for (std::size_t r = 0; r < heads.size(); ++r) {
            const std::uint32_t c = heads[r];
            for (std::uint32_t k = 0; k < runs[r]; ++k, out += 4) {
                out[0] = static_cast<std::uint8_t>(c);
                out[1] = static_cast<std::uint8_t>(c >> 8);
                out[2] = static_cast<std::uint8_t>(c >> 16);
            }
        }
    }
}

namespace {

// What tells a profile file apart from its former self.
struct ProfileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time{};
    bool operator==(const ProfileStamp&) const = default;
};

ProfileStamp StampOf(const std::string& path)
{
    std::error_code ec;
    ProfileStamp s;
    s.size = std::filesystem::file_size(path, ec);
    // An unreadable file gets the default stamp, which equals itself, so a missing profile is not
    // retried until it appears.
    if (ec) return {};
    s.time = std::filesystem::last_write_time(path, ec);
    return ec ? ProfileStamp{} : s;
}

struct CachedMatch {
    std::string path;
    unsigned intent = 0;
    ProfileStamp stamp;
    MonitorColorMatch match;
};

}  // namespace

const MonitorColorMatch* PreviewColorMatch(const std::string& iccPath, unsigned intent)
{
    // List nodes stay put when spliced, so a returned pointer survives reordering; it ends when
    // its entry is evicted.
    static std::list<CachedMatch> cache;  // most recently used first
    constexpr std::size_t kKept = 4;
    if (iccPath.empty()) return nullptr;
    const ProfileStamp stamp = StampOf(iccPath);
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->path != iccPath || it->intent != intent) continue;
        if (!(it->stamp == stamp)) {
            it->stamp = stamp;
            it->match.Load(iccPath, intent);
        }
        cache.splice(cache.begin(), cache, it);
        // Failed loads stay cached too, and answer null without opening the file again.
        return cache.front().match.IsActive() ? &cache.front().match : nullptr;
    }
    cache.emplace_front();
    CachedMatch& entry = cache.front();
    entry.path = iccPath;
    entry.intent = intent;
    entry.stamp = stamp;
    entry.match.Load(iccPath, intent);
    // The new entry is at the front, so the one dropped is the least recently used.
    if (cache.size() > kKept) cache.pop_back();
    return entry.match.IsActive() ? &entry.match : nullptr;
}
