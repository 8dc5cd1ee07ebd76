// "Compression pour le web": the picture compressed in a web format, the
// original and the result decoded again side by side at the same zoom (so
// the losses show), the compressed size, and the result saved to a file.
#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

#include "raster/dialogs/web_compression.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;

namespace pavrino::app {

class CWebCompressionDialog : public QDialog {
 public:
  // record (its picture and option word set) must stay alive while the
  // dialog is open; a saved result writes the choices into it.
  CWebCompressionDialog(QWidget* parent, kit::Record* record);

  QComboBox* FormatBox() const { return m_format; }
  QSpinBox* QualityBox() const { return m_qualityBox; }
  QSlider* QualitySlider() const { return m_qualitySlider; }
  QComboBox* ZoomBox() const { return m_zoom; }
  QLabel* SizeLabel() const { return m_size; }
  QLabel* OriginalView() const { return m_originalView; }
  QLabel* ResultView() const { return m_resultView; }
  QPushButton* SaveButton() const { return m_save; }

  kit::web::Format CurrentFormat() const;
  // The bytes of the file the save would write, and them decoded again.
  const std::vector<std::uint8_t>& Compressed() const { return m_bytes; }
  const RasterImage& Decoded() const { return m_decoded; }

  // Asks for a file name and writes the result; closes the dialog once
  // written, says why otherwise.
  void Save();

 private:
  void Recompress();
  void ShowPictures();
  int Quality() const;

  kit::Record* m_record;
  std::vector<kit::web::Format> m_offered;
  RasterImage m_source;
  std::vector<std::uint8_t> m_bytes;
  RasterImage m_decoded;

  QComboBox* m_format = nullptr;
  QSpinBox* m_qualityBox = nullptr;
  QSlider* m_qualitySlider = nullptr;
  QComboBox* m_zoom = nullptr;
  QLabel* m_size = nullptr;
  QScrollArea* m_originalArea = nullptr;
  QScrollArea* m_resultArea = nullptr;
  QLabel* m_originalView = nullptr;
  QLabel* m_resultView = nullptr;
  QPushButton* m_save = nullptr;
};

// Shows the dialog over parent for the record's picture: kit::kAccepted when
// a file was written, 0 when closed without.
int RunWebCompressionDialog(QWidget* parent, kit::Record* record);

}  // namespace pavrino::app
