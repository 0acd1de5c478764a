// Drawing the state images on a 16 x 16 grid, at 16 and 32 pixels.
#include "ui/stateimages.h"

#include "engine/notify.h"
#include "log/logtree.h"
#include "ui/runoutcome.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {

using TPaint = std::function<void(QPainter &)>;

// The palette the pictures share.
const QColor kGreen(0x2e, 0x9d, 0x3a);
const QColor kRed(0xd3, 0x2f, 0x2f);
const QColor kBlue(0x1e, 0x6f, 0xc8);
const QColor kOrange(0xef, 0x8a, 0x10);
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kDark(0x40, 0x40, 0x40);
const QColor kYellow(0xf2, 0xc0, 0x1e);

// Round caps and joins keep short strokes on the 16-unit grid from ending in hard corners.
QPen Pen(const QColor &color, qreal width) {
  QPen pen(color, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// The box spans 2..14 on the grid; a checked box adds a green tick inside it.
void CheckBox(QPainter &p, bool checked) {
  p.setPen(Pen(kDark, 1.2));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(2, 2, 12, 12), 2, 2);
  if (checked) {
    p.setPen(Pen(kGreen, 2.2));
    p.drawPolyline(QPolygonF({{4.5, 8.2}, {7, 10.8}, {11.8, 5}}));
  }
}

void Disc(QPainter &p, const QColor &fill) {
  // The rim is the fill darkened, so every disc has its own edge color.
  p.setPen(Pen(fill.darker(140), 1));
  p.setBrush(fill);
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
}

// The tick is only stroked; Converted draws it twice, wide and white under narrow and dark, so it
// shows with a white border.
void Tick(QPainter &p, const QColor &color, qreal width) {
  p.setPen(Pen(color, width));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(QPolygonF({{4.5, 8.3}, {7, 10.8}, {11.5, 5.2}}));
}

void Cross(QPainter &p, const QColor &color) {
  p.setPen(Pen(color, 2));
  p.drawLine(QPointF(5.3, 5.3), QPointF(10.7, 10.7));
  p.drawLine(QPointF(10.7, 5.3), QPointF(5.3, 10.7));
}

// The page's upper right corner is cut from (10, 1.5) to (13, 4.5), like a folded sheet.
void Document(QPainter &p, const QColor &edge, const QColor &fill) {
  QPainterPath page;
  page.moveTo(3, 1.5);
  page.lineTo(10, 1.5);
  page.lineTo(13, 4.5);
  page.lineTo(13, 14.5);
  page.lineTo(3, 14.5);
  page.closeSubpath();
  p.setPen(Pen(edge, 1));
  p.setBrush(fill);
  p.drawPath(page);
}

// A clock face: two hands from the centre (8, 8), one up and one toward the lower right.
void Pending(QPainter &p) {
  p.setPen(Pen(kGrey, 1.2));
  p.setBrush(QColor(0xf2, 0xf2, 0xf2));
  p.drawEllipse(QRectF(2, 2, 12, 12));
  p.setPen(Pen(kGrey, 1.5));
  p.drawLine(QPointF(8, 8), QPointF(8, 4.5));
  p.drawLine(QPointF(8, 8), QPointF(10.5, 9.5));
}

void Definitions(QPainter &p) {
  Document(p, kBlue.darker(130), QColor(0xe8, 0xf1, 0xfc));
  p.setPen(Pen(kBlue, 1.2));
  for (qreal y : {5.5, 8.0, 10.5, 13.0 - 0.5})
    p.drawLine(QPointF(5, y), QPointF(11, y));
}

void Converting(QPainter &p) {
  Disc(p, kOrange);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // A white triangle pointing right, a play sign.
  p.drawPolygon(QPolygonF({{6.2, 4.6}, {11.6, 8}, {6.2, 11.4}}));
}

void CompactDisc(QPainter &p, const QColor &color) {
  p.setPen(Pen(color.darker(150), 1));
  p.setBrush(color);
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  p.setBrush(Qt::white);
  // The white hole in the middle makes the disc read as a compact disc.
  p.drawEllipse(QRectF(6, 6, 4, 4));
}

void Converted(QPainter &p) {
  CompactDisc(p, kGreen.lighter(130));
  Tick(p, Qt::white, 2.4);
  Tick(p, kGreen.darker(160), 1.3);
}

// A converted disc whose tracks were not all made: red, with a white cross.
void ConvertedWithFailures(QPainter &p) {
  CompactDisc(p, kRed);
  // As with the tick, a wide white cross goes under a narrower dark one so the cross stands out on
  // red.
  p.setPen(Pen(Qt::white, 3.2));
  p.drawLine(QPointF(5.2, 5.2), QPointF(10.8, 10.8));
  p.drawLine(QPointF(10.8, 5.2), QPointF(5.2, 10.8));
  p.setPen(Pen(kRed.darker(160), 1.4));
  p.drawLine(QPointF(5.2, 5.2), QPointF(10.8, 10.8));
  p.drawLine(QPointF(10.8, 5.2), QPointF(5.2, 10.8));
}

// A disc left half done: grey, with the two bars of a pause.
void BrokenOff(QPainter &p) {
  CompactDisc(p, kGrey.lighter(125));
  p.setPen(Qt::NoPen);
  p.setBrush(kDark);
  p.drawRoundedRect(QRectF(4.6, 4.2, 2.6, 7.6), 0.6, 0.6);
  p.drawRoundedRect(QRectF(8.8, 4.2, 2.6, 7.6), 0.6, 0.6);
}

// A converted disc whose audio differs from the rip: yellow, with a "not equal" sign.
void CrcMismatch(QPainter &p) {
  CompactDisc(p, kYellow);
  p.setPen(Pen(kDark, 1.6));
  p.drawLine(QPointF(4.6, 6.6), QPointF(11.4, 6.6));
  p.drawLine(QPointF(4.6, 9.6), QPointF(11.4, 9.6));
  p.drawLine(QPointF(10, 3.8), QPointF(6, 12.4));
}

void ConvertError(QPainter &p) {
  p.setPen(Pen(kRed.darker(130), 1));
  p.setBrush(kRed);
  p.drawPolygon(QPolygonF({{8, 1.5}, {14.8, 14}, {1.2, 14}}));
  p.setPen(Pen(Qt::white, 1.8));
  p.drawLine(QPointF(8, 5.8), QPointF(8, 9.6));
  p.drawPoint(QPointF(8, 12));
}

void Missing(QPainter &p) {
  QPen dashed = Pen(kGrey, 1);
  dashed.setStyle(Qt::DashLine);
  p.setPen(dashed);
  p.setBrush(QColor(0xf4, 0xf4, 0xf4));
  p.drawRect(QRectF(3, 1.5, 10, 13));
  // The text color comes from the pen, hence setPen(kRed) below before drawing the "?".
  QFont font = p.font();
  font.setPixelSize(11);
  font.setBold(true);
  p.setFont(font);
  p.setPen(kRed);
  p.drawText(QRectF(3, 1.5, 10, 13), Qt::AlignCenter, QStringLiteral("?"));
}

// A small warning sign in the lower right corner, over whatever is drawn below it.
void WarningBadge(QPainter &p) {
  // A wide white stroke first and a thin dark one over it give the sign a white halo that
  // separates it from the check box beneath.
  p.setPen(Pen(Qt::white, 1.6));
  p.setBrush(kOrange);
  const QPolygonF sign({{11.75, 7.2}, {15.6, 15}, {7.9, 15}});
  p.drawPolygon(sign);
  p.setPen(Pen(kOrange.darker(150), 0.8));
  p.setBrush(Qt::NoBrush);
  p.drawPolygon(sign);
  p.setPen(Pen(Qt::white, 1.3));
  p.drawLine(QPointF(11.75, 9.6), QPointF(11.75, 12));
  p.drawPoint(QPointF(11.75, 13.6));
}

// Every picture is painted twice, at 16 and 32 pixels with scale 1 and 2, so the icon can pick the
// one closer to the size shown.
QIcon Paint(const TPaint &paint) {
  QIcon icon;
  for (int size : {16, 32}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / 16.0, size / 16.0);
    paint(p);
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

} // namespace

QVector<QIcon> MakeStateImages() {
  // Any slot not assigned below stays a default-constructed, null QIcon.
  QVector<QIcon> images(StateImageCount);
  images[LogImageChecked] = Paint([](QPainter &p) { CheckBox(p, true); });
  images[LogImageUnchecked] = Paint([](QPainter &p) { CheckBox(p, false); });
  images[LogImageTrackPending] = Paint(Pending);
  images[LogImageTrackSucceeded] = Paint([](QPainter &p) {
    Disc(p, kGreen);
    Tick(p, Qt::white, 2);
  });
  images[LogImageTrackFailed] = Paint([](QPainter &p) {
    Disc(p, kRed);
    Cross(p, Qt::white);
  });
  // Broken off by the user: neither made nor failed, grey with the pause sign of the sheet's.
  images[LogImageTrackBroken] = Paint([](QPainter &p) {
    Disc(p, kGrey);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(5.2, 4.8, 2.2, 6.4), 0.5, 0.5);
    p.drawRoundedRect(QRectF(8.6, 4.8, 2.2, 6.4), 0.5, 0.5);
  });
  images[LogImageDefinitions] = Paint(Definitions);
  images[LogImageConverting] = Paint(Converting);
  images[LogImageConverted] = Paint(Converted);
  images[LogImageConvertError] = Paint(ConvertError);
  images[LogImageCueFileMissing] = Paint(Missing);
  images[OutcomeImageTracksFailed] = Paint(ConvertedWithFailures);
  images[OutcomeImageBroken] = Paint(BrokenOff);
  images[OutcomeImageCrcMismatch] = Paint(CrcMismatch);
  images[ListImageCheckedProblem] = Paint([](QPainter &p) {
    CheckBox(p, true);
    WarningBadge(p);
  });
  images[ListImageUncheckedProblem] = Paint([](QPainter &p) {
    CheckBox(p, false);
    WarningBadge(p);
  });
  return images;
}

// A problem wins over the plain check state, but only on a checked or unchecked node; any other
// node shows its state image, and a converted one the picture of its gravest outcome.
int DisplayedImage(const TLogNode &node) {
  if (!node.Problem().isEmpty() && node.StateIndex() == LogImageChecked)
    return ListImageCheckedProblem;
  if (!node.Problem().isEmpty() && node.StateIndex() == LogImageUnchecked)
    return ListImageUncheckedProblem;
  if (node.StateIndex() != LogImageConverted)
    return node.StateIndex();
  // Example: outcome flags Broken and CrcMismatch give OutcomeImageBroken; no flags give plain
  // LogImageConverted.
  switch (GravestOutcome(node.Outcome())) {
  case SheetOutcomeBroken:
    return OutcomeImageBroken;
  case SheetOutcomeTracksFailed:
    return OutcomeImageTracksFailed;
  case SheetOutcomeCrcMismatch:
    return OutcomeImageCrcMismatch;
  default:
    return LogImageConverted;
  }
}
