/*
 * Sets up an empty modeless window over the drawing's view; m_doc and m_panel stay null until the
 * caller sets them.
 */
#include "cutting/widgets/flat_glass.h"

#include "cutting/widgets/color_cut_dialog.h"
#include "platform/qt_text.h"
#include "platform/strings.h"

namespace cutting {

FLatGlass::FLatGlass(QWidget* view) : QDialog(view, Qt::Window), m_view(view) {
  setObjectName("flatGlass");
  setModal(false);
  setWindowTitle(StringIdText(kIdsLabelBase + kIdcFlatGlass));
}

}  // namespace cutting
