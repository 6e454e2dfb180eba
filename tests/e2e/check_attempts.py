#!/usr/bin/env python3
"""Whole-game checks of many attempts in one process, of the designer's report, of runs that are
a pure function of the data, the seed and the input, and of recordings played again.

Usage: check_attempts.py GAME COURSE_JSON CASE [ARGS...]

Attempts that must be quick use a ring course: the built-in course with every enemy standing in
a ring around the character's start, so that a random player meets one within seconds.
"""
import json
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile
import time

from e2e_common import fail, read_trace, refused, ring, runner

GAME, COURSE, CASE, ARGS = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
BASE = json.load(open(COURSE))
TMP = tempfile.mkdtemp(prefix="attempts-check-")


run = runner(GAME, timeout=280)


def ok(*args, **kwargs):
    r = run(*args, **kwargs)
    if r.returncode != 0:
        fail(f"{args}: exit {r.returncode}: {r.stderr[-2000:]}")
    return r


def path(*parts):
    return os.path.join(TMP, *parts)


def ring_course(name, levels):
    """The built-in course with one enemy a level in `levels`, in a ring around the start."""
    folder = path(name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "course.json"), "w") as f:
        json.dump(ring(BASE, levels), f)
    return os.path.join(folder, "course.json")


# Strong enemies, one the character draws with (level 1) and one it beats (level 0).
def varied_ring():
    return ring_course("varied", [40, 40, 40, 1, 40, 40, 40, 40, 40, 0, 40, 40, 40, 40])


def of(ev, kind):
    return [e for e in ev if e["event"] == kind]


def by_attempt(ev):
    """The trace cut at its "attempt" lines: one list of events an attempt."""
    out = []
    for e in ev:
        if e["event"] == "attempt":
            out.append([])
        if out:
            out[-1].append(e)
    return out


def no_error_lines(r, label):
    bad = [l for l in r.stderr.splitlines() if l.strip()]
    if bad:
        fail(f"{label}: the run wrote to standard error: {bad[:5]}")


def attempts_run(label, *args, trace=True):
    """A run of attempts with its report (and trace): (report, events, result)."""
    report, tr = path(label + ".report.json"), path(label + ".trace.jsonl")
    extra = ["--trace", tr] if trace else []
    r = ok("--headless", "--report", report, *extra, *args)
    no_error_lines(r, label)
    with open(report) as f:
        rep = json.load(f)
    return rep, (read_trace(tr) if trace else None), r


# ---------------------------------------------------------------- the report


def check_report_against_trace(rep, ev, n, seed, label):
    if rep["attempts"] != n or rep["requested"] != n or len(rep["per_attempt"]) != n:
        fail(f"{label}: {rep['attempts']} attempts reported, {n} asked")
    if rep["clears"] + rep["failures"] + rep["abandoned"] != n:
        fail(f"{label}: clears, failures and abandoned attempts do not add up to {n}")
    if rep["seed"] != seed or [a["seed"] for a in rep["per_attempt"]] != list(range(seed, seed + n)):
        fail(f"{label}: seeds {[a['seed'] for a in rep['per_attempt']]}")
    if ev[-1] != {**ev[-1], "event": "end", "reason": "attempts"}:
        fail(f"{label}: the trace ends with {ev[-1]}")
    parts = by_attempt(ev)
    # Every attempt and the one after the last, which the run follows to its title.
    if [p[0]["index"] for p in parts] != list(range(n + 1)):
        fail(f"{label}: attempts in the trace {[p[0]['index'] for p in parts]}")
    if [p[0]["seed"] for p in parts] != list(range(seed, seed + n + 1)):
        fail(f"{label}: attempt seeds in the trace {[p[0]['seed'] for p in parts]}")
    causes = {}
    for i, (part, got) in enumerate(zip(parts, rep["per_attempt"])):
        results = [e["sequence"] for e in of(part, "result")]
        want = results[0] if results else "abandoned"
        if got["outcome"] != want:
            fail(f"{label}: attempt {i} reported {got['outcome']}, the trace says {results}")
        lost = [f"lost to {f['enemy']}" for f in of(part, "fight") if f["outcome"] == "lose"]
        lost += [f"draw with {f['enemy']}" for f in of(part, "fight") if f["outcome"] == "draw"]
        lost += [f"{'lost to' if b['outcome'] == 'lose' else 'draw with'} the boss"
                 for b in of(part, "boss") if b["outcome"] != "win"]
        if got.get("cause") != (lost[-1] if lost else None):
            fail(f"{label}: attempt {i}: cause {got.get('cause')!r}, fights {lost}")
        if got["outcome"] != "clear":
            key = got.get("cause") or "no result in ten minutes"
            causes[key] = causes.get(key, 0) + 1
        level = max([1] + [e["to"] for e in of(part, "level")])
        if got["level"] != level:
            fail(f"{label}: attempt {i}: level {got['level']}, the trace says {level}")
        if got["walls"] != len(of(part, "wall_break")):
            fail(f"{label}: attempt {i}: {got['walls']} walls, the trace {len(of(part, 'wall_break'))}")
        if i + 1 < len(parts):
            frames = parts[i + 1][0]["frame"] - part[0]["frame"]
            seconds = parts[i + 1][0]["time"] - part[0]["time"]
            if got["frames"] != frames or abs(got["game_seconds"] - seconds) > 2e-3:
                fail(f"{label}: attempt {i}: {got['frames']} frames, {got['game_seconds']} s; "
                     f"the trace {frames}, {seconds:.3f}")
    if rep["failures_by_cause"] != causes:
        fail(f"{label}: failures by cause {rep['failures_by_cause']}, the trace {causes}")
    levels = sum(h["attempts"] for h in rep["level_reached"])
    walls = sum(h["attempts"] for h in rep["walls_broken"])
    if levels != n or walls != n:
        fail(f"{label}: the histograms hold {levels} and {walls} attempts")
    times = [a["game_seconds"] for a in rep["per_attempt"]]
    g = rep["game_seconds"]
    if abs(g["min"] - min(times)) > 2e-3 or abs(g["max"] - max(times)) > 2e-3 or \
            abs(g["total"] - sum(times)) > 0.01 * n:
        fail(f"{label}: game time {g}, per attempt {times}")
    if rep["frames"] != ev[-1]["frame"] or rep["frames_per_second"] <= 0:
        fail(f"{label}: {rep['frames']} frames at {rep['frames_per_second']} a second")
    mem = rep["memory"]
    if mem["peak_resident_kb"] <= 0 or len(mem["resident_kb_per_attempt"]) != n or \
            min(mem["resident_kb_per_attempt"]) <= 0:
        fail(f"{label}: memory {mem}")
    if rep["warnings"] or rep["errors"]:
        fail(f"{label}: {rep['warnings']} warnings and {rep['errors']} errors in the log")


def check_printed(out, rep, label):
    n = rep["attempts"]
    first = out.splitlines()[0]
    if not first.startswith(f"{n} attempts by {rep['player']}, seeds {rep['seed']} to {rep['seed'] + n - 1}"):
        fail(f"{label}: the report begins {first!r}")
    if not re.search(rf"^  clears +{rep['clears']} ", out, re.M):
        fail(f"{label}: the printed report lacks the clears: {out}")
    for cause, k in rep["failures_by_cause"].items():
        if not re.search(rf"^  {re.escape(cause)} +{k} ", out, re.M):
            fail(f"{label}: the printed report lacks {cause!r}: {out}")
    for title in ("Level reached", "Walls broken", "Game time per attempt:", "Speed:", "Memory: peak",
                  "Log: 0 warnings, 0 errors"):
        if title not in out:
            fail(f"{label}: the printed report lacks {title!r}: {out}")
    # Each histogram row: a range, a count, a share and a bar as long as the count allows.
    rows = re.findall(r"^ +(\d+(?:-\d+)?) +(\d+) +[\d.]+% +(#*)$", out, re.M)
    if sum(int(c) for _, c, _ in rows) != 2 * n:
        fail(f"{label}: the histogram rows hold {rows}")
    if any((int(c) > 0) != (len(bar) > 0) for _, c, bar in rows):
        fail(f"{label}: a bar does not match its count: {rows}")


def case_report():
    rep, ev, r = attempts_run("bot", "--autoplay", "--attempts", "4", "--seed", "20")
    check_report_against_trace(rep, ev, 4, 20, "the bot")
    check_printed(r.stdout, rep, "the bot")
    if rep["player"] != "the bot" or rep["clears"] < 3:
        fail(f"the bot: {rep['clears']} clears of 4")
    if not any(a["walls"] > 0 for a in rep["per_attempt"]):
        fail("the bot's clears broke no walls")
    # Lost and drawn fights, by which enemy, on a ring of enemies.
    rep, ev, r = attempts_run("random", "--random-input", "--attempts", "16", "--seed", "5",
                              "--data", varied_ring())
    check_report_against_trace(rep, ev, 16, 5, "random input")
    check_printed(r.stdout, rep, "random input")
    if rep["player"] != "random input" or rep["failures"] < 12:
        fail(f"random input on a ring of enemies: {rep['failures']} failures of 16")
    if len(rep["failures_by_cause"]) < 3:
        fail(f"random input met few enemies: {rep['failures_by_cause']}")
    # Info lines stay off the console of a long run; warnings and errors would show.
    if "[info]" in r.stderr:
        fail("the attempts' console shows info lines")


def case_command_line():
    for args, text in ((["--attempts", "3", "--autoplay"], "--headless"),
                       (["--headless", "--attempts", "3"], "--autoplay or --random-input"),
                       (["--headless", "--attempts", "0", "--autoplay"], "--attempts"),
                       (["--headless", "--attempts", "x", "--autoplay"], "--attempts"),
                       (["--headless", "--report", path("r.json"), "--autoplay"], "--report goes with --attempts"),
                       (["--headless", "--autoplay", "--random-input"], "choose one"),
                       (["--headless", "--random-input", "--replay", path("x")], "--random-input"),
                       (["--headless", "--attempts", "2", "--autoplay", "--report", TMP], "directory"),
                       (["--headless", "--frames", "5", "--record", os.path.join(TMP, "no", "r")],
                        "does not exist")):
        r = run(*args)
        if r.returncode != 2 or text not in r.stderr or r.stdout:
            fail(f"{args}: exit {r.returncode}, {r.stderr!r}")
    # A full disk: the run says which file could not be written, and fails.
    if os.path.exists("/dev/full"):
        for args, text in ((["--headless", "--frames", "200", "--record", "/dev/full",
                             "--replay", write_tap()], "writing the recording to /dev/full failed"),
                           (["--headless", "--attempts", "1", "--autoplay", "--report", "/dev/full"],
                            "writing the report to /dev/full failed")):
            r = run(*args)
            if r.returncode != 1 or text not in r.stderr:
                fail(f"{args}: exit {r.returncode}, {r.stderr!r}")


def write_tap():
    p = path("tap.jsonl")
    with open(p, "w") as f:
        f.write('{"frame": 120, "pointer": "down", "x": 540, "y": 960}\n'
                '{"frame": 121, "pointer": "up", "x": 540, "y": 960}\n')
    return p


def case_many():
    """N attempts of random input on the ring (ARGS: N SEED): a few hundred in all run under the
    sanitizers, in shards."""
    n, seed = int(ARGS[0]), int(ARGS[1])
    rep, _, r = attempts_run(f"many{seed}", "--random-input", "--attempts", str(n), "--seed",
                             str(seed), "--data", varied_ring(), trace=False)
    if rep["attempts"] != n or rep["clears"] + rep["failures"] + rep["abandoned"] != n:
        fail(f"{n} attempts asked: {rep['attempts']} reported, {rep['clears']} clears, "
             f"{rep['failures']} failures, {rep['abandoned']} abandoned")
    if rep["errors"] or rep["warnings"]:
        fail(f"{rep['errors']} errors and {rep['warnings']} warnings")


def case_bot_attempts():
    """N attempts of the bot on the built-in course (ARGS: N SEED)."""
    n, seed = int(ARGS[0]), int(ARGS[1])
    rep, ev, _ = attempts_run(f"bot{seed}", "--autoplay", "--attempts", str(n), "--seed", str(seed))
    check_report_against_trace(rep, ev, n, seed, "the bot")


def case_memory():
    """Memory stays flat from the hundredth attempt on: the resident size does not move and the
    heap in use grows by no more than what the largest attempt so far needed."""
    def check(label, rep, heap_from, heap_slack):
        mem = rep["memory"]
        rss = mem["resident_kb_per_attempt"]
        heap = mem["heap_bytes_per_attempt"]
        if max(rss[99:]) - rss[99] > 64:
            fail(f"{label}: the resident size grew from {rss[99]} KiB at attempt 100 to {max(rss[99:])} KiB")
        if heap[heap_from] and heap[-1] - heap[heap_from] > heap_slack:
            fail(f"{label}: the heap in use grew by {heap[-1] - heap[heap_from]} bytes from attempt "
                 f"{heap_from + 1} to {len(heap)}")
        print(f"{label}: resident {rss[0]} KiB, {rss[99]} KiB at attempt 100, {rss[-1]} KiB at the "
              f"last; heap {heap[99]} bytes at attempt 100, {heap[-1]} at the last")
    # Every attempt alike (a strong enemy met within seconds): what grows grows per attempt.
    rep, _, r = attempts_run("memory", "--random-input", "--attempts", "400", "--seed", "1",
                             "--data", ring_course("uniform", [40] * 14), trace=False)
    # The peak printed and written is the whole run's, read once the report had been made (the
    # first child of this check: the children's peak is its own).
    peak, run_peak = rep["memory"]["peak_resident_kb"], resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    if peak < run_peak - 16 or f"Memory: peak {peak / 1024:.1f} MiB" not in r.stdout:
        fail(f"the report's peak {peak} KiB is not the run's {run_peak} KiB: {r.stdout[-400:]!r}")
    # High-water marks (buffers grown by the busiest attempt so far, the allocator's own caches)
    # still settle over the first few hundred attempts: a few KiB in all, not a growth per attempt.
    check("random input", rep, 199, 16384)
    rep, _, _ = attempts_run("bot_memory", "--autoplay", "--attempts", "200", "--seed", "1",
                             trace=False)
    check("the bot", rep, 99, 16384)


# ---------------------------------------------------------------- the same input, the same game


def case_same_input_same_game():
    ring = varied_ring()
    for label, args in (("the bot", ["--autoplay", "--attempts", "2", "--seed", "11"]),
                        ("random input", ["--random-input", "--attempts", "8", "--seed", "11",
                                          "--data", ring])):
        a, b = path("same_a.jsonl"), path("other", "place", "same_b.jsonl")
        os.makedirs(os.path.dirname(b), exist_ok=True)
        ok("--headless", "--trace", a, *args)
        # Another folder, another trace path, another time zone and locale, and a run stopped
        # twice for a while: nothing of it may reach the trace.
        env = dict(os.environ, TZ="Pacific/Chatham", LANG="C.UTF-8")
        p = subprocess.Popen([GAME, "--headless", "--trace", os.path.abspath(b), *args],
                             cwd=os.path.dirname(b), env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
        for _ in range(2):
            time.sleep(0.05)
            p.send_signal(signal.SIGSTOP)
            time.sleep(0.3)
            p.send_signal(signal.SIGCONT)
        _, err = p.communicate(timeout=280)
        if p.returncode != 0:
            fail(f"{label}: the second run exited {p.returncode}: {err[-2000:]}")
        ta, tb = open(a, "rb").read(), open(b, "rb").read()
        if ta != tb:
            la, lb = ta.splitlines(), tb.splitlines()
            first = next((i for i, (x, y) in enumerate(zip(la, lb)) if x != y), min(len(la), len(lb)))
            fail(f"{label}: two runs differ from line {first + 1}: "
                 f"{la[first:first + 1]} / {lb[first:first + 1]}")
        if re.search(rb"0x[0-9a-fA-F]{6,}", ta):
            fail(f"{label}: the trace holds an address: {re.search(rb'.{40}0x[0-9a-fA-F]{6,}.{20}', ta)}")
        if len(ta.splitlines()) < 300:
            fail(f"{label}: the trace is too short to tell: {len(ta.splitlines())} lines")

    # Any attempt of a long run plays the same alone, from the seed + its index.
    def cut(ev, index):
        part = by_attempt(ev)[index]
        # The outside services finish starting during whichever attempt is first.
        return [{k: v for k, v in e.items() if k not in ("frame", "time", "index")} for e in part
                if not (e["event"] == "analytics" and e["call"] in ("initialized", "activateApp"))]
    for label, args, n, i in (("the bot", ["--autoplay"], 3, 2),
                              ("random input", ["--random-input", "--data", ring], 8, 5)):
        ok("--headless", "--trace", path("long.jsonl"), "--attempts", str(n), "--seed", "30", *args)
        ok("--headless", "--trace", path("alone.jsonl"), "--attempts", "1", "--seed", str(30 + i), *args)
        long_run, alone = cut(read_trace(path("long.jsonl")), i), cut(read_trace(path("alone.jsonl")), 0)
        if long_run != alone:
            diff = next((k for k, (x, y) in enumerate(zip(long_run, alone)) if x != y), None)
            fail(f"{label}: attempt {i} of a run differs from the same attempt alone at event {diff}: "
                 f"{long_run[diff] if diff is not None else len(long_run)} / "
                 f"{alone[diff] if diff is not None else len(alone)}")
        if not of(alone, "fight"):
            fail(f"{label}: the attempt had no fight to compare")


# ---------------------------------------------------------------- recordings


def case_record_replay():
    ring = varied_ring()
    for label, args in (("a bot attempt", ["--autoplay", "--seed", "8"]),
                        ("random attempts", ["--random-input", "--attempts", "3", "--seed", "8",
                                             "--data", ring])):
        rec, a, b = path("rec.jsonl"), path("rec_a.jsonl"), path("rec_b.jsonl")
        ok("--headless", "--record", rec, "--trace", a, *args)
        ev = read_trace(a)
        lines = [json.loads(l) for l in open(rec)]
        if lines[0] != {"seed": 8}:
            fail(f"{label}: the recording begins {lines[0]}")
        screens = [l for l in lines if "screen" in l]
        if screens != [{"frame": 0, "screen": {"width": 1080, "height": 1920, "dpi": 420,
                                               "safe_area": [0, 0, 1080, 1920], "orientation": 1}}]:
            fail(f"{label}: screens {screens}")
        if any("dt" in l for l in lines):
            fail(f"{label}: a headless run's frames all last 1/60 s: {[l for l in lines if 'dt' in l][:3]}")
        data = ["--data", ring] if "--data" in args else []
        frames = str(ev[-1]["frame"])
        # The recording's seed is used; a seed given says the same.
        for seed in ([], ["--seed", "8"]):
            ok("--headless", "--replay", rec, "--frames", frames, "--trace", b, *data, *seed)
            again = read_trace(b)
            if again[:-1] != ev[:-1]:
                diff = next((k for k, (x, y) in enumerate(zip(ev, again)) if x != y), None)
                fail(f"{label}: the replay{' with --seed' if seed else ''} differs at event {diff}: "
                     f"{ev[diff] if diff is not None else ''} / {again[diff] if diff is not None else ''}")
        if not of(ev, "fight") or not of(ev, "result"):
            fail(f"{label}: no fight or no result to compare")
        # Another seed is another game.
        ok("--headless", "--replay", rec, "--frames", frames, "--trace", b, *data, "--seed", "9")
        if read_trace(b)[:-1] == ev[:-1]:
            fail(f"{label}: the replay with another seed played the same game")

    # A recording from another screen with frames of their own length: played headless, frames
    # last as recorded and the screen is the recorded one; recorded again, it comes back the same.
    lines = ['{"seed": 3}',
             '{"frame": 0, "screen": {"width": 780, "height": 1688, "dpi": 320, '
             '"safe_area": [0, 34, 780, 1610], "orientation": 1}}']
    for f in range(0, 400):
        if f == 130:
            lines.append('{"frame": 130, "pointer": "down", "x": 390, "y": 844}')
        if f == 131:
            lines.append('{"frame": 131, "pointer": "up", "x": 390, "y": 844}')
        if f == 250:
            lines.append('{"frame": 250, "pointer": "down", "x": 390, "y": 500}')
        if 251 <= f <= 253:
            lines.append(f'{{"frame": {f}, "pointer": "move", "x": {390 - 20 * (f - 250)}, "y": {500 + 40 * (f - 250)}}}')
        if f == 300:
            lines.append('{"frame": 300, "pointer": "up", "x": 330, "y": 620}')
        # A tap within one frame, then a finger lifted and put down again within one frame.
        if f == 320:
            lines.append('{"frame": 320, "pointer": "down", "x": 100, "y": 100.5}')
            lines.append('{"frame": 320, "pointer": "up", "x": 100, "y": 100.5}')
        if f == 340:
            lines.append('{"frame": 340, "pointer": "down", "x": 200, "y": 300}')
        if f == 350:
            lines.append('{"frame": 350, "pointer": "up", "x": 210.25, "y": 310}')
            lines.append('{"frame": 350, "pointer": "down", "x": 210.25, "y": 310}')
        if f == 360:
            lines.append('{"frame": 360, "pointer": "up", "x": 210.25, "y": 310}')
        lines.append(f'{{"frame": {f}, "dt": {0.02 if f % 2 else 0.0125}}}')
    src, out, tr = path("window.jsonl"), path("window_again.jsonl"), path("window_trace.jsonl")
    with open(src, "w") as f:
        f.write("\n".join(lines) + "\n")
    ok("--headless", "--replay", src, "--frames", "400", "--record", out, "--trace", tr)
    again = [l.rstrip("\n") for l in open(out)]
    if again != lines:
        diff = next((k for k, (x, y) in enumerate(zip(lines, again)) if x != y), None)
        fail(f"a window's recording, played and recorded again, differs at line {diff}: "
             f"{lines[diff] if diff is not None else len(lines)} / {again[diff] if diff is not None else len(again)}")
    ev = read_trace(tr)
    want = sum(0.02 if f % 2 else 0.0125 for f in range(400))
    if ev[-1]["frame"] != 400 or abs(ev[-1]["time"] - want) > 1e-4:
        fail(f"the recorded frame lengths were not played: the run ended {ev[-1]}, want {want:.4f} s")
    downs = [e for e in of(ev, "pointer") if e["phase"] == "down"]
    if [(d["x"], d["y"]) for d in downs] != [(390, 844), (390, 500), (100, 100.5), (200, 300),
                                             (210.25, 310)]:
        fail(f"pointer presses {downs}")
    if "Game" not in [e["to"] for e in of(ev, "state") if e["machine"] == "GameMain"]:
        fail("a tap in the middle of the recorded screen did not start play")

    # Recordings are outside input: refused, with the line and what is wrong.
    cases = (('{"frame": 3, "dt": -0.1}', ["line 2", "/dt"]),
             ('{"frame": 3, "dt": 5}', ["line 2", "/dt"]),
             ('{"seed": 4}', ["line 2", "/seed", "first line"]),
             ('{"frame": 3, "screen": {"width": 0, "height": 10, "dpi": 300}}', ["line 2", "/screen/width"]),
             ('{"frame": 3, "screen": {"width": 10, "height": 10, "dpi": 300, "dip": 2}}',
              ["line 2", 'unknown member "dip"']),
             ('{"frame": 3, "screen": {"width": 10, "height": 10, "dpi": 300, "safe_area": [1, 2]}}',
              ["line 2", "/screen/safe_area"]),
             ('{"frame": 3, "dt": 0.01, "x": 4}', ["line 2", 'unknown member "x"']),
             ('{"frame": 0, "dt": 0.01}', ["line 2", "/frame"]))
    for line, parts in cases:
        bad = path("bad.jsonl")
        with open(bad, "w") as f:
            f.write('{"frame": 1, "dt": 0.01}\n' + line + "\n")
        refused(run("--headless", "--frames", "5", "--replay", bad), line, bad, *parts, strip=True)
    bad = path("bad_seed.jsonl")
    with open(bad, "w") as f:
        f.write('{"seed": -3}\n')
    r = run("--headless", "--frames", "5", "--replay", bad)
    if r.returncode != 2 or "/seed" not in r.stderr:
        fail(f"a negative seed: exit {r.returncode}, {r.stderr!r}")


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}
if CASE not in CASES:
    fail(f"unknown case {CASE}; cases: {sorted(CASES)}")
CASES[CASE]()
print("ok", CASE, *ARGS)
