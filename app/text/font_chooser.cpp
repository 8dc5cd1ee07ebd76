/*
 * Lets the user pick a font, a height and a sample text, from the installed TrueType fonts (m_mode
 * 0) or from the .VLM vector fonts of a folder (m_mode 1). SetInitialFont comes before exec, and
 * GetChosenFont after it, reading m_fontName, m_lf, m_fontFolder and m_size, which outlive the
 * lists that accept clears. The list and mode handlers update these members and ask for a repaint,
 * and SampleBox calls back into PaintPreview, which draws from them. While writing_ is set, list
 * and text signals are ignored, so code that selects a row updates the members itself. Choosing a
 * folder or a font disc moves the program-wide vector font folder at once; after a disc, accept
 * and reject put the saved folder back.
 */
#include "app/text/font_chooser.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <system_error>

#include "app/shell/app_settings.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/error_log.h"
#include "app/text/font_missing.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "app/shell/units.h"
#include "document/fonts.h"
#include "fonts/installed_fonts.h"
#include "fonts/vlm_preview.h"
#include "platform/atomic_write.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/qt_surface.h"
#include "platform/gfx/raster_image.h"
#include "platform/qt_text.h"
#include "text/text_line.h"
#include "text/vlm_font.h"
#include "geometry/scalcul.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/strings.h"

namespace fs = std::filesystem;

namespace pavrino::app {

namespace {

QString Q(const CString& s) { return ToQString(s); }
CString C(const QString& s) { return FromQString(s); }

// An empty prefix matches any text, so SelectFaceStartingWith tests for that case itself.
bool StartsWithNoCase(const CString& text, const CString& prefix) {
  return text.GetLength() >= prefix.GetLength() && text.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

CString Upper(CString s) {
  s.MakeUpper();
  return s;
}

// How many of the unit make one inch, the common measure ConvertUnit goes through. An unknown unit
// counts as inches.
double UnitFactor(int unit) {
  switch (unit) {
    case kUnitCm: return 2.54;
    case kUnitInch: return 1.0;
    case kUnitPoint: return 72.0;
    case kUnitPica: return 6.0;
    case kUnitPixel: {
      // Pixels depend on the screen; without a screen, or with a resolution that is not positive,
      // 96 per inch keeps ConvertUnit from dividing by zero.
      const QScreen* s = QGuiApplication::primaryScreen();
      const double dpi = s ? s->logicalDotsPerInchX() : 96.0;
      return dpi > 0 ? dpi : 96.0;
    }
    case kUnitMm: return 25.4;
    default: return 1.0;
  }
}

// The preview box: painted through a device context on an image.
class SampleBox : public QWidget {
 public:
  // The dialog is not owned: this box is a widget inside it, and paintEvent reads the dialog's
  // current choice through the pointer.
  explicit SampleBox(CDlgPolice* dlg, QWidget* parent) : QWidget(parent), dlg_(dlg) { setMinimumSize(360, 120); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      // The inner block ends the device context before the image is put on the widget. Without a
      // context the box stays white.
      std::unique_ptr<CDC> dc = CreateImageDC(&image);
      if (dc) dlg_->PaintPreview(dc.get(), CRect(0, 0, width(), height()));
    }
    QPainter(this).drawImage(0, 0, image);
  }

 private:
  CDlgPolice* dlg_;
};

}  // namespace

// The font source is not owned and may be null, in which case Fonts() falls back to the program's
// own. The constructor only builds and connects the controls; the lists are filled by OnInitDialog
// when exec runs.
CDlgPolice::CDlgPolice(QWidget* parent, fonts::InstalledFonts* fonts)
    : FramedDialog(parent, 12, 3), fonts_(fonts) {
  setWindowTitle(QText(kStrChooserCaption));
  m_fontFolder = Folders().vlm.empty() ? fs::path(".") : Folders().vlm;

  trueTypeButton_ = new QPushButton(QText(kStrChooserTrueType), this);
  vectorButton_ = new QPushButton(QText(kStrChooserVector), this);
  for (QPushButton* b : {trueTypeButton_, vectorButton_}) b->setCheckable(true);
  modes_ = new QButtonGroup(this);
  modes_->setExclusive(true);
  // The button ids are the values of m_mode: 0 for TrueType, 1 for vector.
  modes_->addButton(trueTypeButton_, 0);
  modes_->addButton(vectorButton_, 1);

  faces_ = new QListWidget(this);
  faces_->setObjectName("faces");
  // Sorting means that a row number need not be an index into m_installed; OnFaceSelected checks
  // the name for this reason.
  faces_->setSortingEnabled(true);
  styles_ = new QListWidget(this);
  styles_->setObjectName("styles");
  sizeEdit_ = new QLineEdit(this);
  sizeEdit_->setObjectName("size");
  unitLabel_ = new QLabel(this);
  textEdit_ = new QPlainTextEdit(this);
  textEdit_->setObjectName("text");

  auto* fontBox = new QGroupBox(QText(kStrChooserFonts), this);
  auto* fontLayout = new QGridLayout(fontBox);
  fontLayout->addWidget(trueTypeButton_, 0, 0);
  fontLayout->addWidget(vectorButton_, 0, 1);
  fontLayout->addWidget(faces_, 1, 0);
  fontLayout->addWidget(styles_, 1, 1);
  searchButton_ = new QPushButton(QText(kStrChooserSearch), this);
  searchButton_->setObjectName("search");
  catalogueButton_ = new QPushButton(QText(kStrChooserCatalogue), this);
  catalogueButton_->setObjectName("catalogue");
  fontLayout->addWidget(searchButton_, 2, 0);
  fontLayout->addWidget(catalogueButton_, 2, 1);

  auto* sizeBox = new QGroupBox(QText(kStrChooserHeight), this);
  auto* sizeLayout = new QHBoxLayout(sizeBox);
  sizeLayout->addWidget(sizeEdit_);
  sizeLayout->addWidget(unitLabel_);

  auto* textBox = new QGroupBox(QText(kStrChooserText), this);
  auto* textLayout = new QVBoxLayout(textBox);
  textLayout->addWidget(textEdit_);

  preview_ = new QGroupBox(QText(kStrChooserPreview), this);
  auto* previewLayout = new QVBoxLayout(preview_);
  auto* sample = new SampleBox(this, preview_);
  sample->setObjectName("sample");
  sampleBox_ = sample;
  previewLayout->addWidget(sample);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QText(kStrChooserAccept), QDialogButtonBox::AcceptRole);
  buttons->addButton(QText(kStrChooserCancel), QDialogButtonBox::RejectRole);
  ok->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(fontBox, 0, 0, 2, 1);
  grid->addWidget(sizeBox, 0, 1);
  grid->addWidget(textBox, 1, 1);
  grid->addWidget(preview_, 2, 0, 1, 2);
  grid->addWidget(buttons, 3, 0, 1, 2);

  connect(buttons, &QDialogButtonBox::accepted, this, &CDlgPolice::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDlgPolice::reject);
  // clicked comes from the user's action and not from setChecked, so WriteControls can set the
  // buttons without starting a mode change.
  connect(trueTypeButton_, &QPushButton::clicked, this, [this] { OnTrueTypeMode(); });
  connect(vectorButton_, &QPushButton::clicked, this, [this] { OnVectorMode(); });
  connect(searchButton_, &QPushButton::clicked, this, [this] { OnSearchFolder(); });
  connect(catalogueButton_, &QPushButton::clicked, this, [this] { OnFontCd(); });
  connect(faces_, &QListWidget::currentRowChanged, this, [this] {
    if (!writing_) OnFaceSelected();
  });
  connect(styles_, &QListWidget::currentRowChanged, this, [this] {
    if (!writing_) OnStyleSelected();
  });
  // Every change of the size box counts, also the dialog's own writes.
  connect(sizeEdit_, &QLineEdit::textChanged, this, [this] { m_sizeEdited = 1; });
  connect(textEdit_, &QPlainTextEdit::textChanged, this, [this] {
    if (!writing_) OnTextChange();
  });
}

CDlgPolice::~CDlgPolice() = default;

fonts::InstalledFonts& CDlgPolice::Fonts() const { return fonts_ ? *fonts_ : fonts::AppFonts(); }

// The size is given in inches and stays so until OnInitDialog turns it into the display unit. For
// a vector font, fontName is the name as CDocFonts::VectorFontName builds it; FillVectorList later
// replaces it with the bare file name. An empty sample leaves just the line break in m_bigChar,
// which DrawVectorPreview takes as "no letter".
void CDlgPolice::SetInitialFont(double size, int trueType, const CString& sample, const CString& fontName,
                                const fs::path& fontFolder, int unit) {
  m_size = size;
  m_sample = sample;
  m_bigChar = sample.Left(1) + "\n";
  m_fontFolder = fontFolder;
  m_unit = unit;
  m_mode = trueType ? 0 : 1;
  m_fontName = fontName;
}

// Goes through inches: 0.5 inch to millimetres is 0.5 / 1.0 * 25.4 = 12.7, and 12.7 mm to
// centimetres is 12.7 / 25.4 * 2.54 = 1.27.
double CDlgPolice::ConvertUnit(double value, int from, int to) { return value / UnitFactor(from) * UnitFactor(to); }

// The size goes out in inches. An edited m_size is in the display unit and is converted; otherwise
// the starting value is returned as it came, without the rounding done for display. In vector mode
// lf keeps what the caller put in it, apart from the underline and strikeout flags.
void CDlgPolice::GetChosenFont(double& size, int& trueType, CString& fontName, LOGFONTA& lf) const {
  size = m_sizeEdited ? ConvertUnit(m_size, m_unit, kUnitInch) : m_initialSize;
  if (m_mode == 0) {
    trueType = 1;
    fontName = m_fontName;
    lf = m_lf;
  } else {
    trueType = 0;
    // m_fontName is a bare file name here, so the folder is joined on again to give the form
    // SetInitialFont takes.
    fontName = CDocFonts::VectorFontName(m_fontFolder / PathFromCString(m_fontName));
  }
  lf.lfUnderline = static_cast<BYTE>(m_underline);
  lf.lfStrikeOut = static_cast<BYTE>(m_strikeOut);
}

// The lists are filled before the dialog runs, so a message about missing fonts comes up before
// the dialog itself.
int CDlgPolice::exec() {
  OnInitDialog();
  return FramedDialog::exec();
}

// Puts the members into the controls. writing_ is a plain flag and not a counter: a helper that
// ends with writing_ = false also ends its caller's protection, so such helpers are called outside
// the guarded parts.
void CDlgPolice::WriteControls() {
  writing_ = true;
  trueTypeButton_->setChecked(m_mode == 0);
  vectorButton_->setChecked(m_mode == 1);
  sizeEdit_->setText(LanguageDecimals(QString::number(m_size, 'g', 10)));
  unitLabel_->setText(Q(m_unitName));
  // Setting the same text again would move the cursor and drop the undo history of the edit box,
  // so it is written just when it differs.
  if (C(textEdit_->toPlainText()) != m_text) textEdit_->setPlainText(Q(m_text));
  writing_ = false;
}

bool CDlgPolice::ReadControls() {
  bool ok = false;
  const double size = TypedNumber(sizeEdit_->text(), &ok);
  // The text is taken before the number is judged, so OnTextChange gets the new text even when the
  // size box holds no number.
  m_text = C(textEdit_->toPlainText());
  if (!ok) {
    AfxMessageBox(kStrEnterNumber, MB_OK | MB_ICONEXCLAMATION);
    sizeEdit_->setFocus();
    return false;
  }
  m_size = size;
  return true;
}

// Starts in the mode asked for and falls back to the other when that list cannot be filled. When
// both fail, m_mode stays as it was and the controls are still written.
void CDlgPolice::OnInitDialog() {
  // The inches are kept before the next line converts and rounds m_size for display; GetChosenFont
  // and accept use them for an unedited size.
  m_initialSize = m_size;
  m_size = RoundDecimals(ConvertUnit(m_size, kUnitInch, m_unit), Prefs().precision);
  m_unitName = SCalcul::GetUnitName(m_unit);
  if (m_mode == 0) {
    if (!FillTrueTypeList()) {
      if (!FillVectorList()) {
        WriteControls();
        return;
      }
      m_mode = 1;
      styles_->hide();
      styles_->setEnabled(false);
    }
  } else {
    styles_->hide();
    styles_->setEnabled(false);
    if (!FillVectorList()) {
      if (!FillTrueTypeList()) {
        WriteControls();
        return;
      }
      m_mode = 0;
      styles_->show();
      styles_->setEnabled(true);
    }
  }
  faces_->setFocus();
  WriteControls();
}

// Selects the first row that begins with the prefix, in any letter case, or row 0 when none does;
// an empty list gets row -1. The signal is muted, so the caller must read the current item and set
// the font itself.
void CDlgPolice::SelectFaceStartingWith(const CString& prefix) {
  int row = 0;
  if (!prefix.IsEmpty())
    for (int i = 0; i < faces_->count(); ++i)
      if (StartsWithNoCase(C(faces_->item(i)->text()), prefix)) {
        row = i;
        break;
      }
  writing_ = true;
  faces_->setCurrentRow(faces_->count() ? row : -1);
  writing_ = false;
}

// Reads the styles of the entry's face into m_styles in the same order as the rows of styles_.
// That list is not sorted, so OnStyleSelected can use a row as an index.
void CDlgPolice::ListStyles(const ENUMLOGFONTEXA& entry) {
  Fonts().EnumFontFaces(fonts::FaceOf(entry), m_styles);
  writing_ = true;
  styles_->clear();
  for (const ENUMLOGFONTEXA& s : m_styles) styles_->addItem(Q(CString(s.elfStyle)));
  writing_ = false;
}

// Selects the face of m_lf and the style whose full name is m_fontName, or the first of each when
// there is no match, then copies the result back into both members. With no installed font it
// returns false before touching the list, which OnTrueTypeMode relies on.
bool CDlgPolice::FillTrueTypeList() {
  // The enumeration is kept for later mode changes until accept or reject clears it.
  if (m_installed.empty()) Fonts().CopyInstalledFonts(m_installed);
  if (m_installed.empty()) {
    AfxMessageBox(kStrNoTrueTypeFont, MB_OK);
    ErrorLog::LogError(LoadStringId(kStrNoTrueTypeFontLog).GetString());
    return false;
  }
  writing_ = true;
  faces_->clear();
  CString wanted;
  // m_lf is wrapped in an enumeration entry so that its face name is taken the same way as those
  // of the installed fonts.
  const CString current = fonts::FaceOf(ENUMLOGFONTEXA{m_lf, {}, {}, {}});
  for (const ENUMLOGFONTEXA& e : m_installed) {
    const CString face = fonts::FaceOf(e);
    if (face.IsEmpty()) continue;
    faces_->addItem(Q(face));
    if (face.CompareNoCase(current) == 0) wanted = face;
  }
  writing_ = false;
  SelectFaceStartingWith(wanted);
  const CString face = faces_->currentItem() ? C(faces_->currentItem()->text()) : CString();
  const ENUMLOGFONTEXA* entry = nullptr;
  for (const ENUMLOGFONTEXA& e : m_installed)
    if (fonts::FaceOf(e) == face) {
      entry = &e;
      break;
    }
  if (entry) {
    ListStyles(*entry);
    if (!m_styles.empty()) {
      std::size_t chosen = 0;
      for (std::size_t i = 0; i < m_styles.size(); ++i)
        if (m_fontName.CompareNoCase(m_styles[i].elfFullName) == 0) {
          chosen = i;
          break;
        }
      writing_ = true;
      styles_->setCurrentRow(static_cast<int>(chosen));
      writing_ = false;
      m_fontName = CString(m_styles[chosen].elfFullName);
      m_lf = m_styles[chosen].elfLogFont;
    } else {
      // A face that lists no styles is used through its own entry.
      m_fontName = CString(entry->elfFullName);
      m_lf = entry->elfLogFont;
    }
  }
  // m_lf was replaced as a whole above, which drops these two flags, so they are set again from
  // the dialog's own values.
  m_lf.lfUnderline = static_cast<BYTE>(m_underline);
  m_lf.lfStrikeOut = static_cast<BYTE>(m_strikeOut);
  return true;
}

// Lists the fonts of m_fontFolder under their display names. m_nameMap leads from display name to
// file name, and m_pathMap from the upper-case document name to display name. On success
// m_fontName becomes the file name of the selected row; on failure it is left alone.
bool CDlgPolice::FillVectorList() {
  m_nameMap.clear();
  m_pathMap.clear();
  const fs::path& folder = m_fontFolder;
  const fs::path list = folder / "WinFile.NAM";
  writing_ = true;
  faces_->clear();
  writing_ = false;
  // The folder's file names, to find index files in any letter case.
  std::vector<CString> names;
  std::set<CString> upperNames;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const CString name = CStringFromPath(it->path().filename());
    // A file whose name program text cannot hold cannot be named by a text.
    if (!PathFitsCString(it->path().filename())) continue;
    names.push_back(name);
    upperNames.insert(Upper(name));
  }
  // A directory is read in no fixed order; sorting makes the processing order the same on each
  // run.
  std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.str() < b.str(); });
  bool any = false;
  int added = 0;
  for (const CString& name : names) {
    if (name.GetLength() < 4 || Upper(name.Right(4)) != ".VLM") continue;
    any = true;
    // Index files end in .VLM too but are no fonts of their own: ROMAN.VLM is listed, while
    // ROMANIND.VLM just has to be present for it.
    if (name.GetLength() >= 7 && Upper(name.Right(7)) == "IND.VLM") continue;
    // A font without its index file cannot be read.
    if (!upperNames.count(Upper(name.Left(name.GetLength() - 4) + "ind.Vlm"))) continue;
    // WinFile.NAM maps file names to display names. A file without an entry shows its file name,
    // and names are cut to 59 characters.
    CString display = GetPrivateProfileString("FILE", name.GetString(), name.GetString(), list).Left(59);
    m_nameMap[display] = name;
    m_pathMap[Upper(CDocFonts::VectorFontName(folder / PathFromCString(name)))] = display;
    writing_ = true;
    faces_->addItem(Q(display));
    writing_ = false;
    ++added;
  }
  if (!any || added == 0) {
    ErrorLog::LogError(LoadStringId(kStrNoVectorFontLog).GetString());
    AfxMessageBox(kStrNoVectorFontFolder, MB_OK);
    return false;
  }
  // The starting font is found by its full document name. A TrueType name left over from the other
  // mode is normally not in the map, and then the first row is taken.
  const auto found = m_pathMap.find(Upper(m_fontName));
  SelectFaceStartingWith(found == m_pathMap.end() ? CString() : found->second);
  if (faces_->currentItem()) m_fontName = m_nameMap[C(faces_->currentItem()->text())];
  return true;
}

void CDlgPolice::RefillVectorList() {
  writing_ = true;
  faces_->clear();
  for (const auto& [display, file] : m_nameMap) faces_->addItem(Q(display));
  writing_ = false;
  SelectFaceStartingWith(m_fontName);
  if (faces_->currentItem()) m_fontName = m_nameMap[C(faces_->currentItem()->text())];
}

// When the TrueType list cannot be filled, the mode goes back to 1. FillTrueTypeList has then not
// cleared the list, so vector faces that were shown are still there.
void CDlgPolice::OnTrueTypeMode() {
  faces_->setFocus();
  if (m_mode != 0) {
    m_mode = 0;
    if (FillTrueTypeList()) {
      styles_->show();
      styles_->setEnabled(true);
      preview_->update();
    } else {
      m_mode = 1;
    }
  }
  sizeEdit_->show();
  unitLabel_->show();
  // Marks the vector map as out of date, so the next change to vector mode reads the folder again.
  m_mapValid = 0;
}

// Does its work just when m_mode is 0. OnSearchFolder and OnFontCd set m_mode to 0 first, so that
// the new folder is read even if vector fonts are already shown.
void CDlgPolice::OnVectorMode() {
  faces_->setFocus();
  if (m_mode == 0) {
    m_mode = 1;
    writing_ = true;
    faces_->clear();
    writing_ = false;
    bool ok = true;
    if (!m_nameMap.empty() && m_mapValid)
      RefillVectorList();
    else
      ok = FillVectorList();
    if (ok) {
      styles_->setEnabled(false);
      styles_->hide();
      WriteControls();
      preview_->update();
    } else {
      // m_mode is already 1 here, which OnTrueTypeMode needs in order to fill the TrueType list
      // again.
      OnTrueTypeMode();
      styles_->setEnabled(true);
      styles_->show();
      WriteControls();
    }
  }
  sizeEdit_->show();
  unitLabel_->show();
  m_mapValid = 1;
}

void CDlgPolice::OnFaceSelected() {
  const int row = faces_->currentRow();
  if (row < 0) return;
  const CString text = C(faces_->item(row)->text());
  if (m_mode == 0) {
    const ENUMLOGFONTEXA* entry = nullptr;
    // The row is tried as an index first and accepted if the name agrees. Sorting and skipped
    // nameless entries can shift the rows, and then the list is searched by name.
    if (row < static_cast<int>(m_installed.size()) && fonts::FaceOf(m_installed[row]).CompareNoCase(text) == 0)
      entry = &m_installed[row];
    for (std::size_t i = 0; !entry && i < m_installed.size(); ++i)
      if (fonts::FaceOf(m_installed[i]).CompareNoCase(text) == 0) entry = &m_installed[i];
    if (entry) {
      ListStyles(*entry);
      if (!m_styles.empty()) {
        writing_ = true;
        // A new face starts with its first style; the signal is muted because the font is set
        // directly below.
        styles_->setCurrentRow(0);
        writing_ = false;
        m_fontName = CString(m_styles[0].elfFullName);
        m_lf = m_styles[0].elfLogFont;
      } else {
        m_fontName = CString(entry->elfFullName);
        m_lf = entry->elfLogFont;
      }
    }
    m_lf.lfUnderline = static_cast<BYTE>(m_underline);
    m_lf.lfStrikeOut = static_cast<BYTE>(m_strikeOut);
  } else {
    const auto it = m_nameMap.find(text);
    if (it != m_nameMap.end()) m_fontName = it->second;
  }
  preview_->update();
}

void CDlgPolice::OnStyleSelected() {
  const int row = styles_->currentRow();
  if (row < 0 || row >= static_cast<int>(m_styles.size())) return;
  m_lf = m_styles[row].elfLogFont;
  m_lf.lfUnderline = static_cast<BYTE>(m_underline);
  m_lf.lfStrikeOut = static_cast<BYTE>(m_strikeOut);
  m_fontName = CString(m_styles[row].elfFullName);
  preview_->update();
}

void CDlgPolice::OnTextChange() {
  ReadControls();
  m_sample = m_text;
  preview_->update();
}

// ---------------------------------------------------------------- preview

void CDlgPolice::PaintPreview(CDC* dc, const CRect& box) {
  dc->FillSolidRect(&box, RGB(255, 255, 255));
  if (m_mode == 1)
    DrawVectorPreview(dc, box);
  else
    DrawTrueTypePreview(dc, box);
}

// Measures the first sample character, or the grid's characters, at a trial height and scales that
// to the box, with 1.15 as margin. At lfHeight 16 the factor is 3 and the trial height 48; an
// extent of 30 by 56 in a box of 360 by 120 gives s = min(12, 2.14), so the height is about 89. If
// the font cannot be made, s stays 1.
double CDlgPolice::FitTrueTypeHeight(CDC* dc, const CRect& box, double& height, double& width) {
  LOGFONTA lf = m_lf;
  if (lf.lfHeight < 1) lf.lfHeight = 1;
  const int k = static_cast<int>(60.0 / lf.lfHeight);
  lf.lfHeight *= k;
  lf.lfWidth *= k;
  // A height above 60 makes the factor 0 and wipes out both values, so they are brought back to 1
  // before measuring.
  if (lf.lfHeight == 0) lf.lfHeight = 1;
  if (lf.lfWidth == 0) lf.lfWidth = 1;
  CString chars = m_sample.Left(1);
  if (m_gridMode) {
    chars = CString();
    for (char c = m_gridFirst; c <= m_gridLast; ++c) chars += CString(c);
  }
  CFont font;
  double s = 1.0;
  if (font.CreateFontIndirect(&lf)) {
    CFont* old = dc->SelectObject(&font);
    CSize size = dc->GetTextExtent(chars);
    if (m_gridRows == 3) {
      // Three rows: the widest and tallest of the three thirds.
      const int n = chars.GetLength();
      size = CSize(0, 0);
      for (int start : {0, n / 3, 2 * n / 3}) {
        const CSize piece = dc->GetTextExtent(chars.Mid(start, n / 3));
        size.cx = std::max(size.cx, piece.cx);
        size.cy = std::max(size.cy, piece.cy);
      }
    }
    if (m_gridMode && m_gridFlag == 0) size.cy *= 3;
    dc->SelectObject(old);
    const double wide = size.cx > 0 ? size.cx : 1;
    const double tall = size.cy > 0 ? size.cy : 1;
    s = std::min(box.Width() / wide, box.Height() / tall);
  }
  height = lf.lfHeight * s / 1.15;
  width = lf.lfWidth * s / 1.15;
  return s;
}

void CDlgPolice::DrawTrueTypePreview(CDC* dc, const CRect& box) {
  dc->SetTextColor(RGB(0, 0, 0));
  dc->SetBkColor(RGB(255, 255, 255));
  const LONG keptHeight = m_lf.lfHeight;
  double h = 0, w = 0;
  // This fits one character or the grid, so the whole sample can still be too wide; the loop below
  // deals with that.
  FitTrueTypeHeight(dc, box, h, w);
  LOGFONTA lf = m_lf;
  lf.lfHeight = static_cast<LONG>(h) > 0 ? static_cast<LONG>(h) : 1;
  // Width 0 lets the font keep its natural proportions at the new height.
  lf.lfWidth = 0;
  // Shrink until the sample fits; a sample too long for the smallest
  // height, or a font that cannot be made, stops the loop.
  for (int round = 0; round < 64; ++round) {
    CFont font;
    if (!font.CreateFontIndirect(&lf)) break;
    CFont* old = dc->SelectObject(&font);
    const CSize size = dc->GetTextExtent(m_sample);
    dc->SelectObject(old);
    if (size.cx < box.Width() || lf.lfHeight <= 1) break;
    // With a box 360 wide and a sample 710 wide at height 90, the next height is floor(360 / 720 *
    // 0.9 * 90) = 40. The next line makes the height drop by at least 1 and not go below 1.
    const LONG next = static_cast<LONG>(std::floor(box.Width() / (size.cx + 10.0) * 0.9 * lf.lfHeight));
    lf.lfHeight = std::max<LONG>(1, std::min(next, lf.lfHeight - 1));
  }
  CFont font;
  if (font.CreateFontIndirect(&lf)) {
    CFont* old = dc->SelectObject(&font);
    CRect r = box;
    r.left += 5;
    dc->DrawText(m_sample.GetString(), m_sample.GetLength(), &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    dc->SelectObject(old);
  }
  m_lf.lfHeight = keptHeight;
  m_lf.lfWidth = 0;
}

void CDlgPolice::DrawVectorPreview(CDC* dc, const CRect& box) {
  if (ImprovedDisplay()) {
    DrawRenderedPreview(dc, m_sample, box);
    return;
  }
  const fs::path path = m_fontFolder / PathFromCString(m_fontName);
  fonts::VlmGlyphPreview preview;
  if (preview.LoadFontTables(path) != 0) {
    if (unreadableFont_ != path) {
      // The path is stored before the message appears: closing the message can repaint the box,
      // and the same font would then report itself again.
      unreadableFont_ = path;
      AfxMessageBox(kStrNoVectorFontFolder, MB_OK);
    }
    return;
  }
  // The byte is read as unsigned, so an accented letter such as 0xE9 becomes 233 and not a
  // negative character code.
  const int big = m_bigChar.IsEmpty() || m_bigChar.GetAt(0) == '\n' ? 'A' : static_cast<unsigned char>(m_bigChar.GetAt(0));
  preview.DrawVlmGlyph(dc, big, false, m_sample, 0, box);
  const CPoint origin = dc->SetWindowOrg(5, 0);
  for (int i = 0; i < m_sample.GetLength(); ++i) {
    const int c = static_cast<unsigned char>(m_sample.GetAt(i));
    // A space is not drawn, but i still counts it, so the following letters keep their position in
    // the sample.
    if (c != ' ') preview.DrawVlmGlyph(dc, c, true, m_sample, i, box);
  }
  dc->SetWindowOrg(origin.x, origin.y);
}

// Renders the text as a real text element into a bitmap, then scales that into the box.
// renderedDestination_ is emptied first, so it stays empty after an early return.
void CDlgPolice::DrawRenderedPreview(CDC* dc, const CString& text, const CRect& box) {
  renderedDestination_ = CRect();
  const fs::path path = m_fontFolder / PathFromCString(m_fontName);
  std::error_code ec;
  if (text.IsEmpty() || !fs::exists(path, ec)) return;
  // The element is styled on its own: solid black letters without outline;
  // the program's settings for new elements are not touched.
  ETextLine line;
  LOGFONTA lf = m_lf;
  const double size = text.GetLength() == 1 ? 5.5 : 1.5;
  line.InitText(text, size, 0, 0, dc, nullptr, CDocFonts::VectorFontName(path), 0, &lf, true);
  line.SetPenWidth(1, 0);
  line.SetBrushColor(RGB(0, 0, 0), 0);
  line.SetBrushStyle(BS_SOLID, 0);
  line.SetPenStyle(PS_NULL, 0);
  line.SetPenColor(RGB(0, 0, 0), 0);
  line.RecalcBounds(TRUE);
  CRect b;
  line.GetBounds(&b, FALSE);
  b.NormalizeRect();
  b.InflateRect(200, 200);
  // 10000 document units become 100 pixels: bounds 30000 wide give 300 pixels, and the 200 added
  // on each side gives 2 more per side. Empty or huge sizes are refused before a bitmap is made.
  const int w = static_cast<int>(b.Width() / 10000.0 * 100), h = static_cast<int>(b.Height() / 10000.0 * 100);
  if (w <= 0 || h <= 0 || w > 20000 || h > 20000) return;
  RasterImage bitmap;
  if (!bitmap.Create(w, h, 24)) return;
  bitmap.SetResolution(100, 100);
  if (!bitmap.Fill(RGB(255, 255, 255))) return;
  {
    SRenderRecord rec;
    rec.bitmap = &bitmap;
    rec.left = b.left;
    rec.right = b.right;
    rec.top = b.bottom;  // the element's top is its larger y
    rec.bottom = b.top;
    rec.fit = 2;
    rec.smooth = 2;
    line.DrawInBitmapDC(rec);
  }
  // The tighter direction decides, with 1.15 as margin. A bitmap of 400 by 200 in a box of 360 by
  // 120 has s = 0.6 / 1.15, becomes 208 by 104, and is moved in by 76 and 8 to sit in the centre.
  const double s = std::min(static_cast<double>(box.Width()) / w, static_cast<double>(box.Height()) / h) / 1.15;
  const int nw = static_cast<int>(w * s), nh = static_cast<int>(h * s);
  if (nw <= 0 || nh <= 0) return;
  CRect dest(box.left, box.top, box.left + nw, box.top + nh);
  dest.OffsetRect((box.Width() - nw) / 2, (box.Height() - nh) / 2);
  bitmap.Paint(*dc, dest, nullptr, &dest);
  renderedDestination_ = dest;
}

void CDlgPolice::InvalidatePreviews(bool big, bool sample) {
  if (!sampleBox_) return;
  if (sample)
    sampleBox_->update();
  else if (big)
    sampleBox_->update(sampleBox_->rect().adjusted(5, 5, -5, -5));
}

// Changes the big letter of the plain vector preview; the sample text stays as it is.
void CDlgPolice::OnChar(char c) {
  m_bigChar = CString(c);
  InvalidatePreviews(true, false);
}

void CDlgPolice::keyPressEvent(QKeyEvent* e) {
  // Only characters that reach the dialog itself, no control having taken
  // them.
  const QString t = e->text();
  // A character must become exactly one byte of program text to be used. Enter and Escape carry no
  // printable text and go on to the base class.
  if (t.size() == 1 && t[0].isPrint()) {
    const CString c = CString::FromUtf8(t.toStdString());
    if (c.GetLength() == 1) {
      OnChar(c[0]);
      return;
    }
  }
  FramedDialog::keyPressEvent(e);
}

void CDlgPolice::SetGrid(char first, char last, int rows, int flag) {
  m_gridFirst = first;
  m_gridLast = last;
  m_gridRows = rows;
  m_gridFlag = flag;
  // This switch is shared by the whole program, so the improved display stays on after this dialog
  // closes.
  ImprovedDisplay() = 1;
  if (!m_gridMode) {
    m_gridMode = 1;
    // The dialog is widened once, on the first call; later calls just change the grid.
    resize(width() + 200, height());
  }
  InvalidatePreviews(true, true);
}

int& ImprovedDisplay() {
  static int improved = 1;
  return improved;
}

// A size that is no number keeps the dialog open. The lists are cleared at the end, but the
// members GetChosenFont reads are kept.
void CDlgPolice::accept() {
  if (!ReadControls()) return;
  if (m_cdFlag) {
    // The font folder is the program's own again; the font chosen on the
    // disc is installed there, or used from the disc when it cannot be.
    SetAppFontFolder(m_savedFontFolder);
    m_cdFlag = 0;
    if (m_mode == 1 && CopyFontFromCd()) m_fontFolder = AppFontFolder();
  }
  m_installed.clear();
  m_styles.clear();
  if (m_sizeEdited == 0)
    m_size = m_initialSize;
  else if (m_size <= 0)
    m_size = 0.1;
  m_nameMap.clear();
  m_pathMap.clear();
  FramedDialog::accept();
}

// Undoes a disc's folder change. A folder taken with OnSearchFolder has m_cdFlag at 0 and stays in
// force after a cancel.
void CDlgPolice::reject() {
  if (m_cdFlag) {
    SetAppFontFolder(m_savedFontFolder);
    m_cdFlag = 0;
  }
  m_nameMap.clear();
  m_pathMap.clear();
  m_installed.clear();
  m_styles.clear();
  FramedDialog::reject();
}

fs::path AppFontFolder() { return CDocFonts::VectorFontFolder(); }

void SetAppFontFolder(const fs::path& folder) {
  CDocFonts::SetVectorFontFolder(folder);
  Folders().vlm = folder;
  // A font named without its folder is another font now: read again.
  vlm::Close();
  vlm::ReleaseTables();
}

namespace {

// Tries the exact name first, then compares without regard to letter case, and returns the path as
// spelled on disk. A folder that cannot be read gives no result.
std::optional<fs::path> FindInFolder(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  if (fs::is_regular_file(folder / name, ec)) return folder / name;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (Upper(CString::FromUtf8(it->path().filename().string())) == Upper(CString::FromUtf8(name))) return it->path();
  return std::nullopt;
}

}  // namespace

void CDlgPolice::OnSearchFolder() {
  const auto chosen = FontPrompts().vectorFont(this, LoadStringId(kStrSearchFontFolder));
  if (!chosen) return;
  const fs::path folder = chosen->parent_path();
  // Mode 0, empty maps and m_mapValid 0 together make OnVectorMode read the new folder instead of
  // reusing the old list.
  m_mode = 0;
  writing_ = true;
  faces_->clear();
  writing_ = false;
  m_nameMap.clear();
  m_pathMap.clear();
  m_fontFolder = folder;
  SetAppFontFolder(folder);
  m_mapValid = 0;
  OnVectorMode();
  // The chosen folder replaces any disc, so accept and reject have nothing to put back.
  m_cdFlag = 0;
}

void CDlgPolice::OnFontCd() {
  // The font disc is a folder the user picks; its fonts are in "VLM".
  const auto disc = FontPrompts().discFolder(this);
  std::optional<fs::path> cd;
  if (disc) {
    std::error_code ec;
    for (fs::directory_iterator it(*disc, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_directory(ec) && Upper(CString::FromUtf8(it->path().filename().string())) == "VLM") cd = it->path();
  }
  if (!cd) {
    AfxMessageBox(kStrInsertFontDisc, MB_OK);
    return;
  }
  // Saved on the first disc only: a second disc would otherwise store the first one's folder as
  // the program's own.
  if (!m_cdFlag) m_savedFontFolder = AppFontFolder();
  m_mode = 0;
  writing_ = true;
  faces_->clear();
  writing_ = false;
  m_nameMap.clear();
  m_pathMap.clear();
  m_fontFolder = *cd;
  SetAppFontFolder(*cd);
  m_mapValid = 0;
  OnVectorMode();
  m_cdFlag = 1;
}

// Returns 1 when both the font and its index were copied. A file of either name already in the
// target folder, in any letter case, is left alone and gives 0; accept then goes on using the font
// from the disc.
int CDlgPolice::CopyFontFromCd() {
  const fs::path& cd = m_fontFolder;
  const fs::path installed = AppFontFolder();
  const std::string name = CString(m_fontName).ToUtf8();
  const auto font = FindInFolder(cd, name);
  if (!font || name.size() < 4) return 0;
  // Cuts the extension and adds the index ending: ROMAN.VLM gives ROMANInd.vlm. The length test
  // above keeps the subtraction from going below zero.
  const std::string indexName = name.substr(0, name.size() - 4) + "Ind.vlm";
  const auto index = FindInFolder(cd, indexName);
  std::error_code ec;
  fs::create_directories(installed, ec);
  const fs::path fontCopy = installed / font->filename();
  if (FindInFolder(installed, font->filename().string()) || !CopyToNewFile(*font, fontCopy)) return 0;
  if (!index || FindInFolder(installed, index->filename().string()) ||
      !CopyToNewFile(*index, installed / index->filename())) {
    fs::remove(fontCopy, ec);  // the pair or nothing
    return 0;
  }
  if (const auto list = FindInFolder(cd, "WinFile.NAM")) {
    const CString display = GetPrivateProfileString("FILE", m_fontName.GetString(), m_fontName.GetString(), *list);
    // Carries the display name over to the installed list, so the font shows the same name there
    // as on the disc.
    WritePrivateProfileString("FILE", m_fontName.GetString(), display.GetString(), installed / "WinFile.NAM");
  }
  return 1;
}

}  // namespace pavrino::app
