/*
 * Shows the selected images of a drawing one at a time on a black ground. ShowSelectedImages turns
 * each selected bitmap into a PreviewItem and gives it to the dialog, which passes the current one
 * to its viewer; the viewer converts the picture for the screen once, and the canvas paints from
 * that. An item holds a bare pointer to the element's own bitmap, so the elements must stay alive
 * and keep their pictures while the dialog is open.
 */
#include "raster/widgets/image_preview.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "document/doc.h"
#include "path/path.h"
#include "platform/gfx/qt_surface.h"
#include "raster/bitmap.h"
#include "raster/picture.h"

namespace {

// Keeps no picture of its own: each paint asks the owner for the current item, so a repaint is all
// that is needed after the owner changes it.
class PreviewCanvas : public QWidget {
public:
    PreviewCanvas(CWndBitmap& owner, QWidget* parent) : QWidget(parent), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        const PreviewItem* item = m_owner.Current();
        if (!item || !item->image || !item->image->IsAllocated()) return;
        // Outlines are in image pixels but the canvas is in screen pixels. An image 200 wide shown
        // 400 wide gives sx = 2, so an outline point at x = 50 is clipped at 100.
        const double sx = static_cast<double>(item->size.cx) / item->image->Width();
        const double sy = static_cast<double>(item->size.cy) / item->image->Height();
        // The region cuts the picture out: the outlines, closed, with holes
        // where they overlap an odd number of times. Two points or fewer
        // in all cut nothing.
        std::size_t total = 0;
        for (const auto& poly : item->outlines) total += poly.size();
        if (total > 2) {
            QPainterPath clip;
            clip.setFillRule(Qt::OddEvenFill);
            for (const auto& poly : item->outlines) {
                if (poly.empty()) continue;
                QPolygonF q;
                for (const CPoint& c : poly) q << QPointF(c.x * sx, c.y * sy);
                clip.addPolygon(q);
                clip.closeSubpath();
            }
            p.setClipPath(clip);
        }
        // Scrolling repaints a strip at a time: the image is not made over
        // again for each.
        p.drawImage(QRect(0, 0, item->size.cx, item->size.cy), m_owner.ScreenImage());
    }

private:
    CWndBitmap& m_owner;
};

}  // namespace

CWndBitmap::CWndBitmap(QWidget* parent) : QWidget(parent)
{
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignCenter);
    // Around a picture smaller than the window, and outside its region:
    // black.
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->viewport()->setAutoFillBackground(true);
    QPalette black = m_scroll->viewport()->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_scroll->viewport()->setPalette(black);
    m_canvas = new PreviewCanvas(*this, m_scroll);
    // One pixel until the first ShowImage gives the canvas its real size.
    m_canvas->resize(1, 1);
    m_scroll->setWidget(m_canvas);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
}

// An image without pixels leaves the previous picture on show. Otherwise the item and its screen
// copy are replaced together, because the canvas reads both when it paints.
void CWndBitmap::ShowImage(const PreviewItem& item)
{
    if (!item.image || !item.image->IsAllocated()) return;
    m_item = item;
    m_screenImage = ToQImage(*item.image);
    m_has = true;
    m_canvas->resize(std::max<int>(1, item.size.cx), std::max<int>(1, item.size.cy));
    // A new picture starts at its top left corner, not where the last one was scrolled to.
    m_scroll->ensureVisible(0, 0);
    m_canvas->update();
}

CPreviewImage::CPreviewImage(const PreviewItem& first, QWidget* parent) : QDialog(parent)
{
    m_items.push_back(first);
    m_viewer = new CWndBitmap(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_viewer);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) resize(screen->size());
    setWindowState(windowState() | Qt::WindowMaximized);
    // The index starts at 0, which matches the item shown here.
    m_viewer->ShowImage(first);
}

void CPreviewImage::AddImage(const PreviewItem& item) { m_items.push_back(item); }

// Wraps round at the end: with three items, index 2 goes to (2 + 1) % 3 = 0. A single item is left
// alone, so its scroll position is kept.
void CPreviewImage::Next()
{
    if (m_items.size() <= 1) return;
    m_index = (m_index + 1) % static_cast<int>(m_items.size());
    m_viewer->ShowImage(m_items[static_cast<std::size_t>(m_index)]);
}

// Tab arrives here because focusNextPrevChild answers false, which stops Qt from using the key to
// move the focus. Other keys go on to QDialog, which closes on Escape.
void CPreviewImage::keyPressEvent(QKeyEvent* e)
{
    // Tab, with Shift or not, shows the next picture.
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
        Next();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

PreviewItem PreviewItemFor(EBitmap& element)
{
    PreviewItem item;
    const RasterImage& img = element.m_pImage->m_bitmap;
    item.image = &img;
    CRect b;
    element.GetBounds(&b, 0);
    // The element's real size at the image's resolution.
    const int w = static_cast<int>(std::trunc((ElemRight(b) - ElemLeft(b)) / 10000.0 * img.XResolution()));
    // Top minus bottom, since an element's top has the larger value. A height of 20000 at a
    // resolution of 300 gives 20000 / 10000 * 300 = 600 pixels.
    const int h = static_cast<int>(std::trunc((ElemTop(b) - ElemBottom(b)) / 10000.0 * img.YResolution()));
    // Bounds or a resolution that give no positive size fall back to the image's own pixel size.
    item.size = (w > 0 && h > 0) ? CSize(w, h) : CSize(img.Width(), img.Height());
    if (element.m_hasClipMask && element.m_pClipMask) {
        for (int i = 0; i < element.m_pClipMask->GetCount(); ++i) {
            SElem* child = element.m_pClipMask->GetAt(i);
            // Children of the mask that are not paths have no points to take and add no outline.
            if (!child || !child->IsPath()) continue;
            std::vector<CPoint> poly;
            for (const CPoint& p : static_cast<EPath*>(child)->m_points) poly.push_back(element.DocToPixel(p));
            item.outlines.push_back(std::move(poly));
        }
    }
    return item;
}

bool ShowSelectedImages(SDoc& doc, QWidget* parent, const std::function<void(CPreviewImage&)>& runner)
{
    // Made at the first matching image, so no window is built when nothing is selected. The
    // pointer destroys the dialog on return, even though it may have a Qt parent.
    std::unique_ptr<CPreviewImage> dlg;
    // The topmost image (last in the list) comes first.
    for (auto it = doc.m_elements.rbegin(); it != doc.m_elements.rend(); ++it) {
        SElem* e = *it;
        if (!e->IsBitmap() || e->m_erased || !e->IsSelected()) continue;
        const PreviewItem item = PreviewItemFor(*static_cast<EBitmap*>(e));
        if (!dlg)
            dlg = std::make_unique<CPreviewImage>(item, parent);
        else
            dlg->AddImage(item);
    }
    if (!dlg) return false;
    if (runner)
        runner(*dlg);
    else
        dlg->exec();
    return true;
}
