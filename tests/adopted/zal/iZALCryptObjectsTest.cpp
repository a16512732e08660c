/*
 * Tests certificate stores that are folders of certificate and key files, and the signing,
 * verifying, encrypting and decrypting that draw on them. The fixture points the store roots at a
 * scratch folder and makes three certificates in memory; a store holds nothing until a test adds
 * to it. Most checks go through a newly opened store list, so they see what is on disk at that
 * moment. Messages are also taken apart with OpenSSL directly, so their form is judged
 * independently of the code that wrote them. RSA keys are shared by all tests, while certificates
 * and folders are made anew for each.
 */
#include "adopted/zal/iZALCryptObjects.h"

#include <gtest/gtest.h>
#include <openssl/cms.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "adopted/zal/CryptTestKit.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/ZrlScratch.h"
#include "zt/zrl/iZRLStrings.h"

namespace {

using namespace zt;
using crypttest::CertSpec;
using crypttest::Keys;

TBytes Raw(const std::string& s) { return TBytes(s.begin(), s.end()); }

// Keeps the permission bits and drops the file type. A path that cannot be read gives -1, which
// equals no real mode, so a file that was never written fails the comparison.
int ModeOf(const String& path) {
  struct stat st{};
  return ::stat(StringToUtf8(path).c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Cuts the last four characters, so the name must end in a dot and three letters: "x.pem" becomes
// "x.key".
String KeyFileOf(const String& certFile) { return certFile.substr(0, certFile.size() - 4) + u".key"; }

// The content type, digest of the first signer and certificate count of a
// DER CMS message.
struct CmsFacts {
  // Stays NID_undef when the bytes do not parse, so a check of the type also catches an unreadable
  // message.
  int Type = NID_undef;
  int Digest = NID_undef;
  int Certs = 0;
  bool Detached = false;
  // Filled for an enveloped message only; the digest, certificate count and detached flag are
  // filled for a signed one only.
  int Recipients = 0;
};
// Parses the message with OpenSSL alone and returns the defaults when that fails. It expects DER,
// so callers decode Base64 first.
CmsFacts Inspect(const TBytes& der) {
  CmsFacts f;
  const unsigned char* p = der.data();
  CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &p, long(der.size()));
  if (!cms) return f;
  f.Type = OBJ_obj2nid(CMS_get0_type(cms));
  if (f.Type == NID_pkcs7_signed) {
    X509_ALGOR* digest = nullptr;
    // The get0 calls lend pointers into the message: they are not freed here and must be read
    // before CMS_ContentInfo_free. Only signer 0 is looked at, as the messages in these tests have
    // one signer.
    CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms), 0), nullptr, nullptr, &digest,
                             nullptr);
    const ASN1_OBJECT* obj = nullptr;
    X509_ALGOR_get0(&obj, nullptr, nullptr, digest);
    f.Digest = OBJ_obj2nid(obj);
    // A get1 call hands over a stack with a reference to each certificate, so both the stack and
    // its elements are released.
    STACK_OF(X509)* certs = CMS_get1_certs(cms);
    f.Certs = sk_X509_num(certs);
    sk_X509_pop_free(certs, X509_free);
    f.Detached = CMS_is_detached(cms) == 1;
  } else if (f.Type == NID_pkcs7_enveloped) {
    f.Recipients = sk_CMS_RecipientInfo_num(CMS_get0_RecipientInfos(cms));
  }
  CMS_ContentInfo_free(cms);
  return f;
}

// Plain byte search, used to see whether content lies readable inside a message.
bool Contains(const TBytes& hay, const TBytes& needle) {
  return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

// Every test gets its own store roots: user and machine under a scratch
// folder; the signer "Plavex Test Signer" is issued by "Plavex Test CA".
class CryptStoresTest : public ::testing::Test {
 protected:
  // Builds the certificates without storing them, so each test decides which store holds which one
  // and whether the key goes with it.
  CryptStoresTest() {
    CertSpec ca;
    ca.Subject = {{"CN", "Plavex Test CA"}, {"O", "Plavex"}};
    ca.Ca = true;
    ca.Serial = {0x10};
    // No issuer is passed, so MakeCert uses the certificate's own name and key: the CA is
    // self-signed.
    fCa = crypttest::MakeCert(ca, Keys::Get().Ca.get());

    CertSpec leaf;
    leaf.Subject = {{"C", "SK"}, {"O", "Plavex"}, {"CN", "Plavex Test Signer"}};
    leaf.Serial = {0x8A, 0x01, 0x02, 0x03, 0x04};  // high bit set: DER puts 00 in front
    // Carries the leaf's public key but is signed with the CA's key under the CA's name. It
    // verifies only where the CA can be found as a root.
    fLeaf = crypttest::MakeCert(leaf, Keys::Get().Leaf.get(), fCa.get(), Keys::Get().Ca.get());

    CertSpec self;
    self.Subject = {{"CN", "Plavex Self Signer"}};
    self.Serial = {0x22};
    fSelf = crypttest::MakeCert(self, Keys::Get().Self.get());
  }

  // Passes certificate and key as PEM; without a key the key bytes are empty and the certificate
  // is stored alone. The result is the path of the certificate file written.
  String Add(TZtCryptCertSystemStoreLocation location, StringView store, X509* cert, EVP_PKEY* key = nullptr) {
    return TZtCrypt::AddCertificateToStore(location, store, crypttest::CertPem(cert),
                                           key ? crypttest::KeyPem(key) : TBytes());
  }
  // The usual set-up: the signer with its key in the user's "My", the CA in
  // the user's "Root".
  String AddSignerAndTrustCa() {
    // This path is what the callers get, as KeyFileOf derives the key file from it. The CA goes in
    // without its key, which several tests use as the certificate that cannot sign.
    const String file = Add(csslCurrentUser, u"My", fLeaf.get(), Keys::Get().Leaf.get());
    Add(csslCurrentUser, u"Root", fCa.get());
    return file;
  }

  // Opens a new store list on each call, so files added since an earlier call are seen. The result
  // is null when no store has that name.
  IPtr<IZtCryptCertStore> Store(StringView name, TZtCryptCertSystemStoreLocation location = csslCurrentUser) {
    return TZtCrypt::GetCertSystemStores(location)->GetStores(name);
  }
  // Returns the first certificate with that subject name, or null when the store or the subject is
  // not there. The store is let go on return; the certificate goes on answering without it.
  IPtr<IZtCryptCertificate> Find(StringView store, StringView subject,
                                 TZtCryptCertSystemStoreLocation location = csslCurrentUser) {
    auto s = Store(store, location);
    if (!s) return nullptr;
    auto certs = s->Certificates();
    for (Integer i = 0; i < certs->Count(); ++i)
      if (certs->GetItems(i)->SubjectName() == subject) return certs->GetItems(i);
    return nullptr;
  }

  // Must stand before fRoot, whose initialiser reads this folder's path. Members are destroyed in
  // reverse order, so the variable's guard goes before the folder does.
  zrltest::ScratchDir fDir;
  zrltest::ScopedEnv fRoot{u"PLAVEX_CERT_ROOT", fDir.U().c_str()};
  crypttest::Cert fCa, fLeaf, fSelf;
};

// ---------------------------------------------------------------------------
// Stores and certificates

TEST_F(CryptStoresTest, StoreFoldersFollowTheRootVariable) {
  // With the root variable set, each location is a subfolder of it. A location without a folder of
  // its own answers with an empty path.
  EXPECT_EQ(TZtCrypt::CertStoreFolder(csslCurrentUser), fDir.U("user"));
  EXPECT_EQ(TZtCrypt::CertStoreFolder(csslLocalMachine), fDir.U("machine"));
  EXPECT_EQ(TZtCrypt::CertStoreFolder(csslServices), u"");
  {
    // Without the root variable the user's stores follow XDG_DATA_HOME, while the machine's stay
    // under /etc whatever that variable says.
    zrltest::ScopedEnv unset(u"PLAVEX_CERT_ROOT", nullptr);
    zrltest::ScopedEnv data(u"XDG_DATA_HOME", u"/srv/data");
    EXPECT_EQ(TZtCrypt::CertStoreFolder(csslCurrentUser), u"/srv/data/velto-software/certs");
    EXPECT_EQ(TZtCrypt::CertStoreFolder(csslLocalMachine), u"/etc/velto-software/certs");
  }
  // The flag carries the location's number above the low 16 bits: 1 << 16 is 0x10000 and 9 << 16
  // is 0x90000.
  EXPECT_EQ(ZtCryptCertSystemStoreLocationFlag(csslCurrentUser), 0x10000u);
  EXPECT_EQ(ZtCryptCertSystemStoreLocationFlag(csslLocalMachineEnterprise), 0x90000u);
  // The table is indexed by the enumerator, so these look-ups fail when table and enumeration get
  // out of step.
  EXPECT_STREQ(ZtCryptAlgorithms[algRSA_SHA256RSA].ObjId, "1.2.840.113549.1.1.11");
  EXPECT_EQ(String(ZtCryptAlgorithms[algRSA_RC5_CBCPad].Name), u"RC5 CBC Pad");
}

TEST_F(CryptStoresTest, ListingAndFindingStores) {
  EXPECT_EQ(TZtCrypt::GetCertSystemStores(csslCurrentUser)->Count(), 0);  // no folder yet

  // Makes the folders "My" and "Root" as a side effect of adding to them.
  AddSignerAndTrustCa();
  Add(csslCurrentUser, u"AddressBook", fSelf.get());
  fDir.MakeDir("user/Banka");
  fDir.MakeFile("user/notes.txt", "not a store");
  Add(csslLocalMachine, u"Root", fCa.get());

  auto stores = TZtCrypt::GetCertSystemStores(csslCurrentUser);
  // My, Root, AddressBook and the empty Banka make four. The plain file notes.txt is no store, and
  // the machine's Root belongs to another list.
  ASSERT_EQ(stores->Count(), 4);
  // The stores come sorted by name and not in the order they were made: My existed before
  // AddressBook.
  const String names[] = {u"AddressBook", u"Banka", u"My", u"Root"};
  for (Integer i = 0; i < 4; ++i) {
    EXPECT_EQ(stores->GetNames(i), names[i]);
    EXPECT_EQ(stores->GetItems(i)->Name(), names[i]);
  }
  // Valid indexes are 0 to 3. A store list raises an assertion outside them, where a certificate
  // list raises EListError.
  EXPECT_THROW(stores->GetNames(4), EAssertionFailed);
  EXPECT_THROW(stores->GetItems(-1), EAssertionFailed);

  // Names compare ignoring letter case; an unknown name finds nothing.
  EXPECT_EQ(stores->GetStores(u"mY"), stores->GetItems(2));
  EXPECT_EQ(stores->GetStores(u"Nic"), nullptr);

  // My and Root have Slovak display names; a store with a name of its own, such as Banka, shows
  // its folder name.
  EXPECT_EQ(stores->GetItems(2)->DisplayName(), u"Osobné");
  EXPECT_EQ(stores->GetItems(3)->DisplayName(), S("Dôveryhodné koreňové certifikačné autority"));
  EXPECT_EQ(stores->GetItems(1)->DisplayName(), u"Banka");
  EXPECT_EQ(IntfCast<IZtCryptCertStoreInternals>(stores->GetItems(2))->Store(), fDir.U("user/My"));
  EXPECT_EQ(stores->GetItems(1)->Certificates()->Count(), 0);

  auto machine = TZtCrypt::GetCertSystemStores(csslLocalMachine);
  ASSERT_EQ(machine->Count(), 1);
  EXPECT_EQ(machine->GetItems(0)->Certificates()->GetItems(0)->SubjectName(), u"Plavex Test CA");
  EXPECT_EQ(TZtCrypt::GetCertSystemStores(csslServices)->Count(), 0);

  // A store that is not there, or whose name is no plain folder name, opens
  // nothing and shows no certificates.
  auto missing = IPtr<IZtCryptCertStore>(NewObject<TZtCryptCertSystemStore>(u"Chyba"));
  EXPECT_EQ(IntfCast<IZtCryptCertStoreInternals>(missing)->Store(), u"");
  EXPECT_EQ(missing->Certificates()->Count(), 0);
  // Taken as a path from the user's folder, this name would reach the machine's Root, which exists
  // here and holds the CA. The count of 0 therefore shows that the name itself is refused.
  auto escaping = IPtr<IZtCryptCertStore>(NewObject<TZtCryptCertSystemStore>(u"../machine/Root"));
  EXPECT_EQ(escaping->Certificates()->Count(), 0);
  EXPECT_THROW(NewObject<TZtCryptCertSystemStore>(u""), EAssertionFailed);
}

TEST_F(CryptStoresTest, CertificateProperties) {
  AddSignerAndTrustCa();
  // Held in a variable because the certificate does not keep its store alive: Store() is compared
  // with it below and turns null once this last reference is dropped.
  auto my = Store(u"My");
  auto leaf = my->Certificates()->GetItems(0);

  EXPECT_EQ(leaf->SubjectName(), u"Plavex Test Signer");
  EXPECT_EQ(leaf->IssuerName(), u"Plavex Test CA");
  EXPECT_EQ(leaf->DescriptionName(), u"Plavex Test Signer");
  EXPECT_DOUBLE_EQ(leaf->ValidFrom(), EncodeDate(2024, 1, 15) + EncodeTime(10, 30, 0, 0));  // UTC as is
  EXPECT_DOUBLE_EQ(leaf->ValidTo(), EncodeDate(2030, 12, 31) + EncodeTime(23, 59, 59, 0));
  EXPECT_EQ(leaf->DisplayName(),
            S("Vystavené pre: Plavex Test Signer, vystavil: Plavex Test CA, platný do: 31.12.2030"));
  // The hexadecimal digits follow the DER bytes, so 8A 01 02 03 04 shows its leading 00. The CA's
  // serial 10 has no high bit and gets no such byte.
  EXPECT_EQ(leaf->SerialNumber(), u"008A01020304");

  // Works out the expected thumbprint with OpenSSL: SHA-1 gives 20 bytes, which Base64 writes as 7
  // groups of 4, hence 28 characters.
  unsigned char md[20];
  unsigned int n = 0;
  X509_digest(fLeaf.get(), EVP_sha1(), md, &n);
  EXPECT_EQ(leaf->Hash(), ZRLBase64::EncodeBase64(TBytes(md, md + n)));
  EXPECT_EQ(leaf->Hash().size(), 28u);

  // The provider stands for the key file stored beside the certificate; the CA below has none and
  // reports an empty name and type 0.
  EXPECT_EQ(leaf->ProviderName(), ZtCryptFileKeyProviderName);
  EXPECT_EQ(leaf->ProviderType(), 1u);
  EXPECT_EQ(leaf->Store(), my);
  EXPECT_TRUE(IntfCast<IZtCryptCertificateInternals>(leaf)->HasAccessState());

  // Without a private key: no provider, nothing raised.
  auto ca = Store(u"Root")->Certificates()->GetItems(0);
  EXPECT_EQ(ca->ProviderName(), u"");
  EXPECT_EQ(ca->ProviderType(), 0u);
  EXPECT_EQ(ca->SubjectName(), ca->IssuerName());
  EXPECT_EQ(ca->SerialNumber(), u"10");

  // The certificate outlives its store without dangling.
  my = nullptr;
  EXPECT_EQ(leaf->Store(), nullptr);
  EXPECT_EQ(leaf->SubjectName(), u"Plavex Test Signer");
}

TEST_F(CryptStoresTest, DisplayNameFallbacksAndLength) {
  const std::string longName(200, 'x');
  // The cases fix the order in which a name is chosen: OU wins over O, and O over a C that comes
  // earlier. With none of these the e-mail alternative name serves the subject, and the first name
  // part is the last resort.
  struct Case {
    std::vector<std::pair<std::string, std::string>> Subject;
    std::string SanEmail;
    String SubjectName;
    String IssuerName;  // self-signed: the same name, without an issuer alternative name
  } cases[] = {
      {{{"O", "Banka"}, {"OU", "Platby"}}, "", u"Platby", u"Platby"},  // the unit before the organisation
      {{{"C", "SK"}, {"O", "Banka"}}, "", u"Banka", u"Banka"},
      {{{"C", "SK"}}, "pokladna@banka.sk", u"pokladna@banka.sk", u"SK"},
      {{{"C", "SK"}, {"L", "Bratislava"}}, "", u"SK", u"SK"},  // the first part
      {{{"CN", longName}}, "", String(127, u'x'), String(127, u'x')},  // cut to 127 characters
      {{{"CN", "Žltý kôň"}}, "", S("Žltý kôň"), S("Žltý kôň")},
  };
  // Multisets leave out the listing order, which this test does not fix, yet still count
  // duplicates: "SK" is expected twice among the issuers, and a plain set would hide the loss of
  // one.
  std::multiset<String> expectedSubjects, expectedIssuers;
  unsigned char serial = 0x40;
  for (const auto& c : cases) {
    CertSpec spec;
    spec.Subject = c.Subject;
    spec.SanEmail = c.SanEmail;
    // Each certificate gets its own serial, 0x40 to 0x45, because issuer and serial number
    // together tell certificates apart. The key can be the same for all, as only names are
    // compared.
    spec.Serial = {serial++};
    auto cert = crypttest::MakeCert(spec, Keys::Get().Other.get());
    Add(csslCurrentUser, u"AddressBook", cert.get());
    expectedSubjects.insert(c.SubjectName);
    expectedIssuers.insert(c.IssuerName);
  }
  std::multiset<String> subjects, issuers;
  auto certs = Store(u"AddressBook")->Certificates();
  for (Integer i = 0; i < certs->Count(); ++i) {
    subjects.insert(certs->GetItems(i)->SubjectName());
    issuers.insert(certs->GetItems(i)->IssuerName());
  }
  EXPECT_EQ(subjects, expectedSubjects);
  EXPECT_EQ(issuers, expectedIssuers);
}

TEST_F(CryptStoresTest, CertificateFilesOfAStore) {
  // DER and multi-certificate PEM files; other files and broken ones are
  // passed over; the key belongs to the first certificate of its file.
  fDir.MakeDir("user");
  fDir.MakeDir("user/Files");
  const TBytes der = crypttest::CertDer(fSelf.get());
  // The upper-case extension checks that the file type is recognised whatever its letter case.
  fDir.MakeFile("user/Files/a-self.DER", std::string(der.begin(), der.end()));
  const TBytes leafPem = crypttest::CertPem(fLeaf.get()), caPem = crypttest::CertPem(fCa.get());
  // The leaf stands first in the file, so the key file of the same base name counts for it and not
  // for the CA behind it.
  fDir.MakeFile("user/Files/b-chain.pem", std::string(leafPem.begin(), leafPem.end()) + "\n" +
                                              std::string(caPem.begin(), caPem.end()));
  const TBytes key = crypttest::KeyPem(Keys::Get().Leaf.get());
  fDir.MakeFile("user/Files/b-chain.key", std::string(key.begin(), key.end()));
  ::chmod(fDir.Join("user/Files/b-chain.key").c_str(), 0600);
  // The PEM frame is sound, but AAAA decodes to three zero bytes, which are no certificate.
  fDir.MakeFile("user/Files/c-broken.crt", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
  // The content is a good certificate, so only the .txt extension can keep this file out.
  fDir.MakeFile("user/Files/d-readme.txt", std::string(leafPem.begin(), leafPem.end()));

  auto certs = Store(u"Files")->Certificates();
  // One certificate from a-self.DER and two from b-chain.pem, ordered by file name and then by
  // place within the file.
  ASSERT_EQ(certs->Count(), 3);
  EXPECT_EQ(certs->GetItems(0)->SubjectName(), u"Plavex Self Signer");
  EXPECT_EQ(certs->GetItems(1)->SubjectName(), u"Plavex Test Signer");
  EXPECT_EQ(certs->GetItems(2)->SubjectName(), u"Plavex Test CA");
  EXPECT_EQ(certs->GetItems(1)->ProviderName(), ZtCryptFileKeyProviderName);
  EXPECT_EQ(certs->GetItems(2)->ProviderName(), u"");
}

// A certificate whose public key does not read (an algorithm the library
// does not know) lists and answers like any other, a key file beside it
// included.
TEST_F(CryptStoresTest, ACertificateWithAnUnreadablePublicKeyAnswers) {
  fDir.MakeDir("user");
  fDir.MakeDir("user/Odd");
  TBytes der = crypttest::CertDer(fSelf.get());
  // The key's algorithm rsaEncryption (1.2.840.113549.1.1.1) made unknown.
  const Byte rsaEncryption[] = {0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01};
  // The signature algorithm's identifier ends in another byte, 0B for SHA-256 with RSA, so this
  // finds the public key's identifier and not that one.
  auto at = std::search(der.begin(), der.end(), std::begin(rsaEncryption), std::end(rsaEncryption));
  ASSERT_NE(at, der.end());
  // Index 0 is the tag, 1 the length and 2 to 10 the nine content bytes, so this changes the last
  // arc from 1 to 127. The length stays the same and the DER around it still parses.
  at[10] = 0x7F;
  fDir.MakeFile("user/Odd/odd.der", std::string(der.begin(), der.end()));
  const TBytes key = crypttest::KeyPem(Keys::Get().Self.get());
  fDir.MakeFile("user/Odd/odd.key", std::string(key.begin(), key.end()));
  ::chmod(fDir.Join("user/Odd/odd.key").c_str(), 0600);

  auto certs = Store(u"Odd")->Certificates();
  ASSERT_EQ(certs->Count(), 1);
  EXPECT_EQ(certs->GetItems(0)->SubjectName(), u"Plavex Self Signer");
  // The key file alone is enough for the provider's name, but the type needs a readable RSA public
  // key.
  EXPECT_EQ(certs->GetItems(0)->ProviderName(), ZtCryptFileKeyProviderName);
  EXPECT_EQ(certs->GetItems(0)->ProviderType(), 0u) << "no RSA key";
}

TEST_F(CryptStoresTest, IndexOfAndListReadOnce) {
  AddSignerAndTrustCa();
  Add(csslCurrentUser, u"My", fSelf.get(), Keys::Get().Self.get());
  auto my = Store(u"My");
  auto certs = my->Certificates();
  ASSERT_EQ(certs->Count(), 2);

  // These are other objects read from the same files, so IndexOf cannot find them by comparing
  // pointers.
  auto again = Store(u"My")->Certificates();
  for (Integer i = 0; i < 2; ++i) {
    EXPECT_EQ(certs->IndexOf(again->GetItems(i).get()), i);  // same issuer and serial number
    EXPECT_EQ(certs->IndexOf(certs->GetItems(i)->Hash()), i);
  }
  EXPECT_EQ(certs->IndexOf(Store(u"Root")->Certificates()->GetItems(0).get()), -1);
  EXPECT_EQ(certs->IndexOf(nullptr), -1);

  // The thumbprint compares exactly.
  const String hash = certs->GetItems(0)->Hash();
  String otherCase = hash;
  // Swaps the case of each ASCII letter, upper and lower being 32 apart, and leaves digits and
  // signs alone. The assertion after it makes sure the hash had a letter to swap, as otherwise the
  // look-up would prove nothing.
  for (Char& c : otherCase) c = (c >= u'a' && c <= u'z') ? Char(c - 32) : (c >= u'A' && c <= u'Z') ? Char(c + 32) : c;
  ASSERT_NE(otherCase, hash);
  EXPECT_EQ(certs->IndexOf(otherCase), -1);
  EXPECT_EQ(certs->IndexOf(u""), -1);

  EXPECT_THROW(certs->GetItems(2), EListError);
  // The exception is caught by hand because its text must name the index that was asked for.
  try {
    certs->GetItems(-1);
    ADD_FAILURE();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (-1)");
  }

  // The list of a store is read once; a new store list sees later changes.
  Add(csslCurrentUser, u"My", fCa.get());
  EXPECT_EQ(my->Certificates()->Count(), 2);
  EXPECT_EQ(Store(u"My")->Certificates()->Count(), 3);
}

TEST_F(CryptStoresTest, ProviderInformationIsKept) {
  AddSignerAndTrustCa();
  auto leaf = Find(u"My", u"Plavex Test Signer");
  IntfCast<IZtCryptCertificateInternals>(leaf)->SetProviderInfo(u"Token CSP", 24);
  EXPECT_EQ(leaf->ProviderName(), u"Token CSP");

  // Find reads the store again, so the name and type must have been saved with the store and not
  // just kept in the first object.
  auto reread = Find(u"My", u"Plavex Test Signer");
  EXPECT_EQ(reread->ProviderName(), u"Token CSP");
  EXPECT_EQ(reread->ProviderType(), 24u);
  EXPECT_THROW(IntfCast<IZtCryptCertificateInternals>(leaf)->SetProviderInfo(u"a\nb", 1), ECryptoObjectsException);

  // No private key, no provider to set.
  auto ca = Find(u"Root", u"Plavex Test CA");
  EXPECT_THROW(IntfCast<IZtCryptCertificateInternals>(ca)->SetProviderInfo(u"X", 1), EAssertionFailed);

  // A new information object has no certificate context, and setting a null one is refused with
  // this message instead of being accepted as "none".
  TZtCryptCertificateProviderInfo info;
  try {
    info.SetCertContext(nullptr);
    ADD_FAILURE();
  } catch (const ECryptoObjectsException& e) {
    EXPECT_EQ(e.Message(), S("Nie je nastavený certifikačný kontext"));
  }
}

TEST_F(CryptStoresTest, AddingToAStoreWritesOwnerOnlyFiles) {
  const String file = Add(csslCurrentUser, u"My", fLeaf.get(), Keys::Get().Leaf.get());
  // Both folder levels are made by the first certificate added, and group and others get no access
  // to either.
  EXPECT_EQ(ModeOf(fDir.U("user")), 0700);
  EXPECT_EQ(ModeOf(fDir.U("user/My")), 0700);
  EXPECT_EQ(ModeOf(file), 0600);
  EXPECT_EQ(ModeOf(KeyFileOf(file)), 0600);

  // Another key, no certificate, a bad store name: refused, nothing written.
  const TBytes pem = crypttest::CertPem(fSelf.get());
  EXPECT_THROW(TZtCrypt::AddCertificateToStore(csslCurrentUser, u"My", pem, crypttest::KeyPem(Keys::Get().Leaf.get())),
               ECryptoObjectsException);
  EXPECT_THROW(TZtCrypt::AddCertificateToStore(csslCurrentUser, u"My", Raw("garbage")), ECryptoObjectsException);
  // An empty name, a parent folder and both kinds of slash: each would lead outside a single
  // folder below the root.
  for (const char16_t* name : {u"", u"..", u"../machine", u"a/b", u"a\\b"})
    EXPECT_THROW(TZtCrypt::AddCertificateToStore(csslCurrentUser, name, pem), ECryptoObjectsException) << StringToUtf8(name);
  EXPECT_THROW(TZtCrypt::AddCertificateToStore(csslUsers, u"My", pem), ECryptoObjectsException);
  // The counts are still those of the one good call, so the refused ones left no further
  // certificate and no new store folder behind.
  EXPECT_EQ(Store(u"My")->Certificates()->Count(), 1);
  EXPECT_EQ(TZtCrypt::GetCertSystemStores(csslCurrentUser)->Count(), 1);
}

// ---------------------------------------------------------------------------
// Signing

TEST_F(CryptStoresTest, SignAndVerifyRoundTrips) {
  AddSignerAndTrustCa();
  auto leaf = Find(u"My", u"Plavex Test Signer");
  ASSERT_TRUE(leaf);
  const TBytes content = Raw("Platobny prikaz 4711: 125,50 EUR");
  // The cases pair detached and Base64 in all four ways and go through four digests. DigestNid is
  // what OpenSSL should find in the message for the algorithm asked for.
  struct Case {
    bool Detached;
    bool Base64;
    TZtCryptAlgorithm Hash;
    int DigestNid;
  } cases[] = {
      {false, false, algRSA_SHA256RSA, NID_sha256},
      {true, false, algRSA_SHA256RSA, NID_sha256},
      {false, true, algRSA_SHA1RSA, NID_sha1},
      {true, true, algRSA_SHA384RSA, NID_sha384},
      {false, false, algRSA_SHA512RSA, NID_sha512},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Detached << c.Base64 << int(c.Hash));
    const TBytes signedMsg = TZtCrypt::SignMessage(content, leaf.get(), c.Hash, c.Detached, c.Base64);
    // Inspect needs the decoded bytes, while the verifier below gets signedMsg just as it was
    // returned.
    TBytes der = signedMsg;
    if (c.Base64) {
      // The alphabet has no line break, so the Base64 text must come as one unbroken line.
      const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
      EXPECT_TRUE(std::all_of(signedMsg.begin(), signedMsg.end(),
                              [&](Byte b) { return alphabet.find(char(b)) != std::string::npos; }));
      der = ZRLBase64::DecodeBase64(String(signedMsg.begin(), signedMsg.end()));
    }
    const CmsFacts facts = Inspect(der);
    EXPECT_EQ(facts.Type, NID_pkcs7_signed);
    EXPECT_EQ(facts.Digest, c.DigestNid);
    EXPECT_EQ(facts.Certs, 1);  // the signer's certificate travels along
    EXPECT_EQ(facts.Detached, c.Detached);
    // Signing does not hide content: an attached message holds it byte for byte, a detached one
    // must not hold it at all.
    EXPECT_EQ(Contains(der, content), !c.Detached);

    // The verifier is set to the same two flags as the signing call, because it is told the
    // message's form and does not detect it.
    auto verifier = TZtCrypt::CreateSimpleSigner();
    verifier->SetDetached(c.Detached);
    verifier->SetEncodeBase64(c.Base64);
    if (c.Detached) {
      EXPECT_FALSE(verifier->Verify(signedMsg));  // no content to check against
      verifier->SetContent(content);
    }
    EXPECT_TRUE(verifier->Verify(signedMsg));
    // For a detached message nothing is decoded, since the content came from the caller.
    EXPECT_EQ(verifier->DecodedMessage(), c.Detached ? TBytes() : content);
    if (c.Detached) {
      // Only one digit differs, so the refusal rests on the content's digest and not on its
      // length.
      verifier->SetContent(Raw("Platobny prikaz 4711: 925,50 EUR"));
      EXPECT_FALSE(verifier->Verify(signedMsg));
    }
  }

  // A signer as the caller sets it up; a new one has the documented defaults.
  auto signer = TZtCrypt::CreateSimpleSigner();
  EXPECT_TRUE(signer->Content().empty());
  EXPECT_EQ(signer->Certificate(), nullptr);
  EXPECT_FALSE(signer->Detached());
  // This default is one that signing refuses, so a caller has to choose a hash algorithm before
  // calling Sign.
  EXPECT_EQ(signer->HashAlgorithm(), algRSA_RSA);
  EXPECT_FALSE(signer->EncodeBase64());
  signer->SetCertificate(leaf.get());
  signer->SetHashAlgorithm(algRSA_SHA256RSA);
  const TBytes empty = signer->Sign();  // empty content signs too
  EXPECT_TRUE(TZtCrypt::CreateSimpleSigner()->Verify(empty));
  EXPECT_THROW(signer->SetCertificate(nullptr), EAssertionFailed);
  EXPECT_THROW(TZtCrypt::SignMessage(content, nullptr, algRSA_SHA256RSA, false, false), EAssertionFailed);
}

TEST_F(CryptStoresTest, TamperedAndUnreadableMessagesAreRefused) {
  AddSignerAndTrustCa();
  auto leaf = Find(u"My", u"Plavex Test Signer");
  const TBytes content = Raw("Platobny prikaz 4711: 125,50 EUR");
  const TBytes good = TZtCrypt::SignMessage(content, leaf.get(), algRSA_SHA256RSA, false, false);

  auto verifier = TZtCrypt::CreateSimpleSigner();
  ASSERT_TRUE(verifier->Verify(good));
  ASSERT_EQ(verifier->DecodedMessage(), content);

  TBytes tampered = good;
  auto at = std::search(tampered.begin(), tampered.end(), content.begin(), content.end());
  ASSERT_NE(at, tampered.end());
  // Index 22 is the first digit of the amount: "Platobny prikaz 4711: " takes up 0 to 21.
  // Replacing one byte keeps all lengths, so the message still parses and fails on its digest.
  at[22] = '9';  // 125,50 -> 925,50
  EXPECT_FALSE(verifier->Verify(tampered));
  EXPECT_TRUE(verifier->DecodedMessage().empty());  // nothing stale from the last good one

  TBytes badSignature = good;
  // The signature value comes at the end of the message, so this bit flip damages it and leaves
  // the content whole.
  badSignature[badSignature.size() - 5] ^= 0x01;
  EXPECT_FALSE(verifier->Verify(badSignature));

  // Input that is empty, foreign or cut off in the middle gives false and does not raise, so
  // callers need no handler for unreadable messages.
  EXPECT_FALSE(verifier->Verify({}));
  EXPECT_FALSE(verifier->Verify(Raw("not a message at all")));
  EXPECT_FALSE(verifier->Verify(TBytes(good.begin(), good.begin() + good.size() / 2)));
  verifier->SetEncodeBase64(true);
  EXPECT_FALSE(verifier->Verify(Raw("@@@@ \xC3\xA1 ====")));
  EXPECT_FALSE(verifier->Verify(good));  // DER read as Base64 text
}

TEST_F(CryptStoresTest, SignerMustChainToATrustedRoot) {
  const TBytes content = Raw("vypis 2024-05");
  Add(csslCurrentUser, u"My", fLeaf.get(), Keys::Get().Leaf.get());
  Add(csslCurrentUser, u"My", fSelf.get(), Keys::Get().Self.get());
  auto leaf = Find(u"My", u"Plavex Test Signer");
  auto self = Find(u"My", u"Plavex Self Signer");
  // Both messages are signed once and checked again after each change to the stores, so a changed
  // answer can only come from the stores.
  const TBytes byLeaf = TZtCrypt::SignMessage(content, leaf.get(), algRSA_SHA256RSA, false, false);
  const TBytes bySelf = TZtCrypt::SignMessage(content, self.get(), algRSA_SHA256RSA, false, false);
  // One verifier serves the whole test: the roots are looked up at each Verify, and a certificate
  // added in between counts at once.
  auto verifier = TZtCrypt::CreateSimpleSigner();

  // Nothing trusted yet: both signatures are sound, neither is accepted.
  EXPECT_FALSE(verifier->Verify(byLeaf));
  EXPECT_FALSE(verifier->Verify(bySelf));

  // A self-signed signer becomes trusted by being put into a Root store.
  Add(csslCurrentUser, u"Root", fSelf.get());
  EXPECT_TRUE(verifier->Verify(bySelf));
  // The self-signed root vouches for itself only; the leaf's issuer is still in no Root store.
  EXPECT_FALSE(verifier->Verify(byLeaf));

  // The issuing CA trusted machine-wide is enough for the leaf.
  Add(csslLocalMachine, u"Root", fCa.get());
  EXPECT_TRUE(verifier->Verify(byLeaf));

  // A CA store only offers intermediates: it makes nothing trusted.
  crypttest::CertSpec otherCa;
  otherCa.Subject = {{"CN", "Plavex Other CA"}};
  otherCa.Ca = true;
  auto other = crypttest::MakeCert(otherCa, Keys::Get().Other.get());
  crypttest::CertSpec otherLeaf;
  otherLeaf.Subject = {{"CN", "Plavex Other Signer"}};
  otherLeaf.Serial = {0x33};
  // The signer reuses the Self key under a new name and issuer, so its own key pair matches and
  // only the chain to the other CA is in question.
  auto ol = crypttest::MakeCert(otherLeaf, Keys::Get().Self.get(), other.get(), Keys::Get().Other.get());
  Add(csslCurrentUser, u"Work", ol.get(), Keys::Get().Self.get());
  Add(csslCurrentUser, u"CA", other.get());
  const TBytes byOther =
      TZtCrypt::SignMessage(content, Find(u"Work", u"Plavex Other Signer").get(), algRSA_SHA256RSA, true, false);
  // The message is detached, so without this flag and the content Verify would fail for that
  // reason and say nothing about the CA store.
  verifier->SetDetached(true);
  verifier->SetContent(content);
  EXPECT_FALSE(verifier->Verify(byOther));
}

TEST_F(CryptStoresTest, ExpiredSignerIsRefused) {
  crypttest::CertSpec spec;
  spec.Subject = {{"CN", "Plavex Expired Signer"}};
  spec.Serial = {0x44};
  spec.NotBefore = "20200101000000Z";
  spec.NotAfter = "20210101000000Z";
  // Issued by the same CA as the usual signer, with a validity that ended at the start of 2021.
  auto expired = crypttest::MakeCert(spec, Keys::Get().Leaf.get(), fCa.get(), Keys::Get().Ca.get());
  Add(csslCurrentUser, u"My", expired.get(), Keys::Get().Leaf.get());
  // With the CA in Root the chain is complete, which leaves the expiry date as the reason for the
  // refusal.
  Add(csslCurrentUser, u"Root", fCa.get());
  // Signing with an expired certificate still works; the date is held against it at verification.
  const TBytes msg =
      TZtCrypt::SignMessage(Raw("x"), Find(u"My", u"Plavex Expired Signer").get(), algRSA_SHA256RSA, false, false);
  EXPECT_FALSE(TZtCrypt::CreateSimpleSigner()->Verify(msg));
}

TEST_F(CryptStoresTest, WeakOrWrongSigningAlgorithmsAreRefused) {
  AddSignerAndTrustCa();
  auto leaf = Find(u"My", u"Plavex Test Signer");
  // A bare RSA entry without a hash, the old MD digests, and entries that are no signature
  // algorithms at all.
  for (auto alg : {algRSA_RSA, algRSA_MD2RSA, algRSA_MD4RSA, algRSA_MD5RSA, algRSA_SETOAEP_RSA, algRSA_RC4,
                   algRSA_DES_EDE3_CBC}) {
    try {
      TZtCrypt::SignMessage(Raw("x"), leaf.get(), alg, false, false);
      ADD_FAILURE() << int(alg);
    } catch (const ECryptoObjectsException& e) {
      // The code is printed as a signed 32-bit number, so 0x80090008 appears as -2146893816.
      EXPECT_EQ(e.Message(), Format(u"Chyba CryptoAPI: (%d) \r\n%s",
                                    {Integer(0x80090008u), Format(SZtCryptBadAlgorithm, {String(ZtCryptAlgorithms[alg].Name)})}));
    }
  }

  // An MD5 signature made elsewhere is not accepted either.
  BIO* in = BIO_new_mem_buf("x", 1);
  // SignMessage refuses MD5, so OpenSSL builds the message here. CMS_PARTIAL leaves it open until
  // the signer with the chosen digest is added; CMS_final then takes in the content and signs.
  CMS_ContentInfo* cms = CMS_sign(nullptr, nullptr, nullptr, nullptr, CMS_BINARY | CMS_PARTIAL | CMS_NOATTR);
  ASSERT_TRUE(CMS_add1_signer(cms, fLeaf.get(), Keys::Get().Leaf.get(), EVP_md5(), CMS_BINARY | CMS_NOATTR));
  ASSERT_EQ(CMS_final(cms, in, nullptr, CMS_BINARY | CMS_NOATTR), 1);
  unsigned char* der = nullptr;
  // With a null pointer given, OpenSSL allocates the output buffer, which is copied and then
  // released with OPENSSL_free.
  const int n = i2d_CMS_ContentInfo(cms, &der);
  const TBytes md5Signed(der, der + n);
  OPENSSL_free(der);
  CMS_ContentInfo_free(cms);
  BIO_free(in);
  // Makes sure the digest really is MD5. The signer's CA is in Root, so the digest is what remains
  // to refuse.
  ASSERT_EQ(Inspect(md5Signed).Digest, NID_md5);
  EXPECT_FALSE(TZtCrypt::CreateSimpleSigner()->Verify(md5Signed));
}

TEST_F(CryptStoresTest, PrivateKeyFileMustBeOwnerOnlyAndMatch) {
  const String file = AddSignerAndTrustCa();
  const String keyFile = KeyFileOf(file);
  auto leaf = Find(u"My", u"Plavex Test Signer");

  // Each mode gives one right beyond the owner's: group read, others read, group write. Any one of
  // them is enough for a refusal.
  for (int mode : {0640, 0604, 0620}) {
    ASSERT_EQ(::chmod(StringToUtf8(keyFile).c_str(), mode_t(mode)), 0);
    try {
      TZtCrypt::SignMessage(Raw("x"), leaf.get(), algRSA_SHA256RSA, false, false);
      ADD_FAILURE() << mode;
    } catch (const ECryptoObjectsException& e) {
      char text[8];
      // Four octal digits with a leading zero, such as "0640", as the message shows the mode.
      std::snprintf(text, sizeof text, "%04o", mode);
      EXPECT_EQ(e.Message(), Format(u"Chyba CryptoAPI: (%d) \r\n%s",
                                    {Integer(EACCES), Format(SZtCryptKeyFileOpenToOthers, {keyFile, S(text)})}));
    }
  }
  // Read-only for the owner is accepted: the rule concerns group and others, and does not demand
  // exactly 0600.
  ASSERT_EQ(::chmod(StringToUtf8(keyFile).c_str(), 0400), 0);
  EXPECT_TRUE(TZtCrypt::CreateSimpleSigner()->Verify(
      TZtCrypt::SignMessage(Raw("x"), leaf.get(), algRSA_SHA256RSA, false, false)));

  // A key file holding another key, or no key file at all.
  ASSERT_EQ(::chmod(StringToUtf8(keyFile).c_str(), 0600), 0);
  const TBytes other = crypttest::KeyPem(Keys::Get().Other.get());
  // MakeFile takes a path relative to the scratch folder, so the folder's path and one slash are
  // cut off: with "/tmp/a", "/tmp/a/user/My/x.key" becomes "user/My/x.key".
  fDir.MakeFile(StringToUtf8(keyFile).substr(fDir.Path().size() + 1), std::string(other.begin(), other.end()));
  // The certificate object was found before the key file changed, so the key must be read, and
  // matched, at the time of signing.
  EXPECT_THROW(TZtCrypt::SignMessage(Raw("x"), leaf.get(), algRSA_SHA256RSA, false, false), ECryptoObjectsException);
  fDir.MakeFile(StringToUtf8(keyFile).substr(fDir.Path().size() + 1), "not a key");
  EXPECT_THROW(TZtCrypt::SignMessage(Raw("x"), leaf.get(), algRSA_SHA256RSA, false, false), ECryptoObjectsException);
  try {
    TZtCrypt::SignMessage(Raw("x"), Find(u"Root", u"Plavex Test CA").get(), algRSA_SHA256RSA, false, false);
    ADD_FAILURE();
  } catch (const ECryptoObjectsException& e) {
    // Only the sentence about the private key is searched for; the code in front of it is not
    // fixed by this test.
    EXPECT_NE(e.Message().find(S("Certifikát nemá súkromný kľúč.")), String::npos);
  }
}

// ---------------------------------------------------------------------------
// Enveloping

TEST_F(CryptStoresTest, EncryptAndDecryptRoundTrips) {
  AddSignerAndTrustCa();
  // Encrypting needs only the recipient's public key, so the copy without a private key is used
  // here, and decrypting goes through the copy in My.
  Add(csslCurrentUser, u"AddressBook", fLeaf.get());  // the recipient's certificate without its key
  auto leaf = Find(u"AddressBook", u"Plavex Test Signer");
  const TBytes content = Raw("tajny obsah: IBAN SK31 1200 0000 1987 4263 7541");

  for (bool base64 : {false, true}) {
    SCOPED_TRACE(base64);
    const TBytes envelope = TZtCrypt::EncryptMessage(content, leaf.get(), algRSA_DES_EDE3_CBC, base64);
    const TBytes der =
        base64 ? ZRLBase64::DecodeBase64(String(envelope.begin(), envelope.end())) : envelope;
    const CmsFacts facts = Inspect(der);
    EXPECT_EQ(facts.Type, NID_pkcs7_enveloped);
    EXPECT_EQ(facts.Recipients, 1);
    // Unlike in a signed message, the content must not be readable in the envelope.
    EXPECT_FALSE(Contains(der, content));

    auto opener = TZtCrypt::CreateSimpleEncrypter();
    opener->SetEncodeBase64(base64);
    opener->SetContent(envelope);
    // The opener is given a whole store and no certificate: it has to find the recipient's
    // certificate and its key there by itself.
    EXPECT_EQ(opener->Decrypt(Store(u"My").get()), content);

    // A store without the recipient's private key cannot open it.
    for (const char16_t* store : {u"AddressBook", u"Root"}) {
      // AddressBook holds the right certificate without a key and Root a different certificate.
      // Both must fail with the same message.
      try {
        opener->Decrypt(Store(store).get());
        ADD_FAILURE() << StringToUtf8(store);
      } catch (const ECryptoObjectsException& e) {
        EXPECT_EQ(e.Message(), S("Chyba CryptoAPI: (-2146885620) \r\n"
                                 "Nie je možné nájsť certifikát ani súkromný kľúč na dešifrovanie."));
      }
    }
    EXPECT_THROW(opener->Decrypt(nullptr), ECryptoObjectsException);
  }

  // Another recipient's store does not open it.
  Add(csslCurrentUser, u"Work", fSelf.get(), Keys::Get().Self.get());
  // Work does hold a private key, but for another certificate, so this fails on the recipient and
  // not for want of a key.
  auto opener = TZtCrypt::CreateSimpleEncrypter();
  opener->SetContent(TZtCrypt::EncryptMessage(content, leaf.get(), algRSA_DES_EDE3_CBC, false));
  EXPECT_THROW(opener->Decrypt(Store(u"Work").get()), ECryptoObjectsException);
  opener->SetContent(Raw("not an envelope"));
  EXPECT_THROW(opener->Decrypt(Store(u"My").get()), ECryptoObjectsException);
}

TEST_F(CryptStoresTest, EncrypterRefusesWeakCiphersAndMisuse) {
  AddSignerAndTrustCa();
  auto leaf = Find(u"My", u"Plavex Test Signer");
  auto encrypter = TZtCrypt::CreateSimpleEncrypter();
  EXPECT_TRUE(encrypter->Content().empty());
  // As with the signer, the default algorithm is one that is refused, so the caller must name a
  // cipher.
  EXPECT_EQ(encrypter->EncryptAlgorithm(), algRSA_RSA);
  EXPECT_FALSE(encrypter->EncodeBase64());
  // Empty content is an error here, whereas the signer accepts and signs it.
  EXPECT_THROW(encrypter->SetContent({}), EAssertionFailed);
  EXPECT_THROW(encrypter->SetCertificate(nullptr), EAssertionFailed);
  EXPECT_THROW(TZtCrypt::EncryptMessage(Raw("x"), nullptr, algRSA_DES_EDE3_CBC, false), EAssertionFailed);
  // The list includes a signing algorithm, so an entry from the wrong group is refused like an old
  // cipher.
  for (auto alg : {algRSA_RSA, algRSA_RC2CBC, algRSA_RC4, algRSA_RC5_CBCPad, algRSA_SHA256RSA})
    EXPECT_THROW(TZtCrypt::EncryptMessage(Raw("x"), leaf.get(), alg, false), ECryptoObjectsException) << int(alg);
}

}  // namespace
