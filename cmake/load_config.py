#!/usr/bin/env python3
"""Enters the load configuration of a linked PE32 program in its directory.

The shipped programs carry a load configuration (framework/load_config.cpp)
whose DependentLoadFlags tell Windows 10 and later to take the program's
imports from System32 alone. Windows finds the structure through entry 10 of
the image's data directory, which this linker leaves empty: the structure
lies in a section of its own, .loadcfg, and this points the entry at it,
with the size the structure gives itself, and puts the image's checksum right
again. An entry that already points there (a linker that sets it itself) is
left as it is; one that points elsewhere is an error, as is an image without
the section.

Usage: load_config.py PROGRAM.exe
"""
import struct
import sys

from pe_file import read_program, run_step, write_program

LOAD_CONFIG_ENTRY = 10
SECTION = b'.loadcfg'


def enter(path):
    image, nt = read_program(path)
    optional = nt + 24
    sections, optional_size = struct.unpack_from('<H12xH', image, nt + 6)
    if struct.unpack_from('<I', image, optional + 92)[0] <= LOAD_CONFIG_ENTRY:
        raise ValueError('the data directory has no load configuration entry')
    entry = optional + 96 + 8 * LOAD_CONFIG_ENTRY

    table = optional + optional_size
    for i in range(sections):
        name, _, rva, raw_size, raw_pos = struct.unpack_from('<8sIIII', image, table + 40 * i)
        if name.rstrip(b'\0') == SECTION:
            break
    else:
        raise ValueError('no .loadcfg section: the program does not include framework/shipped_program.h')
    if raw_size < 4 or raw_pos + raw_size > len(image):
        raise ValueError('the .loadcfg section lies outside the file')
    size = struct.unpack_from('<I', image, raw_pos)[0]
    if size < 64 or size > raw_size:
        raise ValueError(f'the load configuration gives itself {size} bytes')

    old = struct.unpack_from('<II', image, entry)
    if old == (rva, size):
        return
    if old != (0, 0):
        raise ValueError(f'the directory names another load configuration at {old[0]:#x}')
    struct.pack_into('<II', image, entry, rva, size)
    write_program(path, image, optional + 64)


if __name__ == '__main__':
    sys.exit(run_step('load_config', __doc__.strip().splitlines()[-1], enter))
