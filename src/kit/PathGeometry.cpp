// SPDX-License-Identifier: Apache-2.0
#include "kit/PathGeometry.h"

#include <QLineF>

#include <algorithm>
#include <array>
#include <cmath>

namespace kit::PathGeometry {

namespace {

// One drawn piece of a path: a line (two points) or a cubic (four), with a
// table of lengths along it for finding the point at a given length.
struct Segment {
    // Tells how p is read: all four entries for a cubic, the first two for a line, which leaves
    // lengthAt empty.
    bool cubic = false;
    std::array<QPointF, 4> p{};
    std::vector<double> lengthAt; // cubic: length from the start to t = i / samples
    double length = 0.0;
};

// Chords per curve. A chord is never longer than its arc, so measured lengths err slightly short,
// and more samples narrow the gap.
constexpr int samples = 64;

QPointF cubicPoint(const std::array<QPointF, 4>& p, double t)
{
    const double u = 1.0 - t;
    return u * u * u * p[0] + 3 * u * u * t * p[1] + 3 * u * t * t * p[2] + t * t * t * p[3];
}

Segment line(QPointF from, QPointF to)
{
    Segment s;
    s.p = {from, to};
    s.length = QLineF(from, to).length();
    return s;
}

// Measures the curve as a running sum of chords, so that lengthAt[i] belongs to t = i / 64. The
// table never decreases, which the binary search in parameterAtLength relies on.
Segment cubic(QPointF from, QPointF c1, QPointF c2, QPointF to)
{
    Segment s;
    s.cubic = true;
    s.p = {from, c1, c2, to};
    s.lengthAt.reserve(samples + 1);
    s.lengthAt.push_back(0.0);
    QPointF previous = from;
    for (int i = 1; i <= samples; ++i) {
        const QPointF point = cubicPoint(s.p, static_cast<double>(i) / samples);
        s.lengthAt.push_back(s.lengthAt.back() + QLineF(previous, point).length());
        previous = point;
    }
    s.length = s.lengthAt.back();
    return s;
}

// The parameter at which a cubic has covered `distance` of its length.
double parameterAtLength(const Segment& s, double distance)
{
    if (distance <= 0.0)
        return 0.0;
    if (distance >= s.length)
        return 1.0;
    // The two exits above leave distance strictly between the first and last entries, so the index
    // found is from 1 to 64 and i - 1 is valid.
    const auto upper = std::lower_bound(s.lengthAt.begin(), s.lengthAt.end(), distance);
    const auto i = static_cast<int>(upper - s.lengthAt.begin());
    // Interpolates between neighbouring entries: with lengthAt[9] = 2.0 and lengthAt[10] = 2.4, a
    // distance of 2.1 gives i = 10 and within = 0.25, so t is 9.25 / 64, about 0.145.
    const double below = s.lengthAt[i - 1];
    const double span = s.lengthAt[i] - below;
    const double within = span > 0.0 ? (distance - below) / span : 0.0;
    return (i - 1 + within) / samples;
}

// The control points of the part of a cubic between two parameters (de
// Casteljau's construction, applied twice).
std::array<QPointF, 4> cubicPart(const std::array<QPointF, 4>& p, double t0, double t1)
{
    const auto lerp = [](QPointF a, QPointF b, double t) { return a + (b - a) * t; };
    // Keeps the part from the start to t: the last lerp is the curve's point at t, and a and d are
    // the new control points before it.
    const auto head = [&](const std::array<QPointF, 4>& q, double t) -> std::array<QPointF, 4> {
        const QPointF a = lerp(q[0], q[1], t), b = lerp(q[1], q[2], t), c = lerp(q[2], q[3], t);
        const QPointF d = lerp(a, b, t), e = lerp(b, c, t);
        return {q[0], a, d, lerp(d, e, t)};
    };
    // The same construction read from its other side, keeping the part from t to the end.
    const auto tail = [&](const std::array<QPointF, 4>& q, double t) -> std::array<QPointF, 4> {
        const QPointF a = lerp(q[0], q[1], t), b = lerp(q[1], q[2], t), c = lerp(q[2], q[3], t);
        const QPointF d = lerp(a, b, t), e = lerp(b, c, t);
        return {lerp(d, e, t), e, c, q[3]};
    };
    const std::array<QPointF, 4> upToEnd = head(p, t1);
    // The head runs over its own 0 to 1, so t0 must be rescaled: for the part from 0.25 to 0.5,
    // the second cut falls at 0.25 / 0.5 = 0.5. With t1 at 0 the head has already shrunk to the
    // start point, and the division is avoided.
    return t1 > 0.0 ? tail(upToEnd, t0 / t1) : upToEnd;
}

// Pieces of the path, each flagged when it begins a new subpath.
std::vector<std::pair<bool, Segment>> segments(const std::vector<PathElement>& elements)
{
    std::vector<std::pair<bool, Segment>> out;
    QPointF current, subpathStart;
    bool newSubpath = true;
    for (const PathElement& element : elements) {
        switch (element.type) {
        case PathElementType::MoveTo:
            current = subpathStart = element.points[0];
            // A move emits no piece, so repeated or trailing moves leave nothing behind.
            newSubpath = true;
            break;
        case PathElementType::LineTo:
            out.emplace_back(newSubpath, line(current, element.points[0]));
            current = element.points[0];
            newSubpath = false;
            break;
        case PathElementType::CurveTo:
            out.emplace_back(newSubpath, cubic(current, element.points[0], element.points[1],
                                               element.points[2]));
            current = element.points[2];
            newSubpath = false;
            break;
        case PathElementType::ClosePath:
            // Emitted even when the path is already back at its start; portion skips the
            // zero-length line.
            out.emplace_back(newSubpath, line(current, subpathStart));
            current = subpathStart;
            // Drawing may go on from here without a MoveTo, and what follows still counts as a new
            // subpath.
            newSubpath = true;
            break;
        }
    }
    return out;
}

} // namespace

QPainterPath toPainterPath(const std::vector<PathElement>& elements)
{
    QPainterPath path;
    for (const PathElement& element : elements) {
        switch (element.type) {
        case PathElementType::MoveTo:
            path.moveTo(element.points[0]);
            break;
        case PathElementType::LineTo:
            path.lineTo(element.points[0]);
            break;
        case PathElementType::CurveTo:
            path.cubicTo(element.points[0], element.points[1], element.points[2]);
            break;
        case PathElementType::ClosePath:
            path.closeSubpath();
            break;
        }
    }
    return path;
}

// Moves add nothing, and curves count by their chord sums, the same measure portion takes its
// fractions of.
double length(const std::vector<PathElement>& elements)
{
    double total = 0.0;
    for (const auto& [starts, segment] : segments(elements))
        total += segment.length;
    return total;
}

QPainterPath portion(const std::vector<PathElement>& elements, double start, double end)
{
    start = std::clamp(start, 0.0, 1.0);
    end = std::clamp(end, 0.0, 1.0);
    if (end <= start)
        return {};
    // The whole path keeps its closing elements and needs no measuring; the loop below turns each
    // close into a plain line.
    if (start == 0.0 && end == 1.0)
        return toPainterPath(elements);

    const auto pieces = segments(elements);
    double total = 0.0;
    for (const auto& [starts, segment] : pieces)
        total += segment.length;
    const double from = start * total, to = end * total;

    QPainterPath path;
    bool penDown = false;
    double covered = 0.0;
    for (const auto& [startsSubpath, s] : pieces) {
        const double segmentStart = covered;
        covered += s.length;
        if (startsSubpath)
            penDown = false;
        // Skips pieces that only touch the range at one end. Dropping zero lengths also keeps the
        // divisions by s.length below valid.
        if (s.length <= 0.0 || covered <= from || segmentStart >= to)
            continue;
        // The range within this piece, as lengths from its start. With pieces of 10 and 30 and
        // fractions 0.25 to 0.5, from is 10 and to is 20: the first piece is skipped, and the
        // second gives a = 0 and b = 10.
        const double a = std::max(from - segmentStart, 0.0);
        const double b = std::min(to - segmentStart, s.length);
        if (s.cubic) {
            const auto part = cubicPart(s.p, parameterAtLength(s, a), parameterAtLength(s, b));
            // Pieces that meet inside a subpath carry on without a moveTo, so a stroke has a join
            // there and not two caps.
            if (!penDown || path.currentPosition() != part[0])
                path.moveTo(part[0]);
            path.cubicTo(part[1], part[2], part[3]);
        } else {
            const QPointF direction = s.p[1] - s.p[0];
            const QPointF first = s.p[0] + direction * (a / s.length);
            if (!penDown || path.currentPosition() != first)
                path.moveTo(first);
            path.lineTo(s.p[0] + direction * (b / s.length));
        }
        penDown = true;
    }
    return path;
}

} // namespace kit::PathGeometry
