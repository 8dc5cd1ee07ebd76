/*
 * Compresses a record's picture with the chosen settings, shows it beside the original, and saves
 * it. Changes of format or quality lead to Recompress(), which fills m_bytes, decodes them into
 * m_decoded for the preview, and enables saving only when both steps worked. Save() writes those
 * same bytes, so the file holds exactly what the preview was decoded from. A change of zoom only
 * redraws. The record is borrowed, has to outlive the dialog, and receives the choices only after
 * a successful write.
 */
#include "app/bitmap/web_compression_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "app/shell/app_settings.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "platform/gfx/qt_surface.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/qt_text.h"

namespace pavrino::app {

namespace {

// A number with one decimal as the program's language writes it: "0,7" in
// French, "0.7" in English.
QString OneDecimal(double value) { return LanguageDecimals(QString::number(value, 'f', 1)); }

enum : unsigned {
  kStrTitle = 2423001,
  kStrFormat = 2423002,
  kStrJpeg = 2423003,
  kStrGreyJpeg = 2423004,
  kStrPng = 2423005,
  kStrPng256 = 2423006,
  kStrQuality = 2423007,
  kStrOriginal = 2423008,
  kStrCompressed = 2423009,
  kStrSize = 2423010,
  kStrZoom = 2423011,
  kStrFit = 2423012,
  kStrSave = 2423013,
  kStrClose = 2423014,
  kStrWriteFailed = 2423015,
  kStrCompressFailed = 2423016,
  kStrJpegFiles = 2423017,
  kStrPngFiles = 2423018,
  kStrNoFormat = 2423019,
  kStrGif = 2423020,
  kStrGifFiles = 2423021,
  kStrReplaceFile = 93561,
};

constexpr const char* kSection = "Settings";
constexpr const char* kKeyFormat = "WebCompressionFormat";
constexpr const char* kKeyQuality = "WebCompressionQuality";

// The room of each preview.
constexpr int kPaneWidth = 320, kPaneHeight = 260;
// The zoom list: 0 fits the picture in its pane, then whole factors.
constexpr int kZooms[] = {0, 1, 2, 4};
// The largest picture a pane shows zoomed: both panes hold it twice over
// (the grown image and its pixmap), and a side past 32767 pixels is more
// than painting handles.
constexpr long long kMostZoomedPixels = 1LL << 26;
constexpr long long kMostZoomedSide = 32767;

// The products are made in 64 bits so that large sides cannot overflow. At zoom 2, 4000 by 4000
// gives 64 million pixels and fits, while 5000 by 4000 gives 80 million, above the limit of
// 67,108,864. Zooms 0 and 1 do not grow the picture and pass at any size.
bool ZoomFits(const RasterImage& picture, int zoom) {
  const long long w = static_cast<long long>(picture.Width()) * zoom;
  const long long h = static_cast<long long>(picture.Height()) * zoom;
  return zoom <= 1 || (w <= kMostZoomedSide && h <= kMostZoomedSide && w * h <= kMostZoomedPixels);
}

unsigned FormatText(kit::web::Format f) {
  switch (f) {
    case kit::web::Format::Jpeg: return kStrJpeg;
    case kit::web::Format::GreyJpeg: return kStrGreyJpeg;
    case kit::web::Format::Png: return kStrPng;
    case kit::web::Format::Png256: return kStrPng256;
    case kit::web::Format::Gif: return kStrGif;
  }
  // Reached only for a value outside the listed formats, which a cast from an integer can produce.
  return kStrJpeg;
}

QScrollArea* Pane(QWidget* parent, QLabel** label, const char* name) {
  auto* area = new QScrollArea(parent);
  area->setObjectName(QString(name) + "Area");
  area->setFixedSize(kPaneWidth + 4, kPaneHeight + 4);
  area->setAlignment(Qt::AlignCenter);
  *label = new QLabel;
  (*label)->setObjectName(name);
  (*label)->setAlignment(Qt::AlignCenter);
  // The scroll area takes ownership of the label, which has no parent until now. It does not
  // resize the label by itself, so ShowPictures() sets the size with each picture.
  area->setWidget(*label);
  return area;
}

// The two panes scroll together.
void Couple(QScrollBar* a, QScrollBar* b) {
  // The two connections do not chase each other for ever, because setValue emits nothing when the
  // value stays the same.
  QObject::connect(a, &QScrollBar::valueChanged, b, &QScrollBar::setValue);
  QObject::connect(b, &QScrollBar::valueChanged, a, &QScrollBar::setValue);
}

}  // namespace

// The record must not be null, since its words are read at once; RunWebCompressionDialog() tests
// it beforehand.
CWebCompressionDialog::CWebCompressionDialog(QWidget* parent, kit::Record* record)
    : QDialog(parent), m_record(record) {
  setObjectName("CWebCompressionDialog");
  setWindowTitle(QText(kStrTitle));
  const std::int32_t options = record->at(kit::web::kOptionsWord);
  m_offered = kit::web::OfferedFormats(options);
  if (record->bitmap) m_source = *record->bitmap;
  // Compressed as it shows: rows from the top, columns from the left.
  if (m_source.IsAllocated() && m_source.ViewPerspective() != VIEW_TOP_LEFT)
    m_source.ChangeViewPerspective(VIEW_TOP_LEFT);

  auto* layout = new QVBoxLayout(this);
  auto* controls = new QGridLayout;
  m_format = new QComboBox(this);
  m_format->setObjectName("format");
  // The format's number travels as item data, so list positions may differ with what is offered;
  // CurrentFormat() and the opening choice both go by that number.
  for (kit::web::Format f : m_offered) m_format->addItem(QText(FormatText(f)), static_cast<int>(f));
  controls->addWidget(new QLabel(QText(kStrFormat), this), 0, 0);
  controls->addWidget(m_format, 0, 1, 1, 2);

  m_qualitySlider = new QSlider(Qt::Horizontal, this);
  m_qualitySlider->setObjectName("qualitySlider");
  m_qualitySlider->setRange(1, 100);
  m_qualitySlider->setTracking(false);  // one compression when the slider is let go
  m_qualityBox = new QSpinBox(this);
  m_qualityBox->setObjectName("quality");
  m_qualityBox->setRange(1, 100);
  controls->addWidget(new QLabel(QText(kStrQuality), this), 1, 0);
  controls->addWidget(m_qualitySlider, 1, 1);
  controls->addWidget(m_qualityBox, 1, 2);

  m_zoom = new QComboBox(this);
  m_zoom->setObjectName("zoom");
  // The item data is the factor itself and the text its percentage: 2 is listed as "200 %".
  for (int z : kZooms) m_zoom->addItem(z == 0 ? QText(kStrFit) : QString("%1 %").arg(z * 100), z);
  // A zoom that would grow the picture past what can be held is not offered.
  if (auto* zooms = qobject_cast<QStandardItemModel*>(m_zoom->model()))
    for (int i = 0; i < m_zoom->count(); ++i)
      if (!ZoomFits(m_source, m_zoom->itemData(i).toInt())) zooms->item(i)->setEnabled(false);
  controls->addWidget(new QLabel(QText(kStrZoom), this), 2, 0);
  controls->addWidget(m_zoom, 2, 1);
  layout->addLayout(controls);

  auto* panes = new QGridLayout;
  m_originalArea = Pane(this, &m_originalView, "original");
  m_resultArea = Pane(this, &m_resultView, "result");
  panes->addWidget(new QLabel(QText(kStrOriginal), this), 0, 0);
  panes->addWidget(m_originalArea, 1, 0);
  auto* resultTitle = new QLabel(QText(kStrCompressed), this);
  panes->addWidget(resultTitle, 0, 1);
  panes->addWidget(m_resultArea, 1, 1);
  Couple(m_originalArea->horizontalScrollBar(), m_resultArea->horizontalScrollBar());
  Couple(m_originalArea->verticalScrollBar(), m_resultArea->verticalScrollBar());
  layout->addLayout(panes);
  // The result pane is built even when it stays hidden, so the code that fills it needs no test
  // for it.
  if (!(options & kit::web::kShowResult)) {
    resultTitle->hide();
    m_resultArea->hide();
  }

  m_size = new QLabel(this);
  m_size->setObjectName("size");
  m_size->setVisible((options & kit::web::kShowSizes) != 0);
  layout->addWidget(m_size);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  m_save = new QPushButton(QText(kStrSave), this);
  m_save->setObjectName("save");
  m_save->setDefault(true);
  auto* close = new QPushButton(QText(kStrClose), this);
  close->setObjectName("close");
  buttons->addWidget(m_save);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  // The opening choices: the record's words, else the last ones used.
  int wanted = record->at(kit::web::kFormatWord);
  // Zero in the record means no format was asked for, and the profile's last choice stands in.
  if (wanted == 0) wanted = static_cast<int>(GetProfileInt(kSection, kKeyFormat, 1));
  const int index = m_format->findData(wanted);
  // A format that is not on offer gives index -1, and the first one offered is taken instead.
  m_format->setCurrentIndex(index >= 0 ? index : 0);
  int quality = record->at(kit::web::kQualityWord);
  // Each source is checked against 1 to 100 in turn: a record with 0 and a profile with 85 open at
  // 85, while a profile with 150 falls through to the default.
  if (quality < 1 || quality > 100)
    quality = static_cast<int>(GetProfileInt(kSection, kKeyQuality, kit::web::kDefaultQuality));
  if (quality < 1 || quality > 100) quality = kit::web::kDefaultQuality;
  m_qualityBox->setValue(quality);
  m_qualitySlider->setValue(quality);

  // The signals are connected after the opening values are set, so filling the controls starts no
  // compression; the one call at the end does it.
  connect(m_qualitySlider, &QSlider::valueChanged, m_qualityBox, &QSpinBox::setValue);
  // Both quality controls end here: the slider sets the box, and the box starts the compression,
  // so one change compresses once.
  connect(m_qualityBox, &QSpinBox::valueChanged, this, [this](int v) {
    if (m_qualitySlider->value() != v) {
      // Blocked so that the slider does not send the value straight back to the box.
      const QSignalBlocker block(m_qualitySlider);
      m_qualitySlider->setValue(v);
    }
    Recompress();
  });
  connect(m_format, &QComboBox::currentIndexChanged, this, [this] { Recompress(); });
  connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] { ShowPictures(); });
  connect(m_save, &QPushButton::clicked, this, [this] { Save(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  Recompress();
}

kit::web::Format CWebCompressionDialog::CurrentFormat() const {
  // With no format offered the list has no current data and this gives number 0, so Recompress()
  // checks m_offered before it calls here.
  return static_cast<kit::web::Format>(m_format->currentData().toInt());
}

int CWebCompressionDialog::Quality() const { return m_qualityBox->value(); }

void CWebCompressionDialog::Recompress() {
  // The previous result is dropped first, so Save() cannot write bytes that belong to earlier
  // settings.
  m_bytes.clear();
  m_decoded.Free();
  const bool any = !m_offered.empty() && m_source.IsAllocated();
  // Formats without a quality setting get both controls greyed; their value is kept for the next
  // format that uses it.
  const bool lossy = any && kit::web::HasQuality(CurrentFormat());
  m_qualityBox->setEnabled(lossy);
  m_qualitySlider->setEnabled(lossy);
  if (!any) {
    m_size->setText(QText(kStrNoFormat));
    m_save->setEnabled(false);
    ShowPictures();
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Decoding is part of the test: bytes that cannot be read back count as a failed compression.
  // The second step runs only if the first succeeded.
  const bool made = kit::web::Compress(m_source, CurrentFormat(), Quality(), m_bytes) == imaging::CodecError::None &&
                    imaging::LoadImage(m_bytes.data(), m_bytes.size(), m_decoded) == imaging::CodecError::None;
  QApplication::restoreOverrideCursor();
  if (!made) {
    // When only the decoding failed, m_bytes is still full and has to be emptied, since Save()
    // goes by it.
    m_bytes.clear();
    m_decoded.Free();
    m_size->setText(QText(kStrCompressFailed));
  } else {
    // The uncompressed size, worked out in floating point to avoid overflow: 800 by 600 at 24 bits
    // is 1,440,000 bytes, so a result of 72,000 bytes is a share of 5.0 percent. Row padding is
    // not counted.
    const double raw = static_cast<double>(m_source.Width()) * m_source.Height() * std::max(m_source.BitsPerPixel(), 1) / 8.0;
    const double share = raw > 0 ? 100.0 * static_cast<double>(m_bytes.size()) / raw : 0.0;
    // The text takes its values in this order: bytes, kilobytes of 1024, percentage of the raw
    // size, raw bytes. 72,000 bytes show as 70.3 kilobytes.
    m_size->setText(QText(kStrSize)
                        .arg(static_cast<qulonglong>(m_bytes.size()))
                        .arg(OneDecimal(static_cast<double>(m_bytes.size()) / 1024.0))
                        .arg(OneDecimal(share))
                        .arg(static_cast<qulonglong>(raw)));
  }
  m_save->setEnabled(made);
  ShowPictures();
}

void CWebCompressionDialog::ShowPictures() {
  const int zoom = m_zoom->currentData().toInt();
  auto show = [&](QLabel* label, const RasterImage& picture) {
    // Without a picture, as after a failed compression, the pane is cleared but its label keeps
    // the full pane size.
    if (!picture.IsAllocated()) {
      label->setPixmap(QPixmap());
      label->resize(kPaneWidth, kPaneHeight);
      return;
    }
    QImage image = ToQImage(picture);
    if (zoom == 0) {
      // Fitting only shrinks: 640 by 480 becomes 320 by 240, while a picture smaller than the pane
      // keeps its size.
      if (image.width() > kPaneWidth || image.height() > kPaneHeight)
        image = image.scaled(kPaneWidth, kPaneHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else if (zoom > 1 && ZoomFits(picture, zoom)) {
      // Whole pixels grown, so that the losses show as they are.
      image = image.scaled(image.width() * zoom, image.height() * zoom, Qt::IgnoreAspectRatio,
                           Qt::FastTransformation);
    }
    label->setPixmap(QPixmap::fromImage(image));
    // The label is never smaller than the pane's room, and its own centring then places a small
    // picture in the middle.
    label->resize(std::max(image.width(), kPaneWidth), std::max(image.height(), kPaneHeight));
  };
  show(m_originalView, m_source);
  show(m_resultView, m_decoded);
}

void CWebCompressionDialog::Save() {
  if (m_bytes.empty()) return;
  const kit::web::Format format = CurrentFormat();
  // Having a quality setting is what marks a format as JPEG here; GIF is told apart next, and the
  // rest are PNG.
  const QString filter = kit::web::HasQuality(format)      ? QText(kStrJpegFiles) + " (*.jpg *.jpeg)"
                         : format == kit::web::Format::Gif ? QText(kStrGifFiles) + " (*.gif)"
                                                           : QText(kStrPngFiles) + " (*.png)";
  const QString start =
      QString::fromStdString((Folders().images / (std::string("image") + kit::web::Extension(format))).string());
  // The button's text serves as the chooser's title, without its dots.
  const QString name = QFileDialog::getSaveFileName(this, QText(kStrSave).remove("..."), start, filter);
  // Cancelling the chooser, or refusing to replace a file further down, returns to the open dialog
  // with nothing stored.
  if (name.isEmpty()) return;
  const std::filesystem::path typed(name.toStdString());
  const std::filesystem::path path = kit::web::WithExtension(typed, format);
  // The file chooser asked about the name as typed; a file that the added
  // extension names is asked about here.
  std::error_code ec;
  if (path != typed && std::filesystem::exists(path, ec)) {
    const QString question = QText(kStrReplaceFile).arg(QString::fromStdString(path.string()));
    if (AfxMessageBox(CString::FromUtf8(question.toStdString()), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  }
  std::string error;
  // A failed write also keeps the dialog open, so another place can be tried with the same bytes.
  if (!kit::web::WriteCompressed(path, m_bytes, &error)) {
    const QString text =
        QText(kStrWriteFailed).arg(QString::fromStdString(path.string()), QString::fromLocal8Bit(error.c_str()));
    AfxMessageBox(CString::FromUtf8(text.toStdString()), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The words are set only once the file is written, so a set kSavedWord means that a file exists
  // for these choices.
  m_record->at(kit::web::kFormatWord) = static_cast<std::int32_t>(format);
  m_record->at(kit::web::kQualityWord) = Quality();
  // The word holds 32 bits, so a larger size is stored as INT32_MAX rather than wrapping to a
  // negative number.
  m_record->at(kit::web::kSizeWord) = static_cast<std::int32_t>(std::min<std::size_t>(m_bytes.size(), INT32_MAX));
  m_record->at(kit::web::kSavedWord) = 1;
  // The profile serves the next opening whose record names no format or no valid quality.
  WriteProfileInt(kSection, kKeyFormat, static_cast<int>(format));
  WriteProfileInt(kSection, kKeyQuality, Quality());
  accept();
}

// Gives 0 without showing anything when there is no record or no picture, and also when the user
// closes without saving; kit::kAccepted means a file was written.
int RunWebCompressionDialog(QWidget* parent, kit::Record* record) {
  if (!record || !record->bitmap) return 0;
  CWebCompressionDialog dlg(parent, record);
  return dlg.exec() == QDialog::Accepted ? kit::kAccepted : 0;
}

}  // namespace pavrino::app
