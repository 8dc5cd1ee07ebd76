// "Mesure des objets en sélection": the measures of every selected path and
// circle (length, surface, angle in the display unit), their statistics over
// the selection, the export of the measures to a text file and the request
// to add their table to the drawing.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/dialogs_kit_qt.h"
#include "elements/measure_info.h"

class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace pavrino::app {

// Mean, variance (of the population), minimum, maximum and sum of one
// measure. Lengths all count; surfaces and angles only where they are above
// zero. With nothing that counts: 0, -1, 0, 0, 0.
struct MeasureStatistics {
  double mean = 0.0;
  double variance = -1.0;
  double minimum = 0.0;
  double maximum = 0.0;
  double sum = 0.0;
};
enum class Measure { kLength, kSurface, kAngle };
MeasureStatistics StatisticsOf(const std::vector<CMesureInfo>& records, Measure measure);

// The export file's bytes (Windows-1252): a title line, then one line per
// record, each line ending in a line feed and a blank.
std::string MeasurementExport(const std::vector<CMesureInfo>& records);

class DMesureData : public FramedDialog {
 public:
  DMesureData(const std::vector<CMesureInfo>& records, QWidget* parent = nullptr);

  // "Ajouter" was pressed: the table of the measures goes into the drawing.
  bool AddRequested() const { return add_; }

  QTableWidget* Records() const { return records_; }
  QTreeWidget* Statistics() const { return statistics_; }
  QPushButton* ExportButton() const { return export_; }
  QPushButton* AddButton() const { return addButton_; }

  // The folder the export's file window starts in.
  void SetExportFolder(const std::filesystem::path& folder) { exportFolder_ = folder; }
  // "Exporter": asks for the file, writes it; false when nothing was written.
  bool Export();
  // Writes the export file; a file that cannot be written is said in a message.
  bool WriteExport(const std::filesystem::path& file);

 private:
  const std::vector<CMesureInfo>& data_;
  std::filesystem::path exportFolder_;
  bool add_ = false;
  QTableWidget* records_;
  QTreeWidget* statistics_;
  QPushButton* export_;
  QPushButton* addButton_;
};

}  // namespace pavrino::app
