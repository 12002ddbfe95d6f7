"""Reading and damaging .silt scenes the way docs/scene-format.md lays them out, for tests that
hand the program bad files."""

import os
import struct
import zlib

MAGIC = b"\x89SILT\r\n\x1a"
AFTER_ENGINE = 2524  # where the engine's state ends


def length_at(data):
    """Where the compressed cell data's length lies: right after the engine in version 1, after
    the table of material names from version 2 on, and after the rules byte from version 3 on."""
    (major,) = struct.unpack_from("<H", data, 8)
    at = AFTER_ENGINE
    if major >= 2:
        entries = data[at]
        at += 1
        for _ in range(entries):
            at += 1 + data[at]
    if major >= 3:
        at += 1  # the rules byte
    return at


def material_names(data):
    """The names of a version 2 or later file's material table, in its order: for a file the
    program wrote, every material it knows."""
    entries = data[AFTER_ENGINE]
    at = AFTER_ENGINE + 1
    names = []
    for _ in range(entries):
        names.append(data[at + 1:at + 1 + data[at]].decode())
        at += 1 + data[at]
    return names


def cells_at(data):
    return length_at(data) + 4


def reseal(data):
    """The same bytes with the last four made the right CRC-32 again, so that an edit is what the
    reader meets rather than a bad checksum."""
    body = bytes(data[:-4])
    return body + struct.pack("<I", zlib.crc32(body))


def set_u16(data, at, value):
    data = bytearray(data)
    struct.pack_into("<H", data, at, value)
    return reseal(data)


def cell_planes(data):
    """The world's size and its uncompressed cells: materials, temperatures, colours."""
    columns, rows = struct.unpack_from("<HH", data, 12)
    length = struct.unpack_from("<I", data, length_at(data))[0]
    start = cells_at(data)
    return columns * rows, bytearray(zlib.decompress(data[start:start + length]))


def with_cells(data, cells):
    packed = zlib.compress(bytes(cells), 6)
    head = bytearray(data[:cells_at(data)])
    struct.pack_into("<I", head, length_at(data), len(packed))
    return reseal(bytes(head) + packed + b"\0\0\0\0")


def with_cell(data, index, material=None, temp=None):
    count, cells = cell_planes(data)
    if material is not None:
        cells[index] = material
    if temp is not None:
        struct.pack_into("<f", cells, count + 4 * index, temp)
    return with_cells(data, cells)


def with_name(data, entry, name):
    """The file with the material table's entry renamed to the bytes `name`."""
    at = AFTER_ENGINE + 1
    for _ in range(entry):
        at += 1 + data[at]
    return reseal(data[:at] + bytes([len(name)]) + name + data[at + 1 + data[at]:])


def cut_and_resealed(data, body):
    """The first `body` bytes of the file, then a checksum that is right for them."""
    return reseal(data[:body] + b"\0\0\0\0")


def with_u32(data, at, value):
    data = bytearray(data)
    struct.pack_into("<I", data, at, value)
    return reseal(data)


def flipped(data, at):
    data = bytearray(data)
    data[at] ^= 0xFF
    return bytes(data)


def bad_scenes(good):
    """(name, what to put at the path, a piece of the reason) for each kind of bad file. The
    content is bytes, or None for a directory in place of the file."""
    cases = [
        ("empty file", b"", "the file is empty"),
        ("a directory", None, "Is a directory"),
        ("wrong magic", b"\x89PNG" + good[4:], "not a Siltbox scene"),
        ("text", b"hello, world\n", "not a Siltbox scene"),
        ("newer version", set_u16(good, 8, 5), "made by a newer Siltbox: format version 5.0"),
        ("huge columns", set_u16(set_u16(good, 12, 65535), 14, 65535),
         "a world of 65535 by 65535 cells is outside the limits"),
        ("a 100-byte file claiming a huge world", set_u16(good, 12, 65535)[:100], "cut short"),
        # The first number past the table, which lists every material the program knows.
        ("bad material", with_cell(good, 5, material=len(material_names(good))),
         "holds material %d" % len(material_names(good))),
        ("NaN temperature", with_cell(good, 5, temp=float("nan")), "not a finite number"),
        ("temperature too high", with_cell(good, 5, material=3, temp=6000.0),
         "has a temperature of 6000"),
        ("bad checksum", good[:-1] + bytes([good[-1] ^ 1]), "checksum does not match"),
        # Cut and given a right checksum again: refused for what is cut, never as too short.
        ("cut after the material table", cut_and_resealed(good, length_at(good)),
         "the cell data's length runs past the end of the file"),
        ("cut inside the cell data's length", cut_and_resealed(good, length_at(good) + 2),
         "the cell data's length runs past the end of the file"),
        ("cut inside the cell data", cut_and_resealed(good, cells_at(good) + 5),
         "the cell data runs past the end of the file: its length is "
         f"{struct.unpack_from('<I', good, length_at(good))[0]}, and the file has 5 bytes for it"),
        ("cell data length 0", with_u32(good, length_at(good), 0),
         "the cell data's length is 0, and it must be at least 1"),
        # Names that would pass for another on a terminal are escaped: U+202E "erif" is not
        # "fire", nor is "fire" with a zero-width space.
        ("a right-to-left override in a name", with_name(good, 10, "\u202eerif".encode()),
         "it holds a material this Siltbox does not know: '\\342\\200\\256erif'"),
        ("a zero-width space in a name", with_name(good, 10, "fire\u200b".encode()),
         "it holds a material this Siltbox does not know: 'fire\\342\\200\\213'"),
    ]
    cells = cells_at(good)
    for size in (1, 7, 8, 11, 12, 100, cells, cells + 4, len(good) - 5, len(good) - 1):
        cases.append((f"cut to {size} bytes", good[:size], "cut short" if size < 2538 else
                      "checksum"))
    for at in (0, 9, 13, 30, cells + 2, len(good) - 10, len(good) - 2):
        cases.append((f"byte {at} flipped", flipped(good, at), ""))
    return cases


def put(path, content):
    """Puts a case's content at path, replacing whatever is there."""
    if os.path.isdir(path):
        os.rmdir(path)
    elif os.path.exists(path):
        os.remove(path)
    if content is None:
        os.mkdir(path)
    else:
        with open(path, "wb") as out:
            out.write(content)
