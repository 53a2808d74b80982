#!/usr/bin/env python3
"""Writes the S/MIME mails the signed-mail tests hand the program, signed and
encrypted by openssl with a throwaway key and certificate, over a mail that
Python's email package writes; and beside each the files it should give, as
Python's email reads them from what openssl gives back.

usage: smime_mails.py DIR

DIR/NAME.eml for each mail, DIR/expected/NAME/FILE for each file it gives.
"""
import base64
import email
import email.policy
import os
import subprocess
import sys
from email.message import EmailMessage

DATE = "Mon, 04 Jan 2027 10:00:00 +0000"


def run(*args, data=None):
    done = subprocess.run(args, input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode != 0:
        sys.exit("%s: %s" % (" ".join(args), done.stderr.decode(errors="replace")))
    return done.stdout


def inner_mail():
    """The mail that is signed: a text and two attachments, one of them with
    an RFC 2231 name."""
    m = EmailMessage()
    m["Subject"] = "Quarterly figures"
    m.set_content("The figures, signed.\n")
    m.add_attachment(b"%PDF-1.4\n" + bytes(range(256)) * 8, maintype="application", subtype="pdf",
                     filename="report.pdf")
    m.add_attachment("Betrag: 12,50 EUR\n".encode(), maintype="text", subtype="plain",
                     filename="Überweisung März.txt")
    return m.as_bytes(policy=email.policy.SMTP)


def headers(subject):
    return ["-from", "Ada <ada@example.org>", "-to", "Board <board@example.org>", "-subject", subject]


def sign(key, cert, content, outform, detach=False, subject="Signed"):
    args = ["openssl", "cms", "-sign", "-binary", "-signer", cert, "-inkey", key, "-outform", outform]
    if not detach:
        args.append("-nodetach")
    if outform == "SMIME":
        args += headers(subject)
    return run(*args, data=content)


def body_of(raw):
    """The decoded body of a one-part mail."""
    return email.message_from_bytes(raw, policy=email.policy.default).get_payload(decode=True)


def write_expected(out, name, files):
    expected = os.path.join(out, "expected", name)
    os.makedirs(expected, exist_ok=True)
    for file_name, data in files:
        with open(os.path.join(expected, file_name), "wb") as f:
            f.write(data)


def attachments(raw):
    """The attachments Python's email reads from a MIME entity."""
    parsed = email.message_from_bytes(raw, policy=email.policy.default)
    return [(p.get_filename(), p.get_payload(decode=True)) for p in parsed.iter_attachments()]


def signed_content(mail):
    """What openssl reads out of a signed mail, without checking its signer."""
    return run("openssl", "cms", "-verify", "-noverify", "-inform", "SMIME", data=mail)


def forwarded(blob):
    """A mail that carries a signed mail's blob as an attachment of no
    declared S/MIME type (a forwarded smime.p7m), and a file behind it."""
    m = EmailMessage()
    m["From"] = "Ada <ada@example.org>"
    m["To"] = "Board <board@example.org>"
    m["Subject"] = "Fwd: Signed"
    m["Date"] = DATE
    m.set_content("The signed mail, forwarded.\n")
    m.add_attachment(blob, maintype="application", subtype="octet-stream", filename="smime.p7m")
    m.add_attachment(b"minutes\n", maintype="text", subtype="plain", filename="minutes.txt")
    return m.as_bytes(policy=email.policy.SMTP)


def main():
    out = sys.argv[1]
    key, cert = os.path.join(out, "key.pem"), os.path.join(out, "cert.pem")
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
        "-subj", "/CN=Ondrix test", "-days", "2")
    inner = inner_mail()
    mails = {}

    # Opaque signed, as Outlook and Thunderbird send it.
    mails["signed"] = sign(key, cert, inner, "SMIME")
    write_expected(out, "signed", attachments(signed_content(mails["signed"])))

    # The same with no name (as some gateways sign): known by its type.
    nameless = mails["signed"].replace(b'; name="smime.p7m"', b"")
    nameless = b"".join(line for line in nameless.splitlines(keepends=True)
                        if not line.startswith(b"Content-Disposition:"))
    assert b"smime.p7m" not in nameless
    mails["nameless"] = nameless
    write_expected(out, "nameless", attachments(signed_content(nameless)))

    # The blob as DER, forwarded as a file of no S/MIME type.
    der = sign(key, cert, inner, "DER")
    mails["forwarded"] = forwarded(der)
    content = run("openssl", "cms", "-verify", "-noverify", "-inform", "DER", data=der)
    write_expected(out, "forwarded", attachments(content) + [("minutes.txt", b"minutes\n")])

    # Signed eight times over: every blob is opened. Nine times: the
    # innermost is written as it is.
    for depth in (8, 9):
        mail = inner
        for level in range(depth):
            mail = sign(key, cert, mail, "SMIME", subject="Level %d" % level)
        name = "nested%d" % depth
        mails[name] = mail
        if depth == 8:
            write_expected(out, name, attachments(inner))
        else:
            for _ in range(8):
                mail = signed_content(mail)
            write_expected(out, name, [("smime.p7m", body_of(mail))])

    # A signed mail of nothing but text: no file.
    text = EmailMessage()
    text["Subject"] = "Just words"
    text.set_content("Nothing attached.\n")
    mails["textonly"] = sign(key, cert, text.as_bytes(policy=email.policy.SMTP), "SMIME")
    assert not attachments(signed_content(mails["textonly"]))

    # Encrypted to the certificate's key: written as it is.
    mails["encrypted"] = run("openssl", "cms", "-encrypt", "-aes256", "-outform", "SMIME", *headers("Secret"),
                             cert, data=inner)
    write_expected(out, "encrypted", [("smime.p7m", body_of(mails["encrypted"]))])

    # Signed with a detached signature (multipart/signed): every named part,
    # the signature too, as for any multipart.
    mails["detached"] = sign(key, cert, inner, "SMIME", detach=True)
    parsed = email.message_from_bytes(mails["detached"], policy=email.policy.default)
    write_expected(out, "detached", [(p.get_filename(), p.get_payload(decode=True))
                                     for p in parsed.walk() if p.get_filename()])

    # A blob cut short: written as it is.
    cut = der[:len(der) // 2]
    mails["damaged"] = (b"MIME-Version: 1.0\r\nFrom: Ada <ada@example.org>\r\nSubject: Signed\r\n"
                        b"Content-Type: application/pkcs7-mime; smime-type=signed-data; name=\"smime.p7m\"\r\n"
                        b"Content-Transfer-Encoding: base64\r\n"
                        b"Content-Disposition: attachment; filename=\"smime.p7m\"\r\n\r\n" +
                        base64.encodebytes(cut).replace(b"\n", b"\r\n"))
    write_expected(out, "damaged", [("smime.p7m", cut)])

    for name, raw in mails.items():
        with open(os.path.join(out, name + ".eml"), "wb") as f:
            f.write(raw)


if __name__ == "__main__":
    main()
