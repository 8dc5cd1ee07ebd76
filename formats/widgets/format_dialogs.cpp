#include "formats/widgets/format_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QScrollBar>
#include <QShortcut>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/imaging/raster_ops.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/qt_text.h"
#include "platform/strings.h"

namespace {

enum : UINT {
    IDS_BW = 2534,
    IDS_HPGL_TITLE = 29130,
    IDS_PLOTTER_UNIT = 29131,
    IDS_KEEP_POSITION = 29132,
    IDS_RANGE = 29133,
    IDS_VEC_TITLE = 29134,
    IDS_VEC_QUESTION = 29135,
    IDS_VEC_VECTORS = 29136,
    IDS_VEC_BITMAP = 29137,
    IDS_INFO_TITLE = 29138,
    IDS_AUTHOR = 29139,
    IDS_RIGHTS = 29140,
    IDS_DESCRIPTION = 29141,
    IDS_TITLE = 29142,
    IDS_IMAGE_TITLE = 29143,
    IDS_RESOLUTION = 29144,
    IDS_SAME = 29145,
    IDS_BORDER_X = 29146,
    IDS_BORDER_Y = 29147,
    IDS_RESET = 29148,
    IDS_INFO = 29149,
    IDS_ACCEPT = 29150,
    IDS_CANCEL = 29151,
    IDS_ALPHA = 29152,
    IDS_COMPRESSION = 29154,
    IDS_BITS = 29155,
    IDS_BORDER = 29156,
    IDS_TRANSPARENT_TITLE = 29157,
    IDS_TRANSPARENT_HINT = 29158,
    IDS_WEB_TITLE = 29159,
    IDS_WEB_CREATE = 29160,
    IDS_WEB_WRITE = 29161,
    IDS_WEB_BROWSE = 29162,
    IDS_WEB_BORDERS = 29163,
    IDS_WEB_PAGE = 29164,
    IDS_WEB_IMAGE = 29165,
    IDS_INTEGER = 29166,
    kStrExportScope = 99520,
    kStrWholeDrawing = 99521,
    kStrSelectionOnly = 99522,
};

DialogFramePainter& FramePainter()
{
    static DialogFramePainter painter;
    return painter;
}

QString T(UINT id, const char* fallback)
{
    const CString text = LoadStringId(id);
    return text.IsEmpty() ? QString::fromUtf8(fallback) : ToQString(text);
}

// The integer of an edit, or false (told to the user) when it holds none.
bool IntOf(QLineEdit* edit, int& value)
{
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        AfxMessageBox(CString::FromUtf8(T(IDS_INTEGER, "Please enter an integer.").toStdString()), MB_OK | MB_ICONEXCLAMATION);
        edit->setFocus();
        return false;
    }
    value = v;
    return true;
}

// The integer of an edit between two bounds, or false (told to the user,
// with the bounds) when it holds none or one out of them.
bool IntWithin(QLineEdit* edit, int low, int high, int& value)
{
    int v = 0;
    if (!IntOf(edit, v))
        return false;
    if (v < low || v > high) {
        AfxMessageBox(CString::FromUtf8(T(IDS_RANGE, "Please enter an integer between %1 and %2.").arg(low).arg(high).toStdString()),
                      MB_OK | MB_ICONEXCLAMATION);
        edit->setFocus();
        return false;
    }
    value = v;
    return true;
}

QDialogButtonBox* AcceptCancel(QDialog* dialog)
{
    auto* box = new QDialogButtonBox(dialog);
    box->addButton(T(IDS_ACCEPT, "Accepter"), QDialogButtonBox::AcceptRole);
    box->addButton(T(IDS_CANCEL, "Annuler"), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

}  // namespace

void SetFormatDialogFramePainter(DialogFramePainter painter) { FramePainter() = std::move(painter); }

void FramedFormatDialog::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    if (!FramePainter())
        return;
    QPainter p(this);
    FramePainter()(p, rect(), m_lines, 3);
}

// ---------------------------------------------------------------------------

CDlgHpglImport::CDlgHpglImport(QWidget* parent) : FramedFormatDialog(parent)
{
    setWindowTitle(T(IDS_HPGL_TITLE, "HPGL Import"));
    setObjectName("HPLGIMPORT");
    m_keepOrigin = static_cast<int>(GetProfileInt("Preference", "ImportPLTORIGINE", 1));
    m_resolution = static_cast<int>(GetProfileInt("Preference", "ImportHPGLRESOLUTION", 1000));
    auto* form = new QFormLayout;
    m_edit = new QLineEdit(QString::number(m_resolution), this);
    m_edit->setObjectName("edit3151");
    form->addRow(T(IDS_PLOTTER_UNIT, "Plotter Unit :"), m_edit);
    m_keep = new QCheckBox(T(IDS_KEEP_POSITION, "Keep original position"), this);
    m_keep->setObjectName("check4793");
    m_keep->setChecked(m_keepOrigin != 0);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_keep);
    layout->addWidget(AcceptCancel(this));
}

void CDlgHpglImport::accept()
{
    int value = 0;
    if (!IntOf(m_edit, value))
        return;
    if (value < 10 || value > 5000) {
        AfxMessageBox(CString::FromUtf8(T(IDS_RANGE, "Please enter an integer between %1 and %2.").arg(10).arg(5000).toStdString()),
                      MB_OK | MB_ICONEXCLAMATION);
        m_edit->setFocus();
        return;
    }
    m_resolution = value;
    m_keepOrigin = m_keep->isChecked() ? 1 : 0;
    WriteProfileInt("Preference", "ImportHPGLRESOLUTION", m_resolution);
    QDialog::accept();
}

// ---------------------------------------------------------------------------

CDlgWmfToVec::CDlgWmfToVec(QWidget* parent) : FramedFormatDialog(parent)
{
    setWindowTitle(T(IDS_VEC_TITLE, "Vecteur ou Bitmap ?"));
    setObjectName("CDlgWmfToVec");
    // A question to answer: no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    auto* question = new QLabel(T(IDS_VEC_QUESTION, "Voulez-vous ouvrir ce fichier en mode vectoriel ?"), this);
    question->setAlignment(Qt::AlignCenter);  // centred over the two answers
    layout->addWidget(question);
    auto* row = new QHBoxLayout;
    m_vector = new QPushButton(T(IDS_VEC_VECTORS, "&Vectoriel"), this);
    m_bitmap = new QPushButton(T(IDS_VEC_BITMAP, "&Bitmap"), this);
    m_vector->setDefault(true);
    row->addWidget(m_vector);
    row->addWidget(m_bitmap);
    layout->addLayout(row);
    connect(m_vector, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_bitmap, &QPushButton::clicked, this, &QDialog::reject);
}

// ---------------------------------------------------------------------------

CDlgInfoImage::CDlgInfoImage(int imageType, QWidget* parent)
    : FramedFormatDialog(parent), m_kind(std::clamp(imageType, 0, 4))
{
    setWindowTitle(T(IDS_INFO_TITLE, "Information pour l'image"));
    auto* form = new QFormLayout;
    const std::pair<UINT, const char*> labels[4] = {{IDS_AUTHOR, "Auteur :"},
                                                    {IDS_RIGHTS, "Droits d'auteur :"},
                                                    {IDS_DESCRIPTION, "Description :"},
                                                    {IDS_TITLE, "Titre :"}};
    for (int i = 0; i < 4; ++i) {
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setMaxLength(4096);
        m_labels[i] = new QLabel(T(labels[i].first, labels[i].second), this);
    }
    // Shown as title, author, description, copyright.
    for (int i : {3, 0, 2, 1})
        form->addRow(m_labels[i], m_edits[i]);
    // A JPEG file keeps only a description; a TIFF file has no title.
    for (int i = 0; i < 4; ++i) {
        const bool hidden = (m_kind == 1 && i != 2) || (m_kind == 4 && i == 3);
        if (!hidden) continue;
        m_edits[i]->setEnabled(false);
        m_edits[i]->setVisible(false);
        m_labels[i]->setVisible(false);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(AcceptCancel(this));
}

void CDlgInfoImage::SetTexts(const std::string& author, const std::string& rights, const std::string& description,
                             const std::string& title)
{
    const std::string* texts[4] = {&author, &rights, &description, &title};
    for (int i = 0; i < 4; ++i)
        m_edits[i]->setText(QString::fromStdString(*texts[i]));
}

void CDlgInfoImage::GetTexts(std::string& author, std::string& rights, std::string& description,
                             std::string& title) const
{
    std::string* texts[4] = {&author, &rights, &description, &title};
    for (int i = 0; i < 4; ++i)
        *texts[i] = m_edits[i]->text().toStdString();
}

// ---------------------------------------------------------------------------

CExportImage::CExportImage(int imageType, QWidget* parent) : FramedFormatDialog(parent), m_imageType(imageType)
{
    setWindowTitle(T(IDS_IMAGE_TITLE, "Propriétés de l'image"));
    setObjectName("CExportImage");
    m_xResolution = static_cast<int>(GetProfileInt("Settings", "ResoX", 150));
    m_yResolution = static_cast<int>(GetProfileInt("Settings", "ResoY", 150));
    m_sameResolution = static_cast<int>(GetProfileInt("Settings", "Ex_XY", 1));
    m_borderY = static_cast<int>(GetProfileInt("Settings", "BordY", 75));
    m_borderX = static_cast<int>(GetProfileInt("Settings", "BordX", 75));

    auto* layout = new QVBoxLayout(this);
    m_scope = new QGroupBox(T(kStrExportScope, "Exporter"), this);
    m_scope->setObjectName("scope");
    auto* sl = new QVBoxLayout(m_scope);
    m_whole = new QRadioButton(T(kStrWholeDrawing, "Tout le dessin"), m_scope);
    m_selection = new QRadioButton(T(kStrSelectionOnly, "La sélection seulement"), m_scope);
    m_whole->setChecked(true);
    sl->addWidget(m_whole);
    sl->addWidget(m_selection);
    m_scope->hide();
    layout->addWidget(m_scope);
    auto* resolution = new QGroupBox(T(IDS_RESOLUTION, "Résolution"), this);
    auto* rg = new QGridLayout(resolution);
    m_x = new QLineEdit(resolution);
    m_y = new QLineEdit(resolution);
    m_x->setObjectName("edit3281");
    m_y->setObjectName("edit3282");
    m_same = new QCheckBox(T(IDS_SAME, "X = Y"), resolution);
    rg->addWidget(new QLabel("X" + LanguageColon(), resolution), 0, 0);
    rg->addWidget(m_x, 0, 1);
    rg->addWidget(new QLabel("Y" + LanguageColon(), resolution), 0, 2);
    rg->addWidget(m_y, 0, 3);
    rg->addWidget(m_same, 1, 0, 1, 4);
    layout->addWidget(resolution);

    auto* border = new QGroupBox(T(IDS_BORDER, "Bordure"), this);
    auto* bg = new QFormLayout(border);
    m_bx = new QLineEdit(border);
    m_by = new QLineEdit(border);
    bg->addRow(T(IDS_BORDER_X, "Épaisseur X:"), m_bx);
    bg->addRow(T(IDS_BORDER_Y, "Épaisseur Y:"), m_by);
    layout->addWidget(border);

    auto* bits = new QGroupBox(T(IDS_BITS, "Bits par pixel"), this);
    auto* bl = new QHBoxLayout(bits);
    const char* labels[6] = {"1", "4", "8", "16", "24", "24 + Alpha"};
    for (int i = 0; i < 6; ++i) {
        m_bits[i] = new QRadioButton(i == 5 ? T(IDS_ALPHA, labels[i]) : QString(labels[i]), bits);
        bl->addWidget(m_bits[i]);
        connect(m_bits[i], &QRadioButton::clicked, this, [this, i] { OnBits(i); });
    }
    layout->addWidget(bits);

    auto* compression = new QGroupBox(T(IDS_COMPRESSION, "Compression"), this);
    auto* cl = new QHBoxLayout(compression);
    m_slider = new QSlider(Qt::Horizontal, compression);
    m_slider->setRange(2, 255);
    m_slider->setTickInterval(10);
    m_slider->setTickPosition(QSlider::TicksBelow);
    cl->addWidget(m_slider);
    layout->addWidget(compression);

    auto* row = new QHBoxLayout;
    m_reset = new QPushButton(T(IDS_RESET, "Réinitialiser"), this);
    m_info = new QPushButton(T(IDS_INFO, "Info"), this);
    row->addWidget(m_reset);
    row->addWidget(m_info);
    row->addStretch();
    row->addWidget(AcceptCancel(this));
    layout->addLayout(row);
    connect(m_reset, &QPushButton::clicked, this, [this] { OnReset(); });
    connect(m_info, &QPushButton::clicked, this, [this] { OnInfo(); });
    connect(m_x, &QLineEdit::textEdited, this, [this] { OnXChanged(); });
    connect(m_y, &QLineEdit::textEdited, this, [this] { OnYChanged(); });
    connect(m_x, &QLineEdit::editingFinished, this, [this] { OnXChanged(); });
    connect(m_y, &QLineEdit::editingFinished, this, [this] { OnYChanged(); });

    // The buttons of the image type (hidden ones are also disabled).
    m_bitsPerPixel = 24;
    bool shown[6] = {true, true, true, true, true, true};
    switch (m_imageType) {
    case 1:  // JPEG: "B&W" and 24
        shown[0] = shown[1] = shown[3] = shown[5] = false;
        m_bits[2]->setText(T(IDS_BW, "N&&B"));
        m_slider->setEnabled(true);
        m_compression = static_cast<int>(GetProfileInt("Settings", "Type_Comp", 2));
        break;
    case 2:  // black and white
        shown[0] = shown[1] = shown[3] = shown[4] = shown[5] = false;
        m_bits[2]->setText(T(IDS_BW, "N&&B"));
        m_bitsPerPixel = 8;
        m_slider->setEnabled(false);
        m_info->setEnabled(false);
        break;
    case 3:  // PNG
        shown[3] = false;
        m_slider->setEnabled(false);
        break;
    default:  // TIFF, BMP
        m_bits[5]->setText("32");
        m_slider->setEnabled(false);
        if (m_imageType != 4)
            m_info->setEnabled(false);
        break;
    }
    for (int i = 0; i < 6; ++i) {
        m_bits[i]->setVisible(shown[i]);
        m_bits[i]->setEnabled(shown[i]);
    }
    const int values[5] = {1, 4, 8, 16, 24};
    for (int i = 0; i < 5; ++i)
        if (values[i] == m_bitsPerPixel)
            m_bits[i]->setChecked(true);
    Push();
}

void CExportImage::Push()
{
    m_pushing = true;
    m_x->setText(QString::number(m_xResolution));
    m_y->setText(QString::number(m_yResolution));
    m_bx->setText(QString::number(m_borderX));
    m_by->setText(QString::number(m_borderY));
    m_same->setChecked(m_sameResolution != 0);
    m_slider->setValue(m_compression);
    m_pushing = false;
}

bool CExportImage::Pull()
{
    // At least a pixel an inch, and no border eating into the drawing; no
    // side longer than a picture can be.
    constexpr int kLongest = imaging::kMaxSide;
    if (!IntWithin(m_x, 1, kLongest, m_xResolution) || !IntWithin(m_y, 1, kLongest, m_yResolution) ||
        !IntWithin(m_bx, 0, kLongest, m_borderX) || !IntWithin(m_by, 0, kLongest, m_borderY))
        return false;
    m_sameResolution = m_same->isChecked() ? 1 : 0;
    return true;
}

void CExportImage::OnXChanged()
{
    if (m_pushing)
        return;
    bool ok = false;
    const int v = m_x->text().toInt(&ok);
    if (!ok)
        return;
    m_xResolution = v;
    if (m_same->isChecked()) {
        m_yResolution = v;
        m_pushing = true;
        m_y->setText(QString::number(v));
        m_pushing = false;
    }
}

void CExportImage::OnYChanged()
{
    if (m_pushing)
        return;
    bool ok = false;
    const int v = m_y->text().toInt(&ok);
    if (!ok)
        return;
    m_yResolution = v;
    if (m_same->isChecked()) {
        m_xResolution = v;
        m_pushing = true;
        m_x->setText(QString::number(v));
        m_pushing = false;
    }
}

void CExportImage::OnBits(int index)
{
    const int values[5] = {1, 4, 8, 16, 24};
    if (index < 5) {
        m_bitsPerPixel = values[index];
        return;
    }
    if (m_imageType == 0 || m_imageType == 4) {
        m_bitsPerPixel = 32;
    } else if (m_imageType == 3) {
        m_alpha = 1;
        m_bitsPerPixel = 24;
    }
}

void CExportImage::OnReset()
{
    m_xResolution = m_yResolution = 150;
    m_sameResolution = 1;
    m_borderX = m_borderY = 75;
    if (m_imageType == 1)
        m_compression = 2;
    Push();
}

void CExportImage::OnInfo()
{
    CDlgInfoImage dlg(m_imageType, this);
    dlg.SetTexts(m_author, m_rights, m_description, m_title);
    const bool ok = runInfo ? runInfo(dlg) : dlg.exec() == QDialog::Accepted;
    if (ok)
        dlg.GetTexts(m_author, m_rights, m_description, m_title);
}

void CExportImage::OfferScope(bool hasSelection)
{
    m_scope->show();
    m_selection->setEnabled(hasSelection);
    if (!hasSelection)
        m_whole->setChecked(true);
}

void CExportImage::accept()
{
    if (!Pull())
        return;
    m_selectionOnly = m_scope->isVisibleTo(this) && m_selection->isEnabled() && m_selection->isChecked();
    if (m_imageType == 1) {
        m_compression = m_slider->value();
        WriteProfileInt("Settings", "Type_Comp", m_compression);
    }
    WriteProfileInt("Settings", "ResoX", m_xResolution);
    WriteProfileInt("Settings", "ResoY", m_yResolution);
    WriteProfileInt("Settings", "Ex_XY", m_sameResolution);
    WriteProfileInt("Settings", "BordY", m_borderY);
    WriteProfileInt("Settings", "BordX", m_borderX);
    QDialog::accept();
}

// ---------------------------------------------------------------------------

namespace {

constexpr UINT kStrChoiceTitle = 2236001;
constexpr UINT kStrDisplay = 2236002;
constexpr UINT kStrPreview = 2236003;
constexpr UINT kStrReset = 2236004;
constexpr UINT kStrOk = 2236005;

// The preview area of the transparent-colour dialog.
class PickArea : public QFrame {
public:
    PickArea(CDlgChoixTransparent& dialog, QWidget* parent) : QFrame(parent), m_dialog(dialog)
    {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setFixedSize(180, 180);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        {
            QPainter p(this);
            m_dialog.PaintPicture(p);
        }
        QFrame::paintEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) m_dialog.PressAt(e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (e->buttons() & Qt::LeftButton) m_dialog.DragAt(e->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_dialog.ReleaseAt(); }

private:
    CDlgChoixTransparent& m_dialog;
};

}  // namespace

CDlgChoixTransparent::CDlgChoixTransparent(QWidget* parent) : FramedFormatDialog(parent)
{
    setWindowTitle(T(kStrChoiceTitle, "Choix de la couleur transparente"));
    setObjectName("CDlgChoixTransparent");
    auto* layout = new QHBoxLayout(this);
    auto* group = new QGroupBox(T(kStrDisplay, "Visualisation"), this);
    auto* grid = new QGridLayout(group);
    m_picture = new PickArea(*this, group);
    m_vbar = new QScrollBar(Qt::Vertical, group);
    m_hbar = new QScrollBar(Qt::Horizontal, group);
    grid->addWidget(m_picture, 0, 0);
    grid->addWidget(m_vbar, 0, 1);
    grid->addWidget(m_hbar, 1, 0);
    layout->addWidget(group);
    auto* side = new QVBoxLayout;
    m_previewButton = new QPushButton(T(kStrPreview, "Aperçu"), this);
    m_previewButton->setCheckable(true);
    m_previewButton->setChecked(true);
    m_previewButton->setFlat(true);
    // A box shown as a button: Enter after a click on it presses OK, not it again.
    m_previewButton->setAutoDefault(false);
    m_zoom = new QComboBox(this);
    for (const char* item : {"1x", "2x", "3x", "4x", "5x"}) m_zoom->addItem(item);
    m_reset = new QPushButton(T(kStrReset, "Réinitialiser"), this);
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setMaximumWidth(140);
    m_ok = new QPushButton(T(kStrOk, "OK"), this);
    m_ok->setDefault(true);
    side->addWidget(m_previewButton);
    side->addWidget(m_zoom);
    side->addWidget(m_reset);
    side->addWidget(m_list, 1);
    side->addWidget(m_ok);
    layout->addLayout(side);
    m_hbar->setEnabled(false);
    m_vbar->setEnabled(false);
    for (QScrollBar* bar : {m_hbar, m_vbar}) {
        bar->setSingleStep(1);
        bar->setPageStep(10);
    }
    // The offset moves against the bar: the thumb to the right moves the
    // picture to the left.
    connect(m_hbar, &QScrollBar::valueChanged, this, [this](int v) {
        m_offsetX = m_image->Width() / 2 - v;
        m_picture->update();
    });
    connect(m_vbar, &QScrollBar::valueChanged, this, [this](int v) {
        m_offsetY = m_image->Height() / 2 - v;
        m_picture->update();
    });
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] { OnZoomChanged(); });
    connect(m_previewButton, &QPushButton::clicked, this, [this] {
        m_previewOn = m_previewButton->isChecked();
        m_picture->update();
    });
    connect(m_reset, &QPushButton::clicked, this, [this] { OnReset(); });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // Delete takes the selected colours away, whichever control has the keys.
    auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    del->setContext(Qt::WindowShortcut);
    connect(del, &QShortcut::activated, this, [this] { RemoveSelectedColours(); });
}

void CDlgChoixTransparent::SetImage(const RasterImage& picture, COLORREF colour)
{
    m_own.Free();
    if (picture.IsAllocated()) m_own = picture;
    ShowImage(m_own, colour);
}

void CDlgChoixTransparent::ShowImage(const RasterImage& picture, COLORREF colour)
{
    if (&picture != &m_own) m_own.Free();
    m_image = &picture;
    m_shown = QImage();
    ++m_listVersion;
    m_colours.clear();
    m_list->clear();
    m_offsetX = m_offsetY = 0;
    if (!picture.IsAllocated()) return;
    m_initial = colour;
    const int W = m_image->Width(), H = m_image->Height();
    // The picture fitted into the area with its proportions, 10 pixels in.
    const int L = 0, T = 0, R = m_picture->width(), B = m_picture->height();
    QRect r;
    if (W > H) {
        const int h = (R - L) * H / W;
        const int top = static_cast<int>(std::trunc(T + (B - T - h) / 2.0));
        r = QRect(L, top, R - L, h);
    } else {
        const int w = (B - T) * W / H;
        const int left = static_cast<int>(std::trunc(L + (R - L - w) / 2.0));
        r = QRect(left, T, w, B - T);
    }
    m_imageRect = r.adjusted(10, 10, -10, -10).normalized();
    m_hbar->blockSignals(true);
    m_vbar->blockSignals(true);
    m_hbar->setRange(0, W);
    m_hbar->setValue(W / 2);
    m_vbar->setRange(0, H);
    m_vbar->setValue(H / 2);
    m_hbar->blockSignals(false);
    m_vbar->blockSignals(false);
    m_colours.push_back(colour);
    AddItem(colour);
    ColoursChanged();
}

COLORREF CDlgChoixTransparent::GetColor(int index) const
{
    if (index < 0 || index >= GetCount()) return m_initial;
    return m_colours[static_cast<std::size_t>(index)];
}

double CDlgChoixTransparent::ZoomFactor(int index)
{
    static const double kFactors[5] = {0.5, 0.4, 0.3, 0.2, 0.1};
    return index >= 0 && index < 5 ? kFactors[index] : 0.5;
}

QRect CDlgChoixTransparent::Destination() const
{
    QRect d = m_imageRect;
    const int zoom = m_zoom->currentIndex();
    if (zoom <= 0 || !m_image->IsAllocated()) return d;
    const int W = m_image->Width(), H = m_image->Height();
    const double f = ZoomFactor(zoom);
    const int dx = static_cast<int>(std::trunc(W / 2 - W * f));
    const int dy = static_cast<int>(std::trunc(H / 2 - H * f));
    return d.adjusted(-dx, -dy, dx, dy).normalized().translated(m_offsetX, m_offsetY);
}

QRect CDlgChoixTransparent::PreviewPlace() const
{
    if (!m_image->IsAllocated()) return QRect();
    // At 1x the picture keeps within its rectangle; zoomed it takes the area.
    return Destination() & m_picture->rect();
}

const QImage& CDlgChoixTransparent::PreviewPicture() const
{
    const ShownFor now{Destination(), PreviewPlace(), m_previewOn, m_listVersion};
    if (!m_shown.isNull() && now == m_shownFor) return m_shown;
    m_shownFor = now;
    m_shown = QImage();
    const QRect d = now.destination, place = now.place;
    if (place.isEmpty() || d.width() <= 0 || d.height() <= 0) return m_shown;
    ++m_previewBuilds;
    // Each pixel of the area takes the picture's pixel under its centre:
    // only the pixels shown are read, whatever the picture's size.
    const int W = m_image->Width(), H = m_image->Height();
    auto source = [](int at, int origin, int span, int size) {
        const long long s = ((2LL * (at - origin) + 1) * size) / (2LL * span);
        return static_cast<int>(std::clamp<long long>(s, 0, size - 1));
    };
    std::vector<int> columns(static_cast<std::size_t>(place.width()));
    for (int i = 0; i < place.width(); ++i) columns[static_cast<std::size_t>(i)] = source(place.left() + i, d.left(), d.width(), W);
    // Only the pixels of no listed colour are painted.
    std::vector<QRgb> listed;
    if (m_previewOn)
        for (COLORREF c : m_colours) listed.push_back(qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF);
    std::sort(listed.begin(), listed.end());
    const bool direct = m_image->BitsPerPixel() == 24;
    const bool bgr = m_image->Order() == ColorOrder::BGR;
    m_shown = QImage(place.size(), QImage::Format_ARGB32);
    for (int y = 0; y < place.height(); ++y) {
        const int sy = source(place.top() + y, d.top(), d.height(), H);
        auto* shown = reinterpret_cast<QRgb*>(m_shown.scanLine(y));
        const BYTE* row = direct ? m_image->ScanLine(sy) : nullptr;
        for (int x = 0; x < place.width(); ++x) {
            const int sx = columns[static_cast<std::size_t>(x)];
            QRgb c;
            if (row) {
                const BYTE* px = row + 3 * sx;
                c = bgr ? qRgb(px[2], px[1], px[0]) : qRgb(px[0], px[1], px[2]);
            } else {
                const COLORREF v = m_image->GetPixelColor(sx, sy);
                c = qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
            }
            shown[x] = !listed.empty() && std::binary_search(listed.begin(), listed.end(), c & 0xFFFFFF) ? 0 : c;
        }
    }
    return m_shown;
}

void CDlgChoixTransparent::ColoursChanged()
{
    ++m_listVersion;
    m_picture->update();
}

void CDlgChoixTransparent::PaintPicture(QPainter& p) const
{
    p.fillRect(m_picture->rect(), m_picture->palette().window());
    if (!m_image->IsAllocated()) return;
    const QImage& shown = PreviewPicture();
    if (!shown.isNull()) p.drawImage(m_shownFor.place.topLeft(), shown);
}

void CDlgChoixTransparent::Sample(QPoint p)
{
    if (!m_picture->rect().contains(p) || m_sampled.isNull()) return;
    // The grab holds device pixels: on a scaled screen several to a point.
    const qreal ratio = m_sampled.devicePixelRatio();
    const QPoint at(static_cast<int>(std::floor(p.x() * ratio)), static_cast<int>(std::floor(p.y() * ratio)));
    if (!m_sampled.rect().contains(at)) return;
    const QRgb c = m_sampled.pixel(at);
    m_pending.push_back(RGB(qRed(c), qGreen(c), qBlue(c)));
}

void CDlgChoixTransparent::PressAt(QPoint p)
{
    if (!m_picture->rect().contains(p)) return;
    // The colour taken is the one the screen shows.
    m_sampled = m_picture->grab().toImage();
    Sample(p);
}

void CDlgChoixTransparent::DragAt(QPoint p) { Sample(p); }

void CDlgChoixTransparent::ReleaseAt()
{
    bool changed = false;
    for (COLORREF c : m_pending) {
        if (std::find(m_colours.begin(), m_colours.end(), c) != m_colours.end()) continue;
        m_colours.push_back(c);
        AddItem(c);
        changed = true;
    }
    m_pending.clear();
    m_sampled = QImage();
    if (changed) ColoursChanged();
}

void CDlgChoixTransparent::AddItem(COLORREF c)
{
    auto* item = new QListWidgetItem(QString("#%1%2%3")
                                         .arg(GetRValue(c), 2, 16, QChar('0'))
                                         .arg(GetGValue(c), 2, 16, QChar('0'))
                                         .arg(GetBValue(c), 2, 16, QChar('0'))
                                         .toUpper(),
                                     m_list);
    QPixmap swatch(16, 16);
    swatch.fill(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    item->setIcon(QIcon(swatch));
    item->setData(Qt::UserRole, static_cast<uint>(c));
}

void CDlgChoixTransparent::RemoveSelectedColours()
{
    bool removed = false;
    while (!m_list->selectedItems().isEmpty()) {
        const int row = m_list->row(m_list->selectedItems().front());
        m_colours.erase(m_colours.begin() + row);
        delete m_list->takeItem(row);
        removed = true;
    }
    if (removed) ColoursChanged();
}

void CDlgChoixTransparent::OnReset()
{
    m_colours.clear();
    m_list->clear();
    ColoursChanged();
}

void CDlgChoixTransparent::OnZoomChanged()
{
    const bool zoomed = m_zoom->currentIndex() > 0;
    m_hbar->setEnabled(zoomed);
    m_vbar->setEnabled(zoomed);
    m_picture->update();
}

// ---------------------------------------------------------------------------

CDlgWebExport::CDlgWebExport(const std::string& programFolder, QWidget* parent) : FramedFormatDialog(parent)
{
    setWindowTitle(T(IDS_WEB_TITLE, "Création pour le Web."));
    setObjectName("CDlgWebExport");
    m_folder = programFolder.empty() || programFolder.back() == '/' ? programFolder : programFolder + "/";
    m_pagePath = m_folder + m_pageName;
    m_imagePath = "Images/" + m_imageName;
    auto* layout = new QVBoxLayout(this);
    auto* borders = new QGroupBox(T(IDS_WEB_BORDERS, "X -- Bordure -- Y"), this);
    auto* bl = new QHBoxLayout(borders);
    m_bx = new QLineEdit(borders);
    m_by = new QLineEdit(borders);
    m_bx->setObjectName("edit4099");
    m_by->setObjectName("edit4061");
    bl->addWidget(m_bx);
    bl->addWidget(m_by);
    layout->addWidget(borders);
    auto* form = new QFormLayout;
    m_page = new QLineEdit(this);
    m_page->setReadOnly(true);
    m_image = new QLabel(this);
    form->addRow(T(IDS_WEB_PAGE, "Page :"), m_page);
    form->addRow(T(IDS_WEB_IMAGE, "Image :"), m_image);
    layout->addLayout(form);
    m_create = new QCheckBox(T(IDS_WEB_CREATE, "Créer une  page HTML"), this);
    m_write = new QCheckBox(T(IDS_WEB_WRITE, "Mettre sur fichier"), this);
    m_browse = new QPushButton(T(IDS_WEB_BROWSE, "Parcourir"), this);
    layout->addWidget(m_create);
    layout->addWidget(m_write);
    layout->addWidget(m_browse);
    layout->addWidget(AcceptCancel(this));
    // The boxes are driven by their handlers, which read the state before
    // the click.
    m_create->setCheckable(true);
    connect(m_create, &QCheckBox::clicked, this, [this] { OnCreatePage(); });
    connect(m_write, &QCheckBox::clicked, this, [this] { OnWriteToFile(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    m_browse->setEnabled(false);
    Push();
}

void CDlgWebExport::Push()
{
    m_bx->setText(QString::number(m_borderX));
    m_by->setText(QString::number(m_borderY));
    m_page->setText(QString::fromStdString(m_pagePath));
    m_image->setText(QString::fromStdString(m_imagePath));
    m_create->setChecked(m_createPage != 0);
    m_write->setChecked(m_writeToFile != 0);
}

void CDlgWebExport::OnCreatePage()
{
    const bool was = m_createPage != 0;
    m_browse->setEnabled(!was);
    m_createPage = was ? 0 : 1;
    m_create->setChecked(m_createPage != 0);
}

void CDlgWebExport::OnWriteToFile()
{
    const bool was = m_writeToFile != 0;
    if (was) {
        m_create->setEnabled(false);
        m_browse->setEnabled(false);
    } else {
        m_create->setEnabled(true);
        m_browse->setEnabled(m_createPage != 0);
    }
    m_writeToFile = was ? 0 : 1;
    m_write->setChecked(m_writeToFile != 0);
}

void CDlgWebExport::OnBrowse()
{
    std::string chosen;
    if (chooseFile) {
        chosen = chooseFile(m_folder);
    } else {
        chosen = QFileDialog::getSaveFileName(this, QString(), QString::fromStdString(m_folder + "Web.html"),
                                              "HTML (*.html *.htm *.HTML *.HTM)", nullptr, QFileDialog::DontConfirmOverwrite)
                     .toStdString();
    }
    if (chosen.empty())
        return;
    const std::filesystem::path p(chosen);
    m_pageName = p.stem().string() + ".html";
    m_folder = p.parent_path().string() + "/";
    m_pagePath = m_folder + m_pageName;
    Push();
}

void CDlgWebExport::accept()
{
    if (!IntOf(m_bx, m_borderX) || !IntOf(m_by, m_borderY))
        return;
    QDialog::accept();
}
