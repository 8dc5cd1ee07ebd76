#pragma once
// The settings the colour windows keep ("Settings" and "Preference" keys of
// the program's profile).  The program installs its own store; without one
// the platform profile is used.

#include "platform/cstring.h"

class ColorProfile {
public:
    virtual ~ColorProfile() = default;
    virtual int GetInt(const char* section, const char* key, int defaultValue) = 0;
    virtual CString GetString(const char* section, const char* key, const char* defaultValue) = 0;
    virtual void WriteInt(const char* section, const char* key, int value) = 0;
    virtual void WriteString(const char* section, const char* key, const CString& value) = 0;
};

ColorProfile& GetColorProfile();
// Not owned; null goes back to the platform profile.
void SetColorProfile(ColorProfile* profile);
