#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

Layers, bottom up: core, document, session, view, ui, the subsystems
(workflow, navigation, tools, integration) and app. ui sits beside view:
neither includes the other. Engine modules (document/mupdf,
document/poppler) are document."""
import os
import re
import sys

RANK = {'core': 0, 'document': 1, 'session': 2, 'view': 3, 'ui': 3,
        'workflow': 4, 'navigation': 4, 'tools': 4, 'integration': 4, 'app': 5}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/', re.M)


def layer_of(path, src):
    return os.path.relpath(path, src).split(os.sep)[0]


def violations(src):
    for folder, _, names in os.walk(src):
        for name in names:
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(folder, name)
            own = layer_of(path, src)
            if own not in RANK:
                continue
            text = open(path, encoding='utf-8', errors='replace').read()
            for match in INCLUDE.finditer(text):
                other = match.group(1)
                if other not in RANK or other == own:
                    continue
                side_by_side = RANK[other] == RANK[own]
                if RANK[other] > RANK[own] or (side_by_side and RANK[own] != 4):
                    yield f'{os.path.relpath(path, src)}: includes "{other}/" from layer "{own}"'


def self_test():
    """A tree with one include against the order fails; the same tree without it passes."""
    import tempfile
    with tempfile.TemporaryDirectory() as root:
        def write(path, text):
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            open(os.path.join(root, path), 'w').write(text)
        write('view/PageView.h', '#include "session/Session.h"\n')
        write('session/Session.h', '#include "document/Model.h"\n')
        write('ui/Prompts.h', '#include "core/Log.h"\n')
        write('tools/Printer.cpp', '#include "navigation/Jump.h"\n#include "view/PageView.h"\n')
        if list(violations(root)):
            print('self-test: a tree in order was refused', file=sys.stderr)
            return 1
        for path, text in [('session/Session.cpp', '#include "view/PageView.h"\n'),
                           ('ui/Icon.cpp', '#include "view/PageView.h"\n'),
                           ('core/Log.cpp', '#include "app/window/Window.h"\n')]:
            write(path, text)
            if len(list(violations(root))) != 1:
                print(f'self-test: {path} including a higher layer was not refused', file=sys.stderr)
                return 1
            os.remove(os.path.join(root, path))
    return 0


def main():
    if sys.argv[1:] == ['--self-test']:
        return self_test()
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'src')
    found = list(violations(os.path.abspath(src)))
    for line in found:
        print(line, file=sys.stderr)
    if found:
        print(f'{len(found)} include(s) against the layer order', file=sys.stderr)
        return 1
    if len(sys.argv) > 2:
        open(sys.argv[2], 'w').write('ok\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
