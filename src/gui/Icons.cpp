/*
 * Wraps SVG pictures in icons whose engine keeps just the path, so paint() and isNull() load the
 * picture anew at each call. The named icons go through SvgIcon().
 */
#include "gui/Icons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

namespace kwq::gui {

namespace {

// Renders the picture afresh for each size and scale instead of scaling a fixed pixmap.
class SvgIconEngine : public QIconEngine {
 public:
  explicit SvgIconEngine(QString path) : path_(std::move(path)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
    QSvgRenderer(path_).render(painter, rect);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // A new pixmap's contents are undefined and would show wherever the drawing leaves gaps, hence
    // the transparent fill.
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
  }

  QIconEngine* clone() const override { return new SvgIconEngine(path_); }
  bool isNull() override { return !QSvgRenderer(path_).isValid(); }

 private:
  QString path_;
};

}  // namespace

// QIcon takes ownership of the engine.
QIcon SvgIcon(const QString& path) { return QIcon(new SvgIconEngine(path)); }

QIcon FilterIcon() { return SvgIcon(QStringLiteral(":/icons/filter.svg")); }

QIcon ExportIcon() { return SvgIcon(QStringLiteral(":/icons/export.svg")); }

QPixmap HideArrow() {
  // At a pixel ratio of 2 the arrow is rendered at 48 x 36 pixels but still takes 24 x 18 in the
  // layout.
  return SvgIcon(QStringLiteral(":/icons/hide-arrow.svg"))
      .pixmap(QSize(24, 18), qGuiApp->devicePixelRatio());
}

QIcon WindowIcon() { return SvgIcon(QStringLiteral(":/icons/org.kwquery.kwquery.svg")); }

}  // namespace kwq::gui
