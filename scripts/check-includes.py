#!/usr/bin/env python3
"""Fails with file:line for every #include under src/ that reaches a folder above its own.

Usage: check-includes.py [SRC_DIR]   (the repository's src/ unless given)

The folders, lowest first; a folder may include itself and any folder on an earlier rank.
Folders on one rank (world, kingdom) must not include each other.
"""
import pathlib
import re
import sys

RANKS = [["platform"], ["core"], ["equipment"], ["inventory"], ["heroes"], ["battle"],
         ["world", "kingdom"], ["tasks"], ["game"], ["app"], ["wasm"]]
RANK = {folder: i for i, rank in enumerate(RANKS) for folder in rank}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def main() -> int:
    src = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src"
    bad = 0
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".hpp", ".cpp", ".cc") or not path.is_file() or "node_modules" in path.parts:
            continue
        rel = path.relative_to(src)
        own = rel.parts[0]
        if own not in RANK:
            print(f"src/{rel}: folder '{own}' has no place in the layer order", file=sys.stderr)
            bad += 1
            continue
        for n, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1).split("/")[0]
            if "/" not in m.group(1) or target == own:
                continue
            if target not in RANK:
                print(f"src/{rel}:{n}: includes \"{m.group(1)}\" from no known folder", file=sys.stderr)
                bad += 1
            elif RANK[target] >= RANK[own]:
                print(f"src/{rel}:{n}: {own} includes \"{m.group(1)}\" ({target} is not below {own})",
                      file=sys.stderr)
                bad += 1
    if bad:
        print(f"{bad} include(s) against the layer order "
              f"({' <- '.join(', '.join(r) for r in RANKS)})", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
