// One item of the logo purchase list, shared by the logo window and the
// keyword search window (which receives the list, edits it and gives it back).
#pragma once

#include "platform/cstring.h"

struct SAchatLogo {
  int m_logo = 0;              // logo number in its group, from 1
  CString m_groupPath;         // full path of the group file
  double m_logoPrice = 0.0;    // price of this logo
  double m_groupPrice = 0.0;   // price of the whole group
  bool m_wholeGroup = false;   // the whole group is bought
  bool m_listed = false;       // false when the item was filled by a click in the window
  CString m_reference;         // reference code of the group (its first logo's)
  CString m_note;              // empty when the item was filled by a click in the window
};
