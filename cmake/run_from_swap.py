#!/usr/bin/env python3
"""Marks a linked PE32 program to be run from the swap file.

A program started from a stick or a network share is otherwise paged in from
there as it needs its pages, and a stick pulled while it runs ends it with an
in-page error on the next page it touches. With IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP
and IMAGE_FILE_NET_RUN_FROM_SWAP Windows copies the whole image to the swap
file when it loads it from such a medium. The linker has no option for them,
so this sets the two bits in the file header after linking and puts the
image's checksum right again. Setting them twice changes nothing.

Usage: run_from_swap.py PROGRAM.exe
"""
import struct
import sys

from pe_file import read_program, run_step, write_program

REMOVABLE_RUN_FROM_SWAP = 0x0400
NET_RUN_FROM_SWAP = 0x0800


def mark(path):
    image, nt = read_program(path)
    optional = nt + 24
    characteristics_pos, checksum_pos = nt + 4 + 18, optional + 64
    characteristics = struct.unpack_from('<H', image, characteristics_pos)[0]
    struct.pack_into('<H', image, characteristics_pos,
                     characteristics | REMOVABLE_RUN_FROM_SWAP | NET_RUN_FROM_SWAP)
    write_program(path, image, checksum_pos)


if __name__ == '__main__':
    sys.exit(run_step('run_from_swap', __doc__.strip().splitlines()[-1], mark))
