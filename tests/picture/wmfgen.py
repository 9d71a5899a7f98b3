"""A small writer of Windows metafile records, for the hand-made test files."""
import struct

PLACEABLE_KEY = 0x9AC6CDD7


def colorref(r, g, b):
    """A COLORREF as two words."""
    v = r | (g << 8) | (b << 16)
    return [v & 0xFFFF, v >> 16]


def u32(v):
    return [v & 0xFFFF, (v >> 16) & 0xFFFF]


def words_of(data):
    """Bytes padded to whole words, as words."""
    if len(data) % 2:
        data += b"\0"
    return list(struct.unpack("<%dH" % (len(data) // 2), data))


def placeable_header(left, top, right, bottom, upi, checksum=None):
    h = struct.pack("<IHhhhhHI", PLACEABLE_KEY, 0, left, top, right, bottom, upi, 0)
    if checksum is None:
        checksum = 0
        for (w,) in struct.iter_unpack("<H", h):
            checksum ^= w
    return h + struct.pack("<H", checksum)


def dib(width, height, bits, pixels, palette=None, compression=0, clr_used=None,
        header_size=40, planes=1, masks=None, raw_bits=None):
    """A packed bitmap. pixels: rows top first of palette indices or (r, g, b);
    written bottom-up unless height < 0. raw_bits replaces the encoded bits."""
    palette = palette or []
    if clr_used is None:
        clr_used = len(palette) if bits <= 8 else 0
    head = struct.pack("<IiiHHIIiiII", header_size, width, height, planes, bits, compression,
                       0, 2835, 2835, clr_used, 0)
    if header_size > 40:
        head += b"\0" * (header_size - 40)
    if masks:
        head += struct.pack("<III", *masks)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    if raw_bits is not None:
        return head + table + raw_bits
    rows = pixels if height < 0 else list(reversed(pixels))
    out = b""
    for row in rows:
        line = b""
        if bits == 1:
            acc = 0
            for i, p in enumerate(row):
                acc |= (p & 1) << (7 - i % 8)
                if i % 8 == 7:
                    line += bytes([acc]); acc = 0
            if len(row) % 8:
                line += bytes([acc])
        elif bits == 4:
            for i in range(0, len(row), 2):
                hi = row[i]; lo = row[i + 1] if i + 1 < len(row) else 0
                line += bytes([(hi << 4) | lo])
        elif bits == 8:
            line = bytes(row)
        elif bits == 16:
            for (r, g, b) in row:
                line += struct.pack("<H", ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))
        elif bits == 24:
            for (r, g, b) in row:
                line += bytes([b, g, r])
        elif bits == 32:
            for (r, g, b) in row:
                line += bytes([b, g, r, 0])
        while len(line) % 4:
            line += b"\0"
        out += line
    return head + table + out


class Wmf:
    def __init__(self, bbox=(0, 0, 1000, 1000), upi=1440, objects=16, placeable=True,
                 checksum=None, meta_type=1, header_words=9, size_words=None, max_record=None):
        self.bbox = bbox
        self.upi = upi
        self.objects = objects
        self.placeable = placeable
        self.checksum = checksum
        self.meta_type = meta_type
        self.header_words = header_words
        self.size_words = size_words
        self.max_record = max_record
        self.body = b""
        self.biggest = 3

    def rec(self, function, *words, size=None):
        """One record; words may be ints or lists of ints. size overrides the size field."""
        flat = []

        def add(items):
            for w in items:
                if isinstance(w, (list, tuple)):
                    add(w)
                else:
                    flat.append(w)
        add(words)
        data = b"".join(struct.pack("<H", w & 0xFFFF) for w in flat)
        n = 3 + len(flat)
        self.biggest = max(self.biggest, n)
        self.body += struct.pack("<IH", n if size is None else size, function) + data
        return self

    def raw(self, data):
        self.body += data
        return self

    def build(self, eof=True):
        body = self.body + (struct.pack("<IH", 3, 0) if eof else b"")
        total = (18 + len(body)) // 2
        meta = struct.pack("<HHHIHIH", self.meta_type, self.header_words, 0x0300,
                           total if self.size_words is None else self.size_words, self.objects,
                           self.biggest if self.max_record is None else self.max_record, 0)
        out = meta + body
        if self.placeable:
            out = placeable_header(*self.bbox, self.upi, self.checksum) + out
        return out

    # Records used often, with the argument order of the drawing calls.
    def window(self, x, y, w, h):
        return self.rec(0x020B, y, x).rec(0x020C, h, w)

    def map_mode(self, m):
        return self.rec(0x0103, m)

    def pen(self, style, width, rgb):
        return self.rec(0x02FA, style, width, 0, colorref(*rgb))

    def brush(self, style, rgb, hatch=0):
        return self.rec(0x02FC, style, colorref(*rgb), hatch)

    def select(self, i):
        return self.rec(0x012D, i)

    def delete(self, i):
        return self.rec(0x01F0, i)

    def rectangle(self, l, t, r, b):
        return self.rec(0x041B, b, r, t, l)

    def ellipse(self, l, t, r, b):
        return self.rec(0x0418, b, r, t, l)

    def polygon(self, pts):
        return self.rec(0x0324, len(pts), [c for p in pts for c in p])

    def polyline(self, pts):
        return self.rec(0x0325, len(pts), [c for p in pts for c in p])

    def bk_mode(self, m):
        return self.rec(0x0102, m)

    def text_color(self, rgb):
        return self.rec(0x0209, colorref(*rgb))

    def bk_color(self, rgb):
        return self.rec(0x0201, colorref(*rgb))

    def font(self, height, face=b"Arial", weight=400, italic=0, underline=0, strike=0,
             charset=0, escapement=0, width=0):
        data = struct.pack("<hhhhhBBBBBBBB", height, width, escapement, escapement, weight,
                           italic, underline, strike, charset, 0, 0, 0, 0) + face + b"\0"
        data = data.ljust(18 + 32, b"\0")[:50]
        return self.rec(0x02FB, words_of(data))

    def text_out(self, x, y, s):
        return self.rec(0x0521, len(s), words_of(s), y, x)

    def ext_text_out(self, x, y, s, options=0, rect=None, dx=None):
        words = [y, x, len(s), options]
        if rect:
            words += list(rect)
        words += words_of(s)
        if dx:
            words += list(dx)
        return self.rec(0x0A32, words)

    def stretch_dib(self, x, y, w, h, sx, sy, sw, sh, bitmap, rop=0x00CC0020, usage=0):
        return self.rec(0x0F43, u32(rop), usage, sh, sw, sy, sx, h, w, y, x, words_of(bitmap))
