#!/usr/bin/env python3
"""Writes the mails of tests/decoder/fixtures/corpus: mails as today's mail
programs write them, around the attachment files of tests/decoder/fixtures.
Python's email package writes some as current clients do; the others are
shaped by hand after what Gmail, Outlook, Thunderbird and Apple Mail send.
Run it again after changing it; the output is the same on every run."""
import base64
import email.message
import email.policy
import pathlib

HERE = pathlib.Path(__file__).parent / "fixtures"
OUT = HERE / "corpus"


def fixture(name):
    return (HERE / name).read_bytes()


JPEG = fixture("picture.jpg")
# Three photos from a phone: distinct bytes, so each must reach its own name.
PHOTOS = [JPEG + bytes([n]) * n for n in (1, 2, 3)]
PDF = fixture("invoice.pdf")
PDF2 = fixture("quarterl.pdf")
ZIP = fixture("data.zip")
GIF89 = fixture("logo.gif")
PNG = fixture("photo.png")
# A GIF87a, the GIF the signature table knows.
GIF87 = base64.b64decode("R0lGODdhAQABAIAAAAAAAP///ywAAAAAAQABAAACAUQAOw==")

HTML = """<html><head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
</head><body><p>Hallo Anna,</p><p>anbei die Fotos vom Samstag, die \u00dcberweisung und die Rechnung.</p>
<form><input name="reply" type="hidden" value="1"></form></body></html>
"""
TEXT = "Hallo Anna,\n\nanbei die Fotos vom Samstag, die \u00dcberweisung und die Rechnung.\n\nname=\"not-a-file.txt\"\n"


def b64(data, width=76, end="\r\n"):
    text = base64.b64encode(data).decode()
    return "".join(text[i:i + width] + end for i in range(0, len(text), width))


def python_phone_mail():
    """The issue's mail: text and HTML alternative, three photos, a PDF named
    with an umlaut, a second PDF, a small 7bit text file."""
    m = email.message.EmailMessage()
    m["From"] = "Tom Keller <tom@example.com>"
    m["To"] = "Anna Berger <anna@example.org>"
    m["Subject"] = "Fotos und \u00dcberweisung"
    m["Date"] = "Tue, 01 Dec 2026 10:15:00 +0100"
    m["Message-ID"] = "<20261201101500.1@example.com>"
    m.set_content(TEXT, cte="quoted-printable")
    m.add_alternative(HTML, subtype="html", cte="quoted-printable")
    m.make_mixed()
    for n, photo in enumerate(PHOTOS, 101):
        m.add_attachment(photo, maintype="image", subtype="jpeg", filename="IMG_20261201_%d.jpg" % n)
    m.add_attachment(PDF, maintype="application", subtype="pdf", filename="\u00dcberweisung M\u00e4rz.pdf")
    m.add_attachment(PDF2, maintype="application", subtype="pdf", filename="Rechnung 2026-117.pdf")
    m.add_attachment("Einkaufsliste:\n- Brot\n- Kaese\n", filename="test.txt", cte="7bit")
    return m


def python_forward_mail():
    """A forwarded message attached as message/rfc822, holding an attachment
    of its own, and a nameless ZIP."""
    inner = email.message.EmailMessage()
    inner["From"] = "Lena <lena@example.net>"
    inner["To"] = "Tom Keller <tom@example.com>"
    inner["Subject"] = "Daten"
    inner["Date"] = "Mon, 30 Nov 2026 18:00:00 +0100"
    inner.set_content("Die Daten im Anhang.\n")
    inner.add_attachment(ZIP, maintype="application", subtype="zip", filename="daten.zip")
    m = email.message.EmailMessage()
    m["From"] = "Tom Keller <tom@example.com>"
    m["To"] = "Anna Berger <anna@example.org>"
    m["Subject"] = "Fwd: Daten"
    m["Date"] = "Tue, 01 Dec 2026 09:00:00 +0100"
    m.set_content("Siehe unten.\n")
    m.add_attachment(inner, filename="Daten.eml")
    m.add_attachment(ZIP, maintype="application", subtype="zip")  # no name: known by its signature
    return m


def write_python(name, m, boundaries):
    parts = [p for p in m.walk() if p.is_multipart()]
    for p, b in zip(parts, boundaries):
        p.set_boundary(b)
    (OUT / name).write_bytes(m.as_bytes(policy=email.policy.SMTP))


def qp(text):
    import quopri
    return quopri.encodestring(text.replace("\n", "\r\n").encode()).decode().replace("\r\n", "\n").replace("\n", "\r\n")


def gmail_mail():
    """Gmail: multipart/alternative inside multipart/mixed, encoded-word
    names on both fields, Content-ID and X-Attachment-Id."""
    b1, b2 = "000000000000a1b2c3d4e5f60708", "000000000000a1b2c3d4e5f60707"
    name = "=?UTF-8?B?" + base64.b64encode("Kostenaufstellung \u00fcbersicht.pdf".encode()).decode() + "?="
    s = (
        "MIME-Version: 1.0\r\n"
        "Date: Tue, 1 Dec 2026 10:20:11 +0100\r\n"
        "Message-ID: <CAB+xyz123@mail.gmail.com>\r\n"
        "Subject: Kosten\r\n"
        "From: Tom Keller <tom.keller@gmail.com>\r\n"
        "To: Anna Berger <anna@example.org>\r\n"
        "Content-Type: multipart/mixed; boundary=\"%s\"\r\n\r\n"
        "--%s\r\nContent-Type: multipart/alternative; boundary=\"%s\"\r\n\r\n"
        "--%s\r\nContent-Type: text/plain; charset=\"UTF-8\"\r\n\r\nHallo,\r\nTV und Kosten im Anhang.\r\n\r\n"
        "--%s\r\nContent-Type: text/html; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
        "%s\r\n--%s--\r\n"
        "--%s\r\nContent-Type: application/pdf; name=\"%s\"\r\n"
        "Content-Disposition: attachment; filename=\"%s\"\r\n"
        "Content-Transfer-Encoding: base64\r\nContent-ID: <f_lq1w2e3r0>\r\nX-Attachment-Id: f_lq1w2e3r0\r\n\r\n"
        "%s"
        "--%s\r\nContent-Type: image/jpeg; name=\"IMG_20261201_101.jpg\"\r\n"
        "Content-Disposition: attachment; filename=\"IMG_20261201_101.jpg\"\r\n"
        "Content-Transfer-Encoding: base64\r\nContent-ID: <f_lq1w2e3r1>\r\nX-Attachment-Id: f_lq1w2e3r1\r\n\r\n"
        "%s"
        "--%s\r\nContent-Type: image/jpeg; name=\"IMG_20261201_102.jpg\"\r\n"
        "Content-Disposition: attachment; filename=\"IMG_20261201_102.jpg\"\r\n"
        "Content-Transfer-Encoding: base64\r\nContent-ID: <f_lq1w2e3r2>\r\nX-Attachment-Id: f_lq1w2e3r2\r\n\r\n"
        "%s"
        "--%s--\r\n"
    ) % (b1, b1, b2, b2, b2, qp(HTML), b2, b1, name, name, b64(PDF), b1, b64(PHOTOS[0]), b1, b64(PHOTOS[1]), b1)
    return s.encode()


def outlook_mail():
    """Outlook / Exchange: tab-folded parameters, an ISO-8859-1 Q-encoded
    name, size and dates on Content-Disposition, HTML with Word's metas."""
    b1, b2 = "_004_AM9PR07MB7121E5A1AM9PR07MB7121eurp_", "_000_AM9PR07MB7121E5A1AM9PR07MB7121eurp_"
    html = HTML.replace("<meta name=\"viewport\"", "<meta name=\"Generator\" content=\"Microsoft Word 15 (filtered medium)\">\n<meta name=\"viewport\"")
    name = "=?iso-8859-1?Q?=DCbersicht_M=E4rz_2026.zip?="
    s = (
        "From: \"Keller, Tom\" <tom.keller@example.com>\r\n"
        "To: \"Berger, Anna\" <anna.berger@example.org>\r\n"
        "Subject: =?iso-8859-1?Q?=DCbersicht?=\r\n"
        "Thread-Topic: =?iso-8859-1?Q?=DCbersicht?=\r\n"
        "Thread-Index: AdpvzWq1m2JxgT3dQ0a8Ff7n1Vb2Hg==\r\n"
        "Date: Tue, 1 Dec 2026 09:02:50 +0000\r\n"
        "Message-ID: <AM9PR07MB7121E5A1@AM9PR07MB7121.eurprd07.prod.outlook.com>\r\n"
        "Accept-Language: de-DE, en-US\r\nContent-Language: de-DE\r\nX-MS-Has-Attach: yes\r\n"
        "X-MS-TNEF-Correlator:\r\n"
        "Content-Type: multipart/mixed;\r\n\tboundary=\"%s\"\r\nMIME-Version: 1.0\r\n\r\n"
        "--%s\r\nContent-Type: multipart/alternative;\r\n\tboundary=\"%s\"\r\n\r\n"
        "--%s\r\nContent-Type: text/plain; charset=\"iso-8859-1\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
        "Hallo Anna,\r\n\r\nanbei die =DCbersicht.\r\n\r\n"
        "--%s\r\nContent-Type: text/html; charset=\"utf-8\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
        "%s\r\n--%s--\r\n\r\n"
        "--%s\r\nContent-Type: application/x-zip-compressed;\r\n\tname=\"%s\"\r\n"
        "Content-Description: %s\r\n"
        "Content-Disposition: attachment;\r\n\tfilename=\"%s\"; size=%d;\r\n"
        "\tcreation-date=\"Tue, 01 Dec 2026 09:01:12 GMT\";\r\n\tmodification-date=\"Tue, 01 Dec 2026 09:01:12 GMT\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n%s\r\n"
        "--%s\r\nContent-Type: image/gif;\r\n\tname=\"logo.gif\"\r\nContent-Description: logo.gif\r\n"
        "Content-Disposition: inline; filename=\"logo.gif\"; size=%d\r\n"
        "Content-ID: <image001.gif@01DA6FCE.5B3C2A10>\r\nContent-Transfer-Encoding: base64\r\n\r\n%s\r\n"
        "--%s--\r\n"
    ) % (b1, b1, b2, b2, b2, qp(html), b2, b1, name, name, name, len(ZIP), b64(ZIP), b1, len(GIF89), b64(GIF89), b1)
    return s.encode()


def thunderbird_mail():
    """Thunderbird, saved with LF line ends: RFC 2231 continuations for a long
    name outside ASCII, and a forwarded message attached as message/rfc822."""
    long_name = "Protokoll der Jahresversammlung \u2013 Entw\u00fcrfe und Anh\u00e4nge.pdf"
    encoded = "".join(c if (c.isascii() and c.isalnum()) or c in ".-_" else "".join("%%%02X" % b for b in c.encode()) for c in long_name)
    pieces = [encoded[i:i + 40] for i in range(0, len(encoded), 40)]
    # A cut through a %XX escape is moved so that each piece holds whole escapes.
    fixed, carry = [], ""
    for p in pieces:
        p = carry + p
        cut = len(p)
        if "%" in p[-2:]:
            cut = p.rindex("%")
        fixed.append(p[:cut])
        carry = p[cut:]
    if carry:
        fixed.append(carry)
    cont = ";\n".join(" filename*%d*=%s%s" % (i, "UTF-8''" if i == 0 else "", p) for i, p in enumerate(fixed))
    s = (
        "Content-Type: multipart/mixed; boundary=\"------------0aBcDeFgHiJkLmNoPqRsTuVw\"\n"
        "Message-ID: <5e8c2f1a-1111-2222-3333-444455556666@example.com>\n"
        "Date: Tue, 1 Dec 2026 11:00:00 +0100\nMIME-Version: 1.0\n"
        "User-Agent: Mozilla Thunderbird\nContent-Language: de-DE\n"
        "To: Anna Berger <anna@example.org>\nFrom: Tom Keller <tom@example.com>\nSubject: Protokoll\n\n"
        "This is a multi-part message in MIME format.\n"
        "--------------0aBcDeFgHiJkLmNoPqRsTuVw\nContent-Type: text/plain; charset=UTF-8; format=flowed\n"
        "Content-Transfer-Encoding: 8bit\n\nHallo Anna,\nanbei das Protokoll. Qk ist kein Bild.\n\n"
        "--------------0aBcDeFgHiJkLmNoPqRsTuVw\nContent-Type: application/pdf;\n name*0*=UTF-8''%s\n"
        "Content-Disposition: attachment;\n%s\nContent-Transfer-Encoding: base64\n\n%s\n"
        "--------------0aBcDeFgHiJkLmNoPqRsTuVw\nContent-Type: message/rfc822; charset=UTF-8;\n name=\"Bilder vom Samstag.eml\"\n"
        "Content-Disposition: attachment; filename=\"Bilder vom Samstag.eml\"\nContent-Transfer-Encoding: 7bit\n\n"
        "From: Lena <lena@example.net>\nTo: Tom Keller <tom@example.com>\nSubject: Bilder vom Samstag\n"
        "Date: Sat, 28 Nov 2026 20:00:00 +0100\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"inner-boundary-42\"\n\n"
        "--inner-boundary-42\nContent-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: 7bit\n\n"
        "Hier die Bilder.\n\n"
        "--inner-boundary-42\nContent-Type: image/jpeg; name=\"IMG_20261201_103.jpg\"\n"
        "Content-Disposition: attachment; filename=\"IMG_20261201_103.jpg\"\nContent-Transfer-Encoding: base64\n\n%s\n"
        "--inner-boundary-42\nContent-Type: image/png; name=\"karte.png\"\n"
        "Content-Disposition: attachment; filename=\"karte.png\"\nContent-Transfer-Encoding: base64\n\n%s\n"
        "--inner-boundary-42--\n\n"
        "--------------0aBcDeFgHiJkLmNoPqRsTuVw--\n"
    ) % (encoded[:60], cont, b64(PDF2, 72, "\n"), b64(PHOTOS[2], 72, "\n"), b64(PNG, 72, "\n"))
    return s.encode()


def apple_mail():
    """Apple Mail, LF line ends: Content-Transfer-Encoding first, unquoted
    names, x-unix-mode, and two nameless inline photos known by their
    signature."""
    b = "Apple-Mail=_0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"
    s = (
        "From: Tom Keller <tom@example.com>\nContent-Type: multipart/mixed;\n\tboundary=\"%s\"\n"
        "Mime-Version: 1.0 (Mac OS X Mail 16.0 \\(3774.600.62\\))\nSubject: Scan\n"
        "Date: Tue, 1 Dec 2026 12:00:00 +0100\nTo: Anna Berger <anna@example.org>\n\n"
        "--%s\nContent-Transfer-Encoding: 7bit\nContent-Type: text/plain;\n\tcharset=us-ascii\n\n"
        "Hi Anna, the scan and two pictures.\n\n"
        "--%s\nContent-Disposition: attachment;\n\tfilename=scan.pdf\nContent-Type: application/pdf;\n"
        "\tx-unix-mode=0644;\n\tname=\"scan.pdf\"\nContent-Transfer-Encoding: base64\n\n%s\n"
        "--%s\nContent-Transfer-Encoding: base64\nContent-Type: image/jpeg\nContent-Disposition: inline\n\n%s\n"
        "--%s\nContent-Transfer-Encoding: base64\nContent-Type: image/gif\nContent-Disposition: inline\n\n%s\n"
        "--%s\nContent-Transfer-Encoding: base64\nContent-Type: image/jpeg\nContent-Disposition: inline\n\n%s\n"
        "--%s--\n"
    ) % (b, b, b, b64(PDF, 76, "\n"), b, b64(PHOTOS[0], 76, "\n"), b, b64(GIF87, 76, "\n"), b,
         b64(PHOTOS[1], 76, "\n"), b)
    return s.encode()


def python_encodings_mail():
    """Attachments in every transfer encoding Python's email package writes:
    a CSV and a calendar invite as 7bit, a text file as quoted-printable, a
    PDF as binary, a uuencoded file, a nameless audio/basic part, names with
    several dots."""
    m = email.message.EmailMessage()
    m["From"] = "Tom Keller <tom@example.com>"
    m["To"] = "Anna Berger <anna@example.org>"
    m["Subject"] = "Unterlagen"
    m["Date"] = "Wed, 02 Dec 2026 08:00:00 +0100"
    m.set_content("Hallo Anna,\n\ndie Unterlagen im Anhang.\n")
    m.add_attachment("Datum,Betrag\n2026-12-01,12.50\n2026-12-02,7.00\n", subtype="csv", filename="kosten.csv",
                     cte="7bit")
    ics = ("BEGIN:VCALENDAR\nVERSION:2.0\nMETHOD:REQUEST\nBEGIN:VEVENT\nUID:1@example.com\n"
           "DTSTART:20261203T100000Z\nSUMMARY:Treffen\nEND:VEVENT\nEND:VCALENDAR\n")
    m.add_attachment(ics, subtype="calendar", filename="invite.ics", cte="7bit", params={"method": "REQUEST"})
    notes = ("Notizen zur \u00dcberweisung: Betrag = 12,50 \u20ac, Konto " + "x" * 90 + "\n"
             "Zeile mit Leerzeichen am Ende   \n=Gleichheitszeichen am Anfang\n")
    m.add_attachment(notes, filename="notizen.txt", cte="quoted-printable")
    m.add_attachment(PDF, maintype="application", subtype="pdf", filename="rechnung.pdf", cte="binary")
    m.add_attachment(GIF89, maintype="image", subtype="gif", filename="Screenshot 2026-12-01 at 10.24.33.gif")
    m.add_attachment(ZIP, maintype="application", subtype="gzip", filename="archive.tar.gz")
    m.add_attachment(bytes(range(256)) * 4, maintype="audio", subtype="basic")
    return m


def thunderbird_signed_mail():
    """A signed mail as Thunderbird sends it: the PGP signature without a
    Content-Transfer-Encoding field, a uuencoded attachment, and a part
    that says attachment but gives no name."""
    uu = binascii_uu(fixture("logo.gif"), "logo.gif")
    s = (
        "From: Tom Keller <tom@example.com>\n"
        "To: Anna Berger <anna@example.org>\n"
        "Subject: Signiert\n"
        "MIME-Version: 1.0\n"
        "Content-Type: multipart/signed; micalg=pgp-sha256;\n protocol=\"application/pgp-signature\";\n"
        " boundary=\"------------sig0a1b2c3d\"\n\n"
        "This is an OpenPGP/MIME signed message (RFC 4880 and 3156)\n"
        "--------------sig0a1b2c3d\n"
        "Content-Type: multipart/mixed; boundary=\"------------mix4e5f6a7b\"\n\n"
        "--------------mix4e5f6a7b\n"
        "Content-Type: text/plain; charset=UTF-8; format=flowed\n"
        "Content-Transfer-Encoding: 7bit\n\n"
        "Hallo,\n\nbegin 644 not-a-file\nanbei das Logo.\n\n"
        "--------------mix4e5f6a7b\n"
        "Content-Type: image/gif; name=\"logo.gif\"\n"
        "Content-Disposition: attachment; filename=\"logo.gif\"\n"
        "Content-Transfer-Encoding: x-uuencode\n\n" + uu +
        "\n--------------mix4e5f6a7b\n"
        "Content-Type: text/x-patch; charset=UTF-8\n"
        "Content-Disposition: attachment\n"
        "Content-Transfer-Encoding: 8bit\n\n"
        "--- a/x\n+++ b/x\n@@ -1 +1 @@\n-alt\n+neu \u00fc\n"
        "\n--------------mix4e5f6a7b--\n\n"
        "--------------sig0a1b2c3d\n"
        "Content-Type: application/pgp-signature; name=\"OpenPGP_signature.asc\"\n"
        "Content-Description: OpenPGP digital signature\n"
        "Content-Disposition: attachment; filename=\"OpenPGP_signature.asc\"\n\n"
        "-----BEGIN PGP SIGNATURE-----\n\nwnsEABYIACMWIQRabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ\n=AbCd\n"
        "-----END PGP SIGNATURE-----\n\n"
        "--------------sig0a1b2c3d--\n"
    )
    return s.encode()


def binascii_uu(data, name):
    import binascii
    lines = "".join(binascii.b2a_uu(data[i:i + 45]).decode() for i in range(0, len(data), 45))
    return "begin 644 %s\n%s`\nend\n" % (name, lines)


def main():
    OUT.mkdir(exist_ok=True)
    write_python("python_encodings.eml", python_encodings_mail(), ["===============enc-1=="])
    (OUT / "thunderbird_signed.eml").write_bytes(thunderbird_signed_mail())
    write_python("python_phone.eml", python_phone_mail(), ["===============mixed-1==", "===============alt-1=="])
    write_python("python_forward.eml", python_forward_mail(),
                 ["===============mixed-2==", "===============inner-2=="])
    (OUT / "gmail.eml").write_bytes(gmail_mail())
    (OUT / "outlook.eml").write_bytes(outlook_mail())
    (OUT / "thunderbird_lf.eml").write_bytes(thunderbird_mail())
    (OUT / "apple_mail_lf.eml").write_bytes(apple_mail())
    # The same mails with the other line ends.
    (OUT / "gmail_lf.eml").write_bytes(gmail_mail().replace(b"\r\n", b"\n"))
    (OUT / "thunderbird_crlf.eml").write_bytes(thunderbird_mail().replace(b"\n", b"\r\n"))
    # Saved on classic Mac OS: a lone CR ends each line.
    (OUT / "apple_mail_cr.eml").write_bytes(apple_mail().replace(b"\n", b"\r"))


main()
