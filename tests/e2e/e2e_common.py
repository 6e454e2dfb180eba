"""What the whole-game checks share: failing with a message, running the game, a run refused
before its first frame, reading the game's trace, and courses made for quick attempts."""
import copy
import json
import math
import subprocess
import sys


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)


def runner(game, timeout):
    """run(*args, **kwargs): the game run to its end with `args`, its output captured as text;
    `timeout` seconds unless the call says otherwise."""
    def run(*args, **kwargs):
        kwargs.setdefault("timeout", timeout)
        return subprocess.run([game, *args], capture_output=True, text=True, **kwargs)
    return run


def refused(r, what, *parts, strip=False):
    """A run refused before its first frame: exit 2, one line naming `parts`, nothing run.
    With `strip`, blank lines around the message do not count."""
    lines = (r.stderr.strip() if strip else r.stderr).splitlines()
    if r.returncode != 2:
        fail(f"{what}: exit {r.returncode}, {r.stderr!r}")
    if len(lines) != 1:
        fail(f"{what}: wanted one line, got {r.stderr!r}")
    for part in parts:
        if part not in lines[0]:
            fail(f"{what}: the message lacks {part!r}: {lines[0]!r}")
    if r.stdout:
        fail(f"{what}: something ran: {r.stdout!r}")


def read_trace(path, keys=()):
    """The trace's events, each line one; a line without one of `keys` fails."""
    events = []
    with open(path) as f:
        for n, line in enumerate(f, 1):
            e = json.loads(line)
            for key in keys:
                if key not in e:
                    fail(f"trace line {n} has no {key!r}: {line}")
            events.append(e)
    return events


def ring(course, levels):
    """`course` with one enemy a level in `levels`, in a ring around the character's start (a
    random player meets one within seconds), and a dumbbell for each far down the course."""
    c = copy.deepcopy(course)
    n = len(levels)
    c["slots"] = [{
        "cluster": {"position": [0.0, 0.0, 40.0 + 3 * i], "grid": [1, 1], "cellSpacing": 1.35,
                    "count": 1, "colorType": "Dumbbell"},
        "enemy": {"position": [round(2.6 * math.sin(2 * math.pi * i / n), 3), 0.0,
                               round(2.6 * math.cos(2 * math.pi * i / n), 3)],
                  "level": level, "levelUpCount": 2, "colorType": "Red"},
    } for i, level in enumerate(levels)]
    return c
