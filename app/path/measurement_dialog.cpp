/*
 * Turns the measured elements it is given into two tables, a tab-separated text export and a
 * request to add the table to the drawing. The constructor fills both tables once: the records as
 * they stand, the statistics through StatisticsOf, one call for each measure. The export is made
 * from the records and not from the table cells; the dialog keeps only a reference to them, so the
 * caller's vector must outlive it. Adding to the drawing is not done here: the button sets a flag
 * and closes the dialog, and the caller reads AddRequested afterwards.
 */
#include "app/path/measurement_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "app/shell/error_log.h"
#include "app/shell/qtext.h"
#include "platform/atomic_write.h"
#include "platform/message.h"
#include "platform/strings.h"

namespace pavrino::app {

namespace {

constexpr unsigned kStrTitle = 2302;  // "Mesure des objets en sélection"
constexpr unsigned kStrAdd = 4149;    // "Ajouter"
// Column titles of the records: number, length, surface, angle.
constexpr unsigned kStrColumns[] = {2302001, 2302002, 2302003, 2302004};
// Column titles of the statistics: mean, variance, minimum, maximum, sum.
constexpr unsigned kStrStatistics[] = {2302005, 2302006, 2302007, 2302008, 2302009};
constexpr unsigned kStrExport = 2302010;
constexpr unsigned kStrExportNotWritten = 2302011;  // "%s": the file
constexpr unsigned kStrExportTitle = 33027;         // "Exporte du texte ou des objets...\nExporter"

// The return after the switch is reached only by a value outside the enumeration.
double ValueOf(const CMesureInfo& m, Measure measure) {
  switch (measure) {
    case Measure::kLength: return m.length;
    case Measure::kSurface: return m.surface;
    case Measure::kAngle: return m.angle;
  }
  return 0.0;
}

// Rounds to three decimals for display only, so 0.0004 reads 0.000 while the statistics still
// count its full value.
QString Fixed3(double v) { return QString::asprintf("%.3f", v); }

}  // namespace

MeasureStatistics StatisticsOf(const std::vector<CMesureInfo>& records, Measure measure) {
  std::vector<double> values;
  for (const CMesureInfo& m : records) {
    const double v = ValueOf(m, measure);
    // A surface or angle of zero is left out so that it does not pull the figures down: surfaces
    // 0, 4 and 6 give a mean of 5 and a minimum of 4. A length of zero does count.
    if (measure == Measure::kLength || v > 0.0) values.push_back(v);
  }
  MeasureStatistics s;
  // Returning the defaults here also keeps the divisions below from dividing by zero. The variance
  // of -1 marks this case without doubt, since a mean of squares is never negative.
  if (values.empty()) return s;
  // Both bounds start from a real value: starting the minimum at 0 would leave it at 0 for any set
  // of positive values.
  s.minimum = values.front();
  s.maximum = values.front();
  s.sum = 0.0;
  for (double v : values) {
    s.sum += v;
    s.minimum = std::min(s.minimum, v);
    s.maximum = std::max(s.maximum, v);
  }
  const double n = static_cast<double>(values.size());
  s.mean = s.sum / n;
  // A second pass is needed because the mean must be known first. Values 2, 4 and 6 have a mean of
  // 4 and squares of 4 + 0 + 4 = 8, so the variance is 8 / 3, about 2.667.
  double squares = 0.0;
  for (double v : values) squares += (v - s.mean) * (v - s.mean);
  s.variance = squares / n;
  return s;
}

std::string MeasurementExport(const std::vector<CMesureInfo>& records) {
  // The titles in the program's language ("Numéro", "Longueur", "Surface",
  // "Angle" in French), as 8-bit text.
  std::string text = LoadStringId(kStrColumns[0]).GetString();
  text += "\t ";
  text += LoadStringId(kStrColumns[1]).GetString();
  text += " \t";
  text += LoadStringId(kStrColumns[2]).GetString();
  text += " \t ";
  text += LoadStringId(kStrColumns[3]).GetString();
  text += "\n";
  for (std::size_t k = 0; k < records.size(); ++k) {
    char line[256];
    // The number gets at least two digits in a width of three: 1 gives " 01", 12 gives " 12". The
    // blank after the line feed becomes the first character of the next record's line.
    std::snprintf(line, sizeof line, "%3.2d  \t%23.3f  \t%18.3f  \t%16.3f\n ", static_cast<int>(k + 1),
                  records[k].length, records[k].surface, records[k].angle);
    text += line;
  }
  return text;
}

DMesureData::DMesureData(const std::vector<CMesureInfo>& records, QWidget* parent)
    : FramedDialog(parent), data_(records) {
  setObjectName("measurements");
  setWindowTitle(QText(kStrTitle));
  auto* layout = new QVBoxLayout(this);

  // One line per element.
  records_ = new QTableWidget(static_cast<int>(records.size()), 4, this);
  records_->setObjectName("records");
  QStringList headers;
  for (unsigned id : kStrColumns) headers << QText(id);
  records_->setHorizontalHeaderLabels(headers);
  records_->verticalHeader()->hide();
  for (int i = 0; i < static_cast<int>(records.size()); ++i) {
    const CMesureInfo& m = records[static_cast<std::size_t>(i)];
    // The first entry only keeps the indices in step with the columns; column 0 is written as a
    // whole number below.
    const double values[4] = {double(i + 1), m.length, m.surface, m.angle};
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(c == 0 ? QString::number(i + 1) : Fixed3(values[c]));
      // Table items can be edited by default; a changed cell would no longer agree with the
      // statistics or the export.
      item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      records_->setItem(i, c, item);
    }
  }
  layout->addWidget(records_, 3);

  // The statistics of each measure over the selection.
  statistics_ = new QTreeWidget(this);
  statistics_->setObjectName("statistics");
  statistics_->setRootIsDecorated(false);
  statistics_->setColumnCount(6);
  QStringList statHeaders{QString()};
  for (unsigned id : kStrStatistics) statHeaders << QText(id);
  statistics_->setHeaderLabels(statHeaders);
  // The rows borrow their titles from the record columns; the first of those, the number, has no
  // statistics.
  const struct {
    unsigned title;
    Measure measure;
  } rows[] = {{kStrColumns[1], Measure::kLength}, {kStrColumns[2], Measure::kSurface},
              {kStrColumns[3], Measure::kAngle}};
  for (const auto& row : rows) {
    const MeasureStatistics s = StatisticsOf(records, row.measure);
    auto* item = new QTreeWidgetItem(statistics_, QStringList{QText(row.title), Fixed3(s.mean), Fixed3(s.variance),
                                                              Fixed3(s.minimum), Fixed3(s.maximum), Fixed3(s.sum)});
    for (int c = 1; c < 6; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  }
  // Each figure under its title, the sum too (not pushed to the far side).
  statistics_->header()->setStretchLastSection(false);
  // The rows must be in before this, as the width is taken from the contents. 16 pixels are then
  // added to each column.
  for (int c = 0; c < 6; ++c) {
    statistics_->resizeColumnToContents(c);
    statistics_->setColumnWidth(c, statistics_->columnWidth(c) + 16);
  }
  // Leaves room for the header and four rows, one more than are filled. The height of row 0 can be
  // asked only once the rows exist.
  statistics_->setMinimumHeight(statistics_->sizeHintForRow(0) * 4 + statistics_->header()->sizeHint().height());
  layout->addWidget(statistics_, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  export_ = buttons->addButton(QText(kStrExport), QDialogButtonBox::ActionRole);
  export_->setObjectName("export");
  // Without this the button would become the default when it has the focus, and Enter would export
  // instead of pressing OK.
  export_->setAutoDefault(false);
  addButton_ = buttons->addButton(QText(kStrAdd), QDialogButtonBox::ActionRole);
  addButton_->setObjectName("add");
  addButton_->setAutoDefault(false);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(export_, &QPushButton::clicked, this, [this] { Export(); });
  connect(addButton_, &QPushButton::clicked, this, [this] {
    // Set before accept, so that the flag is there when the caller resumes. OK accepts too, so the
    // dialog's result alone does not tell the two apart.
    add_ = true;
    accept();
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  resize(560, 380);
}

bool DMesureData::Export() {
  const QString folder =
      exportFolder_.empty() ? QDir::homePath() : QString::fromStdString(exportFolder_.string());
  // The text holds two parts separated by a line feed; only the first is the window's caption.
  QFileDialog d(this, QText(kStrExportTitle).section('\n', 0, 0), folder, QString());
  d.setAcceptMode(QFileDialog::AcceptSave);
  d.setFileMode(QFileDialog::AnyFile);
  d.setDefaultSuffix("txt");
  d.selectFile("Export.txt");
  // Leaving the file window gives the same false as a failed write, but without a message.
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
  return WriteExport(d.selectedFiles().front().toStdString());
}

bool DMesureData::WriteExport(const std::filesystem::path& file) {
  const std::string bytes = MeasurementExport(data_);
  // Only CFileException is turned into a log entry and a message; any other exception goes on to
  // the caller.
  try {
    WriteBytesAtomically(file, bytes.data(), bytes.size());
    return true;
  } catch (const CFileException&) {
    QString text = QText(kStrExportNotWritten);
    text.replace("%s", QDir::toNativeSeparators(QString::fromStdString(file.string())));
    const CString message = CString::FromUtf8(text.toStdString());
    ErrorLog::LogError(message.GetString());
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
}

}  // namespace pavrino::app
