#!/usr/bin/env python3
"""The bot plays in the desktop window under an X display (the test runner's virtual one): it taps
the title, takes dumbbells and wins its first fight, as the game's trace tells.

Usage: desktop_autoplay.py GAME
"""
import os
import subprocess
import sys
import tempfile
import time

from desktop_run import fail, stop, trace

GAME = sys.argv[1]


if not os.environ.get("DISPLAY"):
    fail("needs an X display (scripts/run-tests runs this under xvfb-run)")

with tempfile.TemporaryDirectory() as d:
    path = os.path.join(d, "trace.jsonl")
    game = subprocess.Popen([GAME, "--autoplay", "--trace", path, "--frames", "6000"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        end = time.time() + 90
        ev = []
        while time.time() < end:
            ev = trace(path)
            if any(e["event"] == "fight" for e in ev) and game.poll() is None:
                break
            if game.poll() is not None:
                fail(f"the game ended early: {game.stderr.read()[-2000:]}")
            time.sleep(0.2)
        fights = [e for e in ev if e["event"] == "fight"]
        pickups = [e for e in ev if e["event"] == "pickup"]
        if not fights:
            fail(f"no fight within 90 s; {len(pickups)} dumbbells taken")
        if fights[0]["outcome"] != "win":
            fail(f"the bot's first fight: {fights[0]}")
        if len(pickups) < 3:
            fail(f"the bot took {len(pickups)} dumbbells before its first fight")
        if not any(e["event"] == "state" and e["machine"] == "GameMain" and e["to"] == "Game" for e in ev):
            fail("the bot did not start play from the title")
    finally:
        stop(game)
print("ok")
