#!/usr/bin/env python3
"""Cuts a TrueType font down to the characters the game draws, so that the program (and above
all the browser build) carries a few tens of kilobytes instead of the whole font.

Keeps only what stb_truetype reads: cmap (one format 4 subtable), head, hhea, hmtx, maxp, loca,
glyf, and the pairs of the kern table between kept glyphs. Glyphs are renumbered densely; the
components of composite glyphs are kept and renumbered too.

usage: subset_font.py IN.ttf OUT.ttf RANGES   (RANGES like "20-7E,A0-FF,2026")
"""
import struct
import sys


def parse_ranges(text):
    cps = set()
    for part in text.split(","):
        part = part.strip()
        if not part:
            continue
        if "-" in part:
            a, b = part.split("-")
            cps.update(range(int(a, 16), int(b, 16) + 1))
        else:
            cps.add(int(part, 16))
    return cps


def read_tables(data):
    num = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(num):
        tag, _, off, length = struct.unpack(">4sIII", data[12 + 16 * i: 28 + 16 * i])
        tables[tag.decode("latin-1")] = data[off: off + length]
    return tables


def read_cmap(cmap):
    """Codepoint -> glyph id from the best Unicode subtable (format 12 or 4)."""
    num = struct.unpack(">H", cmap[2:4])[0]
    best = None
    for i in range(num):
        pid, eid, off = struct.unpack(">HHI", cmap[4 + 8 * i: 12 + 8 * i])
        fmt = struct.unpack(">H", cmap[off: off + 2])[0]
        if pid in (0, 3) and fmt in (4, 12):
            if best is None or fmt == 12:
                best = (fmt, off)
    if best is None:
        sys.exit("subset_font: no Unicode cmap subtable")
    fmt, off = best
    out = {}
    if fmt == 12:
        ngroups = struct.unpack(">I", cmap[off + 12: off + 16])[0]
        for g in range(ngroups):
            start, end, gid = struct.unpack(">III", cmap[off + 16 + 12 * g: off + 28 + 12 * g])
            for cp in range(start, end + 1):
                out[cp] = gid + cp - start
        return out
    segx2 = struct.unpack(">H", cmap[off + 6: off + 8])[0]
    seg = segx2 // 2
    ends = off + 14
    starts = ends + segx2 + 2
    deltas = starts + segx2
    range_offs = deltas + segx2
    for s in range(seg):
        end = struct.unpack(">H", cmap[ends + 2 * s: ends + 2 * s + 2])[0]
        start = struct.unpack(">H", cmap[starts + 2 * s: starts + 2 * s + 2])[0]
        delta = struct.unpack(">h", cmap[deltas + 2 * s: deltas + 2 * s + 2])[0]
        ro = struct.unpack(">H", cmap[range_offs + 2 * s: range_offs + 2 * s + 2])[0]
        for cp in range(start, end + 1):
            if cp == 0xFFFF:
                continue
            if ro == 0:
                gid = (cp + delta) & 0xFFFF
            else:
                p = range_offs + 2 * s + ro + 2 * (cp - start)
                gid = struct.unpack(">H", cmap[p: p + 2])[0]
                if gid:
                    gid = (gid + delta) & 0xFFFF
            if gid:
                out[cp] = gid
    return out


def glyph_slices(tables):
    head = tables["head"]
    long_loca = struct.unpack(">h", head[50:52])[0] == 1
    num_glyphs = struct.unpack(">H", tables["maxp"][4:6])[0]
    loca = tables["loca"]
    if long_loca:
        offs = struct.unpack(">%dI" % (num_glyphs + 1), loca[: 4 * (num_glyphs + 1)])
    else:
        offs = [2 * o for o in struct.unpack(">%dH" % (num_glyphs + 1), loca[: 2 * (num_glyphs + 1)])]
    glyf = tables["glyf"]
    return [glyf[offs[i]: offs[i + 1]] for i in range(num_glyphs)]


# Composite glyph flags.
ARG_WORDS = 0x0001
HAVE_SCALE = 0x0008
MORE = 0x0020
HAVE_XY_SCALE = 0x0040
HAVE_2X2 = 0x0080
HAVE_INSTRUCTIONS = 0x0100


def components(glyph):
    """(offset of the glyph index, glyph index) for each component of a composite glyph."""
    if len(glyph) < 10 or struct.unpack(">h", glyph[0:2])[0] >= 0:
        return []
    out = []
    p = 10
    while True:
        flags, gid = struct.unpack(">HH", glyph[p: p + 4])
        out.append((p + 2, gid))
        p += 4 + (4 if flags & ARG_WORDS else 2)
        if flags & HAVE_SCALE:
            p += 2
        elif flags & HAVE_XY_SCALE:
            p += 4
        elif flags & HAVE_2X2:
            p += 8
        if not flags & MORE:
            break
    return out


def strip_instructions(glyph):
    """Drops hinting instructions (stb_truetype does not run them)."""
    if len(glyph) < 10:
        return glyph
    ncont = struct.unpack(">h", glyph[0:2])[0]
    if ncont >= 0:
        p = 10 + 2 * ncont
        ilen = struct.unpack(">H", glyph[p: p + 2])[0]
        return glyph[:p] + b"\0\0" + glyph[p + 2 + ilen:]
    # Composite: clear the instructions flag on the last component and cut what follows it.
    comps = components(glyph)
    last_flags_at = comps[-1][0] - 2
    p = comps[-1][0] + 2
    flags = struct.unpack(">H", glyph[last_flags_at: last_flags_at + 2])[0]
    p += 4 if flags & ARG_WORDS else 2
    if flags & HAVE_SCALE:
        p += 2
    elif flags & HAVE_XY_SCALE:
        p += 4
    elif flags & HAVE_2X2:
        p += 8
    g = bytearray(glyph[:p])
    struct.pack_into(">H", g, last_flags_at, flags & ~HAVE_INSTRUCTIONS)
    return bytes(g)


def binary_search_params(n):
    """The largest power of two not above n, and its log2 (for the binary-search headers)."""
    power, log = 1, 0
    while power * 2 <= n:
        power *= 2
        log += 1
    return power, log


def build_cmap(mapping):
    cps = sorted(mapping)
    segs = []
    for cp in cps:
        gid = mapping[cp]
        if segs and segs[-1][1] == cp - 1 and segs[-1][2] + (cp - segs[-1][0]) == gid:
            segs[-1][1] = cp
        else:
            segs.append([cp, cp, gid])
    segs.append([0xFFFF, 0xFFFF, 1])  # the required last segment, mapping to glyph 0
    n = len(segs)
    ends = b"".join(struct.pack(">H", s[1]) for s in segs)
    starts = b"".join(struct.pack(">H", s[0]) for s in segs)
    deltas = b"".join(struct.pack(">H", (s[2] - s[0]) & 0xFFFF) for s in segs)
    ranges = b"\0\0" * n
    power, sel = binary_search_params(n)
    body = struct.pack(">HHHH", n * 2, 2 * power, sel, 2 * n - 2 * power)
    body += ends + b"\0\0" + starts + deltas + ranges
    sub = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def build_kern(kern, old_to_new):
    if kern is None or len(kern) < 4:
        return None
    version, ntables = struct.unpack(">HH", kern[:4])
    if version != 0 or ntables < 1:
        return None
    _, _, coverage = struct.unpack(">HHH", kern[4:10])
    if coverage != 1:
        return None
    npairs = struct.unpack(">H", kern[10:12])[0]
    pairs = []
    for i in range(npairs):
        l, r, v = struct.unpack(">HHh", kern[18 + 6 * i: 24 + 6 * i])
        if l in old_to_new and r in old_to_new:
            pairs.append((old_to_new[l], old_to_new[r], v))
    if not pairs:
        return None
    pairs.sort()
    n = len(pairs)
    power, sel = binary_search_params(n)
    body = struct.pack(">HHHH", n, power * 6, sel, n * 6 - power * 6)
    body += b"".join(struct.pack(">HHh", *p) for p in pairs)
    sub = struct.pack(">HHH", 0, 6 + len(body), 1) + body
    return struct.pack(">HH", 0, 1) + sub


def checksum(b):
    b = b + b"\0" * (-len(b) % 4)
    return sum(struct.unpack(">%dI" % (len(b) // 4), b)) & 0xFFFFFFFF


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    src, dst, ranges = sys.argv[1:]
    data = open(src, "rb").read()
    tables = read_tables(data)
    for t in ("cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf"):
        if t not in tables:
            sys.exit("subset_font: %s has no %s table" % (src, t))
    cmap = read_cmap(tables["cmap"])
    glyphs = glyph_slices(tables)
    wanted = parse_ranges(ranges)

    keep = [0]  # .notdef stays glyph 0
    old_to_new = {0: 0}

    def add(gid):
        if gid in old_to_new or gid >= len(glyphs):
            return
        old_to_new[gid] = len(keep)
        keep.append(gid)
        for _, comp in components(glyphs[gid]):
            add(comp)

    mapping_old = {cp: cmap[cp] for cp in sorted(wanted) if cp in cmap}
    for cp, gid in mapping_old.items():
        add(gid)

    # Metrics: every kept glyph gets a full (advance, left side bearing) entry.
    hhea = tables["hhea"]
    nhm = struct.unpack(">H", hhea[34:36])[0]
    hmtx = tables["hmtx"]

    def metric(gid):
        if gid < nhm:
            return struct.unpack(">Hh", hmtx[4 * gid: 4 * gid + 4])
        adv = struct.unpack(">H", hmtx[4 * (nhm - 1): 4 * nhm])[0]
        p = 4 * nhm + 2 * (gid - nhm)
        return adv, struct.unpack(">h", hmtx[p: p + 2])[0]

    new_glyf = bytearray()
    new_loca = []
    new_hmtx = bytearray()
    for gid in keep:
        g = strip_instructions(glyphs[gid])
        g = bytearray(g)
        for at, comp in components(bytes(g)):
            struct.pack_into(">H", g, at, old_to_new[comp])
        new_loca.append(len(new_glyf))
        new_glyf += g
        new_glyf += b"\0" * (-len(new_glyf) % 4)
        new_hmtx += struct.pack(">Hh", *metric(gid))
    new_loca.append(len(new_glyf))

    head = bytearray(tables["head"])
    struct.pack_into(">I", head, 8, 0)  # checksum adjustment: not checked by the reader
    struct.pack_into(">h", head, 50, 1)  # long loca offsets
    hhea = bytearray(hhea)
    struct.pack_into(">H", hhea, 34, len(keep))
    maxp = bytearray(tables["maxp"])
    struct.pack_into(">H", maxp, 4, len(keep))

    out_tables = {
        "cmap": build_cmap({cp: old_to_new[g] for cp, g in mapping_old.items()}),
        "glyf": bytes(new_glyf),
        "head": bytes(head),
        "hhea": bytes(hhea),
        "hmtx": bytes(new_hmtx),
        "loca": struct.pack(">%dI" % len(new_loca), *new_loca),
        "maxp": bytes(maxp),
    }
    kern = build_kern(tables.get("kern"), old_to_new)
    if kern:
        out_tables["kern"] = kern

    tags = sorted(out_tables)
    n = len(tags)
    power, sel = binary_search_params(n)
    out = bytearray(struct.pack(">IHHHH", 0x00010000, n, power * 16, sel, n * 16 - power * 16))
    offset = 12 + 16 * n
    body = bytearray()
    for tag in tags:
        t = out_tables[tag]
        out += struct.pack(">4sIII", tag.encode("latin-1"), checksum(t), offset + len(body), len(t))
        body += t + b"\0" * (-len(t) % 4)
    with open(dst, "wb") as f:
        f.write(bytes(out + body))


if __name__ == "__main__":
    main()
