"""What the desktop-window tests share: needing a display, failing with a message, reading the
game's trace while it runs, waiting for something to show in it, the game's window and the mouse
through xdotool, and ending the game."""
import json
import os
import subprocess
import sys
import time


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)


def need_display():
    if not os.environ.get("DISPLAY"):
        fail("needs an X display (scripts/run-tests runs this under xvfb-run)")


def trace(path):
    """The trace's events so far (none while the file is missing or a line is half written)."""
    try:
        with open(path) as f:
            return [json.loads(line) for line in f if line.strip()]
    except (FileNotFoundError, json.JSONDecodeError):
        return []


def wait_for(path, test, what, timeout=30, last=None):
    """Waits until test(events) is true-ish and returns it; fails after `timeout` seconds, showing
    `last(events)` when given."""
    end = time.time() + timeout
    while time.time() < end:
        hit = test(trace(path))
        if hit:
            return hit
        time.sleep(0.1)
    fail(f"timed out waiting for {what}" + (f"; last: {last(trace(path))}" if last else ""))


def states(ev):
    """The states the game's flow has gone to, in order."""
    return [e["to"] for e in ev if e["event"] == "state" and e["machine"] == "GameMain"]


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=20).stdout.strip()


def game_window():
    """(window id, width, height) of the game's window; fails when there is none."""
    wid = xdotool("search", "--sync", "--onlyvisible", "--name", "Dumbbell Dash").split("\n")[0]
    if not wid:
        fail("no game window")
    width, height = 450, 800
    for line in xdotool("getwindowgeometry", wid).split("\n"):
        if "Geometry:" in line:
            width, height = (int(v) for v in line.split("Geometry:")[1].strip().split("x"))
    return wid, width, height


def stop(game):
    game.terminate()
    try:
        game.wait(timeout=10)
    except subprocess.TimeoutExpired:
        game.kill()
