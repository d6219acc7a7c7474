#!/usr/bin/python3
# Writes workbook-errors.xls: workbook-1900.xls (see make-workbooks.py) with
# cells that hold errors put into its second sheet, as Excel stores them: two
# formulas whose cached result is an error (=NA() and =1/0) and an error typed
# in (#REF!). xlwt writes no
# cached formula results, so the records are added here to the workbook
# stream, which fills whole sectors of the compound file and ends in padding.
# Run it from this folder.
import struct

SECTOR = 512
data = bytearray(open("workbook-1900.xls", "rb").read())
# the Workbook stream: the directory names it, 4096 bytes from sector 0
assert data[0:8] == bytes.fromhex("D0CF11E0A1B11AE1")
start, size = (0 + 1) * SECTOR, 4096
stream = bytes(data[start:start + size])

records = []
at = 0
while at + 4 <= len(stream):
    kind, length = struct.unpack_from("<HH", stream, at)
    if kind == 0 and length == 0:
        break  # the padding
    records.append([kind, bytearray(stream[at + 4:at + 4 + length])])
    at += 4 + length


def formula(row, value, rgce):
    return [0x0006, bytearray(struct.pack("<HHH", row, 0, 0x11) + value + struct.pack("<HIH", 0, 0, len(rgce)) + rgce)]


def error_result(code):
    return bytes([2, 0, code, 0, 0, 0, 0xFF, 0xFF])


added = [
    formula(2, error_result(0x2A), bytes([0x41, 0x0A, 0x00])),  # =NA()
    formula(3, error_result(0x07), bytes([0x1E, 1, 0, 0x1E, 0, 0, 0x06])),  # =1/0
    [0x0205, bytearray(struct.pack("<HHHBB", 4, 0, 0x11, 0x17, 1))],  # #REF! typed in
]
# the second sheet: the last BOF up to its EOF; its dimensions grow to five rows
last_bof = max(i for i, r in enumerate(records) if r[0] == 0x0809)
eof = next(i for i in range(last_bof, len(records)) if records[i][0] == 0x000A)
for r in records[last_bof:eof]:
    if r[0] == 0x0200:
        struct.pack_into("<I", r[1], 4, 5)
records[eof:eof] = added

out = b"".join(struct.pack("<HH", k, len(b)) + bytes(b) for k, b in records)
assert len(out) <= size
data[start:start + size] = out + bytes(size - len(out))
open("workbook-errors.xls", "wb").write(data)
