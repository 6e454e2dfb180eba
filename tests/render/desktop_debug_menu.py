#!/usr/bin/env python3
"""The debug panel in the desktop window with a real mouse and keyboard, under an X display (the
test runner's virtual one). A screenshot of the open panel (--debug-menu) shows where its
controls are (orange buttons, cream number fields); then, in a running game, a click on the
title starts play, a click on "Debug Menu" opens the panel (input off), a number typed into the
dumbbell count's field and a drag of the enemy level's slider, then Set and Regenerate, rebuild
the first slot as asked, and a second click closes the panel (input back on). Reads the trace.

Usage: desktop_debug_menu.py GAME
"""
import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib

from desktop_run import fail, game_window, need_display, states, stop, trace, xdotool
from desktop_run import wait_for as wait_in_trace

GAME = sys.argv[1]


def read_png(path):
    """(width, height, rows of (r, g, b)), rows top-down; 8-bit RGB or RGBA, not interlaced."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, width, height, channels = 8, b"", 0, 0, 3
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
            channels = 4 if body[9] == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, channels)])
        prev = line
    return width, height, rows


def orange(p):
    return p[0] > 200 and 100 < p[1] < 180 and p[2] < 100


def cream(p):
    return p[0] > 230 and p[1] > 215 and p[2] > 170 and p[2] < p[0] - 12


def runs(values, test, least):
    """(start, end) of the runs of at least `least` values passing `test`."""
    out, start = [], None
    for i, v in enumerate(values + [None]):
        if v is not None and test(v):
            start = i if start is None else start
        elif start is not None:
            if i - start >= least:
                out.append((start, i))
            start = None
    return out


def debug_events(ev):
    return [e for e in ev if e["event"] == "debug"]


def wait_for(path, test, what, timeout=30):
    return wait_in_trace(path, test, what, timeout,
                         last=lambda ev: [e for e in ev if e["event"] in ("debug", "pointer")][-12:])


need_display()

with tempfile.TemporaryDirectory() as d:
    # Where the controls are: the open panel's picture.
    shot = os.path.join(d, "panel.png")
    subprocess.run([GAME, "--screenshot", shot, "--at-frame", "100", "--debug-menu", "--seed", "3"],
                   capture_output=True, timeout=60, check=True)
    sw, sh, px = read_png(shot)
    # Down the left, clear of the labels: "Debug Menu", then Reload, Set and Regenerate.
    left = runs([px[y][sw // 10] for y in range(sh)], orange, sh // 80)
    if len(left) < 4:
        fail(f"the open panel should show its buttons down the left: {left}")
    header, buttons = left[:1], left[1:]
    # The number fields at the right of the sliders: the first two in the slot's box below the id.
    for y in range(buttons[0][1], buttons[1][0]):
        xs = runs(px[y], cream, sw // 20)
        if xs:
            field_x = xs[-1][0] + sw // 100  # clear of the hint in the middle
            break
    else:
        fail("no number fields on the open panel")
    fields = runs([px[y][field_x] for y in range(sh)], cream, sh // 80)
    if len(fields) < 3:
        fail(f"the slot's sliders should have their fields: {fields}")
    count_field, enemy_field = fields[1], fields[2]  # below the slot id's own
    slider_left = sw // 10  # the slider's track starts near the left edge

    path = os.path.join(d, "trace.jsonl")
    game = subprocess.Popen([GAME, "--trace", path, "--frames", "6000", "--seed", "3"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        wait_for(path, lambda ev: "Title" in states(ev), "the title")
        wid, width, height = game_window()

        def at(x, y):
            return str(int(x * width / sw)), str(int(y * height / sh))

        def click(x, y):
            xdotool("mousemove", "--window", wid, *at(x, y))
            time.sleep(0.15)
            xdotool("mousedown", "1")
            time.sleep(0.15)
            xdotool("mouseup", "1")
            time.sleep(0.3)

        click(sw // 2, sh * 3 // 4)  # the title
        wait_for(path, lambda ev: "Game" in states(ev), "play to begin after the click on the title")

        click(sw // 10, sum(header[0]) // 2)
        opened = wait_for(path, lambda ev: [e for e in debug_events(ev) if e["action"] == "open"],
                          "the panel to open")
        if opened[0]["input"]:
            fail("game input should be off while the panel is open")

        # Typed: the dumbbell count of slot 0.
        click(field_x, sum(count_field) // 2)
        xdotool("type", "--delay", "80", "4")
        xdotool("key", "Return")
        time.sleep(0.3)
        # Dragged: the enemy level to the far left, 0.
        y = sum(enemy_field) // 2
        xdotool("mousemove", "--window", wid, *at(sw // 2, y))
        time.sleep(0.15)
        xdotool("mousedown", "1")
        time.sleep(0.15)
        xdotool("mousemove", "--window", wid, *at(slider_left // 4, y))
        time.sleep(0.15)
        xdotool("mouseup", "1")
        time.sleep(0.3)

        click(sw // 2, sum(buttons[1]) // 2)  # Set
        click(sw // 2, sum(buttons[2]) // 2)  # Regenerate
        regen = wait_for(path, lambda ev: [e for e in debug_events(ev) if e["action"] == "regenerate"],
                         "Regenerate")[0]
        sets = [e for e in debug_events(trace(path)) if e["action"] == "set"]
        if not sets or sets[0]["dumbbell_count"] != 4 or sets[0]["enemy_level"] != 0:
            fail(f"Set should write the typed count and the dragged level: {sets}")
        if regen["slot"] != 0 or regen["dumbbells"] != 4 or regen["enemy_level"] != 0:
            fail(f"the stage should now have 4 dumbbells and a level-0 enemy in slot 0: {regen}")

        click(sw // 10, sum(header[0]) // 2)
        closed = wait_for(path, lambda ev: [e for e in debug_events(ev) if e["action"] == "close"],
                          "the panel to close")
        if not closed[0]["input"]:
            fail("game input should be back on after closing")
    finally:
        stop(game)
print("ok")
