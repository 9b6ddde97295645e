#!/usr/bin/env python3
"""The soak: proof that nothing a player earns is lost and that bad files never crash the game.

Four parts, each bounded in count and in time, each stopping by itself:
  kill     the bot killed with SIGKILL at random moments; after each kill the store must open
           (integrity check ok) and hold exactly what the game's save log says it committed
  store    damaged store files (random bytes, truncations, damaged pages, foreign schemas, wrong
           value types, stray journals, a locked file): each recovered with an error logged, the
           game running on it
  content  mutated content files (types changed, keys dropped, references broken, numbers out of
           range): `validate` rejects each naming the file and a JSON path, and the game started
           on it exits with a clear message
  asan     the bot playing levels in a build with AddressSanitizer and UndefinedBehaviorSanitizer,
           with no finding

Prints one table of what was tried and what held; exits 1 when anything did not hold. Standard
library only.
"""

import argparse
import concurrent.futures
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

# --- shared ---------------------------------------------------------------------------------------


class Part:
    """One row group of the final table: counts of what was tried and what held, and failures."""

    def __init__(self, name):
        self.name = name
        self.rows = []  # (what, tried, held)
        self.failures = []
        self.seconds = 0.0
        self.lock = threading.Lock()

    def fail(self, message):
        with self.lock:
            self.failures.append(message)

    def row(self, what, tried, held):
        self.rows.append((what, tried, held))


def run(args, timeout, env=None, cwd=None):
    """Runs a command; returns (returncode, stdout, stderr). A timeout counts as a failure (-999)."""
    try:
        done = subprocess.run(args, capture_output=True, timeout=timeout, env=env, cwd=cwd,
                              stdin=subprocess.DEVNULL)
        return done.returncode, done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")
    except subprocess.TimeoutExpired as e:
        out = (e.stdout or b"").decode(errors="replace")
        err = (e.stderr or b"").decode(errors="replace")
        return -999, out, err


def log_lines(path, levels=("ERROR", "WARNING")):
    """The --log file's lines of those levels (LEVEL<TAB>message)."""
    try:
        text = Path(path).read_text(errors="replace")
    except OSError:
        return []
    return [line for line in text.splitlines() if line.split("\t", 1)[0].upper() in levels]


def read_store(path):
    """(verdict, values): the integrity check's verdict and the prefs table as a dict, or the
    reason it could not be read. Opening rolls back a hot journal left by a killed writer."""
    if not Path(path).exists():
        return "missing", {}
    try:
        db = sqlite3.connect(str(path), timeout=5)
        try:
            db.text_factory = lambda b: b.decode("utf-8", errors="surrogateescape")
            verdict = db.execute("PRAGMA integrity_check").fetchone()[0]
            tables = [r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type='table'")]
            if "prefs" not in tables:
                return verdict, {} if not tables else None
            values = dict(db.execute("SELECT key, value FROM prefs").fetchall())
            return verdict, values
        finally:
            db.close()
    except sqlite3.Error as e:
        return "error: %s" % e, None


# --- kill loop ------------------------------------------------------------------------------------


def replay_save_log(path, base):
    """What the store must hold after a run whose save log is `path`, starting from `base`:
    (committed, pending). `pending` is the state with the save that was under way when the run died
    (begun, never answered), or None when there was none: the file may hold either."""
    state = dict(base)
    begun = None
    whys = {}
    try:
        lines = Path(path).read_text(errors="surrogateescape").splitlines()
    except OSError:
        lines = []
    for line in lines:
        try:
            entry = json.loads(line)
        except ValueError:
            continue  # a line cut by the kill: its save never began
        if "save" in entry:
            begun = entry
        elif "committed" in entry and begun is not None and entry["committed"] == begun["save"]:
            if begun.get("clear"):
                state = {}
            state.update(begun["set"])
            for key in begun["del"]:
                state.pop(key, None)
            whys[begun["why"]] = whys.get(begun["why"], 0) + 1
            begun = None
        elif "failed" in entry:
            begun = None
    pending = None
    if begun is not None:
        pending = {} if begun.get("clear") else dict(state)
        pending.update(begun["set"])
        for key in begun["del"]:
            pending.pop(key, None)
    return state, pending, whys


def kill_loop(opts, part):
    rng = random.Random(opts.seed)
    work = opts.work / "kill"
    shutil.rmtree(work, ignore_errors=True)
    chains = max(1, min(opts.jobs, opts.kills))
    plan = [[] for _ in range(chains)]
    for n in range(opts.kills):
        # Kill moments from the start-up to several stages in: the bot plays a level in about a second.
        plan[n % chains].append((n, rng.uniform(0.02, opts.kill_max_seconds)))
    stats = {"runs": 0, "killed": 0, "termed": 0, "quit saved": 0, "opened": 0, "intact": 0, "keys": 0, "pending": 0, "reopened": 0,
             "saves": {}}
    lock = threading.Lock()
    deadline = time.monotonic() + opts.part_seconds

    def chain(index, runs):
        data = work / ("chain%d" % index)
        data.mkdir(parents=True)
        store = data / "prefs.sqlite"
        expected = {}
        for n, delay in runs:
            if time.monotonic() > deadline:
                part.fail("kill: out of time before run %d" % n)
                return
            saves = data / ("saves-%d.jsonl" % n)
            log = data / ("log-%d.txt" % n)
            # Before the bot plays: a write committed by the window going away, and a name change.
            script = data / "script.txt"
            script.write_text("wait 0.5\npref SoakRun %d\nhidden 1\nhidden 0\ntype Canvas/StartScreen/Name Soak%d\n" % (n, n))
            proc = subprocess.Popen([str(opts.bin), "sim", "--bot", "--bot-levels", "50", "--seed", str(n + 1),
                                     "--data-dir", str(data), "--save-log", str(saves), "--log", str(log),
                                     "--script", str(script)],
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            time.sleep(delay)
            killed = proc.poll() is None
            # Every fifth run is asked to stop (SIGTERM, as a desktop session ends) rather than killed:
            # it must save on the way out and end by that signal.
            term = n % 5 == 4
            if killed:
                proc.send_signal(signal.SIGTERM if term else signal.SIGKILL)
            _, err = proc.communicate()
            with lock:
                stats["runs"] += 1
                stats["killed"] += 1 if killed and not term else 0
                stats["termed"] += 1 if killed and term else 0
            if killed and term:
                entries = [json.loads(line) for line in saves.read_text().splitlines()] if saves.exists() else []
                begun = [e for e in entries if "save" in e]
                answered = {e["committed"] for e in entries if "committed" in e}
                # The store's own last save as it closes follows the game's quit save.
                while begun and begun[-1]["why"] == "close":
                    begun.pop()
                if proc.returncode != -signal.SIGTERM:
                    part.fail("term run %d: ended with status %d, not by SIGTERM" % (n, proc.returncode))
                elif not begun or begun[-1]["why"] != "quit" or any(e["save"] not in answered for e in begun):
                    part.fail("term run %d: the last save was not a committed quit: %s" % (n, begun[-1:]))
                else:
                    with lock:
                        stats["quit saved"] += 1
            if not killed and proc.returncode != 0:
                part.fail("kill run %d: ended by itself with status %d: %s" % (n, proc.returncode,
                                                                             err.decode(errors="replace")[-300:]))
            # The store this run opened was the one the last kill left: it must have opened cleanly.
            for line in log_lines(log):
                if "Prefs:" in line:
                    part.fail("kill run %d: the store left by the previous kill did not open cleanly: %s" % (n, line))
                    break
            else:
                with lock:
                    stats["reopened"] += 1 if n >= chains else 0
            committed, pending, whys = replay_save_log(saves, expected)
            verdict, values = read_store(store)
            ok = True
            if verdict != "ok" and not (verdict == "missing" and not committed):
                part.fail("kill run %d: integrity check: %s" % (n, verdict))
                ok = False
            elif values is None:
                part.fail("kill run %d: the store has no prefs table but other tables" % n)
                ok = False
            else:
                with lock:
                    stats["opened"] += 1
                if values == committed:
                    expected = committed
                elif pending is not None and values == pending:
                    expected = pending
                    with lock:
                        stats["pending"] += 1
                else:
                    lost = {k: v for k, v in committed.items() if values.get(k) != v}
                    extra = {k: v for k, v in values.items() if k not in committed}
                    part.fail("kill run %d (killed after %.2fs): store differs from its save log: missing or "
                              "changed %s, unexpected %s" % (n, delay, lost, extra))
                    ok = False
                    expected = values
            with lock:
                if ok:
                    stats["intact"] += 1
                    stats["keys"] += len(expected)
                for why, count in whys.items():
                    stats["saves"][why] = stats["saves"].get(why, 0) + count
        # The last kill's store opens in the game too.
        log = data / "log-final.txt"
        code, _, err = run([str(opts.bin), "sim", "--data-dir", str(data), "--log", str(log), "--seconds", "0.1"],
                           timeout=60)
        bad = [line for line in log_lines(log) if "Prefs:" in line]
        if code != 0 or bad:
            part.fail("kill chain %d: the game did not open the last store cleanly: %s %s" % (index, bad, err[-200:]))
        else:
            with lock:
                stats["reopened"] += 1

    with concurrent.futures.ThreadPoolExecutor(chains) as pool:
        for future in [pool.submit(chain, i, runs) for i, runs in enumerate(plan)]:
            future.result()
    part.row("bot runs (SIGKILL, every fifth SIGTERM, at random moments)", opts.kills, stats["runs"])
    part.row("  of which killed mid-run", stats["killed"], stats["killed"])
    part.row("  of which stopped by SIGTERM, saved on the way out", stats["termed"], stats["quit saved"])
    part.row("stores opened, integrity_check ok", stats["runs"], stats["opened"])
    part.row("stores holding exactly what was committed", stats["runs"], stats["intact"])
    part.row("  keys checked (sum over runs)", stats["keys"], stats["keys"])
    part.row("  killed between a save and its commit", stats["pending"], stats["pending"])
    part.row("killed stores the game reopened cleanly", stats["runs"], stats["reopened"])
    committed = ", ".join("%s %d" % (why, count) for why, count in sorted(stats["saves"].items()))
    part.row("save points committed: " + committed, sum(stats["saves"].values()), sum(stats["saves"].values()))


# --- store fuzz -----------------------------------------------------------------------------------

STORE_KINDS = ["random bytes", "truncated", "damaged page", "foreign schema", "wrong value types",
               "stray journal", "not a file", "locked"]
STORE_NOTES = {"stray journal": "stray journal beside a sound store (store kept whole)"}


def make_sample_store(opts):
    """A real store the game wrote: one bot level's worth of keys."""
    data = opts.work / "store-sample"
    shutil.rmtree(data, ignore_errors=True)
    code, _, err = run([str(opts.bin), "sim", "--bot", "--seed", "7", "--data-dir", str(data)], timeout=120)
    if code != 0:
        raise SystemExit("soak: the sample store could not be made: " + err[-300:])
    return (data / "prefs.sqlite").read_bytes()


def damage_store(kind, rng, sample, folder):
    """Writes a damaged store of `kind` into `folder`; returns a note of what it did."""
    store = folder / "prefs.sqlite"
    page = int.from_bytes(sample[16:18], "big") or 65536
    if kind == "random bytes":
        size = rng.choice([1, 15, 16, 99, 100, 512, page, 3 * page, rng.randint(1, 65536)])
        head = b"SQLite format 3\0" if rng.random() < 0.5 else b""
        store.write_bytes((head + rng.randbytes(size))[:max(size, 1)])
        return "%d bytes%s" % (size, " after the magic" if head else "")
    if kind == "truncated":
        cut = rng.randint(1, len(sample) - 1)
        store.write_bytes(sample[:cut])
        return "cut at %d of %d" % (cut, len(sample))
    if kind == "damaged page":
        data = bytearray(sample)
        pages = len(sample) // page
        which = rng.randrange(pages)
        start = which * page + (rng.randrange(0, 100) if which == 0 else 0)
        end = which * page + page if rng.random() < 0.5 else min(start + rng.randint(8, 64), len(data))
        # Header and b-tree page headers: the parts whose damage a reader must notice.
        if which > 0 and end - start < page:
            start = which * page
        data[start:end] = rng.randbytes(end - start)
        store.write_bytes(bytes(data))
        return "page %d bytes %d..%d" % (which + 1, start, end)
    if kind in ("foreign schema", "wrong value types"):
        db = sqlite3.connect(str(store))
        if kind == "foreign schema":
            choice = rng.randrange(5)
            sql = [
                "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);",
                "CREATE TABLE prefs(k TEXT, v TEXT, extra INTEGER); PRAGMA user_version=1;",
                "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
                "PRAGMA user_version=%d;" % rng.choice([2, 7, -1, 999]),
                "CREATE TABLE other(x); PRAGMA user_version=1;",
                "PRAGMA user_version=1;",
            ][choice]
        else:
            choice = rng.randrange(4)
            sql = ("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                   "PRAGMA user_version=1; INSERT INTO prefs VALUES('Name', 'Keeper');")
            sql += [
                "INSERT INTO prefs VALUES('Money', 2.5);",
                "INSERT INTO prefs VALUES('Money', x'00ff10');",
                "INSERT INTO prefs VALUES('Money', NULL);",
                "INSERT INTO prefs VALUES('Money', 99999999999);",
            ][choice]
        db.executescript(sql)
        db.commit()
        db.close()
        return "variant %d" % choice
    if kind == "stray journal":
        store.write_bytes(sample)
        journal = folder / "prefs.sqlite-journal"
        body = rng.randbytes(rng.randint(1, 4 * page))
        if rng.random() < 0.5:  # a journal with the right magic and a damaged rest
            body = bytes([0xD9, 0xD5, 0x05, 0xF9, 0x20, 0xA1, 0x63, 0xD7]) + body
        journal.write_bytes(body)
        return "journal of %d bytes" % len(body)
    if kind == "not a file":
        store.mkdir()
        (store / "x").write_text("x")
        return "a folder"
    if kind == "locked":
        store.write_bytes(sample)
        return "locked"
    raise ValueError(kind)


def store_fuzz(opts, part):
    rng = random.Random(opts.seed + 1)
    sample = make_sample_store(opts)
    _, sample_values = read_store(opts.work / "store-sample" / "prefs.sqlite")
    work = opts.work / "store"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    # Locked files cost the game's two-second wait each: a few of them prove the point.
    weights = [20, 20, 20, 12, 12, 8, 3, 5]
    cases = [(n, rng.choices(STORE_KINDS, weights)[0], rng.getrandbits(64)) for n in range(opts.stores)]
    tried = {kind: 0 for kind in STORE_KINDS}
    held = {kind: 0 for kind in STORE_KINDS}
    harmless_count = {}
    lock = threading.Lock()
    deadline = time.monotonic() + opts.part_seconds

    def one(case):
        n, kind, seed = case
        if time.monotonic() > deadline:
            part.fail("store: out of time before case %d" % n)
            return
        case_rng = random.Random(seed)
        folder = work / ("case%d" % n)
        folder.mkdir()
        note = damage_store(kind, case_rng, sample, folder)
        store = folder / "prefs.sqlite"
        log = folder / "log.txt"
        script = folder / "script.txt"
        script.write_text("pref SoakMark %d\nframes 10\ndump\n" % n)
        holder = None
        before = None
        if kind == "locked":
            before = store.read_bytes()
            holder = sqlite3.connect(str(store), isolation_level=None)
            holder.execute("BEGIN EXCLUSIVE")
        try:
            code, out, err = run([str(opts.bin), "sim", "--data-dir", str(folder), "--log", str(log),
                                  "--script", str(script)], timeout=60)
        finally:
            if holder is not None:
                holder.execute("COMMIT")
                holder.close()
        problems = []
        if code != 0:
            problems.append("exit %d: %s" % (code, err[-300:]))
        logged = [line for line in log_lines(log) if "Prefs:" in line]
        harmless = False
        if not logged and kind == "damaged page":
            # Some header bytes are not read at all (the reserved space, the writer's version): damage
            # there loses nothing, and then every key must read back as it was.
            verdict, values = read_store(store)
            kept = {k: v for k, v in (values or {}).items() if k != "SoakMark"}
            harmless = verdict == "ok" and kept == sample_values
        if not logged and kind != "stray journal" and not harmless:
            problems.append("no error logged")
        dump = next((line for line in out.splitlines() if line.startswith("{")), None)
        if dump is None or json.loads(dump).get("prefs", {}).get("SoakMark") != n:
            problems.append("the game did not run on it (no dump with its own write)")
        if kind == "locked":
            # Another game's file is left alone: not moved aside, not written.
            if store.read_bytes() != before:
                problems.append("the locked file was changed")
        elif kind == "wrong value types":
            verdict, values = read_store(store)
            if verdict != "ok" or values is None or values.get("SoakMark") != n or values.get("Name") != "Keeper":
                problems.append("the sound rows were not kept with the new write: %s %s" % (verdict, values))
        else:
            verdict, values = read_store(store)
            moved = list(folder.glob("prefs.sqlite.corrupt*"))
            if verdict != "ok" or values is None or values.get("SoakMark") != n:
                problems.append("the fresh store does not hold the run's write: %s %s" % (verdict, values))
            if not moved and kind != "stray journal" and not harmless:
                problems.append("the damaged file was not kept aside")
            if kind == "stray journal":
                # A journal that is not a sound one is set aside by SQLite: the store stays whole.
                kept = {k: v for k, v in sample_values.items() if k != "SoakMark"}
                if any(values.get(k) != v for k, v in kept.items()):
                    problems.append("the store lost keys to the stray journal")
        with lock:
            tried[kind] += 1
            if problems:
                part.fail("store case %d (%s, %s): %s" % (n, kind, note, "; ".join(problems)))
            else:
                held[kind] += 1
                harmless_count[kind] = harmless_count.get(kind, 0) + (1 if harmless else 0)
                shutil.rmtree(folder, ignore_errors=True)

    with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
        list(pool.map(one, cases))
    for kind in STORE_KINDS:
        part.row(STORE_NOTES.get(kind, kind), tried[kind], held[kind])
        if harmless_count.get(kind):
            part.row("  of which in unread header bytes (every key read back)", harmless_count[kind],
                     harmless_count[kind])


# --- content fuzz ---------------------------------------------------------------------------------

CONTENT_KINDS = ["type changed", "key dropped", "reference broken", "number out of range"]
# Read by the platform layer, checked for syntax only: no field there has a type to break.
UNTYPED = {"config.json"}


def walk(value, pointer=""):
    """Every (pointer, parent, key, value) below `value`."""
    if isinstance(value, dict):
        for key, child in value.items():
            p = pointer + "/" + key.replace("~", "~0").replace("/", "~1")
            yield p, value, key, child
            yield from walk(child, p)
    elif isinstance(value, list):
        for index, child in enumerate(value):
            p = "%s/%d" % (pointer, index)
            yield p, value, index, child
            yield from walk(child, p)


def mutate(kind, doc, rng, content):
    """Applies one mutation of `kind` to the parsed file; returns (pointer, note) or None when the
    file offers no place for it."""
    places = list(walk(doc))
    if kind == "type changed":
        # A value's JSON type swapped for one no field of that place reads.
        options = places
        if not options:
            return None
        pointer, parent, key, value = rng.choice(options)
        if isinstance(value, bool):
            new = rng.choice([{"soak": 1}, 1, "true"])
        elif isinstance(value, (int, float)):
            new = rng.choice([{"soak": value}, str(value), True])
        elif isinstance(value, str):
            new = rng.choice([{"soak": value}, 7, False, [value]])
        elif value is None:
            new = {"soak": None}
        elif isinstance(value, list):
            new = {"soak": 1} if rng.random() < 0.5 else True
        else:
            new = [1, "soak"] if rng.random() < 0.5 else True
        parent[key] = new
        return pointer, "%s -> %s" % (type(value).__name__, json.dumps(new))
    if kind == "key dropped":
        # Keys every reader needs: a component's type, a placed template's path, the text tables'
        # entries, a level's stages, a named entry's fields the loader requires.
        options = [p for p in places if content.is_required(p)]
        if not options:
            return None
        pointer, parent, key, value = rng.choice(options)
        del parent[key]
        return pointer, "dropped %s" % key
    if kind == "reference broken":
        options = [p for p in places if isinstance(p[3], str) and content.is_reference(p)]
        if not options:
            return None
        pointer, parent, key, value = rng.choice(options)
        parent[key] = value + "_gone"
        return pointer, "%r -> %r" % (value, parent[key])
    if kind == "number out of range":
        options = [p for p in places if isinstance(p[3], (int, float)) and not isinstance(p[3], bool)]
        if not options:
            return None
        pointer, parent, key, value = rng.choice(options)
        parent[key] = rng.choice([1e40, -1e40])
        return pointer, "%r -> %r" % (value, parent[key])
    raise ValueError(kind)


class ContentModel:
    """What the mutator knows of the content's shape: which keys a reader needs, which strings name
    other content."""

    def __init__(self, root):
        self.root = root
        self.materials = set(json.loads((root / "materials.json").read_text()).keys())
        self.current = ""

    def is_required(self, place):
        pointer, parent, key, value = place
        if self.current == "localization/English.json":
            # The English table is the list of keys (the others are checked against it): without one
            # of its entries it is a smaller table, still whole. Each entry needs its key and text.
            return key in ("key", "value")
        if self.current.startswith("localization/"):
            # Every other table has every entry, each with its key and its text.
            return (isinstance(parent, list) and isinstance(value, dict)) or key in ("key", "value")
        if self.current.startswith("balance/levels/"):
            return key in ("Stage1", "Stage2", "Stage3", "Stage4", "Stage5")
        # A component's type; a placed template's path.
        return isinstance(parent, dict) and key == "type" and "/components/" in pointer

    def is_reference(self, place):
        pointer, parent, key, value = place
        # Names an object or a layer is given are definitions, not references to one.
        if key == "name" or (self.current == "project.json" and not pointer.startswith(("/scenes", "/resources"))):
            return False
        return bool(value) and ((self.root / (value + ".json")).is_file() or value in self.materials)


def content_fuzz(opts, part):
    rng = random.Random(opts.seed + 2)
    source = ROOT / "content"
    files = sorted(str(p.relative_to(source)) for p in source.rglob("*.json") if p.name not in UNTYPED)
    work = opts.work / "content"
    shutil.rmtree(work, ignore_errors=True)
    workers = max(1, opts.jobs)
    for w in range(workers):
        shutil.copytree(source, work / ("w%d" % w) / "content")
    model = ContentModel(source)
    cases = []
    while len(cases) < opts.contents:
        kind = CONTENT_KINDS[len(cases) % len(CONTENT_KINDS)]
        relative = rng.choice(files)
        doc = json.loads((source / relative).read_text())
        model.current = relative
        result = mutate(kind, doc, rng, model)
        if result is None:
            continue
        cases.append((len(cases), kind, relative, result[0], result[1], json.dumps(doc, indent=1)))
    tried = {kind: 0 for kind in CONTENT_KINDS}
    held = {kind: 0 for kind in CONTENT_KINDS}
    pointed = {"exact": 0}
    lock = threading.Lock()
    free = list(range(workers))
    deadline = time.monotonic() + opts.part_seconds

    def one(case):
        n, kind, relative, pointer, note, text = case
        if time.monotonic() > deadline:
            part.fail("content: out of time before case %d" % n)
            return
        with lock:
            w = free.pop()
        folder = work / ("w%d" % w)
        content = folder / "content"
        target = content / relative
        original = (source / relative).read_bytes()
        problems = []
        try:
            target.write_text(text)
            code, out, err = run([str(opts.bin), "validate", "--content", str(content)], timeout=60)
            name = "content/" + relative
            lines = [line for line in err.splitlines() if line.startswith(name + ": /")]
            if code != 1:
                problems.append("validate exit %d" % code + (" (accepted it)" if code == 0 else ": " + err[-300:]))
            elif not lines:
                problems.append("validate named no JSON path in %s: %s" % (name, err[-300:]))
            elif any(line.startswith(name + ": " + pointer) for line in lines):
                with lock:
                    pointed["exact"] += 1
            env = dict(os.environ, DRIFTHOLM_CONTENT=str(content))
            data = folder / "data"
            shutil.rmtree(data, ignore_errors=True)
            code, out, err = run([str(opts.bin), "sim", "--data-dir", str(data), "--seconds", "1"], timeout=60,
                                 env=env)
            named = [line for line in err.splitlines() if line.startswith("driftholm sim: content/")]
            if code != 1 or "not starting" not in err or not named:
                problems.append("the game did not refuse clearly: exit %d: %s" % (code, err[-300:]))
        finally:
            target.write_bytes(original)
            with lock:
                free.append(w)
        with lock:
            tried[kind] += 1
            if problems:
                part.fail("content case %d (%s in %s at %s, %s): %s" % (n, kind, relative, pointer, note,
                                                                          "; ".join(problems)))
            else:
                held[kind] += 1

    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        list(pool.map(one, cases))
    for kind in CONTENT_KINDS:
        part.row(kind, tried[kind], held[kind])
    total = sum(tried.values())
    part.row("  errors naming the mutated JSON path itself", total, pointed["exact"])
    shutil.rmtree(work, ignore_errors=True)


# --- sanitizer bot --------------------------------------------------------------------------------


def asan_bot(opts, part):
    if not opts.asan_bin.exists():
        part.fail("asan: no sanitizer build at %s" % opts.asan_bin)
        part.row("bot levels played under ASan+UBSan", opts.asan_levels, 0)
        return
    work = opts.work / "asan"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    # Small batches, so that the time bound stops the part between batches rather than in one.
    batch = 1 if opts.asan_levels <= opts.jobs else opts.asan_batch
    tasks = []
    left = opts.asan_levels
    while left > 0:
        tasks.append(min(batch, left))
        left -= tasks[-1]
    env = dict(os.environ, ASAN_OPTIONS="halt_on_error=1:detect_leaks=1",
               UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1")
    played = [0] * len(tasks)
    clean = [0] * len(tasks)
    # Past the deadline no batch starts; one under way finishes (a level takes about half a minute
    # of one core in this build), up to a bound that only a hung run reaches.
    deadline = time.monotonic() + opts.asan_seconds

    def one(i):
        if time.monotonic() > deadline:
            part.fail("asan: out of time before batch %d (%d levels)" % (i, tasks[i]))
            return
        seed = opts.seed * 1000 + i
        code, out, err = run([str(opts.asan_bin), "sim", "--bot", "--bot-levels", str(tasks[i]), "--seed", str(seed),
                              "--data-dir", str(work / ("run%d" % i)), "--seconds", "86400"],
                             timeout=600 * tasks[i], env=env)
        finding = "ERROR: AddressSanitizer" in err or "runtime error:" in err or "LeakSanitizer" in err
        dump = next((json.loads(line) for line in out.splitlines() if line.startswith("{")), None)
        if dump is not None:
            bot = dump.get("bot", {})
            played[i] = bot.get("levelsWon", 0) + bot.get("levelsLost", 0)
        if finding or code != 0:
            part.fail("asan batch %d (seed %d): exit %d: %s" % (i, seed, code, err[-1500:]))
        elif played[i] != tasks[i]:
            part.fail("asan batch %d: played %d of %d levels" % (i, played[i], tasks[i]))
        else:
            clean[i] = 1
            shutil.rmtree(work / ("run%d" % i), ignore_errors=True)

    with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
        list(pool.map(one, range(len(tasks))))
    part.row("bot levels played under ASan+UBSan", opts.asan_levels, sum(played))
    part.row("processes ending without a sanitizer finding", len(tasks), sum(clean))


# --- main -----------------------------------------------------------------------------------------


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--short", action="store_true", help="the quick version CI runs")
    parser.add_argument("--parts", default="kill,store,content,asan")
    parser.add_argument("--bin", type=Path, default=ROOT / "build" / "driftholm")
    parser.add_argument("--asan-bin", type=Path, default=ROOT / "build-asan" / "driftholm")
    parser.add_argument("--work", type=Path, default=ROOT / "build" / "soak")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 2))
    parser.add_argument("--seed", type=int, default=18)
    parser.add_argument("--asan-seconds", type=float, help="time bound of the sanitizer part (default: an hour)")
    parser.add_argument("--asan-batch", type=int, default=3, help="levels one sanitizer process plays")
    opts = parser.parse_args()
    full = not opts.short
    opts.kills = 100 if full else 10
    opts.stores = 1000 if full else 100
    opts.contents = 1000 if full else 100
    opts.asan_levels = 200 if full else 5
    opts.kill_max_seconds = 3.0
    # Each part stops by itself: past this it reports what it could not try as not held.
    opts.part_seconds = 1500 if full else 300
    opts.asan_seconds = opts.asan_seconds or (3600 if full else 600)
    opts.work = opts.work.resolve()
    opts.bin = opts.bin.resolve()
    opts.asan_bin = opts.asan_bin.resolve()
    if not opts.bin.exists():
        raise SystemExit("soak: no game binary at %s" % opts.bin)

    parts = []
    runners = {"kill": ("kill loop", kill_loop), "store": ("store fuzz", store_fuzz),
               "content": ("content fuzz", content_fuzz), "asan": ("sanitizer bot", asan_bot)}
    for key in opts.parts.split(","):
        title, runner = runners[key]
        part = Part(title)
        start = time.monotonic()
        print("soak: %s ..." % title, flush=True)
        runner(opts, part)
        part.seconds = time.monotonic() - start
        parts.append(part)

    width = max(len(what) for p in parts for what, _, _ in p.rows) + 2
    print()
    print("| part | what | tried | held |")
    print("| --- | --- | ---: | ---: |")
    for p in parts:
        for i, (what, tried, held) in enumerate(p.rows):
            label = "%s (%.0f s)" % (p.name, p.seconds) if i == 0 else ""
            print("| %s | %s | %d | %d |" % (label, what.ljust(width), tried, held))
    failures = [f for p in parts for f in p.failures]
    print()
    for failure in failures[:40]:
        print("FAILED: " + failure)
    if len(failures) > 40:
        print("... and %d more" % (len(failures) - 40))
    print("soak: %s" % ("%d did not hold" % len(failures) if failures else "everything held"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
