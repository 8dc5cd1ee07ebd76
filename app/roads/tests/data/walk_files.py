#!/usr/bin/python3
"""ezdxf's side of the customer-files road.

make <file.dxf>: writes the customer's drawing in millimetres: a slot of
  lines and an arc, a disc overlapping its round end, a bulged lightweight
  polyline, a spline, an ellipse, a text and two insertions of a block.
read <file.dxf>: reads a DXF strictly, audits it and prints what it holds as
  JSON: the units, the audit's errors, each entity's type and colour, and the
  bounding box of the whole model space.
"""
import json
import sys

import ezdxf
from ezdxf import bbox


def make(path):
    doc = ezdxf.new('R2018')
    doc.header['$INSUNITS'] = 4  # millimetres
    msp = doc.modelspace()
    # A slot 50 x 20 mm: three lines and a half circle, end to end.
    msp.add_line((0, 0), (40, 0))
    msp.add_arc((40, 10), radius=10, start_angle=270, end_angle=90)
    msp.add_line((40, 20), (0, 20))
    msp.add_line((0, 20), (0, 0))
    # A disc overlapping the slot's round end.
    msp.add_circle((55, 10), radius=8)
    # A stadium 40 x 10 mm: a closed polyline with two half-circle bulges.
    msp.add_lwpolyline([(0, 30, 0), (30, 30, 1), (30, 40, 0), (0, 40, 1)], format='xyb', close=True)
    # An open spline: one cubic piece.
    msp.add_open_spline([(60, 30), (65, 45), (75, 45), (80, 30)])
    # An ellipse 30 x 15 mm.
    msp.add_ellipse((100, 10), major_axis=(15, 0), ratio=0.5)
    # A text 8 mm high.
    msp.add_text('Sign', dxfattribs={'insert': (90, 30), 'height': 8})
    # A block of a 10 mm square, inserted twice.
    block = doc.blocks.new('TILE', base_point=(0, 0))
    block.add_lwpolyline([(0, 0), (10, 0), (10, 10), (0, 10)], close=True)
    msp.add_blockref('TILE', (120, 0))
    msp.add_blockref('TILE', (120, 30), dxfattribs={'xscale': 2, 'yscale': 2})
    doc.saveas(path)


def read(path):
    doc = ezdxf.readfile(path)
    audit = doc.audit()
    msp = doc.modelspace()
    ext = bbox.extents(msp)
    out = {
        'units': doc.header.get('$INSUNITS', 0),
        'errors': len(audit.errors),
        'entities': [{'type': e.dxftype(), 'color': e.dxf.get('color', 256)} for e in msp],
        'box': [ext.extmin.x, ext.extmin.y, ext.extmax.x, ext.extmax.y] if ext.has_data else [],
    }
    print(json.dumps(out))


if __name__ == '__main__':
    {'make': make, 'read': read}[sys.argv[1]](sys.argv[2])
