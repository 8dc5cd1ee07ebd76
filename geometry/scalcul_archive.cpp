/*
 * Reads six bytes from the archive and hands them to DecodeReal48.
 */
#include "geometry/scalcul.h"
#include "platform/archive.h"

double SCalcul::ReadReal48(CArchive& ar) {
  BYTE b[6];
  ar.EnsureRead(b, sizeof b);
  return DecodeReal48(b);
}
