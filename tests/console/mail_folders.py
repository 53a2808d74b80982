"""Mail folders as mail programs keep them, and their attachments as Python's
email package reads them.

  mail_folders.py make DIR        writes DIR/Maildir (cur/ new/ tmp/, by
                                  mailbox.Maildir), DIR/inbox (mailbox.MH) and
                                  DIR/saved (.eml files, an extensionless mail,
                                  a binary and a subdirectory)
  mail_folders.py check DIR FOLDER OUT
                                  compares the files in OUT, by content, with
                                  the attachments of FOLDER's mails as email
                                  decodes them; prints what differs, exits 1
"""
import base64
import email
import email.policy
import mailbox
import os
import random
import sys
from email.message import EmailMessage


def mail(subject, attachments, date='Mon, 01 Jan 2026 10:00:00 +0000'):
    m = EmailMessage()
    m['Return-Path'] = '<alice@example.org>'
    m['From'] = 'Alice <alice@example.org>'
    m['To'] = 'bob@example.org'
    m['Subject'] = subject
    m['Date'] = date
    m['Message-ID'] = '<%s@example.org>' % subject.replace(' ', '.')
    m.set_content('See the attached files.\n')
    for name, body in attachments:
        m.add_attachment(body, maintype='application', subtype='octet-stream', filename=name)
    return m


def payload(seed, size):
    return random.Random(seed).randbytes(size)


def make(top):
    # A Maildir: two invoices of the same name, one mail without attachments,
    # messages in new/ and in cur/ with their flags; a message still being
    # delivered in tmp/ is never read.
    box = mailbox.Maildir(os.path.join(top, 'Maildir'), create=True)
    for i, (subject, files, subdir) in enumerate([
            ('january invoice', [('invoice.pdf', payload(1, 3000)), ('photo.jpg', payload(2, 1000))], 'cur'),
            ('february invoice', [('invoice.pdf', payload(3, 2500))], 'cur'),
            ('just words', [], 'new'),
            ('march invoice', [('invoice.pdf', payload(4, 10)), ('invoice.pdf', payload(5, 1))], 'new')]):
        message = mailbox.MaildirMessage(mail(subject, files))
        message.set_subdir(subdir)
        if subdir == 'cur':
            message.set_flags('S')
        box.add(message)
    with open(os.path.join(top, 'Maildir', 'tmp', '1703999999.M1P1.host'), 'wb') as f:
        f.write(bytes(mail('in delivery', [('never.bin', payload(6, 100))])))

    mh = mailbox.MH(os.path.join(top, 'inbox'), create=True)
    for subject, files in [('first', [('notes.txt', b'line\n' * 40)]), ('second', []),
                           ('third', [('notes.txt', b'other\n' * 7), ('scan.png', payload(7, 800))])]:
        mh.add(mail(subject, files))

    saved = os.path.join(top, 'saved')
    os.makedirs(os.path.join(saved, 'sub'))
    for name, subject, files in [('a.eml', 'one', [('report.pdf', payload(8, 1200))]),
                                 ('b.EML', 'two', [('report.pdf', payload(9, 1300))]),
                                 ('c.eml', 'none', []),
                                 ('forwarded', 'three', [('data.bin', payload(10, 50))]),
                                 ('sub/d.eml', 'below', [('below.bin', payload(11, 60))])]:
        with open(os.path.join(saved, name), 'wb') as f:
            f.write(bytes(mail(subject, files)))
    with open(os.path.join(saved, 'picture.jpg'), 'wb') as f:
        f.write(b'\xff\xd8\xff\xe0' + payload(12, 500))
    with open(os.path.join(saved, 'README'), 'w') as f:
        f.write('These are the mails I kept.\nSubject matter: invoices.\n')
    # No file at all: passed over, not counted as a mail that cannot be read.
    os.mkfifo(os.path.join(saved, 'pipe.eml'))
    # No mail, but a text that would give a picture if it were decoded.
    with open(os.path.join(saved, 'scan-notes'), 'w') as f:
        f.write('A scan, as text:\n' + base64.b64encode(b'\xff\xd8\xff\xe0' + payload(13, 300)).decode() + '\n')


def messages(top, folder):
    """The mails of a folder as email reads them."""
    path = os.path.join(top, folder)
    if folder == 'Maildir':
        box = mailbox.Maildir(path, factory=None)
        found = []
        for key in box.keys():
            try:
                found.append(box[key])
            except OSError:  # a message that cannot be read carries nothing out
                pass
        return found
    if folder == 'inbox':
        return [m for m in mailbox.MH(path)]
    return [email.message_from_binary_file(open(os.path.join(path, name), 'rb'), policy=email.policy.default)
            for name in ('a.eml', 'b.EML', 'c.eml', 'forwarded')]


def check(top, folder, out):
    wanted = sorted(part.get_payload(decode=True) for m in messages(top, folder) for part in m.walk()
                    if part.get_filename() is not None)
    got = sorted(open(os.path.join(out, name), 'rb').read() for name in os.listdir(out))
    if wanted == got:
        return 0
    print('attachments %d, files %d; sizes wanted %s, got %s' %
          (len(wanted), len(got), [len(w) for w in wanted], [len(g) for g in got]))
    return 1


if __name__ == '__main__':
    if sys.argv[1] == 'make':
        make(sys.argv[2])
    else:
        sys.exit(check(sys.argv[2], sys.argv[3], sys.argv[4]))
