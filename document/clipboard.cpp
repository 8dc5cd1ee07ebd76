/*
 * Stores clones in call order; a null element still takes an entry, so indexes match the AddCopy
 * calls.
 */
#include "document/clipboard.h"

#include "platform/exceptions.h"

void Clipboard::AddCopy(SElem* element) {
  m_items.push_back(element ? element->Clone() : nullptr);
  m_items.shrink_to_fit();
}

SElem* Clipboard::GetItem(int index) const {
  if (index < 0) AfxThrowInvalidArgException();
  if (index >= static_cast<int>(m_items.size())) return nullptr;
  return m_items[static_cast<std::size_t>(index)];
}

void Clipboard::Clear() {
  // Null entries need no test, since deleting null does nothing.
  for (SElem* item : m_items) delete item;
  m_items.clear();
  m_items.shrink_to_fit();
}
