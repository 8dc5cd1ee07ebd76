// "Mot clé à rechercher": the keyword search of the logo library. It lists
// every keyword of a logo folder's database, completes what the user types,
// finds the logos that carry all (or, with "OR", any) of the chosen words,
// shows them one at a time with their price and keywords, and lets the user
// mark them for purchase. The logo window opens it and takes back the
// results, the first result and the purchase list.
#pragma once

#include <QImage>
#include <QString>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/shell/dialogs_kit_qt.h"
#include "app/logos/logo_purchase.h"
#include "platform/cstring.h"
#include "platform/types.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace logos {
class CRSKeyWord;
}

namespace pavrino::app {

class CDlgKeyWord : public FramedDialog {
 public:
  // Control ids.
  static constexpr int kSearch = 1, kClose = 2;
  static constexpr int kShowResult = 4498, kRemoveLastWord = 4499;
  static constexpr int kAllKeywords = 4500, kCategories = 4501, kKeyword = 4502, kResultKeywords = 4503;
  static constexpr int kCount = 4504, kCriteria = 4505, kNewSearch = 4506, kOptions = 4497;
  static constexpr int kSimilar = 4566, kShowResults = 4568, kPreviewFrame = 4570, kPreviewOffset = 4572;
  static constexpr int kPrevious = 4574, kNext = 4576, kAdd = 4098, kPrice = 4315;
  static constexpr int kLogoKeywords = 4578, kResultNumber = 4579, kFileName = 4605;
  static constexpr int kShowPreview = 4741, kOr = 4607;
  static constexpr int kCategoryCount = 45;

  explicit CDlgKeyWord(QWidget* parent = nullptr);
  ~CDlgKeyWord() override;

  // ---- set by the caller before exec() ----
  std::filesystem::path m_dbFolder;
  BYTE m_byOptions = 0;
  std::vector<SAchatLogo> m_purchaseList;

  // ---- read by the caller afterwards ----
  CString m_firstFile;
  int m_firstPosition = 0;
  BYTE m_needsRebuild = 0;
  void GetResults(std::vector<CString>* files, std::vector<unsigned>* positions) const;

  // ---- state ----
  logos::CRSKeyWord* m_pKeywordSet = nullptr;
  int m_lastCategory = -1;
  std::vector<CString> m_criteria;
  std::vector<std::filesystem::path> m_folders;  // the search's folders, none: all
  std::vector<CString> m_resultFiles;
  std::vector<unsigned> m_resultPositions;
  std::vector<unsigned> m_logoNumbers;
  SAchatLogo m_previewItem;
  int m_resultIndex = -1;
  CString m_keyword;
  CString m_countText;
  CString m_criteriaText;
  int m_similar = 0;
  int m_showResults = 1;
  CString m_logoKeywordsText;

  // ---- controls by id ----
  QWidget* Control(int id) const;
  // The list box the keyword list is attached to now (4500 or 4503).
  QListWidget* KeywordList() const { return m_keywordList; }
  // The categories of list 4501 in order ("Tous les mots" first).
  static const std::vector<const char*>& Categories();
  // The logo drawn in the preview (null image when none).
  const QImage& PreviewImage() const { return m_preview; }

  // ---- handlers ----
  void OnInitDialog();
  void OnChangeKeyword();
  void OnSelectCategory();
  void OnShowResult();
  void OnRemoveLastWord();
  void OnKeywordDoubleClick(const QString& text);
  void OnKeywordSelect();
  void OnNewSearch();
  void OnOptions();
  void OnPreviousResult();
  void OnNextResult();
  void OnAddToPurchaseList();
  void OnShowPreview();
  void Search(bool foldersOnly);
  void UpdateCriteriaText();
  void ShowAllKeywords();
  bool IsInPurchaseList(const CString& file, int position) const;
  void RemoveFromPurchaseList();
  std::filesystem::path ResultGroupPath(const CString& file) const;
  void UpdateData(bool save);
  void accept() override;  // button 1 or Enter
  void reject() override;  // button 2 "&Fermer" or Escape

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void AttachKeywordList(QListWidget* list);
  bool EnsureKeywordSet();
  void CloseKeywordRecordset();
  void SelectCategory(int index);
  void SetResultButtons();
  void StepMarks();
  void FocusKeywordEdit();
  // Loads the result at m_resultIndex and draws it (what painting does); may
  // end the dialog when the database no longer matches the group files.
  void UpdatePreview();
  void FillCategories();
  int ListCount() const;

  bool m_initialised = false;
  bool m_settingKeyword = false;
  bool m_ending = false;
  QListWidget* m_keywordList = nullptr;
  CEditSaAuto* m_edit;
  QListWidget* m_categories;
  QListWidget* m_all;
  QListWidget* m_result;
  QLabel* m_count;
  QLabel* m_criteriaLabel;
  QLabel* m_keywordsLabel;
  QLabel* m_resultNumber;
  QLabel* m_fileName;
  QLabel* m_offset;
  QGroupBox* m_frame;
  QGroupBox* m_priceBox;
  QCheckBox* m_similarBox;
  QCheckBox* m_showResultsBox;
  QCheckBox* m_addBox;
  QCheckBox* m_showPreviewBox;
  QCheckBox* m_orBox;
  QPushButton* m_searchButton;
  QPushButton* m_closeButton;
  QPushButton* m_showResultButton;
  QPushButton* m_removeButton;
  QPushButton* m_newSearchButton;
  QPushButton* m_optionsButton;
  QPushButton* m_previousButton;
  QPushButton* m_nextButton;
  QImage m_preview;
};

}  // namespace pavrino::app
