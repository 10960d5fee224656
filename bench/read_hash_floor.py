#!/usr/bin/env python3
"""Reads and SHA-256-hashes every file of a list on two threads: the least a scan that reads each
file whole through read() and hashes it with OpenSSL can take on two cores.

hashlib's SHA-256 is OpenSSL's and lets go of the interpreter lock while it hashes a large block,
so two threads keep two cores busy. The list is NUL-separated paths (as `find -print0` writes).

usage: read_hash_floor.py LIST [THREADS]
"""

import hashlib
import sys
import threading

BLOCK = 256 * 1024


def hash_files(paths, lock):
    buffer = bytearray(BLOCK)
    view = memoryview(buffer)
    while True:
        with lock:
            path = next(paths, None)
        if path is None:
            return
        digest = hashlib.sha256()
        with open(path, "rb", buffering=0) as f:
            while n := f.readinto(buffer):
                digest.update(view[:n])


def main():
    with open(sys.argv[1], "rb") as f:
        paths = iter([p for p in f.read().split(b"\0") if p])
    threads = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    lock = threading.Lock()
    workers = [threading.Thread(target=hash_files, args=(paths, lock)) for _ in range(threads)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    return 0


if __name__ == "__main__":
    sys.exit(main())
