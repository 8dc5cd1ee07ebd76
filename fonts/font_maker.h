// The font maker: the selected paths of a drawing become one character of a
// vector font of the font folder. A font that does not exist yet starts as a
// copy of the template font (codes 33 to 155) with placeholders for the codes
// 156 to 255 and no kerning. The bar of the font maker also moves the letter
// to the glyph origin and writes or clears a font's kerning.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/cstring.h"

class SDoc;
class SElem;
class DocView;
class ElemView;
class CDC;

namespace fonts {

// Font files copied from other systems keep any letter case in their names.
std::string UpperCase(std::string s);
// A file of the folder whose name matches in any letter case.
std::optional<std::filesystem::path> FindFileAnyCase(const std::filesystem::path& folder, const std::string& name);

// One inch of drawing (10000 units) is 1219.6 font units; the drawing's
// origin is the glyph origin.
inline constexpr double kGlyphScale = 12196.0 / (10 * 10000.0);
inline constexpr int kGlyphOriginX = 4064;
inline constexpr int kGlyphOriginY = 5473;

inline constexpr unsigned kStrNothingSelected = 2442;  // "Aucun élément en sélection!"
inline constexpr unsigned kStrCannotOpen = 2443;       // "Impossible d'ouvrir le fichier."
inline constexpr unsigned kStrUndoMove = 2474;
inline constexpr unsigned kStrBadFontName = 92420;
inline constexpr unsigned kStrLetterOutsideGrid = 92421;
// A name whose letters the font file name cannot hold.
inline constexpr unsigned kStrFontNameLetters = 92427;

// The template's file names (any letter case on disk).
inline constexpr const char* kTemplateFont = "HelMe.Vlm";
inline constexpr const char* kTemplateIndex = "Helmeind.Vlm";

// What the font maker keeps from one letter to the next ("Preference"
// "Fonte Creation" and "LastCar").
struct FontMakerState {
  CString fontName;
  CString lastChar = "A";
};

// The question of the font maker: the character and the font name, preset,
// changed by the user; false when cancelled. The code is shown only.
struct FontCharacterQuestion {
  CString character;
  CString fontName;
  CString code;
};
using AskFontCharacter = std::function<bool(FontCharacterQuestion&)>;

// The character proposed after the last one stored, and its code as shown.
CString NextCharacter(const CString& lastChar);
CString CharacterCode(const CString& character);

// Empty when the name can be a file name of the font folder; otherwise why
// not (separators, "..", control characters, nothing at all).
bool IsAcceptableFontName(const CString& name);

// A new font from the template font's bytes: empty when the template is not
// a font of codes 33 to 155. The kerning table is zero.
std::vector<std::uint8_t> MakeFontFromTemplate(const std::vector<std::uint8_t>& templateFont);
// Its index from the template's index and the template font's size in bytes.
std::vector<std::uint8_t> MakeIndexFromTemplate(const std::vector<std::uint8_t>& templateIndex,
                                                std::uint64_t templateFontBytes);

// Where the template is looked for, in order (the font folder first).
std::vector<std::filesystem::path>& TemplateFolders();

enum class StoreResult {
  kStored,          // the glyph went into the font
  kNothingSelected,
  kCancelled,
  kRefused,         // a bad name, a letter outside the grid, no template
  kNotStored,       // the font exists but the glyph could not be written
};

// Stores the selected paths as a character of the font (font folder + name +
// ".Vlm"), after asking. The state changes only when something was stored or
// the glyph store was tried.
StoreResult StoreFontCharacter(SDoc& doc, const std::filesystem::path& fontFolder, FontMakerState& state,
                               const AskFontCharacter& ask);

// Moves the selected paths so that the selection's lower left corner comes
// to X = 0 (unless keepX) and Y = 0 (unless keepY), as one undo step.
void MoveSelectionToZero(SDoc& doc, DocView* view, int keepX, int keepY);
// Zeroes the kerning of the vector font of each selected text and lays it out
// again. A text laid along a path is laid out again in the text the path
// carries, then `layAlongPath` lays its letters along the path again (given
// the compound path); without it the letters shown stay as they were.
void ResetFontKerning(SDoc& doc, DocView* view, CDC* dc,
                      const std::function<void(SElem& compound)>& layAlongPath = {});
// Writes the kerning of the first two letters of each live text while some
// text is being edited.
void StoreKerningPair(SDoc& doc, CDC* dc);

}  // namespace fonts
