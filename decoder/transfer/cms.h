// The content of an S/MIME blob (application/pkcs7-mime, smime.p7m): a CMS
// ContentInfo (RFC 5652) in DER or BER. Its kind is read from its first
// bytes; the content of signed-data is read out by OpenSSL's CMS routines
// in libcrypto, loaded when the first signed-data is met (the program
// starts without it). The signature is not verified.
#pragma once

#include <cstddef>
#include <string>

enum class CmsResult {
  kSignedContent,  // signed-data: `content` holds its encapsulated content (eContent)
  kEncrypted,      // enveloped, authenticated-enveloped or encrypted data: nothing to read without a key
  kNoContent,      // signed-data without content: a detached signature, or certificates only
  kDamaged,        // not a ContentInfo of a known kind, or one the library cannot read
  kNoLibrary,      // signed-data, but libcrypto cannot be loaded
};

// The kind of the ContentInfo in `data` by its contentType alone (no
// library): kSignedContent for signed-data, kEncrypted, or kDamaged.
CmsResult CmsKindOf(const unsigned char* data, std::size_t size);
// The kind of `data`, and for signed-data with content that content, read
// by libcrypto from memory. `content` is empty unless kSignedContent.
CmsResult CmsSignedContent(const unsigned char* data, std::size_t size, std::string& content);
