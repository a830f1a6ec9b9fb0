#!/usr/bin/env python3
"""Reads what the images of the shipped programs carry, from their files, and
says which of it is missing: after the step that marks them after linking,
and again after signing, which rewrites the file and must keep all of it.

Usage: image_check.py --manifest res/velmora.manifest [--signed] PROGRAM.exe...

Each row of ROWS is one thing every shipped image carries: a name and a test
of the image. A signed image (--signed) carries one row more, its
Authenticode signature. Prints one line per program, with the rows it fails;
exit status 1 when any program fails a row, 2 when a file is not a PE32 image.
"""
import argparse
import struct
import sys

from pe_file import checksum, nt_headers

IMAGE_FILE_RELOCS_STRIPPED = 0x0001
IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP = 0x0400
IMAGE_FILE_NET_RUN_FROM_SWAP = 0x0800
IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE = 0x0040
IMAGE_DLLCHARACTERISTICS_NX_COMPAT = 0x0100
IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE = 0x8000
DIRECTORY_RESOURCE, DIRECTORY_SECURITY, DIRECTORY_BASERELOC, DIRECTORY_LOAD_CONFIG = 2, 4, 5, 10
LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x0800
RT_MANIFEST = 24
WIN_CERT_REVISION_2_0, WIN_CERT_TYPE_PKCS_SIGNED_DATA = 0x0200, 0x0002


class PeImage:
    """The headers, sections and resources of a PE32 image in a file."""

    def __init__(self, data):
        self.data = data
        nt = nt_headers(data)
        self.machine, sections = self._u16(nt + 4), self._u16(nt + 6)
        optional_size, self.characteristics = self._u16(nt + 20), self._u16(nt + 22)
        optional = nt + 24
        self.checksum_offset = optional + 64
        self.checksum = self._u32(self.checksum_offset)
        self.dll_characteristics = self._u16(optional + 70)
        count = self._u32(optional + 92)
        self.directories = [struct.unpack_from('<II', data, optional + 96 + 8 * i) for i in range(min(count, 16))]
        first = optional + optional_size
        self.sections = [struct.unpack_from('<IIII', data, first + 40 * i + 8) for i in range(sections)]

    def _u16(self, pos):
        return struct.unpack_from('<H', self.data, pos)[0]

    def _u32(self, pos):
        return struct.unpack_from('<I', self.data, pos)[0]

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def offset(self, rva):
        """Where the byte at a virtual address lies in the file."""
        for virtual_size, address, raw_size, raw in self.sections:
            if address <= rva < address + raw_size:
                return raw + rva - address
        raise ValueError('address %#x lies in no section' % rva)

    def computed_checksum(self):
        """The image's checksum, computed as if its checksum field were zero."""
        return checksum(self.data[:self.checksum_offset] + b'\0\0\0\0' + self.data[self.checksum_offset + 4:])

    def load_config_dependent_flags(self):
        """DependentLoadFlags of the load configuration the directory names
        (IMAGE_LOAD_CONFIG_DIRECTORY32, at 0x36), or None without one that
        is large enough to hold them."""
        rva, size = self.directory(DIRECTORY_LOAD_CONFIG)
        if not rva or size < 0x38:
            return None
        start = self.offset(rva)
        if self._u32(start) < 0x38:
            return None
        return self._u16(start + 0x36)

    def resource(self, kind, ident):
        """The bytes of resource (kind, ident) in its first language, or None."""
        root_rva = self.directory(DIRECTORY_RESOURCE)[0]
        if not root_rva:
            return None
        root = self.offset(root_rva)
        table = root
        for wanted in (kind, ident, None):
            named, ids = struct.unpack_from('<HH', self.data, table + 12)
            entries = [struct.unpack_from('<II', self.data, table + 16 + 8 * i) for i in range(named + ids)]
            found = [e for e in entries if wanted is None or e[0] == wanted]
            if not found:
                return None
            target = found[0][1]
            if wanted is None:
                rva, size = struct.unpack_from('<II', self.data, root + target)
                start = self.offset(rva)
                return self.data[start:start + size]
            if not target & 0x80000000:
                return None
            table = root + (target & 0x7FFFFFFF)

    def signature(self):
        """The certificate table as (revision, type, length), when its directory
        entry places it at the end of the file, 8-byte aligned, as one
        WIN_CERTIFICATE filling it; None otherwise."""
        start, size = self.directory(DIRECTORY_SECURITY)  # a file offset, not an address
        if not start or size < 8 or start % 8 or start + size != len(self.data):
            return None
        length, revision, kind = struct.unpack_from('<IHH', self.data, start)
        return (revision, kind, length) if length <= size and size - length < 8 else None


def rows(manifest):
    """What every shipped image carries: (name, test of a PeImage)."""
    return [
        ('a 32-bit x86 image', lambda pe: pe.machine == 0x14C),
        ('runs from the swap file when started from a removable drive',
         lambda pe: pe.characteristics & IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP),
        ('runs from the swap file when started from the network',
         lambda pe: pe.characteristics & IMAGE_FILE_NET_RUN_FROM_SWAP),
        ('terminal-server aware', lambda pe: pe.dll_characteristics & IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE),
        ('may be placed at any base, with its relocations',
         lambda pe: pe.dll_characteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE and
         not pe.characteristics & IMAGE_FILE_RELOCS_STRIPPED and pe.directory(DIRECTORY_BASERELOC)[1] > 0),
        ('keeps its data from running', lambda pe: pe.dll_characteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT),
        ('the application manifest as resource 1', lambda pe: pe.resource(RT_MANIFEST, 1) == manifest),
        ('a load configuration that takes its imports from System32 (Windows 10 and later)',
         lambda pe: pe.load_config_dependent_flags() == LOAD_LIBRARY_SEARCH_SYSTEM32),
        ("a checksum that is the file's", lambda pe: pe.checksum != 0 and pe.checksum == pe.computed_checksum()),
    ]


SIGNED_ROW = ('an Authenticode signature (PKCS #7) closing the file',
              lambda pe: (pe.signature() or (0, 0, 0))[:2] == (WIN_CERT_REVISION_2_0, WIN_CERT_TYPE_PKCS_SIGNED_DATA))


def failed_rows(data, manifest, signed):
    """The names of the rows an image fails."""
    pe = PeImage(data)
    table = rows(manifest) + ([SIGNED_ROW] if signed else [])
    failed = []
    for name, test in table:
        try:
            ok = test(pe)
        except (ValueError, struct.error):
            ok = False
        if not ok:
            failed.append(name)
    return failed


def main():
    parser = argparse.ArgumentParser(description='Checks what the shipped images carry.')
    parser.add_argument('--manifest', required=True)
    parser.add_argument('--signed', action='store_true')
    parser.add_argument('programs', nargs='+')
    args = parser.parse_args()
    with open(args.manifest, 'rb') as f:
        manifest = f.read()
    status = 0
    for path in args.programs:
        try:
            with open(path, 'rb') as f:
                failed = failed_rows(f.read(), manifest, args.signed)
        except (OSError, ValueError, struct.error) as e:
            print('image_check: %s: %s' % (path, e), file=sys.stderr)
            return 2
        if failed:
            print('image_check: %s lacks: %s' % (path, '; '.join(failed)), file=sys.stderr)
            status = 1
    return status


if __name__ == '__main__':
    sys.exit(main())
