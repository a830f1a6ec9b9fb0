"""What the steps after linking share when they change a PE32 program:
its checksum, and writing it back whole.

  nt_headers(image)           where a PE32 image's headers begin, checked
  read_program(path)          a program's image to change, and its headers' place
  checksum(image)             the PE checksum of an image whose checksum field is zero
  write_program(path, image)  the checksum put right, the file replaced whole
  run_step(name, usage, step)  a step's command line: one program, errors said
"""
import os
import struct
import sys
import tempfile


def nt_headers(image):
    """Where the NT headers of a PE32 image begin, once they are checked to
    be there with the optional header up to its data directory; ValueError
    when the image is no PE32 image."""
    if len(image) < 0x40 or image[:2] != b'MZ':
        raise ValueError('not a PE file')
    nt = struct.unpack_from('<I', image, 0x3C)[0]
    if nt + 24 + 96 > len(image) or image[nt:nt + 4] != b'PE\0\0' or \
            struct.unpack_from('<H', image, nt + 24)[0] != 0x10B:
        raise ValueError('not a PE32 image')
    return nt


def read_program(path):
    """The image of the program at path, to be changed, and where its NT
    headers begin."""
    with open(path, 'rb') as f:
        image = bytearray(f.read())
    return image, nt_headers(image)


def checksum(image):
    """The PE checksum of an image whose checksum field is zero: its 16-bit
    words added with the carry folded back in, plus its length."""
    total = sum(word for (word,) in struct.iter_unpack('<H', image + b'\0' * (len(image) % 2)))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(image)) & 0xFFFFFFFF


def write_program(path, image, checksum_pos):
    """Puts the checksum at checksum_pos right for the changed image and
    writes it in place of the file at path: beside it first, then moved in
    whole, so that a program is never left half-written."""
    struct.pack_into('<I', image, checksum_pos, 0)
    struct.pack_into('<I', image, checksum_pos, checksum(bytes(image)))
    folder = os.path.dirname(os.path.abspath(path))
    with tempfile.NamedTemporaryFile(dir=folder, delete=False) as f:
        f.write(image)
        temp = f.name
    try:
        os.chmod(temp, os.stat(path).st_mode)
        os.replace(temp, path)
    except OSError:
        os.unlink(temp)
        raise


def run_step(name, usage, step):
    """The command line of a post-link step: step(PROGRAM) for the one program
    named, 0 when done, 1 with the reason when the program could not be
    changed, 2 with the usage line when not called with one program."""
    if len(sys.argv) != 2:
        print(usage, file=sys.stderr)
        return 2
    try:
        step(sys.argv[1])
    except (OSError, ValueError) as e:
        print(f'{name}: {sys.argv[1]}: {e}', file=sys.stderr)
        return 1
    return 0
