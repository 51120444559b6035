/*
 * Draws every application icon in code with QPainter, so no image files are read. draw paints each
 * picture in a 64 × 64 unit space by switching on the icon ID. It combines small shape helpers
 * that take a rectangle or centre in those units, drawn in order so later shapes cover earlier
 * ones. pixmap renders one size at twice the device pixel density. icon builds a QIcon from six
 * sizes and keeps it in a static per-ID cache, so each ID is painted only on its first request.
 */
#include "IconSet.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// Every picture is drawn on a 64 × 64 canvas and scaled.
constexpr qreal S = 64;

// Shared palette; the helpers derive shades from these with lighter and darker.
const QColor kBlue(41, 121, 206);
const QColor kDarkBlue(25, 72, 140);
const QColor kGreen(46, 160, 87);
const QColor kRed(213, 61, 52);
const QColor kOrange(236, 140, 30);
const QColor kYellow(247, 196, 45);
const QColor kPurple(131, 84, 196);
const QColor kTeal(22, 160, 160);
const QColor kGrey(110, 118, 128);
const QColor kPaper(252, 252, 250);
const QColor kOutline(70, 78, 90);

// Round caps and joins keep thick strokes free of sharp corners. The width is in canvas units, so
// it scales with the icon.
QPen pen(const QColor &c, qreal w = 3.0)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws an envelope in r. Closed: a rounded body with a V from the top corners to just below the
// centre. Open: a flap rising 15% of the height above r, a lined letter sticking out of it, and
// the front body over the letter's lower part. For Status2's r (6, 24, 52, 32) the flap starts at
// y 35.2 and peaks at 19.2.
void envelope(QPainter &p, const QRectF &r, const QColor &body, bool open)
{
    p.setPen(pen(kOutline, 2.5));
    if (open) {
        QPainterPath flap;
        flap.moveTo(r.left(), r.top() + r.height() * 0.35);
        flap.lineTo(r.center().x(), r.top() - r.height() * 0.15);
        flap.lineTo(r.right(), r.top() + r.height() * 0.35);
        p.setBrush(body.lighter(125));
        p.drawPath(flap);
        QRectF letter(r.left() + r.width() * 0.15, r.top() - r.height() * 0.05, r.width() * 0.7, r.height() * 0.6);
        p.setBrush(kPaper);
        p.drawRect(letter);
        p.setPen(pen(QColor(160, 168, 180), 2));
        for (int i = 0; i < 2; ++i) {
            const qreal y = letter.top() + letter.height() * (0.3 + 0.25 * i);
            p.drawLine(QPointF(letter.left() + 5, y), QPointF(letter.right() - 5, y));
        }
        p.setPen(pen(kOutline, 2.5));
        // Drawn after the letter so it hides the letter's lower part, which gives the open
        // envelope its depth.
        QRectF lower(r.left(), r.top() + r.height() * 0.35, r.width(), r.height() * 0.65);
        p.setBrush(body);
        p.drawRect(lower);
        // The front flap's edges meet 4 units below the body's centre.
        p.drawLine(lower.topLeft(), QPointF(lower.center().x(), lower.center().y() + 4));
        p.drawLine(lower.topRight(), QPointF(lower.center().x(), lower.center().y() + 4));
        return;
    }
    p.setBrush(body);
    p.drawRoundedRect(r, 3, 3);
    // The closed flap's V dips to 8% of the height below the centre.
    QPainterPath v;
    v.moveTo(r.topLeft() + QPointF(2, 2));
    v.lineTo(r.center().x(), r.center().y() + r.height() * 0.08);
    v.lineTo(r.topRight() + QPointF(-2, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(v);
}

// A sheet with its top-right corner folded. The fold is 28% of the width, 11.2 units for width 40.
// The outline cuts that corner off and a darker triangle fills it. With lines, three rules sit at
// 42%, 59% and 76% of the height, the last one 8 units shorter.
void page(QPainter &p, const QRectF &r, const QColor &fill, bool lines = true)
{
    const qreal fold = r.width() * 0.28;
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(pen(kOutline, 2.5));
    p.setBrush(fill);
    p.drawPath(path);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(fill.darker(112));
    p.drawPath(corner);
    if (lines) {
        p.setPen(pen(QColor(150, 160, 172), 2));
        for (int i = 0; i < 3; ++i) {
            const qreal y = r.top() + r.height() * (0.42 + 0.17 * i);
            p.drawLine(QPointF(r.left() + 6, y), QPointF(r.right() - 6 - (i == 2 ? 8 : 0), y));
        }
    }
}

// A straight arrow ending at to. The head is built from the reversed line (to → from), so its
// angle points back along the shaft. Two copies turned ±35° and 2.2 × w long give the head's
// corners: for w 7 each side is 15.4 units.
void arrow(QPainter &p, const QPointF &from, const QPointF &to, const QColor &c, qreal w = 6)
{
    p.setPen(pen(c, w));
    p.drawLine(from, to);
    const QLineF line(to, from);
    const qreal head = w * 2.2;
    QLineF a = line;
    a.setLength(head);
    a.setAngle(line.angle() + 35);
    QLineF b = line;
    b.setLength(head);
    b.setAngle(line.angle() - 35);
    QPainterPath tip;
    tip.moveTo(to);
    tip.lineTo(a.p2());
    tip.lineTo(b.p2());
    tip.closeSubpath();
    p.setPen(pen(c, 2));
    p.setBrush(c);
    p.drawPath(tip);
}

// A bent arrow, as used by reply (to the left) and forward (to the right).
void bentArrow(QPainter &p, const QRectF &r, bool toLeft, const QColor &c)
{
    // The shaft is a curve from a bottom corner that bends level at 38% of the height and stops 18
    // units short of the far side. There the triangular tip, 18 wide and 26 tall, takes over.
    QPainterPath path;
    const qreal y = r.top() + r.height() * 0.38;
    if (toLeft) {
        path.moveTo(r.right() - 4, r.bottom() - 6);
        path.cubicTo(r.right() - 4, y, r.center().x(), y, r.left() + 18, y);
    } else {
        path.moveTo(r.left() + 4, r.bottom() - 6);
        path.cubicTo(r.left() + 4, y, r.center().x(), y, r.right() - 18, y);
    }
    p.setPen(pen(c, 7));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    QPainterPath tip;
    if (toLeft) {
        tip.moveTo(r.left() + 2, y);
        tip.lineTo(r.left() + 20, y - 13);
        tip.lineTo(r.left() + 20, y + 13);
    } else {
        tip.moveTo(r.right() - 2, y);
        tip.lineTo(r.right() - 20, y - 13);
        tip.lineTo(r.right() - 20, y + 13);
    }
    tip.closeSubpath();
    p.setPen(pen(c, 2));
    p.setBrush(c);
    p.drawPath(tip);
}

// A clock face: a white disc, a coloured ring 2.5 units inside the edge, a long hand straight up
// and a short one toward the lower right.
void clock(QPainter &p, const QPointF &c, qreal radius, const QColor &ring)
{
    p.setPen(pen(kOutline, 2.5));
    p.setBrush(Qt::white);
    p.drawEllipse(c, radius, radius);
    p.setPen(pen(ring, 3.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, radius - 2.5, radius - 2.5);
    p.setPen(pen(kOutline, 3));
    p.drawLine(c, c + QPointF(0, -radius * 0.6));
    p.drawLine(c, c + QPointF(radius * 0.45, radius * 0.2));
}

// A head-and-shoulders figure. The head's radius is 22% of the width. The shoulders are one curve
// across the bottom, inset 12% on each side and reaching up to half the height.
void person(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const qreal head = r.width() * 0.22;
    p.drawEllipse(QPointF(r.center().x(), r.top() + head + 2), head, head);
    QPainterPath body;
    body.moveTo(r.left() + r.width() * 0.12, r.bottom());
    body.cubicTo(r.left() + r.width() * 0.12, r.top() + r.height() * 0.5, r.right() - r.width() * 0.12,
        r.top() + r.height() * 0.5, r.right() - r.width() * 0.12, r.bottom());
    body.closeSubpath();
    p.drawPath(body);
}

// A round badge with a white sign. '+' and '-' share the horizontal stroke and '+' adds the
// vertical one; 'x' and 'v' draw their own. Any other character, such as the null QChar that
// FolderPending passes, leaves a plain disc. The stroke is 38% of the radius, 5.32 units at radius
// 14.
void badge(QPainter &p, const QPointF &c, qreal radius, const QColor &fill, QChar sign)
{
    p.setPen(pen(Qt::white, 2.5));
    p.setBrush(fill);
    p.drawEllipse(c, radius, radius);
    p.setPen(pen(Qt::white, radius * 0.38));
    const qreal a = radius * 0.5;
    if (sign == QLatin1Char('+') || sign == QLatin1Char('-'))
        p.drawLine(c - QPointF(a, 0), c + QPointF(a, 0));
    if (sign == QLatin1Char('+'))
        p.drawLine(c - QPointF(0, a), c + QPointF(0, a));
    if (sign == QLatin1Char('x')) {
        p.drawLine(c - QPointF(a, a), c + QPointF(a, a));
        p.drawLine(c + QPointF(-a, a), c + QPointF(a, -a));
    }
    if (sign == QLatin1Char('v')) {
        QPainterPath tick;
        tick.moveTo(c + QPointF(-a, 0));
        tick.lineTo(c + QPointF(-a * 0.2, a * 0.75));
        tick.lineTo(c + QPointF(a, -a * 0.7));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
}

// A handset outline. Every offset, vertical ones included, is a fraction of the width, so the
// shape assumes a square rectangle, as its callers pass.
void phone(QPainter &p, const QRectF &r, const QColor &c)
{
    QPainterPath h;
    const qreal w = r.width();
    h.moveTo(r.left() + w * 0.18, r.top() + w * 0.08);
    h.cubicTo(r.left() - w * 0.02, r.top() + w * 0.25, r.left() + w * 0.25, r.bottom() - w * 0.05, r.right() - w * 0.08,
        r.bottom() - w * 0.18);
    h.lineTo(r.right() - w * 0.02, r.bottom() - w * 0.3);
    h.lineTo(r.right() - w * 0.22, r.bottom() - w * 0.48);
    h.lineTo(r.right() - w * 0.38, r.bottom() - w * 0.36);
    h.cubicTo(r.left() + w * 0.45, r.top() + w * 0.6, r.left() + w * 0.35, r.top() + w * 0.45, r.left() + w * 0.36,
        r.top() + w * 0.38);
    h.lineTo(r.left() + w * 0.48, r.top() + w * 0.24);
    h.lineTo(r.left() + w * 0.3, r.top() + w * 0.02);
    h.closeSubpath();
    p.setPen(pen(c.darker(130), 2));
    p.setBrush(c);
    p.drawPath(h);
}

// A globe: a filled circle with a meridian ellipse 45% as wide, the equator, the axis, and two
// parallels half a radius above and below the centre.
void globe(QPainter &p, const QPointF &c, qreal radius, const QColor &col)
{
    p.setPen(pen(col.darker(140), 2.5));
    p.setBrush(col);
    p.drawEllipse(c, radius, radius);
    p.setPen(pen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, radius * 0.45, radius);
    p.drawLine(c - QPointF(radius, 0), c + QPointF(radius, 0));
    p.drawLine(c - QPointF(0, radius), c + QPointF(0, radius));
    p.drawLine(c + QPointF(-radius * 0.85, -radius * 0.5), c + QPointF(radius * 0.85, -radius * 0.5));
    p.drawLine(c + QPointF(-radius * 0.85, radius * 0.5), c + QPointF(radius * 0.85, radius * 0.5));
}

// A lightning bolt of six points, zig-zagging from the top right of r down to its bottom.
void bolt(QPainter &p, const QRectF &r, const QColor &c)
{
    QPainterPath b;
    b.moveTo(r.left() + r.width() * 0.62, r.top());
    b.lineTo(r.left() + r.width() * 0.15, r.top() + r.height() * 0.58);
    b.lineTo(r.left() + r.width() * 0.47, r.top() + r.height() * 0.58);
    b.lineTo(r.left() + r.width() * 0.36, r.bottom());
    b.lineTo(r.right() - r.width() * 0.12, r.top() + r.height() * 0.4);
    b.lineTo(r.left() + r.width() * 0.55, r.top() + r.height() * 0.4);
    b.closeSubpath();
    p.setPen(pen(c.darker(150), 2));
    p.setBrush(c);
    p.drawPath(b);
}

// The handle is drawn first, from 0.7 to 1.6 radii out along the diagonal, so the lens covers its
// inner end.
void magnifier(QPainter &p, const QPointF &c, qreal radius, const QColor &col)
{
    p.setPen(pen(col, 6));
    p.drawLine(c + QPointF(radius * 0.7, radius * 0.7), c + QPointF(radius * 1.6, radius * 1.6));
    p.setPen(pen(kOutline, 3.5));
    p.setBrush(QColor(220, 236, 252));
    p.drawEllipse(c, radius, radius);
}

// An inbox tray: a box whose top edge dips into a notch between 30% and 38% in from each side.
void tray(QPainter &p, const QRectF &r, const QColor &c)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top() + r.height() * 0.45);
    path.lineTo(r.left() + r.width() * 0.3, r.top() + r.height() * 0.45);
    path.lineTo(r.left() + r.width() * 0.38, r.top() + r.height() * 0.62);
    path.lineTo(r.right() - r.width() * 0.38, r.top() + r.height() * 0.62);
    path.lineTo(r.right() - r.width() * 0.3, r.top() + r.height() * 0.45);
    path.lineTo(r.right(), r.top() + r.height() * 0.45);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(pen(kOutline, 2.5));
    p.setBrush(c);
    p.drawPath(path);
}

// A waste bin: a body narrowing from a 12% inset at the top to 20% at the bottom, a lid bar and a
// handle, then three ribs at the centre and ±17% of the width.
void trash(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(pen(kOutline, 2.5));
    p.setBrush(c);
    QPainterPath can;
    can.moveTo(r.left() + r.width() * 0.12, r.top() + r.height() * 0.22);
    can.lineTo(r.right() - r.width() * 0.12, r.top() + r.height() * 0.22);
    can.lineTo(r.right() - r.width() * 0.2, r.bottom());
    can.lineTo(r.left() + r.width() * 0.2, r.bottom());
    can.closeSubpath();
    p.drawPath(can);
    p.drawRoundedRect(QRectF(r.left() + 2, r.top() + r.height() * 0.1, r.width() - 4, r.height() * 0.12), 2, 2);
    p.drawRect(QRectF(r.center().x() - r.width() * 0.12, r.top(), r.width() * 0.24, r.height() * 0.1));
    p.setPen(pen(c.darker(160), 2.5));
    for (int i = -1; i <= 1; ++i) {
        const qreal x = r.center().x() + i * r.width() * 0.17;
        p.drawLine(QPointF(x, r.top() + r.height() * 0.36), QPointF(x, r.bottom() - r.height() * 0.1));
    }
}

// A printer: paper at the back, the grey body drawn over it, the printed sheet in front, and a
// small green light on the right.
void printer(QPainter &p, const QRectF &r)
{
    p.setPen(pen(kOutline, 2.5));
    p.setBrush(kPaper);
    p.drawRect(QRectF(r.left() + r.width() * 0.22, r.top(), r.width() * 0.56, r.height() * 0.4));
    p.setBrush(QColor(120, 130, 145));
    p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.3, r.width(), r.height() * 0.45), 5, 5);
    p.setBrush(kPaper);
    p.drawRect(QRectF(r.left() + r.width() * 0.22, r.top() + r.height() * 0.6, r.width() * 0.56, r.height() * 0.4));
    p.setPen(pen(QColor(150, 160, 172), 2));
    p.drawLine(QPointF(r.left() + r.width() * 0.3, r.top() + r.height() * 0.78),
        QPointF(r.right() - r.width() * 0.3, r.top() + r.height() * 0.78));
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(r.right() - r.width() * 0.12, r.top() + r.height() * 0.42), 2.5, 2.5);
}

// A spreadsheet: three row rules, one column rule at 35% of the width, then a light green header
// row.
void sheet(QPainter &p, const QRectF &r)
{
    p.setPen(pen(kOutline, 2.5));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(pen(kGreen, 2));
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(r.left(), r.top() + r.height() * i / 4), QPointF(r.right(), r.top() + r.height() * i / 4));
    p.drawLine(QPointF(r.left() + r.width() * 0.35, r.top()), QPointF(r.left() + r.width() * 0.35, r.bottom()));
    // Filled last and inset 1.5 units inside the frame, so it covers the column rule's top
    // segment.
    p.fillRect(QRectF(r.left() + 1.5, r.top() + 1.5, r.width() - 3, r.height() / 4 - 2), kGreen.lighter(150));
}

void book(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(pen(kOutline, 2.5));
    p.setBrush(c);
    p.drawRoundedRect(r, 4, 4);
    p.setBrush(kPaper);
    p.drawRect(QRectF(r.right() - 6, r.top() + 4, 6, r.height() - 8));
    p.setPen(pen(Qt::white, 3));
    p.drawLine(QPointF(r.left() + 8, r.top()), QPointF(r.left() + 8, r.bottom()));
    person(p, QRectF(r.left() + r.width() * 0.3, r.top() + r.height() * 0.2, r.width() * 0.45, r.height() * 0.55),
        Qt::white);
}

// A calendar leaf with two binder rings above its coloured head strip, which is 30% of the height.
// A non-empty label is written large in the body, its pixel size 48% of the height: 38 gives
// int(18.24) = 18. An empty label draws a 3 × 4 grid of day cells instead.
void calendarPage(QPainter &p, const QRectF &r, const QColor &head, const QString &label)
{
    p.setPen(pen(kOutline, 2.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 4, 4);
    QPainterPath top;
    top.addRoundedRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.3), 4, 4);
    p.setBrush(head);
    p.drawPath(top);
    p.setPen(pen(kOutline, 3));
    p.drawLine(QPointF(r.left() + r.width() * 0.28, r.top() - 4), QPointF(r.left() + r.width() * 0.28, r.top() + 6));
    p.drawLine(QPointF(r.right() - r.width() * 0.28, r.top() - 4), QPointF(r.right() - r.width() * 0.28, r.top() + 6));
    if (!label.isEmpty()) {
        QFont f;
        f.setPixelSize(int(r.height() * 0.48));
        f.setBold(true);
        p.setFont(f);
        p.setPen(kOutline);
        p.drawText(QRectF(r.left(), r.top() + r.height() * 0.3, r.width(), r.height() * 0.7), Qt::AlignCenter, label);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(head.lighter(130));
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                p.drawRect(QRectF(r.left() + 5 + col * (r.width() - 10) / 4, r.top() + r.height() * (0.4 + row * 0.19),
                    (r.width() - 10) / 4 - 3, r.height() * 0.13));
    }
}

// A speech bubble. The rounded body covers the top 75% and the tail is united with it, so one
// outline runs round both without a seam. Two white text lines follow, the second 10 units
// shorter.
void bubble(QPainter &p, const QRectF &r, const QColor &c)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.75), 8, 8);
    QPainterPath tail;
    tail.moveTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.7);
    tail.lineTo(r.left() + r.width() * 0.15, r.bottom());
    tail.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.7);
    tail.closeSubpath();
    path = path.united(tail);
    p.setPen(pen(c.darker(140), 2.5));
    p.setBrush(c);
    p.drawPath(path);
    p.setPen(pen(Qt::white, 3));
    for (int i = 0; i < 2; ++i) {
        const qreal y = r.top() + r.height() * (0.25 + 0.22 * i);
        p.drawLine(QPointF(r.left() + 9, y), QPointF(r.right() - 9 - i * 10, y));
    }
}

void device(QPainter &p, const QRectF &r, const QColor &c)
{
    // A mobile phone with an antenna: the GSM/CDMA device.
    p.setPen(pen(kOutline, 2.5));
    // The antenna rises from 18% of the height to the top. The body starts at 15% and is drawn
    // after it, so it hides the antenna's foot.
    p.drawLine(QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.18),
        QPointF(r.right() - r.width() * 0.25, r.top()));
    p.setBrush(c);
    const QRectF body(r.left() + r.width() * 0.15, r.top() + r.height() * 0.15, r.width() * 0.7, r.height() * 0.85);
    p.drawRoundedRect(body, 6, 6);
    p.setBrush(QColor(200, 232, 210));
    // The screen fills the upper 35% of the body, with a 2 × 3 grid of keys below it.
    p.drawRect(QRectF(body.left() + 5, body.top() + 6, body.width() - 10, body.height() * 0.35));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawEllipse(QPointF(body.left() + body.width() * (0.25 + col * 0.25),
                              body.top() + body.height() * (0.62 + row * 0.16)),
                2.4, 2.4);
}

// A map pin: two curves from the bottom point bulge 2 units past r's sides and meet at the top
// centre. The hole sits 36% of the width below the top, with a radius of 16% of the width. Its
// colour is a parameter so a pin on a tile can show the tile through it.
void pin(QPainter &p, const QRectF &r, const QColor &c, const QColor &hole = Qt::white)
{
    QPainterPath path;
    const QPointF top(r.center().x(), r.top() + r.width() * 0.36);
    path.moveTo(r.center().x(), r.bottom());
    path.cubicTo(r.left() - 2, r.top() + r.height() * 0.5, r.left(), r.top(), r.center().x(), r.top());
    path.cubicTo(r.right(), r.top(), r.right() + 2, r.top() + r.height() * 0.5, r.center().x(), r.bottom());
    p.setPen(pen(c.darker(150), 2.5));
    p.setBrush(c);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(hole);
    p.drawEllipse(top, r.width() * 0.16, r.width() * 0.16);
}

// A cake: a pink base, a cream layer over its top, and three candles at the centre and ±25% of the
// width, each with an orange flame.
void cake(QPainter &p, const QRectF &r)
{
    p.setPen(pen(kOutline, 2.5));
    p.setBrush(QColor(250, 206, 220));
    p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.45, r.width(), r.height() * 0.55), 4, 4);
    p.setBrush(QColor(255, 246, 230));
    p.drawRoundedRect(QRectF(r.left() + 4, r.top() + r.height() * 0.35, r.width() - 8, r.height() * 0.2), 4, 4);
    for (int i = -1; i <= 1; ++i) {
        const qreal x = r.center().x() + i * r.width() * 0.25;
        p.setPen(pen(kOutline, 2));
        p.setBrush(kBlue.lighter(140));
        p.drawRect(QRectF(x - 2.5, r.top() + r.height() * 0.12, 5, r.height() * 0.22));
        p.setPen(Qt::NoPen);
        p.setBrush(kOrange);
        p.drawEllipse(QPointF(x, r.top() + r.height() * 0.06), 3, 4.5);
    }
}

// A power symbol. drawArc angles are in sixteenths of a degree. The arc starts at 125° and runs
// 290°, ending at 55° and leaving a 70° gap centred on the top. The stem runs through that gap,
// from 3 units above the circle down to 15% of the radius above the centre.
void power(QPainter &p, const QPointF &c, qreal radius, const QColor &col)
{
    p.setPen(pen(col, 6));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(c - QPointF(radius, radius), QSizeF(radius * 2, radius * 2)), 125 * 16, 290 * 16);
    p.drawLine(c - QPointF(0, radius + 3), c - QPointF(0, radius * 0.15));
}

// An identity card: a coloured band across the top, a person in the left third, and three grey
// lines to the right.
void idCard(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(pen(kOutline, 2.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 4, 4);
    p.fillRect(QRectF(r.left() + 1.5, r.top() + 1.5, r.width() - 3, r.height() * 0.22), c);
    person(p, QRectF(r.left() + 5, r.top() + r.height() * 0.34, r.width() * 0.36, r.height() * 0.55), c);
    p.setPen(pen(QColor(150, 160, 172), 2.5));
    for (int i = 0; i < 3; ++i) {
        const qreal y = r.top() + r.height() * (0.45 + i * 0.16);
        p.drawLine(QPointF(r.left() + r.width() * 0.5, y), QPointF(r.right() - 6, y));
    }
}

// An octagon whose corners lie at 22.5° + 45°·i, so its edges, not its corners, face up, down and
// sideways. A white bar crosses its middle.
void stopSign(QPainter &p, const QPointF &c, qreal radius)
{
    QPolygonF oct;
    for (int i = 0; i < 8; ++i) {
        const qreal a = qDegreesToRadians(22.5 + 45.0 * i);
        oct << c + QPointF(radius * qCos(a), radius * qSin(a));
    }
    p.setPen(pen(kRed.darker(140), 2.5));
    p.setBrush(kRed);
    p.drawPolygon(oct);
    p.setPen(pen(Qt::white, 6));
    p.drawLine(c - QPointF(radius * 0.45, 0), c + QPointF(radius * 0.45, 0));
}

// A yellow note pad with a coloured top band and four ruled lines.
void notepad(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(pen(kOutline, 2.5));
    p.setBrush(QColor(255, 250, 215));
    p.drawRoundedRect(r, 3, 3);
    p.fillRect(QRectF(r.left() + 1.5, r.top() + 1.5, r.width() - 3, r.height() * 0.16), c);
    p.setPen(pen(QColor(175, 165, 120), 2));
    for (int i = 0; i < 4; ++i) {
        const qreal y = r.top() + r.height() * (0.34 + 0.15 * i);
        p.drawLine(QPointF(r.left() + 6, y), QPointF(r.right() - 6, y));
    }
}

// The big launcher and side bar pictures: a white symbol on a coloured tile.
void tile(QPainter &p, const QColor &c)
{
    // A vertical gradient from a lighter to a darker shade of c, on a rounded square inset 2 units
    // with corner radius 14.
    QLinearGradient g(0, 0, 0, S);
    g.setColorAt(0, c.lighter(125));
    g.setColorAt(1, c.darker(110));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(2, 2, S - 4, S - 4), 14, 14);
}

// Paints the picture for id into the 64-unit canvas; the caller has already scaled the painter.
// Status, folder and tool ids use plain drawings, while Launch and Side ids draw a symbol on a
// tile.
void draw(QPainter &p, int id)
{
    switch (id) {
    case IconSet::Status1:
        envelope(p, QRectF(6, 16, 52, 36), kYellow, false);
        break;
    case IconSet::Status2:
        envelope(p, QRectF(6, 24, 52, 32), QColor(236, 226, 196), true);
        break;
    case IconSet::Status3:
        envelope(p, QRectF(6, 24, 52, 32), QColor(236, 226, 196), true);
        // The opened envelope with a reply arrow above it.
        bentArrow(p, QRectF(14, 2, 44, 30), true, kPurple);
        break;
    case IconSet::Status4:
        page(p, QRectF(12, 6, 40, 52), kPaper);
        break;
    case IconSet::Status5:
        page(p, QRectF(6, 6, 38, 50), kPaper);
        bentArrow(p, QRectF(22, 24, 40, 34), false, kTeal);
        break;
    case IconSet::Status6:
        page(p, QRectF(20, 6, 38, 50), kPaper);
        bentArrow(p, QRectF(2, 24, 40, 34), true, kPurple);
        break;
    case IconSet::Status7:
        page(p, QRectF(6, 4, 38, 50), kPaper);
        // The same page and clock as Status8, told apart only by the ring colour.
        clock(p, QPointF(43, 43), 17, kBlue);
        break;
    case IconSet::Status8:
        page(p, QRectF(6, 4, 38, 50), kPaper);
        clock(p, QPointF(43, 43), 17, kGreen);
        break;
    case IconSet::Status10:
        p.setPen(pen(kGrey, 3));
        p.setBrush(QColor(230, 234, 240));
        p.drawEllipse(QPointF(32, 32), 14, 14);
        break;
    case IconSet::Status11:
        bolt(p, QRectF(14, 4, 36, 56), kOrange);
        break;
    case IconSet::Status17:
        envelope(p, QRectF(6, 16, 52, 36), QColor(210, 216, 224), false);
        break;
    case IconSet::Sending:
        envelope(p, QRectF(2, 18, 46, 32), kPaper, false);
        // The arrow starts inside the envelope and runs out past its right edge.
        arrow(p, QPointF(30, 34), QPointF(62, 34), kGreen, 7);
        break;
    case IconSet::Status19:
        globe(p, QPointF(32, 32), 25, kTeal);
        break;
    case IconSet::FolderInbox:
        tray(p, QRectF(4, 14, 56, 42), QColor(120, 170, 230));
        // The arrow points down into the tray; FolderQueue's points up out of it.
        arrow(p, QPointF(32, 2), QPointF(32, 34), kGreen, 7);
        break;
    case IconSet::FolderPending:
        page(p, QRectF(8, 4, 40, 54), kPaper);
        // The null sign gives a plain orange disc, and the two white lines after it draw clock
        // hands on it.
        badge(p, QPointF(46, 46), 14, kOrange, QChar());
        p.setPen(pen(Qt::white, 3));
        p.drawLine(QPointF(46, 46), QPointF(46, 38));
        p.drawLine(QPointF(46, 46), QPointF(52, 49));
        break;
    case IconSet::FolderQueue:
        tray(p, QRectF(4, 22, 56, 36), QColor(170, 200, 235));
        arrow(p, QPointF(32, 40), QPointF(32, 4), kBlue, 7);
        break;
    case IconSet::FolderSent:
        envelope(p, QRectF(4, 14, 46, 34), QColor(220, 232, 248), false);
        badge(p, QPointF(46, 46), 14, kGreen, QLatin1Char('v'));
        break;
    case IconSet::FolderDeleted:
        trash(p, QRectF(12, 6, 40, 54), QColor(200, 206, 214));
        break;
    case IconSet::ToolDevice:
        device(p, QRectF(14, 2, 36, 60), kBlue);
        break;
    case IconSet::DeviceOff:
        device(p, QRectF(14, 2, 36, 60), kGrey);
        break;
    case IconSet::DeviceIdle:
        device(p, QRectF(14, 2, 36, 60), kGreen);
        break;
    case IconSet::DeviceWorking:
        device(p, QRectF(14, 2, 36, 60), kOrange);
        break;
    case IconSet::ToolSend: {
        // A paper plane: a four-point outline, with a white fold line from its inner corner to the
        // nose.
        QPainterPath plane;
        plane.moveTo(4, 30);
        plane.lineTo(60, 6);
        plane.lineTo(44, 58);
        plane.lineTo(30, 38);
        plane.closeSubpath();
        p.setPen(pen(kDarkBlue, 2.5));
        p.setBrush(kBlue);
        p.drawPath(plane);
        p.setPen(pen(Qt::white, 2.5));
        p.drawLine(QPointF(30, 38), QPointF(60, 6));
        break;
    }
    case IconSet::ToolStop:
        stopSign(p, QPointF(32, 32), 27);
        break;
    case IconSet::ToolNew:
        page(p, QRectF(8, 4, 40, 54), kPaper);
        badge(p, QPointF(46, 46), 14, kGreen, QLatin1Char('+'));
        break;
    case IconSet::ToolDelete:
        page(p, QRectF(8, 4, 40, 54), kPaper);
        badge(p, QPointF(46, 46), 14, kRed, QLatin1Char('x'));
        break;
    case IconSet::ToolRevert:
        trash(p, QRectF(4, 16, 34, 46), QColor(200, 206, 214));
        bentArrow(p, QRectF(22, 0, 40, 36), true, kGreen);
        break;
    case IconSet::ToolReply:
        envelope(p, QRectF(14, 28, 46, 30), QColor(236, 226, 196), false);
        bentArrow(p, QRectF(2, 2, 44, 34), true, kPurple);
        break;
    case IconSet::ToolForward:
        envelope(p, QRectF(4, 28, 46, 30), QColor(236, 226, 196), false);
        bentArrow(p, QRectF(18, 2, 44, 34), false, kTeal);
        break;
    case IconSet::ToolCall:
        phone(p, QRectF(6, 6, 52, 52), kGreen);
        break;
    case IconSet::ToolAddContact:
        person(p, QRectF(4, 6, 40, 52), kBlue);
        badge(p, QPointF(46, 44), 14, kGreen, QLatin1Char('+'));
        break;
    case IconSet::ToolIdentity:
        idCard(p, QRectF(3, 12, 58, 42), kBlue);
        break;
    case IconSet::ToolLocation:
        pin(p, QRectF(14, 4, 36, 56), kRed);
        break;
    case IconSet::ToolExport:
        sheet(p, QRectF(4, 6, 42, 48));
        arrow(p, QPointF(30, 44), QPointF(60, 44), kOrange, 6);
        break;
    case IconSet::ToolPrint:
        printer(p, QRectF(4, 6, 56, 52));
        break;
    case IconSet::SideMessages:
    case IconSet::SideContacts:
    case IconSet::SideAffairs:
    case IconSet::SideFunctions:
    case IconSet::SideQuit: {
        // colours[id - SideMessages] needs the five Side ids to be consecutive and in this order:
        // Messages blue, Contacts green, Affairs orange, Functions purple, Quit red.
        static const QColor colours[] = { kBlue, kGreen, kOrange, kPurple, kRed };
        tile(p, colours[id - IconSet::SideMessages]);
        const QRectF inner(14, 14, 36, 36);
        if (id == IconSet::SideMessages)
            bubble(p, inner, QColor(255, 255, 255, 235));
        else if (id == IconSet::SideContacts)
            person(p, inner, Qt::white);
        else if (id == IconSet::SideAffairs)
            calendarPage(p, QRectF(15, 17, 34, 32), QColor(255, 220, 200), QString());
        else if (id == IconSet::SideFunctions) {
            // A gear: a ring of radius 9 with eight teeth, one every 45°, each a stroke from 13 to
            // 18 units out.
            p.setPen(pen(Qt::white, 5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(32, 32), 9, 9);
            for (int i = 0; i < 8; ++i) {
                const qreal a = qDegreesToRadians(45.0 * i);
                p.drawLine(
                    QPointF(32 + 13 * qCos(a), 32 + 13 * qSin(a)), QPointF(32 + 18 * qCos(a), 32 + 18 * qSin(a)));
            }
        } else {
            power(p, QPointF(32, 34), 14, Qt::white);
        }
        break;
    }
    case IconSet::LaunchAddressBook:
        tile(p, kGreen);
        book(p, QRectF(14, 10, 36, 44), QColor(40, 130, 70));
        break;
    case IconSet::LaunchFindContact:
        tile(p, kGreen);
        person(p, QRectF(10, 10, 28, 36), Qt::white);
        magnifier(p, QPointF(38, 36), 10, Qt::white);
        break;
    case IconSet::LaunchNewContact:
        tile(p, kGreen);
        person(p, QRectF(10, 10, 30, 42), Qt::white);
        badge(p, QPointF(44, 42), 11, kOrange, QLatin1Char('+'));
        break;
    case IconSet::LaunchBirthday:
        tile(p, kGreen);
        cake(p, QRectF(14, 12, 36, 40));
        break;
    case IconSet::LaunchMemoPending:
        tile(p, kOrange);
        notepad(p, QRectF(14, 10, 34, 44), kRed);
        break;
    case IconSet::LaunchMemoHistory:
        tile(p, kOrange);
        notepad(p, QRectF(10, 10, 32, 40), kGrey);
        clock(p, QPointF(42, 42), 11, kOrange);
        break;
    case IconSet::LaunchMemoNew:
        tile(p, kOrange);
        notepad(p, QRectF(10, 10, 32, 42), kRed);
        badge(p, QPointF(44, 43), 11, kGreen, QLatin1Char('+'));
        break;
    case IconSet::LaunchCalendar:
        tile(p, kOrange);
        calendarPage(p, QRectF(13, 14, 38, 38), kRed, QStringLiteral("31"));
        break;
    case IconSet::LaunchPhrases:
        tile(p, kPurple);
        bubble(p, QRectF(12, 14, 40, 36), Qt::white);
        break;
    case IconSet::LaunchLocation:
        tile(p, kPurple);
        // A white pin with a purple hole, so the tile's colour shows through it.
        pin(p, QRectF(20, 10, 24, 42), Qt::white, kPurple);
        break;
    case IconSet::LaunchDial:
        tile(p, kPurple);
        phone(p, QRectF(14, 14, 36, 36), Qt::white);
        break;
    case IconSet::LaunchAutoReply:
        tile(p, kPurple);
        bubble(p, QRectF(10, 12, 34, 30), Qt::white);
        bentArrow(p, QRectF(22, 28, 32, 26), true, kYellow);
        break;
    case IconSet::FullScreen:
        // Four corner brackets whose arms run 14 units inward from points near the canvas corners,
        // at 10 and 54.
        p.setPen(pen(kOutline, 5));
        for (const QPointF &corner : { QPointF(10, 10), QPointF(54, 10), QPointF(54, 54), QPointF(10, 54) }) {
            const qreal dx = corner.x() < 32 ? 14 : -14;
            const qreal dy = corner.y() < 32 ? 14 : -14;
            p.drawLine(corner, corner + QPointF(dx, 0));
            p.drawLine(corner, corner + QPointF(0, dy));
        }
        break;
    case IconSet::StandardMode:
        // Brackets at the corners of the centre square, 24 to 40, whose arms point outward: the
        // reverse of FullScreen.
        p.setPen(pen(kOutline, 5));
        for (const QPointF &corner : { QPointF(24, 24), QPointF(40, 24), QPointF(40, 40), QPointF(24, 40) }) {
            const qreal dx = corner.x() < 32 ? -14 : 14;
            const qreal dy = corner.y() < 32 ? -14 : 14;
            p.drawLine(corner, corner + QPointF(dx, 0));
            p.drawLine(corner, corner + QPointF(0, dy));
        }
        break;
    case IconSet::Application:
        tile(p, kBlue);
        bubble(p, QRectF(10, 12, 44, 40), Qt::white);
        break;
    case IconSet::PreviousMonth:
    case IconSet::NextMonth:
    case IconSet::PreviousYear:
    case IconSet::NextYear: {
        // Previous ids point left, and Year ids draw two triangles. With two, they sit 9 units
        // left and right of the centre; each triangle is 20 wide and 32 tall.
        const bool left = id == IconSet::PreviousMonth || id == IconSet::PreviousYear;
        const int count = id == IconSet::PreviousYear || id == IconSet::NextYear ? 2 : 1;
        p.setPen(Qt::NoPen);
        p.setBrush(kDarkBlue);
        for (int i = 0; i < count; ++i) {
            const qreal x = 32 + (count == 2 ? (i == 0 ? -9 : 9) : 0);
            QPolygonF tri;
            if (left)
                tri << QPointF(x - 11, 32) << QPointF(x + 9, 16) << QPointF(x + 9, 48);
            else
                tri << QPointF(x + 11, 32) << QPointF(x - 9, 16) << QPointF(x - 9, 48);
            p.drawPolygon(tri);
        }
        break;
    }
    case IconSet::Operator:
        person(p, QRectF(12, 6, 40, 52), kBlue);
        break;
    case IconSet::Lock:
        // The shackle is the upper half of an arc in a 28 × 34 box, with short legs down to y 30.
        // It is drawn before the body, which starts at y 28 and covers the legs' ends.
        p.setPen(pen(QColor(196, 202, 212), 6));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(18, 6, 28, 34), 0, 180 * 16);
        p.drawLine(QPointF(18, 23), QPointF(18, 30));
        p.drawLine(QPointF(46, 23), QPointF(46, 30));
        p.setPen(pen(kOutline, 2.5));
        p.setBrush(kYellow);
        p.drawRoundedRect(QRectF(10, 28, 44, 32), 5, 5);
        break;
    default:
        // Any id without a case of its own gets the grey closed envelope, the same picture as
        // Status17.
        envelope(p, QRectF(6, 16, 52, 36), QColor(210, 216, 224), false);
        break;
    }
}

} // namespace

QPixmap IconSet::pixmap(int id, int size)
{
    // Renders one picture of size × size logical pixels. The pixmap has twice as many device
    // pixels per side, and the painter is scaled by size / 64 so the canvas fills it. For size 48
    // that is a 96 × 96 pixmap and a scale of 0.75.
    const qreal ratio = 2.0; // sharp on high-density screens, smooth when scaled down
    QPixmap pm(QSize(size, size) * ratio);
    pm.setDevicePixelRatio(ratio);
    // Filled transparent first, so only the drawn shapes are opaque.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / S, size / S);
    draw(p, id);
    // Ends painting before the pixmap is returned.
    p.end();
    return pm;
}

QIcon IconSet::icon(int id)
{
    // The cache is static and keeps every icon built, keyed by id. The first request paints six
    // sizes, and later requests return the stored QIcon.
    static QHash<int, QIcon> cache;
    auto it = cache.find(id);
    if (it != cache.end())
        return it.value();
    QIcon icon;
    // Six sizes let QIcon pick a close match for small toolbar buttons and large tiles instead of
    // scaling a single pixmap.
    for (int size : { 16, 20, 24, 32, 48, 64 })
        icon.addPixmap(pixmap(id, size));
    cache.insert(id, icon);
    return icon;
}
