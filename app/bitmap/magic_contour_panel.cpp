#include "app/bitmap/magic_contour_panel.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <algorithm>

#include "document/doc.h"
#include "path/path.h"
#include "platform/qt_text.h"
#include "platform/strings.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

// Dialog units of the panel's font to pixels.
QRect Dlu(int x, int y, int w, int h)
{
  return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

QString Text(UINT id) { return StringIdText(id); }

}  // namespace

MagicContour::MagicContour(QWidget* parent) : FramedDialog(parent, 8, 3)
{
  setWindowTitle(Text(4034));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);
  setFixedSize(Dlu(0, 0, 124, 134).size());
  const auto label = [this](const QString& text, int x, int y) {
    auto* l = new QLabel(text, this);
    l->move(Dlu(x, y, 0, 0).topLeft());
    l->adjustSize();
    return l;
  };
  const auto slider = [this](int id, int x, int y, int low, int high, int position) {
    auto* s = new QSlider(Qt::Horizontal, this);
    s->setObjectName(QString::number(id));
    s->setGeometry(Dlu(x, y, 100, 15));
    s->setRange(low, high);
    s->setValue(position);
    s->setTickPosition(QSlider::NoTicks);
    connect(s, &QSlider::valueChanged, this, [this, id](int v) { OnHScroll(id, v); });
    return s;
  };
  // The captions over a slider end above it, however high the font's lines.
  const auto over = [](QSlider* s, std::initializer_list<QLabel*> captions) {
    for (QLabel* l : captions) l->move(l->x(), std::min(l->y(), s->y() - l->height()));
  };
  tolerance_ = slider(kTolerance, 12, 31, 5, 75, 30);
  over(tolerance_, {label(Text(4034001), 47, 21), label(QStringLiteral("-"), 19, 24), label(QStringLiteral("+"), 103, 23)});
  smoothing_ = slider(kSmoothing, 12, 57, 1, 45, 1);
  over(smoothing_, {label(Text(4034002), 49, 49), label(QStringLiteral("-"), 18, 48), label(QStringLiteral("+"), 103, 46)});
  offset_ = slider(kOffset, 12, 81, 0, 400, 200);
  label(Text(4034003), 15, 97);
  label(QStringLiteral("0"), 59, 96);
  label(Text(4034004), 82, 97);
  // The button is as wide as its text needs in the panel's font, about the
  // same middle.
  addPath_ = new QPushButton(Text(4832), this);
  addPath_->setObjectName(QString::number(kAddPath));
  const QRect place = Dlu(39, 112, 49, 12);
  const int width = std::max(place.width(), addPath_->sizeHint().width());
  addPath_->setGeometry(place.center().x() + 1 - width / 2, place.y(), width, place.height());
  connect(addPath_, &QPushButton::clicked, this, [this] { OnAddPath(); });
  m_traced = nullptr;
  m_smoothing = 1;
  m_tolerance = 30;
}

MagicContour::~MagicContour()
{
  if (g_pContourCutPanel == this) g_pContourCutPanel = nullptr;
}

QSlider* MagicContour::Slider(int id) const
{
  switch (id) {
  case kTolerance: return tolerance_;
  case kSmoothing: return smoothing_;
  case kOffset: return offset_;
  default: return nullptr;
  }
}

void MagicContour::SetOffsetPosition(int position)
{
  // Placing the slider is no move of the user's.
  const bool blocked = offset_->blockSignals(true);
  offset_->setValue(position);
  offset_->blockSignals(blocked);
}

void MagicContour::SetViewWidget(SViewWidget* widget)
{
  if (widget_) disconnect(widget_, nullptr, this, nullptr);
  widget_ = widget;
  m_view = widget ? &widget->View() : nullptr;
  m_traced = nullptr;
  contour_ = nullptr;
  if (widget) {
    connect(widget, &QObject::destroyed, this, [this] {
      widget_ = nullptr;
      m_view = nullptr;
      m_traced = nullptr;
      contour_ = nullptr;
    });
  }
}

EPath* MagicContour::TracedPath() const
{
  SDoc* doc = m_view ? m_view->GetDocument() : nullptr;
  if (!doc || !m_traced) return nullptr;
  // An outline that undo or a new document took away is no longer ours.
  const auto& list = doc->m_elements;
  if (std::find(list.begin(), list.end(), m_traced) == list.end() || !m_traced->IsPath()) return nullptr;
  return static_cast<EPath*>(m_traced);
}

void MagicContour::OnHScroll(int id, int position)
{
  if (position == m_lastPosition) return;
  switch (id) {
  case kTolerance:
  case kSmoothing:
    if (id == kTolerance)
      m_tolerance = position;
    else
      m_smoothing = position;
    // Traced again at the last pick (none yet: nothing to repeat).
    if (m_view && m_clickFlags) {
      m_view->OnLButtonDown(m_clickFlags, m_clickPoint.x, m_clickPoint.y);
      m_view->OnLButtonUp(0, m_clickPoint.x, m_clickPoint.y);
      Repaint();
    }
    break;
  case kOffset:
    if (m_view && TracedPath()) {
      SDoc* doc = m_view->GetDocument();
      // The contour of the previous move goes (its area is repainted); an
      // element the user added on top since is not ours to erase.
      CRect area;
      SElem* replaced = nullptr;
      if (!doc->m_elements.empty()) {
        SElem* last = doc->m_elements.back();
        if (last == m_traced || last == contour_) {
          last->GetBounds(&area, FALSE);
          area.NormalizeRect();
          doc->DiscardLastElement();
          replaced = last;
        }
      }
      m_traced->m_erased = 1;
      const std::size_t before = doc->m_elements.size();
      doc->PreviewContour(m_view, position - 200, m_traced);
      contour_ = doc->m_elements.size() > before ? doc->m_elements.back() : nullptr;
      // The line shown is the one Undo takes away: it stands in the history
      // where the outline (or the line before it) arrived.
      if (contour_) doc->KeepPreviewInHistory(contour_, replaced);
      if (!area.IsRectEmpty()) doc->InvalidateDocRect(m_view, area.left, area.top, area.right, area.bottom);
      Repaint();
    }
    break;
  default:
    break;
  }
  m_lastPosition = position;
}

void MagicContour::OnAddPath()
{
  if (!m_view) return;
  if (SDoc* doc = m_view->GetDocument()) doc->DeselectAll(m_view);
  Repaint();
}

void MagicContour::Repaint()
{
  if (widget_) widget_->RedrawAll();
}

}  // namespace pavrino::app
