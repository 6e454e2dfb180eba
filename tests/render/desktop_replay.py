#!/usr/bin/env python3
"""A replay played in the desktop window under an X display (the test runner's virtual one): its
positions, in the pixels of the replay's screen (the 1080 x 1920 reference screen when it has no
screen line), are scaled to the window's, so a tap at the middle of the replay's screen taps the
middle of the window, the title's button, and play begins. Reads the game's trace.

Usage: desktop_replay.py GAME
"""
import json
import os
import subprocess
import sys
import tempfile

from desktop_run import fail, game_window, need_display, states, stop, wait_for

GAME = sys.argv[1]

need_display()

# A tap at the middle of the replay's screen, late enough for the title to be showing.
CASES = [
    ("no screen line (the reference screen)", None, (540, 960)),
    ("a recorded phone's screen", {"width": 780, "height": 1688, "dpi": 320}, (390, 844)),
]

with tempfile.TemporaryDirectory() as d:
    for name, screen, (x, y) in CASES:
        replay, path = os.path.join(d, "tap.jsonl"), os.path.join(d, "trace.jsonl")
        with open(replay, "w") as f:
            if screen:
                f.write(json.dumps({"frame": 0, "screen": screen}) + "\n")
            f.write(json.dumps({"frame": 240, "pointer": "down", "x": x, "y": y}) + "\n")
            f.write(json.dumps({"frame": 241, "pointer": "up", "x": x, "y": y}) + "\n")
        if os.path.exists(path):
            os.remove(path)
        game = subprocess.Popen([GAME, "--replay", replay, "--trace", path, "--frames", "3000"],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            wait_for(path, lambda ev: "Title" in states(ev), f"{name}: the title")
            _, width, height = game_window()
            ev = wait_for(path, lambda ev: any(e["event"] == "pointer" for e in ev) and ev,
                          f"{name}: the replay's tap")
            if "Title" not in states(ev):
                fail(f"{name}: the tap came before the title showed: {states(ev)}")
            down = [e for e in ev if e["event"] == "pointer"][0]
            if abs(down["x"] - width / 2) > 2 or abs(down["y"] - height / 2) > 2:
                fail(f"{name}: the tap is at ({down['x']}, {down['y']}), not at the middle of the "
                     f"{width} x {height} window")
            wait_for(path, lambda ev: "Game" in states(ev), f"{name}: play to begin after the tap")
        finally:
            stop(game)
print("ok")
