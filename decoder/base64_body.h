// The per-character routines of the Base64 body, for this folder and its
// tests (DecodeBase64Body decodes through the kernel).
#pragma once

// The next significant byte of `decodeIn`, or -1 at its end or on a read
// error (`inputDone` set). Control bytes and DEL, with or without the top bit,
// are dropped.
int NextEncodedChar();
// Appends `count` bits of `value` to the output's bit stream; every complete
// byte goes to `decodeOut`.
void PutBits(unsigned value, int count);
