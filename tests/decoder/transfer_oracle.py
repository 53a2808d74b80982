"""What Python's email package makes of a body in each transfer encoding.

Reads lines "ENCODING HEX" from standard input, each a part's body in hex;
writes for each the hex of get_payload(decode=True) of a one-part mail of
that body, one a line.
"""
import email
import email.policy
import sys

for line in sys.stdin:
    encoding, _, hexbody = line.strip().partition(" ")
    head = ("MIME-Version: 1.0\nContent-Type: application/octet-stream\n"
            "Content-Transfer-Encoding: %s\n\n" % encoding).encode()
    mail = email.message_from_bytes(head + bytes.fromhex(hexbody), policy=email.policy.default)
    print(mail.get_payload(decode=True).hex())
