/*
 * Turns four draggable corners into a perspective warp, first on a small copy of the picture and
 * then on the picture itself. SetBitmap resets everything through Init; the mouse handlers then
 * change m_corners, and letting go of a corner rebuilds m_warped, which paintEvent draws. The
 * corners are fractions of the picture's height and width, so the same eight numbers serve the
 * preview and, in accept, the full-size picture given to ApplyWarp. The constructor leaves
 * m_previewRect empty, so SetBitmap has to be called before the dialog is shown.
 */
#include "app/bitmap/bitmap_perspective_dialog.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/progress_dialog.h"
#include "document/doc.h"
#include "document/services.h"
#include "path/path.h"
#include "platform/gfx/qt_surface.h"
#include "platform/imaging/raster_ops.h"
#include "platform/qt_text.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/picture.h"

namespace pavrino::app {

namespace {

constexpr unsigned kStrTitle = 2265001;
constexpr unsigned kStrApply = 2265002;
constexpr unsigned kStrQuit = 2265003;
constexpr unsigned kStrPreview = 2265004;
constexpr unsigned kUndoPerspective = 2764;

// The frame that marks the preview area, and the dialog's size.
constexpr QRect kFrame(22, 8, 236, 186);
constexpr int kWidth = 400, kHeight = 200;

// Keeps only what precedes the first line break: "Perspective\nmore" gives "Perspective", and a
// string without a break comes back whole.
QString Text(unsigned id) {
  QString t = StringIdText(id);
  const int tab = t.indexOf('\n');
  return tab >= 0 ? t.left(tab) : t;
}

// The warp's progress in the program's progress window. The warp asks at
// every pixel; the window takes the events in only now and then.
class WarpProgress : public CProgressSink {
 public:
  explicit WarpProgress(QWidget* parent) : dlg_(kStrTitle) { dlg_.Create(parent); }
  ~WarpProgress() override { dlg_.DestroyWindow(); }
  void SetRange(int lower, int upper) override { dlg_.SetRange(lower, upper); }
  void StepIt() override { dlg_.StepIt(); }
  bool PollCancel() override { return dlg_.PollCancel(); }

 private:
  CProgressDlg dlg_;
};

}  // namespace

CDlgBmpPerspective::CDlgBmpPerspective(SDoc* doc, QWidget* parent) : QDialog(parent), m_doc(doc) {
  setObjectName("CDlgBmpPerspective");
  setWindowTitle(Text(kStrTitle));
  setFixedSize(kWidth, kHeight);
  m_frame = new QFrame(this);
  m_frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  m_frame->setGeometry(kFrame);
  // The frame covers the corner handles, so it lets the mouse through to the dialog's own
  // handlers.
  m_frame->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_apply = new QPushButton(Text(kStrApply), this);
  m_quit = new QPushButton(Text(kStrQuit), this);
  m_previewButton = new QPushButton(Text(kStrPreview), this);
  m_apply->setObjectName("button1");
  m_quit->setObjectName("button2");
  m_previewButton->setObjectName("button3988");
  m_previewButton->setCheckable(true);
  m_previewButton->setChecked(true);
  // A check box that looks like a button: Enter stays with "Appliquer".
  m_previewButton->setAutoDefault(false);
  m_apply->setDefault(true);
  // QRect::right() is 22 + 236 - 1 = 257, so the buttons start at 287 and end at 387, inside the
  // width of 400.
  const int x = kFrame.right() + 30;
  m_apply->setGeometry(x, 20, 100, 28);
  m_quit->setGeometry(x, 56, 100, 28);
  m_previewButton->setGeometry(x, 140, 100, 28);
  connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_quit, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_previewButton, &QPushButton::clicked, this, [this] { OnPreviewClicked(); });
  setMouseTracking(false);
}

CDlgBmpPerspective::~CDlgBmpPerspective() = default;

// The pointer is kept, not owned, and accept writes through it, so the image must outlive the
// dialog. Init runs for a refused image too, which clears what an earlier image left behind.
void CDlgBmpPerspective::SetBitmap(EBitmap* image) {
  m_image = nullptr;
  if (image && image->IsBitmap() && image->IsSelected() && !image->m_erased && image->m_pImage &&
      image->m_pImage->m_bitmap.IsAllocated())
    m_image = image;
  Init();
}

void CDlgBmpPerspective::Init() {
  // Row comes before column in each pair: 0, 1 is the top-right corner, and 1, 0 the bottom-left.
  static const double kIdentity[8] = {0, 0, 0, 1, 1, 1, 1, 0};
  std::copy(std::begin(kIdentity), std::end(kIdentity), m_corners);
  m_dragged = 0;
  m_preview.Free();
  m_warped = QImage();
  // Ten pixels inside the frame on each side: 216 by 166 pixels from (32, 18). Without an image
  // this stays the preview rectangle.
  m_previewRect = kFrame.adjusted(10, 10, -10, -10);
  if (!m_image) return;
  m_preview = m_image->m_pImage->m_bitmap;
  // The rectangle takes the picture's proportions, centred in the area.
  const int W = m_preview.Width(), H = m_preview.Height();
  int L = m_previewRect.left(), T = m_previewRect.top();
  int R = L + m_previewRect.width(), B = T + m_previewRect.height();
  // A 400 x 200 picture gets h = 216 * 200 / 400 = 108; T becomes 18 + (166 - 108) / 2 = 47 and B
  // 155.
  if (W > H) {
    const int h = (R - L) * H / W;
    T = static_cast<int>(std::trunc(T + (B - T - h) / 2.0));
    B = T + h;
  } else {
    // A 300 x 300 picture comes here: w = 166, L = 32 + 25 = 57 and R = 223.
    const int w = (B - T) * W / H;
    L = static_cast<int>(std::trunc(L + (R - L - w) / 2.0));
    R = L + w;
  }
  // A very flat picture can round to nothing: 1000 x 1 gives h = 0. One pixel is kept at least,
  // since MoveDraggedCorner divides by both sides.
  m_previewRect = QRect(L, T, std::max(1, R - L), std::max(1, B - T));
  imaging::Resize(m_preview, m_previewRect.width(), m_previewRect.height(), false);
  RebuildWarpedPreview();
}

// A fraction of 1 lands on the excluded edge, one pixel past the last column or row. With L = 32
// and a width of 216, a column fraction of 0.5 gives x = 140.
QPoint CDlgBmpPerspective::CornerOnScreen(int k) const {
  const double L = m_previewRect.left(), T = m_previewRect.top();
  const double R = L + m_previewRect.width(), B = T + m_previewRect.height();
  return QPoint(static_cast<int>(L + std::trunc((R - L) * m_corners[2 * k + 1])),
                static_cast<int>(T + std::trunc((B - T) * m_corners[2 * k])));
}

// The first test spares the loop for points far from the picture; its margin of 5 leaves room for
// handles that stick out by the radius. Where handles overlap, the lowest corner number wins.
int CDlgBmpPerspective::HitTestCorner(int x, int y) const {
  if (!m_previewRect.adjusted(-5, -5, 5, 5).contains(x, y)) return 0;
  for (int k = 0; k < 4; ++k) {
    const QPoint c = CornerOnScreen(k);
    // Left and top edges inside, right and bottom edges outside.
    if (x >= c.x() - m_radius && x < c.x() + m_radius && y >= c.y() - m_radius && y < c.y() + m_radius) return k + 1;
  }
  return 0;
}

std::vector<BYTE> CDlgBmpPerspective::PackedRows(const RasterImage& image, int* bytesPerRow) {
  // A row ends at the next whole byte with no further padding: 5 pixels at 24 bits take 15 bytes,
  // and 10 pixels at 1 bit take 2.
  const int bpr = static_cast<int>(std::ceil(image.Width() * static_cast<double>(image.BitsPerPixel()) / 8.0));
  if (bytesPerRow) *bytesPerRow = bpr;
  std::vector<BYTE> rows(static_cast<std::size_t>(bpr) * image.Height(), 0xFF);
  for (int i = 0; i < image.Height(); ++i)
    std::memcpy(rows.data() + static_cast<std::size_t>(i) * bpr, image.ScanLine(i), static_cast<std::size_t>(bpr));
  return rows;
}

// Warps m_preview, the unwarped copy, so each rebuild starts from the current corners alone. It
// runs even while the preview is switched off, which keeps m_warped ready for OnPreviewClicked.
void CDlgBmpPerspective::RebuildWarpedPreview() {
  m_warped = QImage();
  if (!m_image || !m_preview.IsAllocated()) return;
  RasterImage work = m_preview;
  int bpr = 0;
  const std::vector<BYTE> source = PackedRows(work, &bpr);
  // Bytes the warp leaves alone stay 0xFF, which is white at 24 bits.
  std::vector<BYTE> dest(source.size(), 0xFF);
  // When the warp refuses the corners or the depth, work keeps the unwarped picture and that is
  // what the preview shows.
  if (EBitmap::WarpPerspective(source.data(), work.BitsPerPixel(), bpr, work.Height(), dest.data(), m_corners,
                               nullptr)) {
    for (int i = 0; i < work.Height(); ++i)
      std::memcpy(work.ScanLine(i), dest.data() + static_cast<std::size_t>(i) * bpr, static_cast<std::size_t>(bpr));
  }
  m_warped = ToQImage(work);
}

void CDlgBmpPerspective::paintEvent(QPaintEvent*) {
  QPainter p(this);
  CDialog3d::PaintFrame(p, rect(), 12, 3);
  p.setPen(Qt::black);
  p.fillRect(m_previewRect, QColor(64, 64, 64));
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the -1.
  p.drawRect(m_previewRect.adjusted(0, 0, -1, -1));
  if (!m_image) return;
  QPolygon quad;
  for (int k = 0; k < 4; ++k) quad << CornerOnScreen(k);
  // The quadrilateral is filled in navy mixed with what lies beneath; the
  // warped picture covers it when the preview is on.
  p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
  p.setPen(Qt::NoPen);
  // The mode computes NOT(source XOR destination) per channel: over the grey (64, 64, 64), navy
  // gives (191, 191, 63).
  p.setBrush(QColor(0, 0, 128));
  p.drawPolygon(quad);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (m_previewOn && !m_warped.isNull()) {
    // The clip must end with this block, or the halves of the handles outside the quadrilateral
    // would be cut off below.
    p.save();
    QPainterPath clip;
    clip.addPolygon(QPolygonF(quad));
    clip.closeSubpath();
    p.setClipPath(clip);
    p.drawImage(m_previewRect, m_warped);
    p.restore();
  }
  // The outline and the handles mix with what lies beneath.
  p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
  // Black in this mode inverts what it covers, so the outline shows on light and dark alike: 255
  // turns to 0, and 64 to 191.
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawPolygon(quad);
  p.setBrush(QColor(128, 0, 0));
  for (const QPoint& c : quad) p.drawEllipse(QRect(c.x() - m_radius, c.y() - m_radius, 2 * m_radius, 2 * m_radius));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::black, 1, Qt::DashLine));
  p.drawRect(m_previewRect.adjusted(0, 0, -1, -1));
}

void CDlgBmpPerspective::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  // Numbered from 1, so that 0 can mean no drag. Pressing another button during a drag ends it.
  m_dragged = e->button() == Qt::LeftButton ? HitTestCorner(p.x(), p.y()) : 0;
  QDialog::mousePressEvent(e);
}

// Needs m_dragged from 1 to 4, as it indexes m_corners with it. The point is held within the
// preview rectangle, far edges included, so the fractions run from 0 to 1: with L = 32 and R =
// 248, x = 140 gives 0.5.
void CDlgBmpPerspective::MoveDraggedCorner(QPoint p) {
  const int L = m_previewRect.left(), T = m_previewRect.top();
  const int R = L + m_previewRect.width(), B = T + m_previewRect.height();
  const int x = std::clamp(p.x(), L, R), y = std::clamp(p.y(), T, B);
  const int k = m_dragged - 1;
  m_corners[2 * k] = static_cast<double>(y - T) / (B - T);
  m_corners[2 * k + 1] = static_cast<double>(x - L) / (R - L);
}

void CDlgBmpPerspective::mouseMoveEvent(QMouseEvent* e) {
  if (m_dragged) {
    // Only the outline and the handles follow the pointer.
    MoveDraggedCorner(e->position().toPoint());
    // The margin of 10 takes in handles that stick out of the rectangle, at the old place and the
    // new.
    update(m_previewRect.adjusted(-10, -10, 10, 10));
  }
  QDialog::mouseMoveEvent(e);
}

void CDlgBmpPerspective::mouseReleaseEvent(QMouseEvent* e) {
  if (m_dragged) {
    MoveDraggedCorner(e->position().toPoint());
    // The warp waits for the release, after the last move has been stored; m_dragged is cleared
    // only afterwards because MoveDraggedCorner reads it.
    RebuildWarpedPreview();
    update(m_previewRect.adjusted(-10, -10, 10, 10));
  }
  m_dragged = 0;
  QDialog::mouseReleaseEvent(e);
}

void CDlgBmpPerspective::OnPreviewClicked() {
  m_previewOn = m_previewButton->isChecked();
  update(m_previewRect.adjusted(-10, -10, 10, 10));
}

bool CDlgBmpPerspective::ApplyWarp(SDoc* doc, EBitmap& image, const double corners[8], CProgressSink* progress) {
  if (!image.m_pImage || !image.m_pImage->m_bitmap.IsAllocated()) return false;
  RasterImage& img = image.m_pImage->m_bitmap;
  const int W = img.Width(), H = img.Height();
  int bpr = 0;
  const std::vector<BYTE> source = PackedRows(img, &bpr);
  // The warp writes to its own buffer, so a refusal or a cancel returns before the image, its
  // region or the undo list is touched.
  std::vector<BYTE> result(source.size(), 0xFF);
  if (!EBitmap::WarpPerspective(source.data(), img.BitsPerPixel(), bpr, H, result.data(), corners, progress))
    return false;

  // The quadrilateral in document units, through the pixel centres.
  std::vector<CPoint> points;
  // Corner 0 comes twice to close the outline, giving five points for the five node kinds below.
  // For a 400 x 200 picture, corner 2 at (1, 1) becomes pixel (400, 200), just past the last one.
  for (int k : {0, 1, 2, 3, 0}) {
    const CPoint pixel(static_cast<int>(std::trunc(W * corners[2 * k + 1])),
                       static_cast<int>(std::trunc(H * corners[2 * k])));
    points.push_back(image.PixelToDoc(pixel));
  }
  auto* outline = new EPath;
  outline->SetGeometry({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine}, points);
  outline->m_closed = 1;
  outline->RecalcBounds(TRUE);

  // Saved once the warp has succeeded but before the region and the pixels change, so the step
  // holds the old state and a cancelled warp leaves none.
  if (doc && g_nbImageUndo > 0) doc->SaveElementForUndo(&image, false, kUndoPerspective, true);

  // The quadrilateral becomes the image's only region outline.
  if (!image.m_hasClipMask || !image.m_pClipMask) {
    if (!image.m_pClipMask) image.m_pClipMask = new EPicture(0);
    image.m_hasClipMask = 1;
  } else {
    image.m_pClipMask->RemoveAll(TRUE);
  }
  image.m_pClipMask->AddElement(outline, nullptr);
  image.m_pClipMask->RecalcBounds(TRUE);

  for (int i = 0; i < H; ++i)
    std::memcpy(img.ScanLine(i), result.data() + static_cast<std::size_t>(i) * bpr, static_cast<std::size_t>(bpr));

  // The picture is cut down to the quadrilateral's box.
  CRect box;
  image.m_pClipMask->GetBounds(&box, 0);
  const CPoint a = image.DocToPixel(CPoint(ElemRight(box), ElemTop(box)));
  const CPoint b = image.DocToPixel(CPoint(ElemLeft(box), ElemBottom(box)));
  // The two axes may run in opposite directions in document and pixel space, so the corners are
  // sorted before they make a rectangle.
  const CRect pixels(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
  RasterImage cropped;
  if (pixels.Width() > 0 && pixels.Height() > 0 && img.CopyRect(cropped, pixels)) {
    img = cropped;
    // The recorded pixel size has to follow the bitmap whenever the crop replaces it.
    image.m_pImage->m_pixelSize = CSize(img.Width(), img.Height());
  }
  image.SetPlacement(box);
  if (doc) doc->SetModified(TRUE);
  return true;
}

void CDlgBmpPerspective::Release() {
  m_preview.Free();
  m_warped = QImage();
}

void CDlgBmpPerspective::accept() {
  if (m_image) {
    // The progress window lives only in this block, so it is gone before the buffers are freed and
    // the dialog closes.
    WarpProgress progress(this);
    ApplyWarp(m_doc, *m_image, m_corners, &progress);
  }
  Release();
  QDialog::accept();
}

// Drops the preview buffers only; the corners never reached the image, so there is nothing to
// undo.
void CDlgBmpPerspective::reject() {
  Release();
  QDialog::reject();
}

}  // namespace pavrino::app
