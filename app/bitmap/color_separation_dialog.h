// "Séparation de couleurs": the colour model of a colour separation ("RVB",
// "CMJ" or "CMJN") and whether the planes keep their colour; both answers
// are remembered for the next time.
#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace pavrino::app {

class CDlgColorSepare : public QDialog {
 public:
  explicit CDlgColorSepare(QWidget* parent = nullptr);

  // The code handed to the separation: 0 RGB, 4 CMY, 1 CMYK.
  int ColorSpaceCode() const { return m_code; }
  int KeepColor() const { return m_keepColor; }
  int ColorModel() const { return m_model; }
  static int CodeOfModel(int model);

  // 0 "RVB", 1 "CMJ", 2 "CMJN".
  QRadioButton* ModelButton(int model) const { return m_models[model]; }
  QPushButton* KeepColorButton() const { return m_keep; }
  QPushButton* AcceptButton() const { return m_accept; }
  QPushButton* CancelButton() const { return m_cancel; }

  void accept() override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int m_code = 0;
  int m_keepColor = 0;
  int m_model = 0;
  QRadioButton* m_models[3];
  QPushButton* m_keep;
  QPushButton* m_accept;
  QPushButton* m_cancel;
};

}  // namespace pavrino::app
