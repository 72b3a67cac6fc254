"""Clips lines with a polygon through shapely, for the inline and crossline clipping test.

Reads from stdin: the polygon's vertex count, its vertices (x y per line), then one line per segment to
clip (ax ay bx by). Writes one line per segment: its inside parts as "x1 y1 x2 y2" groups joined by ";".
"""
import sys

from shapely.geometry import LineString, Polygon


def parts(geometry):
    if geometry.is_empty:
        return []
    if geometry.geom_type == "LineString":
        return [geometry]
    if hasattr(geometry, "geoms"):
        found = []
        for g in geometry.geoms:
            found.extend(parts(g))
        return found
    return []


def main():
    rows = [r.split() for r in sys.stdin.read().splitlines() if r.strip()]
    count = int(rows[0][0])
    polygon = Polygon([(float(x), float(y)) for x, y in rows[1:1 + count]])
    out = []
    for ax, ay, bx, by in rows[1 + count:]:
        line = LineString([(float(ax), float(ay)), (float(bx), float(by))])
        pieces = []
        for p in parts(line.intersection(polygon)):
            (x1, y1), (x2, y2) = p.coords[0], p.coords[-1]
            pieces.append("%.6f %.6f %.6f %.6f" % (x1, y1, x2, y2))
        out.append(";".join(pieces))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
