#pragma once
// The pattern list's text export: fixed columns (year 7, make 35, model 30,
// notice 50 characters, left-aligned, a longer value written whole), each
// line ending with CR LF, under a header line and a ruler of 53 dashes.

#include <filesystem>
#include <vector>

#include "logos/db/glazmor_database.h"
#include "platform/cstring.h"

namespace logos {

// One line: "%-7s%-35s%-30s%-50s\r\n".
CString GlazmorExportLine(const CString& year, const CString& make, const CString& model,
                          const CString& notice);

// The whole text of the export of these rows.
CString GlazmorExportText(const std::vector<GlazmorRow>& rows);

// Writes the export atomically (a failed write leaves any old file as it
// was). An empty list writes nothing and creates no file: false. False also
// when the file cannot be written.
bool WriteGlazmorExport(const std::filesystem::path& path, const std::vector<GlazmorRow>& rows);

}  // namespace logos
