/*
 * Runs the windows in which the user types or places texts: a quick editor with its find window,
 * number prompts for copies and moves, a choice of placements on a circle, and a panel for text
 * along a path. For the prompts, exec writes the members into the controls and accept parses them
 * back, staying open when a box holds no number. The quick editor keeps its height in the unit
 * m_displayUnit names and converts through inches; its text passes between the Unicode box and
 * Windows-1252 bytes in the textdlg helpers. The path panel works differently: it keeps running
 * values and posts callbacks, leaving fitting, separating and closing to whoever set them.
 */
#include "app/text/text_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/shell/app_settings.h"
#include "app/shell/profile_port.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "app/shell/units.h"
#include "geometry/scalcul.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "platform/strings.h"
#include "text/text_settings.h"

namespace pavrino::app {

namespace {

// Ids go through QText; CString would take an id as one repeated letter.
QString Q(unsigned int) = delete;
QString Q(const CString& s) { return ToQString(s); }

// Selecting the whole entry lets the next key typed replace it. The void result lets an accept
// handler return this call directly, which leaves its dialog open.
void ComplainNotANumber(QLineEdit* e) {
  AfxMessageBox(CString::FromUtf8(AppText(kStrEnterNumber)), MB_OK | MB_ICONEXCLAMATION);
  e->setFocus();
  e->selectAll();
}

int Decimals() { return Prefs().precision; }

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// True when the character has a Windows-1252 byte.
bool InCp1252(QChar c) {
  // The question mark itself is caught here, so a '?' seen below can only stand for a character
  // that the conversion replaced.
  if (c.unicode() < 0x80) return true;
  const std::string bytes = ToWindows1252(QString(c).toStdString());
  return bytes.size() == 1 && bytes[0] != '?';
}

// The system dialogs, unless a test has put its own.
SDlgFastTexte::FontChooser& Chooser() {
  // Empty until SetFontChooser fills it; OnFont tests for that and falls back on SystemFontDialog.
  static SDlgFastTexte::FontChooser chooser;
  return chooser;
}
SDlgFastTexte::FileAsker& Asker() {
  static SDlgFastTexte::FileAsker asker;
  return asker;
}

// The choice is both the start value and the result. On cancel it is returned untouched with
// false.
bool SystemFontDialog(QWidget* parent, SDlgFastTexte::FontChoice& choice) {
  QFont initial(Q(FaceNameOf(choice.font)));
  // The size travels in tenths of a point, so 125 is 12.5 points. Qt refuses sizes of zero or
  // less, so such a size leaves the default.
  if (choice.pointTenths > 0) initial.setPointSizeF(choice.pointTenths / 10.0);
  if (choice.font.lfWeight > 0) initial.setWeight(static_cast<QFont::Weight>(choice.font.lfWeight));
  initial.setItalic(choice.font.lfItalic != 0);
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, initial, parent, QString(), QFontDialog::ScalableFonts);
  if (!ok) return false;
  LOGFONTA lf{};
  SetFaceName(lf, CString(ToWindows1252(f.family().toStdString())));
  lf.lfWeight = static_cast<LONG>(f.weight());
  lf.lfItalic = f.italic() ? 1 : 0;
  // The installed style's record, so that the fields match the enumeration.
  ENUMLOGFONTEXA record;
  // When no installed style is found, the record built above stays, with just the face, weight and
  // slant filled in and the other fields zero.
  if (FontServices().FindInstalledFont(lf, &record)) lf = record.elfLogFont;
  choice.font = lf;
  // Qt reports -1 when a font was sized in pixels; 12 points stand in then. The clamp bounds the
  // result to 10 through 72000 tenths.
  const double points = f.pointSizeF() > 0 ? f.pointSizeF() : 12.0;
  choice.pointTenths = static_cast<int>(std::lround(std::clamp(points, 1.0, 7200.0) * 10));
  return true;
}

// Returns an empty name when the user cancels, which both callers take as nothing to do.
QString SystemFileDialog(QWidget* parent, bool save) {
  const QString filter = QText(kStrTextFileFilter);
  if (save) {
    QFileDialog d(parent, QString(), QString(), filter);
    d.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension, such as notes, comes back as notes.txt.
    d.setDefaultSuffix("txt");
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().front() : QString();
  }
  return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

}  // namespace

// ---------------------------------------------------------------- helpers

namespace textdlg {

// Goes through inches, so each unit needs one factor per direction: 2.54 cm becomes 1 inch, then
// 72 points. A unit code without a case counts as inches.
double ConvertUnit(double value, int from, int to, double pixelsPerInch, int decimals) {
  if (pixelsPerInch <= 0) pixelsPerInch = 96.0;
  double inches = value;
  switch (from) {
    case kCm: inches = value / 2.54; break;
    case kPoint: inches = value / 72.0; break;
    case kPica: inches = value / 6.0; break;
    case kPixel: inches = value / pixelsPerInch; break;
    case kMm: inches = value / 25.4; break;
    default: break;
  }
  double r = inches;
  switch (to) {
    case kCm: r = inches * 2.54; break;
    case kPoint: r = inches * 72.0; break;
    case kPica: r = inches * 6.0; break;
    case kPixel: r = inches * pixelsPerInch; break;
    case kMm: r = inches * 25.4; break;
    default: break;
  }
  // Points, picas and pixels come out as whole numbers whatever the precision asked for: 0.17 inch
  // is 12.24 points and gives 12.
  const bool whole = to == kPoint || to == kPica || to == kPixel;
  r = RoundDecimals(r, whole ? 0 : decimals);
  // A result that rounds to zero becomes 1, so a height never turns into nothing: 0.3 point is
  // 0.025 pica, rounds to 0 and returns 1. A value of 0 given by the caller also returns 1.
  return r == 0 ? 1.0 : r;
}

// Joins the lines with single carriage returns, put before a line rather than after it, so no
// break follows the last one. The lines a, empty, b give "a\r\rb"; an empty first line adds
// nothing by itself.
CString TextFromLines(const QStringList& lines) {
  CString out;
  int firstIndex = 0;
  for (int i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (!line.isEmpty()) {
      if (i > 0) out.AppendChar('\r');
      out += CString(ToWindows1252(line.toStdString()));
      // The trim works on the whole text gathered so far, not on the line alone. Breaks for
      // trailing empty lines are appended later and so stay: a, empty gives "a\r".
      out.TrimRight();
    } else if (firstIndex > 0) {
      out.AppendChar('\r');
    }
    // Tracks where the next line starts in the document. It is zero for the first line only, which
    // is how the empty-line branch tells the first line from later ones.
    firstIndex += static_cast<int>(line.size()) + 1;
  }
  return out;
}

// Returns the index of the first hit at or after from, or -1. With wholeWord, both neighbours must
// be non-word characters or the edge of the text: looking for cat in "concat cat" rejects the hit
// at 3, because n precedes it, and returns 7.
int FindText(const QString& text, int from, const QString& search, bool matchCase, bool wholeWord) {
  // An empty search string would match at each position, so it counts as not found.
  if (search.isEmpty() || from < 0) return -1;
  const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  for (qsizetype p = text.indexOf(search, from, cs); p >= 0; p = text.indexOf(search, p + 1, cs)) {
    if (!wholeWord) return static_cast<int>(p);
    const qsizetype end = p + search.size();
    const bool before = p == 0 || !IsWordChar(text[p - 1]);
    const bool after = end >= text.size() || !IsWordChar(text[end]);
    if (before && after) return static_cast<int>(p);
  }
  return -1;
}

// Both a lone carriage return and a carriage return with line feed become one line feed, the break
// the edit box uses: "a\r\nb\rc" gives "a\nb\nc".
QString ToBoxText(const CString& text) {
  std::string bytes = text.GetString();
  std::string unix;
  unix.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      unix.push_back('\n');
      // Skips the line feed of a pair, which would otherwise show as an extra empty line.
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      unix.push_back(bytes[i]);
    }
  }
  return QString::fromStdString(FromWindows1252(unix));
}

CString FromBoxText(const QString& text) { return CString(ToWindows1252(text.toStdString())); }

}  // namespace textdlg

using namespace textdlg;

// ---------------------------------------------------------------- fast text

void SDlgFastTexte::SetFontChooser(FontChooser chooser) { Chooser() = std::move(chooser); }
void SDlgFastTexte::SetFileAsker(FileAsker asker) { Asker() = std::move(asker); }

SDlgFastTexte::SDlgFastTexte(QWidget* parent) : FramedDialog(parent) {
  setWindowTitle(QText(kStrFastTextCaption));
  auto* top = new QVBoxLayout(this);

  auto* tools = new QHBoxLayout;
  // The dialog is the parent and owns each button; buttons_ only pairs it with its control id so
  // that Button can find it.
  auto addButton = [&](int id, unsigned text, QBoxLayout* into) {
    auto* b = new QPushButton(QText(text), this);
    // Buttons in a Qt dialog are auto-default, so Enter in the height box could press one of them
    // without this.
    b->setAutoDefault(false);
    buttons_.emplace_back(id, b);
    into->addWidget(b);
    return b;
  };
  connect(addButton(3629, kStrCopyButton, tools), &QPushButton::clicked, this, [this] { OnCopyText(); });
  connect(addButton(3632, kStrCutButton, tools), &QPushButton::clicked, this, [this] { OnCutText(); });
  connect(addButton(3631, kStrPasteButton, tools), &QPushButton::clicked, this, [this] { OnPasteText(); });
  connect(addButton(4053, kStrUpperButton, tools), &QPushButton::clicked, this, [this] { OnUpperCase(); });
  connect(addButton(4054, kStrLowerButton, tools), &QPushButton::clicked, this, [this] { OnLowerCase(); });
  connect(addButton(3819, kStrFindButton, tools), &QPushButton::clicked, this, [this] { OnFind(); });
  tools->addStretch(1);
  top->addLayout(tools);

  edit_ = new QPlainTextEdit(this);
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit_->setMinimumSize(420, 180);
  top->addWidget(edit_, 1);

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QText(kStrHeightLabel), this));
  heightEdit_ = new QLineEdit(this);
  heightEdit_->setMaximumWidth(90);
  row->addWidget(heightEdit_);
  units_ = new QComboBox(this);
  row->addWidget(units_);
  connect(addButton(3757, kStrFontButton, row), &QPushButton::clicked, this, [this] { OnFont(); });
  auto* alignBox = new QGroupBox(QText(kStrAlignment), this);
  auto* alignRow = new QHBoxLayout(alignBox);
  // The order shown is also the value of m_alignment: 0 left, 1 centre, 2 right. The table in
  // accept depends on it.
  const unsigned alignTexts[3] = {kStrAlignLeft, kStrAlignCentre, kStrAlignRight};
  for (std::size_t i = 0; i < 3; ++i) {
    align_[i] = new QRadioButton(QText(alignTexts[i]), alignBox);
    alignRow->addWidget(align_[i]);
  }
  row->addWidget(alignBox);
  top->addLayout(row);

  auto* bottom = new QHBoxLayout;
  connect(addButton(3829, kStrOpenButton, bottom), &QPushButton::clicked, this, [this] { OnOpenFile(); });
  connect(addButton(3204, kStrSaveButton, bottom), &QPushButton::clicked, this, [this] { OnSaveFile(); });
  bottom->addStretch(1);
  connect(addButton(1, kStrAcceptButton, bottom), &QPushButton::clicked, this, [this] { accept(); });
  connect(addButton(2, kStrCancelButton, bottom), &QPushButton::clicked, this, [this] { reject(); });
  top->addLayout(bottom);

  // textEdited reports typing by the user and not setText, so WriteControls can refresh the box
  // without marking the height as edited. The activated signal below likewise stays silent on
  // setCurrentIndex.
  connect(heightEdit_, &QLineEdit::textEdited, this, [this] { m_heightEdited = 1; });
  connect(units_, &QComboBox::activated, this, [this] { OnUnitCloseUp(); });
}

// The find window works on edit_, so it goes before Qt destroys the child widgets.
SDlgFastTexte::~SDlgFastTexte() { CloseFind(); }

QPushButton* SDlgFastTexte::Button(int id) const {
  for (const auto& [i, b] : buttons_)
    if (i == id) return b;
  return nullptr;
}

double SDlgFastTexte::PixelsPerInch() const { return logicalDpiX() > 0 ? logicalDpiX() : 96.0; }

void SDlgFastTexte::SetEditFont(const LOGFONTA& lf) {
  QFont f(Q(FaceNameOf(lf)));
  // A negative height is a character height in pixels, so -20 gives 20. A positive one is taken as
  // it is, and zero becomes 20, since Qt refuses a pixel size of zero.
  f.setPixelSize(lf.lfHeight < 0 ? -lf.lfHeight : (lf.lfHeight > 0 ? lf.lfHeight : 20));
  if (lf.lfWeight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 1, 1000)));
  f.setItalic(lf.lfItalic != 0);
  edit_->setFont(f);
}

// Fills the controls from the members at each exec. m_height is read as inches here and converted
// to the unit last used; the profile supplies that unit, with the program's display unit as
// default.
void SDlgFastTexte::OnInitDialog() {
  if (m_font) {
    LOGFONTA lf = *m_font;
    // The box shows its font at a fixed 20 pixels without underline or strike-out, whatever the
    // size of the text. The changed record is kept in m_font, so the real height travels in
    // m_height alone.
    lf.lfHeight = -20;
    lf.lfWidth = 0;
    lf.lfUnderline = 0;
    lf.lfStrikeOut = 0;
    m_font = lf;
    SetEditFont(lf);
  }
  edit_->setPlainText(ToBoxText(m_text));
  edit_->setFocus();
  // The dialog can be run again, and the items would pile up without this. The order of the six
  // items must match the unit codes, because the index is handed to ConvertUnit as a unit.
  units_->clear();
  units_->addItem(Q(LoadStringId(2688)));
  units_->addItem(Q(LoadStringId(2687)));
  for (int u = 2; u <= 4; ++u) units_->addItem(Q(SCalcul::GetUnitName(u)));
  units_->addItem(Q(LoadStringId(2762)));
  // The profile may hold any number; the clamp keeps it an index of the six items.
  m_displayUnit = std::clamp(ProgramProfile().GetInt("Preference", "UnitFont", Prefs().displayUnit), 0, 5);
  units_->setCurrentIndex(m_displayUnit);
  m_unitIndex = units_->currentIndex();
  m_heightEdited = 0;
  // Saved before the conversion below rounds it, so that accept can give back an untouched height
  // exactly.
  m_initialHeight = m_height;
  m_height = RoundDecimals(ConvertUnit(m_height, kInch, m_unitIndex, PixelsPerInch(), Decimals()), Decimals());
  WriteControls();
}

int SDlgFastTexte::exec() {
  OnInitDialog();
  return FramedDialog::exec();
}

void SDlgFastTexte::WriteControls() {
  heightEdit_->setText(LanguageNumber(m_height, 12));
  if (m_unitIndex >= 0 && m_unitIndex < units_->count()) units_->setCurrentIndex(m_unitIndex);
  // An alignment outside 0 to 2 checks no button and leaves the current one as it is.
  if (m_alignment >= 0 && m_alignment < 3) align_[static_cast<std::size_t>(m_alignment)]->setChecked(true);
}

// An entry that is not a number leaves m_height at its last value, and with no alignment button
// checked m_alignment stays too.
void SDlgFastTexte::ReadControls() {
  if (const auto h = TypedNumber(heightEdit_->text())) m_height = *h;
  m_unitIndex = units_->currentIndex();
  for (std::size_t i = 0; i < 3; ++i)
    if (align_[i]->isChecked()) m_alignment = static_cast<int>(i);
}

// Converts the height from m_displayUnit, the unit it is still in, to the one just picked: 0.5 in
// inches becomes 36 in points. It does not set m_heightEdited, so a change of unit alone still
// returns the opening height from accept.
void SDlgFastTexte::OnUnitCloseUp() {
  // A height typed in the box is converted too, not only the one shown last,
  // and the alignment picked stays.
  if (const auto h = TypedNumber(heightEdit_->text())) m_height = *h;
  for (std::size_t i = 0; i < 3; ++i)
    if (align_[i]->isChecked()) m_alignment = static_cast<int>(i);
  m_unitIndex = units_->currentIndex();
  if (m_unitIndex != -1) {
    const QString text = units_->itemText(m_unitIndex);
    const CString names[6] = {LoadStringId(2688),       LoadStringId(2687),       SCalcul::GetUnitName(2),
                              SCalcul::GetUnitName(3), SCalcul::GetUnitName(4), SCalcul::GetUnitName(5)};
    for (int u = 0; u < 6; ++u) {
      if (text.compare(Q(names[u]), Qt::CaseInsensitive) != 0) continue;
      // Picking the same unit again must not convert, as that would round the height once more.
      if (m_displayUnit != u) {
        m_height = ConvertUnit(m_height, m_displayUnit, u, PixelsPerInch(), Decimals());
        m_displayUnit = u;
      }
      break;
    }
  }
  WriteControls();
}

// Opens the font dialog on the current height and font, then takes both back. A cancel leaves the
// font, its name and its colour as they were.
void SDlgFastTexte::OnFont() {
  if (!isVisible()) return;
  ReadControls();
  FontChoice choice;
  // ConvertUnit rounds to whole points first, so 0.17 inch gives 12 points and 120 tenths.
  choice.pointTenths = static_cast<int>(ConvertUnit(m_height, m_displayUnit, kPoint, PixelsPerInch(), Decimals()) * 10);
  choice.colour = m_fontColor;
  if (m_font) choice.font = *m_font;
  if (m_fontChosen && m_font) {
    const int dpiY = logicalDpiY() > 0 ? logicalDpiY() : 96;
    // An inch has 720 tenths of a point, so 120 tenths at 96 dots per inch give a height of -16,
    // negative for a character height. Only a font chosen earlier in this dialog gets it; another
    // keeps the height in m_font.
    choice.font.lfHeight = -static_cast<LONG>(choice.pointTenths / 720.0 * dpiY);
  }
  const FontChooser& chooser = Chooser();
  if (!(chooser ? chooser(this, choice) : SystemFontDialog(this, choice))) return;
  m_fontChosen = 1;
  m_chosenFont = choice.font;
  m_chosenFont.lfHeight = -20;
  // The full name of the first installed style that is this font.
  std::vector<ENUMLOGFONTEXA> styles;
  FontServices().EnumFontFaces(CString(), styles);
  // The face name starts at byte 28 of a LOGFONTA, after five four-byte fields and eight single
  // bytes. A name of five letters gives 33 bytes, which leaves out its terminator and whatever
  // lies behind it.
  const std::size_t compared = 28 + std::strlen(m_chosenFont.lfFaceName);
  for (const ENUMLOGFONTEXA& e : styles) {
    LOGFONTA lf = e.elfLogFont;
    // Height, width and character set are copied over so that they cannot make the records differ.
    // If no style matches, m_fontName keeps its earlier value.
    lf.lfHeight = m_chosenFont.lfHeight;
    lf.lfWidth = m_chosenFont.lfWidth;
    lf.lfCharSet = m_chosenFont.lfCharSet;
    if (std::memcmp(&lf, &m_chosenFont, std::min(compared, sizeof(LOGFONTA))) == 0) {
      m_fontName = CString(e.elfFullName);
      break;
    }
  }
  m_font = m_chosenFont;
  SetEditFont(m_chosenFont);
  m_fontColor = choice.colour;
  // The font dialog sets the size too, so the height counts as edited and accept will convert it
  // instead of restoring the opening one.
  m_heightEdited = 1;
  m_height = RoundDecimals(ConvertUnit(choice.pointTenths / 10.0, kPoint, m_displayUnit, PixelsPerInch(), Decimals()), 3);
  WriteControls();
}

// Changes the selection character by character, so its length stays the same and the old start and
// end select the new text. Without a selection nothing happens.
void SDlgFastTexte::ChangeCase(bool upper) {
  QTextCursor c = edit_->textCursor();
  if (edit_->document()->isEmpty() || !c.hasSelection()) return;
  const int start = c.selectionStart(), end = c.selectionEnd();
  // Qt gives line breaks in a selection as U+2029; they have no case, pass through unchanged and
  // become breaks again on insertion.
  QString text = c.selectedText();
  for (QChar& ch : text) {
    const QChar changed = upper ? ch.toUpper() : ch.toLower();
    // A letter whose other case has no Windows-1252 byte is kept: the micro sign would become a
    // Greek capital mu, so it stays.
    if (InCp1252(changed)) ch = changed;
  }
  c.insertText(text);
  c.setPosition(start);
  c.setPosition(end, QTextCursor::KeepAnchor);
  edit_->setTextCursor(c);
  edit_->ensureCursorVisible();
}

void SDlgFastTexte::OnUpperCase() { ChangeCase(true); }
void SDlgFastTexte::OnLowerCase() { ChangeCase(false); }

void SDlgFastTexte::OnCopyText() {
  if (isVisible()) edit_->copy();
}
void SDlgFastTexte::OnCutText() {
  if (isVisible()) edit_->cut();
}
void SDlgFastTexte::OnPasteText() {
  if (isVisible()) edit_->paste();
}

// Clearing the pointer makes a second call harmless, which matters because accept, reject and the
// destructor all come through here.
void SDlgFastTexte::CloseFind() {
  if (find_) delete find_.data();
  find_ = nullptr;
}

// Replaces an open find window by a fresh one. It is shown without blocking, so the user can go on
// editing between searches.
void SDlgFastTexte::OnFind() {
  CloseFind();
  find_ = new CDlgFindText(edit_, this);
  find_->show();
}

// Puts the file's text in at the caret, or over the selection; the rest of the box stays. Nothing
// is inserted until the whole file has been read.
void SDlgFastTexte::OnOpenFile() {
  const FileAsker& asker = Asker();
  const QString name = asker ? asker(this, false) : SystemFileDialog(this, false);
  if (name.isEmpty()) return;
  std::ifstream in(name.toStdString(), std::ios::binary);
  if (!in) {
    AfxMessageBox(CString::FromUtf8(AppText(kStrCannotReadFile)) + CString(" ") + CString::FromUtf8(name.toStdString()),
                  MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  std::string all, line;
  while (std::getline(in, line)) {
    // getline removes the line feed and this the carriage return, so files with either kind of
    // line end are joined the same way.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    all += line + "\r\n";
  }
  // The end of the file also sets the fail state, so only bad tells a real read error.
  if (in.bad()) {
    AfxMessageBox(CString::FromUtf8(AppText(kStrCannotReadFile)) + CString(" ") + CString::FromUtf8(name.toStdString()),
                  MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  all += "\r\n";
  // A UTF-8 file is taken as such; anything else as Windows-1252 bytes.
  const QString asUtf8 = QString::fromUtf8(all.data(), static_cast<qsizetype>(all.size()));
  // Bytes that are not valid UTF-8 decode to a replacement character and encode back differently.
  // A lone E9 byte comes back as three bytes, fails the comparison and is read as Windows-1252;
  // plain ASCII passes and reads the same either way.
  const bool utf8 = asUtf8.toUtf8() == QByteArray(all.data(), static_cast<qsizetype>(all.size()));
  QString text = utf8 ? asUtf8 : ToBoxText(CString(all));
  text.replace("\r\n", "\n");
  edit_->textCursor().insertText(text);
}

void SDlgFastTexte::OnSaveFile() {
  const FileAsker& asker = Asker();
  const QString name = asker ? asker(this, true) : SystemFileDialog(this, true);
  if (name.isEmpty()) return;
  const std::string bytes = ToWindows1252(edit_->toPlainText().toStdString());
  // Through a temporary file: a failed write leaves an existing file as it was.
  bool written = true;
  try {
    WriteFileAtomically(std::filesystem::path(name.toStdString()), [&bytes](CFile& file) {
      file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    });
  } catch (const CFileException&) {
    written = false;
  }
  if (!written) {
    AfxMessageBox(CString::FromUtf8(AppText(kStrCannotWriteFile)) + CString(" ") + CString::FromUtf8(name.toStdString()),
                  MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // After a successful save the caret goes to the start and the selection is dropped; a failed one
  // leaves both alone.
  QTextCursor c = edit_->textCursor();
  c.setPosition(0);
  edit_->setTextCursor(c);
}

// Checks the height before changing anything, so a refused entry leaves the dialog open with its
// state intact. The base accept comes last, once the text, height and font are ready for the
// caller.
void SDlgFastTexte::accept() {
  if (!TypedNumber(heightEdit_->text())) {
    ComplainNotANumber(heightEdit_);
    return;
  }
  ReadControls();
  ProgramProfile().WriteInt("Preference", "UnitFont", m_unitIndex);
  CloseFind();
  // Turns the button order into the alignment code handed out: left 1, centre 3, right 2.
  static const int kCodes[3] = {1, 3, 2};
  const int code = kCodes[std::clamp(m_alignment, 0, 2)];
  QStringList lines;
  for (QTextBlock b = edit_->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
  m_text = TextFromLines(lines);
  // The two lists grow together, one entry each per accept, so the same index gives a text and its
  // alignment.
  m_alignments.push_back(code);
  m_texts.push_back(m_text);
  // An edited height is first raised to at least 0.01 in the unit shown, then leaves in the
  // program's display unit. An unedited one goes back as it came, free of the rounding done for
  // display.
  if (m_heightEdited) {
    if (m_height <= 0) m_height = 0.01;
    m_height = ConvertUnit(m_height, m_displayUnit, Prefs().displayUnit, PixelsPerInch(), Decimals());
  } else {
    m_height = m_initialHeight;
  }
  // The font passes to m_chosenFont and m_font is emptied, so a later run starts without a font
  // unless m_font is set again. reject empties it without passing it on.
  if (m_font) {
    m_chosenFont = *m_font;
    m_font.reset();
  }
  FramedDialog::accept();
}

void SDlgFastTexte::reject() {
  m_font.reset();
  CloseFind();
  FramedDialog::reject();
}

// ---------------------------------------------------------------- find

CDlgFindText::CDlgFindText(QPlainTextEdit* target, QWidget* parent) : QDialog(parent), target_(target) {
  setWindowTitle(QText(kStrFindCaption));
  auto* grid = new QGridLayout(this);
  search_ = new QLineEdit(this);
  grid->addWidget(search_, 0, 0, 1, 2);
  matchCase_ = new QCheckBox(QText(kStrMatchCase), this);
  wholeWord_ = new QCheckBox(QText(kStrWholeWord), this);
  grid->addWidget(matchCase_, 1, 0);
  grid->addWidget(wholeWord_, 2, 0);
  next_ = new QPushButton(QText(kStrFindNext), this);
  // Enter in the search box presses this button, so repeated Enter steps through the hits while
  // the box has the focus.
  next_->setDefault(true);
  auto* close = new QPushButton(QText(kStrFindClose), this);
  close->setAutoDefault(false);
  grid->addWidget(next_, 0, 2);
  grid->addWidget(close, 1, 2);
  connect(next_, &QPushButton::clicked, this, [this] { OnFindNext(); });
  connect(close, &QPushButton::clicked, this, [this] { reject(); });
}

// Searches from the end of the selection, so each call goes past the hit it selected before.
// Looking for ab in "ab ab" selects 0 to 2, then 3 to 5, then finds nothing.
void CDlgFindText::OnFindNext() {
  if (!target_) return;
  const QString s = search_->text();
  if (s.isEmpty()) return;
  QTextCursor c = target_->textCursor();
  const int e = c.selectionEnd();
  // The plain text holds one character per line break, as the cursor counts it, so the index found
  // serves directly as a cursor position.
  const int p = FindText(target_->toPlainText(), e, s, matchCase_->isChecked(), wholeWord_->isChecked());
  if (p < 0) {
    AfxMessageBox(2708, MB_OK | MB_ICONINFORMATION);
    // With the caret back at the start, the next search begins again from the top.
    c.setPosition(0);
    target_->setTextCursor(c);
    target_->ensureCursorVisible();
    return;
  }
  c.setPosition(p);
  // Keeping the anchor at the start of the hit makes the move a selection, which the next search
  // then starts behind.
  c.setPosition(p + static_cast<int>(s.size()), QTextCursor::KeepAnchor);
  target_->setTextCursor(c);
  target_->ensureCursorVisible();
  target_->setFocus();
}

// ---------------------------------------------------------------- copies

CopieTexte::CopieTexte(QWidget* parent) : FramedDialog(parent) {
  setWindowTitle(QText(kStrCopiesCaption));
  auto* grid = new QGridLayout(this);
  count_ = new QLineEdit(this);
  spacing_ = new QLineEdit(this);
  grid->addWidget(new QLabel(QText(kStrCopiesCount), this), 0, 0);
  grid->addWidget(count_, 0, 1);
  grid->addWidget(new QLabel(QText(kStrCopiesSpacing), this), 1, 0);
  grid->addWidget(spacing_, 1, 1);
  auto* ok = new QPushButton(QText(kStrOkButton), this);
  auto* cancel = new QPushButton(QText(kStrCancelButton), this);
  ok->setDefault(true);
  grid->addWidget(ok, 0, 2);
  grid->addWidget(cancel, 1, 2);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

int CopieTexte::exec() {
  count_->setText(LanguageNumber(m_count, 12));
  spacing_->setText(LanguageNumber(m_spacing, 12));
  return FramedDialog::exec();
}

void CopieTexte::accept() {
  const auto count = TypedNumber(count_->text());
  if (!count) return ComplainNotANumber(count_);
  const auto spacing = TypedNumber(spacing_->text());
  if (!spacing) return ComplainNotANumber(spacing_);
  // Stored only once both boxes have parsed, so a refused spacing does not leave a new count
  // behind.
  m_count = *count;
  m_spacing = *spacing;
  FramedDialog::accept();
}

// ---------------------------------------------------------------- moving a text

MoveText::MoveText(QWidget* parent) : FramedDialog(parent) {
  setWindowTitle(QText(kStrMoveTextCaption));
  auto* grid = new QGridLayout(this);
  x_ = new QLineEdit(this);
  y_ = new QLineEdit(this);
  grid->addWidget(new QLabel("X:", this), 0, 0);
  grid->addWidget(x_, 0, 1);
  grid->addWidget(new QLabel("Y:", this), 1, 0);
  grid->addWidget(y_, 1, 1);
  auto* frame = new QGroupBox(this);
  auto* modes = new QVBoxLayout(frame);
  relative_ = new QRadioButton(QText(kStrMoveTextRelative), frame);
  absolute_ = new QRadioButton(QText(kStrMoveTextAbsolute), frame);
  modes->addWidget(relative_);
  modes->addWidget(absolute_);
  grid->addWidget(frame, 2, 0, 1, 2);
  auto* ok = new QPushButton(QText(kStrOkButton), this);
  auto* cancel = new QPushButton(QText(kStrCancelButton), this);
  ok->setDefault(true);
  grid->addWidget(ok, 0, 2);
  grid->addWidget(cancel, 1, 2);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

int MoveText::exec() {
  x_->setText(LanguageNumber(m_x, 12));
  y_->setText(LanguageNumber(m_y, 12));
  // Mode 0 is a move by an offset, 1 a move to a position. For another value neither button is
  // asked to be checked, and accept then keeps m_mode if the user picks none.
  relative_->setChecked(m_mode == 0);
  absolute_->setChecked(m_mode == 1);
  return FramedDialog::exec();
}

void MoveText::accept() {
  const auto x = TypedNumber(x_->text());
  if (!x) return ComplainNotANumber(x_);
  const auto y = TypedNumber(y_->text());
  if (!y) return ComplainNotANumber(y_);
  // As with the copies, both numbers must parse before either member changes.
  m_x = *x;
  m_y = *y;
  m_mode = relative_->isChecked() ? 0 : (absolute_->isChecked() ? 1 : m_mode);
  FramedDialog::accept();
}

// ---------------------------------------------------------------- circle

namespace {
// Control id, start, side, reverse, step, in the order the buttons show.
struct CirclePlacement {
  int id, start, side, reverse, step;
};
// The order must match the names in kStrCirclePlacements, which the constructor pairs with these
// rows by index.
constexpr CirclePlacement kPlacements[6] = {
    {3271, 0, 0, 0, 0}, {3272, 0, 0, 0, -1}, {3270, 1, 1, 1, 1},
    {3274, 1, 1, 1, 0}, {3509, 1, 0, 0, 0},  {3273, 0, 1, 0, -1},
};
}  // namespace

// An id that is not in the table leaves the four references as the caller set them.
void DDEcritureEnCercle::PlacementValues(int id, int& start, int& side, int& reverse, int& step) {
  for (const CirclePlacement& p : kPlacements)
    if (p.id == id) {
      start = p.start;
      side = p.side;
      reverse = p.reverse;
      step = p.step;
    }
}

DDEcritureEnCercle::DDEcritureEnCercle(QWidget* parent) : FramedDialog(parent) {
  setWindowTitle(QText(kStrCircleCaption));
  auto* top = new QVBoxLayout(this);
  const QStringList names = QText(kStrCirclePlacements).split('|');
  for (std::size_t i = 0; i < 6; ++i) {
    // A translation with fewer than six names gives a button without a label instead of reading
    // past the list.
    auto* b = new QRadioButton(i < static_cast<std::size_t>(names.size()) ? names[static_cast<int>(i)] : QString(), this);
    const int id = kPlacements[i].id;
    placements_.emplace_back(id, b);
    top->addWidget(b);
    // A click sets all four values together. No button is checked at the start, so without a click
    // the members keep the values they had.
    connect(b, &QRadioButton::clicked, this, [this, id] { PlacementValues(id, m_start, m_side, m_reverse, m_step); });
  }
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QText(kStrRadius), this));
  radius_ = new QLineEdit(this);
  row->addWidget(radius_);
  top->addLayout(row);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QText(kStrOkButton), this);
  auto* cancel = new QPushButton(QText(kStrCancelButton), this);
  ok->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  top->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

QRadioButton* DDEcritureEnCercle::Placement(int id) const {
  for (const auto& [i, b] : placements_)
    if (i == id) return b;
  return nullptr;
}

int DDEcritureEnCercle::exec() {
  radius_->setText(LanguageNumber(m_radius, 12));
  return FramedDialog::exec();
}

void DDEcritureEnCercle::accept() {
  const auto r = TypedNumber(radius_->text());
  if (!r) return ComplainNotANumber(radius_);
  m_radius = *r;
  FramedDialog::accept();
}

// ---------------------------------------------------------------- text on a path

DEcritureEnCercle::DEcritureEnCercle(QWidget* parent) : FramedDialog(parent) {
  setWindowTitle(QText(kStrPathCaption));
  auto* top = new QVBoxLayout(this);
  auto* group = new QGroupBox(QText(kStrPathPosition), this);
  auto* g = new QGridLayout(group);
  const unsigned names[4] = {kStrPathTop, kStrPathBottom, kStrPathLeft, kStrPathRight};
  for (std::size_t i = 0; i < 4; ++i) {
    positions_[i] = new QRadioButton(QText(names[i]), group);
    g->addWidget(positions_[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
    // clicked comes from the user and not from setChecked, so SetPosition can change the buttons
    // without asking for a new fit.
    connect(positions_[i], &QRadioButton::clicked, this, [this, i] {
      m_position = static_cast<int>(i);
      Apply();
    });
  }
  top->addWidget(group);
  direction_ = new QCheckBox(QText(kStrPathDirection), this);
  inside_ = new QCheckBox(QText(kStrPathInside), this);
  top->addWidget(direction_);
  top->addWidget(inside_);
  connect(direction_, &QCheckBox::clicked, this, [this] {
    // Flips the member instead of reading the box, which is right only while the two agree;
    // SetPosition and WriteBoxes therefore set the box along with the member.
    m_pathDirection = m_pathDirection ? 0 : 1;
    Apply();
  });
  connect(inside_, &QCheckBox::clicked, this, [this] {
    m_inside = m_inside ? 0 : 1;
    Apply();
  });
  auto* grid = new QGridLayout;
  shiftEdit_ = new QLineEdit(this);
  distanceEdit_ = new QLineEdit(this);
  shiftSpin_ = new SpinArrowsOnly(this);
  distanceSpin_ = new SpinArrowsOnly(this);
  grid->addWidget(new QLabel(QText(kStrPathShift), this), 0, 0);
  grid->addWidget(shiftEdit_, 0, 1);
  grid->addWidget(shiftSpin_, 0, 2);
  grid->addWidget(new QLabel(QText(kStrPathDistance), this), 1, 0);
  grid->addWidget(distanceEdit_, 1, 1);
  grid->addWidget(distanceSpin_, 1, 2);
  top->addLayout(grid);
  for (QSpinBox* s : {shiftSpin_, distanceSpin_}) {
    s->setRange(-10000, 10000);
    s->setFixedWidth(s->sizeHint().height() + 4);  // the arrows only
    s->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  }
  connect(shiftSpin_, &QSpinBox::valueChanged, this, [this](int v) { SpinChanged(true, v); });
  connect(distanceSpin_, &QSpinBox::valueChanged, this, [this](int v) { SpinChanged(false, v); });
  // textChanged also fires on setText, so m_spinning marks changes the panel makes itself, whose
  // printed text must not be read back into the value. Typing updates the value, if it is a
  // number, but fits nothing until the user applies it.
  auto boxChanged = [this](bool shift) {
    if (!m_spinning) {
      if (const auto v = TypedNumber((shift ? shiftEdit_ : distanceEdit_)->text())) (shift ? m_shift : m_distance) = *v;
    }
    m_spinning = 0;
  };
  connect(shiftEdit_, &QLineEdit::textChanged, this, [boxChanged] { boxChanged(true); });
  connect(distanceEdit_, &QLineEdit::textChanged, this, [boxChanged] { boxChanged(false); });
  // The panel sees the focus and Enter keys of the boxes through this filter.
  shiftEdit_->installEventFilter(this);
  distanceEdit_->installEventFilter(this);
  auto* buttons = new QHBoxLayout;
  apply_ = new QPushButton(QText(kStrPathApply), this);
  separate_ = new QPushButton(QText(kStrPathSeparate), this);
  for (QPushButton* b : {apply_, separate_}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  top->addLayout(buttons);
  connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
  connect(separate_, &QPushButton::clicked, this, [this] { OnSeparate(); });
  // The start state.
  positions_[0]->setChecked(true);
  direction_->setChecked(true);
  m_position = 0;
  m_pathDirection = 1;
  m_inside = 0;
  WriteBoxes();
  m_spinning = m_shiftFocus = m_distanceFocus = 0;
}

// Shows the values without the boxes writing back into them or calling onApply.
void DEcritureEnCercle::WriteBoxes() {
  m_spinning = 1;
  shiftEdit_->setText(LanguageNumber(m_shift, 12));
  // The first box's change handler has already lowered the flag, so it is raised again for the
  // second. A box whose text stays the same sends no signal, hence the reset afterwards.
  m_spinning = 1;
  distanceEdit_->setText(LanguageNumber(m_distance, 12));
  m_spinning = 0;
  inside_->setChecked(m_inside != 0);
  direction_->setChecked(m_pathDirection != 0);
}

// Uses only the distance the spin box moved, a hundredth per step: with 2.5 typed in the box,
// going from 0 to 1 gives 2.51. The spin box's own value therefore need not match the number
// shown.
void DEcritureEnCercle::SpinChanged(bool shift, int value) {
  int& last = shift ? shiftSpinLast_ : distanceSpinLast_;
  const int step = value - last;
  last = value;
  (shift ? m_shift : m_distance) += step / 100.0;
  m_spinning = 1;
  QLineEdit* box = shift ? shiftEdit_ : distanceEdit_;
  box->setText(LanguageNumber(shift ? m_shift : m_distance, 12));
  m_spinning = 0;
  Apply();
}

void DEcritureEnCercle::SetPosition(int position, int pathDirection) {
  // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is off
  // while each is cleared.
  for (QRadioButton* b : positions_) b->setAutoExclusive(false), b->setChecked(false), b->setAutoExclusive(true);
  // Only the low byte counts, so 0x102 is position 2. A byte above 3 stays in m_position while the
  // first button is shown.
  m_position = position & 0xFF;
  const int shown = m_position >= 0 && m_position <= 3 ? m_position : 0;
  positions_[static_cast<std::size_t>(shown)]->setChecked(true);
  m_pathDirection = pathDirection != 0 ? 1 : 0;
  direction_->setChecked(pathDirection != 0);
}

void DEcritureEnCercle::ResetControls() {
  SetPosition(0, 1);
  m_shift = m_distance = 0.0;
  m_inside = 0;
  WriteBoxes();
  for (QSpinBox* s : {shiftSpin_, distanceSpin_}) {
    // Without the block, setting the value to 0 would run SpinChanged: a spin box at 25 would take
    // 0.25 off the shift just cleared and ask for a fit.
    const QSignalBlocker block(s);
    s->setValue(0);
  }
  // Must follow the spin boxes to 0, or the next arrow click would add the old distance as well.
  shiftSpinLast_ = distanceSpinLast_ = 0;
}

// Shows a given state without calling back. The spin boxes can stay where they are, since only
// their movements count.
void DEcritureEnCercle::ShowValues(int position, int pathDirection, int inside, double shift, double distance) {
  SetPosition(position, pathDirection);
  m_inside = inside ? 1 : 0;
  m_shift = shift;
  m_distance = distance;
  WriteBoxes();
}

void DEcritureEnCercle::Apply() {
  // Queued, so the callback runs from the event loop after the current signal handler has
  // returned. Whether onApply is set is tested then, and Qt drops the call if the panel is gone by
  // that time.
  QMetaObject::invokeMethod(this, [this] { if (onApply) onApply(); }, Qt::QueuedConnection);
}

void DEcritureEnCercle::OnSeparate() {
  QMetaObject::invokeMethod(this, [this] { if (onSeparate) onSeparate(); }, Qt::QueuedConnection);
}

// Enter in a number box applies the values and leaves the panel open. Otherwise it asks the owner
// to close through onClose; the base accept is not called, so nothing closes if that callback is
// empty.
void DEcritureEnCercle::accept() {
  if (m_shiftFocus || m_distanceFocus) {
    if (const auto v = TypedNumber(shiftEdit_->text())) m_shift = *v;
    if (const auto v = TypedNumber(distanceEdit_->text())) m_distance = *v;
    Apply();
    return;
  }
  QMetaObject::invokeMethod(this, [this] { if (onClose) onClose(); }, Qt::QueuedConnection);
}

void DEcritureEnCercle::reject() {
  // Cancelling does not hide the panel itself either; the owner decides in onClose.
  QMetaObject::invokeMethod(this, [this] { if (onClose) onClose(); }, Qt::QueuedConnection);
}

// Records which number box has the focus, which accept reads to choose between applying and
// closing. Focus events still go on to the box.
bool DEcritureEnCercle::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
    const int on = e->type() == QEvent::FocusIn ? 1 : 0;
    if (watched == shiftEdit_) m_shiftFocus = on;
    if (watched == distanceEdit_) m_distanceFocus = on;
  }
  if (e->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      accept();
      // Consuming the key keeps it from also reaching keyPressEvent, which would run accept a
      // second time.
      return true;
    }
  }
  return FramedDialog::eventFilter(watched, e);
}

// Takes Enter when it reaches the panel itself instead of a number box; other keys keep their
// usual handling in the base dialog.
void DEcritureEnCercle::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  FramedDialog::keyPressEvent(e);
}

}  // namespace pavrino::app
