#include "view/view_widget.h"

#include <QInputMethodEvent>

#include "view/text_input.h"

#include <QBitmap>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gfx/qt_surface.h"
#include "tools/tool.h"
#include "view/color_profile.h"

namespace {

// The program's own cursors, drawn here: an arrow with a small square for the
// selection tool, an arrow with a node for point editing, a curved arrow for
// the rotation handle and a magnifier for the zoom tool.
QCursor MakeCursor(ViewCursor kind) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QPolygon arrow({QPoint(0, 0), QPoint(0, 16), QPoint(4, 12), QPoint(7, 18), QPoint(9, 17), QPoint(6, 11),
                        QPoint(11, 11)});
  auto drawArrow = [&]() {
    p.setPen(Qt::white);
    p.setBrush(Qt::black);
    p.drawPolygon(arrow);
  };
  int hx = 0, hy = 0;
  switch (kind) {
    case ViewCursor::Select:
      drawArrow();
      p.setPen(Qt::black);
      p.setBrush(Qt::white);
      p.drawRect(12, 14, 6, 6);
      break;
    case ViewCursor::PointEdit:
      drawArrow();
      p.setPen(Qt::black);
      p.setBrush(Qt::black);
      p.drawRect(13, 15, 4, 4);
      p.drawLine(8, 22, 22, 12);
      break;
    case ViewCursor::Rotate:
      hx = hy = 15;
      p.setPen(QPen(Qt::black, 2));
      p.drawArc(6, 6, 18, 18, 30 * 16, 270 * 16);
      p.drawLine(23, 8, 26, 14);
      p.drawLine(23, 8, 18, 11);
      break;
    case ViewCursor::Zoom:
      hx = hy = 10;
      p.setPen(QPen(Qt::black, 2));
      p.setBrush(Qt::white);
      p.drawEllipse(3, 3, 14, 14);
      p.drawLine(15, 15, 24, 24);
      p.drawLine(7, 10, 13, 10);
      p.drawLine(10, 7, 10, 13);
      break;
    default:
      break;
  }
  p.end();
  return QCursor(pm, hx, hy);
}

}  // namespace

UINT MouseFlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  UINT f = 0;
  if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
  if (buttons & Qt::RightButton) f |= MK_RBUTTON;
  if (modifiers & Qt::ShiftModifier) f |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) f |= MK_CONTROL;
  return f;
}

UINT VirtualKeyOf(int key) {
  switch (key) {
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_F10: return VK_F10;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    default:
      if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
      if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>('0' + (key - Qt::Key_0));
      return 0;
  }
}

SViewWidget::SViewWidget(SDoc* doc, QWidget* parent, bool keepSettings)
    : QWidget(parent), m_keepSettings(keepSettings) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, true);
  m_view = std::make_unique<SView>(doc, this);
  if (m_keepSettings) {
    m_view->LoadDisplayFlags();
    ReadColorProfileSwitch();
  }
  // Every drawing call reports what it touched; the rectangles of one event
  // are merged and handed to the toolkit once, when the event is over.
  m_surface.SetInvalidateHandler([this](const CRect& r) {
    m_pendingUpdate |= QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (m_updateQueued) return;
    m_updateQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          m_updateQueued = false;
          const QRect pending = m_pendingUpdate;
          m_pendingUpdate = QRect();
          if (!pending.isEmpty()) update(pending);
        },
        Qt::QueuedConnection);
  });
}

SViewWidget::~SViewWidget() {
  if (m_keepSettings) m_view->SaveDisplayFlags();
  m_surface.SetPendingWork(nullptr);
  m_surface.SetInvalidateHandler(nullptr);
  SetSurfaceImage(m_surface, nullptr);
  if (GetActiveView() == m_view.get()) SetActiveView(nullptr);
}

std::unique_ptr<CDC> SViewWidget::CreateClientDC() {
  if (m_buffer.isNull()) return nullptr;
  return std::make_unique<CClientDC>(&m_surface);
}

void SViewWidget::RepaintBuffer(const CRect& rect) {
  if (m_buffer.isNull()) return;
  CRect r = rect;
  r.NormalizeRect();
  CClientDC dc(&m_surface);
  dc.IntersectClipRect(r.left, r.top, r.right, r.bottom);
  dc.FillSolidRect(&r, GetViewSettings().background);
  m_view->OnDraw(&dc);
  if (m_overlay) m_overlay(&dc);
}

const QImage& SViewWidget::BackBuffer() {
  FlushRepaints();
  return m_buffer;
}

void SViewWidget::RedrawAll() {
  AddDirty(m_buffer.rect());
  FlushRepaints();
}

void SViewWidget::AddDirty(const QRect& r) {
  const QRect area = r & m_buffer.rect();
  if (area.isEmpty()) return;
  m_dirty |= area;
  if (m_repainting) return;  // taken up when the repaint under way is over
  QueueRepaint();
}

void SViewWidget::QueueRepaint() {
  // Before anything draws on the buffer or reads it (XOR feedback lands on
  // the new picture), and at the latest once the event is over.
  m_surface.SetPendingWork([this] { FlushRepaints(); });
  if (m_flushQueued) return;
  m_flushQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_flushQueued = false;
        Repaint(true);
      },
      Qt::QueuedConnection);
}

void SViewWidget::FlushRepaints() { Repaint(false); }

void SViewWidget::RepaintRegion(const QRegion& region) {
  // Everything invalidated since the last repaint in one pass: the box of
  // the areas, unless they lie far apart (then each on its own).
  const QRect box = region.boundingRect();
  long long area = 0;
  for (const QRect& r : region) area += static_cast<long long>(r.width()) * r.height();
  const long long boxArea = static_cast<long long>(box.width()) * box.height();
  if (region.rectCount() == 1 || region.rectCount() > 8 || boxArea <= 2 * area) {
    RepaintBuffer(CRect(box.left(), box.top(), box.right() + 1, box.bottom() + 1));
  } else {
    for (const QRect& r : region) RepaintBuffer(CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
  }
}

bool SViewWidget::MappingChanged() const {
  double m[6];
  m_view->DocToDevAffine(m);
  return !m_paintedMappingKnown || m[0] != m_paintedMapping[0] || m[3] != m_paintedMapping[1] ||
         m[4] != m_paintedMapping[2] || m[5] != m_paintedMapping[3];
}

void SViewWidget::ShowOldPictureAtNewMapping() {
  double m[6];
  m_view->DocToDevAffine(m);
  if (!m_paintedMappingKnown || m[0] == 0.0 || m[3] == 0.0 || m[1] != 0.0 || m[2] != 0.0) return;
  // A pixel's centre in the new mapping, taken back to the document and
  // forward to the old mapping, names the old pixel shown there.
  const double kx = m_paintedMapping[0] / m[0], ky = m_paintedMapping[1] / m[3];
  const double bx = m_paintedMapping[2] - m[4] * kx, by = m_paintedMapping[3] - m[5] * ky;
  const int w = m_buffer.width(), h = m_buffer.height();
  std::vector<int> column(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x) {
    const double from = std::floor((x + 0.5) * kx + bx);
    column[static_cast<std::size_t>(x)] = from >= 0.0 && from < w ? static_cast<int>(from) : -1;
  }
  const QImage old = m_buffer.copy();
  const COLORREF bg = GetViewSettings().background;
  const QRgb background = qRgb(GetRValue(bg), GetGValue(bg), GetBValue(bg));
  for (int y = 0; y < h; ++y) {
    auto* out = reinterpret_cast<QRgb*>(m_buffer.scanLine(y));
    const double from = std::floor((y + 0.5) * ky + by);
    if (!(from >= 0.0 && from < h)) {
      std::fill(out, out + w, background);
      continue;
    }
    const auto* in = reinterpret_cast<const QRgb*>(old.constScanLine(static_cast<int>(from)));
    for (int x = 0; x < w; ++x) {
      const int c = column[static_cast<std::size_t>(x)];
      out[x] = c >= 0 ? in[c] : background;
    }
  }
}

void SViewWidget::Repaint(bool mayStop) {
  if (m_repainting || m_dirty.isEmpty() || m_buffer.isNull()) return;
  // What changed the picture may have changed the selection's bounds: the
  // tracker and the read-outs follow, their areas joining this repaint.
  m_view->FollowSelection();
  m_surface.SetPendingWork(nullptr);
  m_repainting = true;
  ++m_repaintCount;
  QRegion region = m_dirty;
  m_dirty = QRegion();
  const QRect box = region.boundingRect();
  const double boxPixels = static_cast<double>(box.width()) * box.height();
  // A new mapping traces every path afresh, which takes longer than a
  // repaint at the mapping drawn last.
  const bool fresh = MappingChanged();
  double nsPerPixel = m_nsPerPixel;
  if (fresh && m_nsPerPixel > 0.0) nsPerPixel = m_nsPerPixelFresh > 0.0 ? m_nsPerPixelFresh : 10.0 * m_nsPerPixel;
  // A repaint going on after a stop goes on at the pace of its last strip.
  const bool resuming = m_resumeNsPerPixel > 0.0;
  if (resuming) nsPerPixel = m_resumeNsPerPixel;
  m_resumeNsPerPixel = 0.0;
  const double expectedMs = nsPerPixel * boxPixels / 1e6;
  QElapsedTimer clock;
  clock.start();
  if (!mayStop || m_repaintSlice < 0 || nsPerPixel <= 0.0 || expectedMs <= m_repaintSlice) {
    RepaintRegion(region);
    update(region);
    region = QRegion();
  } else {
    // The old picture, scaled to the new mapping, shows until the strips
    // cover it.
    if (fresh && region == QRegion(m_buffer.rect())) ShowOldPictureAtNewMapping();
    // In strips of whole bands of rows, each expected to take what is left
    // of the slice (and at least one band); the rest is left for the next
    // idle moment once the time is up. Each strip's time tells the next.
    // Where paths are still to be traced, the pace of a strip says little
    // about the next one: there each strip is at most twice the one before.
    int lastRows = fresh || resuming ? 32 : box.height();
    for (int y = box.top(); !region.isEmpty();) {
      const double rowMs = nsPerPixel * box.width() / 1e6;
      const double left = std::max(0.0, m_repaintSlice - static_cast<double>(clock.elapsed()));
      int rows = rowMs > 0.0 ? static_cast<int>(std::min(left / rowMs, 1e6)) : box.height();
      rows = std::min(std::max(32, rows / 32 * 32), std::max(32, 2 * lastRows));
      lastRows = rows;
      const QRegion strip = region & QRect(box.left(), y, box.width(), rows);
      region -= strip;
      y += rows;
      if (strip.isEmpty()) continue;
      const qint64 before = clock.nsecsElapsed();
      RepaintRegion(strip);
      update(strip);
      long long stripPixels = 0;
      for (const QRect& r : strip) stripPixels += static_cast<long long>(r.width()) * r.height();
      const double ns = static_cast<double>(clock.nsecsElapsed() - before) / std::max(1.0, double(stripPixels));
      // Only a band of rows with enough in it to weigh.
      if (stripPixels >= 32LL * box.width()) nsPerPixel = ns;
      if (fresh && y - rows == box.top()) m_nsPerPixelFresh = m_nsPerPixelFresh > 0.0 ? (m_nsPerPixelFresh + ns) / 2.0 : ns;
      if (clock.elapsed() >= m_repaintSlice) {
        m_resumeNsPerPixel = nsPerPixel;
        break;
      }
    }
  }
  double painted[6];
  m_view->DocToDevAffine(painted);
  m_paintedMapping[0] = painted[0];
  m_paintedMapping[1] = painted[3];
  m_paintedMapping[2] = painted[4];
  m_paintedMapping[3] = painted[5];
  m_paintedMappingKnown = true;
  // What a repaint of a good part of the window at the mapping drawn last
  // costs per pixel decides whether the next one is drawn in strips.
  if (boxPixels * 4 >= static_cast<double>(m_buffer.width()) * m_buffer.height() && region.isEmpty()) {
    const double ns = static_cast<double>(clock.nsecsElapsed()) / std::max(1.0, boxPixels);
    double& kept = fresh ? m_nsPerPixelFresh : m_nsPerPixel;
    kept = kept > 0.0 ? (kept + ns) / 2.0 : ns;
    if (m_nsPerPixel <= 0.0) m_nsPerPixel = ns;
  }
  m_repainting = false;
  // Invalidated while it was drawn, and what was left for later.
  const QRegion again = m_dirty | region;
  m_dirty = QRegion();
  for (const QRect& r : again) m_dirty |= r & m_buffer.rect();
  if (m_dirty.isEmpty()) return;
  if (region.isEmpty()) {
    QueueRepaint();
    return;
  }
  // Stopped: input waiting is handled first.
  m_surface.SetPendingWork([this] { FlushRepaints(); });
  if (m_resumeQueued) return;
  m_resumeQueued = true;
  QTimer::singleShot(0, this, [this] {
    m_resumeQueued = false;
    Repaint(true);
  });
}

void SViewWidget::Invalidate(const CRect* rect, BOOL /*erase*/) {
  // The areas invalidated while a command runs are drawn once, together;
  // anything drawing on the buffer or reading it first brings it up to date,
  // so XOR feedback drawn after a change lands on the new picture.
  if (m_buffer.isNull()) return;
  CRect r = rect ? *rect : CRect(0, 0, m_buffer.width(), m_buffer.height());
  r.NormalizeRect();
  AddDirty(QRect(r.left, r.top, r.Width(), r.Height()));
}

bool SViewWidget::ScrollContent(int dx, int dy) {
  const int w = m_buffer.width(), h = m_buffer.height();
  if (m_buffer.isNull() || std::abs(dx) >= w || std::abs(dy) >= h) return false;
  // Areas still to draw move with the pixels (the view's new mapping draws
  // them), together with the strips the move uncovers: one repaint.
  const QRegion moved = m_dirty.translated(dx, dy) & m_buffer.rect();
  m_dirty = QRegion();
  m_surface.SetPendingWork(nullptr);
  m_surface.Scroll(dx, dy);
  m_paintedMapping[2] += dx;
  m_paintedMapping[3] += dy;
  QRegion strips;
  if (dx > 0) strips |= QRect(0, 0, dx, h);
  if (dx < 0) strips |= QRect(w + dx, 0, -dx, h);
  if (dy > 0) strips |= QRect(0, 0, w, dy);
  if (dy < 0) strips |= QRect(0, h + dy, w, -dy);
  m_dirty = moved | strips;
  // Drawn before the pixels are next used or once the event is over, as
  // any invalidated area: what made the view scroll may not be done with
  // the drawing (a letter typed scrolls the caret into sight before its
  // bounds take the letter in, and drawn now the uncovered strip would
  // leave the letter out).
  if (!m_dirty.isEmpty()) QueueRepaint();
  update();
  return true;
}

void SViewWidget::SetCursor(ViewCursor cursor) {
  m_cursor = cursor;
  switch (cursor) {
    case ViewCursor::Arrow: setCursor(Qt::ArrowCursor); break;
    case ViewCursor::Cross: setCursor(Qt::CrossCursor); break;
    case ViewCursor::IBeam: setCursor(Qt::IBeamCursor); break;
    case ViewCursor::SizeWE: setCursor(Qt::SizeHorCursor); break;
    case ViewCursor::SizeNS: setCursor(Qt::SizeVerCursor); break;
    case ViewCursor::SizeAll: setCursor(Qt::SizeAllCursor); break;
    case ViewCursor::SizeNWSE: setCursor(Qt::SizeFDiagCursor); break;
    case ViewCursor::SizeNESW: setCursor(Qt::SizeBDiagCursor); break;
    default: setCursor(MakeCursor(cursor)); break;
  }
}

void SViewWidget::SetCoordinatesText(const CString& text) {
  m_coords = QString::fromUtf8(text.ToUtf8().c_str());
  if (m_hooks.coordinatesText) m_hooks.coordinatesText(m_coords);
}

void SViewWidget::SetStatusPaneText(const CString& text) {
  m_size = QString::fromUtf8(text.ToUtf8().c_str());
  if (m_hooks.sizeText) m_hooks.sizeText(m_size);
}

void SViewWidget::HitTestGuides(int x, int y, double sx, double sy, int* vertical, int* horizontal) {
  *vertical = *horizontal = -1;
  if (!m_hooks.hitTestGuides) return;
  const auto hit = m_hooks.hitTestGuides(x, y, sx, sy);
  *vertical = hit.first;
  *horizontal = hit.second;
}

void SViewWidget::SetGuidePositions(int vertical, int horizontal, int x, int y) {
  if (m_hooks.setGuidePositions) m_hooks.setGuidePositions(vertical, horizontal, x, y);
}

void SViewWidget::GetGuidePositions(int i, int j, int* x, int* y) {
  *x = *y = -1;
  if (!m_hooks.guides) return;
  int vi = 0, hi = 0;
  for (const ViewGuide& g : m_hooks.guides()) {
    if (g.vertical) {
      if (vi++ == i) *x = g.position;
    } else if (hi++ == j) {
      *y = g.position;
    }
  }
}

void SViewWidget::DrawGuide(CDC* dc, const ViewGuide& g) {
  CPen pen(PS_DOT, 1, g.colour);
  CPen* old = dc->SelectObject(&pen);
  const CPoint d = m_view->DocToDev(g.position, g.position);
  if (g.vertical) {
    dc->MoveTo(d.x, 0);
    dc->LineTo(d.x, m_buffer.height());
  } else {
    dc->MoveTo(0, d.y);
    dc->LineTo(m_buffer.width(), d.y);
  }
  dc->SelectObject(old);
}

void SViewWidget::DrawGuides(CDC* dc) {
  if (!dc || !m_hooks.guides) return;
  for (const ViewGuide& g : m_hooks.guides()) DrawGuide(dc, g);
}

void SViewWidget::DrawDraggedGuides(int vertical, int horizontal, CDC* dc, int rop) {
  if (!dc || !m_hooks.guides) return;
  const int old = dc->SetROP2(rop);
  const std::vector<ViewGuide> all = m_hooks.guides();
  int v = -1, h = -1;
  for (const ViewGuide& g : all) {
    const int index = g.vertical ? ++v : ++h;
    if ((g.vertical && index == vertical) || (!g.vertical && index == horizontal)) DrawGuide(dc, g);
  }
  dc->SetROP2(old);
}

void SViewWidget::SnapRectToGuides(CRect* rect) {
  if (rect && m_hooks.snapRectToGuides) m_hooks.snapRectToGuides(*rect);
}

void SViewWidget::AttachView() {
  if (m_hooks.attachView) m_hooks.attachView();
}

void SViewWidget::ScrollGeometryChanged() {
  if (m_hooks.attachView) m_hooks.attachView();
}

void SViewWidget::TrackRulerMarkers(CPoint client) {
  if (m_hooks.trackRulerMarkers) m_hooks.trackRulerMarkers(QPoint(client.x, client.y));
}

void SViewWidget::OpenPageSettings() {
  if (m_hooks.openPageSettings) m_hooks.openPageSettings();
}

void SViewWidget::ShowContextMenu(int menuId, CPoint client) {
  if (m_hooks.showContextMenu) m_hooks.showContextMenu(menuId, mapToGlobal(QPoint(client.x, client.y)));
}

void SViewWidget::CurrentToolChanged(int id) {
  if (m_hooks.toolChanged) m_hooks.toolChanged(id);
}

void SViewWidget::contextMenuEvent(QContextMenuEvent* e) {
  const QPoint p = e->pos();
  m_view->OnContextMenu(CPoint(p.x(), p.y()));
}

void SViewWidget::OpenGuideDialog() {
  if (m_hooks.openGuideDialog) m_hooks.openGuideDialog();
}

void SViewWidget::paintEvent(QPaintEvent* event) {
  // A repaint stopped for input shows what it has drawn so far; one at a
  // new mapping not yet begun draws its first strips over the old picture
  // scaled.
  if (!m_resumeQueued) Repaint(MappingChanged());
  m_painted = true;
  QPainter p(this);
  // The buffer keeps the drawing's own colours (tools draw on it); what
  // reaches the screen goes through the document's colour matching.
  const DeviceColorMatch match = ScreenColorMatch(*m_view);
  for (const QRect& r : event->region()) {
    if (match.on) {
      QImage shown = m_buffer.copy(r);
      if (MatchDevicePixels(match, shown.bits(), shown.width(), shown.height(), static_cast<int>(shown.bytesPerLine()))) {
        p.drawImage(r.topLeft(), shown);
        continue;
      }
    }
    p.drawImage(r, m_buffer, r);
  }
}

void SViewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSize s = size();
  if (s.width() <= 0 || s.height() <= 0) return;
  // What was still to draw belongs to the old buffer.
  m_dirty = QRegion();
  m_surface.SetPendingWork(nullptr);
  m_buffer = QImage(s, QImage::Format_RGB32);
  m_buffer.fill(Qt::white);
  m_paintedMappingKnown = false;
  SetSurfaceImage(m_surface, &m_buffer);
  m_view->SetClientSize(s.width(), s.height());
  // The window takes several sizes while its frame is laid out; the page is
  // fitted to each of them until the window is first shown.
  if (!m_painted) m_view->m_initialLayout = 1;
  m_view->OnSize(s.width(), s.height());
  RedrawAll();
}

void SViewWidget::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  m_lastPointer = p;
  const UINT f = MouseFlagsOf(e->buttons(), e->modifiers());
  if (e->button() == Qt::LeftButton)
    m_view->OnLButtonDown(f, p.x(), p.y());
  else if (e->button() == Qt::RightButton)
    m_view->OnRButtonDown(f, p.x(), p.y());
  m_view->OnSetCursor(CPoint(p.x(), p.y()));
}

void SViewWidget::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  const UINT f = MouseFlagsOf(e->buttons(), e->modifiers());
  if (e->button() == Qt::LeftButton) {
    // A release away from the last place the pointer was reported (a quick
    // hand, or moves the system merged) comes after a move there, the
    // button still held, as the tools expect it: the gesture's feedback and
    // its result end where the button was let go, not at the last move.
    if (p != m_lastPointer) {
      m_lastPointer = p;
      m_view->OnMouseMove(f | MK_LBUTTON, p.x(), p.y());
    }
    const bool guide = m_view->m_draggedV >= 0 || m_view->m_draggedH >= 0;
    m_view->OnLButtonUp(f, p.x(), p.y());
    if (!guide && m_hooks.leftButtonReleased) m_hooks.leftButtonReleased(p);
  } else if (e->button() == Qt::RightButton) {
    m_view->OnRButtonUp(f, p.x(), p.y());
  }
  m_view->OnSetCursor(CPoint(p.x(), p.y()));
}

void SViewWidget::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  if (m_hooks.focusGained) m_hooks.focusGained();
}

void SViewWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  m_lastPointer = p;
  if (e->button() == Qt::LeftButton)
    m_view->OnLButtonDblClk(MouseFlagsOf(e->buttons(), e->modifiers()), p.x(), p.y());
}

void SViewWidget::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  m_lastPointer = p;
  m_view->OnMouseMove(MouseFlagsOf(e->buttons(), e->modifiers()), p.x(), p.y());
  if (!(e->buttons() & Qt::LeftButton)) m_view->OnSetCursor(CPoint(p.x(), p.y()));
}

void SViewWidget::wheelEvent(QWheelEvent* e) {
  m_view->OnMouseWheel(MouseFlagsOf(e->buttons(), e->modifiers()), e->angleDelta().y());
}

void SViewWidget::keyPressEvent(QKeyEvent* e) {
  // The system's Undo and Redo keys that come this far (a greyed entry's
  // key, or one the menus do not show): the frame runs its Edit menu's
  // command, or nothing while it is greyed. A view without a frame undoes
  // by itself.
  const bool undo = e->matches(QKeySequence::Undo), redo = e->matches(QKeySequence::Redo);
  if (undo || redo) {
    if (m_hooks.historyKey)
      m_hooks.historyKey(redo);
    else if (undo)
      m_view->OnEditUndo();
    return;
  }
  const UINT vk = VirtualKeyOf(e->key());
  if (vk == VK_F10 && (e->modifiers() & Qt::ShiftModifier)) {
    m_view->OnContextMenu(CPoint(5, 5));
    return;
  }
  g_ctrlDown = (e->modifiers() & Qt::ControlModifier) != 0;  // the tools read the event's state
  g_shiftDown = (e->modifiers() & Qt::ShiftModifier) != 0;
  g_altDown = (e->modifiers() & Qt::AltModifier) != 0;
  if (vk) m_view->OnKeyDown(vk, static_cast<UINT>(e->count()), 0);
  // The Delete key deletes: the DEL code the keyboard gives it is no
  // character the tools are sent.
  const QString text = e->key() == Qt::Key_Delete ? QString() : e->text();
  // A key held with Ctrl or Alt is a command's key, typed into nothing. The
  // characters some keyboards give with AltGr come as the character alone
  // or with the group switch, and are typed.
  const Qt::KeyboardModifiers mods = e->modifiers();
  const bool command = (mods & Qt::ControlModifier) ||
                       ((mods & Qt::AltModifier) && !(mods & Qt::GroupSwitchModifier));
  if (!text.isEmpty() && !command) {
    for (char c : ToWindows1252(text)) m_view->OnChar(static_cast<unsigned char>(c), 1, 0);
  }
}

void SViewWidget::inputMethodEvent(QInputMethodEvent* e) {
  // A composed character arrives as a commit, not as a key.
  const QString text = e->commitString();
  for (char c : ToWindows1252(text)) m_view->OnChar(static_cast<unsigned char>(c), 1, 0);
  e->accept();
}

QVariant SViewWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImEnabled) return true;
  return QWidget::inputMethodQuery(query);
}

void SViewWidget::keyReleaseEvent(QKeyEvent* e) {
  const UINT vk = VirtualKeyOf(e->key());
  if (vk) m_view->OnKeyUp(vk, 1, 0);
}
