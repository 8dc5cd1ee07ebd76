// The copy-properties tool: the properties chosen in its dialog (fill, pen
// colour, pen, and the font, size and spacing of texts) are copied from the
// element clicked onto every selected element, in one undo step; then the
// selection tool is current again.
#pragma once

#include <functional>

#include "tools/tool.h"

enum : int { kToolCopyPropri = 48 };

class SToolCopyPropri : public STool {
 public:
  // What is copied; the dialog's choices.
  struct Choice {
    int penColor = 0;
    int pen = 0;  // width and style
    int fill = 0;
    int text = 0;
  };

  SToolCopyPropri() : STool(kToolCopyPropri) {}
  const char* GetName() const override { return "SToolCopyPropri"; }
  void OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) override;

  // Shows the dialog; on "Accepter" takes its choices and answers true.
  bool ChooseProperties();
  // The program's dialog: presets and answers the choices, true on accept.
  using Chooser = std::function<bool(Choice& choice)>;
  static void SetChooser(Chooser chooser);
  // Copies the lettering of one text onto another (the text element lives
  // above the tools; its library installs this). Both are texts.
  using TextCopier = std::function<void(SView* view, CDC* dc, SElem* source, SElem* target)>;
  static void SetTextCopier(TextCopier copier);

  const Choice& Chosen() const { return m_choice; }
  void SetChoice(const Choice& c) { m_choice = c; }

 private:
  Choice m_choice;
};

enum : UINT { IDS_UNDO_COPY_PROPERTIES = 2711 };
