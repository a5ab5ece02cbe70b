#!/usr/bin/env python3
"""Prints the include graph between the folders of src/ and checks it against src/layers.txt.

Fails (exit 1) on an include the table does not allow, on a folder missing from the table,
and on any cycle between folders.
    python3 scripts/layers.py [--quiet] [src folder]
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([A-Za-z0-9_]+)/[^">]+[">]', re.MULTILINE)


def read_table(path):
    """The folders in table order, each with the set of folders it may include."""
    order, allowed = [], {}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        folder, uses = words[0], words[1:]
        if folder in allowed:
            sys.exit(f"{path}:{number}: {folder} is listed twice")
        if uses == ["*"]:
            uses = list(order)
        for used in uses:
            if used not in allowed:
                sys.exit(f"{path}:{number}: {folder} may only use folders listed above it, not {used}")
        order.append(folder)
        allowed[folder] = set(uses)
    return order, allowed


def read_includes(src, folders):
    """{folder: {included folder: [file:line, ...]}} for includes between folders of src/."""
    edges = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = path.relative_to(src).parts[0]
        if folder == path.name:  # a file directly in src/
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            target = match.group(1)
            if target == folder or target not in folders:
                continue
            line = text.count("\n", 0, match.start()) + 1
            edges.setdefault(folder, {}).setdefault(target, []).append(
                f"{path.relative_to(src.parent)}:{line}")
    return edges


def find_cycle(nodes, edges):
    """One cycle as a list of folders, or None."""
    state = {}  # 1 on the current path, 2 done

    def visit(node, path):
        state[node] = 1
        path.append(node)
        for target in sorted(edges.get(node, {})):
            if state.get(target) == 1:
                return path[path.index(target):] + [target]
            if target not in state:
                cycle = visit(target, path)
                if cycle:
                    return cycle
        path.pop()
        state[node] = 2
        return None

    for node in nodes:
        if node not in state:
            cycle = visit(node, [])
            if cycle:
                return cycle
    return None


def main(argv):
    quiet = "--quiet" in argv
    args = [a for a in argv if a != "--quiet"]
    src = pathlib.Path(args[0] if args else pathlib.Path(__file__).resolve().parent.parent / "src")
    order, allowed = read_table(src / "layers.txt")
    present = sorted(p.name for p in src.iterdir() if p.is_dir())
    errors = [f"src/{name}/ is not in src/layers.txt: add its line" for name in present
              if name not in allowed]
    edges = read_includes(src, set(present))

    lines = []
    for folder in [f for f in order if f in present]:
        used = edges.get(folder, {})
        shown = ", ".join(f"{t} ({len(used[t])})" for t in sorted(used, key=order.index))
        lines.append(f"  {folder:<12} -> {shown or '(nothing)'}")
        for target in sorted(used):
            if target not in allowed[folder]:
                errors.append(f"{used[target][0]}: {folder} may not include {target}/ "
                              f"(allowed: {', '.join(sorted(allowed[folder])) or 'nothing'})")
    cycle = find_cycle(present, edges)
    if cycle:
        errors.append("include cycle between folders: " + " -> ".join(cycle))

    if not quiet or errors:
        print("Include graph of src/ folders (bottom up; count of includes):")
        print("\n".join(lines))
    for error in errors:
        print("error: " + error, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
