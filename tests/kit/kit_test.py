#!/usr/bin/env python3
"""The stick kit that tools/make-kit.py writes from this build's programs, read
back as the tools of a preparer read it: the same archive from the same input
anywhere and at any time; its entries, names, times and attributes; unzip and
sha256sum on it; setup.ini and the guide as Notepad and the launcher see them;
StickCheck (under Wine) reading the template; and a kit that cannot be made
leaving nothing behind.

Usage: kit_test.py --root SOURCE --wine WINE --velmora EXE --stick-check EXE
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile
import zlib

ARGS = None
WHEN = 1767225600  # 2026-01-01 00:00:00 UTC
CAPTIONS = ['自动备份', '数据恢复', '硬盘自测', '病毒防护', '文件粉碎', '分区演示', '个人空间', '清痕工具']
ORDER = ['Velmora.exe', 'StickCheck.exe', '驱动和软件/', '驱动和软件/setup.ini', '制作说明.txt', 'SHA256SUMS']


def make_kit(out, kit_dir=None, when=WHEN, env=None, cwd=None):
    command = [sys.executable, os.path.join(ARGS.root, 'tools', 'make-kit.py'),
               '--version', '1.1.0.906', '--commit', '0123456789ab', '--time', str(when), '--out', out,
               '--velmora', ARGS.velmora, '--stick-check', ARGS.stick_check]
    if kit_dir:
        command += ['--kit-dir', kit_dir]
    return subprocess.run(command, capture_output=True, env=env, cwd=cwd)


def unicode_path(extra):
    """(CRC, UTF-8 name) of an Info-ZIP Unicode Path field in extra, or None."""
    pos = 0
    while pos + 4 <= len(extra):
        tag, size = struct.unpack_from('<HH', extra, pos)
        if tag == 0x7075:
            version, crc = struct.unpack_from('<BI', extra, pos + 4)
            return crc, extra[pos + 9:pos + 4 + size].decode('utf-8')
        pos += 4 + size
    return None


class Kit(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix='velmora-kit-test-', dir=os.environ.get('VELMORA_SCRATCH'))
        cls.kit = os.path.join(cls.temp, 'kit.zip')
        made = make_kit(cls.kit)
        assert made.returncode == 0, made.stderr.decode()
        cls.printed = made.stdout.decode('utf-8')
        with open(cls.kit, 'rb') as f:
            cls.bytes = f.read()
        cls.files = {}
        with zipfile.ZipFile(cls.kit) as z:
            for info in z.infolist():
                cls.files[info.orig_filename.encode('cp437').decode('gbk')] = z.read(info)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.temp, ignore_errors=True)

    def test_the_same_input_gives_the_same_archive_in_another_folder_zone_and_moment(self):
        again = os.path.join(self.temp, 'elsewhere', 'again.zip')
        os.makedirs(os.path.dirname(again))
        time.sleep(2.1)  # a later even second: a time of the moment would show
        env = dict(os.environ, TZ='Asia/Shanghai', LANG='C', LC_ALL='C')
        made = make_kit(again, env=env, cwd=os.path.dirname(again))
        self.assertEqual(made.returncode, 0, made.stderr.decode())
        with open(again, 'rb') as f:
            self.assertEqual(f.read(), self.bytes)
        # The commit's time is what the entries carry.
        later = os.path.join(self.temp, 'later.zip')
        self.assertEqual(make_kit(later, when=WHEN + 86400).returncode, 0)
        with open(later, 'rb') as f:
            self.assertNotEqual(f.read(), self.bytes)

    def test_entries_in_order_with_the_commit_time_dos_attributes_and_gbk_names_with_their_utf8_form(self):
        with zipfile.ZipFile(self.kit) as z:
            infos = z.infolist()
            self.assertIsNone(z.testzip())
        names = [info.orig_filename.encode('cp437').decode('gbk') for info in infos]
        self.assertEqual(names, ORDER)
        for info, name in zip(infos, names):
            with self.subTest(name=name):
                raw = info.orig_filename.encode('cp437')
                self.assertEqual(info.date_time, time.gmtime(WHEN)[:6])
                self.assertEqual(info.create_system, 0)  # MS-DOS attributes
                self.assertEqual(info.external_attr, 0x10 if name.endswith('/') else 0x20)
                self.assertEqual(info.flag_bits & 0x0800, 0)  # the name is GBK, not UTF-8
                if raw.isascii():
                    self.assertIsNone(unicode_path(info.extra))
                else:
                    self.assertEqual(unicode_path(info.extra), (zlib.crc32(raw), name))

    def test_unzip_gives_the_stick_root_and_its_sums_check(self):
        root = os.path.join(self.temp, 'unzipped')
        subprocess.run(['unzip', '-q', self.kit, '-d', root], check=True)
        found = sorted(os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs)
        self.assertEqual(found, sorted(n for n in ORDER if not n.endswith('/')))
        checked = subprocess.run(['sha256sum', '--strict', '-c', 'SHA256SUMS'], cwd=root, capture_output=True)
        self.assertEqual(checked.returncode, 0, checked.stdout.decode() + checked.stderr.decode())
        sums = self.files['SHA256SUMS'].decode('utf-8')
        self.assertRegex(sums, r'\A([0-9a-f]{64}  [^\n]+\n){4}\Z')
        self.assertEqual([line.split('  ', 1)[1] for line in sums.splitlines()],
                         ['Velmora.exe', 'StickCheck.exe', '驱动和软件/setup.ini', '制作说明.txt'])
        self.assertEqual(self.printed, sums)
        with open(ARGS.velmora, 'rb') as f:
            self.assertEqual(self.files['Velmora.exe'], f.read())

    def assert_notepad_text(self, data):
        """GBK without a mark, every line ended by CR LF: what Notepad reads
        from XP on, and what the launcher reads on every machine."""
        text = data.decode('gbk')  # strict: bytes without a GBK meaning fail
        self.assertFalse(text.startswith('\ufeff'))
        self.assertNotIn('\r', text.replace('\r\n', ''))
        self.assertNotIn('\n', text.replace('\r\n', ''))
        self.assertNotRegex(text, r'@[A-Z]+@')
        return text.split('\r\n')

    def test_setup_ini_is_the_template_of_the_eight_buttons_in_order(self):
        lines = self.assert_notepad_text(self.files['驱动和软件/setup.ini'])
        sections, keys = [], {}
        for line in lines:
            stripped = line.strip()
            if not stripped:
                continue
            if stripped.startswith('['):
                sections.append(stripped)
                keys[stripped] = []
            elif not stripped.startswith(';'):
                self.assertTrue(sections, 'a key before the first section: ' + line)
                keys[sections[-1]].append(stripped)
        self.assertEqual(sections, ['[Tools_%d]' % n for n in range(1, 9)])
        for n, caption in enumerate(CAPTIONS, 1):
            self.assertEqual(keys['[Tools_%d]' % n], ['Description=' + caption, 'DefaultPath=', 'Path='])
        comments = '\n'.join(line for line in lines if line.startswith(';'))
        for word in ('DefaultPath', 'Path', 'Description', 'GBK', '驱动和软件'):
            self.assertIn(word, comments)
        for n, caption in enumerate(CAPTIONS, 1):
            self.assertIn('按钮 %d：%s' % (n, caption), comments)

    def test_the_guide_fits_notepad_without_wrapping_and_names_its_release(self):
        lines = self.assert_notepad_text(self.files['制作说明.txt'])
        wide = [line for line in lines if len(line.encode('gbk')) > 78]
        self.assertEqual(wide, [])
        self.assertIn('1.1.0.906', lines[0])
        self.assertIn('0123456789ab', lines[0])
        text = '\n'.join(lines)
        for word in ('DefaultPath', 'Path', '--fix-encoding', 'setup.ini.bak', '--stick-only', '%ERRORLEVEL%',
                     'certutil -hashfile', 'SHA256SUMS', '数字签名'):
            self.assertIn(word, text)

    def test_stick_check_reads_the_template_as_eight_buttons_not_yet_configured(self):
        root = os.path.join(self.temp, 'stick')
        subprocess.run(['unzip', '-q', self.kit, '-d', root], check=True)
        run = subprocess.run([ARGS.wine, os.path.join(root, 'StickCheck.exe')], capture_output=True,
                             stdin=subprocess.DEVNULL, timeout=120)
        out = run.stdout
        report = out[3:].decode('utf-8') if out.startswith(b'\xef\xbb\xbf') else out.decode('gbk')
        self.assertEqual(run.returncode, 1, report)
        for n, caption in enumerate(CAPTIONS, 1):
            self.assertIn('按钮 %d %s\r\n  点击：显示错误框“没有找到配置的可执行程序!”\r\n  说明：%s\r\n' % (n, caption, caption),
                          report)
        self.assertIn('发现 1 个问题：\r\n1. setup.ini 里没有哪个按钮设置了 Path 或 DefaultPath', report)
        self.assertNotIn('提示（不影响点击）', report)  # no note on the file itself

    def test_a_character_without_gbk_stops_the_kit_and_leaves_the_archive_as_it_was(self):
        kit_dir = os.path.join(self.temp, 'bad-kit')
        shutil.copytree(os.path.join(ARGS.root, 'kit'), kit_dir)
        with open(os.path.join(kit_dir, '制作说明.txt'), 'a', encoding='utf-8') as f:
            f.write('泰文 ก 没有 GBK 形式\n')
        out = os.path.join(self.temp, 'bad', 'kit.zip')
        os.makedirs(os.path.dirname(out))
        with open(out, 'wb') as f:
            f.write(b'an earlier kit')
        made = make_kit(out, kit_dir=kit_dir)
        self.assertEqual(made.returncode, 1)
        message = made.stderr.decode('utf-8')
        self.assertIn('制作说明.txt line', message)
        self.assertIn('ก', message)
        self.assertEqual(os.listdir(os.path.dirname(out)), ['kit.zip'])  # no half-written archive beside it
        with open(out, 'rb') as f:
            self.assertEqual(f.read(), b'an earlier kit')


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ('--root', '--wine', '--velmora', '--stick-check'):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    for name in ('root', 'velmora', 'stick_check'):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()
