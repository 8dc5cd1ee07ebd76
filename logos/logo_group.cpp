// The group object: its list of logos, keyword index, prices and the
// insertion of a logo into a drawing.
#include "logos/logo_group.h"

#include <algorithm>
#include <numeric>

#include "document/doc.h"
#include "logos/logo_library.h"
#include "raster/picture.h"

// Holds one logo group in memory: an owned list of EPicture pointers and, beside it, vectors of
// prices, references and keyword counts indexed by logo. The keyword strings lie in one flat
// vector in logo order, and a logo's strings are found by adding up the counts before it, so
// counts, strings and logos must stay in step. Adding a logo changes just the logo list; keywords
// and prices are filled in by separate calls.
CLogo::CLogo() = default;

CLogo::~CLogo() { Clear(); }

// The logos are owned here, so their objects are deleted before the pointers go. Group values such
// as m_kind, m_groupPrice and m_path are left as they are.
void CLogo::Clear() {
  for (EPicture* p : m_logos) delete p;
  m_logos.clear();
  m_keywordCounts.clear();
  m_keywords.clear();
  m_prices.clear();
  m_references.clear();
  m_thumbnail.Free();
}

int CLogo::KeyToLogoPosition(int key) { return logos::KeyToLogoPosition(key); }

SElem* CLogo::GetLogoAt(int n) const {
  if (n < 1 || n > GetLogoCount()) return nullptr;
  return m_logos[static_cast<std::size_t>(n - 1)];
}

SElem* CLogo::find(int page, int index) const {
  if (page < 1 || index < 1 || index > logos::LOGOS_PER_PAGE) return nullptr;
  // The product is formed in 64 bits, so a very large page number fails the count test and does
  // not wrap. Page 2, index 3 gives 1 * 4 + 3 = logo 7.
  const long long n = static_cast<long long>(page - 1) * logos::LOGOS_PER_PAGE + index;
  if (n > GetLogoCount()) return nullptr;
  return GetLogoAt(static_cast<int>(n));
}

int CLogo::AppendLogo(EPicture* logo) {
  if (!logo) return -1;
  m_logos.push_back(logo);
  return GetLogoCount() - 1;
}

// Iteration in the MFC POSITION style: pos is already -1 when the last logo is returned, so a loop
// tests pos and not the pointer.
EPicture* CLogo::GetNextLogo(int& pos) const {
  if (pos < 0) throw std::invalid_argument("CLogo::GetNextLogo: no position");
  if (pos >= GetLogoCount()) {
    pos = -1;
    return nullptr;
  }
  EPicture* logo = m_logos[static_cast<std::size_t>(pos)];
  ++pos;
  if (pos >= GetLogoCount()) pos = -1;
  return logo;
}

void CLogo::InsertLogoBefore(int pos, EPicture* logo) {
  if (!logo) return;
  if (pos < 0 || pos >= GetLogoCount())
    m_logos.push_back(logo);
  else
    m_logos.insert(m_logos.begin() + pos, logo);
}

namespace {

// Index of the first keyword of logo (from 0) in the keyword strings,
// clamped to the strings there are.
std::size_t FirstKeywordOf(const std::vector<int>& counts, std::size_t keywordTotal, int logo) {
  // Negative counts add nothing. With counts 2, 0, 3 the third logo (index 2) starts at string 2.
  long long sum = 0;
  for (int i = 0; i < logo && i < static_cast<int>(counts.size()); ++i) sum += std::max(0, counts[static_cast<std::size_t>(i)]);
  return static_cast<std::size_t>(std::min<long long>(sum, static_cast<long long>(keywordTotal)));
}

}  // namespace

int CLogo::DeleteLogos(int n, bool single) {
  const int count = GetLogoCount();
  int first, last;  // from 0, inclusive
  if (single) {
    first = n - 1;
    last = first;
  } else {
    if (n < 1) return 0;
    // With six logos, page 2 covers indexes 4 to 5: the end 4 + 3 = 7 is cut back to the last
    // logo.
    first = (n - 1) * logos::LOGOS_PER_PAGE;
    last = std::min(count - 1, first + logos::LOGOS_PER_PAGE - 1);
  }
  if (first < 0 || first >= count || last < first) return 0;
  // Keywords of the logos going: one run of strings.
  const std::size_t kwFirst = FirstKeywordOf(m_keywordCounts, m_keywords.size(), first);
  // Both ends come from the counts, so the strings have to go before m_keywordCounts is shortened
  // below.
  const std::size_t kwEnd = FirstKeywordOf(m_keywordCounts, m_keywords.size(), last + 1);
  m_keywords.erase(m_keywords.begin() + static_cast<std::ptrdiff_t>(kwFirst),
                   m_keywords.begin() + static_cast<std::ptrdiff_t>(kwEnd));
  // These vectors can be shorter than the logo list, as appending a logo does not extend them; the
  // range is cut to what is there.
  auto eraseRange = [first, last](auto& v) {
    const int size = static_cast<int>(v.size());
    if (first >= size) return;
    v.erase(v.begin() + first, v.begin() + std::min(size, last + 1));
  };
  eraseRange(m_keywordCounts);
  eraseRange(m_prices);
  eraseRange(m_references);
  for (int i = first; i <= last; ++i) delete m_logos[static_cast<std::size_t>(i)];
  m_logos.erase(m_logos.begin() + first, m_logos.begin() + last + 1);
  return 1;
}

bool CLogo::InsertLogoIntoDocument(int page, int index, SDoc* doc) {
  if (!doc) return false;
  SElem* element = find(page, index);
  EPicture* logo = element ? dynamic_cast<EPicture*>(element) : nullptr;
  if (!logo) return false;
  logo->RecalcBounds(1);
  CRect b;
  logo->GetBounds(&b, FALSE);
  const int left = std::min(b.left, b.right);
  const int bottom = std::min(b.top, b.bottom);
  logo->Move(left, bottom, 0, 0);
  logo->Select(TRUE);
  SElem* source = logo;
  // A picture with a single child is unwrapped, so the document gets a clone of the child and not
  // of the picture around it.
  if (logo->GetCount() == 1 && logo->GetAt(0)) source = logo->GetAt(0);
  SElem* copy = source->Clone();
  if (!copy) return false;
  copy->Select(TRUE);
  doc->AddElement(copy, true);
  return true;
}

// Rebuilds both vectors to the length of the logo list; one positive price, of the group or of a
// logo, is enough to set m_priced.
void CLogo::CollectPrices() {
  m_prices.assign(m_logos.size(), 0.0);
  m_references.assign(m_logos.size(), CString());
  bool anyPrice = m_groupPrice > 0.0;
  for (std::size_t i = 0; i < m_logos.size(); ++i) {
    m_prices[i] = m_logos[i]->m_price;
    m_references[i] = m_logos[i]->m_desc2;
    anyPrice = anyPrice || m_prices[i] > 0.0;
  }
  m_priced = anyPrice ? 1 : 0;
}

bool CLogo::HasKeywords(int logo) const { return GetKeywordCount(logo) > 0; }

CString CLogo::GetReference() const { return m_logos.empty() ? CString() : m_logos.front()->m_desc2; }

void CLogo::InsertKeywordCount(int index, int count) {
  if (index < 0 || index >= static_cast<int>(m_keywordCounts.size()))
    m_keywordCounts.push_back(count);
  else
    m_keywordCounts.insert(m_keywordCounts.begin() + index, count);
}

void CLogo::InsertKeywords(int index, const std::vector<CString>& words) {
  const auto at = index < 0 || index >= static_cast<int>(m_keywords.size()) ? m_keywords.end()
                                                                           : m_keywords.begin() + index;
  m_keywords.insert(at, words.begin(), words.end());
}

int CLogo::GetKeywordCount(int logo) const {
  if (logo < 0 || logo >= static_cast<int>(m_keywordCounts.size())) return 0;
  return std::max(0, m_keywordCounts[static_cast<std::size_t>(logo)]);
}

void CLogo::GetLogoKeywords(int logo, std::vector<CString>* out) const {
  if (!out) return;
  out->clear();
  const int n = GetKeywordCount(logo);
  if (n <= 0) return;
  const std::size_t first = FirstKeywordOf(m_keywordCounts, m_keywords.size(), logo);
  const std::size_t end = std::min(m_keywords.size(), first + static_cast<std::size_t>(n));
  out->assign(m_keywords.begin() + static_cast<std::ptrdiff_t>(first),
              m_keywords.begin() + static_cast<std::ptrdiff_t>(end));
}
