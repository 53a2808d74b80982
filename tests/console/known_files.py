"""Writes the inputs that are decoded by their extension or content though
they are no mail, the files they carry, and the inputs that stay files to
encode, into DIR; the carried files go to DIR/expected.

- photo.uue: a uuencode block as uuencode(1) writes it (binascii's lines);
- notes.dat: a letter holding a uuencode block of ledger.csv;
- picture.yenc: a yEnc file of one part (the yEnc 1.3 layout, CRC-32 by zlib);
- report.doc: a compound file (the published CFB header and one directory
  sector) whose directory names WordDocument: a document, not a message;
- message.bin: the same layout naming __properties_version1.0, as every
  Outlook message's directory does;
- x.bin: a winmail.dat renamed (make_winmail.py);
- cut.mbox: two mails written by Python's email package as mbox, the first
  cut inside its Base64 attachment and the second's "From " line right
  behind it, the second holding a text attachment with a line of prose that
  begins with "From " after a line of text.

Usage: known_files.py DIR WINMAIL_SCRIPT
"""
import binascii
import os
import struct
import subprocess
import sys
import zlib
from email.message import EmailMessage
from email import policy

out = sys.argv[1]
expected = os.path.join(out, "expected")
os.makedirs(expected, exist_ok=True)


def put(name, data, where=out):
    with open(os.path.join(where, name), "wb") as f:
        f.write(data)


def uuencode(data, name):
    lines = [b"begin 644 " + name.encode() + b"\n"]
    for i in range(0, len(data), 45):
        lines.append(binascii.b2a_uu(data[i:i + 45]))
    lines.append(b"`\nend\n")
    return b"".join(lines)


def yencode(data, name):
    body = bytearray()
    column = 0
    for byte in data:
        c = (byte + 42) % 256
        if c in (0, 10, 13, 61) or (column == 0 and c in (9, 32, 46)):
            body += bytes([61, (c + 64) % 256])
            column += 2
        else:
            body.append(c)
            column += 1
        if column >= 128:
            body += b"\r\n"
            column = 0
    if column:
        body += b"\r\n"
    head = b"=ybegin line=128 size=%d name=%s\r\n" % (len(data), name.encode())
    tail = b"=yend size=%d crc32=%08x\r\n" % (len(data), zlib.crc32(data))
    return head + bytes(body) + tail


def compound_file(stream_name):
    # The header: signature, minor and major version (3: 512-byte sectors),
    # byte order, sector shift 9, mini sector shift 6, one FAT sector (1),
    # the directory's first sector (0), the mini stream cutoff 4096, no mini
    # FAT and no DIFAT sectors; the DIFAT's first entry names sector 1.
    header = b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(16)
    header += struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + bytes(6)
    header += struct.pack("<IIIIIIII", 0, 1, 0, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE) + struct.pack("<I", 0)
    header += struct.pack("<I", 1) + struct.pack("<I", 0xFFFFFFFF) * 108
    assert len(header) == 512

    def entry(name, kind, child=0xFFFFFFFF):
        encoded = (name + "\0").encode("utf-16-le")
        e = encoded.ljust(64, b"\0") + struct.pack("<HBB", len(encoded), kind, 1)
        e += struct.pack("<III", 0xFFFFFFFF, 0xFFFFFFFF, child) + bytes(16) + bytes(4) + bytes(16)
        e += struct.pack("<IQ", 0xFFFFFFFE if kind == 5 else 0, 0)
        assert len(e) == 128
        return e

    directory = entry("Root Entry", 5, child=1) + entry(stream_name, 2) + bytes(256)
    fat = struct.pack("<II", 0xFFFFFFFE, 0xFFFFFFFD) + struct.pack("<I", 0xFFFFFFFF) * 126
    return header + directory + fat


photo = bytes(range(256)) * 3
put("photo.uue", uuencode(photo, "photo.bin"))
put("photo.bin", photo, expected)

ledger = b"date,amount\r\n2026-12-31,1234.56\r\n" * 20
put("notes.dat", b"Hello Ann,\n\nthe ledger is below.\n\n" + uuencode(ledger, "ledger.csv") + b"\nBob\n")
put("ledger.csv", ledger, expected)

picture = bytes((i * 7 + 3) % 256 for i in range(3000))
put("picture.yenc", yencode(picture, "picture.raw"))
put("picture.raw", picture, expected)

put("report.doc", compound_file("WordDocument"))
put("message.bin", compound_file("__properties_version1.0"))

subprocess.run([sys.executable, sys.argv[2], os.path.join(out, "x.bin")], check=True)


def mail(sender, subject, attachments, text):
    m = EmailMessage(policy=policy.default.clone(linesep="\n"))
    m["From"] = sender
    m["To"] = "ann@example.org"
    m["Subject"] = subject
    m["Date"] = "Mon, 04 Jan 2027 22:19:12 +0000"
    m.set_content(text)
    for name, data, maintype, subtype in attachments:
        if maintype == "text":
            m.add_attachment(data.decode(), subtype=subtype, filename=name)
        else:
            m.add_attachment(data, maintype=maintype, subtype=subtype, filename=name)
    return m.as_bytes()


big = bytes((i * 31 + 5) % 256 for i in range(5700))  # 100 Base64 lines of 76 characters
first = mail("bob@example.org", "first", [("big.bin", big, "application", "octet-stream")], "The file.\n")
# Cut behind the 40th line of the attachment's body, as a crashed writer
# leaves it.
body_at = first.index(b"\n\n", first.index(b'filename="big.bin"')) + 2
lines = first[body_at:].split(b"\n")
cut = first[:body_at] + b"\n".join(lines[:40]) + b"\n"
put("big.bin", binascii.a2b_base64(b"".join(lines[:40])), expected)

prose = b"Minutes of the meeting.\nFrom here on we decode every file.\nThe end.\n"
second = mail("carol@example.org", "second",
              [("minutes.txt", prose, "text", "plain"), ("small.bin", bytes(range(200)), "application",
                                                         "octet-stream")], "Two files.\n")
put("minutes.txt", prose, expected)
put("small.bin", bytes(range(200)), expected)
put("cut.mbox", b"From bob@example.org Mon Jan  4 22:19:12 2027\n" + cut +
    b"From carol@example.org Mon Jan  4 22:20:00 2027\n" + second + b"\n")
