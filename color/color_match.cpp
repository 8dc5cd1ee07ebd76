#include "color/color_match.h"

#include <lcms2.h>

struct MonitorColorMatch::Impl {
    cmsHTRANSFORM transform = nullptr;
    ~Impl()
    {
        if (transform) cmsDeleteTransform(transform);
    }
};

MonitorColorMatch::MonitorColorMatch() : m_impl(std::make_unique<Impl>()) {}
MonitorColorMatch::~MonitorColorMatch() = default;

bool MonitorColorMatch::Load(const std::string& iccPath)
{
    m_impl = std::make_unique<Impl>();
    m_path = iccPath;
    if (iccPath.empty()) return false;
    cmsHPROFILE monitor = cmsOpenProfileFromFile(iccPath.c_str(), "r");
    if (!monitor) return false;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (cmsGetColorSpace(monitor) == cmsSigRgbData)
        m_impl->transform = cmsCreateTransform(srgb, TYPE_BGRA_8, monitor, TYPE_BGRA_8, INTENT_PERCEPTUAL,
                                               cmsFLAGS_COPY_ALPHA);
    cmsCloseProfile(srgb);
    cmsCloseProfile(monitor);
    return m_impl->transform != nullptr;
}

bool MonitorColorMatch::IsActive() const { return m_impl && m_impl->transform; }

void MonitorColorMatch::Apply(std::uint8_t* bgra, std::size_t pixels) const
{
    if (!IsActive() || !bgra || pixels == 0) return;
    cmsDoTransform(m_impl->transform, bgra, bgra, static_cast<cmsUInt32Number>(pixels));
}

const MonitorColorMatch* PreviewColorMatch(const std::string& iccPath)
{
    static MonitorColorMatch match;
    static bool loaded = false;
    if (iccPath.empty()) return nullptr;
    if (!loaded || match.ProfilePath() != iccPath) {
        match.Load(iccPath);
        loaded = true;
    }
    return match.IsActive() ? &match : nullptr;
}
