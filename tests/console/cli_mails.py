#!/usr/bin/env python3
"""Writes the mails the command-line tests hand the program, shaped as
today's mail programs write them (Python's email package), and beside each
the files it carries as Python's email reads them back.

usage: cli_mails.py DIR

DIR/NAME.eml for each mail, DIR/expected/NAME/FILE for each attachment.
"""
import email
import email.policy
import os
import sys
from email.message import EmailMessage


def mail(subject, body):
    m = EmailMessage()
    m["From"] = "Ada <ada@example.org>"
    m["To"] = "Board <board@example.org>"
    m["Subject"] = subject
    m["Date"] = "Mon, 04 Jan 2027 10:00:00 +0000"
    m["Message-ID"] = "<%s@example.org>" % subject.replace(" ", ".")
    m.set_content(body)
    return m


def png(seed):
    return b"\x89PNG\r\n\x1a\n" + bytes((seed * 7 + i) % 256 for i in range(600))


def mails():
    a = mail("first", "The picture and the letter.\n")
    a.add_attachment(png(1), maintype="image", subtype="png", filename="image001.png")
    a.add_attachment(b"PK\x03\x04" + bytes(range(200)),
                     maintype="application",
                     subtype="vnd.openxmlformats-officedocument.wordprocessingml.document",
                     filename="Letter to the board.docx")
    yield "a", a
    b = mail("second", "Another picture of the same name.\n")
    b.add_attachment(png(2), maintype="image", subtype="png", filename="image001.png")
    yield "b", b
    # A part without a name, marked as an attachment: named after the mail.
    n = mail("nameless", "A scan without a name.\n")
    n.add_attachment(png(3), maintype="image", subtype="png", disposition="attachment")
    yield "nameless", n
    # Words a console would take as commands, in the body and as lines of
    # their own.
    c = mail("commands", "long names\nauto close\nauto decode\n3020\n1050\nexit\n")
    c.add_attachment(b"%PDF-1.4\n" + bytes(range(256)) * 4, maintype="application", subtype="pdf",
                     filename="Quarterly report.pdf")
    yield "commands", c


def main():
    out = sys.argv[1]
    for name, m in mails():
        raw = m.as_bytes(policy=email.policy.SMTP)
        with open(os.path.join(out, name + ".eml"), "wb") as f:
            f.write(raw)
        parsed = email.message_from_bytes(raw, policy=email.policy.default)
        expected = os.path.join(out, "expected", name)
        os.makedirs(expected, exist_ok=True)
        for i, part in enumerate(parsed.iter_attachments()):
            file_name = part.get_filename() or "nameless-%d" % i
            with open(os.path.join(expected, file_name), "wb") as f:
                f.write(part.get_payload(decode=True))


if __name__ == "__main__":
    main()
