/*
 * Chooses the settings store on each call of GetColorProfile: the one installed through
 * SetColorProfile, otherwise a platform-backed one created on first use.
 */
#include "color/color_profile.h"

#include "platform/profile.h"

namespace {

class PlatformColorProfile : public ColorProfile {
public:
    int GetInt(const char* s, const char* k, int def) override { return static_cast<int>(GetProfileInt(s, k, def)); }
    CString GetString(const char* s, const char* k, const char* def) override { return GetProfileString(s, k, def); }
    void WriteInt(const char* s, const char* k, int v) override { WriteProfileInt(s, k, v); }
    void WriteString(const char* s, const char* k, const CString& v) override { WriteProfileString(s, k, v.GetString()); }
};

// Held without ownership, so an installed store must outlive its use or be replaced by null before
// it is destroyed.
ColorProfile* g_profile = nullptr;

}  // namespace

ColorProfile& GetColorProfile()
{
    static PlatformColorProfile platform;
    return g_profile ? *g_profile : platform;
}

void SetColorProfile(ColorProfile* profile) { g_profile = profile; }
