// The round-corner tool: a click on a corner node of a path replaces the
// corner by an arc of the tool's radius tangent to both sides (a negative
// radius cuts a notch about the old corner); a rectangle dragged round paths
// rounds every corner of every path inside it. R or a double-click asks
// the radius. A radius of 0, or one too long for the sides of the corners
// given, is said and changes nothing.
#pragma once

#include <functional>

#include "tools/tool.h"

class EPath;

enum : int { kToolRoundCorner = 40 };

class SToolRoundCorner : public STool {
 public:
  SToolRoundCorner() : STool(kToolRoundCorner) {}
  const char* GetName() const override { return "SToolRoundCorner"; }
  void OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) override;
  void OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) override;

  // The radius prompt: called with the value in the display unit, answers
  // true with the typed value on OK. The program sets it to its one-value
  // prompt.
  using RadiusPrompt = std::function<bool(double& value)>;
  static void SetRadiusPrompt(RadiusPrompt prompt);

  void AskRadius(SView* view);
  double Radius() const { return m_radius; }
  void SetRadius(double radius) { m_radius = radius; }

  // Replaces the corner at point `corner` (between `previous` and `next`)
  // of the line node `node` by the arc (or notch) of the radius; `wrap` for
  // the closing point of a closed path, whose start then moves.
  static void FilletCorner(EPath* path, int node, int previous, int corner, int next, bool wrap, double radius);

 private:
  void DrawBand(SView* view, CDC* dc);
  void Click(SView* view, int x, int y);
  void Drag(SView* view);
  double m_radius = 0.0;
};
