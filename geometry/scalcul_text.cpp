// Number formatting, unit names, the message boxes that helpers show, and the
// file helpers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "geometry/file_match.h"
#include "geometry/scalcul.h"
#include "geometry/show_error.h"
#include "platform/cstring.h"
#include "platform/message.h"
#include "platform/strings.h"

void GeometryShowError(const char* text) { AfxMessageBox(CString(text), MB_OK); }

void SCalcul::FormatDecimals(CString& out, double x, int n) {
  // A count from a damaged drawing, clipboard record or setting: below zero
  // it is no decimals; millions of decimals would build a text of
  // gigabytes, and past 15 a double holds no more digits, as RoundDecimals
  // keeps them.
  n = std::clamp(n, 0, 15);
  char pattern[32];
  std::snprintf(pattern, sizeof pattern, "%%.%df ", n);
  CString text;
  text.Format(pattern, x);
  out = text;
}

void SCalcul::FormatFixed6(CString& out, double x) {
  const double m = std::fabs(x);
  const double whole = std::trunc(m);
  long long millionths = static_cast<long long>((m - whole) * 1000000.0);
  if (millionths > 999999) millionths = 999999;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%.0f.%06lld", x < 0 ? "-" : "", whole, millionths);
  out = buf;
}

CString SCalcul::GetUnitName(int unit) {
  static const UINT kIds[6] = {2441, 2440, 2697, 2698, 2713, 2762};
  if (unit < 0 || unit > 5) return CString();
  return LoadStringId(kIds[unit]);
}

void SCalcul::ConvertLength(double a, double b, double value, int unit, double* number, CString* text) {
  *number = 0;
  *text = "";
  if (value == 0) return;
  if (b == 0) b = 1;
  const double inches = value * a / b;
  switch (unit) {
    case 0:
      *number = inches;
      *text = GetUnitName(1);
      break;
    case 1:
      *number = inches / 12;
      *text = "'";
      break;
    case 2:
      *number = inches * 2.54;
      *text = "cm";
      break;
    case 3:
      *number = inches * 0.0254;
      *text = "m";
      break;
    default:
      *number = inches;
      break;
  }
}

namespace {
namespace fs = std::filesystem;

bool ReadWhole(const fs::path& p, std::string* data) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}
}  // namespace

int SCalcul::CopyFileContents(CString source, CString destination) {
  std::string data;
  if (!ReadWhole(NativePath(source), &data)) return 0;
  std::ofstream out(NativePath(destination), std::ios::binary | std::ios::trunc);
  if (!out) return 0;
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  out.close();
  return out.fail() ? 0 : 1;  // a failed write is not reported as a copy
}

int SCalcul::RemoveFile(CString path) {
  std::error_code ec;
  fs::remove(NativePath(path), ec);  // a missing or busy file is ignored
  return 1;
}

int SCalcul::FileExists(CString pattern) { return MatchFiles(pattern).empty() ? 0 : 1; }

int SCalcul::CountMatchingFiles(CString path) {
  CString pattern = path.GetLength() >= 3 ? path.Left(path.GetLength() - 3) : CString();
  pattern += "*";
  const auto matches = MatchFiles(pattern);
  return matches.empty() ? 0 : static_cast<int>(matches.size()) - 1;
}

int SCalcul::FilesEqual(CString a, CString b) {
  std::error_code ec1, ec2;
  const fs::path pa = NativePath(a), pb = NativePath(b);
  const auto la = fs::file_size(pa, ec1), lb = fs::file_size(pb, ec2);
  if (ec1 || ec2 || la != lb) return 0;
  std::string da, db;
  if (!ReadWhole(pa, &da) || !ReadWhole(pb, &db)) return 0;
  return da == db ? 1 : 0;
}

int SCalcul::EndsWithNoCase(CString suffix, CString text) {
  if (suffix.GetLength() > text.GetLength()) return 0;
  return text.Right(suffix.GetLength()).CompareNoCase(suffix) == 0 ? 1 : 0;
}
