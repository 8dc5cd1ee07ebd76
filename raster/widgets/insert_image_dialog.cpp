/*
 * Builds the insert-image dialog: an area that paints the picture with its crop rectangle, a
 * column of buttons, and the handlers behind them. Picture and crop live in the model; a handler
 * changes the model and then has the area repainted, and the area reads the model afresh on each
 * paint. Mouse points go to the model in the area's own pixels, the same units as the fitted and
 * crop rectangles. Accepting applies the crop in the model before the dialog closes, so a caller
 * should take the image only afterwards.
 */
#include "raster/widgets/insert_image_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

#include "platform/file.h"
#include "platform/gfx/qt_surface.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/raster_strings.h"

namespace {

QString Text(UINT id) { return StringIdText(id); }

// Passes width and height rather than the far corner, because QRect counts its right and bottom
// edge as inside. CRect(10, 10, 310, 310) becomes 300 by 300 pixels at (10, 10).
QRect ToQ(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Button pictures drawn once: a folder, a camera, a scanner.
QIcon FolderPicture()
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(120, 90, 20));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(2, 7, 20, 14);
    p.drawRect(2, 4, 8, 4);
    return QIcon(pm);
}

QIcon CameraPicture()
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(QColor(90, 90, 100));
    p.drawRoundedRect(2, 7, 20, 13, 2, 2);
    p.drawRect(8, 4, 7, 4);
    p.setBrush(QColor(170, 200, 255));
    p.drawEllipse(QPointF(12, 13.5), 4, 4);
    return QIcon(pm);
}

QIcon ScannerPicture()
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(2, 10, 20, 9);
    p.setBrush(QColor(120, 220, 120));
    p.drawRect(4, 12, 16, 2);
    return QIcon(pm);
}

}  // namespace

// Returns a reference to one static path, so assigning through it changes the folder for every
// later dialog of the same run.
std::filesystem::path& LastImageFolder()
{
    static std::filesystem::path folder = UserDataDir() / "Images";
    return folder;
}

// ---------------------------------------------------------------------------
// Display area

InsertImageArea::InsertImageArea(CDlgInsertImage& dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog)
{
    // The display area set by the dialog spans 10 to 310, which leaves a margin of 10 pixels. The
    // handles reach 5 pixels past the crop's corners and so stay visible even when the crop covers
    // the whole area.
    setFixedSize(320, 320);
    // Without tracking, moves arrive only while a mouse button is held, which is all a drag needs.
    setMouseTracking(false);
}

void InsertImageArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    InsertImageModel& m = m_dialog.Model();
    const QColor crimson(128, 0, 0);
    if (!m.HasImage()) {
        p.fillRect(ToQ(m.Area()), Qt::darkGray);
        QFont f = font();
        // Half the height of the area, 150 pixels for 300, but at least 8.
        f.setPixelSize(std::max(8, m.Area().Height() / 2));
        p.setFont(f);
        p.setPen(crimson);
        p.drawText(ToQ(m.Area()), Qt::AlignCenter, "?");
        return;
    }
    const CRect s = m.Source();
    // Only the shown part is cut out of the image and stretched over the fitted rectangle; this is
    // what makes a zoom visible. If the cut fails, the crop and its handles are still drawn.
    RasterImage part;
    if (m.Image().CopyRect(part, s)) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(ToQ(m.Fitted()), ToQImage(part));
    }
    // Smoothing is for the picture alone; the crop lines are drawn after it so that they lie on
    // top.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setPen(QPen(crimson, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(ToQ(m.Crop()));
    for (const CRect& h : m.Handles()) p.drawRect(ToQ(h));
}

void InsertImageArea::mousePressEvent(QMouseEvent* e)
{
    // Other buttons start no drag, and a move without a started drag changes nothing in the model.
    if (e->button() != Qt::LeftButton) return;
    m_dialog.Model().Press(CPoint(e->position().toPoint().x(), e->position().toPoint().y()));
}

void InsertImageArea::mouseMoveEvent(QMouseEvent* e)
{
    // Repaints only when the crop really changed, not for moves that are held back at the
    // picture's border.
    if (m_dialog.Model().Drag(CPoint(e->position().toPoint().x(), e->position().toPoint().y()))) update();
}

void InsertImageArea::mouseReleaseEvent(QMouseEvent*)
{
    // Harmless without a press before it, since the model only resets its drag state.
    m_dialog.Model().Release();
}

// ---------------------------------------------------------------------------
// Dialog

CDlgInsertImage::CDlgInsertImage(QWidget* parent, const CRect& frame) : QDialog(parent)
{
    setWindowTitle(Text(IDS_INSERT_IMAGE_CAPTION));
    // The frame gives the proportions for corner drags; an empty one leaves the crop with the
    // proportions of the shown picture.
    m_model.SetFrame(frame);
    m_area = new InsertImageArea(*this, this);
    // Must come before Init, which lays out its rectangles in this area.
    m_model.SetDisplayArea(CRect(10, 10, 310, 310));
    auto* buttons = new QVBoxLayout;
    // Creates a button, adds it to the column and files it under its control id for Button to
    // find. The icon is copied into the button, so the local icons may go when the constructor
    // ends.
    auto add = [&](int id, UINT text, const QIcon* icon = nullptr) {
        auto* b = new QPushButton(text ? Text(text) : QString(), this);
        if (icon) {
            b->setIcon(*icon);
            b->setToolTip(Text(text));
        }
        b->setObjectName(QString("control%1").arg(id));
        m_buttons[id] = b;
        buttons->addWidget(b);
        return b;
    };
    const QIcon folder = FolderPicture(), camera = CameraPicture(), scanner = ScannerPicture();
    connect(add(kOpen, IDS_INSERT_OPEN, &folder), &QPushButton::clicked, this, [this] { OnOpenFile(); });
    // The scanner button is a picture button: its caption ("Button1") is
    // only the control's name, neither shown nor told.
    add(kButton1, 0, &scanner)->setToolTip(QString());
    connect(add(kCam, IDS_INSERT_CAMERA, &camera), &QPushButton::clicked, this, [this] { OnCamera(); });
    connect(add(kMirror, IDS_INSERT_MIRROR), &QPushButton::clicked, this, [this] { OnMirror(); });
    connect(add(kFlip, IDS_INSERT_FLIP), &QPushButton::clicked, this, [this] { OnFlip(); });
    connect(add(kQuarter, IDS_INSERT_QUARTER), &QPushButton::clicked, this, [this] { OnQuarterTurn(); });
    connect(add(kZoomIn, IDS_INSERT_ZOOM_IN), &QPushButton::clicked, this, [this] { OnZoomIn(); });
    connect(add(kZoomOut, IDS_INSERT_ZOOM_OUT), &QPushButton::clicked, this, [this] { OnZoomOut(); });
    m_fixed = new QCheckBox(Text(IDS_INSERT_FIXED_SIZE), this);
    connect(m_fixed, &QCheckBox::toggled, this, [this](bool on) { m_model.SetFixedSize(on); });
    buttons->addWidget(m_fixed);
    buttons->addStretch();
    QPushButton* ok = add(kOk, IDS_INSERT_ACCEPT);
    ok->setDefault(true);
    // The slot is virtual, so this reaches the class's own accept, which crops the image first.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(add(kCancel, IDS_INSERT_CANCEL), &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_area);
    layout->addLayout(buttons);
    // The default chooser, used until SetFileChooser replaces it. It answers nothing when the user
    // cancels, which shows as an empty name.
    m_chooser = [](QWidget* parent) -> std::optional<std::filesystem::path> {
        static const char* const kFilters[] = {
            "(*.*) (*.bmp *.cal *.cmp *.dpf *.img *.jff *.jpg *.jpeg *.jtf *.mac *.pct *.png *.ras *.tga *.tif *.tiff *.wpg)",
            "BMP 1,4,8,16,24,32 (*.bmp)", "CALS (*.cal)", "DPF (*.dpf)", "GEM (*.img)", "JFIF 4:1:1 (*.jff)",
            "JFIF 4:4:4 (*.jpg *.jpeg)", "JTIF 4:1:1 (*.jtf)", "LEAD,LEAD 1 bit (*.cmp)", "Mac paint (*.mac)",
            "Mac picture 1,4,8,24 (*.pct)", "Microsoft paint (*.msp)", "PCX 1,4,8,24 (*.pcx)",
            "PNG 1,4,8,24 32 (*.png)", "Sun rater 1,4,8,24,32 (*.ras)", "TGA 8,16,24,32 (*.tga)",
            "TIF 1,4,8,16,24;LZW 1,4,8,16,24 (*.tif *.tiff)", "WordPerfect 1,4,8 (*.wpg)"};
        QStringList filters;
        for (const char* f : kFilters) filters << QString::fromUtf8(f);
        // With an error code, a folder that cannot be made throws nothing and the file dialog
        // still opens.
        std::error_code ec;
        std::filesystem::create_directories(LastImageFolder(), ec);
        const QString name = QFileDialog::getOpenFileName(parent, Text(IDS_IMPORT_FILE),
                                                          QString::fromStdString(LastImageFolder().string()),
                                                          filters.join(";;"));
        if (name.isEmpty()) return std::nullopt;
        return std::filesystem::path(name.toStdString());
    };
    m_model.Init();
}

CDlgInsertImage::~CDlgInsertImage() = default;

// Init follows so that the new picture is fitted and any zoom or drag from an earlier one is
// dropped.
void CDlgInsertImage::SetImage(const RasterImage& image)
{
    m_model.SetImage(image);
    m_model.Init();
}

// Null for an id without a button, such as kFixed, whose check box is not in the map.
QPushButton* CDlgInsertImage::Button(int id) const
{
    auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CDlgInsertImage::OnCamera()
{
    // No camera is driven by this program: the question is asked only of a
    // user who reaches for one, and "Cam" goes off when none is connected.
    if (AfxMessageBox(IDS_CAMERA_QUESTION, MB_YESNO | MB_ICONQUESTION) != IDYES) Button(kCam)->setEnabled(false);
}

void CDlgInsertImage::OnOpenFile()
{
    if (!m_chooser) return;
    const auto path = m_chooser(this);
    if (!path) return;
    // Remembered before loading, so the next choice starts in this folder even if the file cannot
    // be read.
    LastImageFolder() = path->parent_path();
    bool cutShort = false;
    // 24 is the upper limit of the depth: an 8-bit file stays at 8, a 32-bit file is loaded at 24.
    const imaging::CodecError e = m_model.LoadFile(*path, 24, &cutShort);
    if (e != imaging::CodecError::None) {
        AfxMessageBox(EBitmap::LoadFailureText(e, *path), MB_OK | MB_ICONEXCLAMATION);
    } else if (cutShort) {
        // Shown with what it holds: the user sees what is missing and
        // chooses to take it or not.
        CString text;
        text.Format(LoadStringId(IDS_IMAGE_CUT_SHORT).GetString(), CStringFromPath(*path).GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    // Needed after a failure too: if the header was read but the pixels were not, the old picture
    // is already gone and the area has to show the question mark.
    m_area->update();
}

void CDlgInsertImage::OnMirror()
{
    m_model.Mirror();
    m_area->update();
}

void CDlgInsertImage::OnFlip()
{
    m_model.Flip();
    m_area->update();
}

void CDlgInsertImage::OnQuarterTurn()
{
    m_model.QuarterTurn();
    m_area->update();
}

void CDlgInsertImage::OnZoomIn()
{
    // ZoomIn answers false when there is no image or the crop still covers all that is shown.
    if (m_model.ZoomIn()) m_area->update();
}

void CDlgInsertImage::OnZoomOut()
{
    m_model.ZoomOut();
    m_area->update();
}

void CDlgInsertImage::accept()
{
    // Has to run before the dialog closes: the caller takes the image from the model as soon as
    // exec returns.
    m_model.Accept();
    QDialog::accept();
}

// Reached by the cancel button, and through QDialog also by Escape and by closing the window, so
// the model hears of each of them.
void CDlgInsertImage::reject()
{
    m_model.Cancel();
    QDialog::reject();
}
