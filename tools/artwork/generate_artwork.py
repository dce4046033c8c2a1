#!/usr/bin/python3
"""Draws MIRVEL's editor artwork.

Writes the four window backgrounds, the glow mask, the knob indicator, the
open preset list and the eight EQ node spheres as 8-bit RGBA PNGs. All
shapes come from signed distance fields evaluated per pixel, so edges are
anti-aliased analytically and soft shadows are Gaussian profiles of the same
distances; nothing is random, and the same numpy / Pillow / FreeType give
byte-identical files on every run.

Geometry is written in 1x window pixels (the editor is 694 x 606); the
backgrounds are rendered at 2x because the editor draws them at half size.
"""

import argparse
import math
import struct
import sys
import zlib
from pathlib import Path

import numpy as np
from PIL import Image, ImageDraw, ImageFont

REPO_ROOT = Path(__file__).resolve().parents[2]
DEFAULT_OUT = REPO_ROOT / "resources" / "images"

# ---------------------------------------------------------------------------
# Palette

PANEL = (240, 235, 229)
INK = (105, 104, 101)
WHITE = (255, 255, 255)
SHADOW = (158, 144, 128)          # warm dark used for drop shadows
WELL_TOP = (137, 130, 122)
WELL_BOTTOM = (157, 150, 141)
WELL_SHADOW = (52, 44, 36)
ACCENT = (168, 122, 78)           # bronze, shared with the band nodes

# ---------------------------------------------------------------------------
# Window geometry (1x pixels)

WINDOW_W, WINDOW_H = 694, 606
ART_W, ART_H = 1388, 1213
ART_SCALE = 2.0
# The editor fits the 1213 px tall artwork into 606 px by centring it, so the
# image hangs 0.25 px over the top edge; shifting by half an art pixel keeps
# every shape exactly where the window expects it.
ART_OFFSET = (0.0, 0.5)

PANEL_RECT = (42.0, 34.0, 651.0, 573.0)
PANEL_RADIUS = 30.0
MASK_W, MASK_H = 609, 539

KNOB_CENTRES = ((200.0, 223.0), (296.0, 223.0), (392.0, 223.0), (488.0, 223.0))
KNOB_RADIUS = 32.0
KNOB_DISH_RADIUS = 28.0
KNOB_CAPTION_Y = 268.0
KNOB_DOT_RADIUS = 40.0
KNOB_SWEEP = (-138.0, 122.0)      # indicator direction at 0 and 1, degrees clockwise from up

WELL_RECT = (108.0, 288.0, 593.0, 505.0)
WELL_RADIUS = 12.0
PLOT_X, PLOT_Y, PLOT_W, PLOT_H = 118.0, 298.0, 465.0, 197.0
GRID_FREQS = (20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000)
DECADES = (100, 1000, 10000)
DB_LABEL_RIGHT = 103.5
FREQ_LABEL_Y = 518.0

LOGO_AREA = (330.0, 30.0, 33.0, 85.0)
TITLE_Y = 112.0
TAGLINE_Y = 127.0

# The preset menu's click area is (604, 7)-(691, 95); the button sits in its
# lower-left part so it stays on the main panel, clear of the rounded corner.
CARET_CENTRE = (621.0, 58.0)
CARET_RADIUS = 14.0
CARET_CAPTION_Y = 84.0

FOOTER_Y = 553.0
VERSION_TEXT = "v1.9.0"
MAKER_TEXT = "QUARNE"

# ---------------------------------------------------------------------------
# Preset list picture: drawn in display pixels (181 x 201, how the editor
# shows it) and resampled to the stored 242 x 310, so the editor's
# non-uniform stretch gives round corners and undistorted text back.

LIST_W, LIST_H = 242, 310
LIST_DISPLAY_W, LIST_DISPLAY_H = 181.0, 201.0
LIST_PANEL = (22.5, 6.5, 148.5, 162.5)
LIST_PANEL_RADIUS = 12.5
LIST_ROW_X = (27.25, 143.75)
LIST_ROW_TOPS = (11.0, 41.5, 70.0, 98.5, 128.0)
LIST_ROW_H = 28.5
PRESET_NAMES = ("high", "mid-high", "mid-low", "low", "telephone")

# ---------------------------------------------------------------------------
# Node spheres

NODE_W, NODE_H = 71, 64
NODE_CENTRE = (33.0, 29.0)
NODE_RADIUS = 23.0
NODE_LOOKS = {
    "node_cut_off.png": dict(base=(86, 84, 82), specular=0.75, bounce=(150, 150, 155)),
    "node_active.png": dict(base=(232, 227, 220), specular=1.0, bounce=(214, 222, 236), pearl=True),
    "node_band1.png": dict(base=(118, 74, 40), specular=0.95, bounce=(190, 140, 100)),
    "node_band2.png": dict(base=(144, 96, 54), specular=0.95, bounce=(205, 160, 115)),
    "node_band3.png": dict(base=(168, 120, 72), specular=0.95, bounce=(220, 180, 130)),
    "node_band4.png": dict(base=(190, 146, 96), specular=0.95, bounce=(230, 198, 150)),
    "node_band5.png": dict(base=(208, 174, 128), specular=0.95, bounce=(238, 214, 176)),
    "node_band6.png": dict(base=(224, 202, 164), specular=0.95, bounce=(245, 230, 200)),
}

# ---------------------------------------------------------------------------
# Knob indicator

TICK_SIZE = 111
TICK_ANGLE = 139.0                # counter-clockwise from straight up
TICK_RANGE = (16.0, 35.0)
TICK_EDGE = (78, 76, 73)
TICK_CORE = (170, 167, 163)
TICK_PNG_BYTES = 601              # size of the embedded indicator resource

# ---------------------------------------------------------------------------
# Fonts

FONT_DIRS = (Path("/usr/share/fonts/opentype/inter"), Path("/usr/share/fonts/truetype/dejavu"))
FONT_FILES = {
    "regular": ("Inter-Regular.otf", "DejaVuSans.ttf"),
    "medium": ("Inter-Medium.otf", "DejaVuSans.ttf"),
    "semibold": ("Inter-SemiBold.otf", "DejaVuSans-Bold.ttf"),
}


def font_path(weight):
    inter, dejavu = FONT_FILES[weight]
    candidate = FONT_DIRS[0] / inter
    if candidate.exists():
        return candidate
    print(f"warning: {candidate} missing (install fonts-inter); using DejaVu Sans", file=sys.stderr)
    return FONT_DIRS[1] / dejavu


# ---------------------------------------------------------------------------
# Distance fields (negative inside, in the canvas's geometry units)

def sdf_round_rect(X, Y, rect, radius):
    x0, y0, x1, y1 = rect
    cx, cy = (x0 + x1) * 0.5, (y0 + y1) * 0.5
    qx = np.abs(X - cx) - ((x1 - x0) * 0.5 - radius)
    qy = np.abs(Y - cy) - ((y1 - y0) * 0.5 - radius)
    outside = np.hypot(np.maximum(qx, 0.0), np.maximum(qy, 0.0))
    inside = np.minimum(np.maximum(qx, qy), 0.0)
    return outside + inside - radius


def sdf_circle(X, Y, centre, radius):
    return np.hypot(X - centre[0], Y - centre[1]) - radius


def sdf_segment(X, Y, a, b, half_width):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = np.clip(((X - ax) * dx + (Y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0)
    return np.hypot(X - (ax + t * dx), Y - (ay + t * dy)) - half_width


def sdf_polyline(X, Y, points, half_width):
    d = None
    for a, b in zip(points[:-1], points[1:]):
        s = sdf_segment(X, Y, a, b, half_width)
        d = s if d is None else np.minimum(d, s)
    return d


def gaussian_tail(x):
    """P(N(0,1) > x): the profile of a Gaussian-blurred straight edge."""
    z = np.abs(x) / math.sqrt(2.0)
    t = 1.0 / (1.0 + 0.3275911 * z)
    poly = t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429))))
    half_erfc = 0.5 * poly * np.exp(-z * z)
    return np.where(x >= 0.0, half_erfc, 1.0 - half_erfc)


# ---------------------------------------------------------------------------
# Canvas

class Canvas:
    """Premultiplied float RGBA surface addressed in geometry units.

    A pixel (i, j) samples the geometry point ((i + 0.5 - ox) / scale,
    (j + 0.5 - oy) / scale)."""

    def __init__(self, width, height, scale=1.0, offset=(0.0, 0.0)):
        self.width, self.height = width, height
        self.scale = scale
        self.offset = offset
        self.rgba = np.zeros((height, width, 4), np.float32)
        js, is_ = np.mgrid[0:height, 0:width].astype(np.float32)
        self.X = (is_ + 0.5 - offset[0]) / scale
        self.Y = (js + 0.5 - offset[1]) / scale

    def copy(self):
        other = Canvas.__new__(Canvas)
        other.__dict__.update(self.__dict__)
        other.rgba = self.rgba.copy()
        return other

    def region(self, x0, y0, x1, y1):
        """A canvas sharing this one's pixels inside the geometry box (x0, y0)-(x1, y1).

        Drawing on it only touches that box, which keeps small elements cheap."""
        i0, j0 = (int(math.floor(v)) for v in self.to_pixels(x0, y0))
        i1, j1 = (int(math.ceil(v)) for v in self.to_pixels(x1, y1))
        i0, j0 = max(i0, 0), max(j0, 0)
        i1, j1 = min(i1, self.width), min(j1, self.height)
        view = Canvas.__new__(Canvas)
        view.width, view.height = i1 - i0, j1 - j0
        view.scale = self.scale
        view.offset = (self.offset[0] - i0, self.offset[1] - j0)
        view.rgba = self.rgba[j0:j1, i0:i1]
        view.X = self.X[j0:j1, i0:i1]
        view.Y = self.Y[j0:j1, i0:i1]
        return view

    def to_pixels(self, x, y):
        return x * self.scale + self.offset[0], y * self.scale + self.offset[1]

    def cover(self, d):
        """Anti-aliased coverage of the shape with distance field d."""
        return np.clip(0.5 - d * self.scale, 0.0, 1.0)

    @staticmethod
    def soft(d, sigma):
        """Coverage of the shape blurred by a Gaussian of sigma (geometry units)."""
        return gaussian_tail(d / sigma)

    def paint(self, alpha, colour):
        """Composites colour (RGB tuple or HxWx3 array, 0..255) with alpha over the canvas."""
        a = np.clip(alpha, 0.0, 1.0).astype(np.float32)
        c = np.asarray(colour, np.float32) / 255.0
        src = c * a[..., None] if c.ndim == 3 else a[..., None] * c
        keep = 1.0 - a
        self.rgba[..., :3] = src + self.rgba[..., :3] * keep[..., None]
        self.rgba[..., 3] = a + self.rgba[..., 3] * keep

    def fill(self, colour):
        self.paint(np.ones((self.height, self.width), np.float32), colour)

    def pixels(self):
        """8-bit straight RGBA; fully transparent pixels become zero."""
        return premultiplied_to_rgba8(self.rgba)


def premultiplied_to_rgba8(rgba):
    alpha = rgba[..., 3]
    safe = np.where(alpha > 1e-6, alpha, 1.0)
    rgb = rgba[..., :3] / safe[..., None]
    out = np.empty(rgba.shape, np.uint8)
    out[..., :3] = np.clip(np.rint(rgb * 255.0), 0, 255)
    out[..., 3] = np.clip(np.rint(alpha * 255.0), 0, 255)
    out[out[..., 3] == 0] = 0
    return out


def downsample(rgba, factor):
    h, w, c = rgba.shape
    return rgba.reshape(h // factor, factor, w // factor, factor, c).mean(axis=(1, 3))


def linear_gradient(cv, p0, p1, c0, c1):
    """RGB array running from c0 at point p0 to c1 at p1 (clamped beyond)."""
    dx, dy = p1[0] - p0[0], p1[1] - p0[1]
    t = ((cv.X - p0[0]) * dx + (cv.Y - p0[1]) * dy) / (dx * dx + dy * dy)
    t = np.clip(t, 0.0, 1.0)[..., None]
    return np.asarray(c0, np.float32) * (1.0 - t) + np.asarray(c1, np.float32) * t


# ---------------------------------------------------------------------------
# Neomorphic primitives

def draw_raised(cv, shape, depth, blur, face, light_alpha=0.9, dark_alpha=0.5, dark=SHADOW):
    """A shape lifted off the panel: light shadow up-left, dark shadow down-right."""
    cv.paint(cv.soft(shape(cv.X - depth, cv.Y - depth), blur) * dark_alpha, dark)
    cv.paint(cv.soft(shape(cv.X + depth, cv.Y + depth), blur) * light_alpha, WHITE)
    cv.paint(cv.cover(shape(cv.X, cv.Y)), face)


def draw_inset(cv, shape, depth, blur, face, dark_alpha, light_alpha, dark=WELL_SHADOW):
    """A shape pressed into the panel: shade inside along its top-left edge, light along the bottom-right."""
    inside = cv.cover(shape(cv.X, cv.Y))
    cv.paint(inside, face)
    shade = 1.0 - cv.soft(shape(cv.X - depth, cv.Y - depth), blur)
    cv.paint(inside * shade * dark_alpha, dark)
    light = 1.0 - cv.soft(shape(cv.X + depth, cv.Y + depth), blur)
    cv.paint(inside * light * light_alpha, WHITE)


# ---------------------------------------------------------------------------
# Text

class TextStyle:
    def __init__(self, weight, size, tracking=0.0, upper=False):
        self.weight = weight
        self.size = size            # em size in geometry units
        self.tracking = tracking    # extra advance per letter, in em
        self.upper = upper


def text_alpha(cv, text, style, x, y, align="centre"):
    """Coverage mask of text whose cap height is centred on y.

    align: "centre", "left" or "right" relative to x."""
    if style.upper:
        text = text.upper()
    px_size = max(1, int(round(style.size * cv.scale)))
    font = ImageFont.truetype(str(font_path(style.weight)), px_size)
    cap = -font.getbbox("H", anchor="ls")[1]
    extra = style.tracking * px_size
    if extra == 0.0:
        pieces = [(text, 0.0)]
        width = font.getlength(text)
    else:
        pieces, pen = [], 0.0
        for ch in text:
            pieces.append((ch, pen))
            pen += font.getlength(ch) + extra
        width = pen - extra
    ox, oy = cv.to_pixels(x, y)
    if align == "centre":
        left = ox - width * 0.5
    elif align == "right":
        left = ox - width
    else:
        left = ox
    baseline = oy + cap * 0.5
    mask = Image.new("L", (cv.width, cv.height), 0)
    draw = ImageDraw.Draw(mask)
    for piece, dx in pieces:
        draw.text((left + dx, baseline), piece, font=font, fill=255, anchor="ls")
    return np.asarray(mask, np.float32) / 255.0


def draw_text(cv, text, style, x, y, align="centre", colour=INK, alpha=1.0, emboss=0.55):
    """Ink text with a faint letterpress highlight half a window pixel below."""
    mask = text_alpha(cv, text, style, x, y, align)
    if emboss > 0.0:
        shift = max(1, int(round(cv.scale * 0.5)))
        lit = np.zeros_like(mask)
        lit[shift:, :] = mask[:-shift, :]
        cv.paint(lit * emboss, WHITE)
    cv.paint(mask * alpha, colour)


CAPTION = TextStyle("medium", 9.5, tracking=0.14, upper=True)
SCALE_LABEL = TextStyle("medium", 8.5)
TITLE = TextStyle("semibold", 15.0, tracking=0.42)
TAGLINE = TextStyle("medium", 6.5, tracking=0.32, upper=True)
VERSION = TextStyle("medium", 7.5, tracking=0.06)
SMALL = TextStyle("medium", 7.5, tracking=0.18)
BUTTON_CAPTION = TextStyle("medium", 8.5, tracking=0.04)
LIST_ITEM = TextStyle("medium", 12.5, tracking=0.01)


# ---------------------------------------------------------------------------
# Background parts

def draw_main_panel(cv):
    shape = lambda X, Y: sdf_round_rect(X, Y, PANEL_RECT, PANEL_RADIUS)
    x0, y0, x1, y1 = PANEL_RECT
    face = linear_gradient(cv, (x0, y0), (x1, y1), (243, 239, 234), (237, 232, 225))
    draw_raised(cv, shape, depth=7.0, blur=11.0, face=face, light_alpha=0.95, dark_alpha=0.42)
    # crisp rim: light catches the top-left edge, the bottom-right edge turns away
    d = shape(cv.X, cv.Y)
    rim = np.clip(1.0 - np.abs(d + 0.75) / 0.75, 0.0, 1.0)
    diag = np.clip(((cv.X - x0) / (x1 - x0) + (cv.Y - y0) / (y1 - y0)) * 0.5, 0.0, 1.0)
    cv.paint(rim * (1.0 - diag) * 0.8, WHITE)
    cv.paint(rim * diag * 0.10, SHADOW)


def knob_direction(degrees_clockwise_from_up):
    a = math.radians(degrees_clockwise_from_up)
    return math.sin(a), -math.cos(a)


def draw_knob(cv, centre):
    cx, cy = centre
    span = KNOB_DOT_RADIUS + 12.0
    cv = cv.region(cx - span, cy - span, cx + span, cy + span)
    r = KNOB_RADIUS
    body = lambda X, Y: sdf_circle(X, Y, centre, r)
    face = linear_gradient(cv, (cx - r * 0.7, cy - r * 0.7), (cx + r * 0.7, cy + r * 0.7),
                           (250, 248, 245), (222, 215, 206))
    draw_raised(cv, body, depth=5.5, blur=7.0, face=face, light_alpha=1.0, dark_alpha=0.62)
    # contact shadow right at the foot of the body
    d = body(cv.X, cv.Y)
    foot = cv.soft(body(cv.X - 1.0, cv.Y - 1.2), 1.3) * (d > -0.5)
    cv.paint(foot * 0.28, SHADOW)

    # shallow dish on top of the body, lit from the opposite side
    rd = KNOB_DISH_RADIUS
    dish = lambda X, Y: sdf_circle(X, Y, centre, rd)
    dish_face = linear_gradient(cv, (cx - rd * 0.8, cy - rd * 0.8), (cx + rd * 0.8, cy + rd * 0.8),
                                (229, 223, 215), (247, 244, 240))
    inside = cv.cover(dish(cv.X, cv.Y))
    cv.paint(inside, dish_face)
    shade = 1.0 - cv.soft(dish(cv.X - 1.2, cv.Y - 1.2), 1.5)
    cv.paint(inside * shade * 0.30, SHADOW)
    light = 1.0 - cv.soft(dish(cv.X + 1.0, cv.Y + 1.0), 1.2)
    cv.paint(inside * light * 0.85, WHITE)

    # range dots: where the indicator points at 0, 0.1, ... 1
    for k in range(11):
        ux, uy = knob_direction(KNOB_SWEEP[0] + (KNOB_SWEEP[1] - KNOB_SWEEP[0]) * k / 10.0)
        end = k in (0, 10)
        dot = (cx + ux * KNOB_DOT_RADIUS, cy + uy * KNOB_DOT_RADIUS)
        cv.paint(cv.cover(sdf_circle(cv.X, cv.Y, dot, 1.3 if end else 0.95)) * (0.6 if end else 0.36), INK)


def draw_knob_captions(cv, slope):
    names = ("Gain", "Freq", "Slope" if slope else "Q", "Tone")
    for (cx, _), name in zip(KNOB_CENTRES, names):
        view = cv.region(cx - 45.0, KNOB_CAPTION_Y - 10.0, cx + 45.0, KNOB_CAPTION_Y + 10.0)
        draw_text(view, name, CAPTION, cx, KNOB_CAPTION_Y, alpha=0.92)


def draw_well(cv):
    x0, y0, x1, y1 = WELL_RECT
    cv = cv.region(x0 - 8.0, y0 - 8.0, x1 + 8.0, y1 + 8.0)
    shape = lambda X, Y: sdf_round_rect(X, Y, WELL_RECT, WELL_RADIUS)
    face = linear_gradient(cv, (x0, y0), (x0, y1), WELL_TOP, WELL_BOTTOM)
    # a light lip just outside the bottom-right edge and a faint shade outside the top-left
    d = shape(cv.X, cv.Y)
    outside = d > -0.5
    cv.paint(cv.soft(shape(cv.X + 1.5, cv.Y + 1.5), 1.5) * outside * 0.9, WHITE)
    cv.paint(cv.soft(shape(cv.X - 1.0, cv.Y - 1.0), 1.5) * outside * 0.18, SHADOW)
    draw_inset(cv, shape, depth=3.0, blur=3.5, face=face, dark_alpha=0.55, light_alpha=0.16)
    # soft vignette keeps the middle of the display a touch brighter
    cxw, cyw = (x0 + x1) * 0.5, (y0 + y1) * 0.5
    vx = (cv.X - cxw) / ((x1 - x0) * 0.5)
    vy = (cv.Y - cyw) / ((y1 - y0) * 0.5)
    glow = np.clip(1.0 - (vx * vx + vy * vy) * 0.7, 0.0, 1.0)
    cv.paint(cv.cover(d) * glow * 0.06, (255, 246, 236))


def db_to_y(db, db_range):
    return PLOT_Y + PLOT_H * (1.0 - (db + db_range) / (2.0 * db_range))


def freq_to_x(freq):
    return PLOT_X + PLOT_W * math.log(freq / 20.0) / math.log(1000.0)


def snap(v):
    """Centre of the window pixel holding v, so 1 px grid lines stay crisp."""
    return math.floor(v) + 0.5


def db_steps(db_range):
    step = db_range / 3.0
    return [int(round(step * k)) for k in range(3, -4, -1)]


def draw_grid(cv, db_range):
    x0, x1 = PLOT_X, PLOT_X + PLOT_W
    y0, y1 = PLOT_Y, PLOT_Y + PLOT_H
    for db in db_steps(db_range):
        if db == 0:
            continue  # the editor draws the 0 dB line itself
        y = snap(db_to_y(db, db_range))
        view = cv.region(x0 - 1.0, y - 2.0, x1 + 1.0, y + 2.0)
        line = view.cover(sdf_round_rect(view.X, view.Y, (x0, y - 0.5, x1, y + 0.5), 0.0))
        view.paint(line * (0.055 if abs(db) == db_range else 0.10), WHITE)
    for f in GRID_FREQS:
        x = snap(freq_to_x(f))
        view = cv.region(x - 2.0, y0 - 1.0, x + 2.0, y1 + 1.0)
        line = view.cover(sdf_round_rect(view.X, view.Y, (x - 0.5, y0, x + 0.5, y1), 0.0))
        strength = 0.055 if f in (GRID_FREQS[0], GRID_FREQS[-1]) else 0.13 if f in DECADES else 0.075
        view.paint(line * strength, WHITE)


def db_label(db):
    if db > 0:
        return f"+{db}"
    if db < 0:
        return f"\u2212{-db}"
    return "0"


def draw_db_labels(cv, db_range):
    view = cv.region(60.0, PLOT_Y - 12.0, WELL_RECT[0], PLOT_Y + PLOT_H + 12.0)
    for db in db_steps(db_range):
        draw_text(view, db_label(db), SCALE_LABEL, DB_LABEL_RIGHT, db_to_y(db, db_range), align="right", alpha=0.85)


def freq_label(f):
    return f"{f // 1000}k" if f >= 1000 else str(f)


def draw_freq_labels(cv):
    view = cv.region(WELL_RECT[0] - 10.0, FREQ_LABEL_Y - 10.0, WELL_RECT[2] + 10.0, FREQ_LABEL_Y + 10.0)
    for f in GRID_FREQS:
        draw_text(view, freq_label(f), SCALE_LABEL, freq_to_x(f), FREQ_LABEL_Y, alpha=0.85)


def engrave(cv, shape, alpha, colour=INK, light=0.9):
    """Ink cut into a light surface: a highlight on the lower-right lip, then the ink."""
    cv.paint(cv.cover(shape(cv.X - 0.5, cv.Y - 0.5)) * light, WHITE)
    cv.paint(cv.cover(shape(cv.X, cv.Y)) * alpha, colour)


def draw_logo(cv):
    ax, ay, aw, ah = LOGO_AREA
    cx = ax + aw * 0.5
    cv = cv.region(ax - 15.0, ay - 4.0, ax + aw + 15.0, ay + ah)
    top, bottom, half_w = 43.0, 99.0, 12.5
    capsule = lambda X, Y: sdf_round_rect(X, Y, (cx - half_w, top, cx + half_w, bottom), half_w)
    face = linear_gradient(cv, (cx - half_w, top), (cx + half_w, bottom), (250, 248, 245), (226, 220, 212))
    draw_raised(cv, capsule, depth=3.2, blur=4.5, face=face, light_alpha=1.0, dark_alpha=0.55)

    # the mark: an "M" drawn as one waveform stroke over its own faded reflection,
    # split by a short bronze mirror line
    axis = (top + bottom) * 0.5
    w, h, gap = 6.0, 7.5, 3.2
    def wave(sign):
        base = axis - sign * gap
        tip = base - sign * 2.0 * h
        mid = base - sign * h * 0.75
        return [(cx - w, base), (cx - w, tip), (cx, mid), (cx + w, tip), (cx + w, base)]
    upper = wave(1.0)
    lower = wave(-1.0)
    engrave(cv, lambda X, Y: sdf_polyline(X, Y, upper, 1.3), 0.88)
    engrave(cv, lambda X, Y: sdf_polyline(X, Y, lower, 1.3), 0.30, light=0.5)
    mirror = lambda X, Y: sdf_segment(X, Y, (cx - w - 0.5, axis), (cx + w + 0.5, axis), 0.7)
    engrave(cv, mirror, 0.95, colour=ACCENT, light=0.7)


def draw_title(cv):
    cx = LOGO_AREA[0] + LOGO_AREA[2] * 0.5
    view = cv.region(cx - 90.0, TITLE_Y - 14.0, cx + 90.0, TAGLINE_Y + 8.0)
    draw_text(view, "MIRVEL", TITLE, cx, TITLE_Y, alpha=0.95, emboss=0.8)
    draw_text(view, "Six-band equaliser", TAGLINE, cx, TAGLINE_Y, alpha=0.72, emboss=0.5)


def draw_caret_button(cv):
    cx, cy = CARET_CENTRE
    r = CARET_RADIUS
    cv = cv.region(cx - r - 12.0, cy - r - 12.0, cx + r + 14.0, CARET_CAPTION_Y + 8.0)
    button = lambda X, Y: sdf_circle(X, Y, CARET_CENTRE, r)
    face = linear_gradient(cv, (cx - r, cy - r), (cx + r, cy + r), (250, 248, 245), (225, 218, 210))
    draw_raised(cv, button, depth=3.2, blur=4.0, face=face, light_alpha=1.0, dark_alpha=0.55)
    chevron = [(cx - 4.6, cy - 1.9), (cx, cy + 2.7), (cx + 4.6, cy - 1.9)]
    engrave(cv, lambda X, Y: sdf_polyline(X, Y, chevron, 1.05), 0.9)
    draw_text(cv, "Presets", BUTTON_CAPTION, cx, CARET_CAPTION_Y, alpha=0.9)


def draw_footer(cv):
    x0, _, x1, _ = PANEL_RECT
    view = cv.region(x0, FOOTER_Y - 10.0, x1, FOOTER_Y + 10.0)
    draw_text(view, MAKER_TEXT, SMALL, x0 + 28.0, FOOTER_Y, align="left", alpha=0.55)
    draw_text(view, VERSION_TEXT, VERSION, x1 - 28.0, FOOTER_Y, align="right", alpha=0.55)


def background_base():
    """Everything the four backgrounds share."""
    cv = Canvas(ART_W, ART_H, ART_SCALE, ART_OFFSET)
    cv.fill(PANEL)
    draw_main_panel(cv)
    draw_logo(cv)
    draw_title(cv)
    draw_caret_button(cv)
    for centre in KNOB_CENTRES:
        draw_knob(cv, centre)
    draw_well(cv)
    draw_freq_labels(cv)
    draw_footer(cv)
    return cv


def background(base, db_range, slope):
    cv = base.copy()
    draw_grid(cv, db_range)
    draw_db_labels(cv, db_range)
    draw_knob_captions(cv, slope)
    return cv.pixels()


BACKGROUNDS = (
    ("MIRVEL_Ui_Change_BG_4.png", 18, False),
    ("MIRVEL_Ui_Change_BG_5_extended.png", 30, False),
    ("MIRVEL_Ui_Change_BG_4_dbOct.png", 18, True),
    ("MIRVEL_Ui_Change_BG_5_extended_dbOct.png", 30, True),
)


# ---------------------------------------------------------------------------
# Glow mask

def glow_mask():
    """The main panel's silhouette in the overlay's mask coordinates."""
    cv = Canvas(MASK_W, MASK_H)
    x0, y0, x1, y1 = PANEL_RECT
    rect = (0.0, 0.0, x1 - x0, y1 - y0)
    alpha = cv.cover(sdf_round_rect(cv.X, cv.Y, rect, PANEL_RADIUS))
    cv.paint(alpha, (0, 0, 0))
    return cv.pixels()


# ---------------------------------------------------------------------------
# Knob indicator

def knob_indicator(supersample=8):
    cv = Canvas(TICK_SIZE * supersample, TICK_SIZE * supersample, float(supersample))
    c = TICK_SIZE * 0.5
    a = math.radians(TICK_ANGLE)
    ux, uy = -math.sin(a), -math.cos(a)
    inner, outer = TICK_RANGE
    # rounded ends of the stroke reach exactly from inner to outer
    edge, core = 1.55, 0.5
    along = lambda t: (c + ux * t, c + uy * t)
    cv.paint(cv.cover(sdf_segment(cv.X, cv.Y, along(inner + edge), along(outer - edge), edge)), TICK_EDGE)
    cv.paint(cv.cover(sdf_segment(cv.X, cv.Y, along(inner + 2.2), along(outer - 2.2), core)), TICK_CORE)
    return premultiplied_to_rgba8(downsample(cv.rgba, supersample))


# ---------------------------------------------------------------------------
# Preset list

def preset_list(supersample=4):
    cv = Canvas(int(LIST_DISPLAY_W * supersample), int(LIST_DISPLAY_H * supersample), float(supersample))
    panel = lambda X, Y: sdf_round_rect(X, Y, LIST_PANEL, LIST_PANEL_RADIUS)
    x0, y0, x1, y1 = LIST_PANEL
    # floating drop-down: one soft shadow below plus a close contact shadow
    cv.paint(cv.soft(panel(cv.X - 2.0, cv.Y - 5.0), 6.0) * 0.42, SHADOW)
    cv.paint(cv.soft(panel(cv.X - 0.5, cv.Y - 1.0), 1.2) * 0.25, SHADOW)
    d = panel(cv.X, cv.Y)
    face = linear_gradient(cv, (x0, y0), (x0, y1), (246, 243, 239), (238, 233, 227))
    cv.paint(cv.cover(d), face)
    rim = np.clip(1.0 - np.abs(d + 0.6) / 0.6, 0.0, 1.0)
    cv.paint(rim * np.clip(1.0 - (cv.Y - y0) / 30.0, 0.0, 1.0) * 0.9, WHITE)

    rx0, rx1 = LIST_ROW_X
    for top, next_top in zip(LIST_ROW_TOPS[:-1], LIST_ROW_TOPS[1:]):
        y = (top + LIST_ROW_H + next_top) * 0.5
        line = lambda X, Y, y=y: sdf_round_rect(X, Y, (rx0 + 8.0, y - 0.35, rx1 - 8.0, y + 0.35), 0.35)
        cv.paint(cv.cover(line(cv.X, cv.Y)) * 0.16, INK)
        cv.paint(cv.cover(line(cv.X, cv.Y - 0.8)) * 0.9, WHITE)

    cx = (rx0 + rx1) * 0.5
    for top, name in zip(LIST_ROW_TOPS, PRESET_NAMES):
        draw_text(cv, name, LIST_ITEM, cx, top + LIST_ROW_H * 0.5, alpha=0.95, emboss=0.6)
    return resample_premultiplied(cv.rgba, LIST_W, LIST_H)


def resample_premultiplied(rgba, width, height):
    channels = []
    for k in range(4):
        img = Image.fromarray(rgba[..., k].astype(np.float32), mode="F")
        channels.append(np.asarray(img.resize((width, height), Image.BOX), np.float32))
    return premultiplied_to_rgba8(np.clip(np.stack(channels, axis=-1), 0.0, 1.0))


# ---------------------------------------------------------------------------
# Node spheres

def normalise(v):
    v = np.asarray(v, np.float64)
    return v / np.linalg.norm(v)


def node_sphere(base, specular, bounce, pearl=False, supersample=4):
    cv = Canvas(NODE_W * supersample, NODE_H * supersample, float(supersample))
    cx, cy = NODE_CENTRE
    r = NODE_RADIUS
    shadow = lambda X, Y: sdf_circle(X, (Y - (cy + 4.5)) * 1.12 + (cy + 4.5), (cx + 3.0, cy + 4.5), r * 0.92)
    cv.paint(cv.soft(shadow(cv.X, cv.Y), 2.6) * 0.55, (38, 30, 22))

    nx = (cv.X - cx) / r
    ny = (cv.Y - cy) / r
    nz = np.sqrt(np.clip(1.0 - nx * nx - ny * ny, 0.0, 1.0))
    light = normalise((-0.5, -0.62, 0.6))
    half = normalise(light + np.array([0.0, 0.0, 1.0]))
    back = normalise((0.55, 0.7, 0.1))
    ndl = np.clip(nx * light[0] + ny * light[1] + nz * light[2], 0.0, 1.0)
    ndh = np.clip(nx * half[0] + ny * half[1] + nz * half[2], 0.0, 1.0)
    ndb = np.clip(nx * back[0] + ny * back[1] + nz * back[2], 0.0, 1.0)

    base_c = np.asarray(base, np.float32)
    shade = (0.38 + 0.78 * ndl)[..., None]
    colour = base_c * shade
    colour += np.asarray(bounce, np.float32) * (ndb ** 2.5 * 0.32)[..., None]
    if pearl:
        # faint iridescence: warm towards the light, cool at the rim
        rim = (1.0 - nz) ** 2
        colour += np.array([10.0, -2.0, -8.0]) * ndl[..., None] + np.array([-6.0, 0.0, 6.0]) * rim[..., None]
    colour *= (0.80 + 0.20 * nz)[..., None]      # edge falloff keeps the outline at small sizes
    sheen = (ndh ** 10) * 0.22 * specular
    glint = (ndh ** 90) * 1.0 * specular
    colour = colour * (1.0 - sheen[..., None]) + 255.0 * sheen[..., None]
    colour = colour * (1.0 - glint[..., None]) + 255.0 * glint[..., None]
    colour = np.clip(colour, 0.0, 255.0)

    inside = cv.cover(sdf_circle(cv.X, cv.Y, NODE_CENTRE, r))
    cv.paint(inside, colour)
    return premultiplied_to_rgba8(downsample(cv.rgba, supersample))


# ---------------------------------------------------------------------------
# PNG output

def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_filtered_rows(pixels):
    """All five PNG filters of every row, shape (5, h, w * 4)."""
    h, w, _ = pixels.shape
    raw = pixels.reshape(h, w * 4).astype(np.int16)
    left = np.zeros_like(raw)
    left[:, 4:] = raw[:, :-4]
    up = np.zeros_like(raw)
    up[1:] = raw[:-1]
    up_left = np.zeros_like(raw)
    up_left[1:, 4:] = raw[:-1, :-4]
    p = left + up - up_left
    pa, pb, pc = np.abs(p - left), np.abs(p - up), np.abs(p - up_left)
    paeth = np.where((pa <= pb) & (pa <= pc), left, np.where(pb <= pc, up, up_left))
    filtered = [raw, raw - left, raw - up, raw - ((left + up) >> 1), raw - paeth]
    return np.stack([(f & 0xFF).astype(np.uint8) for f in filtered])


def png_bytes(pixels, pad_to=None):
    """Smallest encoding over a few filter choices; optionally padded to an exact size."""
    h, w, _ = pixels.shape
    rows = png_filtered_rows(pixels)
    cost = np.abs(rows.astype(np.int8).astype(np.int32)).sum(axis=2)
    adaptive = np.argmin(cost, axis=0)
    choices = [np.full(h, k) for k in range(5)] + [adaptive]
    best = None
    for choice in choices:
        stream = np.concatenate([choice.astype(np.uint8)[:, None], rows[choice, np.arange(h)]], axis=1).tobytes()
        for strategy in (zlib.Z_DEFAULT_STRATEGY, zlib.Z_FILTERED):
            packer = zlib.compressobj(9, zlib.DEFLATED, 15, 9, strategy)
            data = packer.compress(stream) + packer.flush()
            if best is None or len(data) < len(best):
                best = data
    head = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    tail = png_chunk(b"IDAT", best) + png_chunk(b"IEND", b"")
    extra = b""
    if pad_to is not None:
        room = pad_to - len(head) - len(tail)
        note = b"Comment\x00MIRVEL knob indicator"
        if room >= 12 + len(note):
            extra = png_chunk(b"tEXt", note + b" " * (room - 12 - len(note)))
        else:
            print(f"warning: indicator PNG is {len(head) + len(tail)} bytes, cannot pad to {pad_to}", file=sys.stderr)
    return head + extra + tail


def write_png(path, pixels, pad_to=None):
    data = png_bytes(pixels, pad_to)
    path.write_bytes(data)
    print(f"{path.name}: {pixels.shape[1]} x {pixels.shape[0]}, {len(data)} bytes")


# ---------------------------------------------------------------------------
# Preview

def preview(out_dir, path):
    """Composites the artwork roughly as the editor draws it, for eyeballing."""
    bg = Image.open(out_dir / "MIRVEL_Ui_Change_BG_4.png").convert("RGBA")
    win = bg.resize((WINDOW_W, WINDOW_H), Image.LANCZOS, box=(0.0, 0.5, float(ART_W), float(ART_H) - 0.5))

    # graph layers the editor paints: faint spectrum, 0 dB line, a response curve
    layer = Image.new("RGBA", win.size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(layer)
    gx, gy = 108.0, 288.0
    centre_y = PLOT_Y + PLOT_H * 0.5
    spectrum = [(PLOT_X + 1.5 + t * (PLOT_W - 3), PLOT_Y + 4 + PLOT_H * (0.83 + 0.1 * math.sin(t * 9.0) ** 2 + 0.06 * t))
                for t in np.linspace(0, 1, 120)]
    draw.polygon([(PLOT_X + 1.5, PLOT_Y + PLOT_H + 4)] + spectrum + [(PLOT_X + PLOT_W - 1.5, PLOT_Y + PLOT_H + 4)],
                 fill=(255, 255, 255, 20))
    draw.line([(PLOT_X, centre_y), (PLOT_X + PLOT_W, centre_y)], fill=(255, 255, 255, 102), width=1)
    bands = [(60, 3.0), (200, -4.0), (800, 6.0), (2500, -2.0), (6000, 4.0), (12000, 0.0)]

    def response(f):
        total = 0.0
        for fc, g in bands:
            x = math.log(f / fc) / math.log(2.0)
            total += g * math.exp(-x * x * 1.6)
        return total

    curve = []
    for t in np.linspace(0, 1, 400):
        f = 20.0 * 1000.0 ** t
        curve.append((PLOT_X + t * PLOT_W, centre_y - response(f) / 18.0 * PLOT_H * 0.5))
    draw.line(curve, fill=(255, 255, 255, 128), width=1)
    win = Image.alpha_composite(win, layer)

    nodes = [Image.open(out_dir / f"node_band{k}.png").convert("RGBA") for k in range(1, 7)]
    node_positions = [(fc, g, img) for (fc, g), img in zip(bands, nodes)]
    node_positions.append((25, 0.0, Image.open(out_dir / "node_active.png").convert("RGBA")))
    node_positions.append((16000, 0.0, Image.open(out_dir / "node_cut_off.png").convert("RGBA")))
    for f, g, img in node_positions:
        px = gx + PLOT_W * math.log(f / 20.0) / math.log(1000.0) + 10 + 4
        py = gy + PLOT_H * (1.0 - (g + 18.0) / 36.0) + 10 + 4
        small = img.resize((img.width // 3, img.height // 3), Image.LANCZOS)
        win.alpha_composite(small, (int(px - img.width / 6), int(py - img.height / 6)))

    # indicator at mid travel (131 degrees), resampled at 4x and reduced like a smooth renderer would
    tick = Image.open(out_dir / "new_knob_lines_3.png").convert("RGBA")
    ss, patch = 4, 90
    cos_a, sin_a = math.cos(math.radians(131.0)), math.sin(math.radians(131.0))
    half = tick.width * 0.75 * 0.5
    c = patch * 0.5
    k = 1.0 / (0.75 * ss)
    data = (cos_a * k, sin_a * k, (-(cos_a + sin_a) * c * ss) * k + half / 0.75,
            -sin_a * k, cos_a * k, ((sin_a - cos_a) * c * ss) * k + half / 0.75)
    big = tick.transform((patch * ss, patch * ss), Image.AFFINE, data, resample=Image.BILINEAR)
    small = big.reduce(ss)
    for cx, cy in KNOB_CENTRES:
        win.alpha_composite(small, (int(cx - c), int(cy - c)))

    closed = win.copy()
    listing = Image.open(out_dir / "preset_open_state_selections_2.png").convert("RGBA")
    listing = listing.resize((181, 201), Image.LANCZOS)
    opened = win.copy()
    opened.alpha_composite(listing, (530, 4))
    hl = Image.new("RGBA", win.size, (0, 0, 0, 0))
    ImageDraw.Draw(hl).rectangle([557.25, 45.5, 557.25 + 116.5, 45.5 + 28.5], fill=(90, 60, 40, 0x59))
    opened = Image.alpha_composite(opened, hl)

    sheet = Image.new("RGBA", (WINDOW_W * 2 + 10, WINDOW_H), (255, 255, 255, 255))
    sheet.paste(closed, (0, 0))
    sheet.paste(opened, (WINDOW_W + 10, 0))
    sheet.save(path)
    print(f"preview: {path}")


# ---------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=Path, default=DEFAULT_OUT, help="output directory (default: resources/images)")
    parser.add_argument("--preview", type=Path, help="also write a composite preview PNG here")
    args = parser.parse_args()
    out = args.out
    out.mkdir(parents=True, exist_ok=True)

    base = background_base()
    for name, db_range, slope in BACKGROUNDS:
        write_png(out / name, background(base, db_range, slope))
    write_png(out / "MIRVEL_glow_mask.png", glow_mask())
    write_png(out / "new_knob_lines_3.png", knob_indicator(), pad_to=TICK_PNG_BYTES)
    write_png(out / "preset_open_state_selections_2.png", preset_list())
    for name, look in NODE_LOOKS.items():
        write_png(out / name, node_sphere(**look))

    if args.preview:
        preview(out, args.preview)


if __name__ == "__main__":
    main()
