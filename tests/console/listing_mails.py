"""Mails as today's mail programs write them, and the files they carry as
Python's email package reads them, against which a listing is checked.

  listing_mails.py make DIR       writes DIR/corpus.eml (multipart/mixed: a
                                  text and an HTML body with an inline image
                                  by Content-ID, a Base64 PDF with an RFC 2231
                                  name, a quoted-printable text, a forwarded
                                  message/rfc822 with an attachment of the same
                                  name) and DIR/outlook.eml (a winmail.dat of
                                  two files, as tests/decoder/fixtures/
                                  make_winmail.py writes it)
  listing_mails.py check FORMAT [--written DIR] MAIL...
                                  reads a listing of the MAILs (one job, in
                                  that order, long names) on standard input,
                                  FORMAT "json" or "text", and compares each
                                  record with the file email finds: name,
                                  media type, transfer encoding, decoded size,
                                  container. With --written every record names
                                  its file in DIR, which holds those bytes.
                                  Prints what differs, exits 1
"""
import email
import email.policy
import json
import mimetypes
import os
import random
import struct
import sys
import zlib
from email.message import EmailMessage

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'decoder', 'fixtures'))
import make_winmail  # noqa: E402

KEYS = {'input', 'part', 'name', 'type', 'encoding', 'size', 'container', 'action'}
# What the TNEF stream holds, in its order.
TNEF_FILES = [('Quarterly report 2026.pdf', make_winmail.PDF), ('\u00dcberweisung M\u00e4rz.txt', make_winmail.TEXT)]


def png(width, height):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''.join(b'\0' + bytes(random.Random(y).randbytes(width * 3)) for y in range(height))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


def headed(subject):
    m = EmailMessage()
    m['From'] = 'Alice Example <alice@example.org>'
    m['To'] = 'bob@example.org'
    m['Subject'] = subject
    m['Date'] = 'Tue, 03 Mar 2026 09:30:00 +0100'
    m['Message-ID'] = '<%s@example.org>' % subject.lower().replace(' ', '.').replace(':', '')
    return m


def corpus():
    m = headed('Invoice and notes')
    m.set_content('Hello Bob,\n\nthe invoice and my notes are attached.\n')
    cid = '<logo.1@example.org>'
    m.add_alternative('<p>Hello Bob,</p><p><img src="cid:%s"></p>' % cid[1:-1], subtype='html')
    m.get_payload()[1].add_related(png(24, 16), 'image', 'png', cid=cid)
    pdf = (b'%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n' +
           random.Random(5).randbytes(3000) + b'\n%%EOF\n')
    m.add_attachment(pdf, 'application', 'pdf', filename='Rechnung M\u00e4rz 2026.pdf')
    notes = ''.join('Line %d: caf\u00e9 = 3\u20ac, long enough to be folded by the encoder %s\n' % (i, 'x' * i)
                    for i in range(40))
    m.add_attachment(notes, subtype='plain', filename='notes.txt', cte='quoted-printable')
    inner = headed('Fwd: notes')
    inner.set_content('The notes of last week.\n')
    inner.add_attachment(random.Random(6).randbytes(700), 'application', 'octet-stream', filename='notes.txt')
    m.add_attachment(inner)
    return m


def outlook():
    m = headed('Report')
    m.set_content('Please see the attachments.\n')
    m.add_attachment(make_winmail.winmail(True), 'application', 'ms-tnef', filename='winmail.dat')
    return m


def make(top):
    random.seed(2026)  # the boundaries the generator draws
    for name, message in (('corpus.eml', corpus()), ('outlook.eml', outlook())):
        with open(os.path.join(top, name), 'wb') as f:
            f.write(message.as_bytes(policy=email.policy.SMTP))


def carried(path):
    """The files of a mail as email reads them: (name or None, type,
    encoding, bytes, container or None), in the mail's order. A leaf part is
    a file when it has a name, is an attachment, or is sent in Base64 (an
    inline image), but not the mail's own text; a TNEF part gives its files."""
    # From its bytes: a binary file is read through universal newlines, which
    # would take the CR out of a decoded text's CR LF.
    with open(path, 'rb') as f:
        message = email.message_from_bytes(f.read(), policy=email.policy.default)
    for part in message.walk():
        if part.is_multipart() or part.get_content_maintype() == 'message':
            continue
        name = part.get_filename()
        kind = part.get_content_type()
        encoding = part.get('Content-Transfer-Encoding', '7bit').lower()
        text = kind in ('text/plain', 'text/html')
        if name is None and part.get_content_disposition() != 'attachment' and (text or encoding != 'base64'):
            continue
        if kind == 'application/ms-tnef':
            for inside, data in TNEF_FILES:
                yield inside, 'application/octet-stream', 'binary', data, name
        else:
            yield name, kind, encoding, part.get_payload(decode=True), None


def wanted(mails):
    """The records a listing of the mails as one job gives, long names:
    nameless files named after their mail with their type's extension,
    repeats across the job numbered " (N)"."""
    taken = set()
    records = []
    for mail in mails:
        for number, (name, kind, encoding, data, container) in enumerate(carried(mail), 1):
            if name is None:
                name = os.path.splitext(os.path.basename(mail))[0] + mimetypes.guess_extension(kind)
            stem, ext = os.path.splitext(name)
            n = 1
            while name in taken:
                n += 1
                name = '%s (%d)%s' % (stem, n, ext)
            taken.add(name)
            records.append({'input': mail, 'part': number, 'name': name, 'type': kind, 'encoding': encoding,
                            'size': len(data), 'container': container, 'action': 'decode', 'bytes': data})
    return records


def parsed(line, form, problems):
    if form == 'json':
        try:
            record = json.loads(line)
        except ValueError as e:
            problems.append('not JSON (%s): %r' % (e, line))
            return None
        return record
    fields = line.split('\t')
    if len(fields) not in (6, 7) or not fields[1].isdigit() or not fields[5].isdigit():
        problems.append('not a record line: %r' % line)
        return None
    return {'input': fields[0], 'part': int(fields[1]), 'name': fields[2], 'type': fields[3],
            'encoding': fields[4], 'size': int(fields[5]), 'container': fields[6] if len(fields) == 7 else None}


def check(form, written, mails):
    lines = sys.stdin.buffer.read().decode('utf-8').split('\n')
    if lines[-1] != '':
        print('the listing does not end in a line end')
        return 1
    want = wanted(mails)
    problems = []
    got = [parsed(line, form, problems) for line in lines[:-1]]
    if len(got) != len(want):
        problems.append('%d records, %d files: %r' % (len(got), len(want), lines))
    for g, w in zip(got, want):
        if g is None:
            continue
        keys = KEYS | ({'path'} if written else set())
        if form == 'json' and set(g) != keys:
            problems.append('keys %s, not %s' % (sorted(g), sorted(keys)))
        for key in ('input', 'part', 'name', 'type', 'encoding', 'size', 'container') + (
                ('action',) if form == 'json' else ()):
            if g.get(key) != w[key]:
                problems.append('%s of %s: %r, not %r' % (key, w['name'], g.get(key), w[key]))
        if written:
            path = os.path.join(written, w['name'])
            if g.get('path') != path:
                problems.append('path of %s: %r, not %r' % (w['name'], g.get('path'), path))
            elif open(path, 'rb').read() != w['bytes']:
                problems.append('%s does not hold the bytes email decodes' % path)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    if sys.argv[1] == 'make':
        make(sys.argv[2])
    else:
        args = sys.argv[3:]
        written = None
        if args[:1] == ['--written']:
            written, args = args[1], args[2:]
        sys.exit(check(sys.argv[2], written, args))
