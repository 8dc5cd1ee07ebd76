// "Outils > Lignes-cotes": the dimension-marker tool in its four modes, the
// settings dialog of new dimension lines and their label font; the same six
// commands make up the Dimension lines bar.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;

namespace pavrino::app {

class CChildFrame;

void DeclareDimensionCommands();
void InstallDimensionCommands(CChildFrame* child);

// "Configuration des lignes-cotes": decimals, unit, unit written after the
// value and dynamic distance, with a sample measure that follows the choice.
class CDlgSetupLignesCotes : public QDialog {
 public:
  CDlgSetupLignesCotes(int precision, int unit, int dynamic, int includeUnit, QWidget* parent = nullptr);

  int Precision() const;    // 1 to 8
  int Unit() const;         // 0 cm, 1 inch, 2 point, 3 pica
  int Dynamic() const;
  int IncludeUnit() const;
  // The sample as shown: the value 83 with the chosen decimals and unit.
  QString SampleText() const;

  QComboBox* PrecisionList() const { return precision_; }
  QComboBox* UnitList() const { return unit_; }
  QCheckBox* DynamicBox() const { return dynamic_; }
  QCheckBox* IncludeUnitBox() const { return includeUnit_; }

 private:
  void UpdateSample();

  QComboBox* precision_;
  QComboBox* unit_;
  QCheckBox* dynamic_;
  QCheckBox* includeUnit_;
  QLabel* sample_;
};

}  // namespace pavrino::app
