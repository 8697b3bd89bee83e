#!/usr/bin/env python3
"""Unity groups for one test folder: prints "<file> <group>" lines, up to <size> files to a group.

A unity unit compiles its files one after the other, so whatever a file declares at file scope
(anonymous-namespace helpers, constants, fixtures, enumerators, aliases, macros) is visible to the
files after it. Two files share a group only when neither mentions, anywhere in its code, a name
the other declares at file scope, and both have the same file-scope using-directives and using-enum-declarations: then each
file's names mean in the group what they mean alone. Files that define or undefine macros, and
the files named after the group size, are never grouped.

Usage: kvUnityGroups.py <folder> <files per group> [--ignore=<name>,...] [<file name>...]
Names given with --ignore are left out of the comparison (names every file of the folder defines
and the including unit renames per file).
"""
import os
import re
import sys


def strip(src):
    src = re.sub(r'R"(\w*)\((.*?)\)\1"', '""', src, flags=re.S)
    src = re.sub(r'//[^\n]*', '', src)
    src = re.sub(r'/\*.*?\*/', '', src, flags=re.S)
    src = re.sub(r'"(\\.|[^"\\\n])*"', '""', src)
    src = re.sub(r"'(\\.|[^'\\\n])*'", "''", src)
    return src


def record(stmt, names):
    s = ' '.join(stmt.split())
    if not s or s.startswith('namespace'):
        return
    if re.match(r'(TEST|TEST_F|TEST_P|TYPED_TEST|INSTANTIATE|Q_DECLARE|Q_OBJECT|MATCHER)', s):
        return
    if s.startswith('using namespace'):
        return
    m = re.match(r'using\s+((?:\w+::)+)(\w+)\s*$', s)
    if m:
        names[m.group(2)] = 'using ' + m.group(1) + m.group(2)
        return
    m = re.match(r'using\s+(\w+)\s*=', s)
    if m:
        names[m.group(1)] = None
        return
    m = re.match(r'(?:template\s*<.*?>\s*)?(?:class|struct|enum(?:\s+class|\s+struct)?|union)\s+(\w+)', s)
    if m:
        names[m.group(1)] = None
        return
    m = re.match(r'(.*?)\b(\w+)\s*(\(|=|\[|$|\{)', s)
    if m and m.group(2) not in ('operator', 'return', 'if', 'for', 'while') and re.search(r'\w', m.group(1) or ''):
        # A qualified name (a member or namespace member defined here) declares nothing new.
        if not m.group(1).rstrip().endswith('::'):
            names[m.group(2)] = None


def scan(path):
    """(declared file-scope names, identifiers used, using-directives, defines macros)"""
    src = strip(open(path, encoding='utf-8', errors='replace').read())
    defines = re.search(r'^\s*#\s*(define|undef)\b', src, flags=re.M) is not None
    text = re.sub(r'^\s*#.*$', '', src, flags=re.M)
    used = set(re.findall(r'\b[A-Za-z_]\w*\b', text))
    names, usings = {}, set()
    stack, stmt = [], ''   # stack: True for a namespace (or extern "C") block
    for ch in text:
        if ch == '{':
            head = stmt.strip()
            is_ns = re.search(r'namespace\s*(\w+(::\w+)*)?\s*$', head) is not None or head.endswith('extern ""')
            if all(s is True for s in stack):
                record(stmt, names)
                # The enumerators of an unscoped enumeration are file-scope names too.
                if re.match(r'(typedef\s+)?enum\b(?!\s+(class|struct)\b)', head):
                    stack.append(('enum',))
                    stmt = ''
                    continue
            stack.append(is_ns)
            stmt = ''
        elif ch == '}':
            if stack and isinstance(stack[-1], tuple):
                for item in stmt.split(','):
                    m = re.match(r'\s*(\w+)', item)
                    if m:
                        names[m.group(1)] = None
            if stack:
                stack.pop()
            stmt = ''
        elif ch == ';':
            if all(s is True for s in stack):
                m = re.match(r'\s*using\s+(namespace|enum)\s+([\w:]+)\s*$', stmt)
                if m:
                    if m.group(1) == 'namespace':
                        usings.add(m.group(2))
                else:
                    record(stmt, names)
            stmt = ''
        elif ch == ',' and stack and isinstance(stack[-1], tuple):
            m = re.match(r'\s*(\w+)', stmt)
            if m:
                names[m.group(1)] = None
            stmt = ''
        else:
            stmt += ch
    return names, used, frozenset(usings), defines


def compatible(names, used, group_names, group_used):
    """No name declared on one side is mentioned on the other, unless both sides declare it by
    the same using-declaration."""
    for n in (set(group_names) & used) | (set(names) & group_used):
        origin = names.get(n)
        if origin is None or origin != group_names.get(n):
            return False
    return True


def main():
    folder, size = sys.argv[1], int(sys.argv[2])
    excluded, ignored = set(), set()
    for arg in sys.argv[3:]:
        if arg.startswith('--ignore='):
            ignored.update(n for n in arg[len('--ignore='):].split(',') if n)
        else:
            excluded.add(arg)
    files = sorted(f for f in os.listdir(folder) if f.endswith('.cpp'))
    groups = []   # [files, declared, used, usings]
    for f in files:
        if f in excluded:
            continue
        names, used, usings, defines = scan(os.path.join(folder, f))
        names = {n: o for n, o in names.items() if n not in ignored}
        used = used - ignored
        if defines:
            continue
        for g in groups:
            if len(g[0]) < size and g[3] == usings and compatible(names, used, g[1], g[2]):
                g[0].append(f)
                g[1].update(names)
                g[2] |= used
                break
        else:
            groups.append([[f], dict(names), set(used), usings])
    for i, g in enumerate(groups):
        if len(g[0]) > 1:
            for f in g[0]:
                print(f"{f} g{i}")


main()
