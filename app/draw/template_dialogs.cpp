/*
 * Bridges template-frame filling in the drawing elements to Qt dialogs. One stateless object
 * receives the calls, finds the widget behind the given view and opens a modal dialog or an editor
 * on it. Results go back through output arguments only when the user confirms. Text crosses the
 * boundary as UTF-8 in both directions.
 */
#include "app/draw/template_dialogs.h"

#include "app/logos/logo_commands.h"

#include <QInputDialog>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "elements/services.h"
#include "raster/bitmap.h"
#include "raster/widgets/insert_image_dialog.h"
#include "platform/gfx/raster_image.h"
#include "platform/message.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

// The returned reference is to a single shared runner, so assigning to it changes how later image
// dialogs run.
std::function<int(CDlgInsertImage&)>& ImageDialogRunner() {
  static std::function<int(CDlgInsertImage&)> runner;
  return runner;
}

namespace {

// Null when the view is null, is not an SView, or its host is not a QWidget. The dialogs then open
// without a parent, while OpenEditor gives up.
QWidget* ViewWidgetOf(ElemView* view) {
  auto* v = dynamic_cast<SView*>(view);
  return v ? dynamic_cast<QWidget*>(&v->Host()) : nullptr;
}

// A plain multi-line editor laid over the frame.
class FrameEditor : public ElemTextEditor {
 public:
  FrameEditor(QWidget* parent, const QRect& rect, int alignment, const QString& text) : edit_(new QPlainTextEdit(parent)) {
    edit_->setObjectName("templateEditor");
    edit_->setGeometry(rect);
    edit_->setPlainText(text);
    QTextOption option = edit_->document()->defaultTextOption();
    option.setAlignment(alignment == 1 ? Qt::AlignHCenter : alignment == 2 ? Qt::AlignRight : Qt::AlignLeft);
    // The option read above is a copy, so the alignment takes effect only once it is set back.
    edit_->document()->setDefaultTextOption(option);
    edit_->show();
    edit_->setFocus();
  }
  // The widget is also a Qt child of the view, so this object must go before that parent does.
  ~FrameEditor() override { delete edit_; }

  std::vector<CString> Lines() const override {
    std::vector<CString> lines;
    for (QTextBlock b = edit_->document()->begin(); b.isValid(); b = b.next()) {
      // Soft line breaks of the editor end lines too.
      QTextLayout* layout = b.layout();
      const QString text = b.text();
      // A block without wrapping is taken whole, so an empty paragraph still yields an empty line.
      if (!layout || layout->lineCount() <= 1) {
        lines.push_back(CString::FromUtf8(text.toStdString()));
        continue;
      }
      // A block "ABCDEF" wrapped after three characters has lines at 0 and 3, each of length 3,
      // and gives "ABC" and "DEF".
      for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        lines.push_back(CString::FromUtf8(text.mid(line.textStart(), line.textLength()).toStdString()));
      }
    }
    return lines;
  }

 private:
  QPlainTextEdit* edit_;
};

class TemplateDialogs : public ElemTemplateDialogs {
 public:
  bool ChooseImage(ElemView* view, const CRect& frame, SElem* current, RasterImage* image, bool* fit,
                   bool* newFile) override {
    CDlgInsertImage dlg(ViewWidgetOf(view), frame);
    // An image frame opens on its own picture.
    const EBitmap* old = current && current->IsBitmap() ? static_cast<const EBitmap*>(current) : nullptr;
    const bool hadImage = old && old->m_pImage && old->m_pImage->m_bitmap.IsAllocated();
    if (hadImage) dlg.SetImage(old->m_pImage->m_bitmap);
    const int result = ImageDialogRunner() ? ImageDialogRunner()(dlg) : dlg.exec();
    // Accepting without a picture counts as cancelling; the three outputs stay untouched.
    if (result != QDialog::Accepted || !dlg.Model().HasImage()) return false;
    *image = dlg.Model().TakeImage();
    // Fixed size keeps the picture's own size; otherwise it fills the frame.
    *fit = !dlg.Model().FixedSize();
    *newFile = !hadImage;
    return true;
  }

  bool EditText(ElemView* view, ElemTemplateTextData& data) override {
    bool ok = false;
    QString text = QString::fromStdString(data.text.ToUtf8());
    text.replace("\r\n", "\n");
    const QString edited =
        QInputDialog::getMultiLineText(ViewWidgetOf(view), QString(), QString(), text, &ok);
    // Cancelling leaves the caller's text and its sizeChanged flag as they were.
    if (!ok) return false;
    QString joined = edited;
    joined.replace("\n", "\r");
    data.text = CString::FromUtf8(joined.toStdString());
    data.sizeChanged = false;
    return true;
  }

  SElem* ChooseLogo(ElemView* view) override { return ChooseLogoFromLibrary(view); }

  ElemTextEditor* OpenEditor(ElemView* view, const CRect& deviceRect, int alignment, const LOGFONTA&,
                             const CString& text) override {
    QWidget* parent = ViewWidgetOf(view);
    if (!parent) return nullptr;
    QString t = QString::fromStdString(text.ToUtf8());
    t.replace("\r\n", "\n");
    // QRect takes a size, not a second corner: left 10 and right 110 give width 100.
    return new FrameEditor(parent, QRect(deviceRect.left, deviceRect.top, deviceRect.Width(), deviceRect.Height()),
                           alignment, t);
  }

  void Message(UINT id) override { AfxMessageBox(id, MB_OK); }
};

}  // namespace

void InstallTemplateDialogs() {
  // Static because the elements receive its address and use it after this function returns.
  static TemplateDialogs dialogs;
  SetElemTemplateDialogs(&dialogs);
}

}  // namespace pavrino::app
