"""A mail as Python's email package writes it, for the tests that give one on
standard input or through a FIFO, and its attachments as email reads them.

  piped_mail.py make OUT [BIG [NAME]]
                                writes OUT: multipart/mixed with a text, a
                                PDF in Base64 (report.pdf), a text in
                                quoted-printable (notes.txt), a nameless
                                JPEG marked as an attachment and, with BIG
                                not 0, BIG random bytes in Base64 (big.bin);
                                with NAME, an older mail as a file under that
                                name before them
  piped_mail.py check MAIL DIR BASE
                                compares the files in DIR with MAIL's
                                attachments as email decodes them: a named
                                one under its name, a nameless one under
                                BASE with any extension, and nothing else;
                                prints what differs, exits 1
"""
import email
import email.policy
import os
import random
import sys
from email.message import EmailMessage


def make(out, big, name):
    m = EmailMessage()
    m['Return-Path'] = '<alice@example.org>'
    m['From'] = 'Alice <alice@example.org>'
    m['To'] = 'bob@example.org'
    m['Subject'] = 'the files'
    m['Date'] = 'Mon, 01 Jan 2026 10:00:00 +0000'
    m['Message-ID'] = '<piped.1@example.org>'
    m.set_content('The files, as promised.\n')
    if name:
        m.add_attachment(b'From: carol@example.org\nSubject: old\n\nAn older mail.\n', maintype='application',
                         subtype='octet-stream', filename=name)
    m.add_attachment(b'%PDF-1.4\n' + random.Random(1).randbytes(5000), maintype='application', subtype='pdf',
                     filename='report.pdf')
    m.add_attachment('Gr\u00fc\u00dfe aus Z\u00fcrich = 100 % sicher.\n' * 30, subtype='plain', filename='notes.txt',
                     cte='quoted-printable')
    m.add_attachment(b'\xff\xd8\xff\xe0\x00\x10JFIF\x00' + random.Random(2).randbytes(3000), maintype='image',
                     subtype='jpeg')
    if big:
        m.add_attachment(random.Random(3).randbytes(big), maintype='application', subtype='octet-stream',
                         filename='big.bin')
    with open(out, 'wb') as f:
        f.write(bytes(m))


def check(mail, out, base):
    with open(mail, 'rb') as f:
        message = email.message_from_bytes(f.read(), policy=email.policy.default)
    wanted = {}  # name, or None for a nameless one: its bodies
    for part in message.walk():
        if part.is_multipart() or (part.get_filename() is None and part.get_content_disposition() != 'attachment'):
            continue
        wanted.setdefault(part.get_filename(), []).append(part.get_payload(decode=True))
    got = {}
    for name in sorted(os.listdir(out)):
        with open(os.path.join(out, name), 'rb') as f:
            body = f.read()
        key = None if name.startswith(base + '.') and name not in wanted else name
        got.setdefault(key, []).append(body)
    said = []
    for key in sorted(set(wanted) | set(got), key=str):
        w, g = sorted(wanted.get(key, [])), sorted(got.get(key, []))
        if w != g:
            said.append('%s: wanted sizes %s, got %s' % (key if key else base + '.*', [len(b) for b in w],
                                                          [len(b) for b in g]))
    for line in said:
        print(line)
    return 1 if said else 0


if __name__ == '__main__':
    if sys.argv[1] == 'make':
        make(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 0, sys.argv[4] if len(sys.argv) > 4 else '')
    else:
        sys.exit(check(sys.argv[2], sys.argv[3], sys.argv[4]))
