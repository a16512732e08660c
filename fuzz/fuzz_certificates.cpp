// Arbitrary bytes as what the certificate objects read from outside:
// certificate files of a store (PEM or DER, with a private key beside
// them), signed messages to verify, enveloped messages to open and data
// handed to the store. The user's stores live in a scratch folder: "My"
// holds a signer with its key, "Root" the CA that issued it (both made at
// start); a store "Fuzz" takes the fuzzer's files.
//
// The first byte chooses what the rest is:
//   0  a certificate file of "Fuzz" (bits 2-3 its extension: pem, crt, cer,
//      der) and, after it, its key file; every certificate of the store is
//      asked for everything it answers
//   1  a signed message, verified (bit 2 detached, the content then being
//      the part after the message; bit 3 Base64)
//   2  an enveloped message, opened with the store "My" (bit 3 Base64)
//   3  a certificate and a key handed to the store "Fuzz" to be added
//   4  content signed and encrypted for the signer, then verified and
//      opened again: the same content comes back
// The two parts are split by a 16-bit little-endian length after the first
// byte.
//
// Bad data may only be refused: Verify answers False, the other operations
// raise ECryptoObjectsException; an unreadable file in a store is skipped.
// Any other exception, a crash, a leak, a hang or a file outside the
// scratch folder is a finding.
//
// OpenSSL's random numbers (the keys made at start, the blinding of a
// signature, the content key, initial vector and padding of an enveloped
// message) come from a generator of the target's own, started again from
// one value for every input: each input runs the same code at every run.
//
// Seeds: fuzz/corpus/certificates.
//
// RAND_set_rand_method: the one way to hand libcrypto a generator of one's
// own that its providers use as well.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/rand.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "FuzzDriverSupport.h"
#include "adopted/zal/CryptTestKit.h"
#include "adopted/zal/iZALCryptObjects.h"
#include "platform/rtl/RtlUnicode.h"
#include "FuzzUnits.h"

namespace {

using namespace zt;
using fuzzdriver::Finding;

std::string gFolder;
IPtr<IZtCryptCertificate>* gSigner = nullptr;

// The generator (SplitMix64): the same bytes after every Restart.
std::uint64_t gRandom = 0;

void RestartRandom() { gRandom = 0x5eed5eed5eed5eedULL; }

int RandomBytes(unsigned char* out, int count) {
  for (int i = 0; i < count; ++i) {
    if (i % 8 == 0) gRandom += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = gRandom;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    out[i] = static_cast<unsigned char>(z >> (8 * (i % 8)));
  }
  return 1;
}

int RandomSeed(const void*, int) { return 1; }
int RandomAdd(const void*, int, double) { return 1; }
int RandomStatus() { return 1; }

const RAND_METHOD kRandom = {RandomSeed, RandomBytes, nullptr, RandomAdd, RandomBytes, RandomStatus};

template <class F>
bool Refusable(F&& work) {
  try {
    work();
    return true;
  } catch (const ECryptoObjectsException&) {
  } catch (const std::exception& e) {
    Finding("an error the certificate objects do not raise", &e);
  }
  return false;
}

void WriteFile(const std::string& path, const TBytes& bytes, mode_t mode) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  ::chmod(path.c_str(), mode);
}

void AskEverything(IZtCryptCertStore* store) {
  (void)store->Name();
  (void)store->DisplayName();
  IPtr<IZtCryptCertificates> certs = store->Certificates();
  for (Integer i = 0; i < certs->Count(); ++i) {
    IPtr<IZtCryptCertificate> c = certs->GetItems(i);
    (void)c->SubjectName();
    (void)c->IssuerName();
    (void)c->ValidFrom();
    (void)c->ValidTo();
    (void)c->DisplayName();
    (void)c->SerialNumber();
    (void)c->DescriptionName();
    (void)c->ProviderName();
    (void)c->ProviderType();
    (void)IntfCast<IZtCryptCertificateInternals>(c)->HasAccessState();
    const String hash = c->Hash();
    if (certs->IndexOf(hash) < 0 || certs->IndexOf(c.get()) != i) Finding("a certificate is not found again");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RestartRandom();
  if (RAND_set_rand_method(&kRandom) != 1) Finding("no generator of the target's own");
  gFolder = fuzzdriver::ScratchFolder("plavex_fuzz_certificates");
  ::setenv("PLAVEX_CERT_ROOT", gFolder.c_str(), 1);
  StartFuzzUnits();

  using namespace crypttest;
  CertSpec ca;
  ca.Subject = {{"CN", "Plavex Fuzz CA"}, {"O", "Plavex"}};
  ca.Ca = true;
  ca.Serial = {0x10};
  const Cert caCert = MakeCert(ca, Keys::Get().Ca.get());
  CertSpec leaf;
  leaf.Subject = {{"C", "SK"}, {"O", "Plavex"}, {"CN", "Plavex Fuzz Signer"}};
  leaf.Serial = {0x8A, 0x01};
  const Cert leafCert = MakeCert(leaf, Keys::Get().Leaf.get(), caCert.get(), Keys::Get().Ca.get());
  TZtCrypt::AddCertificateToStore(csslCurrentUser, u"My", CertPem(leafCert.get()), KeyPem(Keys::Get().Leaf.get()));
  TZtCrypt::AddCertificateToStore(csslCurrentUser, u"Root", CertPem(caCert.get()));
  gSigner = new IPtr<IZtCryptCertificate>(
      TZtCrypt::GetCertSystemStores(csslCurrentUser)->GetStores(u"My")->Certificates()->GetItems(0));
  std::atexit([] { delete gSigner; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  RestartRandom();
  const uint8_t mode = data[0];
  const size_t firstSize = std::min<size_t>(size_t(data[1]) | size_t(data[2]) << 8, size - 3);
  const TBytes first(data + 3, data + 3 + firstSize);
  const TBytes second(data + 3 + firstSize, data + size);
  const std::string fuzzStore = gFolder + "/user/Fuzz";
  std::error_code ec;
  std::filesystem::remove_all(fuzzStore, ec);

  switch (mode & 7) {
    case 0: {
      static const char* const kExtensions[] = {".pem", ".crt", ".cer", ".der"};
      std::filesystem::create_directories(fuzzStore, ec);
      ::chmod(fuzzStore.c_str(), 0700);
      WriteFile(fuzzStore + "/a" + kExtensions[(mode >> 2) & 3], first, 0600);
      if (!second.empty()) WriteFile(fuzzStore + "/a.key", second, (mode & 0x10) ? 0644 : 0600);
      Refusable([&] {
        IPtr<IZtCryptCertStores> stores = TZtCrypt::GetCertSystemStores(csslCurrentUser);
        for (Integer i = 0; i < stores->Count(); ++i) (void)stores->GetNames(i);
        if (IPtr<IZtCryptCertStore> store = stores->GetStores(u"Fuzz")) AskEverything(store.get());
      });
      break;
    }
    case 1: {
      IPtr<IZtCryptSimpleSigner> verifier = TZtCrypt::CreateSimpleSigner();
      verifier->SetDetached((mode & 4) != 0);
      verifier->SetEncodeBase64((mode & 8) != 0);
      if (mode & 4) verifier->SetContent(second);
      Refusable([&] {
        if (!verifier->Verify(first) && !verifier->DecodedMessage().empty())
          Finding("a refused message left its content");
      });
      break;
    }
    case 2: {
      IPtr<IZtCryptSimpleEncrypter> encrypter = TZtCrypt::CreateSimpleEncrypter();
      encrypter->SetEncodeBase64((mode & 8) != 0);
      // Empty content is a caller's mistake (an assertion), not data.
      if (first.empty()) break;
      encrypter->SetContent(first);
      Refusable([&] {
        IPtr<IZtCryptCertStore> my = TZtCrypt::GetCertSystemStores(csslCurrentUser)->GetStores(u"My");
        (void)encrypter->Decrypt(my.get());
      });
      break;
    }
    case 3: {
      Refusable([&] {
        const String file = TZtCrypt::AddCertificateToStore(csslCurrentUser, u"Fuzz", first, second);
        if (IPtr<IZtCryptCertStore> store = TZtCrypt::GetCertSystemStores(csslCurrentUser)->GetStores(u"Fuzz"))
          AskEverything(store.get());
        (void)file;
      });
      break;
    }
    default: {
      const bool base64 = (mode & 8) != 0;
      const bool detached = (mode & 4) != 0;
      const TBytes content(data + 3, data + size);
      TBytes signedMessage;
      if (!Refusable([&] {
            signedMessage = TZtCrypt::SignMessage(content, gSigner->get(), algRSA_SHA256RSA, detached, base64);
          }))
        Finding("content could not be signed");
      IPtr<IZtCryptSimpleSigner> verifier = TZtCrypt::CreateSimpleSigner();
      verifier->SetDetached(detached);
      verifier->SetEncodeBase64(base64);
      if (detached) verifier->SetContent(content);
      if (!verifier->Verify(signedMessage)) Finding("a message signed here does not verify");
      if (!detached && verifier->DecodedMessage() != content) Finding("a signed message gives other content");
      if (content.empty()) break;  // the encrypter takes no empty content
      TBytes enveloped;
      if (!Refusable([&] {
            enveloped = TZtCrypt::EncryptMessage(content, gSigner->get(), algRSA_DES_EDE3_CBC, base64);
          }))
        Finding("content could not be encrypted");
      IPtr<IZtCryptSimpleEncrypter> opener = TZtCrypt::CreateSimpleEncrypter();
      opener->SetEncodeBase64(base64);
      opener->SetContent(enveloped);
      IPtr<IZtCryptCertStore> my = TZtCrypt::GetCertSystemStores(csslCurrentUser)->GetStores(u"My");
      TBytes opened;
      if (!Refusable([&] { opened = opener->Decrypt(my.get()); })) Finding("an enveloped message does not open");
      if (opened != content) Finding("an enveloped message gives other content");
      break;
    }
  }
  if (mode & 7) {
    // Only the stores are written.
    for (const auto& entry : std::filesystem::directory_iterator(gFolder, ec))
      if (entry.path().filename() != "user")
        Finding(("a file outside the stores: " + entry.path().string()).c_str());
  }
  return 0;
}
