#include "gui/opportunity/MapView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRubberBand>
#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/GuiText.h"

namespace kwq::gui {

namespace {

// Distances in pixels, close to what a chart of the platform's style shows.
constexpr int kCardInset = 10;   // widget edge to the white card
// LayOut() and DrawLegend() both work out the legend's top from this margin; a change made in only
// one of them would move the legend into the axis title or off its place.
constexpr int kCardMargin = 20;  // card edge to the axis titles, the legend
constexpr int kGap = 5;          // between a title, labels and the plot
constexpr double kMarkerDiameter = 6;
// Around a marker at the same spot, the ring's inner edge lies at radius 6 - 1 = 5 and the
// marker's outer edge at 3 + 0.5 = 3.5, which leaves a gap of 1.5 pixels.
constexpr double kRingDiameter = 12;
constexpr double kRingPen = 2;
constexpr int kLegendBox = 8;
constexpr int kLegendSpacing = 12;
const QColor kGridColour(225, 225, 225);
const QColor kAxisColour(150, 150, 150);
const QColor kLabelColour(30, 30, 30);

// One marker drawn once into an image of device pixels, then copied to every spot: copying
// a few thousand small images is many times faster than as many antialiased ellipses.
QImage Sprite(double diameter, const QPen& pen, const QBrush& brush, qreal ratio) {
  // The pen straddles the outline and so adds half its width on each side; two more pixels leave
  // room for soft edges. A marker takes 6 + 1 + 2 = 9 pixels, a ring 12 + 2 + 2 = 16.
  const double extent = diameter + pen.widthF() + 2;
  const int side = static_cast<int>(std::ceil(extent * ratio));
  QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
  sprite.fill(Qt::transparent);
  sprite.setDevicePixelRatio(ratio);
  QPainter painter(&sprite);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(pen);
  painter.setBrush(brush);
  // The painter works in logical pixels once the ratio is set, so the centre comes from the
  // rounded-up side: at ratio 1.5 a marker's 13.5 becomes 14 device pixels, and the centre 14 /
  // 1.5 / 2, about 4.67.
  const double centre = side / ratio / 2;
  painter.drawEllipse(QPointF(centre, centre), diameter / 2, diameter / 2);
  return sprite;
}

}  // namespace

MapView::MapView(const std::array<Band, kConversionBandCount>& bands, const QString& ringName,
                 const QColor& ringColour, QWidget* parent)
    : QWidget(parent),
      bands_(bands),
      ringName_(ringName),
      ringColour_(ringColour),
      band_(new QRubberBand(QRubberBand::Rectangle, this)) {
  setMouseTracking(true);
  // Qt then does not clear the background before a paint. That holds because Render() fills the
  // whole image with the window colour first and paintEvent copies each exposed part of it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(320, 240);
  LayOut();
}

void MapView::SetMap(const std::vector<OpportunityPoint>* points, const MapArea& bounds,
                     const std::vector<bool>* profitable, std::optional<Binned> binned) {
  points_ = points;
  profitable_ = profitable;
  bounds_ = bounds;
  LayOut(std::move(binned));
  update();
}

QRectF MapView::PlotArea() const {
  const PlotRect& plot = scale_.Plot();
  return QRectF(plot.left, plot.top, plot.width, plot.height);
}

QPointF MapView::ViewportPosition(double popularity, double competition) const {
  const MapPixel at = scale_.ToPixel(popularity, competition);
  return {at.x, at.y};
}

int MapView::MarkerCount() const {
  int count = 0;
  for (const std::vector<int>& band : markers_.points) count += static_cast<int>(band.size());
  return count;
}

QStringList MapView::LegendNames() const {
  // The order matters: DrawLegend() takes an entry's index as its band number and the one after
  // the last band as the ring.
  QStringList names;
  for (const Band& band : bands_) names << band.name;
  names << ringName_;
  return names;
}

MapView::Frame MapView::FrameFor(const QSize& size, const QFont& font, const MapArea& bounds) {
  Frame frame;
  frame.background =
      QRectF(QRect(QPoint(0, 0), size)).adjusted(kCardInset, kCardInset, -kCardInset, -kCardInset);
  const QRectF& background = frame.background;
  const QFontMetricsF metrics(font);
  const double lineHeight = metrics.height();
  double yLabelWidth = 0;
  for (const double tick : DecadeTicks(bounds.minCompetition, bounds.maxCompetition)) {
    yLabelWidth = std::max(yLabelWidth, metrics.horizontalAdvance(FromUtf8(DecadeLabel(tick))));
  }
  const double lastXLabel = metrics.horizontalAdvance(FromUtf8(DecadeLabel(bounds.maxPopularity)));
  const double left = background.left() + kCardMargin + lineHeight + kGap + yLabelWidth + kGap;
  const double top = background.top() + kCardMargin + lineHeight / 2;
  const double right = background.right() - kCardMargin - lastXLabel / 2;
  // From the card's bottom up: the legend, the x axis' title, its labels.
  const double legendTop = background.bottom() - kCardMargin - lineHeight;
  const double bottom = legendTop - 2 * kGap - lineHeight - kGap - lineHeight - kGap;
  frame.scale =
      MapScale(bounds, {left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)});
  return frame;
}

MapView::Binned MapView::Bin(const std::vector<OpportunityPoint>& points,
                             const std::vector<bool>& profitable, const MapScale& scale) {
  return {scale, MarkersToDraw(points, profitable, scale, kCellPixels, kRingCellPixels)};
}

void MapView::LayOut(std::optional<Binned> binned) {
  Frame frame = FrameFor(size(), font(), bounds_);
  background_ = frame.background;
  scale_ = frame.scale;
  if (binned && binned->scale == scale_) {
    markers_ = std::move(binned->markers);
  } else {
    static const std::vector<OpportunityPoint> kNone;
    static const std::vector<bool> kNoFlags;
    markers_ =
        Bin(points_ ? *points_ : kNone, profitable_ ? *profitable_ : kNoFlags, scale_).markers;
  }
  dirty_ = true;
}

void MapView::Render() {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (image_.size() != pixels) image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  image_.setDevicePixelRatio(ratio);
  image_.fill(palette().color(QPalette::Window));
  QPainter painter(&image_);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(background_, 5, 5);
  DrawAxes(painter);
  DrawMarkers(painter);
  DrawLegend(painter);
  dirty_ = false;
}

void MapView::DrawAxes(QPainter& painter) const {
  const QRectF plot = PlotArea();
  const QFontMetricsF metrics(font());
  const double lineHeight = metrics.height();
  painter.setFont(font());
  const auto xTicks = DecadeTicks(bounds_.minPopularity, bounds_.maxPopularity);
  const auto yTicks = DecadeTicks(bounds_.minCompetition, bounds_.maxCompetition);
  // Grid lines on whole pixels, so that they stay one sharp pixel wide.
  const auto sharp = [](double at) { return std::floor(at) + 0.5; };
  painter.setPen(QPen(kGridColour, 1));
  for (const double tick : xTicks) {
    // A one-pixel pen is centred on its line: x = 100.3 becomes 100.5, so at ratio 1 the line
    // fills exactly the column from 100 to 101.
    const double x = sharp(ViewportPosition(tick, bounds_.minCompetition).x());
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
  }
  for (const double tick : yTicks) {
    const double y = sharp(ViewportPosition(bounds_.minPopularity, tick).y());
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
  }
  painter.setPen(QPen(kAxisColour, 1));
  painter.drawLine(QPointF(sharp(plot.left()), plot.top()),
                   QPointF(sharp(plot.left()), plot.bottom()));
  painter.drawLine(QPointF(plot.left(), sharp(plot.bottom())),
                   QPointF(plot.right(), sharp(plot.bottom())));

  painter.setPen(kLabelColour);
  for (const double tick : xTicks) {
    const double x = ViewportPosition(tick, bounds_.minCompetition).x();
    // The box is only a wide frame for centring: 100 pixels to each side of the tick.
    const QRectF box(x - 100, plot.bottom() + kGap, 200, lineHeight);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, FromUtf8(DecadeLabel(tick)));
  }
  for (const double tick : yTicks) {
    const double y = ViewportPosition(bounds_.minPopularity, tick).y();
    const QRectF box(plot.left() - kGap - 200, y - lineHeight / 2, 200, lineHeight);
    painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, FromUtf8(DecadeLabel(tick)));
  }

  QFont bold = font();
  bold.setBold(true);
  painter.setFont(bold);
  const QRectF xTitle(plot.left(), plot.bottom() + kGap + lineHeight + kGap, plot.width(),
                      lineHeight);
  painter.drawText(xTitle, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("搜索人气"));
  painter.save();
  // After the turn by -90 degrees x runs up the screen and y to the right. The title's box
  // therefore starts at minus half the plot's height, which centres it on the plot.
  painter.translate(background_.left() + kCardMargin, plot.center().y());
  painter.rotate(-90);
  painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), lineHeight),
                   Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("竞争度"));
  painter.restore();
}

void MapView::DrawMarkers(QPainter& painter) const {
  if (!points_) return;
  const qreal ratio = devicePixelRatioF();
  painter.save();
  // Markers of points on the plot's border would otherwise spill over the axes and labels.
  painter.setClipRect(PlotArea());
  const auto stamp = [&](const QImage& sprite, const std::vector<int>& indexes) {
    // QImage::width() counts device pixels, while positions are logical, hence the division by the
    // ratio.
    const double half = sprite.width() / ratio / 2;
    for (const int i : indexes) {
      const OpportunityPoint& point = (*points_)[i];
      const QPointF at = ViewportPosition(point.popularity, point.competition);
      // On whole device pixels: a copy, never a resampling of the sprite.
      const QPointF corner(std::round((at.x() - half) * ratio) / ratio,
                           std::round((at.y() - half) * ratio) / ratio);
      painter.drawImage(corner, sprite);
    }
  };
  // Later bands cover earlier ones where markers overlap, and the rings, stamped last, stay
  // visible above all bands.
  for (int band = 0; band < kConversionBandCount; ++band) {
    const QColor colour = bands_[band].colour;
    stamp(Sprite(kMarkerDiameter, QPen(colour, 1), colour, ratio), markers_.points[band]);
  }
  stamp(Sprite(kRingDiameter, QPen(ringColour_, kRingPen), Qt::NoBrush, ratio), markers_.rings);
  painter.restore();
}

void MapView::DrawLegend(QPainter& painter) const {
  const QFontMetricsF metrics(font());
  const double lineHeight = metrics.height();
  painter.setFont(font());
  const QStringList names = LegendNames();
  double width = 0;
  for (const QString& name : names) {
    width += kLegendBox + 4 + metrics.horizontalAdvance(name) + kLegendSpacing;
  }
  // The loop adds a spacing after each entry; the last one has no neighbour, and keeping it would
  // push the legend off centre.
  width -= kLegendSpacing;
  double x = background_.center().x() - width / 2;
  const double top = background_.bottom() - kCardMargin - lineHeight;
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (int i = 0; i < names.size(); ++i) {
    const bool ring = i == kConversionBandCount;
    const QColor colour = ring ? ringColour_ : bands_[i].colour;
    const QRectF box(x, top + (lineHeight - kLegendBox) / 2, kLegendBox, kLegendBox);
    painter.setPen(QPen(ring ? colour : colour.darker(160), 1));
    painter.setBrush(ring ? QBrush(Qt::white) : QBrush(colour));
    painter.drawRect(box);
    x += kLegendBox + 4;
    painter.setPen(kLabelColour);
    const double advance = metrics.horizontalAdvance(names[i]);
    painter.drawText(QRectF(x, top, advance + 1, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     names[i]);
    x += advance + kLegendSpacing;
  }
}

void MapView::paintEvent(QPaintEvent* event) {
  // The size test also catches a changed pixel ratio, as on a move to another screen, where the
  // logical size and so the layout stay the same but the image needs redrawing.
  if (dirty_ || image_.size() != (QSizeF(size()) * devicePixelRatioF()).toSize()) Render();
  QPainter painter(this);
  for (const QRect& part : event->region()) {
    // The source rectangle is in image pixels, the target in logical ones: at ratio 2 a part at
    // (10, 20) of 30 by 40 is read from (20, 40) with 60 by 80.
    const QRectF source(QPointF(part.topLeft()) * devicePixelRatioF(),
                        QSizeF(part.size()) * devicePixelRatioF());
    painter.drawImage(QRectF(part), image_, source);
  }
}

void MapView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void MapView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
    // The palette does not affect the layout, but LayOut() also sets dirty_, without which the old
    // image would be copied again.
    LayOut();
    update();
  }
}

int MapView::PointAt(const QPoint& viewportPos) const {
  if (!points_ || !scale_.Contains(viewportPos.x(), viewportPos.y())) return -1;
  // The search area is a square, so a point near its corner still counts at up to about 8.5
  // pixels. Among the candidates the smallest distance decides.
  const MapArea reach = scale_.AreaOf(viewportPos.x() - kReach, viewportPos.y() - kReach,
                                      viewportPos.x() + kReach, viewportPos.y() + kReach);
  int nearest = -1;
  double nearestDistance = std::numeric_limits<double>::max();
  for (const int i : PointsInside(*points_, reach)) {
    const OpportunityPoint& point = (*points_)[i];
    const QPointF offset = ViewportPosition(point.popularity, point.competition) - viewportPos;
    // Squared distances order the points just as true ones do. On a tie the strict comparison
    // below keeps the candidate found first.
    const double distance = QPointF::dotProduct(offset, offset);
    if (distance < nearestDistance) {
      nearest = i;
      nearestDistance = distance;
    }
  }
  return nearest;
}

void MapView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  pressedAt_ = event->position().toPoint();
  event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (!pressed_) {
    // Sent on each move without a press, -1 included, so that the receiver can take its tip away
    // when the mouse leaves a point.
    emit pointHovered(PointAt(at), event->globalPosition().toPoint());
    return QWidget::mouseMoveEvent(event);
  }
  // The threshold keeps a slight tremble during a click from becoming a drag. Once the band shows,
  // it follows the mouse even back to the start, and its visibility tells the release that this
  // was a drag.
  if (band_->isVisible() ||
      (at - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
    band_->setGeometry(QRect(pressedAt_, at).normalized());
    band_->show();
  }
  event->accept();
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
  pressed_ = false;
  if (band_->isVisible()) {
    band_->hide();
    // Normalized, because a drag may go up or to the left of where it began.
    const QRect dragged = QRect(pressedAt_, event->position().toPoint()).normalized();
    emit areaDragged(
        scale_.AreaOf(dragged.left(), dragged.top(), dragged.right(), dragged.bottom()));
  } else if (const int index = PointAt(pressedAt_); index >= 0) {
    // The click counts where the button went down, not where it came up, so small movement in
    // between cannot pick a neighbouring point.
    emit pointClicked(index);
  }
  event->accept();
}

}  // namespace kwq::gui
