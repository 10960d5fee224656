#!/usr/bin/env python3
"""Builds the seeded trees that bench/scale scans. Every file is sparse: small files are holes of
their size, candidates hold a short header that tells their content apart and holes after it, so a
million files take little more disk than their folders.

Kinds, each a folder under the base folder (default /tmp/kelva-bench):
  scale-1m    1,000,000 files in 50,000 folders: the candidate set below and 994,000 files under
              64 KiB, which a scan never reads or keeps;
  scale-100k  the same candidate set at the same relative paths, with 94,000 files under 64 KiB in
              5,000 folders: beside scale-1m it shows what the files that are not candidates cost;
  scale-page  500 duplicate groups of 10 files each (every tenth group left for review), for the
              results page at its 500-row cap;
  scale-small 20 duplicate pairs and 200 small files, scanned again and again.

The candidate set: 1,500 duplicate groups of 2 to 4 files (sizes distinct per group, 64 KiB to
about 450 KiB), 200 pairs that share a size but not their content (hashed, never grouped) and 200
files of a size of their own (never hashed). A tree whose marker (NAME.params.json) matches is
reused; anything else there is removed and built again.
"""

import argparse
import json
import os
import random
import shutil
import sys
import time

GENERATOR_VERSION = 1
MIN_SIZE = 65536
KIB = 1024
MIB = 1024 * 1024

# kind -> (total files, folders); the candidates come out of the total.
SHAPES = {"scale-1m": (1_000_000, 50_000), "scale-100k": (100_000, 5_000)}
CANDIDATE_FOLDERS = 5_000  # candidates live in the folders both shapes have
GROUPS = 1_500
SAME_SIZE_PAIRS = 200
SINGLES = 200
KINDS = ["scale-1m", "scale-100k", "scale-page", "scale-small"]


def folder_name(i):
    return f"box {i // 1000:02d}/shelf {i % 1000:03d}"


class Tree:
    """Files of one tree before anything is written, by folder: name -> (size, header or None)."""

    def __init__(self):
        self.folders = {}
        self.groups = []  # relative paths of each duplicate group

    def add(self, folder, name, size, header=None):
        names = self.folders.setdefault(folder, {})
        assert name not in names, (folder, name)
        names[name] = (size, header)
        return f"{folder}/{name}"

    def files(self):
        return sum(len(n) for n in self.folders.values())


def add_candidates(tree, seed):
    """The candidate set shared by scale-1m and scale-100k."""
    rng = random.Random(f"kelva-scale-candidates-{seed}")
    for g in range(GROUPS):
        size = MIN_SIZE + g * 256 + rng.randrange(256)
        header = f"kelva scale group {g}\n".encode()
        members = 2 + rng.randrange(3)
        folders = rng.sample(range(CANDIDATE_FOLDERS), members)
        group = [tree.add(folder_name(folders[0]), f"IMG{g:05d}.jpg", size, header)]
        for k in range(1, members):
            group.append(tree.add(folder_name(folders[k]), f"IMG{g:05d} ({k}).jpg", size, header))
        tree.groups.append(sorted(group))
    for p in range(SAME_SIZE_PAIRS):
        size = MIB + p * 512 + rng.randrange(512)
        for k in range(2):
            tree.add(folder_name(rng.randrange(CANDIDATE_FOLDERS)), f"scan {p:04d}-{k}.pdf", size,
                     f"kelva scale pair {p} side {k}\n".encode())
    for s in range(SINGLES):
        size = 2 * MIB + s * 1024 + rng.randrange(1024)
        tree.add(folder_name(rng.randrange(CANDIDATE_FOLDERS)), f"video {s:04d}.mov", size,
                 f"kelva scale single {s}\n".encode())


def plan_shape(kind, seed):
    total, folder_count = SHAPES[kind]
    tree = Tree()
    for i in range(folder_count):
        tree.folders[folder_name(i)] = {}
    add_candidates(tree, seed)
    rng = random.Random(f"kelva-scale-small-{kind}-{seed}")
    small = total - tree.files()
    for j in range(small):
        roll = rng.random()
        size = 0 if roll < 0.01 else rng.randrange(1, MIN_SIZE)
        tree.add(folder_name(j % folder_count), f"note {j // folder_count:03d}.txt", size)
    return tree


def plan_page(seed):
    tree = Tree()
    for g in range(500):
        size = MIN_SIZE + (500 - g) * 512
        header = f"kelva page group {g}\n".encode()
        review = g % 10 == 9  # nothing in the names tells the copies from the original
        group = []
        for k in range(10):
            name = f"IMG{g:05d}.jpg" if k == 0 or review else f"IMG{g:05d} ({k}).jpg"
            group.append(tree.add(f"Album {k}", name, size, header))
        tree.groups.append(sorted(group))
    return tree


def plan_small(seed):
    tree = Tree()
    rng = random.Random(f"kelva-scale-small-{seed}")
    for g in range(20):
        size = MIN_SIZE + g * 4096 + rng.randrange(4096)
        header = f"kelva small group {g}\n".encode()
        tree.groups.append(sorted([tree.add("Photos", f"IMG{g:05d}.jpg", size, header),
                                   tree.add("Backup", f"IMG{g:05d} (1).jpg", size, header)]))
    for j in range(200):
        tree.add(f"Notes {j % 10}", f"note {j:03d}.txt", rng.randrange(1, MIN_SIZE))
    return tree


def write_tree(tree, root):
    flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL
    for folder, names in tree.folders.items():
        path = os.path.join(root, folder)
        os.makedirs(path, exist_ok=True)
        dfd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
        try:
            for name, (size, header) in names.items():
                fd = os.open(name, flags, 0o644, dir_fd=dfd)
                try:
                    if header:
                        os.pwrite(fd, header, 0)
                    if size:
                        os.ftruncate(fd, size)
                finally:
                    os.close(fd)
        finally:
            os.close(dfd)


def params_of(kind, seed):
    return {"kind": kind, "seed": seed, "generator": GENERATOR_VERSION}


def ensure_tree(base, kind, seed=1, log=print):
    """Returns (tree path, summary); builds the tree unless one with the same parameters is there."""
    root = os.path.join(base, kind)
    marker = root + ".params.json"
    params = params_of(kind, seed)
    try:
        with open(marker, encoding="utf-8") as f:
            stored = json.load(f)
        if stored.get("params") == params and os.path.isdir(root):
            return root, stored["summary"]
    except (OSError, ValueError):
        pass
    if os.path.exists(marker):
        os.remove(marker)
    if os.path.exists(root):
        shutil.rmtree(root)
    os.makedirs(base, exist_ok=True)

    started = time.monotonic()
    if kind in SHAPES:
        tree = plan_shape(kind, seed)
    elif kind == "scale-page":
        tree = plan_page(seed)
    else:
        tree = plan_small(seed)
    log(f"building {kind} tree ({tree.files():,} files in {len(tree.folders):,} folders): {root}")
    write_tree(tree, root)
    sizes = [size for names in tree.folders.values() for size, _ in names.values()]
    summary = {
        "files": len(sizes),
        "folders": sum(len(d) for _, d, _ in os.walk(root)),
        "files_min_size": sum(1 for s in sizes if s >= MIN_SIZE),
        "bytes": sum(sizes),
        "duplicate_groups": len(tree.groups),
        "duplicate_paths": sum(len(g) for g in tree.groups),
    }
    with open(marker, "w", encoding="utf-8") as f:
        json.dump({"params": params, "summary": summary}, f, indent=2)
    log(f"built {kind} tree in {time.monotonic() - started:.1f} s")
    return root, summary


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("kinds", nargs="*", metavar="KIND", help=", ".join(KINDS) + " (default: all)")
    parser.add_argument("--base", default="/tmp/kelva-bench")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    unknown = [k for k in args.kinds if k not in KINDS]
    if unknown:
        parser.error(f"unknown tree kind: {', '.join(unknown)}")
    for kind in args.kinds or KINDS:
        root, summary = ensure_tree(args.base, kind, args.seed)
        print(root, json.dumps(summary))
    return 0


if __name__ == "__main__":
    sys.exit(main())
