#pragma once
// The insert-image dialog: the user loads an image file (or starts from the
// picture a frame holds), turns it, and marks with a crop rectangle the part
// to keep; on Accept the dialog holds the cropped image.

#include <QDialog>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "raster/widgets/insert_image_model.h"

class QCheckBox;
class QPushButton;

class CDlgInsertImage;

// The display area: paints the shown part of the picture and the crop
// rectangle with its handles, and takes the mouse.
class InsertImageArea : public QWidget {
public:
    InsertImageArea(CDlgInsertImage& dialog, QWidget* parent);
    QSize sizeHint() const override { return QSize(320, 320); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    CDlgInsertImage& m_dialog;
};

class CDlgInsertImage : public QDialog {
public:
    // frame: the template frame's bounds in document units (element slots);
    // empty when the image goes straight into the drawing.
    explicit CDlgInsertImage(QWidget* parent, const CRect& frame = CRect());
    ~CDlgInsertImage() override;

    // A starting picture (a copy), before the dialog runs.
    void SetImage(const RasterImage& image);
    InsertImageModel& Model() { return m_model; }
    InsertImageArea* Area() const { return m_area; }

    // The file chooser; tests and callers may replace it. It answers the
    // chosen path or nothing.
    using FileChooser = std::function<std::optional<std::filesystem::path>(QWidget* parent)>;
    void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    QPushButton* Button(int controlId) const;
    QCheckBox* FixedSizeBox() const { return m_fixed; }

    // Command handlers of the buttons.
    void OnOpenFile();
    void OnMirror();
    void OnFlip();
    void OnQuarterTurn();
    void OnZoomIn();
    void OnZoomOut();
    // "Cam": asks whether a camera is connected; without one the button goes off.
    void OnCamera();

    void accept() override;
    void reject() override;

    // Control ids of the dialog's buttons.
    enum : int { kOpen = 3853, kButton1 = 3852, kCam = 4069, kMirror = 4065, kFlip = 3858, kQuarter = 3860,
                 kFixed = 4106, kZoomIn = 4107, kZoomOut = 4067, kOk = 1, kCancel = 2 };

private:
    InsertImageModel m_model;
    InsertImageArea* m_area = nullptr;
    QCheckBox* m_fixed = nullptr;
    std::map<int, QPushButton*> m_buttons;
    FileChooser m_chooser;
};

// The folder the last image was taken from (the image folder at first).
std::filesystem::path& LastImageFolder();
