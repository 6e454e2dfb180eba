#!/usr/bin/env python3
"""Whole-game checks of a stage attempt: the bot's clear, fights lost and drawn, the boss fight,
the wall row, the boss's zone met during a fight, tuning beyond the debug page's sliders, and bad
and odd course files. Runs `game` headless and reads its trace and messages.
Course files made for a check are the built-in course with a few changes.

Usage: check_stage.py GAME COURSE_JSON CASE
"""
import copy
import json
import math
import os
import sys
import tempfile

from e2e_common import fail, read_trace, refused, runner

GAME, COURSE, CASE = sys.argv[1], sys.argv[2], sys.argv[3]
BASE = json.load(open(COURSE))
TUNING = json.load(open(os.path.join(os.path.dirname(COURSE), "tuning.json")))
TMP = tempfile.mkdtemp(prefix="stage-check-")

# The headless screen: 1080 x 1920 at 420 dpi, y up. The finger comes down here to slide.
FINGER = (540, 600)
RESULT_BUTTON = (540, 480)  # Next and Retry, a quarter up the screen


run = runner(GAME, timeout=240)


def write(name, text):
    path = os.path.join(TMP, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    return path


def course_file(change, name):
    """The built-in course with `change(course)` applied, as <tmp>/<name>/course.json."""
    c = copy.deepcopy(BASE)
    change(c)
    return write(os.path.join(name, "course.json"), json.dumps(c))


def traced(*args):
    trace = os.path.join(TMP, "trace.jsonl")
    r = run("--headless", "--trace", trace, *args)
    if r.returncode != 0:
        fail(f"{args}: exit {r.returncode}: {r.stderr[-2000:]}")
    return read_trace(trace), r


def walk_replay(name, toward, tap_frame=120, walk_from=200, release=None, presses=()):
    """Taps the title, puts the finger down and slides it toward the world direction `toward`
    (x, z), holding it; then lifts it at `release` and taps the result's button at `presses`."""
    dx, dz = toward
    n = math.hypot(dx, dz)
    x, y = FINGER[0] + dx / n * 170, FINGER[1] + dz / n * 170
    lines = [
        {"frame": tap_frame, "pointer": "down", "x": 540, "y": 960},
        {"frame": tap_frame + 1, "pointer": "up", "x": 540, "y": 960},
        {"frame": walk_from, "pointer": "down", "x": FINGER[0], "y": FINGER[1]},
        {"frame": walk_from + 2, "pointer": "move", "x": x, "y": y},
    ]
    if release is not None:
        lines.append({"frame": release, "pointer": "up", "x": x, "y": y})
    for f in presses:
        lines.append({"frame": f, "pointer": "down", "x": RESULT_BUTTON[0], "y": RESULT_BUTTON[1]})
        lines.append({"frame": f + 1, "pointer": "up", "x": RESULT_BUTTON[0], "y": RESULT_BUTTON[1]})
    return write(name + ".jsonl", "".join(json.dumps(l) + "\n" for l in lines))


def of(ev, kind, **match):
    return [e for e in ev if e["event"] == kind and all(e.get(k) == v for k, v in match.items())]


def states(ev, machine, ident=None):
    return [e for e in of(ev, "state", machine=machine) if ident is None or e["id"] == ident]


def first_attempt(ev):
    """The events of the first attempt: up to the second load of the main scene."""
    loads = [i for i, e in enumerate(ev) if e["event"] == "scene" and e["name"] == "MainScene"]
    return ev[: loads[1]] if len(loads) > 1 else ev


# ---------------------------------------------------------------- the bot's clear


def check_clear(ev, label):
    att = first_attempt(ev)
    results = [e["sequence"] for e in of(att, "result")]
    if results != ["clear"]:
        fail(f"{label}: results {results}; fights {of(att, 'fight')}")
    boss = of(att, "boss")
    if len(boss) != 1 or boss[0]["outcome"] != "win":
        fail(f"{label}: boss fight {boss}")
    walls = BASE["walls"]["count"]
    # The strike hands over the level the character has when it lands, which dumbbells on the
    # way to the spot can still raise; the levels events tell it.
    levels = of(att, "level")
    level = levels[-1]["to"] if levels else 1
    lead = level - BASE["boss"]["level"]
    want = max(0, min((lead + 1) // 2, walls - 1))
    broken = of(att, "wall_break")
    if [b["index"] for b in broken] != list(range(want)):
        fail(f"{label}: lead {lead}: walls broken {[b['index'] for b in broken]}, want {want}")
    if [b["number"] for b in broken] != [11 + i for i in range(want)]:
        fail(f"{label}: wall numbers {[b['number'] for b in broken]}")
    if want < 3:
        fail(f"{label}: the bot's lead of {lead} breaks only {want} walls")
    scales = [e["value"] for e in of(att, "time_scale")]
    if scales != [0.5, 1, 0.25, 1]:
        fail(f"{label}: time scales {scales}")
    landing = [e for e in states(att, "LastBoss") if e["to"] == "BattleBlowStop"]
    success = [e for e in states(att, "GameMain") if e["to"] == "Success"]
    if len(landing) != 1 or len(success) != 1:
        fail(f"{label}: landing {landing}, success {success}")
    if not success[0]["time"] - landing[0]["time"] > 2.0:
        fail(f"{label}: Success {success[0]['time'] - landing[0]['time']:.3f} s after the landing")
    # The last wall that breaks slows the game; the landing speeds it up again.
    slow = [e for e in of(att, "time_scale") if e["value"] == 0.25][0]
    if not broken[-1]["frame"] <= slow["frame"] <= landing[0]["frame"]:
        fail(f"{label}: slow motion at frame {slow['frame']}, last break {broken[-1]['frame']}")
    cams = [e["mode"] for e in of(att, "camera_mode")]
    if cams != ["Boss", "Blow", "BlowAfter"]:
        fail(f"{label}: camera modes {cams}")
    # Next: the scene loads again into a fresh attempt, which the bot's run follows to its title.
    loads = [e for e in of(ev, "scene") if e["name"] == "MainScene"]
    if len(loads) < 2:
        fail(f"{label}: Next did not load the scene again")
    after = ev[ev.index(of(att, "result")[0]):]
    road = [(e["from"], e["to"]) for e in states(after, "GameMain")]
    if ("none", "Init") not in road or road[-1] != ("FadeInWait", "Title"):
        fail(f"{label}: after the clear the game went {road}")
    if of(ev[ev.index(loads[1]):], "level"):
        fail(f"{label}: the new attempt changed level on its own")
    fights = of(att, "fight")
    if any(f["outcome"] != "win" for f in fights):
        fail(f"{label}: the bot lost or drew a fight: {fights}")
    if len(of(att, "pickup")) < 10:
        fail(f"{label}: the bot took only {len(of(att, 'pickup'))} dumbbells")


def case_bot_clears():
    for seed in (None, "1", "2", "3", "17", "12345"):
        args = ["--autoplay", "--summary"] + (["--seed", seed] if seed else [])
        ev, r = traced(*args)
        check_clear(ev, f"seed {seed}")
        # The next attempt's title, where the run ends, is no attempt.
        if "Attempt 1: clear at level" not in r.stdout or "Attempt 2" in r.stdout:
            fail(f"seed {seed}: the summary lists {r.stdout}")


# ---------------------------------------------------------------- lost and drawn fights


def expect_failure(ev, label, fight=None, boss=None):
    att = first_attempt(ev)
    if fight is not None:
        fights = of(att, "fight")
        if [f["outcome"] for f in fights] != [fight]:
            fail(f"{label}: fights {fights}")
    if boss is not None:
        b = of(att, "boss")
        if [x["outcome"] for x in b] != [boss]:
            fail(f"{label}: boss fights {b}")
    if [e["sequence"] for e in of(att, "result")] != ["failed"]:
        fail(f"{label}: results {of(att, 'result')}")
    if of(att, "wall_break"):
        fail(f"{label}: walls broke in a lost run")
    dead = [e for e in states(att, "Player") if e["to"] in ("BattleLose", "BossBattleLose")]
    if not dead:
        fail(f"{label}: the character never went to its death")
    road = [e["to"] for e in states(att, "GameMain")]
    if road[-2:] != ["Failed", "Bonus"] and road[-3:-1] != ["Failed", "Bonus"]:
        fail(f"{label}: the game went {road}")


def case_stronger_enemy_fails():
    e0 = BASE["slots"][0]["enemy"]["position"]
    replay = walk_replay("into_enemy", (e0[0], e0[2]), release=700, presses=(1000,))
    ev, _ = traced("--frames", "1300", "--replay", replay)
    expect_failure(ev, "walk into a stronger enemy", fight="lose")
    f = of(ev, "fight")[0]
    if not f["player_level"] < f["enemy_level"]:
        fail(f"the fight {f} was not against a stronger enemy")
    # Retry: the scene loads again and the new attempt reaches the title.
    loads = [e for e in of(ev, "scene") if e["name"] == "MainScene"]
    if len(loads) != 2:
        fail(f"Retry did not load the scene again: {loads}")
    if "Title" not in [e["to"] for e in states(ev[ev.index(loads[1]):], "GameMain")]:
        fail("the attempt after Retry did not reach the title")


def clear_path(c):
    """Moves every cluster and enemy off the middle of the course."""
    for i, s in enumerate(c["slots"]):
        s["cluster"]["position"][0] = 3.0 if i % 2 else -3.0
        s["cluster"]["grid"] = [1, 1]
        if "enemy" in s:
            s["enemy"]["position"][0] = -3.0 if i % 2 else 3.0


def case_draw_with_enemy_fails():
    def change(c):
        clear_path(c)
        c["slots"][0]["enemy"] = {"position": [0.0, 0.0, 8.0], "level": 1, "levelUpCount": 2,
                                  "colorType": "Red"}
    data = course_file(change, "draw_enemy")
    replay = walk_replay("straight_up_1", (0, 1))
    ev, _ = traced("--frames", "900", "--replay", replay, "--data", data)
    expect_failure(ev, "draw with an enemy", fight="draw")
    # Both die: the enemy goes to its death too.
    enemy = [e["to"] for e in states(ev, "Enemy", "Enemy0")]
    if "BattleDraw" not in enemy or "BattleLose" not in enemy:
        fail(f"the drawn enemy went {enemy}")


def case_draw_with_boss_fails():
    def change(c):
        clear_path(c)
        c["boss"]["level"] = 1
    data = course_file(change, "draw_boss")
    replay = walk_replay("straight_up_2", (0, 1))
    ev, _ = traced("--frames", "2400", "--replay", replay, "--data", data)
    expect_failure(ev, "draw with the boss", boss="draw")
    if of(ev, "fight"):
        fail(f"the walk up the middle met an enemy: {of(ev, 'fight')}")
    boss = [e["to"] for e in states(ev, "LastBoss")]
    if "BattleDraw" not in boss or "BattleLose" not in boss:
        fail(f"the drawn boss went {boss}")
    if of(ev, "time_scale"):
        fail(f"a drawn boss fight changed the time scale: {of(ev, 'time_scale')}")


def case_second_enemy_ignored():
    # Two weak enemies on one spot, and a dumbbell on it too: the first contact starts a fight,
    # the second enemy is ignored, and the dumbbell still counts during the fight.
    def change(c):
        clear_path(c)
        c["slots"][0]["enemy"] = {"position": [0.0, 0.0, 8.0], "level": 0, "levelUpCount": 2,
                                  "colorType": "Red"}
        c["slots"][1]["enemy"] = {"position": [0.0, 0.0, 8.0], "level": 0, "levelUpCount": 2,
                                  "colorType": "Blue"}
        # Just in front of the enemies, where the character's reach meets it in the same physics
        # step as theirs (the enemies' contacts are heard first).
        c["slots"][2]["cluster"].update({"position": [0.0, 0.0, 7.8], "grid": [1, 1], "count": 1})
    data = course_file(change, "two_enemies")
    replay = walk_replay("straight_up_3", (0, 1), release=420)
    ev, _ = traced("--frames", "700", "--replay", replay, "--data", data)
    fights = of(ev, "fight")
    if len(fights) != 1 or fights[0]["outcome"] != "win":
        fail(f"fights {fights}")
    other = "Enemy1" if fights[0]["enemy"] == "Enemy0" else "Enemy0"
    if [e["to"] for e in states(ev, "Enemy", other) if e["to"] != "Init" and e["to"] != "Move"]:
        fail(f"the second enemy fought: {states(ev, 'Enemy', other)}")
    pickups = of(ev, "pickup")
    if len(pickups) != 1:
        fail(f"pickups {pickups}")
    # The pickup came while the character was fighting.
    player = states(ev, "Player")
    state_then = "Init"
    for e in player:
        if (e["frame"], ev.index(e)) <= (pickups[0]["frame"], ev.index(pickups[0])):
            state_then = e["to"]
    if state_then != "BattleAttack":
        fail(f"the dumbbell was taken in {state_then}, not during the fight")
    levels = [(e["from"], e["to"]) for e in of(ev, "level")]
    if levels != [(1, 2), (2, 4)]:
        fail(f"levels {levels}: the dumbbell and then the win should each count")


def case_enemy_at_the_zone():
    # An enemy just inside the boss's zone, on the character's way up the middle: the character
    # meets the enemy and the zone in one physics step, the enemy's contact first.
    def course(strong):
        def change(c):
            clear_path(c)
            c["slots"][0]["enemy"] = {"position": [0.0, 0.0, 81.575], "level": 3,
                                      "levelUpCount": 2, "colorType": "Red"}
            if strong:  # three dumbbells on the way: level 4
                c["slots"][1]["cluster"].update({"position": [0.0, 0.0, 20.0], "grid": [1, 3],
                                                 "count": 3})
        return course_file(change, "zone_enemy_" + ("strong" if strong else "weak"))
    replay = walk_replay("straight_up_zone", (0, 1))
    # A won fight goes on to the boss: the zone is taken up in the frame of the fight.
    ev, _ = traced("--frames", "1500", "--replay", replay, "--data", course(True))
    fights, boss = of(ev, "fight"), of(ev, "boss")
    if [f["outcome"] for f in fights] != ["win"] or len(boss) != 1 or \
            boss[0]["frame"] != fights[0]["frame"]:
        fail(f"the enemy and the zone were not met together: fights {fights}, boss {boss}")
    if [e["mode"] for e in of(ev, "camera_mode")][:1] != ["Boss"]:
        fail(f"the boss fight's camera: {of(ev, 'camera_mode')}")
    # A lost one ends the run: the zone met in the same step is refused, and neither the game
    # nor the camera goes to the boss fight while the character dies.
    ev, _ = traced("--frames", "1500", "--replay", replay, "--data", course(False))
    expect_failure(ev, "lost at the zone", fight="lose")
    if of(ev, "boss") or of(ev, "camera_mode"):
        fail(f"a character dying at the zone got the boss fight: {of(ev, 'boss')}, "
             f"{of(ev, 'camera_mode')}")
    road = [e["to"] for e in states(ev, "GameMain")]
    if "BossBattle" in road:
        fail(f"the game went {road}")


# ---------------------------------------------------------------- tuning beyond the sliders


def case_tuning_beyond_the_sliders():
    # The debug page's sliders stop at a level cap of 100 and 5 levels a dumbbell; building it
    # in every run must leave the tuning as given.
    def tuning(t):
        t["player"]["levelMax"] = 150
        t["player"]["dumbbellAddLevel"] = 8
    for boss_level, outcome in ((149, "win"), (150, "draw")):
        c = copy.deepcopy(BASE)
        c["boss"]["level"] = boss_level
        folder = f"beyond_sliders_{boss_level}"
        course = write(os.path.join(folder, "course.json"), json.dumps(c))
        t = copy.deepcopy(TUNING)
        tuning(t)
        tuning_path = write(os.path.join(folder, "tuning.json"), json.dumps(t))
        ev, r = traced("--autoplay", "--data", course, "--data", tuning_path)
        att = first_attempt(ev)
        steps = {e["to"] - e["from"] for e in of(att, "level") if e["to"] < 150}
        if 8 not in steps or 5 in steps:
            fail(f"boss {boss_level}: a dumbbell gave {sorted(steps)} levels, not 8")
        boss = of(att, "boss")
        if [(b["player_level"], b["outcome"]) for b in boss] != [(150, outcome)]:
            fail(f"boss {boss_level}: the boss fight {boss}")
        results = [e["sequence"] for e in of(att, "result")]
        if results != ["clear" if outcome == "win" else "failed"]:
            fail(f"boss {boss_level}: results {results}")
        # A boss at the level cap can only be drawn with: said once, and the run goes on.
        warnings = [l for l in r.stderr.splitlines() if l.startswith("[warning]")]
        want = 1 if boss_level == 150 else 0
        if len(warnings) != want or (want and "/boss/level" not in warnings[0]):
            fail(f"boss {boss_level}: warnings {warnings}")


# ---------------------------------------------------------------- bad course files


def case_bad_course():
    def drop(path):
        def change(c):
            node = c
            for k in path[:-1]:
                node = node[k]
            del node[path[-1]]
        return change

    def set_(path, value):
        def change(c):
            node = c
            for k in path[:-1]:
                node = node[k]
            node[path[-1]] = value
        return change

    cases = [
        ("missing", drop(["boss", "level"]), "/boss", "level"),
        ("wrong_type", set_(["walls", "count"], "ten"), "/walls/count", "expected"),
        ("level_range", set_(["slots", 1, "enemy", "level"], 500), "/slots/1/enemy/level", "expected"),
        ("no_generator", drop(["slots", 2, "cluster"]), "/slots/2", "cluster"),
        ("few_walls", set_(["walls", "count"], 4), "/walls/count", "expected"),
        ("few_slots", set_(["slots"], BASE["slots"][:2]), "/slots", "stage slots"),
        ("bad_colour", set_(["slots", 0, "cluster", "colorType"], "Purple"), "/slots/0/cluster/colorType", "colour type"),
        ("spot_in_air", set_(["boss", "spot"], [0, 3, 80]), "/boss/spot", "ground"),
        ("bad_camera", set_(["camera", "modes", "Blow", "target"], "moon"), "/camera/modes/Blow/target", "expected"),
        ("typo", set_(["slots", 3, "enemy", "levelUpCont"], 2), "/slots/3/enemy", "levelUpCount"),
        ("section_type", set_(["walls"], [1, 2]), "/walls", "expected"),
        # Courses that could never be finished.
        ("spot_beside", set_(["boss", "spot"], [20, 0, 87.5]), "/boss/spot/0", "cannot reach"),
        ("zone_in_air", set_(["boss", "zone", "center"], [0, 9, 82]), "/boss/zone/center/1", "out of reach"),
        ("zone_at_start", set_(["boss", "zone", "center"], [0, 1, 0.5]), "/boss/zone", "before the title"),
        ("player_in_air", set_(["player", "position"], [0, 2, 0]), "/player/position/1", "ground"),
        ("walls_far", set_(["walls", "start"], [0, 0, 9999]), "/walls/start/2", "ten minutes"),
        ("slow_flight", set_(["boss", "blowVelocity"], 0.1), "/boss/blowVelocity", "ten minutes"),
        ("few_models", set_(["player", "models"], [0, 1]), "/player/models", "charaModel"),
        # Six clusters of 10,000: the totals' limit, with the figure.
        ("many_dumbbells", set_(["slots"], [{"cluster": {"position": [0, 0, 9], "grid": [100, 100],
                                                         "cellSpacing": 1, "count": 10000,
                                                         "colorType": "Dumbbell"}}] * 6),
         "/slots/2/cluster/count", "at most 20000 dumbbells"),
    ]
    for name, change, where, text in cases:
        path = course_file(change, "bad_" + name)
        # The message names the file, where in it and what is wrong; no frame runs.
        refused(run("--headless", "--frames", "5", "--data", path), name, "course.json", where, text,
                strip=True)
    # Numbers beyond what the game can hold.
    path = write("bad_big/course.json", open(COURSE).read().replace('"blowVelocity": 16.0', '"blowVelocity": 1e400'))
    r = run("--headless", "--frames", "5", "--data", path)
    if r.returncode != 2 or "course.json" not in r.stderr:
        fail(f"a number of 1e400: exit {r.returncode}, {r.stderr!r}")
    # What follows a NUL byte is not dropped unread: the course and a replay line are refused.
    path = write("bad_nul/course.json", open(COURSE).read() + "\0garbage")
    refused(run("--headless", "--frames", "5", "--data", path), "nul_course", "bad_nul/course.json",
            "NUL", strip=True)
    replay = write("bad_nul.jsonl", '{"frame": 1, "pointer": "down", "x": 5, "y": 5}\0garbage\n')
    refused(run("--headless", "--frames", "5", "--replay", replay), "nul_replay", "bad_nul.jsonl",
            "line 1", "NUL", strip=True)


def case_odd_course():
    # Taken with one warning line naming the file and the path; the run goes on.
    path = course_file(lambda c: c["slots"][0]["cluster"].update({"count": 20}), "odd_count")
    trace = os.path.join(TMP, "odd.jsonl")
    r = run("--headless", "--frames", "30", "--data", path, "--trace", trace)
    lines = r.stderr.splitlines()
    if r.returncode != 0 or len(lines) != 1:
        fail(f"a count above the cells: exit {r.returncode}, {r.stderr!r}")
    for part in ("[warning]", "odd_count/course.json", "/slots/0/cluster/count", "20 dumbbells"):
        if part not in lines[0]:
            fail(f"the warning lacks {part!r}: {lines[0]!r}")
    end = read_trace(trace)[-1]
    if end["event"] != "end" or end["reason"] != "frames":
        fail("the run with an odd course did not run to its end")


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}
if CASE not in CASES:
    fail(f"unknown case {CASE}; cases: {sorted(CASES)}")
CASES[CASE]()
print("ok", CASE)
