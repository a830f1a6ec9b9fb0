#!/usr/bin/env python3
# Writes the pointer image the X server shows now, for tests that cannot
# read another Wine process's cursor: "W H XHOT YHOT" and then one line of
# H x W ARGB values in hex, row by row. The file appears only when complete.
import ctypes
import os
import sys


class XFixesCursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong),
                ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def main(out_path):
    x11 = ctypes.CDLL("libX11.so.6")
    xfixes = ctypes.CDLL("libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(XFixesCursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]

    display = x11.XOpenDisplay(None)
    if not display:
        text = "error no display\n"
    else:
        ptr = xfixes.XFixesGetCursorImage(display)
        if not ptr:
            text = "error no cursor image\n"
        else:
            img = ptr.contents
            n = img.width * img.height
            pixels = " ".join("%08x" % (img.pixels[i] & 0xFFFFFFFF) for i in range(n))
            text = "%d %d %d %d\n%s\n" % (img.width, img.height, img.xhot, img.yhot, pixels)
            x11.XFree(ptr)
        x11.XCloseDisplay(display)
    tmp = out_path + ".part"
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, out_path)


if __name__ == "__main__":
    main(sys.argv[1])
