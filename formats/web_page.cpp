#include "formats/web_page.h"

#include <cstdio>
#include <filesystem>

#include "platform/exceptions.h"
#include "platform/file.h"

std::string HtmlColour(COLORREF colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

bool WriteWebPage(const std::string& pagePath, const std::string& imagePath, int height, int width, int hspace,
                  int vspace, COLORREF background, int level, std::time_t when)
{
    std::string source = imagePath;
    for (char& c : source)
        if (c == '\\')
            c = '/';
    int month = 0, day = 0, year = 0;
    std::tm local{};
    if (localtime_r(&when, &local)) {
        month = local.tm_mon + 1;
        day = local.tm_mday;
        year = local.tm_year + 1900;
    }
    auto line = [](std::string& out, const std::string& text) { out += text + "\r\n"; };
    std::string page;
    line(page, "<HTML>");
    line(page, "<HEAD>");
    line(page, "<TITLE>Web1</TITLE>");
    line(page, "<META NAME=Generator CONTENT=Ostravine_" + std::to_string(level / 10) + ">");
    line(page, "<META NAME=Date CONTENT=" + std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year) + ">");
    line(page, "</HEAD>");
    line(page, "<BODY BGCOLOR=" + HtmlColour(background) + ">");
    line(page, "<IMG SRC= " + source + " HEIGHT=" + std::to_string(height) + " WIDTH=" + std::to_string(width) +
                   " ALIGN=TOP BORDER=0 HSPACE=" + std::to_string(hspace) + " VSPACE=" + std::to_string(vspace) + ">");
    line(page, "</TR>");
    line(page, "</BODY>");
    line(page, "</HTML>");
    try {
        WriteFileAtomically(std::filesystem::path(pagePath), [&](CFile& f) {
            f.Write(page.data(), static_cast<UINT>(page.size()));
        });
    } catch (const CFileException&) {
        return false;
    }
    return true;
}
