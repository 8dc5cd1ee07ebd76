#pragma once
// The dialogs of the import and export commands: the HPGL options, the
// vector-or-bitmap question, the image options with the image texts, the
// transparent-colour picker and the web page options.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/raster_image.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QRadioButton;
class QSlider;
class QListWidget;
class QComboBox;
class QScrollBar;

// Paints the graded frame of the program's dialogs (installed by the
// application; nothing is painted without it).
using DialogFramePainter = std::function<void(QPainter& painter, const QRect& client, int lines, int style)>;
void SetFormatDialogFramePainter(DialogFramePainter painter);

// A dialog that paints the program's frame.
class FramedFormatDialog : public QDialog {
public:
    explicit FramedFormatDialog(QWidget* parent, int lines = 8) : QDialog(parent), m_lines(lines) {}

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int m_lines;
};

// "HPGL Import": the file's plotter units per inch (10 to 5000) and whether
// the drawing keeps its position.  Opens with the profile's values
// ("Preference": "ImportPLTORIGINE", "ImportHPGLRESOLUTION"); OK refuses a
// resolution out of range and keeps a good one in the profile.
class CDlgHpglImport : public FramedFormatDialog {
public:
    explicit CDlgHpglImport(QWidget* parent = nullptr);
    int KeepOrigin() const { return m_keepOrigin; }
    int Resolution() const { return m_resolution; }
    QLineEdit* ResolutionEdit() const { return m_edit; }
    QCheckBox* KeepBox() const { return m_keep; }
    void accept() override;

private:
    int m_keepOrigin = 1;
    int m_resolution = 1000;
    QLineEdit* m_edit;
    QCheckBox* m_keep;
};

// "Vecteur ou Bitmap ?": OK ("&Vectoriel") opens the file as vectors.
class CDlgWmfToVec : public FramedFormatDialog {
public:
    explicit CDlgWmfToVec(QWidget* parent = nullptr);
    QPushButton* VectorButton() const { return m_vector; }
    QPushButton* BitmapButton() const { return m_bitmap; }

private:
    QPushButton* m_vector;
    QPushButton* m_bitmap;
};

// "Information pour l'image": author, rights, description and title.
class CDlgInfoImage : public FramedFormatDialog {
public:
    CDlgInfoImage(int imageType, QWidget* parent = nullptr);
    void SetTexts(const std::string& author, const std::string& rights, const std::string& description,
                  const std::string& title);
    void GetTexts(std::string& author, std::string& rights, std::string& description, std::string& title) const;
    // 0 author, 1 copyright, 2 description, 3 title.
    QLineEdit* Edit(int index) const { return m_edits[index]; }
    QLabel* Label(int index) const { return m_labels[index]; }
    // The export kind, 0 to 4: kind 1 shows only the description, kind 4
    // everything but the title.
    int Kind() const { return m_kind; }

private:
    int m_kind;
    QLineEdit* m_edits[4];
    QLabel* m_labels[4];
};

// "Propriétés de l'image": resolution, borders, bits per pixel, JPEG
// compression and texts of a raster export.
class CExportImage : public FramedFormatDialog {
public:
    // The image type: 0 BMP, 1 JPEG, 2 black and white, 3 PNG, 4 TIFF.
    CExportImage(int imageType, QWidget* parent = nullptr);

    int m_imageType;
    int m_bitsPerPixel = 24;
    int m_compression = 2;
    int m_alpha = 0;
    int m_xResolution = 150, m_yResolution = 150;
    int m_sameResolution = 1;
    int m_borderX = 10, m_borderY = 10;
    std::string m_author, m_rights, m_description, m_title;

    QLineEdit* XEdit() const { return m_x; }
    QLineEdit* YEdit() const { return m_y; }
    QLineEdit* BorderXEdit() const { return m_bx; }
    QLineEdit* BorderYEdit() const { return m_by; }
    QCheckBox* SameBox() const { return m_same; }
    QSlider* Slider() const { return m_slider; }
    // The bits buttons "1", "4", "8", "16", "24" and "24 + Alpha" (index 0-5).
    QRadioButton* BitsButton(int index) const { return m_bits[index]; }
    QPushButton* ResetButton() const { return m_reset; }
    QPushButton* InfoButton() const { return m_info; }

    // What the export writes: the whole drawing (the first choice) or only
    // the selection, which can be chosen when there is one. The group shows
    // only when the caller offers the choice; after OK m_selectionOnly
    // holds it.
    void OfferScope(bool hasSelection);
    bool m_selectionOnly = false;
    QRadioButton* WholeDrawingButton() const { return m_whole; }
    QRadioButton* SelectionOnlyButton() const { return m_selection; }
    // The texts dialog opened by "Info"; tests may replace it.
    std::function<bool(CDlgInfoImage&)> runInfo;

    void OnReset();
    void OnInfo();
    void accept() override;

private:
    void Push();
    bool Pull();
    void OnBits(int index);
    void OnXChanged();
    void OnYChanged();

    QLineEdit *m_x, *m_y, *m_bx, *m_by;
    QCheckBox* m_same;
    QSlider* m_slider;
    QRadioButton* m_bits[6];
    QPushButton *m_reset, *m_info;
    class QGroupBox* m_scope;
    QRadioButton *m_whole, *m_selection;
    bool m_pushing = false;
};

// "Choix de la couleur transparente": the colours that become transparent
// in an image export. The picture is shown in a preview area that can be
// zoomed (1x to 5x) and panned; pressing or dragging over it samples the
// colours shown, which join the list on release; Delete takes the selected
// colours out of the list, "Réinitialiser" empties it, and with "Aperçu"
// the preview leaves out the pixels of the listed colours.
class CDlgChoixTransparent : public FramedFormatDialog {
public:
    explicit CDlgChoixTransparent(QWidget* parent = nullptr);
    // A copy of the picture and the caller's colour, first of the list. A
    // picture without pixels leaves the dialog without one and the list
    // empty.
    void SetImage(const RasterImage& picture, COLORREF colour);
    // The same without the copy: the picture is read where it stands, and
    // must outlive the dialog (an export's picture, tens of megabytes).
    void ShowImage(const RasterImage& picture, COLORREF colour);
    bool HasImage() const { return m_image->IsAllocated(); }
    int GetCount() const { return static_cast<int>(m_colours.size()); }
    // The colour at the index, or the caller's colour outside the list.
    COLORREF GetColor(int index) const;

    // The zoom factors of the items "1x" to "5x".
    static double ZoomFactor(int index);
    // Where the picture is painted now, in the preview area's pixels.
    QRect Destination() const;
    QRect ImageRect() const { return m_imageRect; }
    int HorizontalOffset() const { return m_offsetX; }
    int VerticalOffset() const { return m_offsetY; }
    bool PreviewOn() const { return m_previewOn; }

    QWidget* Picture() const { return m_picture; }
    QListWidget* List() const { return m_list; }
    QComboBox* Zoom() const { return m_zoom; }
    QScrollBar* HorizontalBar() const { return m_hbar; }
    QScrollBar* VerticalBar() const { return m_vbar; }
    QPushButton* PreviewButton() const { return m_previewButton; }
    QPushButton* ResetButton() const { return m_reset; }
    QPushButton* OkButton() const { return m_ok; }

    // The preview area's mouse, in its own pixels.
    void PressAt(QPoint p);
    void DragAt(QPoint p);
    void ReleaseAt();
    void OnReset();
    void RemoveSelectedColours();
    void PaintPicture(QPainter& p) const;
    // What the preview area shows of the picture at the present zoom and
    // offsets, at the area's own pixels (never larger than the area, however
    // large the picture): without the pixels of the listed colours while
    // "Aperçu" is on. Made again only when the picture, the list, the zoom,
    // the offsets or the area changed, not at every repaint.
    const QImage& PreviewPicture() const;
    // Where PreviewPicture() lies in the area.
    QRect PreviewPlace() const;
    // How many times the preview's picture was made (tells the repaints
    // reuse it).
    int PreviewBuilds() const { return m_previewBuilds; }

private:
    void OnZoomChanged();
    void AddItem(COLORREF c);
    void Sample(QPoint p);
    void ColoursChanged();
    RasterImage m_own;                     // the copy SetImage keeps
    const RasterImage* m_image = &m_own;  // the picture shown
    // The area's picture (PreviewPicture), and what it was made for.
    struct ShownFor {
        QRect destination, place;
        bool preview = false;
        int list = -1;
        bool operator==(const ShownFor&) const = default;
    };
    mutable QImage m_shown;
    mutable ShownFor m_shownFor;
    int m_listVersion = 0;    // counts the changes of the picture and the list
    mutable int m_previewBuilds = 0;
    QImage m_sampled;         // the area as painted when the press came
    COLORREF m_initial = RGB(255, 255, 255);
    std::vector<COLORREF> m_colours;
    std::vector<COLORREF> m_pending;
    QRect m_imageRect;
    int m_offsetX = 0, m_offsetY = 0;
    bool m_previewOn = true;
    QWidget* m_picture;
    QListWidget* m_list;
    QComboBox* m_zoom;
    QScrollBar* m_hbar;
    QScrollBar* m_vbar;
    QPushButton* m_previewButton;
    QPushButton* m_reset;
    QPushButton* m_ok;
};

// "Création pour le Web.": the web page options.
class CDlgWebExport : public FramedFormatDialog {
public:
    CDlgWebExport(const std::string& programFolder, QWidget* parent = nullptr);

    std::string m_pageName = "Web.html";
    std::string m_imageName = "Web.jpg";
    std::string m_folder;
    int m_borderX = 0, m_borderY = 0;
    std::string m_pagePath;
    std::string m_imagePath;
    int m_createPage = 0;
    int m_writeToFile = 1;

    QCheckBox* CreatePageBox() const { return m_create; }
    QCheckBox* WriteToFileBox() const { return m_write; }
    QPushButton* BrowseButton() const { return m_browse; }
    QLineEdit* PagePathEdit() const { return m_page; }
    // The save dialog of "Parcourir"; tests may replace it.  Answers the
    // chosen path or an empty string.
    std::function<std::string(const std::string& folder)> chooseFile;

    void OnCreatePage();
    void OnWriteToFile();
    void OnBrowse();
    void accept() override;

private:
    void Push();
    QLineEdit *m_bx, *m_by, *m_page;
    QLabel* m_image;
    QCheckBox *m_create, *m_write;
    QPushButton* m_browse;
};
