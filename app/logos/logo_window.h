// CDlgNewLogo: the modal window of the logo library.  It lists the logo
// groups (".pic" files) of a logo folder, shows the logos of a group four to
// a page or one enlarged (zoom), inserts the logo the user picks into the
// drawing of the view that opened it, and carries the shop (purchase list),
// the presentation and validation modes, printing, the group editing
// commands, the keyword search and the per-logo backgrounds.
//
// Every control of the window is a real widget reached by its control id
// (Control(id)); the handlers are spread over several files:
//   logo_window.cpp             construction, initialisation, group list, keys, closing, shop
//   logo_window_paint.cpp       painting of pages and zoom, mouse
//   logo_window_navigation.cpp  zoom box, page buttons, group stepping
//   logo_window_groups.cpp      group creation and renaming
//   logo_window_edit.cpp        adding, inserting and deleting logos
//   logo_window_modes.cpp       timers, presentation and validation
//   logo_window_print.cpp       printing
//   logo_window_background.cpp  the per-logo background button
//   logo_window_search.cpp      keyword search, its results and the database rebuild
#pragma once

#include <QImage>
#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QString>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "app/shell/dialogs_kit_qt.h"
#include "app/logos/logo_purchase.h"
#include "logos/logo_media.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CArchive;
class CLogo;
class FittingScrollArea;
class SView;
class QCloseEvent;
class QKeyEvent;
class QListWidget;
class QScrollArea;
class QShowEvent;
class QTimerEvent;

namespace pavrino::app {

class CDlgNewLogo : public FramedDialog {
 public:
  // Control ids of the window (every one is a widget; see Control()).
  static constexpr int IDC_OK = 1;
  static constexpr int IDC_QUIT = 2;                 // "&Quitter" (Cancel)
  static constexpr int IDC_PREVIOUS_PAGE = 3445;
  static constexpr int IDC_NEXT_PAGE = 3446;
  static constexpr int IDC_ZOOM = 3447;              // check box "&Zoom"
  static constexpr int IDC_VALIDATION = 3448;        // check box "Validation"
  static constexpr int IDC_PRESENTATION = 3449;      // check box "Présentation"
  static constexpr int IDC_MENU = 3450;              // "&Menu": back to the group list
  static constexpr int IDC_GROUP_LIST = 3451;        // list view of the groups
  static constexpr int IDC_LOGO_FRAME = 3452;        // the frame in which pages are drawn
  static constexpr int IDC_ADD = 3443;               // "&Ajouter"
  static constexpr int IDC_INSERT = 3444;            // "&Insérer"
  static constexpr int IDC_CREATE = 3442;            // "Création"
  static constexpr int IDC_DELETE = 4817;            // "&Effacer"
  static constexpr int IDC_FOLDER_LIST = 4351;       // list box of the collections
  static constexpr int IDC_GROUP_BOX_LIST = 4608;
  static constexpr int IDC_KEYWORD_LIST = 4382;
  static constexpr int IDC_SEARCH = 4300;            // "Recherche"
  static constexpr int IDC_DB_UPDATE = 4284;         // "Mise à jour"
  static constexpr int IDC_DISPLAY_SWITCH = 4249;
  static constexpr int IDC_LOCK = 4141;
  static constexpr int IDC_CHANGE = 4135;            // "Changer"
  static constexpr int IDC_CORRECTION = 4496;        // "Correction"
  static constexpr int IDC_TRANSLATION = 4400;       // "TRADUCTION"
  static constexpr int IDC_DB_TO_FILE = 4487;        // "Database to File"
  static constexpr int IDC_CONVERSION = 4136;        // "Conversion"
  static constexpr int IDC_BACKGROUND = 3580;        // "Arrière-Plan"
  static constexpr int IDC_KEYWORDS = 4282;
  static constexpr int IDC_PRINT_MARK = 3455;
  static constexpr int IDC_PRINT = 3458;
  static constexpr int IDC_RESET = 3207;             // "Réinitialise"
  static constexpr int IDC_SHOW_PRINT_PAGE = 3454;
  static constexpr int IDC_CENTER_ON_PAGE = 3453;
  static constexpr int IDC_MUSIC = 3456;
  static constexpr int IDC_ALL = 3457;               // "Tous"
  static constexpr int IDC_COMMANDS = 3510;          // "Commandes"
  static constexpr int IDC_COPIES = 3460;
  static constexpr int IDC_DISPLAY_TIME = 3459;
  static constexpr int IDC_DISPLAY_SPIN = 3461;
  static constexpr int IDC_EXPORT = 4368;            // "Export"
  static constexpr int IDC_VIEW_GROUP = 4381;        // "Voir le groupe"
  static constexpr int IDC_BUY = 4372;               // "Achat"
  static constexpr int IDC_PURCHASE_1 = 4296;
  static constexpr int IDC_PURCHASE_2 = 4325;
  static constexpr int IDC_PURCHASE_3 = 4323;
  static constexpr int IDC_PURCHASE_4 = 4609;
  static constexpr int IDC_PURCHASE_GROUP = 4327;
  static constexpr int IDC_PURCHASE_TOTAL = 4492;
  static constexpr int IDC_LOGO_PRICE_TEXT = 4269;
  static constexpr int IDC_LOGO_REF_TEXT = 3993;
  static constexpr int IDC_GROUP_PRICE_EDIT = 4329;
  static constexpr int IDC_INFO = 4320;
  static constexpr int IDC_GROUP_PRICE_LABEL = 4326;
  static constexpr int IDC_LOGO_PRICE_LABEL = 4377;
  static constexpr int IDC_GROUP_PRICE_BOX = 4375;
  // The collection letter buttons A..Z then "Autre".
  static constexpr int IDC_COLLECTION_FIRST = 5101;
  static constexpr int IDC_COLLECTION_OTHER = 5127;

  using Def_BackGround = logos::Def_BackGround;

  // One entry of the group list, kept sorted by label without case.
  struct SInfoLogo {
    CString label;              // NomLogo.ini description, or the file name
    CString file;               // group file name, without folder
    QImage* thumbnail = nullptr;  // 48 x 48, owned by the entry; null until built
  };

  CDlgNewLogo(QWidget* parent, SView* view, const std::filesystem::path& folder);
  CDlgNewLogo(QWidget* parent, SView* view);
  ~CDlgNewLogo() override;

  // ---- controls by id ----
  QWidget* Control(int id) const;
  void ShowControl(int id, bool show);
  void EnableControl(int id, bool enable);
  bool IsChecked(int id) const;
  void SetChecked(int id, bool on);
  void SetControlText(int id, const QString& text);
  QString ControlText(int id) const;
  void SetButtonIcon(int id, int iconId);
  int ButtonIconId(int id) const;  // the icon last put on the button (0: none)
  // Edit 3452's rectangle in the coordinates of the page that holds it
  // (the window's, as laid out, less the row of OK and Quitter).
  QRect LogoFrame() const;
  // Data exchange of the bound members: save true reads the controls.
  void UpdateData(bool save);
  QListWidget* GroupList() const;  // list view 3451
  // Every control but OK and Quitter, at its fixed place on a page that
  // scrolls where the screen is too small for the window; OK and Quitter
  // stay in view below it.
  QScrollArea* ControlsArea() const;
  QWidget* Page() const { return page_; }
  // The window within a room of the screen (frame and title not counted):
  // the page scrolls past what the room leaves it. Done as the window shows,
  // with the room its screen has.
  void FitInto(QSize room);
  void setVisible(bool visible) override;

  // ---- timers (ids as the window knows them: 1 presentation, 12 blink) ----
  // Starts the timer; returns its handle (never 0), kept by the caller.
  int SetTimer(int id, int milliseconds);
  void KillTimer(int handle);

  // ---- construction, initialisation, closing ----
  bool OnInitDialog();
  void OnOK();
  void OnCancel();
  void SetStartFile(const std::filesystem::path& name);  // opens that group file at start
  void Serialize(CArchive& ar);            // stores the purchase list

  // ---- group list, views, keyboard ----
  static bool CompareGroupLabels(const SInfoLogo& a, const SInfoLogo& b);
  static bool ComparePurchaseReferences(const SAchatLogo& a, const SAchatLogo& b);
  int ReadGroupThumbnail(const CString& fileName, QImage* out);
  bool IsLockedGroupFile(const std::filesystem::path& path);
  bool OpenCurrentGroup();
  int StepToNeighbourGroup(int step);
  void OnItemchangedGroupList(int item);
  void OnDblclkGroupList();
  void OnMenu();
  void OnChar(int key);
  // Key handling before the dialog's own; true when the key was taken.
  bool PreTranslateKey(QKeyEvent* e);

  // ---- painting and mouse ----
  void OnPaint();  // builds thumbnails when asked and loads the group
  // Draws the page or the zoomed logo; frame painter over client coordinates.
  void PaintLogoFrame(QImage* client);
  void OnLButtonDown(QPoint client);
  void OnRButtonDown(QPoint client);
  void BuildThumbnails();
  bool LoadCurrentGroup();  // the loading step of the paint; false when it failed
  // Paints a logo's background definition over the frame (presentation).
  void PaintLogoBackground(QImage* client, QRect frame, const Def_BackGround& def);
  // Plays a logo's sound once in the background; its length in ms (0 when unknown).
  int PlayLogoSound(const CString& path);

  // ---- page and zoom navigation ----
  void OnZoom();
  void OnNextPage();
  void OnPreviousPage();

  // ---- services of the window ----
  void FreeGroup(int unused);
  std::filesystem::path GetGroupPath() const;
  int LoadGroupList();
  // Goes back to the first page of the folder's group list, no group chosen,
  // and reads the list again (its pictures built anew).
  void ReloadGroupList();
  CString GetGroupLabel(const CString& fileName) const;
  void ShowGroupControls(bool groupView);
  void SetCaption(const CString& text);
  void SetCaption(const QString& text);
  void UpdatePageButtons();
  void LoadGroupMedia(const std::filesystem::path& groupPath);
  // False, after telling the user, when the media file cannot be written.
  bool SaveGroupMedia(const std::filesystem::path& groupPath);
  void InvalidateLogoArea();
  void SetFullScreen(int mode);
  void UpdatePurchaseChecks(int firstLogo);
  int IsInPurchaseList(const CString& groupFile, int logo) const;
  void OnFolderListSelchange();
  void SelectLogoFolderEntry();
  void ShowPricedGroupControls();
  // The shop controls of the zoomed logo of a priced group (its price, the
  // group's price, "buy" and "view the group").
  void ShowZoomedLogoShopControls();
  // The shop controls of the view shown, after the zoom was entered or left.
  void SwitchShopControlsToView();
  void ShowLogoKeywords(int logo);
  void OpenCollectionFolder();
  void OnCollectionButton(int index);  // 0..25 letters, 26 "Autre"
  static int IsLockableGroup(const std::filesystem::path& path);
  void ReleaseGroup(bool resetModes);
  void OrderByInternet(const CString& text);
  void OrderByTelephone();
  // Asks how to order the marked logos and places the order; false when the
  // user declined.
  bool OrderPurchases();
  void OnDisplaySwitch();  // button 4249

  // ---- group creation and renaming (logo_window_groups.cpp) ----
  void OnCreateGroup();
  void CreateGroup(CString& name, int format, bool numbered);
  int EnsurePurchaseGroup(const std::filesystem::path& path);
  int OnBeginlabeleditGroupList(int item);                        // 0 allows the edit
  int OnEndlabeleditGroupList(int item, const CString* newText);  // null: cancelled

  // ---- adding, inserting, deleting (logo_window_edit.cpp) ----
  void OnAddLogo();
  int AddSelectionToGroup(const std::vector<CString>& keywords, int askKeywords);
  void OnInsertLogo();
  void OnDeleteLogo();
  int AddSelectionToGlazmorGroup();
  int AddSelectionWithKeywords(const std::vector<CString>& keywords, int kind);

  // ---- printing (logo_window_print.cpp) ----
  void OnPrintLogos();

  // ---- presentation and validation (logo_window_modes.cpp) ----
  void OnTimer(int id);  // 12 blink, 1 presentation
  void OnPresentation();
  void OnValidation();
  void OnTogglePrintSelection();
  int OnDisplayTimeSpin(int position, int delta);
  void OnCopiesChange();
  void OnResetValidation();
  void OnShowPrintPage();
  void OnCenterOnPage();
  void OnChooseMusic();
  void PumpMessages();

  // ---- background (logo_window_background.cpp) ----
  void OnBackground();

  // ---- keyword search (logo_window_search.cpp) ----
  void OnSearch();
  int StepSearchResult(int step);
  void RestoreFolderList();  // leaves the search results' folder list
  void CorrectKeywords();    // button 4496
  void OnUpdateDatabase();   // button 4284 "Mise à jour"

  // ---- data of the window ----
  SView* m_pView = nullptr;
  // The folders are file-system paths: their names may hold letters no
  // Windows-1252 character holds.
  std::filesystem::path m_folder;
  std::filesystem::path m_baseFolder;
  std::filesystem::path m_velmoraFolder;  // m_baseFolder / "Velmora"
  CString m_mediaFolder;
  CString m_imagesFolder;
  std::vector<SInfoLogo> m_groups;
  int m_groupCount = 0;
  int m_curGroup = 0;
  CString m_groupFile, m_groupLabel;
  CLogo* m_pLogo = nullptr;
  int m_viewingGroup = 0;
  int m_page = 1, m_pageCount = 0;
  int m_logoCount = 0;
  int m_zoom = 0, m_zoomLogo = 1;
  // The logo (from 1) whose sound and display time the presentation has
  // started; a repaint of the same logo starts neither again. 0 none.
  int m_presentedLogo = 0;
  int m_chosenLogo = -1;
  int m_groupPriced = 0;
  int m_pricedCollection = 0;
  int m_searchMode = 0;
  int m_singleGroup = 0;
  BYTE m_openSearch = 0;
  int m_dbUpkeep = 1;
  std::filesystem::path m_guildmarkFolder;
  BYTE m_guildmarkOnMedium = 0;
  std::vector<QImage> m_imageList;  // the list view's 48 x 48 pictures, in list order
  int m_rebuildList = 0;
  BYTE m_nextArmed = 0, m_prevArmed = 0;
  int m_editedItem = -1;
  QIcon m_iconLocked, m_iconUnlocked;
  QRect m_quitRect, m_savedWindowRect, m_savedFrameRect;
  std::vector<CString> m_infoTabs;
  std::vector<SAchatLogo> m_purchases;
  double m_purchaseTotal = 0.0;
  std::vector<int> m_displayTimes;
  std::vector<int> m_copies;
  int m_copiesValue = 1;
  std::vector<logos::Def_BackGround> m_backgrounds;
  std::vector<CString> m_sounds;
  CString m_groupSound;
  int m_oneSoundForGroup = 0;
  CString m_logoPriceText, m_logoRefText;
  double m_groupPriceEdit = 0.0;
  CString m_infoText;  // static 4320
  BYTE m_silent = 0;
  std::vector<int> m_printMarks;
  int m_presentationTimer = 0;
  int m_blinkTimer = 0;
  BYTE m_drawState = 0;  // the drawing-state byte handed to the page drawing
  QImage m_defaultThumbnail;  // bitmap 2289
  CString m_startFile;
  // Values the thumbnail reading keeps of a header-word-3 group.
  CString m_groupText1, m_groupText2;
  double m_readGroupPrice = 0.0;
  // Keyword search: results shown as a group (set by the search code).
  std::vector<std::filesystem::path> m_searchFiles;  // group path of each result
  std::vector<unsigned> m_searchPositions;  // logo number of each result
  int m_searchResult = 0;                   // current result, from 0
  int m_needsRebuild = 0;                   // the database must be rebuilt
  // Free state of the code of the other files (search, editing, background).
  std::shared_ptr<void> m_searchState, m_editState, m_backgroundState;

  // True while the group pictures are being built (under their progress window).
  bool Busy() const { return busy_; }
  // Counters for tests: how many times the page or zoom was drawn.
  int PaintCount() const { return paintCount_; }
  // The texts of the last order placed (the file written, the list shown).
  CString LastOrderFile() const { return lastOrderFile_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void timerEvent(QTimerEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void accept() override;
  void reject() override;

 private:
  friend class LogoFrameWidget;
  void BuildControls();
  void FillFolderList();
  void AddControl(int id, QWidget* w);
  void RebuildListView();
  void EndWindow(int result);

  std::map<int, QWidget*> controls_;
  FittingScrollArea* controlsArea_ = nullptr;
  QWidget* page_ = nullptr;
  std::map<int, int> buttonIcons_;
  std::map<int, int> timers_;  // handle -> window timer id
  bool initialised_ = false;
  bool ending_ = false;
  bool busy_ = false;
  int paintCount_ = 0;
  CString lastOrderFile_;
};

}  // namespace pavrino::app
