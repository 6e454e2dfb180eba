#!/usr/bin/env python3
"""Whole-game checks of the designer's lab: attempts shared among worker processes (--jobs),
split into shards (--shard) and merged (--merge-reports), sweeps of a data member (--sweep), a
worker that dies, the run stopped by a signal, and the command lines the lab refuses.

Usage: check_lab.py GAME COURSE_JSON CASE [ARGS...]

Quick attempts use a ring course (every enemy in a ring around the start: random input meets
one within seconds) and a short lane that random input clears unless its one enemy is too
strong (lane_course).
"""
import copy
import json
import math
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

from e2e_common import fail, refused, ring, runner

GAME, COURSE, CASE, ARGS = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
BASE = json.load(open(COURSE))
TMP = tempfile.mkdtemp(prefix="lab-check-")

run = runner(GAME, timeout=280)

# What differs between one process and several: the time, the speed, the memory and the date.
NOT_COMPARED = {"wall_seconds", "frames_per_second", "frames", "memory", "started"}


def path(*parts):
    return os.path.join(TMP, *parts)


def ok(*args):
    r = run(*args)
    if r.returncode != 0:
        fail(f"{args}: exit {r.returncode}: {r.stderr[-2000:]}")
    return r


def write_course(name, course):
    folder = path(name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "course.json"), "w") as f:
        json.dump(course, f)
    return os.path.join(folder, "course.json")


def ring_course():
    return write_course("ring", ring(BASE, [40, 40, 40, 1, 40, 40, 40, 40, 40, 0, 40, 40, 40, 40]))


def lane_course():
    """A short lane no wider than the character: a cluster of six dumbbells, Enemy0, three small
    clusters and a weak boss. Random input clears it unless Enemy0 is stronger than the cluster
    before it makes the character (level 7): it cannot walk round it."""
    c = copy.deepcopy(BASE)
    c["ground"] = {"width": 2.4, "start": -4.0, "end": 40.0}

    def cluster(z, rows, count):
        return {"position": [0.0, 0.0, z], "grid": [1, rows], "cellSpacing": 1.0, "count": count,
                "colorType": "Dumbbell"}
    c["slots"] = [{"cluster": cluster(4.0, 6, 6),
                   "enemy": {"position": [0.0, 0.0, 9.0], "level": 3, "levelUpCount": 3,
                             "colorType": "Green"}},
                  {"cluster": cluster(12.0, 2, 2)}, {"cluster": cluster(14.0, 1, 1)},
                  {"cluster": cluster(15.0, 1, 1)}]
    c["boss"] = {"position": [0.0, 0.0, 24.0], "level": 6, "blowVelocity": 16.0,
                 "spot": [0.0, 0.0, 21.0], "zone": {"center": [0.0, 1.0, 18.0], "size": [2.4, 3.0, 2.0]}}
    c["walls"] = {"start": [0.0, 0.0, 27.0], "space": 1.0, "count": 10, "offset": 2.0}
    return write_course("lane", c)


def report_run(label, *args):
    """A run of attempts: (its JSON report, its printed report, its standard error)."""
    report = path(label + ".json")
    r = ok("--headless", "--report", report, *args)
    with open(report) as f:
        return json.load(f), r.stdout, r.stderr


def compared(rep):
    return {k: v for k, v in rep.items() if k not in NOT_COMPARED}


def same_report(label, one, other):
    a, b = compared(one), compared(other)
    if a == b:
        return
    for key in sorted(set(a) | set(b)):
        if a.get(key) != b.get(key):
            if key == "per_attempt" and key in a and key in b:
                diff = next((i for i, (x, y) in enumerate(zip(a[key], b[key])) if x != y), None)
                fail(f"{label}: attempt {diff} differs from one process's: "
                     f"{a[key][diff] if diff is not None else len(a[key])} / "
                     f"{b[key][diff] if diff is not None else len(b[key])}")
            fail(f"{label}: /{key} differs from one process's: {str(a.get(key))[:300]} / "
                 f"{str(b.get(key))[:300]}")


def printed_without_speed(text):
    return [l for l in text.splitlines() if not l.startswith(("Speed:", "Memory:"))]


def enemy_positions(course):
    return {f"Enemy{i}": (s["enemy"]["position"][0], s["enemy"]["position"][2])
            for i, s in enumerate(course["slots"]) if "enemy" in s}


def check_positions(label, rep, course):
    """Each attempt ended where it says: on the ground, and an attempt lost to an enemy beside it."""
    enemies = enemy_positions(course)
    half, start, end = course["ground"]["width"] / 2, course["ground"]["start"], course["ground"]["end"]
    for a in rep["per_attempt"]:
        p = a.get("position")
        if p is None or not (-half - 0.01 <= p["x"] <= half + 0.01 and start <= p["z"] <= end):
            fail(f"{label}: attempt with seed {a['seed']} ended at {p}, off the ground")
        m = re.match(r"(?:lost to|draw with) (Enemy\d+)$", a.get("cause", ""))
        if m:
            ex, ez = enemies[m.group(1)]
            if math.hypot(p["x"] - ex, p["z"] - ez) > 4.0:
                fail(f"{label}: attempt with seed {a['seed']} ({a['cause']}) ended at {p}, "
                     f"far from {m.group(1)} at ({ex}, {ez})")


def workers_of(pid):
    """The game's worker processes: its children, as the system lists them."""
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


# ---------------------------------------------------------------- the same attempts


def case_same_as_one():
    """ARGS: the attempts of random input (a multiple of three)."""
    n = int(ARGS[0]) if ARGS else 24
    ring = ring_course()
    args = ["--random-input", "--attempts", str(n), "--seed", "5", "--data", ring]
    one, one_text, _ = report_run("one", *args)
    if one["attempts"] != n or "unfinished" in one or "shard" in one:
        fail(f"one process: {one['attempts']} attempts, members {list(one)}")
    if one["data"]["course.json"]["file"] != ring or not one["data"]["course.json"]["hash"]:
        fail(f"one process: data {one['data']}")
    check_positions("one process", one, json.load(open(ring)))

    jobs, jobs_text, err = report_run("jobs", *args, "--jobs", "3")
    same_report("--jobs 3", one, jobs)
    if printed_without_speed(jobs_text) != printed_without_speed(one_text):
        fail(f"--jobs 3 printed another report:\n{jobs_text}\n---\n{one_text}")
    workers = jobs["memory"]["workers"]
    if len(workers) != 3 or sum(w["attempts"] for w in workers) != n or \
            any(w["ended"] != "finished" or w["peak_resident_kb"] <= 0 for w in workers):
        fail(f"--jobs 3: workers {workers}")
    if not re.search(r"^Memory: 3 workers, peak [\d.]+ to [\d.]+ MiB each", jobs_text, re.M):
        fail(f"--jobs 3: the memory line {jobs_text.splitlines()[-1]!r}")

    # Three shards, one in workers of its own, merged as one process would have reported.
    shards = []
    for k, extra in ((1, []), (2, ["--jobs", "2"]), (3, [])):
        rep, text, _ = report_run(f"shard{k}", *args, "--shard", f"{k}/3", *extra)
        seeds = [a["seed"] for a in rep["per_attempt"]]
        if seeds != [5 + i for i in range(n) if i % 3 + 1 == k]:
            fail(f"shard {k}/3 played seeds {seeds}")
        if rep["shard"] != {"index": k, "of": 3, "run_attempts": n} or rep["requested"] != n // 3:
            fail(f"shard {k}/3: {rep['shard']}, {rep['requested']} asked")
        if f"shard {k} of 3" not in text.splitlines()[0]:
            fail(f"shard {k}/3 begins {text.splitlines()[0]!r}")
        shards.append(path(f"shard{k}.json"))
    merged = path("merged.json")
    page = path("merged.html")
    r = ok("--merge-reports", shards[2], shards[0], shards[1], "--report", merged, "--report", page,
           "--data", ring)
    same_report("three shards merged", one, json.load(open(merged)))
    if printed_without_speed(r.stdout) != printed_without_speed(one_text):
        fail(f"the merge printed another report:\n{r.stdout}")
    html = open(page).read()
    if html.count('class="mark"') == 0 or "<script" in html or "http" in html.split("</style>")[0]:
        fail("the merged page has no marks, or reaches outside itself")

    # The bot too, on the built-in course.
    bot = ["--autoplay", "--attempts", "3", "--seed", "2"]
    one, _, _ = report_run("bot_one", *bot)
    jobs, _, _ = report_run("bot_jobs", *bot, "--jobs", "2")
    same_report("the bot with --jobs 2", one, jobs)
    if one["clears"] != 3 or any(a.get("level_at_boss") != 70 for a in one["per_attempt"]):
        fail(f"the bot: {one['clears']} clears, {[a.get('level_at_boss') for a in one['per_attempt']]}")
    check_positions("the bot", one, BASE)
    spot = BASE["boss"]["spot"]
    if any(math.hypot(a["position"]["x"] - spot[0], a["position"]["z"] - spot[2]) > 1.0
           for a in one["per_attempt"]):
        fail(f"the bot's clears did not end at the boss's spot: {[a['position'] for a in one['per_attempt']]}")


# ---------------------------------------------------------------- merges refused


def case_merge_refusals():
    ring = ring_course()
    args = ["--random-input", "--attempts", "3", "--data", ring]

    def shard(name, spec, seed="3"):
        report_run(name, *args, "--seed", seed, "--shard", spec)
        return path(name + ".json")

    s1, s2, s3 = shard("a1", "1/3"), shard("a2", "2/3"), shard("a3", "3/3")
    other_seed = shard("seed", "2/3", seed="4")
    bot = path("bot.json")
    ok("--headless", "--autoplay", "--attempts", "3", "--seed", "3", "--data", ring, "--shard", "2/3",
       "--report", bot)
    fewer = shard("of2", "2/2")
    course = copy.deepcopy(json.load(open(ring)))
    course["boss"]["level"] = 39
    other_course = path("other", "course.json")
    os.makedirs(os.path.dirname(other_course), exist_ok=True)
    json.dump(course, open(other_course, "w"))
    report_run("course", "--random-input", "--attempts", "3", "--seed", "3", "--data", other_course,
               "--shard", "2/3")
    tuning = json.load(open(os.path.join(os.path.dirname(COURSE), "tuning.json")))
    tuning["player"]["moveSpeedRate"] = 4.5
    other_tuning = path("t", "tuning.json")
    os.makedirs(os.path.dirname(other_tuning), exist_ok=True)
    json.dump(tuning, open(other_tuning, "w"))
    report_run("tuning", *args, "--data", other_tuning, "--shard", "2/3")
    whole = path("whole.json")
    ok("--headless", *args, "--report", whole)

    rep = json.load(open(s2))
    def altered(name, change):
        r = copy.deepcopy(rep)
        change(r)
        p = path(name)
        json.dump(r, open(p, "w"), indent=1)
        return p
    more_clears = altered("clears.json", lambda r: r.update(clears=r["clears"] + 1))
    foreign = altered("foreign.json", lambda r: r["per_attempt"][0].update(seed=3))
    doubled = altered("doubled.json", lambda r: r["per_attempt"].append(r["per_attempt"][0]))
    extra = altered("extra.json", lambda r: r.update(comment="mine"))
    no_player = altered("noplayer.json", lambda r: r.pop("player"))
    not_json = path("notjson.json")
    open(not_json, "w").write('{"player": "the bot", ')
    trace = path("trace.jsonl")
    open(trace, "w").write('{"frame": 0, "event": "scene"}\n')
    array = path("array.json")
    open(array, "w").write("[1, 2]")

    cases = (
        ([s1, s2], "--merge-reports", "shard 3 of 3 is missing"),
        ([s1, s2, s2, s3], s2, "again"),
        ([s1, other_seed, s3], other_seed, "seeded from 4"),
        ([s1, bot, s3], bot, "the bot"),
        ([s1, fewer, s3], fewer, "shards"),
        ([s1, path("course.json"), s3], path("course.json"), "course.json"),
        ([s1, path("tuning.json"), s3], path("tuning.json"), "tuning.json"),
        ([s1, whole, s3], whole, "not a shard's report"),
        ([s1, more_clears, s3], more_clears, "/clears"),
        ([s1, foreign, s3], foreign, "shard 2 of 3"),
        ([s1, doubled, s3], doubled, "given once"),
        ([s1, extra, s3], extra, "comment"),
        ([s1, no_player, s3], no_player, "player"),
        ([s1, not_json, s3], not_json, "not valid JSON"),
        ([s1, trace, s3], trace, 'missing the member "player"'),
        ([s1, array, s3], array, "an object"),
        ([s1, TMP, s3], TMP, "not a regular file"),
        ([s1, path("missing.json"), s3], path("missing.json"), "cannot be read"),
    )
    out = path("out.json")
    for files, named, text in cases:
        refused(run("--merge-reports", *files, "--report", out), f"merging {files}", named, text)
        if os.path.exists(out):
            fail(f"merging {files} refused, yet wrote {out}")
    # The page needs the course the shards played.
    refused(run("--merge-reports", s1, s2, s3, "--report", path("out.html")), "a page of another course",
            s1, "--data")
    ok("--merge-reports", s1, s2, s3, "--report", out)


# ---------------------------------------------------------------- sweeps


def case_sweep():
    """ARGS: the attempts for each value."""
    n = int(ARGS[0]) if ARGS else 6
    lane = lane_course()
    rep, text, _ = report_run("sweep", "--random-input", "--attempts", str(n), "--seed", "1", "--jobs", "4",
                              "--data", lane, "--sweep", f"{lane}:slots[0].enemy.level=0:10:5")
    member = f"{lane}:slots[0].enemy.level"
    entries = rep["sweep"]
    if [e["values"] for e in entries] != [{member: v} for v in (0, 5, 10)]:
        fail(f"sweep values {[e['values'] for e in entries]}")
    if rep["swept"] != [f"{member}=0:10:5"] or rep["attempts"] != 3 * n or rep["requested"] != 3 * n:
        fail(f"sweep: {rep['swept']}, {rep['attempts']} of {rep['requested']}")
    for e in entries[:2]:
        if e["clears"] != n:
            fail(f"an Enemy0 of level {e['values'][member]}: {e}")
    last = entries[2]
    if last["clears"] != 0 or last["failures_by_cause"].get("lost to Enemy0") != n:
        fail(f"an Enemy0 of level 10 should beat every attempt: {last}")
    for p, e in enumerate(entries):
        attempts = [a for a in rep["per_attempt"] if a["point"] == p]
        if [a["seed"] for a in attempts] != list(range(1, n + 1)) or e["attempts"] != n:
            fail(f"value {p}: seeds {[a['seed'] for a in attempts]}")
        reached = [a["level_at_boss"] for a in attempts if "level_at_boss" in a]
        if e["level_at_boss"]["reached"] != len(reached) or \
                (reached and e["level_at_boss"]["max"] != max(reached)):
            fail(f"value {p}: level at boss {e['level_at_boss']}, attempts {reached}")
    rows = re.findall(rf"^ +(\d+) +{n} +(\d+) +[\d.]+% +(\d+) ", text, re.M)
    if [(v, c) for v, c, _ in rows] != [("0", str(entries[0]["clears"])),
                                       ("5", str(entries[1]["clears"])), ("10", "0")]:
        fail(f"the printed sweep table: {rows}\n{text}")
    # A value is the same attempt whichever process plays it: the first value alone, in one
    # process with the data changed by hand, plays the same.
    course = json.load(open(lane))
    course["slots"][0]["enemy"]["level"] = 10
    by_hand = write_course("byhand", course)
    alone, _, _ = report_run("alone", "--random-input", "--attempts", str(n), "--seed", "1", "--data", by_hand)
    mine = [{k: v for k, v in a.items() if k != "point"} for a in rep["per_attempt"] if a["point"] == 2]
    if mine != alone["per_attempt"]:
        fail(f"the swept value 10 played otherwise than the same data given by hand")

    # The bot must fight the boss: at the level cap it draws with it.
    bot = max(1, n // 3)
    rep, _, _ = report_run("boss", "--autoplay", "--attempts", str(bot), "--sweep",
                           "course.json:boss.level=60:70:10", "--sweep",
                           "tuning.json:player.moveSpeedRate=5:5.5:0.5", "--jobs", "3")
    grid = [(e["values"]["course.json:boss.level"], e["values"]["tuning.json:player.moveSpeedRate"],
             e["clears"], e["failures_by_cause"]) for e in rep["sweep"]]
    if grid != [(60, 5.0, bot, {}), (60, 5.5, bot, {}), (70, 5.0, 0, {"draw with the boss": bot}),
                (70, 5.5, 0, {"draw with the boss": bot})]:
        fail(f"the boss's grid: {grid}")

    # Every value is checked as any data file is, before anything runs.
    lab = ["--headless", "--random-input", "--attempts", "2"]
    for sweep, parts in (
            (["course.json:boss.level=60:80:10"], ["course.json:boss.level=60:80:10", "= 80", "/boss/level"]),
            (["course.json:slots[9].enemy.level=1:2:1"], ["slots[9]", "no element /slots/9"]),
            (["course.json:slots[4].enemy.level=1:2:1"], ["no member /slots/4/enemy"]),
            (["course.json:slots[0].enemy.colorType=1:2:1"], ["colorType", "not a number"]),
            (["course.json:boss.level=40:41:0.5"], ["whole number"]),
            (["course.json:boss.bogus=1:2:1"], ["no member /boss/bogus"]),
            (["other.json:boss.level=1:2:1"], ["other.json", "not one of the data files"]),
            (["tuning.json:player.levelMax=60:70:10", "course.json:boss.level=30:40:10"],
             ["and --sweep", "tuning.json:player.levelMax = 60", "/slots/5/enemy/level"]),
            (["course.json:boss.level=40:50:5", "course.json:boss.level=41:42:1"], ["already swept"])):
        args = [a for s in sweep for a in ("--sweep", s)]
        refused(run(*lab, *args), f"the sweep {sweep}", *parts)


# ---------------------------------------------------------------- workers that do not finish


def settle_time(ring):
    """Long enough for a worker to have ended a few attempts of the ring: three times one
    attempt alone, start included (the sanitizers make both slower)."""
    began = time.time()
    ok("--headless", "--random-input", "--attempts", "1", "--data", ring)
    return max(0.4, 3 * (time.time() - began))


def start(*args):
    return subprocess.Popen([GAME, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def wait_for_workers(p, count, deadline=60):
    end = time.time() + deadline
    while time.time() < end:
        found = workers_of(p.pid)
        if len(found) >= count:
            return found
        if p.poll() is not None:
            fail(f"the run ended before its workers were seen: {p.stderr.read()[-2000:]}")
        time.sleep(0.02)
    p.kill()
    fail("the workers never showed")


def case_killed_worker():
    ring = ring_course()
    n = int(ARGS[0]) if ARGS else 600
    settle = settle_time(ring)
    report = path("killed.json")
    p = start("--headless", "--random-input", "--attempts", str(n), "--seed", "1", "--jobs", "3",
              "--data", ring, "--report", report)
    workers = wait_for_workers(p, 3)
    time.sleep(settle)
    victim = workers[1]
    os.kill(victim, signal.SIGKILL)
    out, err = p.communicate(timeout=280)
    if p.returncode != 1:
        fail(f"a killed worker: exit {p.returncode}, {err[-2000:]}")
    lines = [l for l in err.splitlines() if f"pid {victim}" in l]
    if len(lines) != 1 or "killed by SIGKILL" not in lines[0] or "attempt" not in lines[0]:
        fail(f"the killed worker is not reported: {err[-2000:]!r}")
    rep = json.load(open(report))
    lost = rep.get("unfinished", [])
    if len(lost) != 1 or "killed by SIGKILL" not in lost[0]["why"]:
        fail(f"unfinished {lost}")
    missing = sorted(i for a, b in lost[0]["attempts"] for i in range(a, b + 1))
    played = sorted(a["seed"] - 1 for a in rep["per_attempt"])
    if sorted(missing + played) != list(range(n)) or not missing:
        fail(f"{len(played)} attempts reported and {missing} unfinished, of {n}")
    mentioned = re.search(r"attempts? ([\d, and-]+) with seed", lines[0])
    if not mentioned or str(missing[0]) not in mentioned.group(1):
        fail(f"the message names other attempts than the report's {missing}: {lines[0]}")
    if rep["attempts"] != len(played) or rep["requested"] != n or "cut short" not in out.splitlines()[0]:
        fail(f"the report says {rep['attempts']} of {rep['requested']}: {out.splitlines()[0]}")
    ended = [w["ended"] for w in rep["memory"]["workers"]]
    if ended.count("killed by SIGKILL") != 1 or len(ended) < 3:
        fail(f"workers ended {ended}")
    # What did finish is what one process plays for those seeds.
    some = played[:: max(1, len(played) // 6)][:6]
    for i in some:
        alone, _, _ = report_run(f"alone{i}", "--random-input", "--attempts", "1", "--seed", str(1 + i),
                                 "--data", ring)
        got = next(a for a in rep["per_attempt"] if a["seed"] == 1 + i)
        if got != alone["per_attempt"][0]:
            fail(f"attempt {i} in a worker: {got}; alone: {alone['per_attempt'][0]}")


def case_signals():
    ring = ring_course()
    n = int(ARGS[0]) if ARGS else 600
    settle = settle_time(ring)
    for sig, status, name in ((signal.SIGTERM, 143, "SIGTERM"), (signal.SIGINT, 130, "SIGINT"),
                              (signal.SIGHUP, 129, "SIGHUP")):
        report = path(f"stopped_{name}.json")
        p = start("--headless", "--random-input", "--attempts", str(n), "--seed", "1", "--jobs", "2",
                  "--data", ring, "--report", report)
        workers = wait_for_workers(p, 2)
        time.sleep(settle)
        p.send_signal(sig)
        out, err = p.communicate(timeout=120)
        if p.returncode != status:
            fail(f"{name}: exit {p.returncode}, {err[-2000:]}")
        if f"game: {name} ended the run" not in err or err.count("ended the run") != 1:
            fail(f"{name}: said {err!r}")
        time.sleep(0.2)
        alive = [w for w in workers if os.path.exists(f"/proc/{w}") and
                 open(f"/proc/{w}/stat").read().split()[2] != "Z"]
        if alive:
            fail(f"{name}: workers {alive} outlived the run")
        rep = json.load(open(report))
        played = {a["seed"] - 1 for a in rep["per_attempt"]}
        missing = {i for u in rep.get("unfinished", []) for a, b in u["attempts"] for i in range(a, b + 1)}
        if not played or played & missing or played | missing != set(range(n)):
            fail(f"{name}: {len(played)} reported, {len(missing)} unfinished, of {n}")
        if not all(name in u["why"] for u in rep["unfinished"]):
            fail(f"{name}: unfinished {rep['unfinished']}")
        if "(the run was cut short)" not in out.splitlines()[0]:
            fail(f"{name}: the report begins {out.splitlines()[0]!r}")


# ---------------------------------------------------------------- the command line


def case_command_line():
    attempts = ["--headless", "--random-input", "--attempts", "4"]
    report = path("r.json")
    for args, parts in (
            ([*attempts, "--jobs", "0"], ["--jobs", "'0'"]),
            ([*attempts, "--jobs", "x"], ["--jobs"]),
            ([*attempts, "--jobs", "257"], ["--jobs", "256"]),
            (["--headless", "--random-input", "--jobs", "2"], ["--jobs goes with --attempts"]),
            ([*attempts, "--shard", "3/2"], ["--shard", "'3/2'"]),
            ([*attempts, "--shard", "0/2"], ["--shard", "'0/2'"]),
            ([*attempts, "--shard", "1/0"], ["--shard"]),
            ([*attempts, "--shard", "2"], ["--shard", "K/N"]),
            ([*attempts, "--shard", "1/5"], ["--shard 1/5", "empty"]),
            ([*attempts, "--sweep", "course.json:boss.level"], ["--sweep", "no '='"]),
            ([*attempts, "--sweep", "boss.level=1:2:1"], ["--sweep", "no data file"]),
            ([*attempts, "--sweep", "course.json:=1:2:1"], ["--sweep", "no path"]),
            ([*attempts, "--sweep", "course.json:boss..level=1:2:1"], ["--sweep", "member name"]),
            ([*attempts, "--sweep", "course.json:slots[x].level=1:2:1"], ["--sweep", "index"]),
            ([*attempts, "--sweep", "course.json:boss.level=1:2"], ["--sweep", "FROM:TO:STEP"]),
            ([*attempts, "--sweep", "course.json:boss.level=1:2:0"], ["--sweep", "step of 0"]),
            ([*attempts, "--sweep", "course.json:boss.level=20:10:5"], ["--sweep", "never reaches"]),
            ([*attempts, "--sweep", "course.json:boss.level=20:60:7"], ["--sweep", "never land on 60"]),
            ([*attempts, "--sweep", "course.json:boss.level=1e3:2:1"], ["--sweep", "plain number"]),
            ([*attempts, "--sweep", "course.json:boss.level=0:5000:1"], ["--sweep", "more than 1000"]),
            ([*attempts, *["--sweep", "course.json:boss.level=1:2:1"] * 3], ["--sweep", "three"]),
            (["--headless", "--random-input", "--sweep", "course.json:boss.level=1:2:1"],
             ["--sweep goes with --attempts"]),
            (["--headless", "--frames", "5", "--replay", report, "--sweep", "course.json:boss.level=1:2:1"],
             ["--replay"]),
            ([*attempts, "--jobs", "2", "--trace", path("t.jsonl")], ["--trace", "--jobs 2"]),
            ([*attempts, "--sweep", "course.json:boss.level=40", "--summary"], ["--summary", "--sweep"]),
            ([*attempts, "--jobs", "2", "--frames", "100"], ["--frames", "--jobs 2"]),
            ([*attempts, "--shard", "1/2", "--record", path("rec.jsonl")], ["--record", "--shard"]),
            (["--merge-reports", report], ["--merge-reports needs --report"]),
            (["--merge-reports", "--report", report], ["--merge-reports needs the shard reports"]),
            (["--merge-reports", report, "--report", report, "--attempts", "3"],
             ["--merge-reports plays nothing", "--attempts"]),
            ([*attempts, "--report", report, "--report", path("s.json")], ["--report is given twice"]),
            ([*attempts, "--jobs", "2", "--report", path("no", "r.html")], ["r.html", "does not exist"]),
            ([*attempts, "--lab-worker", "0123"], ["--lab-worker", "--jobs"])):
        refused(run(*args), f"{args}", *parts)
        if os.path.exists(report):
            fail(f"{args}: refused, yet {report} was written")


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}
if CASE not in CASES:
    fail(f"unknown case {CASE}; cases: {sorted(CASES)}")
CASES[CASE]()
print("ok", CASE, *ARGS)
