#!/usr/bin/python3
"""Draws the launcher's artwork into res/.

    background.bmp   bitmap 129, 796 x 568, the launcher window's background
    tool1.bmp..8     bitmaps 137..130, 765 x 30 button strips (five frames)
    logo.bmp         bitmap 138, 64 x 64, the logo as the header shows it
    check.bmp        bitmap 139, 1071 x 30, a seven-frame strip for a
                     button in check mode (a box, empty or ticked)
    header.bmp       bitmap 140, 796 x 87, the header band of the background
    velmora.ico      icon 128, 48, 32 and 16 px images at 24 bits

Bitmaps 138 to 140 ship in the resources but the program loads none of them.

Everything is written as plain 24-bit files (bottom-up BMP, BI_RGB; icon
images with AND masks) by this script itself, so the output depends only on
the drawing below and on the font. Run it again and the files come out byte
for byte the same. Needs PIL (python3-pil) and fonts-wqy-zenhei.
"""

import os
import struct
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONT_FILE = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"

# Where the background shows the logo (top-left corner, 64 x 64).
LOGO_POS = (14, 12)

# The key colour of the button regions: no drawn pixel may carry it, or a
# hole would be cut into the button there.
MAGENTA = (255, 0, 255)

# Window background layout (client pixels). The button column is x 0..153,
# y 91..331, so the header ends above it and the left panel runs behind it.
BG_SIZE = (796, 568)
HEADER_BOTTOM = 86
COLUMN_WIDTH = 153
FOOTER_TOP = 542

# Captions from the top button to the bottom one; the top one is file
# tool1.bmp and bitmap 137.
TOOL_CAPTIONS = ["自动备份", "数据恢复", "硬盘自测", "病毒防护",
                 "文件粉碎", "分区演示", "个人空间", "清痕工具"]
FRAME_SIZE = (153, 30)
FRAME_COUNT = 5

WHITE = (255, 255, 255)
HEADER_TOP_COLOUR = (8, 28, 78)
HEADER_BOTTOM_COLOUR = (16, 48, 118)
PANEL_BLUE = (32, 88, 170)
FIELD_COLOUR = (20, 52, 112)
FRAME_GREY = (150, 150, 150)
FOOTER_BLUE = (156, 198, 238)


def font(size):
    return ImageFont.truetype(FONT_FILE, size)


def lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def vertical_gradient(draw, box, top, bottom):
    x0, y0, x1, y1 = box
    span = max(1, y1 - y0 - 1)
    for y in range(y0, y1):
        draw.line([(x0, y), (x1 - 1, y)], fill=lerp(top, bottom, (y - y0) / span))


def draw_centred_text(draw, box, text, fnt, fill, dx=0, dy=0):
    x0, y0, x1, y1 = box
    left, top, right, bottom = draw.textbbox((0, 0), text, font=fnt)
    x = x0 + (x1 - x0 - (right - left)) // 2 - left + dx
    y = y0 + (y1 - y0 - (bottom - top)) // 2 - top + dy
    draw.text((x, y), text, font=fnt, fill=fill)


# ---------------------------------------------------------------- the logo

def shield_outline(size):
    """Shield polygon in a size x size square: flat top, pointed bottom."""
    s = size / 64.0
    pts = [(6, 6), (32, 2), (58, 6), (58, 30), (54, 42), (44, 53), (32, 61),
           (20, 53), (10, 42), (6, 30)]
    return [(x * s, y * s) for x, y in pts]


def draw_logo(size):
    """The shield with a storage stick on it, drawn at 4x and reduced, as
    RGBA so that the caller can use the alpha for a mask or a blend."""
    big = size * 4
    img = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    s = big / 64.0
    # Small images get a broader rim and lose the fine details, so that the
    # shape still reads at 16 pixels.
    small = size <= 16
    white, steel, blue = (255, 255, 255, 255), (210, 220, 235, 255), (28, 96, 200, 255)
    rim = 0.76 if small else 0.82
    d.polygon(shield_outline(big), fill=(250, 250, 250, 255))
    inner = [(((x - 32) * rim + 32) * s, ((y - 32) * rim + 31) * s) for x, y in shield_outline(64)]
    d.polygon(inner, fill=blue)
    # The stick: a body with a connector on top, standing in the shield; at
    # 16 pixels without the contact holes and the light.
    if small:
        d.rectangle([26 * s, 22 * s, 38 * s, 44 * s], fill=white)
        d.rectangle([28 * s, 14 * s, 36 * s, 22 * s], fill=steel)
    else:
        d.rectangle([25 * s, 20 * s, 39 * s, 46 * s], fill=white)
        d.rectangle([27.5 * s, 12 * s, 36.5 * s, 20 * s], fill=steel)
        d.rectangle([29 * s, 14 * s, 31 * s, 16.5 * s], fill=blue)
        d.rectangle([33 * s, 14 * s, 35 * s, 16.5 * s], fill=blue)
        d.ellipse([29 * s, 34 * s, 35 * s, 40 * s], fill=(240, 170, 30, 255))
    return img.resize((size, size), Image.LANCZOS)


# ---------------------------------------------------------- the background

def draw_background():
    w, h = BG_SIZE
    img = Image.new("RGB", BG_SIZE, FIELD_COLOUR)
    d = ImageDraw.Draw(img)

    # Header band with the logo at its left and the product title.
    vertical_gradient(d, (0, 0, w, HEADER_BOTTOM), HEADER_TOP_COLOUR, HEADER_BOTTOM_COLOUR)
    d.line([(0, HEADER_BOTTOM), (w - 1, HEADER_BOTTOM)], fill=(90, 140, 210))
    logo = draw_logo(64)
    img.paste(logo, LOGO_POS, logo)
    title_font = font(30)
    title = "Kestrin 移动存储安全程序"
    left, top, right, bottom = d.textbbox((0, 0), title, font=title_font)
    d.text((92 - left, (HEADER_BOTTOM - (bottom - top)) // 2 - top), title,
           font=title_font, fill=WHITE)

    # Blue panel down the left edge, behind the button column.
    d.rectangle([0, HEADER_BOTTOM + 1, COLUMN_WIDTH + 6, FOOTER_TOP - 1], fill=PANEL_BLUE)
    d.line([(COLUMN_WIDTH + 7, HEADER_BOTTOM + 1), (COLUMN_WIDTH + 7, FOOTER_TOP - 1)],
           fill=(70, 130, 210))

    # Black panel with a thin grey frame over most of the rest.
    panel = (COLUMN_WIDTH + 22, HEADER_BOTTOM + 16, w - 14, FOOTER_TOP - 14)
    d.rectangle(panel, fill=(0, 0, 0), outline=FRAME_GREY, width=1)

    # Light blue strip along the bottom.
    d.rectangle([0, FOOTER_TOP, w - 1, h - 1], fill=FOOTER_BLUE)
    d.line([(0, FOOTER_TOP), (w - 1, FOOTER_TOP)], fill=(200, 226, 250))
    return img


# ------------------------------------------------------------- the strips

# Per frame: gradient top and bottom colours and the caption offset. Frame 1
# (mouse over) is lighter; frame 2 (pressed) is lighter still, with the light
# falling from below and the caption one pixel down and right, as if pushed
# in. Frames 0, 3 and 4 are one picture.
NORMAL = ((44, 92, 178), (10, 34, 96), 0)
HOVER = ((78, 136, 224), (28, 70, 150), 0)
PRESSED = ((40, 96, 190), (92, 150, 232), 1)
FRAME_LOOKS = [NORMAL, HOVER, PRESSED, NORMAL, NORMAL]


def draw_frame(caption, look, fnt):
    top, bottom, shift = look
    img = Image.new("RGB", FRAME_SIZE)
    d = ImageDraw.Draw(img)
    w, h = FRAME_SIZE
    vertical_gradient(d, (0, 0, w, h), top, bottom)
    light, dark = lerp(top, WHITE, 0.35), lerp(bottom, (0, 0, 0), 0.45)
    if shift:
        light, dark = dark, light
    d.line([(0, 0), (w - 1, 0)], fill=light)
    d.line([(0, h - 1), (w - 1, h - 1)], fill=dark)
    draw_centred_text(d, (0, 0, w, h), caption, fnt, WHITE, shift, shift)
    return img


def draw_strip(caption):
    fnt = font(16)
    w, h = FRAME_SIZE
    strip = Image.new("RGB", (w * FRAME_COUNT, h))
    for n, look in enumerate(FRAME_LOOKS):
        strip.paste(draw_frame(caption, look, fnt), (n * w, 0))
    return strip


def draw_check_frame(look, ticked):
    """A button face with a check box in its middle, empty or ticked."""
    top, bottom, shift = look
    img = draw_frame("", look, font(16))
    d = ImageDraw.Draw(img)
    w, h = FRAME_SIZE
    x0, y0 = (w - 16) // 2 + shift, (h - 16) // 2 + shift
    d.rectangle([x0, y0, x0 + 15, y0 + 15], fill=lerp(bottom, (0, 0, 0), 0.3), outline=WHITE)
    if ticked:
        d.line([(x0 + 3, y0 + 8), (x0 + 6, y0 + 12), (x0 + 12, y0 + 3)], fill=WHITE, width=2)
    return img


# Check mode: unchecked normal, mouse over, pressed; checked normal, mouse
# over, pressed; the seventh frame, which no state selects, repeats the
# checked one.
CHECK_FRAMES = [(NORMAL, False), (HOVER, False), (PRESSED, False),
                (NORMAL, True), (HOVER, True), (PRESSED, True), (NORMAL, True)]


def draw_check_strip():
    w, h = FRAME_SIZE
    strip = Image.new("RGB", (w * len(CHECK_FRAMES), h))
    for n, (look, ticked) in enumerate(CHECK_FRAMES):
        strip.paste(draw_check_frame(look, ticked), (n * w, 0))
    return strip


# ---------------------------------------------------------------- writers

def bmp_pixel_rows(img):
    """24-bit BGR rows, bottom-up, each padded to four bytes."""
    w, h = img.size
    raw = img.convert("RGB").tobytes()
    pad = b"\0" * ((4 - (w * 3) % 4) % 4)
    rows = []
    for y in range(h - 1, -1, -1):
        row = raw[y * w * 3:(y + 1) * w * 3]
        bgr = bytearray(row)
        bgr[0::3], bgr[2::3] = row[2::3], row[0::3]
        rows.append(bytes(bgr) + pad)
    return b"".join(rows)


def info_header(w, h, bits, size_image):
    # 2835 pixels per metre is 72 dpi; BI_RGB, no palette.
    return struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, size_image, 2835, 2835, 0, 0)


def write_bmp(path, img):
    pixels = bmp_pixel_rows(img)
    w, h = img.size
    header = info_header(w, h, 24, len(pixels))
    offset = 14 + len(header)
    data = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset) + header + pixels
    with open(path, "wb") as f:
        f.write(data)


def icon_image(rgba):
    """One icon image: header of double height, XOR pixels, AND mask."""
    w, h = rgba.size
    alpha = rgba.getchannel("A")
    # Transparent pixels are black in the colour image and set in the mask.
    colour = Image.new("RGB", rgba.size, (0, 0, 0))
    colour.paste(rgba.convert("RGB"), (0, 0), alpha.point(lambda a: 255 if a >= 128 else 0))
    xor = bmp_pixel_rows(colour)
    mask_row_bytes = ((w + 31) // 32) * 4
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(mask_row_bytes)
        for x in range(w):
            if alpha.getpixel((x, y)) < 128:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return info_header(w, h * 2, 24, len(xor) + len(mask)) + xor + bytes(mask)


def write_ico(path, sizes):
    images = [icon_image(draw_logo(s)) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 24, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


def check_no_key_colour(name, img):
    if MAGENTA in [c for _, c in img.convert("RGB").getcolors(1 << 24)]:
        sys.exit("%s: drawn with the key colour (255, 0, 255)" % name)


def main():
    background = draw_background()
    check_no_key_colour("background", background)
    write_bmp(os.path.join(HERE, "background.bmp"), background)
    for n, caption in enumerate(TOOL_CAPTIONS, start=1):
        strip = draw_strip(caption)
        check_no_key_colour(caption, strip)
        write_bmp(os.path.join(HERE, "tool%d.bmp" % n), strip)
    x, y = LOGO_POS
    extras = {
        "logo.bmp": background.crop((x, y, x + 64, y + 64)),
        "check.bmp": draw_check_strip(),
        "header.bmp": background.crop((0, 0, BG_SIZE[0], HEADER_BOTTOM + 1)),
    }
    for name, img in extras.items():
        check_no_key_colour(name, img)
        write_bmp(os.path.join(HERE, name), img)
    write_ico(os.path.join(HERE, "velmora.ico"), [48, 32, 16])


if __name__ == "__main__":
    main()
