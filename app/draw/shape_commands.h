// The commands of the shape elements on a drawing window: concentric
// circles, breaking circles, pie charts, template files and the template
// editor folder, the markers, print permission, cleaning the memory and the
// template puzzle.  A drawing window takes them as a command target; the
// menus place them (Draw, Tools > Templates, Edit, Bitmap).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/shell/command_router.h"

class QWidget;
class SView;

namespace pavrino::app {

class CChildFrame;

namespace cmd {
inline constexpr CommandId kConcentricCircles = 33115;
inline constexpr CommandId kCleanMemory = 33214;
inline constexpr CommandId kEditTemplates = 33227;
inline constexpr CommandId kReadTemplateFile = 33228;
inline constexpr CommandId kMarkers = 33231;
inline constexpr CommandId kWriteTemplateFile = 33232;
inline constexpr CommandId kPrintPermission = 33234;
inline constexpr CommandId kBreakCircles = 33281;
inline constexpr CommandId kPieChart = 33282;
inline constexpr CommandId kTemplatePuzzle = 33459;
}  // namespace cmd

// Every shape command (declared at start-up: drawing windows register them).
const std::vector<CommandId>& ShapeCommands();

// A template file name chosen by the user (save or open); nothing on cancel.
using TemplatePathProvider = std::function<std::optional<std::filesystem::path>(bool save)>;
void SetTemplatePathProvider(TemplatePathProvider provider);
// Opens a folder on the desktop (the template editor's folder); replaceable,
// and the desktop's file manager again when given none.
void SetFolderOpener(std::function<bool(const std::filesystem::path&)> opener);
// The folder where template files live ("Template" of the program folder).
std::filesystem::path TemplateFolder();

// The commands on a view; each runs its dialog modally.
void OnConcentricCircles(SView& view, QWidget* parent);
void OnBreakCircles(SView& view, QWidget* parent);
void OnPieChart(SView& view, QWidget* parent);
void OnCleanMemory(SView& view);
void OnEditTemplates();
void OnReadTemplateFile(SView& view, QWidget* parent);
void OnWriteTemplateFile(SView& view, QWidget* parent);
void OnToggleMarkers(SView& view);
void OnPrintPermission(SView& view);
// The number of pieces per side chosen; nothing when cancelled.
std::optional<int> OnTemplatePuzzle(SView& view, QWidget* parent);

// Registers the commands and their update handlers on a drawing window.
void InstallShapeCommands(CChildFrame* child);

// The services the shapes reach the application's dialogs and the cut job
// through (installed once at start-up).
void InstallShapeServices();

}  // namespace pavrino::app
