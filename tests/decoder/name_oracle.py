#!/usr/bin/env python3
"""Prints, for each mail file named on the command line, what Python's email
package (policy=default) gives as the file name of every part that has one or
carries a body in Base64: one line per part, "<hex of the UTF-8 name>" or
"-" when it has none, then a tab and the hex of the decoded body for Base64
parts ("" otherwise). A blank line ends each mail. Used as the tests' oracle."""
import email
import email.policy
import sys


def main():
    for path in sys.argv[1:]:
        with open(path, "rb") as f:
            msg = email.message_from_binary_file(f, policy=email.policy.default)
        for part in msg.walk():
            if part.is_multipart():
                continue
            name = part.get_filename()
            cte = part.get("Content-Transfer-Encoding", "")
            base64 = str(cte).strip().lower() == "base64"
            body = part.get_payload(decode=True) if base64 else b""
            shown = "-" if name is None else name.encode("utf-8", "surrogateescape").hex()
            print(shown + "\t" + ("b:" + body.hex() if base64 else "n:"))
        print()


main()
