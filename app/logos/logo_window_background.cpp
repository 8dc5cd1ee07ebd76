// Button 3580 "Arrière-Plan" of the logo window: the background sheet opened
// on the current logo's definition; at OK the result goes into that logo and
// the following ones, as many as the count chosen, and the group's media file
// is saved; when it cannot be, the user is told and the logos keep theirs.
#include <QDialog>
#include <algorithm>
#include <vector>

#include "app/logos/logo_background_sheet.h"
#include "app/logos/logo_window.h"

namespace pavrino::app {

void CDlgNewLogo::OnBackground() {
  if (!m_pLogo || m_logoCount <= 0 || m_zoomLogo < 1 || m_zoomLogo > m_logoCount) return;
  if (m_backgrounds.size() != static_cast<std::size_t>(m_logoCount))
    m_backgrounds.resize(static_cast<std::size_t>(m_logoCount), Def_BackGround::Default());
  const std::size_t first = static_cast<std::size_t>(m_zoomLogo - 1);
  const Def_BackGround current = m_backgrounds[first];
  const int limit = m_logoCount - m_zoomLogo + 1;

  CBkgSheet sheet(this);
  const int* v = current.v;
  // A logo without background opens on "Aucun".
  sheet.SetBackground(v[0] ? v[1] : kNoBackgroundStyle, static_cast<COLORREF>(v[2]), static_cast<COLORREF>(v[3]),
                      v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], static_cast<COLORREF>(v[13]), v[14],
                      limit);
  if (sheet.exec() != QDialog::Accepted) return;

  Def_BackGround result{};
  COLORREF base = 0, second = 0, wandColor = 0;
  int count = 1;
  int* r = result.v;
  r[0] = sheet.GetBackground(&r[1], &base, &second, &r[4], &r[5], &r[6], &r[7], &r[8], &r[9], &r[10], &r[11], &r[12],
                             &wandColor, &r[14], &count);
  r[2] = static_cast<int>(base);
  r[3] = static_cast<int>(second);
  r[13] = static_cast<int>(wandColor);
  // With no style chosen the stored style code stays what it was.
  if (r[1] == kNoBackgroundStyle) r[1] = v[1];
  count = std::clamp(count, 1, limit);
  const std::vector<Def_BackGround> before = m_backgrounds;
  for (int i = 0; i < count; ++i) m_backgrounds[first + static_cast<std::size_t>(i)] = result;
  // Backgrounds that cannot be saved are not shown as if they were: the
  // logos keep those of the file.
  if (!SaveGroupMedia(GetGroupPath())) m_backgrounds = before;
  InvalidateLogoArea();
}

}  // namespace pavrino::app
