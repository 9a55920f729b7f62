#!/usr/bin/python3
"""Check that every relative link and picture in the project's Markdown files
resolves: the file exists, and a #fragment names a heading of that file.
Prints one line per broken link and exits 1 if there is any."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
LINK = re.compile(r'!?\[[^\]]*\]\(([^)\s]+)\)')


def anchors(path):
    """The fragments GitHub gives the headings of a Markdown file."""
    seen = {}
    result = set()
    in_code = False
    for line in path.read_text(encoding='utf-8').splitlines():
        if line.startswith('```'):
            in_code = not in_code
        if in_code:
            continue
        m = re.match(r'^#{1,6} (.*)', line)
        if not m:
            continue
        text = m.group(1).strip().lower()
        slug = re.sub(r'[^\w\- ]', '', text).replace(' ', '-')
        n = seen.get(slug, 0)
        seen[slug] = n + 1
        result.add(slug if n == 0 else f'{slug}-{n}')
    return result


def links(path):
    in_code = False
    for number, line in enumerate(path.read_text(encoding='utf-8').splitlines(), 1):
        if line.lstrip().startswith('```'):
            in_code = not in_code
        if in_code:
            continue
        line = re.sub(r'`[^`]*`', '', line)
        for m in LINK.finditer(line):
            yield number, m.group(1)


def main():
    files = [ROOT / 'README.md'] + sorted(ROOT.glob('docs/*.md')) + sorted(ROOT.glob('fuzz/*.md'))
    broken = 0
    for path in files:
        for number, target in links(path):
            if re.match(r'^[a-z]+:', target):
                continue  # an address on the web
            name, _, fragment = target.partition('#')
            dest = (path.parent / name).resolve() if name else path
            where = f'{path.relative_to(ROOT)}:{number}: {target}'
            if not dest.exists():
                print(f'{where}: no such file')
                broken += 1
            elif fragment and dest.suffix == '.md' and fragment not in anchors(dest):
                print(f'{where}: no heading #{fragment}')
                broken += 1
    return 1 if broken else 0


if __name__ == '__main__':
    sys.exit(main())
