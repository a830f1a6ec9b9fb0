#!/usr/bin/env python3
"""Writes the stick kit: the archive a stick preparer unpacks into the root of
a stick, byte for byte the same whenever it is made from the same programs
and the same commit.

Usage: make-kit.py --version V --commit C --time SECONDS --out KIT.zip
                   --velmora Velmora.exe --stick-check StickCheck.exe [--kit-dir kit/]

The archive holds, in this order:
    README-FIRST.txt, Velmora.exe, StickCheck.exe, 驱动和软件/,
    驱动和软件/setup.ini, 制作说明.txt, SHA256SUMS.txt
The three texts are made from kit/ (UTF-8 there), @VERSION@ and @COMMIT@
filled in, lines ended with CR LF. setup.ini and the guide are encoded in
GBK, which is how the launcher reads setup.ini on every machine and how
Notepad on a Chinese Windows reads a text file from XP on. README-FIRST.txt,
the one name every unpacker gets right, is UTF-8 with a byte-order mark, so
that Notepad on any Windows from XP on shows its Chinese and its English.
SHA256SUMS.txt is in the format of sha256sum, "<sum>  <name>" per line, names
relative to the root in UTF-8 (what sha256sum finds on any machine whose
names are Unicode), lines ended with CR LF (which sha256sum -c accepts and
every Notepad shows as lines).

Every entry carries the same time (the commit's, in UTC: an archive keeps no
time zone) and plain MS-DOS attributes, so that nothing of the machine or the
moment of the build reaches the archive. Names are stored in GBK without the
UTF-8 flag, the OEM code page that a Chinese Windows' own zip folder reads
them in (from XP on), with their UTF-8 form in an Info-ZIP Unicode Path field
(0x7075), which 7-Zip and unzip read on any machine. A zip folder of another
code page gets the two Chinese names wrong: README-FIRST.txt says so and how
to mend it, and StickCheck recognises the misread names (README.md,
"Releasing", says why this form). The archive is written beside its place and
put there whole: never a half-written kit.
"""
import argparse
import hashlib
import os
import struct
import sys
import tempfile
import time
import zlib

TOOL_FOLDER = '驱动和软件'
GUIDE = '制作说明.txt'
FIRST_READ = 'README-FIRST.txt'
SUMS = 'SHA256SUMS.txt'


class KitError(Exception):
    pass


def stick_text(path, fields, encoding='gbk'):
    """A text file of kit/ as it goes on the stick: placeholders filled in,
    CR LF line ends, GBK (or the encoding given). A character the encoding
    lacks stops the kit."""
    with open(path, encoding='utf-8') as f:
        text = f.read()
    for name, value in fields.items():
        text = text.replace('@%s@' % name, value)
    lines = text.replace('\r\n', '\n').split('\n')
    out = []
    for number, line in enumerate(lines, 1):
        try:
            out.append(line.encode(encoding))
        except UnicodeEncodeError as e:
            raise KitError('%s line %d: "%s" has no %s form' % (path, number, line[e.start:e.end], encoding.upper()))
    return b'\r\n'.join(out)


def dos_time(seconds):
    """Date and time fields of a zip entry for a time in seconds since 1970, in
    UTC, within what the fields can hold (1980 to 2107, even seconds)."""
    t = time.gmtime(min(max(seconds, 315532800), 4354819198))
    return ((t.tm_year - 1980) << 9 | t.tm_mon << 5 | t.tm_mday,
            t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec // 2)


def unicode_path_field(raw, name):
    """The Info-ZIP Unicode Path extra field: version 1, the CRC of the name
    as stored, the name in UTF-8. None when the stored name is ASCII."""
    utf8 = name.encode('utf-8')
    if utf8 == raw:
        return b''
    body = struct.pack('<BI', 1, zlib.crc32(raw)) + utf8
    return struct.pack('<HH', 0x7075, len(body)) + body


def zip_archive(entries, seconds):
    """A zip archive of entries (name, bytes), a name ending in '/' being a
    folder, in the order given."""
    date, clock = dos_time(seconds)
    local, central = bytearray(), bytearray()
    for name, data in entries:
        raw = name.encode('gbk')
        extra = unicode_path_field(raw, name)
        folder = name.endswith('/')
        if folder:
            method, packed, version, attributes = 0, b'', 10, 0x10  # FILE_ATTRIBUTE_DIRECTORY
        else:
            deflate = zlib.compressobj(9, zlib.DEFLATED, -15)
            method, packed, version, attributes = 8, deflate.compress(data) + deflate.flush(), 20, 0x20  # ARCHIVE
        crc = zlib.crc32(data)
        common = struct.pack('<HHHHHIIIHH', version, 0, method, clock, date, crc, len(packed), len(data),
                             len(raw), len(extra))
        offset = len(local)
        local += b'PK\x03\x04' + common + raw + extra + packed
        # Made by 2.0 on MS-DOS: the external attributes are the file's DOS attributes.
        central += (b'PK\x01\x02' + struct.pack('<H', 20) + common +
                    struct.pack('<HHHII', 0, 0, 0, attributes, offset) + raw + extra)
    end = struct.pack('<4sHHHHIIH', b'PK\x05\x06', 0, 0, len(entries), len(entries), len(central), len(local), 0)
    return bytes(local + central + end)


def sums_file(files):
    return ''.join('%s  %s\r\n' % (hashlib.sha256(data).hexdigest(), name) for name, data in files).encode('utf-8')


def kit_entries(first_read, velmora, stick_check, setup, guide):
    files = [(FIRST_READ, first_read), ('Velmora.exe', velmora), ('StickCheck.exe', stick_check),
             (TOOL_FOLDER + '/setup.ini', setup), (GUIDE, guide)]
    sums = sums_file(files)
    entries = files[:3] + [(TOOL_FOLDER + '/', b'')] + files[3:] + [(SUMS, sums)]
    return entries, sums


def write_whole(path, data):
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    with tempfile.NamedTemporaryFile(dir=folder, prefix='.kit-', delete=False) as f:
        f.write(data)
        temp = f.name
    try:
        os.chmod(temp, 0o644)
        os.replace(temp, path)
    except OSError:
        os.unlink(temp)
        raise


def main():
    parser = argparse.ArgumentParser(description='Writes the stick kit.')
    parser.add_argument('--version', required=True)
    parser.add_argument('--commit', required=True)
    parser.add_argument('--time', required=True, type=int, help='seconds since 1970 (the commit time)')
    parser.add_argument('--out', required=True)
    parser.add_argument('--velmora', required=True)
    parser.add_argument('--stick-check', required=True)
    parser.add_argument('--kit-dir', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'kit'))
    args = parser.parse_args()
    fields = {'VERSION': args.version, 'COMMIT': args.commit}
    try:
        with open(args.velmora, 'rb') as f:
            velmora = f.read()
        with open(args.stick_check, 'rb') as f:
            stick_check = f.read()
        setup = stick_text(os.path.join(args.kit_dir, 'setup.ini'), fields)
        guide = stick_text(os.path.join(args.kit_dir, GUIDE), fields)
        first_read = b'\xef\xbb\xbf' + stick_text(os.path.join(args.kit_dir, FIRST_READ), fields, 'utf-8')
        entries, sums = kit_entries(first_read, velmora, stick_check, setup, guide)
        write_whole(args.out, zip_archive(entries, args.time))
    except (OSError, KitError) as e:
        print('make-kit: %s' % e, file=sys.stderr)
        return 1
    sys.stdout.write(sums.decode('utf-8').replace('\r\n', '\n'))
    return 0


if __name__ == '__main__':
    sys.exit(main())
