#include "logos/logo_media.h"

namespace logos {
Def_BackGround Def_BackGround::Default() { return Def_BackGround{}; }
bool Def_BackGround::operator==(const Def_BackGround&) const { return false; }
CString MediaPathFor(const CString&) { return CString(); }
bool LoadGroupMedia(const CString&, int, GroupMedia*) { return false; }
bool SaveGroupMedia(const CString&, const GroupMedia&) { return false; }
}  // namespace logos
