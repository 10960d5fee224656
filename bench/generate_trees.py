#!/usr/bin/env python3
"""Builds the seeded benchmark trees that bench/run scans.

Three kinds of tree, each a folder under the base folder:
  home  a home folder of about 60,000 files and 3-4 GiB with people's names for things and about
        8 % redundant copies among the files of 64 KiB and more;
  hash  about 200 files of 10-40 MiB, every one with a twin: reading and hashing dominate;
  walk  about 400,000 small files in 20,000 folders: listing and stat dominate.

The same kind, seed and scale always give the same names, sizes and bytes. Beside each tree,
NAME.params.json records what it was built with and NAME.groups.json the duplicate groups it holds
among files of MIN_SIZE bytes or more (paths relative to the tree, hard links included). A tree
whose marker matches is reused; anything else there is removed and built again.

No tree holds hidden entries, developer folders, system or package folders, Git working trees or
symbolic links, so every tool sees the same files whatever its default filters are.
"""

import argparse
import json
import math
import os
import random
import shutil
import struct
import sys
import time

GENERATOR_VERSION = 3
MIN_SIZE = 65536
KIB = 1024
MIB = 1024 * 1024
POOL_BYTES = 64 * MIB


class Plan:
    """The files of one tree before anything is written: names are unique per folder."""

    def __init__(self, rng):
        self.rng = rng
        self.files = []  # (relative path, size, content id, pool offset)
        self.links = []  # (relative path of the new link, relative path of an existing file)
        self.taken = set()
        self.next_content = 1

    def has(self, rel):
        return rel in self.taken

    def add(self, rel, size, content=None):
        """Adds a file with new content (or the content of an earlier entry) and returns its entry."""
        assert rel not in self.taken, rel
        self.taken.add(rel)
        if content is None:
            content = (self.next_content, self.rng.randrange(POOL_BYTES))
            self.next_content += 1
        entry = (rel, size, content[0], content[1])
        self.files.append(entry)
        return entry

    def link(self, rel, target_rel):
        assert rel not in self.taken, rel
        self.taken.add(rel)
        self.links.append((rel, target_rel))

    def unique(self, folder, stem, ext):
        """A name in folder that is still free: stem.ext, else stem with a word or number added."""
        rel = join(folder, stem + ext)
        n = 0
        while rel in self.taken:
            n += 1
            rel = join(folder, f"{stem} {chr(ord('a') + n % 26)}{n // 26 or ''}{ext}")
        return rel

    def duplicate_groups(self, min_size):
        """Paths (hard links included) grouped by content, for contents held by two paths or more."""
        by_content = {}
        size_of = {}
        for rel, size, cid, _ in self.files:
            size_of[rel] = size
            if size >= min_size:
                by_content.setdefault(cid, []).append(rel)
        content_of = {rel: cid for rel, _, cid, _ in self.files}
        for rel, target in self.links:
            if size_of[target] >= min_size:
                by_content[content_of[target]].append(rel)
        return sorted(sorted(g) for g in by_content.values() if len(g) >= 2)


def join(folder, name):
    return f"{folder}/{name}" if folder else name


def log_uniform(rng, low, high):
    return int(math.exp(rng.uniform(math.log(low), math.log(high))))


# ---------------------------------------------------------------------------------------------
# Words for names. Plain ASCII mostly, some accented and non-Latin names as real homes have.

DOC_WORDS = [
    "Budget", "Invoice", "Report", "Meeting notes", "Presentation", "Resume", "Contract", "Lease",
    "Tax return", "Receipt", "Itinerary", "Boarding pass", "Manual", "Quote", "Proposal", "Minutes",
    "Schedule", "Plan", "Summary", "Review", "Letter", "Statement", "Payslip", "Insurance",
    "Warranty", "Recipe", "Menu", "Ticket", "Application", "Certificate", "Thesis", "Draft",
    "Agenda", "Roadmap", "Brochure", "Floor plan", "Offer", "Timesheet", "Newsletter", "Handbook",
    "Checklist", "Policy", "Reference letter", "Transcript", "Portfolio", "Estimate", "Notice",
]
DOC_QUALIFIERS = [
    "2017", "2018", "2019", "2020", "2021", "2022", "2023", "2024", "Q1", "Q2", "Q3", "Q4",
    "final", "v2", "v3", "signed", "scan", "January", "March", "June", "September", "November",
    "Lisbon", "Berlin", "client", "team", "Atlas", "Orion", "home", "car", "school", "kids",
    "old", "new", "EN", "DE", "summer", "winter", "draft 2", "approved", "for review", "ACME",
]
UNICODE_WORDS = [
    "Café", "Übersicht", "Résumé", "São Paulo", "Zürich", "Ελλάδα", "東京", "Kraków", "Åland",
    "Straße", "Málaga", "Čeština", "Niño", "Reykjavík", "Ångström",
]
DOC_EXTS = [".pdf"] * 6 + [".docx"] * 3 + [".xlsx"] * 2 + [".pptx", ".odt", ".pages", ".rtf"]
SMALL_EXTS = [".txt", ".md", ".csv", ".json", ".xml", ".ics", ".vcf", ".html", ".log"]
EVENTS = [
    "Holiday", "Birthday", "Wedding", "Christmas", "Hiking", "Beach", "Garden", "Graduation",
    "Concert", "Road trip", "Zoo", "Museum", "Skiing", "Camping", "Party", "Family visit",
]
PLACES = [
    "Lisbon", "Rome", "Paris", "Oslo", "Prague", "Vienna", "Porto", "Seville", "Dublin", "Kyoto",
    "Lake", "Mountains", "Coast", "Grandma", "Island", "City",
]
ARTISTS = [
    "The Quiet Rooms", "Marta Blue", "Northern Lines", "Paper Kites Club", "Elena Ruiz",
    "Low Tide", "Johann Weber Trio", "Saltwater", "Nova Park", "The Late Trains", "Mika Sato",
    "Orchestra of Dawn", "Grey Harbour", "Lumen", "Old Oak Band", "Sofía Marín",
]
TRACK_WORDS = [
    "Morning", "Rain", "Harbour", "Lights", "River", "Home", "Echoes", "Gold", "Silence", "Ghosts",
    "Summer", "Paper", "Glass", "Stars", "Roads", "Letters", "Waves", "Fire", "Snow", "Stone",
]
PROJECT_NAMES = [
    "atlas-web", "budget-tracker", "photo-sorter", "thesis", "garden-planner", "weather-station",
    "recipe-book", "invoice-tool", "game-jam-2022", "home-automation", "blog", "cv-site",
    "data-analysis", "chess-engine", "music-tagger", "arduino-clock", "map-tiles", "notes-app",
    "raytracer", "scraper",
]
MODULE_WORDS = [
    "core", "util", "api", "models", "views", "handlers", "parser", "render", "storage", "net",
    "config", "cli", "widgets", "layout", "io", "math", "auth", "cache", "jobs", "report",
]
SOURCE_EXTS = [".py", ".ts", ".js", ".cpp", ".h", ".go", ".rs", ".java", ".css", ".html"]


def doc_stem(rng):
    word = rng.choice(DOC_WORDS)
    if rng.random() < 0.04:
        word = f"{word} {rng.choice(UNICODE_WORDS)}"
    form = rng.random()
    if form < 0.45:
        return f"{word} {rng.choice(DOC_QUALIFIERS)}"
    if form < 0.65:
        return f"{word}_{rng.choice(DOC_QUALIFIERS).replace(' ', '_')}"
    if form < 0.8:
        return f"{word}-{rng.randrange(1, 999):03d}"
    if form < 0.9:
        return f"{rng.randrange(2015, 2025)}-{rng.randrange(1, 13):02d}-{rng.randrange(1, 29):02d} {word}"
    return word


# ---------------------------------------------------------------------------------------------
# The home-like tree.


def home_folders(rng, scale):
    """The folders of the home-like tree, by what they hold."""
    f = {}
    years = list(range(2015, 2025))
    f["work"] = [
        f"Documents/Work/{area}/{year}"
        for area in ["Reports", "Presentations", "Meetings", "Contracts", "Invoices"]
        for year in years[3:]
    ] + [f"Documents/Work/Clients/{c}" for c in ["ACME", "Globex", "Initech", "Umbrella", "Hooli", "Stark Industries"]]
    f["personal"] = [
        f"Documents/Personal/{area}" for area in ["Insurance", "Medical", "Car", "House", "Bank", "Pension"]
    ] + [f"Documents/Personal/Taxes/{y}" for y in years]
    f["school"] = [
        f"Documents/School/{course}/Week {w}"
        for course in ["Statistics 101", "Art History", "Linear Algebra", "Français B1", "Economics"]
        for w in range(1, 9)
    ]
    f["misc_docs"] = ["Documents", "Documents/Manuals", "Documents/Letters", "Documents/Recipes",
                      "Documents/Mail Attachments"] + [f"Documents/Scans/{y}" for y in years]
    events = []
    for year in years:
        for _ in range(max(1, round(6 * scale))):
            month, day = rng.randrange(1, 13), rng.randrange(1, 29)
            name = f"{year}-{month:02d}-{day:02d} {rng.choice(EVENTS)} {rng.choice(PLACES)}"
            events.append(f"Pictures/{year}/{name}")
    f["photo_events"] = sorted(set(events))
    f["web"] = [f"Pictures/Web/{topic}" for topic in ["Wallpapers", "Memes", "Inspiration", "Maps", "Logos", "Art"]] + [
        "Pictures/Edited", "Pictures/Scans", "Downloads", "Downloads/Images", "Desktop/To sort"]
    f["screens"] = ["Pictures/Screenshots", "Desktop"]
    f["albums"] = []
    for artist in ARTISTS:
        for _ in range(rng.randrange(1, 4)):
            f["albums"].append(f"Music/{artist}/{rng.choice(TRACK_WORDS)} {rng.choice(TRACK_WORDS)}")
    f["albums"] = sorted(set(f["albums"]))
    f["videos"] = [f"Movies/Home Videos/{y}" for y in years[5:]] + ["Movies", "Downloads"]
    f["downloads"] = ["Downloads", "Downloads/Archive", "Downloads/Installers", "Desktop", "Desktop/Old Desktop 2021"]
    f["notes"] = [f"Documents/Notes/{t}" for t in ["Ideas", "Journal", "Reading", "Work", "Travel", "Cooking"]]
    return f


def add_projects(plan, rng, count):
    """Nested source trees under Documents/Projects: small files, a few data files above 64 KiB."""
    made = 0
    names = PROJECT_NAMES[:]
    per_project = max(1, count // len(names))
    for project in names:
        base = f"Documents/Projects/{project}"
        for top in ["README.md", "LICENSE", "CHANGELOG.md", "Makefile"]:
            plan.add(join(base, top), log_uniform(rng, 300, 20 * KIB))
            made += 1
        dirs = [f"{base}/docs", f"{base}/tests", f"{base}/assets/icons", f"{base}/scripts"]
        for _ in range(max(2, per_project // 40)):
            depth = rng.randrange(1, 5)
            parts = [rng.choice(MODULE_WORDS) for _ in range(depth)]
            dirs.append(f"{base}/src/" + "/".join(parts))
        dirs = sorted(set(dirs))
        target = made + per_project
        while made < target and made < count:
            folder = rng.choice(dirs)
            if folder.endswith("icons"):
                stem, ext, size = f"icon_{rng.randrange(10000):04d}", ".png", log_uniform(rng, 200, 12 * KIB)
            elif folder.endswith("docs"):
                stem, ext, size = rng.choice(MODULE_WORDS) + f"_{rng.randrange(100)}", ".md", log_uniform(rng, 500, 30 * KIB)
            else:
                stem = f"{rng.choice(MODULE_WORDS)}_{rng.choice(MODULE_WORDS)}"
                ext, size = rng.choice(SOURCE_EXTS), log_uniform(rng, 150, 40 * KIB)
            plan.add(plan.unique(folder, stem, ext), size)
            made += 1
        if rng.random() < 0.5:  # sample data checked into the project
            plan.add(plan.unique(f"{base}/data", "sample", ".csv"), log_uniform(rng, 80 * KIB, 3 * MIB))
            made += 1
    return made


def build_home(plan, rng, scale):
    f = home_folders(rng, scale)
    total_files = round(60000 * scale)
    large = []  # originals of 64 KiB or more that copies may be made of, with their kind

    def many(n, make):
        for _ in range(max(1, round(n * scale))):
            large.append(make())

    camera = [0]

    def photo():
        camera[0] += 1
        folder = rng.choice(f["photo_events"])
        name = rng.choice(["IMG_{:04d}.jpg", "IMG_{:04d}.JPG", "DSC_{:04d}.jpg", "PXL_{:04d}.jpg"]).format(camera[0] % 10000)
        return plan.add(plan.unique(folder, name[:-4], name[-4:]), rng.randrange(1200 * KIB, 4500 * KIB)), "photo"

    def screenshot():
        folder = rng.choice(f["screens"])
        stem = f"Screenshot {rng.randrange(2019, 2025)}-{rng.randrange(1, 13):02d}-{rng.randrange(1, 29):02d} at {rng.randrange(24):02d}.{rng.randrange(60):02d}.{rng.randrange(60):02d}"
        return plan.add(plan.unique(folder, stem, ".png"), log_uniform(rng, 100 * KIB, 1500 * KIB)), "image"

    def frame():
        # Exported frames of one resolution: equal sizes, different contents.
        stem = f"frame_{len(plan.files):05d}"
        return plan.add(plan.unique("Pictures/Exports", stem, ".bmp"), 1920 * 1080 * 3 + 54), "image"

    def track():
        folder = rng.choice(f["albums"])
        stem = f"{rng.randrange(1, 15):02d} {rng.choice(TRACK_WORDS)} {rng.choice(TRACK_WORDS)}"
        return plan.add(plan.unique(folder, stem, ".mp3"), rng.randrange(2500 * KIB, 9 * MIB)), "music"

    def video():
        folder = rng.choice(f["videos"])
        stem = f"VID_{rng.randrange(2020, 2025)}{rng.randrange(1, 13):02d}{rng.randrange(1, 29):02d}_{rng.randrange(240000):06d}"
        return plan.add(plan.unique(folder, stem, ".mp4"), rng.randrange(30 * MIB, 120 * MIB)), "video"

    def document():
        folder = rng.choice(f["work"] + f["personal"] + f["school"] + f["misc_docs"] + f["downloads"])
        return plan.add(plan.unique(folder, doc_stem(rng), rng.choice(DOC_EXTS)), log_uniform(rng, 64 * KIB, 640 * KIB)), "doc"

    def web_image():
        folder = rng.choice(f["web"] + f["photo_events"][:5])
        stem = rng.choice([f"image_{rng.randrange(100000)}", f"{rng.choice(TRACK_WORDS)} {rng.choice(PLACES)}",
                           f"download ({rng.randrange(1, 40)})", f"{rng.randrange(10**8, 10**9)}_n"])
        ext = rng.choice([".jpg", ".jpg", ".png", ".webp", ".gif"])
        return plan.add(plan.unique(folder, stem, ext), log_uniform(rng, 64 * KIB, 192 * KIB)), "image"

    def archive():
        folder = rng.choice(f["downloads"])
        stem = rng.choice(["setup", "installer", "driver", "fonts", "backup", "export", "photos", "invoices"])
        stem = f"{stem}-{rng.randrange(1, 30)}.{rng.randrange(10)}"
        ext = rng.choice([".zip", ".tar.gz", ".deb", ".iso", ".7z"])
        return plan.add(plan.unique(folder, stem, ext), log_uniform(rng, 200 * KIB, 40 * MIB)), "archive"

    many(300, photo)
    many(250, screenshot)
    many(12, frame)
    many(80, track)
    many(4, video)
    many(2500, document)
    many(5500, web_image)
    many(30, archive)

    # Redundant copies: 8 % of all files of 64 KiB or more, in groups of two to four.
    copies_wanted = round(len(large) * 0.08 / 0.92)
    copies = 0
    while copies < copies_wanted:
        (rel, size, cid, offset), kind = rng.choice(large)
        extra = rng.choices([1, 2, 3], weights=[85, 12, 3])[0]
        for j in range(1, extra + 1):
            if copies >= copies_wanted:
                break
            plan.add(copy_name(plan, rng, rel, kind, j), size, (cid, offset))
            copies += 1

    # Hard links: files that appear twice but free nothing.
    for _ in range(max(1, round(15 * scale))):
        (rel, _, _, _), _ = rng.choice(large)
        name = rel.rsplit("/", 1)[-1]
        stem, ext = os.path.splitext(name)
        plan.link(plan.unique(rng.choice(["Desktop", "Documents/Linked"]), stem, ext), rel)

    # Small files fill the tree up to its file count.
    made = len(plan.files) + len(plan.links)
    remaining = max(0, total_files - made)
    made_projects = add_projects(plan, rng, remaining // 2)
    remaining -= made_projects
    small_done = 0
    small_entries = []
    while small_done < remaining:
        pick = rng.random()
        if pick < 0.35:
            folder = rng.choice(f["notes"] + f["misc_docs"])
            entry = plan.add(plan.unique(folder, doc_stem(rng), rng.choice(SMALL_EXTS)), log_uniform(rng, 40, 60 * KIB))
        elif pick < 0.7:
            folder = rng.choice(f["web"] + f["photo_events"])
            entry = plan.add(plan.unique(folder, f"thumb_{rng.randrange(100000):05d}", ".jpg"), log_uniform(rng, 2 * KIB, 63 * KIB))
        elif pick < 0.9:
            folder = rng.choice(f["work"] + f["school"] + f["personal"])
            entry = plan.add(plan.unique(folder, doc_stem(rng), rng.choice(DOC_EXTS)), log_uniform(rng, 8 * KIB, 63 * KIB))
        elif pick < 0.99 and small_entries:
            # Small copies exist too; every tool passes over them (below 64 KiB).
            rel, size, cid, offset = rng.choice(small_entries)
            entry = plan.add(copy_name(plan, rng, rel, "doc", 1), size, (cid, offset))
        else:
            folder = rng.choice(f["downloads"] + f["notes"])
            entry = plan.add(plan.unique(folder, rng.choice(["Untitled", "New Document", "empty", "todo"]), ".txt"), 0)
        small_entries.append(entry)
        small_done += 1


def copy_name(plan, rng, rel, kind, j):
    """Where a person would have left a copy of rel: a numbered name, a "copy" name, another folder."""
    folder, name = rel.rsplit("/", 1) if "/" in rel else ("", rel)
    stem, ext = os.path.splitext(name)
    if name.endswith(".tar.gz"):
        stem, ext = name[: -len(".tar.gz")], ".tar.gz"
    while True:
        way = rng.random()
        if way < 0.3:
            candidate = join(folder, f"{stem} ({j}){ext}")
        elif way < 0.5:
            candidate = join(folder, f"{stem} copy{'' if j == 1 else f' {j}'}{ext}")
        elif way < 0.6:
            candidate = join(folder, f"{stem}-copy{ext}" if j == 1 else f"{stem}_{j}{ext}")
        elif way < 0.72 and kind == "photo":
            candidate = f"Pictures/Phone Backup/DCIM/{100 + rng.randrange(8)}APPLE/IMG_{rng.randrange(10000):04d}{ext.upper()}"
        elif way < 0.86:
            candidate = join(f"Backups/Old Laptop 2019/{folder}".rstrip("/"), name)
        else:
            candidate = join(rng.choice(["Downloads", "Desktop", "Backups/USB stick", "Documents/Sent"]), name)
        if not plan.has(candidate):
            return candidate
        j += 1


# ---------------------------------------------------------------------------------------------
# The hash-bound and walk-bound trees.


def build_hash(plan, rng, scale):
    pairs = max(2, round(100 * scale))
    for i in range(1, pairs + 1):
        day = 1 + (i - 1) // 10
        size = rng.randrange(10 * MIB, 40 * MIB)
        original = plan.add(f"Footage/Day {day:02d}/clip_{i:03d}.mov", size)
        if i % 4 == 0:
            twin = f"Footage/Day {day:02d}/clip_{i:03d} (1).mov"
        elif i % 4 == 1:
            twin = f"Exports/clip_{i:03d} copy.mov"
        else:
            twin = f"Footage backup/Day {day:02d}/clip_{i:03d}.mov"
        plan.add(twin, size, (original[2], original[3]))


def build_walk(plan, rng, scale):
    folders = max(10, round(20000 * scale))
    files = max(100, round(400000 * scale))
    tops = max(2, round(20 * scale ** (1 / 3)))
    mids = max(2, round(40 * scale ** (1 / 3)))
    per_mid = max(1, math.ceil(folders / (tops * mids)))
    leaves = []
    for t in range(tops):
        for m in range(mids):
            for c in range(per_mid):
                if len(leaves) < folders:
                    leaves.append(f"Collection {t:02d}/Volume {m:03d}/Chapter {c:02d}")
    for i in range(files):
        folder = leaves[i % len(leaves)]
        roll = rng.random()
        size = 0 if roll < 0.01 else log_uniform(rng, 16, 60 * KIB) if roll < 0.03 else log_uniform(rng, 16, 4 * KIB)
        plan.add(f"{folder}/page_{i // len(leaves):04d}.txt", size)
    # A few large files, half of them in twin pairs, so there is something to agree on.
    for i in range(max(2, round(25 * scale))):
        size = rng.randrange(64 * KIB, 512 * KIB)
        first = plan.add(f"{rng.choice(leaves)}/scan_{i:03d}.pdf", size)
        if i % 2 == 0:
            plan.add(f"{rng.choice(leaves)}/scan_{i:03d} (1).pdf", size, (first[2], first[3]))


BUILDERS = {"home": build_home, "hash": build_hash, "walk": build_walk}


# ---------------------------------------------------------------------------------------------
# Writing.


def make_pool(seed):
    return memoryview(random.Random(f"kelva-bench-pool-{seed}").randbytes(POOL_BYTES))


def write_content(fd, pool, size, cid, offset):
    """Writes the content id (8 bytes) and then size-8 bytes of the pool from offset, wrapping."""
    head = struct.pack("<Q", cid)[:size]
    write_all(fd, head)
    left = size - len(head)
    while left > 0:
        n = min(left, POOL_BYTES - offset)
        write_all(fd, pool[offset : offset + n])
        left -= n
        offset = 0


def write_all(fd, data):
    view = memoryview(data)
    while view:
        view = view[os.write(fd, view) :]


def write_plan(plan, root, pool):
    made_dirs = set()
    for rel, size, cid, offset in plan.files:
        path = os.path.join(root, rel)
        folder = os.path.dirname(path)
        if folder not in made_dirs:
            os.makedirs(folder, exist_ok=True)
            made_dirs.add(folder)
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        try:
            write_content(fd, pool, size, cid, offset)
        finally:
            os.close(fd)
    for rel, target in plan.links:
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        os.link(os.path.join(root, target), path)


def params_of(kind, seed, scale):
    return {"kind": kind, "seed": seed, "scale": scale, "generator": GENERATOR_VERSION}


def stored_marker(base, kind):
    """The marker of the tree of that kind under base, or None when there is no complete tree."""
    root = os.path.join(base, kind)
    try:
        with open(root + ".params.json", encoding="utf-8") as f:
            stored = json.load(f)
    except (OSError, ValueError):
        return None
    return stored if os.path.isdir(root) and os.path.isfile(root + ".groups.json") else None


def tree_is_current(base, kind, seed, scale):
    """True when the tree of that kind under base was built with these parameters."""
    stored = stored_marker(base, kind)
    return bool(stored) and stored.get("params") == params_of(kind, seed, scale)


def ensure_tree(base, kind, seed, scale, log=print):
    """Returns (tree path, summary); builds the tree unless one with the same parameters is there."""
    root = os.path.join(base, kind)
    marker = root + ".params.json"
    params = params_of(kind, seed, scale)
    stored = stored_marker(base, kind)
    if stored and stored.get("params") == params:
        return root, stored["summary"]
    for stale in (marker, root + ".groups.json"):
        if os.path.exists(stale):
            os.remove(stale)
    if os.path.exists(root):
        shutil.rmtree(root)
    os.makedirs(base, exist_ok=True)

    started = time.monotonic()
    rng = random.Random(f"kelva-bench-{kind}-{seed}-{scale}")
    plan = Plan(rng)
    BUILDERS[kind](plan, rng, scale)
    write_plan(plan, root, make_pool(seed))
    groups = plan.duplicate_groups(MIN_SIZE)
    size_of = {rel: size for rel, size, _, _ in plan.files}
    sizes = list(size_of.values()) + [size_of[target] for _, target in plan.links]
    duplicate_paths = sum(len(g) for g in groups)
    summary = {
        "files": len(sizes),
        "folders": sum(len(d) for _, d, _ in os.walk(root)),
        "bytes": sum(size_of.values()),  # on disk: a hard link adds no bytes
        "files_min_size": sum(1 for s in sizes if s >= MIN_SIZE),
        "duplicate_groups": len(groups),
        "duplicate_paths": duplicate_paths,
        "redundant_copies": duplicate_paths - len(groups),
        "hard_links": len(plan.links),
    }
    with open(root + ".groups.json", "w", encoding="utf-8") as f:
        json.dump(groups, f, ensure_ascii=False)
    with open(marker, "w", encoding="utf-8") as f:
        json.dump({"params": params, "summary": summary}, f, indent=2)
    log(f"built {kind} tree in {time.monotonic() - started:.1f} s: {root}")
    return root, summary


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("kinds", nargs="*", metavar="KIND", help="home, hash or walk (default: all)")
    parser.add_argument("--base", default="/tmp/kelva-bench")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--scale", type=float, default=1.0)
    args = parser.parse_args()
    unknown = [k for k in args.kinds if k not in BUILDERS]
    if unknown:
        parser.error(f"unknown tree kind: {', '.join(unknown)}")
    for kind in args.kinds or list(BUILDERS):
        root, summary = ensure_tree(args.base, kind, args.seed, args.scale)
        print(root, json.dumps(summary))
    return 0


if __name__ == "__main__":
    sys.exit(main())
