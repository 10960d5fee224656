"""Reads each tool's duplicate listing and reduces it to a form in which listings can be compared.

A listing becomes a list of path groups. For comparison every path is replaced by the identity of
the file it names (device, inode), so hard links count as one file whichever of their names a tool
prints or leaves out; a group that is left with fewer than two files is dropped. Two tools agree
when their sets of groups are equal.
"""

import json
import os


def groups_from_blank_separated(text):
    """Groups of the listing style shared by jdupes, fdupes and rmlint's fdupes output:
    one path per line, groups separated by blank lines."""
    groups, current = [], []
    for line in text.split("\n"):
        if line.strip():
            current.append(line)
        elif current:
            groups.append(current)
            current = []
    if current:
        groups.append(current)
    return groups


def groups_from_rdfind(text):
    """Groups of rdfind's results file: a first occurrence has id N, its duplicates -N."""
    by_id = {}
    for line in text.split("\n"):
        if not line.startswith("DUPTYPE_"):
            continue
        fields = line.split(" ", 7)  # duptype id depth size device inode priority name
        by_id.setdefault(abs(int(fields[1])), []).append(fields[7])
    return list(by_id.values())


def groups_from_kelva(text):
    """Groups of kelva-scan's JSON report: keeper, copies, files for review and hard links."""
    report = json.loads(text)
    groups = []
    for group in report.get("groups") or []:
        paths = [group["keep"]["path"]]
        for role in ("delete", "ambiguous", "aliases"):
            paths += [f["path"] for f in group.get(role) or []]
        groups.append(list(dict.fromkeys(paths)))
    return groups


def file_identity(path):
    """(device, inode) of path, or the path itself when it cannot be read (so it never matches)."""
    try:
        st = os.lstat(path)
    except OSError:
        return ("unreadable", path)
    return (st.st_dev, st.st_ino)


def normalize(groups, names):
    """The set of groups of file identities, each with at least two distinct files.
    names receives one path for each identity met, for describing differences."""
    result = set()
    for group in groups:
        ids = set()
        for path in group:
            identity = file_identity(path)
            names.setdefault(identity, path)
            ids.add(identity)
        if len(ids) >= 2:
            result.add(frozenset(ids))
    return result


def describe_difference(mine, reference, names, limit=2):
    """Lines naming the groups found only on one side, a few of each with their paths."""
    lines = []
    for label, extra in (("only here", mine - reference), ("only in the reference", reference - mine)):
        if extra:
            lines.append(f"{len(extra)} groups {label}")
            for group in sorted(extra, key=lambda g: sorted(names[i] for i in g))[:limit]:
                lines.append("    " + " | ".join(sorted(names[i] for i in group)))
    return lines
