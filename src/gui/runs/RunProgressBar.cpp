/*
 * Turns a snapshot of a run into one line of text and lays it over a bar that fills by seeds done.
 * Show() reads everything from the snapshot it is given, so the widget keeps no run state of its
 * own. The text functions need no widget.
 */
#include "gui/runs/RunProgressBar.h"

#include <algorithm>

namespace kwq::gui {

namespace {

QString Duration(std::chrono::seconds left) {
  const auto total = left.count();
  const auto hours = total / 3600;
  // The remainder drops whole hours: 3725 s splits into 1, 2 and 5 and reads 1小时02分, without the
  // seconds.
  const auto minutes = total / 60 % 60;
  const auto seconds = total % 60;
  if (hours > 0)
    return QStringLiteral("%1小时%2分").arg(hours).arg(minutes, 2, 10, QLatin1Char('0'));
  if (minutes > 0) {
    return QStringLiteral("%1分%2秒").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
  }
  return QStringLiteral("%1秒").arg(seconds);
}

}  // namespace

QString RunProgressText(const RunProgress& p) {
  QString text = QStringLiteral("种子 %1/%2").arg(p.seed).arg(p.seedCount);
  // A pause hides the word count even when one is known.
  if (p.pausing) {
    text += QStringLiteral(" · 暂停 %1秒").arg(p.pauseSecondsLeft);
  } else if (p.wordCount > 0) {
    text += QStringLiteral(" · 词 %1/%2").arg(p.word).arg(p.wordCount);
  } else {
    text += QStringLiteral(" · 请求中");
  }
  text +=
      p.timeLeft ? QStringLiteral(" · 约剩 ") + Duration(*p.timeLeft) : QStringLiteral(" · 估算中");
  return text;
}

QString RunEndNotice(RunEnd how, int rowsAdded) {
  switch (how) {
    case RunEnd::kFinished:
      return QStringLiteral("关键词已经处理完毕，新增 %1 行").arg(rowsAdded);
    case RunEnd::kStopped:
      return QStringLiteral("已经停止操作，新增 %1 行").arg(rowsAdded);
    case RunEnd::kNoSubscription:
      return QStringLiteral("没有订购市场行情基础版，新增 %1 行").arg(rowsAdded);
    case RunEnd::kClosing:
      break;
  }
  return {};
}

RunProgressBar::RunProgressBar(QWidget* parent) : QProgressBar(parent) {
  const QString name = QStringLiteral("运行进度");
  setObjectName(name);
  setAccessibleDescription(name);
  setAccessibleName(name);
  setTextVisible(true);
  setAlignment(Qt::AlignCenter);
  setGeometry(730, 612, 438, 32);
  hide();
}

void RunProgressBar::Show(const RunProgress& progress) {
  if (!progress.active) {
    hide();
    setAccessibleName(QStringLiteral("运行进度"));
    return;
  }
  // Qt shows a busy indicator when minimum and maximum are both 0, so a run without seeds gets the
  // range 0 to 1.
  setRange(0, std::max(progress.seedCount, 1));
  setValue(progress.seedsDone);
  const QString text = RunProgressText(progress);
  setFormat(text);
  // A new name is announced to assistive tools, so unchanged text is not set again.
  if (accessibleName() != text) setAccessibleName(text);
  show();
}

}  // namespace kwq::gui
