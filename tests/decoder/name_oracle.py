#!/usr/bin/env python3
"""Prints, for each mail file named on the command line, what Python's email
package (policy=default) gives for every leaf part: one line per part,
"<hex of the UTF-8 name>" or "-" when it has none; a tab, "b:" for a part
declared Base64 or "n:" for another, and the hex of the decoded body; a tab
and the content type; a tab and "a" when its disposition is attachment, else
"-". A blank line ends each mail. Used as the tests' oracle."""
import email
import email.policy
import sys


def main():
    for path in sys.argv[1:]:
        with open(path, "rb") as f:
            # Bytes, not the file: reading a file translates its line ends.
            msg = email.message_from_bytes(f.read(), policy=email.policy.default)
        for part in msg.walk():
            if part.is_multipart():
                continue
            name = part.get_filename()
            cte = part.get("Content-Transfer-Encoding", "")
            base64 = str(cte).strip().lower() == "base64"
            body = part.get_payload(decode=True) or b""
            shown = "-" if name is None else name.encode("utf-8", "surrogateescape").hex()
            attachment = "a" if part.get_content_disposition() == "attachment" else "-"
            print(shown + "\t" + ("b:" if base64 else "n:") + body.hex() + "\t" + part.get_content_type() +
                  "\t" + attachment)
        print()


main()
