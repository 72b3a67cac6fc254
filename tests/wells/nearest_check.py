"""The nearest point of a line to each well through shapely, for the nearest-point test.

Reads from stdin a polyline per line "P x1 y1 x2 y2 ..." followed by its wells, one per line "W x y".
Writes one line per well: the distance, the nearest point and its distance along the line ("d x y along").
"""
import sys

from shapely.geometry import LineString, Point


def main():
    out = []
    line = None
    for row in sys.stdin.read().splitlines():
        fields = row.split()
        if not fields:
            continue
        values = [float(v) for v in fields[1:]]
        if fields[0] == "P":
            line = LineString(list(zip(values[0::2], values[1::2])))
            continue
        well = Point(values[0], values[1])
        along = line.project(well)
        nearest = line.interpolate(along)
        out.append("%.6f %.6f %.6f %.6f" % (line.distance(well), nearest.x, nearest.y, along))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
