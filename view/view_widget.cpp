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

#include "platform/gfx/qt_surface.h"
#include "tools/tool.h"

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
  if (m_keepSettings) m_view->LoadDisplayFlags();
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

void SViewWidget::Repaint(bool mayStop) {
  if (m_repainting || m_dirty.isEmpty() || m_buffer.isNull()) return;
  m_surface.SetPendingWork(nullptr);
  m_repainting = true;
  ++m_repaintCount;
  QRegion region = m_dirty;
  m_dirty = QRegion();
  const QRect box = region.boundingRect();
  const double boxPixels = static_cast<double>(box.width()) * box.height();
  const double expectedMs = m_nsPerPixel * boxPixels / 1e6;
  QElapsedTimer clock;
  clock.start();
  if (!mayStop || m_repaintSlice < 0 || m_nsPerPixel <= 0.0 || expectedMs <= m_repaintSlice) {
    RepaintRegion(region);
    update(region);
    region = QRegion();
  } else {
    // In strips of whole bands of rows, each expected to take about the
    // slice; the rest is left for the next idle moment once the time is up.
    const double rowMs = m_nsPerPixel * box.width() / 1e6;
    int rows = rowMs > 0.0 ? static_cast<int>(m_repaintSlice / rowMs) : box.height();
    rows = std::max(32, (rows + 31) / 32 * 32);
    for (int y = box.top(); !region.isEmpty();) {
      const QRegion strip = region & QRect(box.left(), y, box.width(), rows);
      region -= strip;
      y += rows;
      if (strip.isEmpty()) continue;
      RepaintRegion(strip);
      update(strip);
      if (clock.elapsed() >= m_repaintSlice) break;
    }
  }
  // What a repaint of a good part of the window costs per pixel decides
  // whether the next one is drawn in strips.
  if (boxPixels * 4 >= static_cast<double>(m_buffer.width()) * m_buffer.height() && region.isEmpty()) {
    const double ns = static_cast<double>(clock.nsecsElapsed()) / std::max(1.0, boxPixels);
    m_nsPerPixel = m_nsPerPixel > 0.0 ? (m_nsPerPixel + ns) / 2.0 : ns;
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
  QRegion strips;
  if (dx > 0) strips |= QRect(0, 0, dx, h);
  if (dx < 0) strips |= QRect(w + dx, 0, -dx, h);
  if (dy > 0) strips |= QRect(0, 0, w, dy);
  if (dy < 0) strips |= QRect(0, h + dy, w, -dy);
  m_dirty = moved | strips;
  FlushRepaints();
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

void SViewWidget::contextMenuEvent(QContextMenuEvent* e) {
  const QPoint p = e->pos();
  m_view->OnContextMenu(CPoint(p.x(), p.y()));
}

void SViewWidget::OpenGuideDialog() {
  if (m_hooks.openGuideDialog) m_hooks.openGuideDialog();
}

void SViewWidget::paintEvent(QPaintEvent* event) {
  // A repaint stopped for input shows what it has drawn so far.
  if (!m_resumeQueued) FlushRepaints();
  m_painted = true;
  QPainter p(this);
  for (const QRect& r : event->region()) p.drawImage(r, m_buffer, r);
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
  if (e->button() == Qt::LeftButton)
    m_view->OnLButtonDblClk(MouseFlagsOf(e->buttons(), e->modifiers()), p.x(), p.y());
}

void SViewWidget::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  m_view->OnMouseMove(MouseFlagsOf(e->buttons(), e->modifiers()), p.x(), p.y());
  if (!(e->buttons() & Qt::LeftButton)) m_view->OnSetCursor(CPoint(p.x(), p.y()));
}

void SViewWidget::wheelEvent(QWheelEvent* e) {
  m_view->OnMouseWheel(MouseFlagsOf(e->buttons(), e->modifiers()), e->angleDelta().y());
}

void SViewWidget::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Undo)) {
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
  if (vk) m_view->OnKeyDown(vk, static_cast<UINT>(e->count()), 0);
  const QString text = e->text();
  if (!text.isEmpty() && !(e->modifiers() & Qt::ControlModifier)) {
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
