// The CMS reader of S/MIME blobs: the kind told by a ContentInfo's first
// bytes, in each length form DER and BER give it; and the content libcrypto
// reads out of blobs openssl signs in the test (DER, BER streamed with
// indefinite lengths, detached, cut short).
#include <string>
#include <vector>

#include "decoder/transfer/cms.h"
#include "tests/decoder/decoder_test_support.h"

namespace decoder_tests {
namespace {

using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

std::string Bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }

const std::string kPkcs7 = Bytes({0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01});

CmsResult KindOf(const std::string& b) {
  return CmsKindOf(reinterpret_cast<const unsigned char*>(b.data()), b.size());
}

struct KindCase {
  const char* what;
  std::string head;
  CmsResult kind;
};

TEST(CmsKind, TheContentTypeDecides) {
  const std::string oid7 = Bytes({0x06, 0x09}) + kPkcs7 + Bytes({0x07});
  const KindCase cases[] = {
      {"signed-data, short length", Bytes({0x30, 0x0B}) + oid7 + Bytes({0x02}), CmsResult::kSignedContent},
      {"signed-data, long length", Bytes({0x30, 0x82, 0x01, 0x00}) + oid7 + Bytes({0x02}), CmsResult::kSignedContent},
      {"signed-data, indefinite length", Bytes({0x30, 0x80}) + oid7 + Bytes({0x02}), CmsResult::kSignedContent},
      {"enveloped-data", Bytes({0x30, 0x0B}) + oid7 + Bytes({0x03}), CmsResult::kEncrypted},
      {"encrypted-data", Bytes({0x30, 0x0B}) + oid7 + Bytes({0x06}), CmsResult::kEncrypted},
      {"authenticated enveloped-data",
       Bytes({0x30, 0x80, 0x06, 0x0B}) + kPkcs7 + Bytes({0x09, 0x10, 0x01, 0x17}), CmsResult::kEncrypted},
      {"data", Bytes({0x30, 0x0B}) + oid7 + Bytes({0x01}), CmsResult::kDamaged},
      {"a longer OID behind signed-data's",
       Bytes({0x30, 0x0C, 0x06, 0x0A}) + kPkcs7 + Bytes({0x07, 0x02, 0x01}), CmsResult::kDamaged},
      {"a SET, not a SEQUENCE", Bytes({0x31, 0x0B}) + oid7 + Bytes({0x02}), CmsResult::kDamaged},
      {"no OID first", Bytes({0x30, 0x0B, 0x04, 0x09}) + kPkcs7 + Bytes({0x07, 0x02}), CmsResult::kDamaged},
      {"a length of five bytes", Bytes({0x30, 0x85, 0, 0, 0, 1, 0}) + oid7 + Bytes({0x02}), CmsResult::kDamaged},
      {"the length's bytes cut short", Bytes({0x30, 0x82, 0x01}), CmsResult::kDamaged},
      {"the OID cut short", Bytes({0x30, 0x0B, 0x06, 0x09, 0x2A, 0x86}), CmsResult::kDamaged},
      {"nothing", "", CmsResult::kDamaged},
  };
  for (const KindCase& c : cases) EXPECT_EQ(KindOf(c.head), c.kind) << c.what;
}

// Blobs openssl makes over one MIME entity, read back by libcrypto.
TEST(CmsContent, SignedDataGivesWhatWasSigned) {
  testing_support::ScratchDir dir;
  const std::string d = dir.path() + "/";
  const std::string entity = "Content-Type: text/plain\r\n\r\nSigned words.\r\n";
  WriteFile(d + "entity.txt", entity);
  int rc = -1;
  std::string said = RunCommand(
      "cd " + dir.path() +
          " && openssl ecparam -name prime256v1 -genkey -noout -out key.pem"
          " && openssl req -x509 -new -key key.pem -out cert.pem -subj /CN=t -days 2"
          " && S='openssl cms -sign -binary -in entity.txt -signer cert.pem -inkey key.pem -outform DER'"
          " && $S -nodetach -out signed.der && $S -nodetach -stream -out streamed.der && $S -out detached.der"
          " && openssl cms -encrypt -aes128 -binary -in entity.txt -outform DER -out enveloped.der cert.pem 2>&1",
      "", &rc);
  ASSERT_EQ(rc, 0) << said;
  const std::string signedDer = ReadFile(d + "signed.der");
  struct ContentCase {
    const char* what;
    std::string blob;
    CmsResult result;
    std::string content;
  };
  const ContentCase cases[] = {
      {"signed-data in DER", signedDer, CmsResult::kSignedContent, entity},
      {"signed-data streamed in BER", ReadFile(d + "streamed.der"), CmsResult::kSignedContent, entity},
      {"a detached signature", ReadFile(d + "detached.der"), CmsResult::kNoContent, ""},
      {"enveloped-data", ReadFile(d + "enveloped.der"), CmsResult::kEncrypted, ""},
      {"signed-data cut short", signedDer.substr(0, signedDer.size() - 20), CmsResult::kDamaged, ""},
  };
  for (const ContentCase& c : cases) {
    std::string content = "left over";
    EXPECT_EQ(CmsSignedContent(reinterpret_cast<const unsigned char*>(c.blob.data()), c.blob.size(), content),
              c.result)
        << c.what;
    EXPECT_EQ(content, c.content) << c.what;
  }
}

}  // namespace
}  // namespace decoder_tests
