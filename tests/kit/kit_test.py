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
import unicodedata
import unittest
import zipfile
import zlib

ARGS = None
WHEN = 1767225600  # 2026-01-01 00:00:00 UTC
CAPTIONS = ['自动备份', '数据恢复', '硬盘自测', '病毒防护', '文件粉碎', '分区演示', '个人空间', '清痕工具']
ORDER = ['README-FIRST.txt', 'Velmora.exe', 'StickCheck.exe', '驱动和软件/', '驱动和软件/setup.ini', '制作说明.txt',
         'SHA256SUMS.txt']
DESCRIPTIONS = ['打开备份程序，把文件备份到别处', '打开数据恢复程序，找回删掉的文件', '打开硬盘检测程序，查看硬盘是否健康',
                '打开杀毒程序，查杀电脑和盘上的病毒', '打开文件粉碎程序，删掉的文件不能再恢复', '打开分区演示程序，看怎样给硬盘分区',
                '打开个人空间，存放自己的文件', '打开清痕工具，清除使用电脑留下的痕迹']


COMMIT = '0123456789ab'


def program_version():
    """The program version of the About box, as tools/release.sh reads it."""
    with open(os.path.join(ARGS.root, 'res', 'velmora.rc'), encoding='utf-8') as f:
        found = re.findall(r'"程序版本：([0-9.]+)"', f.read())
    assert len(found) == 1, found
    return found[0]


def file_version(path):
    """The file version of a program's version resource (VS_FIXEDFILEINFO)."""
    with open(path, 'rb') as f:
        data = f.read()
    at = data.find(struct.pack('<I', 0xFEEF04BD))
    assert at > 0, path + ' has no version resource'
    ms, ls = struct.unpack_from('<II', data, at + 8)
    return '%d.%d.%d.%d' % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)


def decoded_report(out):
    """StickCheck's output redirected: GBK where the machine's ANSI code page is
    936, else UTF-8 (with a mark at the start of a file, none into a pipe). The
    code-page suites say which code page their Wine gives (VELMORA_EXPECT_ACP)."""
    if out.startswith(b'\xef\xbb\xbf'):
        return out[3:].decode('utf-8')
    return out.decode('gbk' if os.environ.get('VELMORA_EXPECT_ACP', '936') == '936' else 'utf-8')


def stick_check(*args, cwd=None):
    run = subprocess.run([ARGS.wine, ARGS.stick_check] + list(args), capture_output=True,
                         stdin=subprocess.DEVNULL, timeout=120, cwd=cwd)
    return run.returncode, decoded_report(run.stdout) + decoded_report(run.stderr)


def make_kit(out, kit_dir=None, when=WHEN, env=None, cwd=None):
    command = [sys.executable, os.path.join(ARGS.root, 'tools', 'make-kit.py'),
               '--version', program_version(), '--commit', COMMIT, '--time', str(when), '--out', out,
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
        # CR LF lines, for every Notepad, which sha256sum -c still reads.
        untranslated = dict(os.environ, LC_ALL='C')
        checked = subprocess.run(['sha256sum', '--strict', '-c', 'SHA256SUMS.txt'], cwd=root, capture_output=True,
                                 env=untranslated)
        self.assertEqual(checked.returncode, 0, checked.stdout.decode() + checked.stderr.decode())
        self.assertEqual(checked.stdout.decode('utf-8').count(': OK\n'), 5)
        sums = self.files['SHA256SUMS.txt'].decode('utf-8')
        self.assertRegex(sums, r'\A([0-9a-f]{64}  [^\r\n]+\r\n){5}\Z')
        self.assertEqual([line.split('  ', 1)[1] for line in sums.splitlines()],
                         ['README-FIRST.txt', 'Velmora.exe', 'StickCheck.exe', '驱动和软件/setup.ini', '制作说明.txt'])
        self.assertEqual(self.printed, sums.replace('\r\n', '\n'))
        # A changed file is told.
        with open(os.path.join(root, '驱动和软件', 'setup.ini'), 'ab') as f:
            f.write(b'[Tools_9]\r\n')
        checked = subprocess.run(['sha256sum', '-c', 'SHA256SUMS.txt'], cwd=root, capture_output=True, env=untranslated)
        self.assertEqual(checked.returncode, 1)
        self.assertIn('驱动和软件/setup.ini: FAILED', checked.stdout.decode('utf-8'))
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
        # A description says what the button opens: a screen reader has said its caption already.
        for n, description in enumerate(DESCRIPTIONS, 1):
            self.assertEqual(keys['[Tools_%d]' % n], ['Description=' + description, 'DefaultPath=', 'Path='])
            self.assertNotEqual(CAPTIONS[n - 1], description)
            self.assertTrue(description.startswith('打开'), description)
        self.assertEqual(len(set(DESCRIPTIONS)), 8)
        comments = '\n'.join(line for line in lines if line.startswith(';'))
        for word in ('DefaultPath', 'Path', 'Description', 'GBK', '驱动和软件'):
            self.assertIn(word, comments)
        for n, caption in enumerate(CAPTIONS, 1):
            self.assertIn('按钮 %d：%s' % (n, caption), comments)

    def test_the_guide_fits_notepad_without_wrapping_and_names_its_release(self):
        lines = self.assert_notepad_text(self.files['制作说明.txt'])
        wide = [line for line in lines if len(line.encode('gbk')) > 78]
        self.assertEqual(wide, [])
        self.assertIn(program_version(), lines[0])
        self.assertIn(COMMIT, lines[0])
        text = '\n'.join(lines)
        for word in ('DefaultPath', 'Path', '--fix-encoding', 'setup.ini.bak', '--stick-only', '%ERRORLEVEL%',
                     '$LASTEXITCODE', 'certutil -hashfile', 'Get-FileHash', 'SHA256SUMS.txt', '数字签名', '签名者姓名',
                     '时间戳', 'Velmora-%s-%s.zip' % (program_version(), COMMIT)):
            self.assertIn(word, text)

    def test_the_first_read_file_has_an_ascii_name_both_languages_and_the_misread_names(self):
        data = self.files['README-FIRST.txt']
        self.assertTrue(data.startswith(b'\xef\xbb\xbf'))  # Notepad from XP on reads it as UTF-8
        text = data[3:].decode('utf-8')
        self.assertNotIn('\n', text.replace('\r\n', ''))
        self.assertNotRegex(text, r'@[A-Z]+@')
        self.assertIn(program_version(), text)
        for line in text.split('\r\n'):
            width = sum(2 if unicodedata.east_asian_width(c) in 'WF' else 1 for c in line)
            self.assertLessEqual(width, 78, line)
        # What a zip folder of code page 437 makes of the two Chinese names,
        # in the Chinese part and in the English one.
        for name in ('驱动和软件', '制作说明.txt'):
            misread = name.encode('gbk').decode('cp437')
            self.assertEqual(text.count(misread), 2, misread)
        for word in ('[中文]', '[English]', '7-Zip', 'certutil -hashfile', 'Get-FileHash', 'release note', '发布说明'):
            self.assertIn(word, text)

    def test_each_reader_gives_the_names_or_the_forms_the_first_read_file_names(self):
        with zipfile.ZipFile(self.kit) as z:
            raw = [info.orig_filename.encode('cp437') for info in z.infolist()]
            python_names = [info.filename for info in z.infolist()]
        # A zip folder reads names without the UTF-8 flag in its OEM code
        # page: 936 on a Chinese Windows, 437 on an English one (as Python's
        # zipfile does).
        self.assertEqual([name.decode('gbk') for name in raw], ORDER)
        english = [name.decode('cp437') for name in raw]
        self.assertEqual(python_names, english)
        self.assertEqual(english[0], 'README-FIRST.txt')
        with open(os.path.join(ARGS.root, 'kit', 'README-FIRST.txt'), encoding='utf-8') as f:
            first_read = f.read()
        for name in english:
            if not name.isascii():
                self.assertIn(name.split('/')[0], first_read)
        # 7-Zip reads the UTF-8 form of each name.
        if not shutil.which('7z'):
            self.skipTest('no 7z here (Debian: p7zip-full)')
        root = os.path.join(self.temp, '7z')
        subprocess.run(['7z', 'x', '-y', '-o' + root, self.kit], check=True, capture_output=True)
        found = sorted(os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs)
        self.assertEqual(found, sorted(n for n in ORDER if not n.endswith('/')))

    def test_stick_check_reads_the_template_as_eight_buttons_not_yet_configured(self):
        root = os.path.join(self.temp, 'stick')
        subprocess.run(['unzip', '-q', self.kit, '-d', root], check=True)
        run = subprocess.run([ARGS.wine, os.path.join(root, 'StickCheck.exe')], capture_output=True,
                             stdin=subprocess.DEVNULL, timeout=120)
        report = decoded_report(run.stdout)
        self.assertEqual(run.returncode, 1, report)
        for n, (caption, description) in enumerate(zip(CAPTIONS, DESCRIPTIONS), 1):
            self.assertIn('按钮 %d %s\r\n  点击：显示错误框“没有找到配置的可执行程序!”\r\n  说明：%s\r\n' % (n, caption, description),
                          report)
        self.assertIn('发现 1 个问题：\r\n1. setup.ini 里没有哪个按钮设置了 Path 或 DefaultPath', report)
        self.assertNotIn('提示（不影响点击）', report)  # no note on the file itself

    def test_stick_check_names_the_misreading_of_a_kit_unpacked_in_code_page_437(self):
        # Python's zipfile reads names without the UTF-8 flag in 437, as the
        # zip folder of an English Windows does.
        root = os.path.join(self.temp, 'stick-437')
        with zipfile.ZipFile(self.kit) as z:
            z.extractall(root)
        self.assertFalse(os.path.exists(os.path.join(root, '驱动和软件')))
        run = subprocess.run([ARGS.wine, os.path.join(root, 'StickCheck.exe')], capture_output=True,
                             stdin=subprocess.DEVNULL, timeout=120)
        report = decoded_report(run.stdout)
        self.assertEqual(run.returncode, 1, report)
        findings = re.search(r'发现 1 个问题：\r\n1\. ([^\r\n]*)', report)
        self.assertIsNotNone(findings, report)
        for part in ('“驱动和软件”按代码页 437 读错', '英文 Windows 的资源管理器', '7-Zip', 'README-FIRST.txt',
                     '改名为“驱动和软件”', '改名为“制作说明.txt”'):
            self.assertIn(part, findings.group(1))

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


class Guide(unittest.TestCase):
    """The guide's checkable statements held against the programs and the kit:
    the options StickCheck takes (from its own usage text), its exit codes, the
    files of the kit, the versions the Properties and the About box show."""

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix='velmora-guide-test-', dir=os.environ.get('VELMORA_SCRATCH'))
        cls.kit = os.path.join(cls.temp, 'kit.zip')
        made = make_kit(cls.kit)
        assert made.returncode == 0, made.stderr.decode()
        cls.stick = os.path.join(cls.temp, 'stick')
        subprocess.run(['unzip', '-q', cls.kit, '-d', cls.stick], check=True)
        with open(os.path.join(cls.stick, '制作说明.txt'), 'rb') as f:
            cls.text = f.read().decode('gbk').replace('\r\n', '\n')
        status, cls.usage = stick_check('--help')
        assert status == 0, cls.usage

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.temp, ignore_errors=True)

    def section(self, start, end):
        begin = self.text.index(start)
        return self.text[begin:self.text.index(end, begin)]

    def test_the_options_named_are_those_stick_check_takes(self):
        taken = set(re.findall(r'^ +(--[a-z][a-z-]*)', self.usage, re.M))
        self.assertIn('--stick-only', taken)
        self.assertEqual(set(re.findall(r'(?<![\w-])--[a-z][a-z-]*', self.text)), taken)

    def test_the_exit_code_table_is_stick_check_s_and_holds_for_an_unknown_option_and_the_template(self):
        table = self.section('\n退出码：\n', '\n\n怎样读报告')
        codes = [int(code) for code in re.findall(r'^  ([0-9])   ', table, re.M)]
        usage_codes = [int(code) for code in re.findall(r'([0-9]) ', self.usage.split('退出码：')[1].splitlines()[0])]
        self.assertEqual(codes, [0, 1, 2])
        self.assertEqual(codes, usage_codes)
        cannot = re.search(r'^  2   (.*(?:\n      .*)*)', table, re.M).group(1)
        self.assertIn('参数不认识', cannot)
        status, out = stick_check('--no-such-option', self.stick)
        self.assertEqual(status, 2, out)
        # Each option that writes to the stick says when it is not done, with 2.
        for option in ('--fix-encoding', '--seal'):
            self.assertIn(option, cannot)
        refused = os.path.join(self.temp, 'seal-refused')
        shutil.copytree(self.stick, refused)
        with open(os.path.join(refused, '驱动和软件', 'setup.ini'), 'wb') as f:
            f.write('[Tools_1]\r\nPath=驱动和软件\\没有这个.exe\r\n'.encode('gbk'))
        status, out = stick_check('--seal', refused)
        self.assertEqual(status, 2, out)
        self.assertIn('没有封存', out)
        promised = re.search(r'刚解压的模板.*?退出码是 ([0-9])', self.text, re.S)
        status, out = stick_check(self.stick)
        self.assertEqual(status, int(promised.group(1)), out)

    def test_the_files_listed_are_the_kit_s(self):
        table = self.section('2. 包里有什么', '3. 解压')
        listed = re.findall(r'^  (\S+)  ', table, re.M)
        with zipfile.ZipFile(self.kit) as z:
            files = [info.orig_filename.encode('cp437').decode('gbk') for info in z.infolist()]
        self.assertEqual(listed, [name.replace('/', '\\') for name in files if not name.endswith('/')])
        # What may stay on the handed-out stick names files of the kit only.
        staying = self.section('发出去的盘上留下：', '此外不要放')
        for name in re.findall(r'[\w.-]+\.(?:exe|txt|ini|bak)', staying):
            self.assertTrue(name == 'setup.ini.bak' or any(f.endswith(name) for f in files), name)

    def test_the_versions_named_are_those_of_the_programs(self):
        version = program_version()
        self.assertEqual(re.search(r'程序版本应是\s*([0-9.]+)', self.text).group(1), version)
        self.assertIn('Velmora-%s-%s.zip' % (version, COMMIT), self.text)
        stick_check_version = re.search(r'StickCheck\.exe 的文件属性.*?文件版本也是\s*([0-9.]+)', self.text, re.S)
        self.assertEqual(stick_check_version.group(1), file_version(ARGS.stick_check))
        self.assertEqual(file_version(ARGS.stick_check), version)
        velmora_version = re.search(r'Velmora\.exe 的文件版本是.*?([0-9]+(?:\.[0-9]+){3})', self.text, re.S)
        self.assertEqual(velmora_version.group(1), file_version(ARGS.velmora))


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
