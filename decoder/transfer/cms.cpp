// The CMS reader: the ContentInfo's contentType looked at by hand, so that
// only signed-data loads libcrypto; its content read by the library's own
// parser (d2i_CMS_bio over a memory BIO), which knows BER's indefinite
// lengths and constructed strings.
#include "decoder/transfer/cms.h"

#include <dlfcn.h>
#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/objects.h>

#include <climits>
#include <cstring>

namespace {

// The contentType OIDs' DER contents (RFC 5652, RFC 5083).
constexpr unsigned char kSignedData[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02};
constexpr unsigned char kEnvelopedData[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x03};
constexpr unsigned char kEncryptedData[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x06};
constexpr unsigned char kAuthEnvelopedData[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D,
                                                0x01, 0x09, 0x10, 0x01, 0x17};

template <std::size_t N>
bool IsOid(const unsigned char* oid, std::size_t length, const unsigned char (&known)[N]) {
  return length == N && std::memcmp(oid, known, N) == 0;
}

// The routines of libcrypto the reader calls, found once.
struct CryptoLibrary {
  decltype(&::BIO_new_mem_buf) newMemBuf;
  decltype(&::BIO_free) bioFree;
  decltype(&::d2i_CMS_bio) readCms;
  decltype(&::CMS_get0_type) type;
  decltype(&::CMS_get0_content) content;
  decltype(&::CMS_ContentInfo_free) cmsFree;
  decltype(&::OBJ_obj2nid) nid;
  decltype(&::ASN1_STRING_get0_data) stringData;
  decltype(&::ASN1_STRING_length) stringLength;
  decltype(&::ERR_clear_error) clearErrors;
};

template <typename F>
bool Find(void* handle, const char* name, F* f) {
  *f = reinterpret_cast<F>(::dlsym(handle, name));
  return *f != nullptr;
}

// Loaded at the first signed-data; null when the library cannot be had.
const CryptoLibrary* LoadCryptoLibrary() {
  static CryptoLibrary lib;
  static const bool loaded = [] {
    void* handle = ::dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
    return handle != nullptr && Find(handle, "BIO_new_mem_buf", &lib.newMemBuf) &&
           Find(handle, "BIO_free", &lib.bioFree) && Find(handle, "d2i_CMS_bio", &lib.readCms) &&
           Find(handle, "CMS_get0_type", &lib.type) && Find(handle, "CMS_get0_content", &lib.content) &&
           Find(handle, "CMS_ContentInfo_free", &lib.cmsFree) && Find(handle, "OBJ_obj2nid", &lib.nid) &&
           Find(handle, "ASN1_STRING_get0_data", &lib.stringData) &&
           Find(handle, "ASN1_STRING_length", &lib.stringLength) &&
           Find(handle, "ERR_clear_error", &lib.clearErrors);
  }();
  return loaded ? &lib : nullptr;
}

// Past a DER or BER length at `at`: false when it runs past `size` or is
// longer than this reader takes (a definite length is checked by the
// library, not here).
bool SkipLength(const unsigned char* data, std::size_t size, std::size_t& at) {
  if (at >= size) return false;
  unsigned char first = data[at++];
  if (first < 0x80) return true;
  std::size_t bytes = first & 0x7F;  // none: an indefinite length (BER)
  if (bytes > 4 || size - at < bytes) return false;
  at += bytes;
  return true;
}

CmsResult ReadSigned(const CryptoLibrary& lib, const unsigned char* data, std::size_t size, std::string& content) {
  BIO* in = lib.newMemBuf(data, static_cast<int>(size));
  if (in == nullptr) return CmsResult::kDamaged;
  CMS_ContentInfo* cms = lib.readCms(in, nullptr);
  CmsResult result = CmsResult::kDamaged;
  if (cms != nullptr && lib.nid(lib.type(cms)) == NID_pkcs7_signed) {
    ASN1_OCTET_STRING** inner = lib.content(cms);
    if (inner == nullptr || *inner == nullptr) {
      result = CmsResult::kNoContent;
    } else {
      int length = lib.stringLength(*inner);
      content.assign(reinterpret_cast<const char*>(lib.stringData(*inner)), length > 0 ? length : 0);
      result = CmsResult::kSignedContent;
    }
  }
  if (cms != nullptr) lib.cmsFree(cms);
  lib.bioFree(in);
  // The library's complaints about a damaged blob are not kept.
  lib.clearErrors();
  return result;
}

}  // namespace

CmsResult CmsKindOf(const unsigned char* data, std::size_t size) {
  // ContentInfo ::= SEQUENCE { contentType OBJECT IDENTIFIER, content [0] EXPLICIT ANY }
  std::size_t at = 0;
  if (size < 2 || data[at++] != 0x30 || !SkipLength(data, size, at)) return CmsResult::kDamaged;
  if (size - at < 2 || data[at] != 0x06) return CmsResult::kDamaged;
  std::size_t length = data[at + 1];
  at += 2;
  if (length >= 0x80 || size - at < length) return CmsResult::kDamaged;
  const unsigned char* oid = data + at;
  if (IsOid(oid, length, kSignedData)) return CmsResult::kSignedContent;
  if (IsOid(oid, length, kEnvelopedData) || IsOid(oid, length, kEncryptedData) ||
      IsOid(oid, length, kAuthEnvelopedData))
    return CmsResult::kEncrypted;
  return CmsResult::kDamaged;
}

CmsResult CmsSignedContent(const unsigned char* data, std::size_t size, std::string& content) {
  content.clear();
  CmsResult kind = CmsKindOf(data, size);
  if (kind != CmsResult::kSignedContent) return kind;
  // A memory BIO takes an int's worth of bytes.
  if (size > static_cast<std::size_t>(INT_MAX)) return CmsResult::kDamaged;
  const CryptoLibrary* lib = LoadCryptoLibrary();
  if (lib == nullptr) return CmsResult::kNoLibrary;
  return ReadSigned(*lib, data, size, content);
}
