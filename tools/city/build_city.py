#!/usr/bin/env python3
"""Writes the city of MainScene (data/scenes/main/city.json) from tools/city/layout.json.

The layout fixes what the missions depend on: the roads, the buildings and the vantage
towers with their colliders. Around them this tool puts the streets' furniture and scenery.
What a shot can strike in the street (parked cars, bus shelters, benches, lamp posts, tree
trunks, stalls, containers, crates, fountains) has a box collider with the surface it is made
of, so the impact is the right one; none of them is a navigation obstacle, so the navigation
mesh stays as it was. Foliage, canopies, road markings and the roofs' plant have none:

- facades by district (a wall pattern and a palette per district, a colour per building),
  parapets, stair houses, air-conditioning units, water tanks and antennas on the roofs;
- pavements with kerbs, centre lines and zebra crossings on the roads;
- lamps (with their pools of light on the ground at night), trees, benches, bus stops, parked cars and cars driving round the outer ring;
- in each open block of the district a square of its own (park, plaza, market, car park or
  yard), kept clear of the paths the mission's people walk;
- a far skyline so the horizon is never empty;
- every mesh and collider but the driving cars' marked stationary, so the renderer merges them
  by block and the physics does not look at them again each step;
- a sun per mission that plays at dusk or at night (scenes/main/zones/zoneN_sky.json);
- a rooftop under every vantage point the layout raises: a block of flats with a collider,
  the sniper's spot near its front edge, and the point lifted onto its roof
  (scenes/main/points.json).

Every choice comes from one seeded generator: running the tool again gives the same file.

Usage: tools/city/build_city.py [DATA_DIR]   (default: data beside this tool)
"""
import glob
import json
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "data")

ASPHALT = [0.19, 0.19, 0.21]
PAVING = [0.58, 0.57, 0.54]
KERB = [0.70, 0.69, 0.66]
LINE = [0.92, 0.90, 0.80]
ROOF_METAL = [0.56, 0.58, 0.60]
DARK_METAL = [0.22, 0.23, 0.25]
GLASS = [0.30, 0.36, 0.42]
CAR_COLOURS = [[0.70, 0.10, 0.08], [0.12, 0.22, 0.50], [0.85, 0.85, 0.82], [0.10, 0.10, 0.11],
               [0.55, 0.57, 0.60], [0.90, 0.72, 0.12], [0.18, 0.40, 0.26], [0.45, 0.20, 0.40]]
FOLIAGE = [[0.20, 0.38, 0.16], [0.26, 0.44, 0.18], [0.16, 0.32, 0.18], [0.30, 0.42, 0.14]]
CANOPIES = [[0.80, 0.22, 0.18], [0.18, 0.45, 0.70], [0.90, 0.70, 0.15], [0.25, 0.60, 0.30], [0.85, 0.85, 0.80]]

# Suns: direction (Euler degrees), colour, strength, sky light, haze, sky, night.
TIMES = {
    "dusk": {"rotation": [12, -62, 0], "color": [1.0, 0.62, 0.38, 1], "intensity": 0.9,
             "ambient": [0.34, 0.30, 0.36, 1], "fogColor": [0.86, 0.62, 0.50, 1], "fogDensity": 0.0028,
             "skyColor": [0.30, 0.32, 0.52, 1], "night": 0.45},
    # Night: a bright moon and the city's glow in the sky light, so people in the street
    # read through the scope; lit windows and lamps do the rest.
    "night": {"rotation": [38, 140, 0], "color": [0.55, 0.62, 0.85, 1], "intensity": 0.5,
              "ambient": [0.24, 0.26, 0.36, 1], "fogColor": [0.12, 0.14, 0.22, 1], "fogDensity": 0.0026,
              "skyColor": [0.02, 0.03, 0.08, 1], "night": 1.0},
}


def r3(v):
    return [round(float(x), 3) for x in v]


def mesh(name, pos, scale, color, kind="box", material="", emission=0.0, shadows=True, yaw=0.0, extra=None):
    fields = {"mesh": kind, "color": r3(color[:3]) + [color[3] if len(color) > 3 else 1]}
    if material:
        fields["material"] = material
    if emission:
        fields["emission"] = round(emission, 3)
    if not shadows:
        fields["castShadows"] = False
    o = {"name": name, "position": r3(pos), "scale": r3(scale),
         "components": [{"type": "MeshRenderer", "fields": fields}]}
    if yaw:
        o["rotation"] = [0, round(yaw, 3), 0]
    if extra:
        o["components"] += extra
    return o


def solid(surface, size=None):
    """A box collider a shot strikes `surface` on, the size of the drawn part unless given
    (a rod or cylinder mesh is 2 units tall: size [1, 2, 1]). Not a navigation obstacle:
    people walk where they did before the props were solid."""
    fields = {"navObstacle": False, "surface": surface}
    if size:
        fields["size"] = size
    return [{"type": "BoxCollider", "fields": fields}]


ROD = [1, 2, 1]


def group(name, children):
    return {"name": name, "children": children}


def rotate(dx, dz, yaw):
    """A local offset turned by `yaw` degrees about +y (the scene's convention)."""
    a = math.radians(yaw)
    return dx * math.cos(a) + dz * math.sin(a), -dx * math.sin(a) + dz * math.cos(a)


def shade(c, k):
    return [min(1.0, x * k) for x in c]


class Keepout:
    """The places the mission's people stand and walk: scenery stays this far from them."""

    def __init__(self, points, margin):
        self.points = points
        self.margin = margin
        self.segments = []

    def add_route(self, pts):
        for a, b in zip(pts, pts[1:]):
            if math.dist(a, b) < 40:
                self.segments.append((a, b))

    def clear(self, x, z, radius=0.0):
        m = self.margin + radius
        for px, pz in self.points:
            if (px - x) ** 2 + (pz - z) ** 2 < m * m:
                return False
        for (ax, az), (bx, bz) in self.segments:
            dx, dz = bx - ax, bz - az
            t = max(0.0, min(1.0, ((x - ax) * dx + (z - az) * dz) / max(dx * dx + dz * dz, 1e-6)))
            cx, cz = ax + dx * t, az + dz * t
            if (cx - x) ** 2 + (cz - z) ** 2 < m * m:
                return False
        return True


def mission_places():
    """Every position in the zone files and the mission points, and the routes between them."""
    pts = []
    routes = []

    def walk(o, out):
        if isinstance(o, dict):
            p = o.get("position")
            if isinstance(p, list) and len(p) == 3:
                out.append((float(p[0]), float(p[2])))
            for v in o.values():
                walk(v, out)
        elif isinstance(o, list):
            for v in o:
                walk(v, out)

    files = sorted(glob.glob(os.path.join(DATA, "scenes", "main", "zones", "zone*.json")))
    files += [os.path.join(DATA, "scenes", "main", n) for n in ("points.json", "world.json", "world_props.json",
                                                               "story.json", "story_convoy.json")]
    for f in files:
        if not os.path.exists(f):
            continue
        out = []
        walk(json.load(open(f)), out)
        pts += out
        routes.append(out)
    return pts, routes


def district_of(layout, x, z):
    """The first district whose bound holds at (x, z): ["x", "<", -110] and the like; none
    is the rest of the city."""
    for d in layout["districts"]:
        where = d.get("where")
        if not where:
            return d
        axis, op, bound = where
        v = x if axis == "x" else z
        if (op == "<" and v < bound) or (op == ">" and v > bound):
            return d
    return layout["districts"][-1]


def rooftop(rng, name, cx, top, cz, sx, sz, yaw, wall, low):
    """Parapet, stair house, plant and antennas on a flat roof of sx x sz metres at `top`."""
    out = []
    t, h = 0.35, 0.9 if not low else 1.0
    cap = shade(wall, 0.82)
    for i, (dx, dz, lx, lz) in enumerate([(0, sz / 2 - t / 2, sx, t), (0, -sz / 2 + t / 2, sx, t),
                                          (sx / 2 - t / 2, 0, t, sz - 2 * t), (-sx / 2 + t / 2, 0, t, sz - 2 * t)]):
        ox, oz = rotate(dx, dz, yaw)
        out.append(mesh(f"{name}Parapet{i}", [cx + ox, top + h / 2, cz + oz], [lx, h, lz], cap, yaw=yaw))
    if low:
        return out
    # A stair house in one corner, then plant where it fits.
    hx, hz = rng.uniform(-0.25, 0.25) * sx, rng.uniform(-0.25, 0.25) * sz
    ox, oz = rotate(hx, hz, yaw)
    out.append(mesh(f"{name}Stairs", [cx + ox, top + 1.5, cz + oz], [3.2, 3.0, 4.0], shade(wall, 0.9),
                    material="residential", yaw=yaw))
    for i in range(rng.randint(2, 4)):
        ax, az = rng.uniform(-0.38, 0.38) * sx, rng.uniform(-0.38, 0.38) * sz
        if abs(ax - hx) < 3 and abs(az - hz) < 3.5:
            continue
        ox, oz = rotate(ax, az, yaw)
        out.append(mesh(f"{name}Cooler{i}", [cx + ox, top + 0.55, cz + oz], [1.4, 1.1, 1.0], ROOF_METAL, yaw=yaw))
        out.append(mesh(f"{name}Fan{i}", [cx + ox, top + 1.12, cz + oz], [0.9, 0.04, 0.9], DARK_METAL, kind="rod",
                        shadows=False))
    if rng.random() < 0.55:
        ax, az = rng.uniform(-0.3, 0.3) * sx, rng.uniform(-0.3, 0.3) * sz
        ox, oz = rotate(ax, az, yaw)
        for lx, lz in ((-0.9, -0.9), (0.9, -0.9), (-0.9, 0.9), (0.9, 0.9)):
            px, pz = rotate(lx, lz, yaw)
            out.append(mesh(f"{name}TankLeg", [cx + ox + px, top + 1.0, cz + oz + pz], [0.15, 2.0, 0.15], DARK_METAL,
                            shadows=False))
        out.append(mesh(f"{name}Tank", [cx + ox, top + 3.2, cz + oz], [2.6, 1.2, 2.6], [0.52, 0.40, 0.30],
                        kind="cylinder"))
        out.append(mesh(f"{name}TankLid", [cx + ox, top + 4.55, cz + oz], [2.7, 0.15, 2.7], [0.38, 0.30, 0.24],
                        kind="cylinder"))
    for i in range(rng.choice([0, 1, 1, 2])):
        ax, az = rng.uniform(-0.4, 0.4) * sx, rng.uniform(-0.4, 0.4) * sz
        ox, oz = rotate(ax, az, yaw)
        tall = rng.uniform(3, 7)
        out.append(mesh(f"{name}Antenna{i}", [cx + ox, top + tall / 2, cz + oz], [0.09, tall / 2, 0.09], DARK_METAL,
                        kind="rod"))
        out.append(mesh(f"{name}AntennaBar{i}", [cx + ox, top + tall * 0.8, cz + oz], [1.4, 0.06, 0.06], DARK_METAL,
                        yaw=rng.uniform(0, 180), shadows=False))
    return out


def car(rng, name, x, z, yaw, colour=None):
    """A body, a glass cabin and two axles whose ends read as wheels; 4.2 m long."""
    colour = colour or rng.choice(CAR_COLOURS)
    parts = []
    parts.append(mesh(name + "Body", [x, 0.55, z], [1.8, 0.6, 4.2], colour, yaw=yaw, extra=solid("metal")))
    dx, dz = rotate(0, -0.25, yaw)
    parts.append(mesh(name + "Cabin", [x + dx, 1.12, z + dz], [1.6, 0.55, 2.2], GLASS, material="glass", yaw=yaw,
                      extra=solid("glass")))
    for i, off in enumerate((1.35, -1.35)):
        ax, az = rotate(0, off, yaw)
        # A cylinder lies along x when turned 90 degrees about z: an axle across the car.
        parts.append({"name": f"{name}Wheels{i}", "position": r3([x + ax, 0.34, z + az]),
                      "rotation": [0, round(yaw, 3), 90], "scale": [0.68, 0.98, 0.68],
                      "components": [{"type": "MeshRenderer", "fields": {"mesh": "rod", "castShadows": False,
                                                                         "color": [0.08, 0.08, 0.09, 1]}}]})
    return parts


def moving_car(rng, name, x, z, yaw, path):
    """A car that drives: one object moved along `path`, the parts its children."""
    return {"name": name, "position": r3([x, 0, z]), "rotation": [0, round(yaw, 3), 0],
            "components": [{"type": "PathMover", "fields": path}], "children": car(rng, name, 0, 0, 0)}


def tree(rng, name, x, z):
    h = rng.uniform(3.2, 5.0)
    leaf = rng.choice(FOLIAGE)
    yaw = rng.uniform(0, 90)
    return [mesh(name + "Trunk", [x, h * 0.3, z], [0.28, h * 0.3, 0.28], [0.30, 0.22, 0.16], kind="rod",
                 extra=solid("wood", ROD)),
            mesh(name + "Crown", [x, h * 0.72, z], [2.6, h * 0.5, 2.6], leaf, yaw=yaw),
            mesh(name + "Crown2", [x, h * 0.9, z], [1.9, h * 0.35, 1.9], shade(leaf, 1.15), yaw=yaw + 45)]


def bench(name, x, z, yaw):
    wood = [0.45, 0.30, 0.18]
    bx, bz = rotate(0, -0.22, yaw)
    return [mesh(name + "Seat", [x, 0.45, z], [1.8, 0.08, 0.45], wood, yaw=yaw, extra=solid("wood")),
            mesh(name + "Back", [x + bx, 0.75, z + bz], [1.8, 0.45, 0.06], wood, yaw=yaw, extra=solid("wood")),
            mesh(name + "Legs", [x, 0.22, z], [1.6, 0.44, 0.35], DARK_METAL, yaw=yaw, shadows=False,
                 extra=solid("metal"))]


def lamp(name, x, z, yaw):
    ax, az = rotate(0, 0.8, yaw)
    return [mesh(name + "Post", [x, 3.0, z], [0.16, 3.0, 0.16], [0.24, 0.25, 0.27], kind="rod",
                 extra=solid("metal", ROD)),
            mesh(name + "Arm", [x + ax / 2, 5.9, z + az / 2], [0.08, 0.08, 0.9], [0.24, 0.25, 0.27], yaw=yaw,
                 shadows=False),
            mesh(name + "Head", [x + ax, 5.8, z + az], [0.35, 0.14, 0.6], [1.0, 0.92, 0.75], emission=0.8,
                 yaw=yaw, shadows=False),
            # Its light on the ground at night: a pool 13 m across, just above the lawns and the
            # car parks' lines so none of them hides it.
            mesh(name + "Pool", [x + ax, 0.19, z + az], [13.0, 0.01, 13.0], [1.0, 0.66, 0.3], material="lamplight",
                 emission=1.0, shadows=False)]


def bus_stop(name, x, z, yaw):
    bx, bz = rotate(0, -0.8, yaw)
    out = [mesh(name + "Roof", [x, 2.6, z], [3.6, 0.1, 1.8], [0.30, 0.32, 0.36], yaw=yaw, extra=solid("metal")),
           mesh(name + "Back", [x + bx, 1.35, z + bz], [3.4, 2.3, 0.06], [0.55, 0.66, 0.72], material="glass", yaw=yaw,
                extra=solid("glass")),
           mesh(name + "Sign", [x + bx * 1.9, 2.3, z + bz * 1.9], [0.12, 0.6, 0.6], [0.10, 0.35, 0.70], emission=0.3,
                extra=solid("metal"))]
    for i, s in enumerate((-1.7, 1.7)):
        px, pz = rotate(s, -0.8, yaw)
        out.append(mesh(f"{name}Post{i}", [x + px, 1.3, z + pz], [0.08, 1.3, 0.08], DARK_METAL, kind="rod",
                        shadows=False, extra=solid("metal", ROD)))
    return out + bench(name + "Bench", x + bx * 0.5, z + bz * 0.5, yaw)


def fill_block(rng, kind, bx, bz, keep, name):
    """The square of an open block of 40 x 40 m centred on (bx, bz)."""
    out = []
    half = 17.0
    if kind == "park":
        out.append(mesh(name + "Lawn", [bx, 0.13, bz], [36, 0.04, 36], [0.30, 0.46, 0.22], shadows=False))
        for i in range(14):
            x, z = bx + rng.uniform(-half, half), bz + rng.uniform(-half, half)
            if keep.clear(x, z, 2.0):
                out += tree(rng, f"{name}Tree{i}", x, z)
        for i in range(4):
            x, z = bx + rng.uniform(-12, 12), bz + rng.uniform(-12, 12)
            if keep.clear(x, z, 1.5):
                out += bench(f"{name}Bench{i}", x, z, rng.choice([0, 90, 180, 270]))
    elif kind == "plaza":
        if keep.clear(bx, bz, 3.5):
            out.append(mesh(name + "Basin", [bx, 0.35, bz], [7, 0.35, 7], [0.62, 0.60, 0.56], kind="cylinder",
                            extra=solid("concrete", ROD)))
            out.append(mesh(name + "Water", [bx, 0.66, bz], [6.2, 0.02, 6.2], [0.25, 0.42, 0.52], kind="cylinder",
                            material="glass", shadows=False))
            out.append(mesh(name + "Column", [bx, 1.6, bz], [0.7, 1.3, 0.7], [0.66, 0.64, 0.60], kind="cylinder",
                            extra=solid("concrete", ROD)))
        for i in range(8):
            a = i * math.pi / 4
            x, z = bx + math.cos(a) * 11, bz + math.sin(a) * 11
            if keep.clear(x, z, 1.5):
                out += bench(f"{name}Bench{i}", x, z, -math.degrees(a) + 90) if i % 2 else tree(rng, f"{name}Tree{i}", x, z)
    elif kind == "market":
        n = 0
        for gx in range(-2, 3):
            for gz in (-1, 1):
                x, z = bx + gx * 6.5, bz + gz * 6
                if not keep.clear(x, z, 2.5):
                    continue
                canopy = rng.choice(CANOPIES)
                out.append(mesh(f"{name}Stall{n}", [x, 0.5, z], [3.0, 1.0, 1.8], [0.50, 0.38, 0.26], extra=solid("wood")))
                out.append(mesh(f"{name}Goods{n}", [x, 1.08, z], [2.6, 0.16, 1.4], rng.choice(CANOPIES), shadows=False))
                out.append(mesh(f"{name}Canopy{n}", [x, 2.4, z], [3.4, 0.08, 2.4], canopy))
                for i, (px, pz) in enumerate(((-1.5, -1.0), (1.5, -1.0), (-1.5, 1.0), (1.5, 1.0))):
                    out.append(mesh(f"{name}Pole{n}_{i}", [x + px, 1.2, z + pz], [0.06, 1.2, 0.06], DARK_METAL,
                                    kind="rod", shadows=False))
                n += 1
    elif kind == "parking":
        out.append(mesh(name + "Lot", [bx, 0.125, bz], [36, 0.03, 36], [0.26, 0.26, 0.28], shadows=False))
        for row in (-10, -3, 3, 10):
            for i in range(-6, 7):
                x, z = bx + i * 2.6, bz + row
                out.append(mesh(f"{name}Bay{row}_{i}", [x - 1.3, 0.175, z], [0.12, 0.01, 5.0], LINE, shadows=False))
                if rng.random() < 0.55 and keep.clear(x, z, 2.5):
                    out += car(rng, f"{name}Car{row}_{i}", x, z, 0 if row < 0 else 180)
    elif kind == "yard":
        for i in range(5):
            x, z = bx + rng.uniform(-14, 14), bz + rng.uniform(-14, 14)
            if keep.clear(x, z, 3.0):
                w, d = rng.uniform(2, 3), rng.uniform(5, 6.1)
                out.append(mesh(f"{name}Container{i}", [x, 1.3, z], [w, 2.6, d], rng.choice(CANOPIES),
                                yaw=rng.choice([0, 90]), extra=solid("metal")))
        for i in range(6):
            x, z = bx + rng.uniform(-15, 15), bz + rng.uniform(-15, 15)
            if keep.clear(x, z, 1.0):
                out.append(mesh(f"{name}Crate{i}", [x, 0.5, z], [1, 1, 1], [0.55, 0.42, 0.26], yaw=rng.uniform(0, 90),
                                extra=solid("wood")))
    return out


def streets(layout, rng, keep):
    """Pavements and kerbs round every block, centre lines, crossings, lamps, stops, cars."""
    size, road, limit = layout["blockSize"], layout["roadWidth"], layout["gridLimit"]
    inner = size - road
    centres = [c + size / 2 for c in range(-limit, limit, size)]
    pavements, markings, furniture, cars = [], [], [], []
    for bx in centres:
        for bz in centres:
            # The block's pavement, its edge a kerb a shade lighter.
            # Tops a few centimetres apart: far off, the depth buffer cannot tell 1 cm.
            pavements.append(mesh(f"Kerb{bx:g}_{bz:g}", [bx, 0.025, bz], [inner, 0.05, inner], KERB, shadows=False))
            pavements.append(mesh(f"Pavement{bx:g}_{bz:g}", [bx, 0.05, bz], [inner - 0.5, 0.1, inner - 0.5], PAVING,
                                  material="paving", shadows=False))
    lines = [c for c in range(-limit, limit + 1, size)]
    for i, c in enumerate(lines):
        for a in centres:
            # A centre line along each stretch between crossings, both ways.
            markings.append(mesh(f"LineX{c}_{a:g}", [a, 0.07, c], [inner - 8, 0.01, 0.18], LINE, shadows=False))
            markings.append(mesh(f"LineZ{c}_{a:g}", [c, 0.07, a], [0.18, 0.01, inner - 8], LINE, shadows=False))
    for cx in lines:
        for cz in lines:
            if abs(cx) > 100 or abs(cz) > 100:
                continue
            # Zebra crossings on two sides of each crossing in the middle of the city.
            for s in range(-3, 4):
                markings.append(mesh(f"ZebraX{cx}_{cz}_{s}", [cx + s * 1.0, 0.07, cz - road / 2 - 2.0],
                                     [0.5, 0.01, 3.0], LINE, shadows=False))
                markings.append(mesh(f"ZebraZ{cx}_{cz}_{s}", [cx - road / 2 - 2.0, 0.07, cz + s * 1.0],
                                     [3.0, 0.01, 0.5], LINE, shadows=False))
    # Lamps along the pavements of the inner streets, facing the road.
    n = 0
    for c in lines:
        if abs(c) > 100:
            continue
        for a in range(-138, 150, 25):
            x, z = a, c + road / 2 + 0.8
            if keep.clear(x, z, 0.5):
                furniture += lamp(f"LampX{n}", x, z, 180)
            x, z = c - road / 2 - 0.8, a
            if keep.clear(x, z, 0.5):
                furniture += lamp(f"LampZ{n}", x, z, 90)
            n += 1
    # The old lamp posts of the layout stay, now with arms and heads.
    for i, (x, z) in enumerate(layout["lamps"]):
        furniture += lamp(f"Lamp{i:02d}", x, z, 0)
    # Bus stops on the main avenues.
    for i, (x, z, yaw) in enumerate(((-130, -106.5, 0), (30, -106.5, 0), (106.5, 60, 90), (-106.5, -40, -90),
                                     (60, 106.5, 180), (-60, 6.5, 180))):
        if keep.clear(x, z, 2.0):
            furniture += bus_stop(f"BusStop{i}", x, z, yaw)
    # Trees along the kerbs of the avenues at +-100.
    for i, a in enumerate(range(-190, 200, 14)):
        if abs(a % size) < 9 or abs(a % size - size) < 9:
            continue
        for j, (x, z) in enumerate(((a, 107.5), (a, -107.5), (107.5, a), (-107.5, a))):
            if keep.clear(x, z, 2.0):
                furniture += tree(rng, f"AvenueTree{i}_{j}", x, z)
    # Cars parked along the kerbs of the inner streets, where nobody walks.
    for c in lines:
        if abs(c) > 150:
            continue
        for a in range(-limit + 10, limit, 9):
            if abs(a % size) < 9 or abs(a % size - size) < 9 or rng.random() > 0.16:
                continue
            x, z = a, c + road / 2 - 1.2
            if keep.clear(x, z, 3.0):
                cars += car(rng, f"ParkedX{c}_{a}", x, z, 90)
            x, z = c - road / 2 + 1.2, a
            if keep.clear(x, z, 3.0):
                cars += car(rng, f"ParkedZ{c}_{a}", x, z, 0)
    return pavements, markings, furniture, cars


def traffic(rng, layout):
    """Cars driving round the outer ring road, each on its own loop of corner points."""
    out, points = [], []
    ring = 200
    lanes = (ring - 2.5, ring + 2.5)
    for li, r in enumerate(lanes):
        corners = [(-r, -r), (r, -r), (r, r), (-r, r)]
        if li:
            corners.reverse()
        names = []
        for ci, (x, z) in enumerate(corners):
            nm = f"TrafficLane{li}Corner{ci}"
            points.append({"name": nm, "position": [x, 0, z]})
            names.append(f"/City/Traffic/Points/{nm}")
        for k in range(5):
            side = k % 4
            (ax, az), (bx, bz) = corners[side], corners[(side + 1) % 4]
            t = rng.uniform(0.15, 0.85)
            x, z = ax + (bx - ax) * t, az + (bz - az) * t
            yaw = math.degrees(math.atan2(bx - ax, bz - az))
            order = names[(side + 1) % 4:] + names[:(side + 1) % 4]
            out.append(moving_car(rng, f"Traffic{li}_{k}", x, z, yaw,
                                  {"waypoints": order, "speed": round(rng.uniform(7, 11), 2), "loop": True,
                                   "faceMovement": True}))
    return [group("Cars", out), group("Points", points)]


def skyline(rng):
    """Towers far beyond the city, in the haze: the horizon is never empty."""
    out = []
    for i in range(150):
        a = rng.uniform(0, 2 * math.pi)
        d = rng.uniform(360, 700)
        h = rng.uniform(25, 110) * (1.4 if rng.random() < 0.15 else 1.0)
        w = rng.uniform(18, 45)
        g = rng.uniform(0.5, 0.68)
        out.append(mesh(f"Far{i}", [math.cos(a) * d, h / 2, math.sin(a) * d], [w, h, rng.uniform(18, 45)],
                        [g * 0.92, g * 0.96, g], yaw=math.degrees(a), shadows=False))
    return out


def build(layout):
    rng = random.Random(layout["seed"])
    pts, routes = mission_places()
    keep = Keepout(pts, 3.0)
    for r in routes:
        keep.add_route(r)
    raised = raised_vantages(layout)
    for t in raised:  # nothing pokes out of the new blocks
        x, _, z = t["position"]
        half = t["scale"][0] / 2
        keep.points += [(x + i, z + j) for i in (-half, 0, half) for j in (-half, 0, half)]
    g, dist = layout["ground"], layout["district"]
    city = [mesh("Ground", g["position"], g["scale"], g["color"], shadows=False, extra=[
        {"type": "BoxCollider", "fields": {"navObstacle": False}}]),
        # The walkable district stays for its collider; roads and pavements cover all of it,
        # so it is not drawn (a clear colour).
        mesh("District", dist["position"], dist["scale"], dist["color"], shadows=False, extra=[
            {"type": "BoxCollider", "fields": {"walkable": True}}])]
    city.append(group("Roads", [mesh(r["name"], r["position"], r["scale"], ASPHALT, shadows=False)
                                for r in layout["roads"]]))
    pavements, markings, furniture, cars = streets(layout, rng, keep)
    city += [group("Pavements", pavements), group("Markings", markings)]

    buildings, roofs = [], []
    for b in layout["buildings"]:
        x, y, z = b["position"]
        sx, sy, sz = b["scale"]
        d = district_of(layout, x, z)
        wall = rng.choice(d["walls"])
        wall = shade(wall, rng.uniform(0.92, 1.06))
        o = mesh(b["name"], b["position"], b["scale"], wall, material=d["material"],
                 extra=[{"type": "BoxCollider", "fields": {"navObstacle": False}}])
        buildings.append(o)
        roofs += rooftop(rng, b["name"], x, y + sy / 2, z, sx, sz, 0, wall, False)
    towers = []
    for t in layout["towers"] + raised:
        x, y, z = t["position"]
        sx, sy, sz = t["scale"]
        yaw = t.get("yaw", 0)
        d = district_of(layout, x, z)
        wall = rng.choice(d["walls"])
        o = mesh(t["name"], t["position"], t["scale"], wall, material="residential", yaw=yaw,
                 extra=[{"type": "BoxCollider", "fields": {"navObstacle": False}}])
        towers.append(o)
        # Vantage roofs: a parapet in the sniper's foreground, nothing else in the way.
        roofs += rooftop(rng, t["name"], x, y + sy / 2, z, sx, sz, yaw, wall, True)
    city += [group("Buildings", buildings), group("Towers", towers), group("Roofs", roofs)]

    squares = []
    for key, kind in layout["blocks"].items():
        if key == "comment":
            continue
        bx, bz = (float(v) for v in key.split(","))
        squares += fill_block(rng, kind, bx, bz, keep, f"Square{bx:g}_{bz:g}")
    city += [group("Squares", squares), group("Furniture", furniture), group("Parked", cars),
             group("Traffic", traffic(rng, layout)), group("Skyline", skyline(rng))]
    mark_stationary(city)
    scene = {"objects": [group("City", city),
                         {"name": "Sun", "rotation": [40, 160, 0], "components": [{"type": "Light"}]}]}
    return scene


def mark_stationary(objects):
    """Everything but what drives (an object with a PathMover and its parts) never moves:
    the renderer may merge it by block, and the physics places its colliders once."""
    for o in objects:
        if any(c["type"] == "PathMover" for c in o.get("components", [])):
            continue
        for c in o.get("components", []):
            if c["type"] in ("MeshRenderer", "BoxCollider"):
                c.setdefault("fields", {})["stationary"] = True
        mark_stationary(o.get("children", []))


def raised_vantages(layout):
    """Blocks of flats under the vantage points the layout raises, and the points' new height."""
    points_file = os.path.join(DATA, "scenes", "main", "points.json")
    points = json.load(open(points_file))
    by_name = {o["name"]: o for o in points["objects"][0]["children"]}
    towers = []
    for r in layout["raised"]:
        if r.get("comment"):
            continue
        p = by_name[r["point"]]
        x, _, z = p["position"]
        yaw = p.get("rotation", [0, 0, 0])[1]
        h, w = r["height"], r["size"]
        # The spot is a metre and a half in from the front edge, facing out over it.
        bx, bz = rotate(0, -(w / 2 - 1.5), yaw)
        towers.append({"name": r["name"], "position": [round(x + bx, 3), h / 2, round(z + bz, 3)],
                       "scale": [w, h, w], "yaw": yaw})
        p["position"] = [x, h, z]
    json.dump(points, open(points_file, "w"), indent=1)
    return towers


def write_skies(layout):
    """A sun per mission that is not played by day, inside its zone group."""
    zones_file = os.path.join(DATA, "scenes", "main", "zones.json")
    zones = json.load(open(zones_file))
    times = {k: v for k, v in layout["times"].items() if k != "comment"}
    for grp in zones["objects"][0]["children"]:
        name = grp["name"]
        include = f"scenes/main/zones/{name.lower()}_sky.json"
        grp["children"] = [c for c in grp["children"] if c.get("include") != include]
        path = os.path.join(DATA, include)
        if name in times:
            t = TIMES[times[name]]
            fields = {k: v for k, v in t.items() if k != "rotation"}
            json.dump({"objects": [{"name": f"{name}Sun", "rotation": t["rotation"],
                                    "components": [{"type": "Light", "fields": fields}]}]},
                      open(path, "w"), indent=1)
            grp["children"].append({"include": include})
        elif os.path.exists(path):
            os.remove(path)
    json.dump(zones, open(zones_file, "w"), indent=1)


def count(o):
    return (1 if "components" in o else 0) + sum(count(c) for c in o.get("children", []))


# Sight lines a mission's idea needs that the square generator knows nothing of: trees within
# 3 m of these (x, z) segments are left out after the city is built, so no random choice moves.
# Mission 6: the last 30 m to the cafe tables, where the line runs at crown height.
SIGHT_LINES = [((-31.0, -22.3), (-1.66, -21.36))]


def clear_sight_lines(objects):
    def near(x, z):
        for (ax, az), (bx, bz) in SIGHT_LINES:
            dx, dz = bx - ax, bz - az
            t = max(0.0, min(1.0, ((x - ax) * dx + (z - az) * dz) / (dx * dx + dz * dz)))
            if math.dist((x, z), (ax + dx * t, az + dz * t)) < 3.0:
                return True
        return False
    kept = []
    for o in objects:
        p = o.get("position")
        if "Tree" in o.get("name", "") and p and near(p[0], p[2]):
            continue
        if "children" in o:
            o["children"] = clear_sight_lines(o["children"])
        kept.append(o)
    return kept


def main():
    layout = json.load(open(os.path.join(HERE, "layout.json")))
    scene = build(layout)
    scene["objects"] = clear_sight_lines(scene["objects"])
    out = os.path.join(DATA, "scenes", "main", "city.json")
    with open(out, "w") as f:
        json.dump(scene, f, separators=(",", ":"))
        f.write("\n")
    write_skies(layout)
    print(f"{out}: {sum(count(o) for o in scene['objects'])} objects")


if __name__ == "__main__":
    main()
