#!/usr/bin/env python3
"""Writes the hand-made metafiles: fixtures/hand (pictures that use each kind of record) and
fixtures/bad (one file per check a reader must make). Run from anywhere:
    python3 tests/picture/make_fixtures.py
The files are committed; run again after changing this script."""
import os
import struct

from wmfgen import Wmf, colorref, dib, u32, words_of

HERE = os.path.dirname(os.path.abspath(__file__))
HAND = os.path.join(HERE, "fixtures", "hand")
BAD = os.path.join(HERE, "fixtures", "bad")

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
RED = (255, 0, 0)
GREEN = (0, 160, 0)
BLUE = (0, 0, 255)
YELLOW = (255, 255, 0)
GREY = (128, 128, 128)

W, H = 2400, 1800  # logical box of the hand pictures; 1200 units per inch


def picture(objects=16):
    """A placeable picture 2 x 1.5 inches with a white background over the whole box.
    Slots 0 and 1 hold a null pen and the white brush (selected), 2 onwards are free."""
    w = Wmf(bbox=(0, 0, W, H), upi=1200, objects=objects)
    w.map_mode(8).window(0, 0, W, H).bk_mode(1)
    w.pen(5, 0, BLACK).select(0).brush(0, WHITE).select(1)
    w.rectangle(0, 0, W, H)
    return w


def save(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def figures():
    w = picture()
    # Slot 2: a 2-unit black pen; slot 3 the brush of each figure (deleted and re-made).
    w.pen(0, 24, BLACK).select(2)
    w.brush(0, RED).select(3)
    w.rectangle(100, 100, 700, 500)
    w.delete(3).brush(0, BLUE).select(3)
    w.ellipse(800, 100, 1500, 500)
    w.delete(3).brush(0, GREEN).select(3)
    w.rec(0x061C, 200, 200, 500, 2300, 100, 1600)  # RoundRect
    w.delete(3).brush(2, BLUE, 4).select(3)         # hatched cross
    w.rec(0x081A, 1100, 100, 600, 700, 1100, 700, 600, 100)  # Pie, quarter top-right
    w.delete(3).brush(0, YELLOW).select(3)
    w.rec(0x0830, 1100, 1500, 600, 800, 1100, 1500, 600, 800)  # Chord
    w.rec(0x0817, 1100, 2300, 600, 1600, 1100, 2300, 600, 1600)  # Arc
    # A star: alternate leaves the middle empty, winding fills it.
    star = [(300, 1250), (420, 1700), (100, 1420), (500, 1420), (180, 1700)]
    w.rec(0x0106, 1).polygon(star)
    w.rec(0x0106, 2).polygon([(x + 500, y) for (x, y) in star])
    # Two squares in one poly-polygon, the inner one a hole under alternate filling.
    w.rec(0x0106, 1)
    outer = [(1200, 1200), (1600, 1200), (1600, 1600), (1200, 1600)]
    inner = [(1300, 1300), (1500, 1300), (1500, 1500), (1300, 1500)]
    w.rec(0x0538, 2, 4, 4, [c for p in outer + inner for c in p])
    w.delete(2).pen(0, 60, RED).select(2)
    w.polyline([(1700, 1250), (1900, 1650), (2100, 1250), (2300, 1650)])
    w.select(0).delete(2).delete(3)
    return w.build()


def mapping():
    # The y axis points up: window origin at the bottom left, negative y extent.
    w = Wmf(bbox=(0, 0, W, H), upi=1200, objects=8)
    w.map_mode(8).window(0, H, W, -H).bk_mode(1)
    w.pen(5, 0, BLACK).select(0).brush(0, WHITE).select(1)
    w.rectangle(0, 0, W, H)
    w.brush(0, RED).select(2)
    w.rectangle(100, 100, 700, 500)         # near the bottom left
    # Saved and restored: a moved viewport origin applies only in between.
    w.rec(0x001E)
    w.rec(0x0211, 0, 40)                    # OffsetViewportOrg(40, 0) device pixels
    w.delete(2).brush(0, BLUE).select(2)
    w.rectangle(100, 1300, 700, 1700)       # top left, shifted right
    w.rec(0x0127, 0xFFFF)                   # RestoreDC(-1)
    w.delete(2).brush(0, GREEN).select(2)
    w.rectangle(1700, 1300, 2300, 1700)     # top right, not shifted
    # Isotropic: the larger scale is cut to the smaller, so a square stays square.
    w.map_mode(7).window(0, 0, 100, 100).rec(0x020E, 40, 160).rec(0x020D, 90, 140)
    w.delete(2).brush(0, GREY).select(2)
    w.rectangle(0, 0, 100, 100)
    return w.build()


def text():
    w = picture()
    w.text_color(BLACK).rec(0x012E, 0)  # TA_TOP | TA_LEFT
    w.font(-200, b"DejaVu Sans").select(2)
    w.text_out(100, 100, b"Metafile")
    w.font(-200, b"DejaVu Serif", weight=700, italic=1).select(3)
    w.text_color(BLUE).text_out(100, 400, b"Bold")
    # Opaque background and an opaque rectangle behind spaced text.
    w.bk_mode(2).bk_color(YELLOW).text_color(RED)
    w.ext_text_out(100, 800, b"Spaced", options=2, rect=(100, 800, 1400, 1050),
                   dx=[200] * 6)
    w.bk_mode(1)
    # Centre and baseline alignment, and escapement (90 degrees).
    w.rec(0x012E, 6 | 24)
    w.text_color(GREEN).text_out(1800, 400, b"Mid")
    w.font(-150, b"DejaVu Sans", escapement=900).select(4)
    w.rec(0x012E, 0).text_out(2200, 1700, b"Up")
    # Shift-JIS bytes with the Japanese character set.
    w.font(-200, b"IPAGothic", charset=128).select(5)
    w.text_color(BLACK).text_out(100, 1300, "日本語".encode("shift_jis"))
    return w.build()


def bitmaps():
    w = picture()
    pal2 = [BLACK, YELLOW]
    checker = [[(x + y) % 2 for x in range(8)] for y in range(8)]
    w.stretch_dib(100, 100, 400, 400, 0, 0, 8, 8, dib(8, 8, 1, checker, pal2))
    pal16 = [(i * 17, 0, 255 - i * 17) for i in range(16)]
    ramp = [[(x + y) % 16 for x in range(16)] for y in range(4)]
    w.stretch_dib(600, 100, 800, 200, 0, 0, 16, 4, dib(16, 4, 4, ramp, pal16))
    pal256 = [(i, 255 - i, 128) for i in range(256)]
    rows8 = [[(x * 16 + y * 64) % 256 for x in range(16)] for y in range(4)]
    w.stretch_dib(600, 350, 800, 200, 0, 0, 16, 4, dib(16, 4, 8, rows8, pal256))
    quad = [[RED if x < 4 else BLUE for x in range(8)] if y < 4 else
            [GREEN if x < 4 else YELLOW for x in range(8)] for y in range(8)]
    w.stretch_dib(1500, 100, 400, 400, 0, 0, 8, 8, dib(8, 8, 24, quad))
    w.stretch_dib(2000, 100, 300, 300, 0, 0, 8, 8, dib(8, 8, 16, quad))
    w.stretch_dib(100, 600, 400, 400, 0, 0, 8, 8, dib(8, 8, 32, quad))
    # A top-down bitmap (negative height).
    w.stretch_dib(600, 600, 400, 400, 0, 0, 8, 8, dib(8, -8, 24, quad))
    # Run-length 8 bits: each row one run of its own colour, written bottom row first.
    rle8 = b""
    for y in range(8):
        rle8 += bytes([8, y % 4, 0, 0])
    rle8 += b"\x00\x01"
    pal4 = [RED, GREEN, BLUE, YELLOW]
    w.stretch_dib(1100, 600, 400, 400, 0, 0, 8, 8,
                  dib(8, 8, 8, None, pal4, compression=1, raw_bits=rle8))
    # Run-length 4 bits: alternating nibbles, then an absolute run.
    rle4 = b""
    for y in range(8):
        rle4 += bytes([4, 0x01]) + bytes([0, 4, 0x23, 0x23]) + b"\x00\x00"
    rle4 += b"\x00\x01"
    w.stretch_dib(1600, 600, 400, 400, 0, 0, 8, 8,
                  dib(8, 8, 4, None, pal4, compression=2, raw_bits=rle4))
    # DIBBitBlt, DIBStretchBlt (mirrored through a negative width) and SetDIBitsToDevice.
    bmp = dib(8, 8, 24, quad)
    w.rec(0x0B41, u32(0x00CC0020), 8, 8, 0, 0, 400, -400, 1200, 1000, words_of(bmp))
    # BitBlt copies pixel for pixel: in MM_TEXT, logical units are device pixels.
    w.rec(0x001E).map_mode(1)
    w.rec(0x0940, u32(0x00CC0020), 0, 0, 8, 8, 100, 20, words_of(bmp))
    w.rec(0x0D33, 0, 8, 0, 0, 0, 8, 8, 100, 100, words_of(bmp))
    w.rec(0x0127, 0xFFFF)
    # The bitmap-less form of DIBBitBlt with PATCOPY fills with the brush.
    w.brush(0, GREY).select(2)
    w.rec(0x0940, u32(0x00F00021), 0, 0, 0, 300, 600, 1200, 1600)
    return w.build()


def clipping():
    w = picture()
    w.brush(0, BLUE).select(2)
    w.rec(0x001E)
    w.rec(0x0416, 1000, 1000, 200, 200)     # IntersectClipRect(200, 200, 1000, 1000)
    w.rec(0x0415, 700, 700, 500, 500)       # ExcludeClipRect(500, 500, 700, 700)
    w.rectangle(0, 0, 1200, 1200)
    w.rec(0x0127, 0xFFFF)                   # clip gone again
    w.delete(2).brush(0, RED).select(2)
    w.rectangle(1400, 200, 2200, 1000)
    # A clip region object.
    region = [0, 6, u32(0), 0, 1, 2, 1400, 1200, 2200, 1700,
              2, 1200, 1700, 1400, 2200, 2]
    w.rec(0x06FF, region)                   # takes slot 3
    w.rec(0x012C, 3)                        # SelectClipRegion
    w.delete(2).brush(0, GREEN).select(2)
    w.rectangle(0, 1100, 2400, 1800)
    return w.build()


def rop():
    w = picture()
    w.brush(0, (0, 255, 255)).select(2)
    w.rectangle(100, 100, 1100, 1100)       # cyan square
    w.pen(0, 0, BLACK).select(3)
    w.delete(2).brush(0, (255, 255, 0)).select(2)
    w.rec(0x0104, 7)                        # XORPEN: yellow ^ cyan = magenta, ^ white = blue
    w.rectangle(600, 600, 1600, 1600)
    w.rec(0x0104, 6)                        # NOT: inverts
    w.rectangle(1700, 100, 2300, 700)
    w.rec(0x0104, 1)                        # BLACK
    w.rectangle(1700, 800, 2300, 1200)
    w.rec(0x0104, 11)                       # NOP: nothing
    w.rectangle(1700, 1300, 2300, 1700)
    w.rec(0x0104, 13)
    w.rec(0x061D, u32(0x00550009), 300, 300, 1400, 100)  # PatBlt DSTINVERT
    return w.build()


def objects():
    """Creates take the lowest free slot, also for objects that are never drawn."""
    w = Wmf(bbox=(0, 0, W, H), upi=1200, objects=6)
    w.map_mode(8).window(0, 0, W, H).bk_mode(1)
    w.pen(5, 0, BLACK)                      # 0
    w.brush(0, WHITE)                       # 1
    w.rec(0x00F7, 0x300, 1, 0, 0, 255, 0)   # 2: palette
    w.brush(0, RED)                         # 3
    w.select(0).select(1).rectangle(0, 0, W, H)
    w.delete(2)                             # frees slot 2
    w.rec(0x06FF, 0, 6, u32(0), 0, 0, 0, 0, 0, 0, 0)  # 2: empty region, never drawn
    w.brush(0, BLUE)                        # 4
    w.select(4).rectangle(100, 100, 1100, 1100)
    w.delete(3)                             # frees slot 3
    w.brush(0, GREEN)                       # 3 again
    w.select(3).rectangle(1300, 100, 2300, 1100)
    return w.build()


def bare():
    """No placeable header: the window gives the box."""
    w = Wmf(placeable=False, objects=4)
    w.map_mode(8).window(-500, -500, 1000, 800).bk_mode(1)
    w.pen(5, 0, BLACK).select(0).brush(0, WHITE).select(1)
    w.rectangle(-500, -500, 500, 300)
    w.brush(0, RED).select(2)
    w.rectangle(-400, -400, 0, 0)
    return w.build()


def bad_files():
    out = {}

    def simple(**kw):
        w = Wmf(bbox=(0, 0, 1000, 1000), upi=1440, objects=4, **kw)
        w.map_mode(8).window(0, 0, 1000, 1000)
        return w

    # Headers.
    out["truncated_placeable.wmf"] = simple().build()[:30]
    out["truncated_bare.wmf"] = simple(placeable=False).build()[:10]
    out["not_a_metafile.wmf"] = b"\x89PNG\r\n\x1a\n" + b"\0" * 40
    out["bad_meta_type.wmf"] = simple(meta_type=3).build()
    out["bad_header_size.wmf"] = simple(header_words=12).build()
    w = Wmf(bbox=(500, 0, 100, 1000)); w.window(0, 0, 10, 10)
    out["empty_bounding_box.wmf"] = w.build()
    w = Wmf(bbox=(0, 0, 1000, 1000), upi=0); w.window(0, 0, 10, 10)
    out["zero_units_per_inch.wmf"] = w.build()
    w = simple(checksum=0x1234).brush(0, (255, 0, 0)).select(0).rectangle(0, 0, 1000, 1000)
    out["ok_wrong_checksum.wmf"] = w.build()
    w = simple(size_words=0xFFFFFFFF, max_record=0xFFFFFFFF).rectangle(0, 0, 10, 10)
    out["ok_lying_size_fields.wmf"] = w.build()
    w = Wmf(placeable=False)
    out["bare_without_extent.wmf"] = w.build()
    w = Wmf(placeable=False).map_mode(8).rec(0x0418, 40, 60, 10, 20)
    out["ok_bare_drawn_bounds.wmf"] = w.build()

    # Record sizes.
    out["record_size_zero.wmf"] = simple().rec(0x0213, 5, 5, size=0).build()
    out["record_size_two.wmf"] = simple().rec(0x0213, 5, 5, size=2).build()
    out["record_beyond_end.wmf"] = simple().rec(0x0213, 5, 5, size=0x7FFFFFFF).build()
    out["record_huge_size.wmf"] = simple().rec(0x0F43, 0, size=0xFFFFFFFF).build()
    out["record_past_last_word.wmf"] = simple().rec(0x0213, 5, 5, size=6).build(eof=False)
    out["record_missing_fields.wmf"] = simple().rec(0x0213).build()
    out["ok_trailing_bytes.wmf"] = simple().rectangle(0, 0, 5, 5).build() + b"\x01\x02\x03"
    out["ok_no_eof_record.wmf"] = simple().rectangle(0, 0, 5, 5).build(eof=False)
    # No record at all: cut right after the header (which claims 40 words), cut inside the
    # end record, and a header whose size field says nine words, the header alone.
    out["no_records.wmf"] = Wmf(size_words=40).build(eof=False)
    out["no_records_cut_end_record.wmf"] = Wmf(size_words=40).build(eof=False) + struct.pack("<I", 3)
    out["no_records_declared_empty.wmf"] = Wmf().build(eof=False)
    out["ok_only_eof_record.wmf"] = Wmf().build()

    # Point and polygon counts.
    out["polygon_count_beyond.wmf"] = simple().rec(0x0324, 1000, 0, 0, 10, 0, 10, 10).build()
    out["polyline_count_beyond.wmf"] = simple().rec(0x0325, 65535, 0, 0, 10, 10).build()
    out["polypolygon_polys_beyond.wmf"] = simple().rec(0x0538, 30000, 3, 0, 0, 1, 1).build()
    # 65535 * 65535 polygons of points: the sum only fits in 64 bits of arithmetic.
    w = simple().rec(0x0538, 3, 65535, 65535, 65535, 0, 0, 1, 1, 2, 2)
    out["polypolygon_points_overflow.wmf"] = w.build()

    # Text lengths are clamped to the record.
    out["ok_textout_length_beyond.wmf"] = simple().rec(0x0521, 5000, words_of(b"Hi"), 10, 10).build()
    out["ok_exttextout_length_beyond.wmf"] = simple().rec(0x0A32, 10, 10, 60000, 0,
                                                          words_of(b"abc")).build()
    out["ok_exttextout_partial_dx.wmf"] = simple().rec(0x0A32, 10, 10, 4, 0, words_of(b"abcd"),
                                                       20, 20).build()
    out["ok_font_without_face.wmf"] = simple().rec(0x02FB, -20, 0, 0, 0, 400, 0, 0, 0, 0) \
        .select(0).text_out(10, 10, b"x").build()

    # Object indices.
    out["select_index_beyond.wmf"] = simple().brush(0, (1, 2, 3)).select(200).build()
    out["delete_index_beyond.wmf"] = simple().delete(4).build()
    out["region_index_beyond.wmf"] = simple().rec(0x012C, 9).build()
    out["fillregion_brush_beyond.wmf"] = simple().rec(0x06FF, 0, 6, u32(0), 0, 0, 0, 0, 0, 0, 0) \
        .rec(0x0228, 0, 77).build()
    w = Wmf(bbox=(0, 0, 1000, 1000), objects=1).window(0, 0, 1000, 1000)
    out["object_table_full.wmf"] = w.brush(0, (1, 2, 3)).brush(0, (4, 5, 6)).build()
    # Wrong kinds and empty slots are refused one record at a time, like the platform does.
    w = simple().pen(0, 0, (0, 0, 0))              # 0: pen
    w.brush(0, (255, 0, 0)).select(1)              # 1: red brush
    w.rec(0x0234, 0, 0)                            # SelectPalette of a pen
    w.rec(0x012C, 1)                               # SelectClipRegion of a brush
    w.rec(0x0228, 0, 1).rec(0x012B, 1)             # Fill/PaintRegion without a region
    w.select(3)                                    # empty slot
    w.rectangle(0, 0, 1000, 1000)
    out["ok_wrong_kinds.wmf"] = w.build()
    w = Wmf(bbox=(0, 0, 1000, 1000), objects=65535).window(0, 0, 1000, 1000)
    out["ok_huge_object_table.wmf"] = w.brush(0, (9, 9, 9)).select(0).rectangle(0, 0, 1000, 1000).build()
    w = Wmf(bbox=(0, 0, 1000, 1000), objects=65535).window(0, 0, 1000, 1000)
    out["ok_huge_table_high_index.wmf"] = w.select(65534).delete(65534).build()

    # Zero extents and scale denominators are refused.
    w = simple().rec(0x020C, 0, 0).rec(0x020E, 0, 5).rectangle(0, 0, 500, 500)
    out["ok_zero_extents.wmf"] = w.build()
    w = simple().rec(0x0410, 0, 1, 0, 1).rec(0x0412, 0, 3, 0, 3).rec(0x0410, 2, 0, 2, 0)
    out["ok_zero_scale.wmf"] = w.rectangle(0, 0, 500, 500).build()
    w = simple()
    for _ in range(80):
        w.rec(0x0412, 1, 32767, 1, 32767)           # grows the viewport past any range
        w.rec(0x0410, 32767, 1, 32767, 1)
    out["ok_runaway_scale.wmf"] = w.rectangle(0, 0, 500, 500).ellipse(0, 0, 900, 900).build()

    # Bitmaps.
    pal = [(0, 0, 0), (255, 255, 255)]
    px = [[0, 1], [1, 0]]

    def bitmap_file(bmp, usage=0):
        return simple().stretch_dib(0, 0, 100, 100, 0, 0, 2, 2, bmp, usage=usage).build()

    out["dib_header_size.wmf"] = bitmap_file(struct.pack("<I", 20) + b"\0" * 60)
    out["dib_header_beyond.wmf"] = bitmap_file(struct.pack("<I", 4000) + b"\0" * 60)
    out["dib_width_zero.wmf"] = bitmap_file(dib(0, 2, 1, [[], []], pal))
    out["dib_height_zero.wmf"] = bitmap_file(dib(2, 0, 1, [], pal))
    out["dib_width_negative.wmf"] = bitmap_file(dib(-2, 2, 1, px, pal, raw_bits=b"\0" * 8))
    out["dib_bitcount_three.wmf"] = bitmap_file(dib(2, 2, 3, px, pal, raw_bits=b"\0" * 8))
    out["dib_planes_two.wmf"] = bitmap_file(dib(2, 2, 1, px, pal, planes=2))
    out["dib_scans_beyond.wmf"] = bitmap_file(dib(1000, 1000, 24, [], raw_bits=b"\0" * 10))
    out["dib_colors_beyond.wmf"] = bitmap_file(dib(2, 2, 8, px, pal, clr_used=0x40000000))
    out["dib_rle_wrong_bits.wmf"] = bitmap_file(dib(2, 2, 24, px, compression=1, raw_bits=b"\0\1"))
    out["dib_rle_top_down.wmf"] = bitmap_file(dib(2, -2, 8, px, pal, compression=1, raw_bits=b"\0\1"))
    out["dib_unknown_compression.wmf"] = bitmap_file(dib(2, 2, 8, px, pal, compression=9))
    out["dib_rle_huge.wmf"] = bitmap_file(dib(30000, 30000, 8, None, pal, compression=1,
                                              raw_bits=b"\x00\x01"))
    out["dib_width_overflow.wmf"] = bitmap_file(dib(0x7FFFFFFF, 1, 32, [], raw_bits=b"\0" * 16))
    out["dib_truncated_header.wmf"] = bitmap_file(struct.pack("<I", 40) + b"\0" * 10)
    out["dib_bitfields_masks_beyond.wmf"] = bitmap_file(dib(2, 2, 16, px, compression=3,
                                                            raw_bits=b""))
    w = simple()
    for _ in range(5):  # each within the cap, together over the file's budget
        w.stretch_dib(0, 0, 10, 10, 0, 0, 4096, 4096,
                      dib(4096, 4096, 8, None, pal, compression=1, raw_bits=b"\x00\x01"))
    out["dib_budget.wmf"] = w.build()
    # Run-length data that runs off its rows, jumps past the end and stops early still reads.
    rle = bytes([200, 1]) + b"\x00\x02\xff\xff" + bytes([0, 5, 1, 0, 1]) + b"\x00\x03\x01"
    out["ok_dib_rle_wild.wmf"] = bitmap_file(dib(2, 2, 8, None, pal, compression=1, raw_bits=rle))
    out["ok_dib_jpeg_skipped.wmf"] = bitmap_file(dib(2, 2, 0, None, compression=4, raw_bits=b"\xff\xd8"))
    out["ok_dib_palette_indices.wmf"] = bitmap_file(dib(2, 2, 1, px, None, clr_used=2,
                                                        raw_bits=b"\0\0\1\0" + b"\0" * 8), usage=1)
    out["ok_setdibtodev_band.wmf"] = simple().rec(0x0D33, 0, 1, 5, 0, 0, 2, 2, 0, 0,
                                                  words_of(dib(2, 1, 24, [[(1, 2, 3), (4, 5, 6)]]))).build()

    # Regions and palettes.
    out["region_scans_beyond.wmf"] = simple().rec(0x06FF, 0, 6, u32(0), 0, 500, 0, 0, 0, 0, 0,
                                                  2, 0, 10).build()
    out["region_span_count_beyond.wmf"] = simple().rec(0x06FF, 0, 6, u32(0), 0, 1, 0, 0, 0, 0, 0,
                                                       60000, 0, 10, 0, 10).build()
    spans = []
    for i in range(9000):
        spans += [i * 3, i * 3 + 1]
    out["region_too_many_rects.wmf"] = simple().rec(0x06FF, 0, 6, u32(0), 0, 2, 0, 0, 0, 0, 0,
                                                    len(spans), 0, 10, spans, len(spans),
                                                    len(spans), 10, 20, spans, len(spans)).build()
    # Each use of a region costs its rectangles: a thousand rectangles used 1100 times.
    spans = []
    for i in range(1000):
        spans += [i * 3, i * 3 + 1]
    w = simple().rec(0x06FF, 0, 6, u32(0), 0, 1, 0, 0, 0, 0, 0, len(spans), 0, 10, spans, len(spans))
    for _ in range(1100):
        w.rec(0x012C, 0)
    out["region_uses_over_budget.wmf"] = w.build()
    out["palette_entries_beyond.wmf"] = simple().rec(0x00F7, 0x300, 400, 0, 0).build()
    out["palentries_beyond.wmf"] = simple().rec(0x00F7, 0x300, 1, 0, 0).rec(0x0234, 0) \
        .rec(0x0037, 0, 300, 0, 0).build()
    out["ok_resize_palette_huge.wmf"] = simple().rec(0x00F7, 0x300, 1, 0, 0).rec(0x0234, 0) \
        .rec(0x0139, 65535).build()

    # Escapes are data: a huge byte count, and escapes that would act on a printer.
    w = simple()
    w.rec(0x0626, 0x000F, 65535, 1, 2)               # comment claiming 64 KB
    w.rec(0x0626, 0x0001, 0)                         # NEWFRAME
    w.rec(0x0626, 0x0013, 4, 0, 0)                   # PASSTHROUGH with data
    w.rec(0x0626, 0x0009, 4, 0xFFFF, 0xFFFF)         # SETABORTPROC
    out["ok_escapes.wmf"] = w.rectangle(0, 0, 10, 10).build()

    # Saved states.
    w = simple()
    for _ in range(5000):
        w.rec(0x001E)
    out["savedc_too_deep.wmf"] = w.build()
    w = simple().rec(0x0127, 0x8000).rec(0x0127, 5).rec(0x0127, 0).rec(0x001E).rec(0x0127, 0xFFFE)
    out["ok_restoredc_out_of_range.wmf"] = w.build()
    return out


def main():
    for name, data in [("figures.wmf", figures()), ("mapping.wmf", mapping()), ("text.wmf", text()),
                       ("bitmaps.wmf", bitmaps()), ("clipping.wmf", clipping()), ("rop.wmf", rop()),
                       ("objects.wmf", objects()), ("bare.wmf", bare())]:
        save(HAND, name, data)
    for name, data in bad_files().items():
        save(BAD, name, data)


if __name__ == "__main__":
    main()
