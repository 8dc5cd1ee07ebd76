#include "formats/widgets/format_dialogs.h"

#include <QCheckBox>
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
#include <filesystem>

#include "platform/message.h"
#include "platform/profile.h"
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
};

DialogFramePainter& FramePainter()
{
    static DialogFramePainter painter;
    return painter;
}

QString T(UINT id, const char* fallback)
{
    const CString text = LoadStringId(id);
    return QString::fromStdString(text.IsEmpty() ? std::string(fallback) : text.ToUtf8());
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
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(T(IDS_VEC_QUESTION, "Voulez-vous ouvrir ce fichier en mode vectoriel ?"), this));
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
    auto* resolution = new QGroupBox(T(IDS_RESOLUTION, "Résolution"), this);
    auto* rg = new QGridLayout(resolution);
    m_x = new QLineEdit(resolution);
    m_y = new QLineEdit(resolution);
    m_x->setObjectName("edit3281");
    m_y->setObjectName("edit3282");
    m_same = new QCheckBox(T(IDS_SAME, "X = Y"), resolution);
    rg->addWidget(new QLabel("X :", resolution), 0, 0);
    rg->addWidget(m_x, 0, 1);
    rg->addWidget(new QLabel("Y :", resolution), 0, 2);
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
    if (!IntOf(m_x, m_xResolution) || !IntOf(m_y, m_yResolution) || !IntOf(m_bx, m_borderX) || !IntOf(m_by, m_borderY))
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

void CExportImage::accept()
{
    if (!Pull())
        return;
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

// The picture of the transparent-colour dialog; a click chooses a colour.
class PickArea : public QWidget {
public:
    PickArea(CDlgChoixTransparent& dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog)
    {
        setMinimumSize(240, 180);
    }
    QImage image;

protected:
    QRect Target() const
    {
        if (image.isNull())
            return QRect();
        QSize s = image.size().scaled(size(), Qt::KeepAspectRatio);
        return QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(160, 160, 160));
        if (!image.isNull())
            p.drawImage(Target(), image);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        const QRect t = Target();
        if (!t.contains(e->position().toPoint()) || t.width() == 0 || t.height() == 0)
            return;
        const int x = (e->position().toPoint().x() - t.x()) * image.width() / t.width();
        const int y = (e->position().toPoint().y() - t.y()) * image.height() / t.height();
        m_dialog.ToggleAt(x, y);
    }

private:
    CDlgChoixTransparent& m_dialog;
};

}  // namespace

CDlgChoixTransparent::CDlgChoixTransparent(QWidget* parent) : FramedFormatDialog(parent)
{
    setWindowTitle(T(IDS_TRANSPARENT_TITLE, "Couleurs transparentes"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(T(IDS_TRANSPARENT_HINT, "Cliquez sur l'image pour choisir les couleurs transparentes."), this));
    auto* row = new QHBoxLayout;
    m_picture = new PickArea(*this, this);
    m_list = new QListWidget(this);
    m_list->setMaximumWidth(140);
    row->addWidget(m_picture, 1);
    row->addWidget(m_list);
    layout->addLayout(row);
    layout->addWidget(AcceptCancel(this));
}

void CDlgChoixTransparent::SetImage(const RasterImage& image, COLORREF page)
{
    m_image = image;
    m_chosen = {page};
    QImage shown(image.Width(), image.Height(), QImage::Format_RGB32);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const COLORREF c = image.GetPixelColor(x, y);
            shown.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    static_cast<PickArea*>(m_picture)->image = shown;
    Refresh();
}

void CDlgChoixTransparent::ToggleAt(int x, int y)
{
    const COLORREF c = m_image.GetPixelColor(x, y);
    if (c == CLR_INVALID)
        return;
    auto it = std::find(m_chosen.begin(), m_chosen.end(), c);
    if (it != m_chosen.end())
        m_chosen.erase(it);
    else
        m_chosen.push_back(c);
    Refresh();
}

void CDlgChoixTransparent::Refresh()
{
    m_list->clear();
    for (COLORREF c : m_chosen) {
        auto* item = new QListWidgetItem(QString("#%1%2%3").arg(GetRValue(c), 2, 16, QChar('0')).arg(GetGValue(c), 2, 16, QChar('0')).arg(GetBValue(c), 2, 16, QChar('0')).toUpper(), m_list);
        QPixmap swatch(16, 16);
        swatch.fill(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        item->setIcon(QIcon(swatch));
    }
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
                                              "HTML (*.HTML)", nullptr, QFileDialog::DontConfirmOverwrite)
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
