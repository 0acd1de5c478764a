// Painting the program's icon on the 64 x 64 grid of packaging/quarrow.svg.
#include "ui/programicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

namespace {

// Draws in the 64-unit grid that ProgramIcon scales to each size; the layers go disc, shine, hub,
// then the arrow on top of the disc's lower right.
void PaintIcon(QPainter &p) {
  const QColor edge(0x5b, 0x6f, 0x88);
  // The centre sits at 42% and 38% across the disc's 48-unit box from its corner (3, 6), up and
  // left of the disc's centre (27, 30), so the light falls on the upper left.
  QRadialGradient disc(QPointF(3 + 48 * 0.42, 6 + 48 * 0.38), 48 * 0.7);
  disc.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
  disc.setColorAt(0.55, QColor(0xc9, 0xd6, 0xe6));
  disc.setColorAt(1, QColor(0x8e, 0xa4, 0xbf));
  p.setPen(QPen(edge, 1.5));
  p.setBrush(disc);
  p.drawEllipse(QPointF(27, 30), 24, 24);

  QLinearGradient shine(QPointF(27, 6), QPointF(49, 30));
  shine.setColorAt(0, QColor(255, 255, 255, 204));
  shine.setColorAt(1, QColor(255, 255, 255, 0));
  QPainterPath wedge;
  wedge.moveTo(27, 30);
  wedge.lineTo(27, 6);
  // The rectangle is the disc's own bounding box; starting at 90 degrees (the top, where the line
  // ended at (27, 6)) and sweeping -65 degrees clockwise, the wedge covers the upper right.
  wedge.arcTo(QRectF(3, 6, 48, 48), 90, -65);
  wedge.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(shine);
  p.drawPath(wedge);

  p.setPen(QPen(edge, 1.5));
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(27, 30), 7.5, 7.5);
  p.setPen(Qt::NoPen);
  p.setBrush(edge);
  p.drawEllipse(QPointF(27, 30), 2.5, 2.5);

  QPen arrowEdge(QColor(0x9c, 0x4a, 0x0c), 1.5);
  arrowEdge.setJoinStyle(Qt::RoundJoin);
  p.setPen(arrowEdge);
  p.setBrush(QColor(0xe8, 0x73, 0x1a));
  // Shaft from x 30 to 50 between y 46 and 56, head widening to y 39..63 with its tip at (62, 51),
  // the shaft's centre line where the dashes go.
  p.drawPolygon(QPolygonF({{30, 46}, {50, 46}, {50, 39}, {62, 51}, {50, 63}, {50, 56}, {30, 56}}));
  QPen dashes(Qt::white, 2);
  dashes.setCapStyle(Qt::RoundCap);
  p.setPen(dashes);
  for (qreal x : {34.0, 40.0, 46.0})
    p.drawLine(QPointF(x, 51), QPointF(x + 3, 51));
}

} // namespace

QIcon ProgramIcon() {
  // Built on the first call only; later calls return the same icon.
  static const QIcon icon = [] {
    QIcon made;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
      QPixmap pixmap(size, size);
      pixmap.fill(Qt::transparent);
      QPainter p(&pixmap);
      p.setRenderHint(QPainter::Antialiasing);
      // Maps the 64-unit grid onto size pixels, e.g. 16 / 64 = 0.25 for the 16-pixel image.
      p.scale(size / 64.0, size / 64.0);
      PaintIcon(p);
      p.end();
      made.addPixmap(pixmap);
    }
    return made;
  }();
  return icon;
}
