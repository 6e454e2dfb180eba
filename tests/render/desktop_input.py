#!/usr/bin/env python3
"""The desktop window driven with a real mouse under an X display (the test runner's virtual one):
a click on the title starts play, and a drag reaches the game's primary pointer with the right
positions (screen pixels, y up). Reads the game's trace.

Usage: desktop_input.py GAME
"""
import os
import subprocess
import sys
import tempfile
import time

from desktop_run import fail, game_window, need_display, states, stop, trace, wait_for, xdotool

GAME = sys.argv[1]

need_display()

with tempfile.TemporaryDirectory() as d:
    path = os.path.join(d, "trace.jsonl")
    game = subprocess.Popen([GAME, "--trace", path, "--frames", "3000"], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)
    try:
        wait_for(path, lambda ev: "Title" in states(ev), "the title")
        wid, width, height = game_window()

        # A drag: press, move, release, each in frames of their own.
        n0 = len(trace(path))
        xdotool("mousemove", "--window", wid, "100", "600")
        time.sleep(0.2)
        xdotool("mousedown", "1")
        time.sleep(0.2)
        xdotool("mousemove", "--window", wid, "300", "400")
        time.sleep(0.2)
        xdotool("mouseup", "1")
        ev = wait_for(path, lambda ev: any(e["event"] == "pointer" and e["phase"] == "up" for e in ev[n0:]) and ev,
                      "the release")
        pointer = [e for e in ev[n0:] if e["event"] == "pointer"]
        phases = [e["phase"] for e in pointer]
        if phases[0] != "down" or phases[-1] != "up" or "move" not in phases:
            fail(f"a drag should be a press, moves and a release: {phases}")
        down, up = pointer[0], pointer[-1]
        if abs(down["x"] - 100) > 2 or abs(down["y"] - (height - 600)) > 2:
            fail(f"the press is at {down}, not where the mouse went down (100, {height - 600})")
        if abs(up["x"] - 300) > 2 or abs(up["y"] - (height - 400)) > 2:
            fail(f"the release is at {up}, not where the mouse came up (300, {height - 400})")

        # The drag ended on the title overlay, which is one button: play begins.
        wait_for(path, lambda ev: "Game" in states(ev), "play to begin after the click on the title")
    finally:
        stop(game)
print("ok")
