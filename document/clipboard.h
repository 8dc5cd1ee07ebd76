// Clipboard: the program's internal copy buffer. Copy fills it with clones of
// the selected elements when the system clipboard cannot take them; Paste
// reads them back by index. It owns its items.
#pragma once

#include <vector>

#include "elements/elem.h"

class Clipboard {
 public:
  Clipboard() = default;
  ~Clipboard() { Clear(); }
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

  // Appends the element's clone; an element that makes no copy leaves a null entry.
  void AddCopy(SElem* element);
  // Null past the last item; a negative index raises the invalid-argument error.
  SElem* GetItem(int index) const;
  int GetLastIndex() const { return static_cast<int>(m_items.size()) - 1; }
  void Clear();

 private:
  std::vector<SElem*> m_items;
};
