#!/usr/bin/env python3
"""The test kit (tools/make-test-kit.py) and its runner (RunTests.exe), from
this build: the archive holds the runner first, the list of its tests, each
of them with the files it uses and nothing of elsewhere; the runner (under
Wine) reports a test that crashes, one that hangs with a child process and
one that passes, each as what it is, ends the hanging one's child with it,
writes its report as Notepad reads it, and refuses arguments it does not
know.

Usage: test_kit_test.py --root SOURCE --build BUILD --wine WINE --runner EXE
                        --crash EXE --hang EXE --passing EXE
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

ARGS = None


class TestKit(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix='velmora-test-kit-test-', dir=os.environ.get('VELMORA_SCRATCH'))
        cls.kit = os.path.join(cls.temp, 'tests.zip')
        made = subprocess.run([sys.executable, os.path.join(ARGS.root, 'tools', 'make-test-kit.py'),
                               '--build', ARGS.build, '--source', ARGS.root, '--version', '1.1.0.906',
                               '--commit', '0123456789ab', '--time', '1767225600', '--out', cls.kit],
                              capture_output=True)
        assert made.returncode == 0, made.stderr.decode()
        cls.printed = made.stdout.decode('utf-8')

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.temp, ignore_errors=True)

    def test_the_runner_comes_first_then_the_list_and_every_listed_test_with_its_files(self):
        with zipfile.ZipFile(self.kit) as z:
            # Names are stored in GBK, as in the stick kit (zipfile reads them as code page 437).
            names = [i.filename if i.flag_bits & 0x800 else i.filename.encode('cp437').decode('gbk')
                     for i in z.infolist()]
            listed = z.read('test-kit.txt').decode('utf-8').split('\r\n')
            readme = z.read('README.txt')
        self.assertEqual(names[:3], ['RunTests.exe', 'test-kit.txt', 'README.txt'])
        self.assertEqual(listed[-1], '')
        listed = listed[:-1]
        self.assertIn('test_resources.exe', listed)
        self.assertIn('test_planted_dlls.exe', listed)
        for test in listed:
            self.assertIn(test, names)
        # What the tests use, at their places below the build and the source tree.
        for name in ('Velmora.exe', 'programs/stick_check/StickCheck.exe', 'tests/programs/planted_dll/planted.dll',
                     'source/res/velmora.manifest', 'source/demo/驱动和软件/setup.ini'):
            self.assertIn(name, names)
        # Tests that would write into someone's drive E: stay out, and the kit says why.
        self.assertNotIn('test_launch.exe', names)
        self.assertRegex(self.printed, r'not in the kit: test_launch: .*drive E:')
        for name in names:
            self.assertFalse(name.startswith('/') or '..' in name.split('/') or name.startswith('suites/'), name)
        self.assertTrue(readme.startswith(b'\xef\xbb\xbf'))
        self.assertNotIn(b'\n', readme.replace(b'\r\n', b''))

    def run_runner(self, folder, *args):
        return subprocess.run([ARGS.wine, os.path.join(folder, 'RunTests.exe')] + list(args),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=240)

    def test_a_crash_and_a_hang_are_reported_as_such_and_the_test_after_them_runs(self):
        folder = os.path.join(self.temp, 'run')
        os.makedirs(folder)
        shutil.copy(ARGS.runner, os.path.join(folder, 'RunTests.exe'))
        shutil.copy(ARGS.crash, os.path.join(folder, 'test_a_crash.exe'))
        shutil.copy(ARGS.hang, os.path.join(folder, 'test_b_hang.exe'))
        shutil.copy(ARGS.passing, os.path.join(folder, 'test_c_passing.exe'))
        started = time.monotonic()
        run = self.run_runner(folder, '--time-limit', '3')
        self.assertLess(time.monotonic() - started, 120)
        self.assertEqual(run.returncode, 1, run.stdout.decode('utf-8', 'replace'))
        with open(os.path.join(folder, 'report.txt'), 'rb') as f:
            raw = f.read()
        self.assertTrue(raw.startswith(b'\xef\xbb\xbf'))
        self.assertNotIn(b'\n', raw.replace(b'\r\n', b''))
        lines = raw[3:].decode('utf-8').split('\r\n')
        for fact in ('Windows version: ', 'Platform: Wine ', 'Edition: ', 'Bitness: ', 'Code pages: ANSI ', 'DPI: ',
                     'Keyboard cues: shown once the keyboard is used'):
            self.assertTrue(any(line.startswith(fact) for line in lines), fact)
        results = [line for line in lines if line.startswith('test_')]
        self.assertEqual(len(results), 3, results)
        self.assertRegex(results[0], r'^test_a_crash\.exe: crashed: ended by exception 0xC0000005 during '
                                     r'KitCheck\.Crashes')
        self.assertRegex(results[1], r'^test_b_hang\.exe: timed out: still running after 3 s during KitCheck\.Hangs')
        self.assertRegex(results[2], r'^test_c_passing\.exe: passed: \d+ cases')
        self.assertEqual([line for line in lines if line][-1], '1 passed, 2 failed, 0 skipped')
        # The hanging test's child ended with it.
        heartbeat = os.path.join(folder, 'test_b_hang.exe.heartbeat')
        with open(heartbeat) as f:
            before = f.read()
        time.sleep(0.5)
        with open(heartbeat) as f:
            self.assertEqual(f.read(), before, 'the hanging test\'s child outlived it')
        # The console shows the report too, and where the file is.
        printed = run.stdout.decode('utf-8')
        self.assertIn('1 passed, 2 failed, 0 skipped', printed)
        self.assertIn('report.txt', printed)
        self.assertTrue(os.path.exists(os.path.join(folder, 'output', 'test_a_crash.txt')))

    def test_arguments_it_does_not_know_are_refused_before_any_test_runs(self):
        folder = os.path.join(self.temp, 'refuse')
        os.makedirs(folder)
        shutil.copy(ARGS.runner, os.path.join(folder, 'RunTests.exe'))
        shutil.copy(ARGS.crash, os.path.join(folder, 'test_a_crash.exe'))
        for args, said in ((['--time-limit', '0'], '--time-limit takes'), (['--fast'], 'unknown option --fast'),
                           (['test_none.exe'], 'no test test_none.exe')):
            run = self.run_runner(folder, *args)
            self.assertEqual(run.returncode, 2, args)
            self.assertIn(said, run.stdout.decode('utf-8'), args)
            self.assertFalse(os.path.exists(os.path.join(folder, 'report.txt')), args)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ('--root', '--build', '--wine', '--runner', '--crash', '--hang', '--passing'):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()
