#!/usr/bin/env python3
"""Writes the test kit: the tests that can run on a Windows without the Linux
side of the test bed, with their programs and fixtures and the runner that a
tester double-clicks (RunTests.exe, tests/programs/run_tests).

Usage: make-test-kit.py --build BUILD --source SOURCE --version V --commit C
                        --time SECONDS --out KIT.zip [--list]

The build folder's BUILD/test-kit-files.txt (cmake/test_kit.cmake) names
each test executable and the files it uses. The archive holds, from its root:
    RunTests.exe        the runner
    test-kit.txt        the tests of the kit, one a line; beside a test it
                        tells the test that it runs from a kit
    README.txt          what the kit is for and what to send back
    test_NAME.exe       each test of the kit (the build folder's root)
    ...                 the build's files the tests use, at their place below
                        the build folder (Velmora.exe at the root,
                        programs/stick_check/StickCheck.exe, ...)
    source/...          the source tree's files they use (the demo stick,
                        the manifest, fixtures), at their place below it
A test that needs the host (Xvfb, xdotool, Python, the test command's Wine
prefix) throughout is left out (LEFT_OUT says why); one that needs it only
in some cases skips those on Windows and says why in the report. A file
outside the build and the source folder (a font of Wine's, say) is not in
the kit: the test uses the one Windows has.

Entries come in a fixed order with the commit's time, as in the stick kit
(tools/make-kit.py), and the archive is written beside its place and put
there whole.
"""
import argparse
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location('make_kit', os.path.join(HERE, 'make-kit.py'))
make_kit = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(make_kit)

# Tests that cannot run anywhere but under the test command, and why.
LEFT_OUT = {
    'test_platform': "it checks the test command's Wine prefix (code page 936, hover time, display size), "
                     'not the programs',
    'test_launch': "it writes a stick into the root of drive E: and tools into C:\\Program Files, which the "
                   "test command's prefix points at folders of its own: on a tester's machine they are real "
                   'drives and folders',
    'test_stick_check': 'it writes sticks into the root of drive E: and tools into the system folders, as the '
                        'launch tests do, and runs the host\'s shell',
}

README = """Velmora test kit {version} ({commit})

What it is for: the tests of Velmora, StickCheck and MarkupView run here under
Wine, and Wine is not Windows. This kit runs the same tests on a real Windows
(XP SP3 to 11, 32- or 64-bit, any language), and the checks that only Windows
can answer: whether Windows keeps a DLL planted beside the programs out, what
a screen reader hears through UI Automation, whether the dialogs' texts fit
with this machine's fonts, and whether the window is whole on the screen at
this machine's scale.

How to run it: unpack the whole archive into a folder of its own (on the
desktop or a stick: not into a folder of the programs). Its Chinese folder
names are stored as a Chinese Windows' zip folder reads them: on a Windows
of another language, unpack it with 7-Zip or WinRAR, which read their
Unicode form. Then double-click
RunTests.exe. If Windows warns that it comes from the Internet, let it run:
it takes that mark off the kit's other files, whose programs the tests
start through the shell. A console window shows each test as it runs; it
takes a few minutes. Do not use the mouse or the keyboard while it runs:
some tests move the pointer and press keys in windows of their own. When
it is done, it shows the report and waits for a key.

What to send back: report.txt, which RunTests.exe writes beside itself (if the
folder cannot be written, the console names the file it wrote instead). It
holds the Windows version, edition, bitness, code pages and screen scale,
and each test's result, with what a failed or skipped test saw. Where it
says that Windows stretches the programs (a display scale above 100 % on
Windows 8.1 and later), the tests that compare pixels may see the screen
resampled: then run the kit a second time with the scale at 100 % and send
both reports.

The tests of this kit: test-kit.txt. Options (from a command prompt):
RunTests.exe --time-limit SECONDS (600 a test by default) and test names to
run only those.
"""


def read_list(build):
    """(runner, {test: [files]}) from BUILD/test-kit-files.txt, in its order."""
    path = os.path.join(build, 'test-kit-files.txt')
    runner, tests = None, {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line:
                continue
            owner, _, file = line.partition(' ')
            if owner == 'runner':
                runner = file
            else:
                files = tests.setdefault(owner, [])
                if file not in files:
                    files.append(file)
    if not runner:
        raise make_kit.KitError('%s names no runner' % path)
    return runner, tests


def place_in_kit(path, build, source):
    """Where a file of the build or the source tree goes in the kit, or None."""
    path = os.path.abspath(path)
    if path.startswith(build + os.sep) and not path.startswith(os.path.join(build, 'suites') + os.sep):
        return os.path.relpath(path, build).replace(os.sep, '/')
    if path.startswith(source + os.sep):
        return 'source/' + os.path.relpath(path, source).replace(os.sep, '/')
    return None


def files_of(path, name):
    """(name in the kit, bytes) of a file, or of every file of a folder."""
    if os.path.isdir(path):
        out = []
        for folder, dirs, names in os.walk(path):
            dirs.sort()
            for n in sorted(names):
                full = os.path.join(folder, n)
                out.append((name + '/' + os.path.relpath(full, path).replace(os.sep, '/'), full))
        return out
    return [(name, path)]


def kit_files(build, source):
    """[(name in the kit, host path)], the tests of the kit, and what was left out and why."""
    runner, tests = read_list(build)
    entries = {'RunTests.exe': runner}
    kept, left = [], []
    for test, files in tests.items():
        if test in LEFT_OUT:
            left.append('%s: %s' % (test, LEFT_OUT[test]))
            continue
        kept.append(test)
        for file in files:
            name = place_in_kit(file, build, source)
            if name is None:
                left.append('%s uses %s, which is not in the kit: on Windows it uses its own' % (test, file))
                continue
            if not os.path.exists(file):
                raise make_kit.KitError('%s needs %s, which the build has not made' % (test, file))
            for n, full in files_of(file, name):
                entries[n] = full
    return entries, kept, left


def archive_entries(entries, kept, version, commit):
    """The archive's entries (name, bytes), folders first where they begin, in a fixed order."""
    texts = [('test-kit.txt', ''.join(t + '.exe\r\n' for t in kept).encode('utf-8')),
             ('README.txt', b'\xef\xbb\xbf' + README.format(version=version, commit=commit)
              .replace('\n', '\r\n').encode('utf-8'))]
    names = sorted(entries, key=lambda n: (n != 'RunTests.exe', '/' in n, n))
    out, folders = [], set()
    for name in names[:1]:
        out.append((name, entries[name]))
    out += texts
    for name in names[1:]:
        parts = name.split('/')
        for i in range(1, len(parts)):
            folder = '/'.join(parts[:i]) + '/'
            if folder not in folders:
                folders.add(folder)
                out.append((folder, b''))
        out.append((name, entries[name]))
    result = []
    for name, data in out:
        if isinstance(data, str):
            with open(data, 'rb') as f:
                data = f.read()
        result.append((name, data))
    return result


def main():
    parser = argparse.ArgumentParser(description='Writes the test kit.')
    parser.add_argument('--build', required=True)
    parser.add_argument('--source', required=True)
    parser.add_argument('--version', required=True)
    parser.add_argument('--commit', required=True)
    parser.add_argument('--time', required=True, type=int, help='seconds since 1970 (the commit time)')
    parser.add_argument('--out', required=True)
    args = parser.parse_args()
    build, source = os.path.abspath(args.build), os.path.abspath(args.source)
    try:
        entries, kept, left = kit_files(build, source)
        archive = make_kit.zip_archive(archive_entries(entries, kept, args.version, args.commit), args.time)
        make_kit.write_whole(args.out, archive)
    except (OSError, make_kit.KitError) as e:
        print('make-test-kit: %s' % e, file=sys.stderr)
        return 1
    print('tests: %s' % ' '.join(kept))
    for line in left:
        print('not in the kit: %s' % line)
    return 0


if __name__ == '__main__':
    sys.exit(main())
