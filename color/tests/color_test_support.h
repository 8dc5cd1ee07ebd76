/*
 * Keeps colour settings in two maps keyed by section and key, so tests can preset values and
 * inspect what was written. Construction also switches the string language to French and installs
 * the object as the colour profile.
 */
#pragma once
// A profile in memory for the colour tests, installed while it lives, and
// French string tables.

#include <map>
#include <string>
#include <utility>

#include "color/color_profile.h"
#include "platform/strings.h"

class MemoryColorProfile : public ColorProfile {
public:
    MemoryColorProfile()
    {
        SetStringLanguage("fr");
        SetColorProfile(this);
    }
    // Uninstalls by setting no profile at all, so an earlier one does not come back; the string
    // language stays French.
    ~MemoryColorProfile() override { SetColorProfile(nullptr); }
    int GetInt(const char* s, const char* k, int def) override
    {
        auto it = ints.find({s, k});
        return it == ints.end() ? def : it->second;
    }
    CString GetString(const char* s, const char* k, const char* def) override
    {
        auto it = strings.find({s, k});
        return it == strings.end() ? CString(def) : it->second;
    }
    void WriteInt(const char* s, const char* k, int v) override { ints[{s, k}] = v; }
    void WriteString(const char* s, const char* k, const CString& v) override { strings[{s, k}] = v; }

    std::map<std::pair<std::string, std::string>, int> ints;
    std::map<std::pair<std::string, std::string>, CString> strings;
};
