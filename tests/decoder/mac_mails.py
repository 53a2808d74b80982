"""Mails that carry Mac OS files, as mail programs send them, for the tests.

Usage: mac_mails.py OUTDIR HQX DATA

HQX is a BinHex 4.0 file (macutils' binhex writes it), DATA its data fork.
Writes into OUTDIR, with Python's email package:
  binhex-7bit.eml    an application/mac-binhex40 attachment in 7bit, then after.bin
  binhex-base64.eml  the same attachment in Base64, named "file", then after.bin
  binhex-octet.eml   the same as application/octet-stream named file.hqx
  binhex-text.eml    the BinHex text inside the mail's own text/plain body
  bad-crc.eml        the 7bit attachment with one character of its data changed
  cut.eml            the 7bit attachment cut short
  appledouble.eml    multipart/appledouble: an application/applefile header
                     (AppleDouble) and the data fork as report.pdf
  applesingle.eml    an application/applesingle attachment whose real name is
                     in Mac OS Roman ("R\u00e9sum\u00e9 M\u00e4rz.pdf")
and applesingle.data, the AppleSingle file's data fork.
"""
import os
import struct
import sys
from email.message import EmailMessage
from email.mime.application import MIMEApplication
from email.mime.multipart import MIMEMultipart
from email.policy import SMTP

AFTER = bytes(range(256)) * 3


def apple_file(magic, entries):
    """An AppleSingle (magic 0x00051600) or AppleDouble (0x00051607) file by
    RFC 1740's appendix: version 2, 16 bytes of filler, the entry count, the
    descriptors (ID, offset, length) and the entries' bytes behind them."""
    head = struct.pack(">II16sH", magic, 0x00020000, b"\0" * 16, len(entries))
    offset = len(head) + 12 * len(entries)
    descriptors, body = b"", b""
    for entry_id, data in entries:
        descriptors += struct.pack(">III", entry_id, offset + len(body), len(data))
        body += data
    return head + descriptors + body


FINDER_INFO = b"PDF CARO" + b"\0" * 24  # type, creator, flags: entry ID 9


def mail(subject, text="Here it is.\n"):
    m = EmailMessage()
    m["From"] = "Ann <ann@example.org>"
    m["To"] = "bob@example.org"
    m["Subject"] = subject
    m["Date"] = "Mon, 04 Jan 2027 10:00:00 +0000"
    m["Message-ID"] = "<%s@example.org>" % subject.replace(" ", ".")
    m.set_content(text)
    return m


def binhex_mail(subject, hqx, cte, subtype="mac-binhex40", filename="file.hqx"):
    m = mail(subject)
    m.add_attachment(hqx, maintype="application", subtype=subtype, filename=filename, cte=cte)
    m.add_attachment(AFTER, maintype="application", subtype="octet-stream", filename="after.bin")
    return m


def main():
    out, hqx_path, data_path = sys.argv[1:4]
    hqx = open(hqx_path, "rb").read()
    data = open(data_path, "rb").read()
    text = hqx.decode("ascii")

    def put(name, message):
        open(os.path.join(out, name), "wb").write(message.as_bytes(policy=SMTP))

    put("binhex-7bit.eml", binhex_mail("binhex 7bit", hqx, "7bit"))
    put("binhex-base64.eml", binhex_mail("binhex base64", hqx, "base64", filename="file"))
    put("binhex-octet.eml", binhex_mail("binhex octet", hqx, "base64", subtype="octet-stream"))
    put("binhex-text.eml", mail("binhex text", "Hello,\n\nthe file:\n\n" + text + "\nBye\n"))
    # One character of the data swapped for another of the alphabet: the
    # text still reads, the data fork's CRC disagrees.
    lines = text.split("\n")
    middle = len(lines) // 2
    line = lines[middle]
    lines[middle] = line[:10] + ("A" if line[10] != "A" else "B") + line[11:]
    put("bad-crc.eml", binhex_mail("binhex bad crc", "\n".join(lines).encode("ascii"), "7bit"))
    put("cut.eml", binhex_mail("binhex cut", "\n".join(lines[:middle]).encode("ascii") + b"\n", "7bit"))

    double = MIMEMultipart("appledouble")
    header = MIMEApplication(apple_file(0x00051607, [(9, FINDER_INFO), (2, b"resource fork")]), "applefile")
    header.add_header("Content-Disposition", "attachment", filename="report.pdf")
    double.attach(header)
    fork = MIMEApplication(data, "pdf")
    fork.add_header("Content-Disposition", "attachment", filename="report.pdf")
    double.attach(fork)
    m = mail("appledouble")
    m.make_mixed()
    m.attach(double)
    put("appledouble.eml", m)

    single = apple_file(0x00051600, [(3, "R\u00e9sum\u00e9 M\u00e4rz.pdf".encode("mac_roman")), (9, FINDER_INFO),
                                     (2, b"resource fork"), (1, data)])
    m = mail("applesingle")
    m.add_attachment(single, maintype="application", subtype="applesingle", filename="report")
    put("applesingle.eml", m)
    open(os.path.join(out, "applesingle.data"), "wb").write(data)


main()
