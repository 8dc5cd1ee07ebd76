/*
 * Turns pattern rows into a fixed-column text table and saves it. GlazmorExportText lays out the
 * header with the same GlazmorExportLine as the rows, so titles and values line up, and
 * WriteGlazmorExport builds the whole text before it touches the file.
 */
#include "logos/db/glazmor_export.h"

#include "platform/exceptions.h"
#include "platform/file.h"

namespace logos {

CString GlazmorExportLine(const CString& year, const CString& make, const CString& model,
                          const CString& notice) {
  CString line;
  // Short values give 7+35+30+50 = 122 characters plus CR LF; a longer one pushes the columns
  // after it to the right.
  line.Format("%-7s%-35s%-30s%-50s\r\n", year.GetString(), make.GetString(), model.GetString(),
              notice.GetString());
  return line;
}

CString GlazmorExportText(const std::vector<GlazmorRow>& rows) {
  CString text = GlazmorExportLine("Year", "Make", "Model", "Notice");
  text += CString('-', 53) + "\r\n";
  for (const GlazmorRow& r : rows) text += GlazmorExportLine(r.year, r.make, r.model, r.remarque);
  return text;
}

bool WriteGlazmorExport(const std::filesystem::path& path, const std::vector<GlazmorRow>& rows) {
  if (rows.empty()) return false;
  const CString text = GlazmorExportText(rows);
  try {
    WriteFileAtomically(path, [&](CFile& f) { f.Write(text.GetString(), static_cast<UINT>(text.GetLength())); });
  } catch (const CException&) {
    return false;
  }
  return true;
}

}  // namespace logos
