/*
 * Keeps one shared QAction per command and ties it to the router. Action() builds it from the
 * command's texts on first use; triggering it runs the command and then refreshes the kept
 * actions. State comes back through Apply(), which UpdateAll() uses for the actions made here and
 * UpdateMenu() for the numbered entries of a menu. Once StartIdleUpdates() has been called, a
 * timer repeats UpdateAll().
 */
#include "app/command_ui.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include "app/texts.h"

namespace pavrino::app {

CommandBinder::CommandBinder(CommandRouter& router, QObject* parent)
    : QObject(parent), router_(router) {}

std::pair<QString, QString> CommandBinder::SplitMenuText(const QString& text) {
  const int tab = text.indexOf('\t');
  if (tab < 0) return {text, QString()};
  return {text.left(tab), text.mid(tab + 1)};
}

std::pair<QString, QString> CommandBinder::SplitPrompt(const QString& text) {
  const int nl = text.indexOf('\n');
  // Without a line break the one text serves as both prompt and tip, so the tip is empty only if
  // the text is empty or ends at its first line break.
  if (nl < 0) return {text, text};
  return {text.left(nl), text.mid(nl + 1)};
}

QAction* CommandBinder::Action(CommandId id) {
  if (auto it = actions_.find(id); it != actions_.end()) return it->second;
  auto* a = new QAction(this);
  const auto [prompt, tip] = SplitPrompt(QString::fromStdString(AppText(id)));
  const QString menu = QString::fromStdString(MenuText(id));
  if (!menu.isEmpty()) {
    const auto [label, keys] = SplitMenuText(menu);
    a->setText(label);
    // Shortcuts come from the menu text; texts like "ON/OFF" are not keys.
    const QKeySequence seq(keys);
    // The keys must come back from QKeySequence spelled the same: "Ctrl+S" does and is set, while
    // "ctrl+s" comes back as "Ctrl+S" and is left out.
    if (!keys.isEmpty() && !seq.isEmpty() && seq.toString() == keys) a->setShortcut(seq);
  } else {
    a->setText(tip.isEmpty() ? QString::number(id) : tip);
  }
  a->setStatusTip(prompt);
  a->setToolTip(tip.isEmpty() ? a->text() : tip);
  a->setData(id);
  connect(a, &QAction::triggered, this, [this, id] {
    router_.Execute(id);
    // Qt has already flipped a checkable action by now, so this puts back the state the router
    // reports without waiting for the timer.
    UpdateAll();
  });
  actions_[id] = a;
  return a;
}

void CommandBinder::Apply(QAction* a, const CmdUI& ui) {
  if (a->isEnabled() != ui.enabled) a->setEnabled(ui.enabled);
  if (ui.checkable && !a->isCheckable()) a->setCheckable(true);
  // setChecked() does not emit triggered, so a refresh cannot run the command.
  if (a->isCheckable() && a->isChecked() != ui.checked) a->setChecked(ui.checked);
  if (ui.text) {
    const QString label = SplitMenuText(QString::fromStdString(*ui.text)).first;
    if (a->text() != label) a->setText(label);
    // An entry relabelled to nothing (an unused recent-file slot) is not shown.
    a->setVisible(!label.isEmpty());
  }
}

void CommandBinder::UpdateAll() {
  for (auto& [id, a] : actions_) Apply(a, router_.Update(id));
}

void CommandBinder::UpdateMenu(QMenu* menu) {
  for (QAction* a : menu->actions()) {
    bool ok = false;
    // Separators and other entries without a number in their data fail this conversion and are
    // left alone.
    const CommandId id = a->data().toUInt(&ok);
    if (ok && id) Apply(a, router_.Update(id));
  }
}

void CommandBinder::StartIdleUpdates(int intervalMs) {
  if (!idle_) {
    idle_ = new QTimer(this);
    connect(idle_, &QTimer::timeout, this, [this] { UpdateAll(); });
  }
  idle_->start(intervalMs);
}

QIcon CommandIcon(CommandId id, int width, int height) {
  QPixmap pm(width, height);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // Neighbouring numbers get clearly different hues: 10 gives 470 % 360 = 110, 11 gives 157.
  const int hue = static_cast<int>((id * 47u) % 360u);
  const QRectF r(1.5, 1.5, width - 3, height - 3);
  p.setBrush(QColor::fromHsv(hue, 70, 235));
  p.setPen(QPen(QColor::fromHsv(hue, 160, 120), 1));
  p.drawRoundedRect(r, 3, 3);
  QString tip = CommandBinder::SplitPrompt(QString::fromStdString(AppText(id))).second;
  QString label = tip.isEmpty() ? QString::number(id % 100) : tip.left(2);
  QFont f = p.font();
  // Two fifths of the shorter side, but at least 7 pixels: 24 gives 9, while 16 would give 6 and
  // gets 7.
  f.setPixelSize(std::max(7, std::min(width, height) * 2 / 5));
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor::fromHsv(hue, 200, 70));
  p.drawText(r, Qt::AlignCenter, label);
  return QIcon(pm);
}

}  // namespace pavrino::app
