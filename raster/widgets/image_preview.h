#pragma once
// The full-screen image preview: every selected image at its real size (the
// element's size at the image's resolution), one at a time, on black,
// centred when smaller than the window and scrolled when larger, cut out
// along its region's outlines; Tab shows the next one, Escape closes.

#include <QDialog>
#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/gfx/raster_image.h"

class QScrollArea;
class SDoc;
class EBitmap;

// One image of the preview.
struct PreviewItem {
    const RasterImage* image = nullptr;  // not owned
    CSize size;                          // pixels on screen
    // The mask outlines in the image's pixels (one polygon each).
    std::vector<std::vector<CPoint>> outlines;
};

// Paints one image at its real size, with scroll bars when it is larger
// than the window, clipped to the inside of its outlines.
class CWndBitmap : public QWidget {
public:
    explicit CWndBitmap(QWidget* parent);
    // Ignored for an image that holds no pixels.
    void ShowImage(const PreviewItem& item);
    const PreviewItem* Current() const { return m_has ? &m_item : nullptr; }
    QScrollArea* Scroller() const { return m_scroll; }
    QWidget* Canvas() const { return m_canvas; }
    // The current image as the screen takes it, made once when it is shown.
    const QImage& ScreenImage() const { return m_screenImage; }

private:
    QScrollArea* m_scroll;
    QWidget* m_canvas;
    PreviewItem m_item;
    QImage m_screenImage;
    bool m_has = false;
};

class CPreviewImage : public QDialog {
public:
    CPreviewImage(const PreviewItem& first, QWidget* parent);
    void AddImage(const PreviewItem& item);
    int CurrentIndex() const { return m_index; }
    int Count() const { return static_cast<int>(m_items.size()); }
    CWndBitmap* Viewer() const { return m_viewer; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    void Next();
    std::vector<PreviewItem> m_items;
    int m_index = 0;
    CWndBitmap* m_viewer;
};

// The preview item of an image element: its real size in pixels and its
// clip mask mapped onto the picture.
PreviewItem PreviewItemFor(EBitmap& element);
// The selected live images of the document in a preview; false (nothing
// shown) when none is selected. The runner shows the dialog (exec by
// default); tests give their own.
bool ShowSelectedImages(SDoc& doc, QWidget* parent, const std::function<void(CPreviewImage&)>& runner = nullptr);
