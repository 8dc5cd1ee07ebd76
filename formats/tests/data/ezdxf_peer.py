#!/usr/bin/python3
"""ezdxf as the peer of our DXF reader and writer.

make <folder>: writes R12, R2000 and R2018 drawings into the folder, each
  with a .json file of ezdxf's own flattening of every outline (inches).
check <file>: reads one of our files strictly, audits it and prints its
  entities as JSON (inches and degrees).
"""
import json
import math
import os
import sys

import ezdxf
from ezdxf import math as ezmath
from ezdxf import path as ezpath

INCHES = {0: 1.0, 1: 1.0, 4: 1.0 / 25.4}


def outlines(doc):
    """ezdxf's flattening of every outline of the model space, in inches."""
    units = INCHES.get(doc.header.get('$INSUNITS', 0), 1.0)
    result = []

    def walk(entity):
        kind = entity.dxftype()
        # What the drawing does not show: on a layer turned off or frozen.
        layer = doc.layers.get(entity.dxf.layer) if doc.layers.has_entry(entity.dxf.layer) else None
        if layer is not None and (layer.is_off() or layer.is_frozen()):
            return
        if kind == 'INSERT':
            for sub in entity.virtual_entities():
                walk(sub)
            return
        if kind in ('TEXT', 'MTEXT', 'ATTRIB'):
            return
        if kind == 'SPLINE':
            # The curve itself: a path of it holds cubic pieces only, an
            # approximation when the spline has weights.
            vertices = entity.flattening(distance=1e-4)
        else:
            vertices = ezpath.make_path(entity).flattening(distance=1e-4)
        points = [[v.x * units, v.y * units] for v in vertices]
        if points:
            result.append({'type': kind, 'points': points})

    for e in doc.modelspace():
        walk(e)
    return result


def add_blocks(doc, msp, unit):
    # A block whose entities lie far from its base point.
    block = doc.blocks.new('SIGN', base_point=(5 * unit, 5 * unit))
    block.add_line((6 * unit, 6 * unit), (8 * unit, 6 * unit))
    block.add_arc((8 * unit, 7 * unit), radius=1 * unit, start_angle=270, end_angle=90)
    block.add_circle((6.5 * unit, 7 * unit), radius=0.25 * unit)
    msp.add_blockref('SIGN', (1 * unit, 2 * unit))
    msp.add_blockref('SIGN', (10 * unit, 2 * unit), dxfattribs={'xscale': 2, 'yscale': 0.5})
    msp.add_blockref('SIGN', (20 * unit, 2 * unit), dxfattribs={'rotation': 30, 'xscale': 1.5, 'yscale': 1.5})
    msp.add_blockref('SIGN', (30 * unit, 2 * unit), dxfattribs={'rotation': 90})


def make(folder):
    os.makedirs(folder, exist_ok=True)
    # R12: lines, arcs, circles, bulged polylines, texts, blocks.
    doc = ezdxf.new('R12')
    msp = doc.modelspace()
    msp.add_line((0, 0), (3, 0))
    msp.add_line((3, 0), (3, 2))
    msp.add_arc((1, 5), radius=1.5, start_angle=350, end_angle=100)
    msp.add_circle((6, 6), radius=2.5)
    msp.add_polyline2d([(0, 10, 0, 0, 0.5), (4, 10, 0, 0, -1), (6, 12, 0, 0, 0), (8, 10)], format='xyseb')
    msp.add_polyline2d([(10, 10), (12, 10), (12, 12)], close=True)
    msp.add_text('Sign', dxfattribs={'insert': (0, -3), 'height': 0.5})
    add_blocks(doc, msp, 1.0)
    doc.saveas(os.path.join(folder, 'r12.dxf'))
    with open(os.path.join(folder, 'r12.json'), 'w') as f:
        json.dump(outlines(doc), f)

    for version, units, name in (('R2000', 1, 'r2000_inch'), ('R2018', 4, 'r2018_mm')):
        doc = ezdxf.new(version)
        doc.header['$INSUNITS'] = units
        unit = 25.4 if units == 4 else 1.0
        msp = doc.modelspace()
        msp.add_lwpolyline([(0, 0, 0), (4 * unit, 0, 0.4), (4 * unit, 3 * unit, 0), (0, 3 * unit, -0.7)],
                           format='xyb', close=True)
        msp.add_open_spline([(0, 5 * unit), (1 * unit, 7 * unit), (3 * unit, 7 * unit), (4 * unit, 5 * unit)])
        msp.add_open_spline([(0, 9 * unit), (1 * unit, 11 * unit), (2 * unit, 9 * unit), (3 * unit, 12 * unit),
                             (4 * unit, 9 * unit), (5 * unit, 11 * unit), (6 * unit, 9 * unit)])
        msp.add_ellipse((10 * unit, 5 * unit), major_axis=(3 * unit, 1 * unit), ratio=0.4)
        msp.add_ellipse((10 * unit, 12 * unit), major_axis=(0, 2 * unit), ratio=0.5, start_param=0.3,
                        end_param=4.0)
        add_blocks(doc, msp, unit)
        doc.saveas(os.path.join(folder, name + '.dxf'))
        with open(os.path.join(folder, name + '.json'), 'w') as f:
            json.dump(outlines(doc), f)

    # What drawings from CAD programs hold: open and closed bulged
    # polylines, blocks inside blocks, mirrored and turned insertions,
    # arcs drawn from below, layers with colours, in millimetres and inches.
    for units, name in ((4, 'cad_mm'), (1, 'cad_inch')):
        unit = 25.4 if units == 4 else 1.0
        doc = ezdxf.new('R2010')
        doc.header['$INSUNITS'] = units
        doc.layers.add('CUT', color=1)
        doc.layers.add('PRINT', color=5)
        doc.layers.add('CONSTRUCTION', color=8).off()
        doc.layers.add('OLD', color=3).freeze()
        msp = doc.modelspace()
        msp.add_lwpolyline([(0, 0, 0.3), (2 * unit, 0, 0), (2 * unit, 1 * unit, -0.5), (0, 1 * unit, 0)],
                           format='xyb', dxfattribs={'layer': 'CUT'})
        msp.add_lwpolyline([(3 * unit, 0, 1), (4 * unit, 0, 1)], format='xyb', close=True)
        msp.add_arc((6 * unit, 0.5 * unit), radius=0.5 * unit, start_angle=0, end_angle=120,
                    dxfattribs={'extrusion': (0, 0, -1)})
        msp.add_circle((8 * unit, 0.5 * unit), 0.4 * unit, dxfattribs={'layer': 'PRINT'})
        msp.add_ellipse((10 * unit, 0.5 * unit), major_axis=(0, 1 * unit), ratio=0.3)
        msp.add_spline([(0, 3 * unit), (1 * unit, 4 * unit), (2 * unit, 3 * unit), (3 * unit, 4.5 * unit),
                        (4 * unit, 3 * unit)])
        msp.add_rational_spline([(6 * unit, 3 * unit), (7 * unit, 4 * unit), (8 * unit, 3 * unit),
                                 (7 * unit, 2 * unit), (6 * unit, 3 * unit)], weights=[1, 2, 1, 2, 1])
        inner = doc.blocks.new('INNER', base_point=(0, 0))
        inner.add_lwpolyline([(0, 0), (1 * unit, 0), (1 * unit, 0.5 * unit)], close=True)
        inner.add_arc((0.5 * unit, 1 * unit), radius=0.3 * unit, start_angle=30, end_angle=200)
        outer = doc.blocks.new('OUTER', base_point=(1 * unit, 1 * unit))
        outer.add_blockref('INNER', (1 * unit, 1 * unit))
        outer.add_blockref('INNER', (3 * unit, 1 * unit), dxfattribs={'rotation': 45, 'xscale': 0.5, 'yscale': 0.5})
        outer.add_circle((2 * unit, 3 * unit), 0.25 * unit)
        msp.add_blockref('OUTER', (0, 6 * unit))
        msp.add_blockref('OUTER', (8 * unit, 6 * unit), dxfattribs={'xscale': -1})
        msp.add_blockref('OUTER', (10 * unit, 6 * unit), dxfattribs={'yscale': -1, 'rotation': 20})
        msp.add_blockref('OUTER', (14 * unit, 6 * unit), dxfattribs={'xscale': 1.5, 'yscale': 1.5, 'rotation': 135})
        msp.add_blockref('INNER', (0, 10 * unit), dxfattribs={'xscale': -2, 'yscale': 2})
        # Mirrored in a CAD program: drawn from below (extrusion downward).
        below = {'extrusion': (0, 0, -1)}
        msp.add_lwpolyline([(-12 * unit, 0, 0.5), (-10 * unit, 0, 0), (-10 * unit, 1 * unit, 0), (-12 * unit, 1 * unit, 0)],
                           format='xyb', close=True, dxfattribs=below)
        msp.add_circle((-14 * unit, 0.5 * unit), 0.3 * unit, dxfattribs=below)
        msp.add_ellipse((-16 * unit, 0.5 * unit), major_axis=(1 * unit, 0.5 * unit), ratio=0.4, start_param=0.5,
                        end_param=3.5, dxfattribs=below)
        msp.add_blockref('INNER', (-6 * unit, 10 * unit), dxfattribs={'extrusion': (0, 0, -1), 'rotation': 30})
        msp.add_polyline2d([(20 * unit, 0, 0, 0, 0.4), (22 * unit, 0, 0, 0, 0), (22 * unit, 2 * unit, 0, 0, -0.3)],
                           format='xyseb', close=True)
        # A closed periodic spline, as CAD programs write a smooth closed
        # outline: its control points wrapped round, its knots uniform.
        closed = ezmath.closed_uniform_bspline([(14 * unit, 3 * unit), (16 * unit, 3 * unit), (16 * unit, 5 * unit),
                                                (14 * unit, 5 * unit)], order=4)
        periodic = msp.add_spline(dxfattribs={'flags': 1 | 2 | 8})
        periodic.apply_construction_tool(closed)
        # Construction lines and an old outline on layers not shown.
        msp.add_line((-20 * unit, -5 * unit), (30 * unit, 20 * unit), dxfattribs={'layer': 'CONSTRUCTION'})
        msp.add_circle((0, 0), 30 * unit, dxfattribs={'layer': 'OLD'})
        # The sheet around the drawing's views: not the drawing.
        sheet = doc.layout('Layout1')
        sheet.add_lwpolyline([(0, 0), (11 * unit, 0), (11 * unit, 8.5 * unit), (0, 8.5 * unit)], close=True)
        sheet.add_circle((9 * unit, 1 * unit), 0.5 * unit)
        sheet.add_blockref('INNER', (5 * unit, 5 * unit))
        doc.saveas(os.path.join(folder, name + '.dxf'))
        with open(os.path.join(folder, name + '.json'), 'w') as f:
            json.dump(outlines(doc), f)


def check(filename):
    doc = ezdxf.readfile(filename)
    auditor = doc.audit()
    out = {'errors': len(auditor.errors), 'fixes': len(auditor.fixes), 'entities': []}
    for e in doc.modelspace():
        kind = e.dxftype()
        item = {'type': kind, 'layer': e.dxf.layer, 'color': e.dxf.color, 'linetype': e.dxf.linetype}
        if kind == 'LINE':
            item['values'] = [e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y]
        elif kind == 'ARC':
            item['values'] = [e.dxf.center.x, e.dxf.center.y, e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle]
        elif kind == 'CIRCLE':
            item['values'] = [e.dxf.center.x, e.dxf.center.y, e.dxf.radius]
        out['entities'].append(item)
    print(json.dumps(out))


if __name__ == '__main__':
    if sys.argv[1] == 'make':
        make(sys.argv[2])
    else:
        check(sys.argv[2])
