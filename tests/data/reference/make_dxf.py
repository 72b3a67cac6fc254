#!/usr/bin/python3
# Remakes the DXF fixtures of the reference tests and the point list expected from the lightweight
# polylines. Needs python3-ezdxf; the tests themselves only read the files it writes.
import math
import os

import ezdxf

here = os.path.dirname(os.path.abspath(__file__))


def ring(count, cx, cy, radius):
    return [(cx + radius * math.cos(2 * math.pi * k / count), cy + radius * math.sin(2 * math.pi * k / count))
            for k in range(count)]


def whole(value):
    # plus 0.5, truncated toward zero
    return int(math.trunc(value + 0.5))


# Lightweight polylines (R2000): 100, 99 and 120 vertices, and a LINE and a CIRCLE that are no polylines.
doc = ezdxf.new("R2000")
msp = doc.modelspace()
shapes = [ring(100, 650000.25, 240000.75, 1000.0), ring(99, 700000.0, 250000.0, 500.0),
          ring(120, -12345.5, 98765.4, 250.0)]
for points in shapes:
    msp.add_lwpolyline(points, dxfattribs={"layer": "Rivers"})
msp.add_line((0, 0), (10, 10))
msp.add_circle((5, 5), 3)
doc.saveas(os.path.join(here, "lwpolylines.dxf"))

with open(os.path.join(here, "lwpolylines_riveres.txt"), "wb") as out:
    number = 0
    for points in shapes:
        if len(points) < 100:
            continue
        number += 1
        for vertex, (x, y) in enumerate(points, start=1):
            out.write(("%6d %10d %10d %10d\r\n" % (number, vertex, whole(x), whole(y))).encode("cp1250"))

# Old-style polylines (R12): one on the layer "Coastline", one on another layer.
doc = ezdxf.new("R12")
msp = doc.modelspace()
msp.add_polyline2d([(10.4, 20.6), (30.5, -3.7), (-3.2, 5.0)], dxfattribs={"layer": "Coastline"})
msp.add_polyline2d([(100, 200), (300, 400)], dxfattribs={"layer": "Other"})
doc.saveas(os.path.join(here, "coastline_r12.dxf"))
