// The messages the user reads, through the main window in French and in
// English: a message that names a menu names one the window has (and the
// cutting warnings name one that works in their state); the duplicate-path
// warning comes once a cutting session; the document messages and the tips
// of the day speak the program's language; the gradient editor recolours
// the ends of a gradient, and its frames' titles clear what the frames hold.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/shell/bars.h"
#include "app/colour/color_commands.h"
#include "app/cutting/cutting_commands.h"
#include "app/shell/shell_dialogs.h"
#include "app/bitmap/trace_commands.h"
#include "color/pen_defaults.h"
#include "color/widgets/gradient_editor.h"
#include "app/testing/cut_panel_window.h"
#include "cutting/widgets/cut_warnings.h"
#include "cutting/widgets/setup_plotter_dialog.h"
#include "app/testing/drawing_window.h"
#include "app/testing/editing_window.h"
#include "platform/imaging/image_codec.h"
#include "platform/qt_text.h"
#include "raster/bitmap.h"
#include "app/testing/square_path.h"
#include "app/testing/window_texts.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace message_texts_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kTipOfTheDay = 2020;
constexpr UINT kDuplicatePathsWarning = 61447, kDuplicatePathsErased = 49;
constexpr UINT kPictureWarning = 3076, kWidePenWarning = 3066;
constexpr UINT kGroupWarning = 2515;
constexpr CommandId kSelectionTool = 33089, kGroup = 33146;

// The program in a language for the test's time (French again after).
struct Language {
  explicit Language(const char* language) {
    App();
    SetStringLanguage(language);
  }
  ~Language() { SetStringLanguage("fr"); }
};

// A menu text as it is compared: without '&', the key after a tab, the
// "..." of a window and repeated blanks; case folded.
QString Plain(QString text) {
  text = text.section('\t', 0, 0).remove('&');
  text = text.simplified();
  while (text.endsWith('.') || text.endsWith(QChar(0x2026))) text.chop(1);
  return text.trimmed().toCaseFolded();
}

// A menu path a message names: "Bitmap --> Vectorisation --> Vectorisation
// Bezier". `lead` ends with the first menu's title (the words before the
// first arrow: "... avec Bitmap", "(Forme)"); empty when the text says
// "Menu-->" first.
struct NamedPath {
  QString lead;
  std::vector<QString> steps;
};

// The menu paths of a text: its chains of "->" or "-->" arrows (longer
// arrows point at fields: "Gauche ------->"). A chain ending with ':' names
// a field ("Résolution -> X :"), not a menu.
std::vector<NamedPath> MenuPathsIn(const QString& text) {
  static const QRegularExpression arrow("\\s*(?<!-)--?>\\s*");
  const QStringList pieces = text.split(arrow);
  if (pieces.size() < 2) return {};
  NamedPath path;
  QString last = pieces.back();
  for (const QString& stop : {QString("\n"), QString("\""), QString(QChar(0xBB)), QString(". ")}) {
    const qsizetype at = last.indexOf(stop);
    if (at >= 0) last.truncate(at);
  }
  // A bracket closed that the entry did not open: "(Chemin --> Briser un groupe)".
  for (qsizetype i = 0, open = 0; i < last.size(); ++i) {
    if (last[i] == '(') ++open;
    if (last[i] == ')' && --open < 0) {
      last.truncate(i);
      break;
    }
  }
  last = last.trimmed();
  while (last.endsWith('.') || last.endsWith('!') || last.endsWith(',')) last.chop(1);
  // Nothing after the arrow: a label pointing at the field beside it
  // ("Caractere(s) en recherche-->"), not a menu path.
  if (last.endsWith(':') || last.isEmpty()) return {};
  QString lead = pieces.front();
  for (const QString& stop : {QString("\n"), QString("."), QString(","), QString(";"), QString(":"), QString("("),
                              QString("\""), QString(QChar(0xAB))}) {
    const qsizetype at = lead.lastIndexOf(stop);
    if (at >= 0) lead = lead.mid(at + stop.size());
  }
  lead = lead.trimmed();
  if (lead.compare("menu", Qt::CaseInsensitive) == 0 || lead.endsWith(" menu", Qt::CaseInsensitive)) lead.clear();
  path.lead = lead;
  for (qsizetype i = 1; i + 1 < pieces.size(); ++i) path.steps.push_back(pieces[i].trimmed());
  path.steps.push_back(last);
  return {path};
}

// The entry of the window's menu bar a path names, or null with the reason.
QAction* FindNamedEntry(QMenuBar* bar, const NamedPath& path, std::string& why) {
  std::vector<QString> steps = path.steps;
  QList<QAction*> level = bar->actions();
  if (!path.lead.isEmpty()) {
    // The first menu: the title the words before the arrow end with.
    const QString lead = Plain(path.lead);
    QMenu* first = nullptr;
    for (QAction* top : level)
      if (top->menu() && (lead == Plain(top->text()) || lead.endsWith(" " + Plain(top->text())))) first = top->menu();
    if (!first) {
      why = "no menu of the bar is \"" + path.lead.toStdString() + "\"";
      return nullptr;
    }
    emit first->aboutToShow();
    level = first->actions();
  }
  QAction* found = nullptr;
  for (const QString& step : steps) {
    found = nullptr;
    for (QAction* a : level)
      if (!a->isSeparator() && a->isVisible() && Plain(a->text()) == Plain(step)) found = a;
    if (!found) {
      why = "no entry \"" + step.toStdString() + "\" where the path goes";
      return nullptr;
    }
    if (found->menu()) {
      emit found->menu()->aboutToShow();
      level = found->menu()->actions();
    }
  }
  return found;
}

// The commands the menus, the bars, the context menus and the keys name:
// their prompts and menu texts are labels, not messages.
std::set<UINT> CommandTextIds() {
  std::set<UINT> ids;
  auto add = [&ids](CommandId id) {
    ids.insert(id);
    ids.insert(kMenuTextBase + id);
  };
  for (const auto& [menu, entries] : ProgramMenus().menus)
    for (CommandId id : MenuCommands(entries)) {
      add(id);
      ids.insert(ContextMenuTextId(menu, id));
    }
  for (const auto& [table, keys] : ProgramMenus().accelerators)
    for (const Accelerator& k : keys) add(k.id);
  for (const BarInfo& bar : BarTable())
    for (unsigned id : bar.buttons)
      if (id != 0) add(id);
  return ids;
}

// Every text of the string tables of one language, by id.
std::map<UINT, QString> TableTexts(const char* language) {
  std::map<UINT, QString> out;
  for (const auto& entry : fs::directory_iterator(fs::path(PAVRINO_SOURCE_DIR) / "data" / "strings")) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 8 || name.substr(name.size() - 7) != std::string(".") + language + ".tsv") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    for (const StringTableEntry& e : ParseStringTable(bytes)) out[e.id] = ToQString(e.text);
  }
  return out;
}

// Every drawing of the window left unchanged, so that closing the window
// asks nothing.
void Unchanged(CMainFrame* frame) {
  CloseCuttingPanel(frame);
  for (CChildFrame* c : frame->Children()) c->Document().SetModified(false);
}

// A drawing of the window tests opened from a picture file: the picture,
// selected, is the drawing's one element.
EBitmap* AddPicture(DrawingWindow& w) {
  RasterImage picture;
  picture.SetResolution(20, 20);
  picture.Create(20, 20, 24);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) picture.SetPixelColor(x, y, RGB(200, 40, 40));
  const fs::path file = w.box.dir / "picture.bmp";
  EXPECT_EQ(imaging::SaveImage(file, picture, imaging::ImageFormat::Bmp), imaging::CodecError::None);
  CChildFrame* opened = w.app.OpenDocumentFile(file);
  if (!opened) return nullptr;
  w.child->Document().SetModified(false);
  w.child = opened;
  w.doc = &static_cast<SDocDocument&>(opened->Document()).Doc();
  w.view = opened->DrawingView();
  for (SElem* e : w.doc->m_elements)
    if (e->IsBitmap() && !e->m_erased) {
      e->Select(TRUE);
      w.doc->RecomputeSelectionKinds(w.doc->m_elements);
      return static_cast<EBitmap*>(e);
    }
  return nullptr;
}

// ---------------------------------------------------------------------------

// Each message of the string tables that names a menu path ("Menu-->X-->Y",
// "Bitmap --> Vectorisation --> ...") names entries the window's menu bar
// has, in French and in English.
TEST(MessageMenus, EveryMenuPathAMessageNamesIsInTheMenuBar) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    Language speaking(language);
    DrawingWindow w((std::string("message_menus_") + language).c_str());
    w.frame->Commands().UpdateAll();
    const std::set<UINT> labels = CommandTextIds();
    int named = 0;
    const std::map<UINT, QString> table = TableTexts(language);
    for (const auto& [id, text] : table) {
      // Command prompts and menu texts are labels ("Couleur pinceau -->
      // couleur plume"): a command's menu text is 100000 + its id, and
      // command ids run from 32768 to 65535.
      const bool menuText = id >= kMenuTextBase + 32768 && id <= kMenuTextBase + 65535;
      if (labels.count(id) || table.count(id + kMenuTextBase) || menuText) continue;
      for (const NamedPath& path : MenuPathsIn(text)) {
        ++named;
        std::string why;
        EXPECT_NE(FindNamedEntry(w.frame->menuBar(), path, why), nullptr)
            << "text " << id << " \"" << text.toStdString() << "\": " << why;
      }
    }
    EXPECT_GE(named, 4) << "the cutting warnings and the duplicate-path warning name menus";
  }
}

// The warnings before the cutting panel read right in both languages and
// name the menu entry that mends what they warn of, an entry of the menu bar
// that is enabled in the drawing they warn about.
TEST(CuttingWarnings, NameAnEnabledEntryOfTheMenuBarInTheProgramsLanguage) {
  struct Row {
    const char* language;
    bool picture;  // else a path with a wide pen
  };
  for (const Row& row : {Row{"fr", true}, Row{"en", true}, Row{"fr", false}, Row{"en", false}}) {
    SCOPED_TRACE(std::string(row.language) + (row.picture ? " picture" : " wide pen"));
    Language speaking(row.language);
    DrawingWindow w((std::string("cut_warnings_") + row.language + (row.picture ? "_picture" : "_pen")).c_str());
    ScopedMessageRecorder messages;
    if (row.picture) {
      ASSERT_NE(AddPicture(w), nullptr);
    } else {
      EPath* wide = FilledSquare(2000, 2000, 6000, RGB(0, 0, 200));
      wide->SetPenWidth(1000, 0);
      wide->Select(TRUE);
      w.doc->AddElement(wide, true);
      w.doc->RecomputeSelectionKinds(w.doc->m_elements);
    }
    const UINT warning = row.picture ? kPictureWarning : kWidePenWarning;
    QString shown, title;
    WhenModal<QDialog>([&](QDialog* d) {
      for (QLabel* l : d->findChildren<QLabel*>())
        if (l->wordWrap()) shown = l->text();
      title = d->windowTitle();
      d->reject();
    });
    w.Choose(cmd::kCutPanel);
    EXPECT_EQ(shown.toStdString(), StringIdText(warning).toStdString());
    EXPECT_EQ(MisDecoded(shown), "") << shown.toStdString();
    EXPECT_EQ(MisDecoded(title), "") << title.toStdString();
    const std::vector<NamedPath> paths = MenuPathsIn(shown);
    ASSERT_EQ(paths.size(), 1u) << shown.toStdString();
    w.frame->Commands().UpdateAll();
    std::string why;
    QAction* entry = FindNamedEntry(w.frame->menuBar(), paths[0], why);
    ASSERT_NE(entry, nullptr) << why;
    EXPECT_TRUE(entry->isEnabled()) << entry->text().toStdString();
    Unchanged(w.frame);
  }
}

// The duplicate-path warning comes once when the cutting panel opens, not
// again at each colour chosen; a new opening is a new occasion. The command
// it names, followed from the menu bar once the panel is closed, erases the
// duplicates: the next opening does not warn.
TEST(DuplicatePaths, WarnedOnceACuttingSessionAndTheNamedCommandMendsThem) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    Language speaking(language);
    Sandbox box(std::string("duplicate_warning_") + language);
    CutPanelWindow d;
    ASSERT_TRUE(d.Open());
    InstallHpglCutter();
    for (int i = 0; i < 2; ++i) d.doc->AddElement(FilledSquare(2000, 2000, 5000, RGB(255, 0, 0)), true);
    EPath* blue = FilledSquare(9000, 2000, 3000, RGB(0, 0, 255));
    blue->SetPenColor(RGB(0, 0, 255), 0);
    d.doc->AddElement(blue, true);
    for (SElem* e : d.doc->m_elements) e->SetPenColor(e == blue ? RGB(0, 0, 255) : RGB(255, 0, 0), 0);
    ScopedMessageRecorder messages;
    auto warnings = [&messages] {
      int n = 0;
      for (const auto& m : messages.Messages()) n += m.text == LoadStringId(kDuplicatePathsWarning) ? 1 : 0;
      return n;
    };
    cutting::CColorCutDialog* panel = d.OpenPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(warnings(), 1);
    // Each colour chosen prepares the copies again: no new warning.
    for (int click = 0; click < 4; ++click) {
      const std::vector<COLORREF> layers = panel->Panel().LayerColors();
      ASSERT_FALSE(layers.empty());
      const RECT r = panel->Panel().SwatchRect(click % static_cast<int>(layers.size()) - panel->Panel().SwatchFirst());
      QTest::mouseClick(panel->swatches, Qt::LeftButton, click % 2 ? Qt::ShiftModifier : Qt::NoModifier,
                        QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
      Flush();
    }
    EXPECT_EQ(warnings(), 1) << "the warning came back as colours were chosen";
    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    Flush();
    ASSERT_EQ(d.Panel(), nullptr);
    // Opened again: a new session, warned again.
    ASSERT_NE(d.OpenPanel(), nullptr);
    EXPECT_EQ(warnings(), 2);
    QTest::mouseClick(d.Panel()->backButton, Qt::LeftButton);
    Flush();
    // The command the warning names, in the menu bar, enabled, does the job.
    const QString text = StringIdText(kDuplicatePathsWarning);
    EXPECT_EQ(MisDecoded(text), "") << text.toStdString();
    const std::vector<NamedPath> paths = MenuPathsIn(text);
    ASSERT_EQ(paths.size(), 1u) << text.toStdString();
    d.app.MainFrame()->Commands().UpdateAll();
    std::string why;
    QAction* entry = FindNamedEntry(d.app.MainFrame()->menuBar(), paths[0], why);
    ASSERT_NE(entry, nullptr) << why;
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    Flush();
    CString erased = LoadStringId(kDuplicatePathsErased);
    erased.Replace("%d", "1");
    EXPECT_EQ(messages.Last().text, erased);
    ASSERT_NE(d.OpenPanel(), nullptr);
    EXPECT_EQ(warnings(), 2) << "no duplicate is left to warn of";
    QTest::mouseClick(d.Panel()->backButton, Qt::LeftButton);
    Flush();
  }
}

// A tracing click ("Ligne de centre") on a picture held in a group is
// refused with the group warning (a picture merely covered by a group is
// traced). The user does what it says: selects the group with the selection
// tool, then breaks it with the entry it names, greyed until then; the same
// click is then taken by the picture, with no warning.
TEST(GroupWarning, TracingOverAGroupNamesTheWayToBreakIt) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    Language speaking(language);
    EditingWindow w((std::string("group_warning_") + language).c_str());
    EBitmap* picture = AddPicture(w);
    ASSERT_NE(picture, nullptr);
    CRect b;
    picture->GetBounds(&b, FALSE);
    const int side = (b.right - b.left) / 4;
    const int x = (b.left + b.right) / 2 - side, y = std::min(b.top, b.bottom) + std::abs(b.bottom - b.top) / 2 - side / 2;
    // The picture and a square over its middle, grouped from the menu.
    EPath* square = FilledSquare(x, y, side, RGB(0, 0, 200));
    w.doc->AddElement(square, true);
    for (SElem* e : w.doc->m_elements) e->Select(e == picture || e == square);
    w.doc->RecomputeSelectionKinds(w.doc->m_elements);
    w.Choose(kGroup);
    auto liveGroups = [&w] {
      int n = 0;
      for (SElem* e : w.Live()) n += e->IsPicture() ? 1 : 0;
      return n;
    };
    ASSERT_EQ(liveGroups(), 1);
    for (SElem* e : w.doc->m_elements) e->Select(FALSE);
    w.doc->RecomputeSelectionKinds(w.doc->m_elements);
    const CPoint dev = w.view->View().DocToDev(x + side / 2, y + side / 2);
    const QPoint onGroup(dev.x, dev.y);

    ScopedMessageRecorder messages;
    w.Choose(cmd::kCentreLine);
    w.Click(onGroup);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text, LoadStringId(kGroupWarning));
    const QString text = ToQString(messages.Last().text);
    EXPECT_EQ(MisDecoded(text), "") << text.toStdString();
    const std::vector<NamedPath> paths = MenuPathsIn(text);
    ASSERT_EQ(paths.size(), 1u) << text.toStdString();
    std::string why;
    QAction* entry = FindNamedEntry(w.frame->menuBar(), paths[0], why);
    ASSERT_NE(entry, nullptr) << why;
    w.frame->Commands().UpdateAll();
    EXPECT_FALSE(entry->isEnabled()) << "the group is not selected: the warning must say to select it";
    // The warning names the tool that selects the group, by its menu name.
    const QString tool = StringIdText(kMenuTextBase + kSelectionTool).section('\t', 0, 0).remove('&');
    EXPECT_TRUE(text.contains(QRegularExpression("\\b" + QRegularExpression::escape(tool) + "\\b",
                                                 QRegularExpression::UseUnicodePropertiesOption)))
        << text.toStdString() << " names no \"" << tool.toStdString() << "\" tool";

    // The selection tool, a click on the group: it is the selection.
    w.Choose(kSelectionTool);
    w.Click(onGroup);
    w.frame->Commands().UpdateAll();
    entry = FindNamedEntry(w.frame->menuBar(), paths[0], why);
    ASSERT_NE(entry, nullptr) << why;
    ASSERT_TRUE(entry->isEnabled()) << entry->text().toStdString();
    entry->trigger();
    QApplication::processEvents();
    EXPECT_EQ(liveGroups(), 0);

    // Traced again at the same place: no group stands in the way.
    w.Choose(cmd::kCentreLine);
    w.Click(onGroup);
    int warned = 0;
    for (const auto& m : messages.Messages()) warned += m.text == LoadStringId(kGroupWarning) ? 1 : 0;
    EXPECT_EQ(warned, 1);
    w.Choose(kSelectionTool);
    Unchanged(w.frame);
  }
}

// "Configuration > Découpeur": a device typed that is no device is refused
// with a message that reads right, the name typed included.
TEST(CutterSetUp, RefusedDeviceMessageReadsRight) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    Language speaking(language);
    DrawingWindow w((std::string("cutter_setup_") + language).c_str());
    ScopedMessageRecorder messages;
    const QString typed = QString::fromUtf8("p\xC3\xA9riph\xC3\xA9rique");  // "périphérique"
    WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* d) {
      // An older port name, whose device is typed beside it.
      d->port->lineEdit()->selectAll();
      QTest::keyClicks(d->port->lineEdit(), "COM1");
      ASSERT_TRUE(d->device->isEnabled());
      // Typed as a keyboard gives it (the test keys know ASCII only).
      d->device->clear();
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, typed);
      QApplication::sendEvent(d->device, &key);
      QTest::mouseClick(d->okButton, Qt::LeftButton);
      d->reject();
    });
    w.Choose(33006);
    ASSERT_EQ(messages.Count(), 1u);
    const QString shown = ToQString(messages.Last().text);
    EXPECT_EQ(shown.toStdString(), (StringIdText(3093) + " " + typed).toStdString());
    EXPECT_EQ(MisDecoded(shown), "") << shown.toStdString();
    Unchanged(w.frame);
  }
}

// ---------------------------------------------------------------------------

// The first tip of a shipped tips file, as the tips window shows it.
QString FirstTip(const char* file) {
  std::ifstream in(fs::path(PAVRINO_SOURCE_DIR) / "data" / file, std::ios::binary);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != ';' && line[0] != ' ' && line[0] != '\t') break;
  return ToQString(CString(line)).trimmed();
}

// "Aide > Conseil du jour" shows the tips of the program's language; a
// change of language starts the other file at its first tip, whole.
TEST(TipsOfTheDay, ComeInTheProgramsLanguage) {
  Language french("fr");
  Sandbox box("tips_languages");
  auto showTips = [](int nexts) {
    COstravineApp app;
    EXPECT_TRUE(app.InitInstance(Quiet()));
    QString tip;
    WhenModal<CTipDlg>([&tip, nexts](CTipDlg* dlg) {
      tip = dlg->TipText();
      for (int i = 0; i < nexts; ++i) {
        for (auto* b : dlg->findChildren<QPushButton*>())
          if (b->text() == StringIdText(90212)) b->click();
      }
      dlg->accept();
    });
    app.MainFrame()->Commands().UpdateAll();
    QAction* entry = FindMenuAction(app.MainFrame()->menuBar(), kTipOfTheDay);
    EXPECT_NE(entry, nullptr);
    if (entry) entry->trigger();
    app.MainFrame()->close();
    QApplication::processEvents();
    return tip;
  };
  const QString frenchTip = FirstTip("tips.txt"), englishTip = FirstTip("tips.en.txt");
  ASSERT_FALSE(englishTip.isEmpty());
  ASSERT_NE(frenchTip, englishTip);
  EXPECT_EQ(showTips(2).toStdString(), frenchTip.toStdString());
  SetStringLanguage("en");
  EXPECT_EQ(showTips(0).toStdString(), englishTip.toStdString());
  EXPECT_EQ(MisDecoded(englishTip), "");
  for (const char* accent : {"é", "è", "à", "ç"}) EXPECT_FALSE(englishTip.contains(QString::fromUtf8(accent)));
}

// ---------------------------------------------------------------------------

// The two document messages through File > Open and File > Save: a compound
// file, and saving a partly read drawing over its own file.
TEST(DocumentMessages, CompoundFileAndPartlyReadDrawingSpeakTheProgramsLanguage) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    Language speaking(language);
    DrawingWindow w((std::string("document_messages_") + language).c_str());
    std::vector<std::uint8_t> compound = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    compound.resize(512, 0);
    const fs::path compoundFile = w.box.dir / "compound.ovn";
    std::ofstream(compoundFile, std::ios::binary).write(reinterpret_cast<const char*>(compound.data()), 512);
    // A drawing whose last count (objects of other programs) is not zero.
    w.doc->AddElement(FilledSquare(1000, 1000, 3000, RGB(0, 0, 0)), true);
    std::vector<std::uint8_t> embedded = w.doc->StoreToBytes();
    embedded[embedded.size() - 4] = 1;
    const fs::path embeddedFile = w.box.dir / "embedded.ovn";
    std::ofstream(embeddedFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(embedded.data()), static_cast<std::streamsize>(embedded.size()));

    ScopedMessageRecorder messages;
    w.app.SetFileNameProvider([compoundFile](bool) { return std::optional<fs::path>(compoundFile); });
    w.Choose(cmd::kFileOpen);
    ASSERT_GE(messages.Count(), 1u);
    EXPECT_EQ(messages.Messages().front().text, LoadStringId(90617));

    w.app.SetFileNameProvider([embeddedFile](bool) { return std::optional<fs::path>(embeddedFile); });
    w.Choose(cmd::kFileOpen);
    CChildFrame* partial = w.frame->ActiveChild();
    ASSERT_NE(partial, nullptr);
    ASSERT_NE(partial, w.child);
    messages.Clear();
    messages.Answer(IDNO);
    partial->Document().SetModified(true);
    w.Choose(cmd::kFileSave);
    ASSERT_GE(messages.Count(), 1u);
    EXPECT_EQ(messages.Messages().front().text, LoadStringId(90616));
    Unchanged(w.frame);
  }
}

// ---------------------------------------------------------------------------

void DoubleClickOn(QWidget* w, QPoint at) {
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
}

// "Outils > Colorier avec le dégradé": the editor's bar ends, double
// clicked, take new colours; "Outils > Dégradé" fills the selected square
// from the one to the other.
TEST(GradientEnds, RecolouredInTheEditorOpenedFromTheMainWindow) {
  DrawingWindow w("gradient_ends");
  CurrentBrush.lbColor = RGB(128, 128, 128);
  EPath* square = FilledSquare(4000, 4000, 20000, RGB(255, 255, 255));
  square->Select(TRUE);
  w.doc->AddElement(square, true);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  bool edited = false;
  QString hint;
  WhenModal<CColor>([&](CColor* editor) {
    const QRect bar = editor->StopBarRect();
    const int y = bar.top() + bar.height() / 2;
    for (const auto& [x, colour] : {std::pair{bar.left(), QColor(220, 0, 0)}, std::pair{bar.right(), QColor(0, 0, 220)}}) {
      WhenModal<QColorDialog>([colour](QColorDialog* c) {
        c->setCurrentColor(colour);
        c->accept();
      });
      DoubleClickOn(editor, QPoint(x, y));
    }
    for (QLabel* l : editor->findChildren<QLabel*>())
      if (l->wordWrap()) hint = l->text();
    edited = true;
    editor->accept();
  });
  w.Choose(cmd::kGradientTool);
  ASSERT_TRUE(edited);
  EXPECT_EQ(hint.toStdString(), StringIdText(2050).toStdString());
  w.Choose(cmd::kApplyGradient);
  ASSERT_NE(square->m_gradient, nullptr);
  // What the view shows: red at the square's left edge, blue at its right.
  const QImage shown = w.Picture();
  SView& v = w.view->View();
  const CPoint left = v.DocToDev(4000 + 300, 14000), right = v.DocToDev(24000 - 300, 14000);
  const QColor l = shown.pixelColor(left.x, left.y), r = shown.pixelColor(right.x, right.y);
  EXPECT_GT(l.red(), 150);
  EXPECT_LT(l.blue() + l.green(), 80) << l.name().toStdString();
  EXPECT_GT(r.blue(), 150);
  EXPECT_LT(r.red() + r.green(), 80) << r.name().toStdString();
}

// "Outils > Colorier avec le dégradé" in French and in English: the
// editor's texts show whole and no control lies over another; the titles of
// "Modèle" and "Mosaique" end above the list of kinds and the tile box (and
// its Import button), which stay inside their frames.
TEST(GradientEditor, FrameTitlesClearTheirControlsInBothLanguages) {
  struct Case {
    const char* language;
    const char* model;
    const char* tile;
  };
  for (const Case& c : {Case{"fr", "Modèle", "Mosaique"}, Case{"en", "Model", "Tile"}}) {
    Language language(c.language);
    DrawingWindow w("gradient_frames");
    std::string unreadable = "not opened";
    WhenModal<CColor>([&](CColor* editor) {
      unreadable = readable::UnreadableText(editor);
      QGroupBox *model = nullptr, *tile = nullptr;
      for (QGroupBox* g : editor->findChildren<QGroupBox*>()) {
        if (g->title() == QString::fromUtf8(c.model)) model = g;
        if (g->title() == QString::fromUtf8(c.tile)) tile = g;
      }
      QComboBox* kinds = editor->findChild<QComboBox*>();
      QCheckBox* tileBox = editor->findChild<QCheckBox*>();
      QPushButton* import = nullptr;
      for (QPushButton* b : editor->findChildren<QPushButton*>())
        if (b->text() == StringIdText(92286)) import = b;
      EXPECT_TRUE(model && tile && kinds && tileBox && import) << c.language;
      if (model && tile && kinds && tileBox && import) {
        for (const auto& [frame, inside] : {std::pair{model, static_cast<QWidget*>(kinds)}, std::pair{tile, static_cast<QWidget*>(tileBox)},
                                            std::pair{tile, static_cast<QWidget*>(import)}}) {
          EXPECT_TRUE(frame->geometry().contains(inside->geometry()))
              << c.language << " " << frame->title().toStdString() << " " << inside->metaObject()->className();
          EXPECT_GT(inside->y(), frame->y() + readable::TitleRect(frame).bottom())
              << c.language << " " << frame->title().toStdString() << " " << inside->metaObject()->className();
        }
      }
      editor->reject();
    });
    w.Choose(cmd::kGradientTool);
    EXPECT_EQ(unreadable, "") << c.language;
  }
}

}  // namespace

}  // namespace message_texts_gui_test
