// Certificate stores over folders of certificate and key files, and PKCS #7
// (CMS) signing and enveloping through the system's cryptographic library
// (loaded on first use, zt/zrl/uLibCrypto.h), whose types stay in this
// file. See the header for the folder layout and the trust rules.
#include "adopted/zal/iZALCryptObjects.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlEncoding.h"
#include "platform/rtl/RtlFd.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/winapi/WinEnvironment.h"
#include "zt/zrl/iZRLBuffers.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uLibCrypto.h"

namespace zt {

const TZtCryptAlgorithmInfo ZtCryptAlgorithms[13] = {
    {"1.2.840.113549.1.1.1", u"RSA"},
    {"1.2.840.113549.1.1.2", u"MD2 RSA"},
    {"1.2.840.113549.1.1.3", u"MD4 RSA"},
    {"1.2.840.113549.1.1.4", u"MD5 RSA"},
    {"1.2.840.113549.1.1.6", u"SETOAEP RSA"},
    {"1.2.840.113549.1.1.5", u"SHA1 RSA"},
    {"1.2.840.113549.1.1.11", u"SHA256 RSA"},
    {"1.2.840.113549.1.1.12", u"SHA384 RSA"},
    {"1.2.840.113549.1.1.13", u"SHA512 RSA"},
    {"1.2.840.113549.3.2", u"RC2 CBC"},
    {"1.2.840.113549.3.4", u"RC4"},
    {"1.2.840.113549.3.7", u"DES EDE3 CBC"},
    {"1.2.840.113549.3.9", u"RC5 CBC Pad"},
};

Cardinal ZtCryptCertSystemStoreLocationFlag(TZtCryptCertSystemStoreLocation location) {
  static constexpr Cardinal kFlags[] = {0x10000, 0x20000, 0x40000, 0x50000,
                                        0x60000, 0x70000, 0x80000, 0x90000};
  return Byte(location) < 8 ? kFlags[location] : 0;
}

// ---------------------------------------------------------------------------
// What the implementation keeps of a certificate

struct TZtCryptCertContext {
  X509* Cert = nullptr;  // owned
  TBytes Der;
  std::string CertFile;
  std::string KeyFile;   // the key file it would have; "" for a later certificate of a file
  std::string ProvFile;  // the provider record beside the key file
  TZtCryptCertSystemStoreLocation Location = csslCurrentUser;
  std::string Folder;

  TZtCryptCertContext() = default;
  TZtCryptCertContext(const TZtCryptCertContext&) = delete;
  TZtCryptCertContext& operator=(const TZtCryptCertContext&) = delete;
  ~TZtCryptCertContext() { Crypto().X509_free(Cert); }
};

struct TZtCryptStoreLink {
  std::mutex Lock;
  TZtCryptCertStore* Store = nullptr;  // null once the store is gone
};

namespace {

using TContexts = std::vector<std::shared_ptr<const TZtCryptCertContext>>;

// Error codes of the causes this system reports itself.
constexpr Integer kBadAlgId = Integer(0x80090008u);
constexpr Integer kBadKey = Integer(0x80090003u);
constexpr Integer kNoKey = Integer(0x8009000Du);
constexpr Integer kNoDecryptCert = Integer(0x8009200Cu);
constexpr Integer kBadCert = Integer(0x80092004u);

constexpr size_t kMaxFileSize = 4 * 1024 * 1024;

// --- owners of library objects ---

struct BioFree {
  void operator()(BIO* p) const { Crypto().BIO_free_all(p); }
};
struct X509Free {
  void operator()(X509* p) const { Crypto().X509_free(p); }
};
struct PKeyFree {
  void operator()(EVP_PKEY* p) const { Crypto().EVP_PKEY_free(p); }
};
struct CmsFree {
  void operator()(CMS_ContentInfo* p) const { Crypto().CMS_ContentInfo_free(p); }
};
struct StoreFree {
  void operator()(X509_STORE* p) const { Crypto().X509_STORE_free(p); }
};
struct StackFree {
  void operator()(STACK_OF(X509) * p) const { SkFree(p); }
};
struct NamesFree {
  void operator()(GENERAL_NAMES* p) const { Crypto().GENERAL_NAMES_free(p); }
};
using TBio = std::unique_ptr<BIO, BioFree>;
using TX509 = std::unique_ptr<X509, X509Free>;
using TPKey = std::unique_ptr<EVP_PKEY, PKeyFree>;
using TCms = std::unique_ptr<CMS_ContentInfo, CmsFree>;
using TStore = std::unique_ptr<X509_STORE, StoreFree>;
using TStack = std::unique_ptr<STACK_OF(X509), StackFree>;

TBio MemBio(const TBytes& bytes) {
  return TBio(Crypto().BIO_new_mem_buf(bytes.empty() ? "" : static_cast<const void*>(bytes.data()), int(bytes.size())));
}
TBytes BioBytes(BIO* bio) {
  char* data = nullptr;
  const long n = BioMemData(bio, &data);
  return n > 0 ? TBytes(data, data + n) : TBytes();
}

// --- errors ---

[[noreturn]] void RaiseCryptoError(Integer code, StringView message) {
  const String text =
      ZRLString::SearchReplace(message, SZtCryptMsgWrongKeyText, SZtCryptMsgRightKeyText, {srAll});
  throw ECryptoObjectsException(Format(SZtCryptApiError, {code, text}));
}

// The library's last error.
[[noreturn]] void RaiseLibraryError() {
  const unsigned long e = Crypto().ERR_peek_last_error();
  char text[256] = "unknown error";
  if (e) Crypto().ERR_error_string_n(e, text, sizeof text);
  Crypto().ERR_clear_error();
  RaiseCryptoError(Integer(e), Utf8ToString(text));
}

[[noreturn]] void RaiseOsError(int error) { RaiseCryptoError(error, SysErrorMessage(error)); }

// --- files ---

std::string U8(StringView s) { return StringToUtf8(s); }
String U16(const std::string& s) { return Utf8ToString(s); }

// The entries of a folder in byte order ("." and ".." left out); empty when
// it cannot be read.
std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool IsFolder(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The contents of a regular file of at most kMaxFileSize bytes; 0 or the
// errno of the failure (EFBIG for a larger file).
int ReadFile(const std::string& path, TBytes& out) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st{};
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = EINVAL;
  } else if (size_t(st.st_size) > kMaxFileSize) {
    error = EFBIG;
  } else {
    out.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += size_t(n);
    }
    out.resize(done);
  }
  ::close(fd);
  return error;
}

// Replaces `path` by a file of `bytes` with `mode`: a new file in the same
// folder renamed over it. 0 or the errno of the failure.
int WriteFileAtomic(const std::string& path, const TBytes& bytes, mode_t mode) {
  std::string tmp = path + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) return errno;
  int error = 0;
  if (::fchmod(fd, mode) != 0) error = errno;
  if (!error && !rtl::FdWriteAll(fd, bytes.data(), bytes.size())) error = errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(tmp.c_str(), path.c_str()) != 0) error = errno;
  if (error) ::unlink(tmp.c_str());
  return error;
}

// Creates the folder and its missing parents with `mode`. 0 or errno.
int MakeFolders(const std::string& path, mode_t mode) {
  if (path.empty()) return ENOENT;
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return errno;
  }
  return IsFolder(path) ? 0 : ENOTDIR;
}

// A store name that names one folder: not empty, not "." or "..", no "/",
// "\" or control characters.
bool IsValidStoreName(StringView name) {
  if (name.empty() || name == u"." || name == u".." || name.size() > 200) return false;
  return std::none_of(name.begin(), name.end(), [](Char c) { return c < 0x20 || c == u'/' || c == u'\\' || c == 0x7F; });
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// --- certificates and keys ---

int NoPassword(char*, int, int, void*) { return -1; }

// Every certificate of PEM data, or the one of DER data.
std::vector<TX509> ParseCertificates(const TBytes& bytes) {
  std::vector<TX509> certs;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.find("-----BEGIN") != std::string_view::npos) {
    TBio bio = MemBio(bytes);
    while (X509* x = Crypto().PEM_read_bio_X509_AUX(bio.get(), nullptr, NoPassword, nullptr)) certs.emplace_back(x);
  } else if (!bytes.empty()) {
    const unsigned char* p = bytes.data();
    if (X509* x = Crypto().d2i_X509(nullptr, &p, long(bytes.size()))) certs.emplace_back(x);
  }
  Crypto().ERR_clear_error();
  return certs;
}

TPKey ParsePrivateKey(const TBytes& bytes) {
  TPKey key;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.find("-----BEGIN") != std::string_view::npos) {
    TBio bio = MemBio(bytes);
    key.reset(Crypto().PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPassword, nullptr));
  } else if (!bytes.empty()) {
    const unsigned char* p = bytes.data();
    key.reset(Crypto().d2i_AutoPrivateKey(nullptr, &p, long(bytes.size())));
  }
  Crypto().ERR_clear_error();
  return key;
}

TBytes DerOf(X509* cert) {
  const int n = Crypto().i2d_X509(cert, nullptr);
  if (n <= 0) return {};
  TBytes der = TBytes(size_t(n));
  unsigned char* p = der.data();
  Crypto().i2d_X509(cert, &p);
  return der;
}

// The certificates of a store folder, files in name order.
TContexts LoadFolder(const std::string& folder, TZtCryptCertSystemStoreLocation location) {
  TContexts out;
  if (folder.empty()) return out;
  for (const std::string& name : ListFolder(folder)) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) continue;
    const std::string ext = LowerAscii(name.substr(dot));
    if (ext != ".pem" && ext != ".crt" && ext != ".cer" && ext != ".der") continue;
    const std::string path = folder + "/" + name;
    TBytes bytes;
    if (ReadFile(path, bytes) != 0) continue;
    std::vector<TX509> certs = ParseCertificates(bytes);
    const std::string base = folder + "/" + name.substr(0, dot);
    for (size_t i = 0; i < certs.size(); ++i) {
      auto ctx = std::make_shared<TZtCryptCertContext>();
      ctx->Cert = certs[i].release();
      ctx->Der = DerOf(ctx->Cert);
      ctx->CertFile = path;
      if (i == 0) {
        ctx->KeyFile = base + ".key";
        ctx->ProvFile = base + ".prov";
      }
      ctx->Location = location;
      ctx->Folder = folder;
      out.push_back(std::move(ctx));
    }
  }
  return out;
}

// The private key of a certificate, from its key file: refused unless the
// file is a regular file of the current user that only its owner can read
// or write, and unless the key belongs to the certificate.
TPKey LoadPrivateKey(const TZtCryptCertContext& ctx) {
  if (ctx.KeyFile.empty()) RaiseCryptoError(kNoKey, SZtCryptNoPrivateKey);
  const String name = U16(ctx.KeyFile);
  const int fd = ::open(ctx.KeyFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) RaiseCryptoError(kNoKey, SZtCryptNoPrivateKey);
    RaiseOsError(error);
  }
  struct stat st{};
  TBytes bytes;
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
             size_t(st.st_size) <= kMaxFileSize) {
    bytes.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += size_t(n);
    }
    bytes.resize(done);
  }
  ::close(fd);
  if (error) RaiseOsError(error);
  if (!S_ISREG(st.st_mode)) RaiseCryptoError(EINVAL, Format(SZtCryptKeyFileNotFile, {name}));
  if (st.st_uid != ::geteuid()) RaiseCryptoError(EACCES, Format(SZtCryptKeyFileForeign, {name}));
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
    RaiseCryptoError(EACCES, Format(SZtCryptKeyFileOpenToOthers, {name, U16(mode)}));
  }
  TPKey key = ParsePrivateKey(bytes);
  if (!bytes.empty()) explicit_bzero(bytes.data(), bytes.size());
  if (!key) RaiseCryptoError(kBadKey, Format(SZtCryptKeyFileUnreadable, {name}));
  if (Crypto().X509_check_private_key(ctx.Cert, key.get()) != 1) {
    Crypto().ERR_clear_error();
    RaiseCryptoError(kBadKey, Format(SZtCryptKeyMismatch, {name}));
  }
  return key;
}

bool HasKeyFile(const TZtCryptCertContext& ctx) {
  struct stat st{};
  return !ctx.KeyFile.empty() && ::stat(ctx.KeyFile.c_str(), &st) == 0;
}

// The contexts of the stores named `storeName` (any letter case) of the
// current user and the local machine.
TContexts LoadNamedStores(const char16_t* storeName) {
  TContexts out;
  for (auto location : {csslCurrentUser, csslLocalMachine}) {
    const std::string root = U8(TZtCrypt::CertStoreFolder(location));
    if (root.empty()) continue;
    for (const std::string& name : ListFolder(root)) {
      if (!SameText(U16(name), storeName) || !IsFolder(root + "/" + name)) continue;
      TContexts some = LoadFolder(root + "/" + name, location);
      out.insert(out.end(), some.begin(), some.end());
    }
  }
  return out;
}

// --- names and values ---

String FromAsn1String(const ASN1_STRING* s) {
  unsigned char* utf8 = nullptr;
  const int n = Crypto().ASN1_STRING_to_UTF8(&utf8, s);
  if (n < 0) {
    Crypto().ERR_clear_error();
    return String();
  }
  String out = Utf8ToString(std::string_view(reinterpret_cast<const char*>(utf8), size_t(n)));
  CryptoFree(utf8);
  return out;
}

String Cut127(String s) {
  if (s.size() > 127) s.resize(127);
  return s;
}

// The simple display name: the common name, else the organisational unit,
// the organisation, the e-mail address; else an alternative name (e-mail,
// DNS, URI); else the first part of the name.
String SimpleDisplayName(const X509_NAME* name, const GENERAL_NAMES* alt) {
  for (int nid : {NID_commonName, NID_organizationalUnitName, NID_organizationName, NID_pkcs9_emailAddress}) {
    const int i = Crypto().X509_NAME_get_index_by_NID(name, nid, -1);
    if (i >= 0) return FromAsn1String(Crypto().X509_NAME_ENTRY_get_data(Crypto().X509_NAME_get_entry(name, i)));
  }
  if (alt) {
    for (int i = 0; i < SkNum(alt); ++i) {
      const GENERAL_NAME* g = SkValue<const GENERAL_NAME>(alt, i);
      if (g->type == GEN_EMAIL || g->type == GEN_DNS || g->type == GEN_URI)
        return FromAsn1String(g->d.ia5);
    }
  }
  if (Crypto().X509_NAME_entry_count(name) > 0) return FromAsn1String(Crypto().X509_NAME_ENTRY_get_data(Crypto().X509_NAME_get_entry(name, 0)));
  return String();
}

TDateTime FromAsn1Time(const ASN1_TIME* t) {
  struct tm tm{};
  if (!t || Crypto().ASN1_TIME_to_tm(t, &tm) != 1) {
    Crypto().ERR_clear_error();
    return 0;
  }
  TDateTime date = 0, time = 0;
  if (!TryEncodeDate(Word(tm.tm_year + 1900), Word(tm.tm_mon + 1), Word(tm.tm_mday), date)) return 0;
  TryEncodeTime(Word(tm.tm_hour), Word(tm.tm_min), Word(std::min(tm.tm_sec, 59)), 0, time);
  return date + time;
}

// The display name of a well-known store, as this system's users know it.
String LocalizedStoreName(StringView name) {
  static constexpr struct {
    const char16_t* Name;
    const char16_t* Display;
  } kNames[] = {
      {u"My", u"Osobné"},
      {u"Root", u"Dôveryhodné koreňové certifikačné autority"},
      {u"CA", u"Sprostredkujúce certifikačné autority"},
      {u"Trust", u"Dôvera v rámci podniku"},
      {u"AddressBook", u"Iní ľudia"},
      {u"TrustedPeople", u"Dôveryhodné osoby"},
      {u"TrustedPublisher", u"Dôveryhodní vydavatelia"},
      {u"Disallowed", u"Nedôveryhodné certifikáty"},
  };
  for (const auto& n : kNames)
    if (SameText(name, n.Name)) return n.Display;
  return String();
}

// --- messages ---

TBytes ToBase64Bytes(const TBytes& der) {
  const String text = ZRLBase64::EncodeBase64(der);
  return TBytes(text.begin(), text.end());  // all ASCII
}

TBytes FromBase64Bytes(const TBytes& bytes) {
  return ZRLBase64::DecodeBase64(TEncoding::ASCII()->GetString(bytes));
}

TBytes CmsDer(CMS_ContentInfo* cms) {
  const int n = Crypto().i2d_CMS_ContentInfo(cms, nullptr);
  if (n <= 0) RaiseLibraryError();
  TBytes der = TBytes(size_t(n));
  unsigned char* p = der.data();
  Crypto().i2d_CMS_ContentInfo(cms, &p);
  return der;
}

TCms ParseCms(const TBytes& der) {
  const unsigned char* p = der.data();
  return TCms(der.empty() ? nullptr : Crypto().d2i_CMS_ContentInfo(nullptr, &p, long(der.size())));
}

const EVP_MD* SignDigest(TZtCryptAlgorithm algorithm) {
  switch (algorithm) {
    case algRSA_SHA1RSA: return Crypto().EVP_sha1();
    case algRSA_SHA256RSA: return Crypto().EVP_sha256();
    case algRSA_SHA384RSA: return Crypto().EVP_sha384();
    case algRSA_SHA512RSA: return Crypto().EVP_sha512();
    default: break;  // not a digest, or MD2/MD4/MD5, whose signatures can be forged
  }
  const String name = Byte(algorithm) < 13 ? String(ZtCryptAlgorithms[algorithm].Name) : ZRLString::IntToStr(Integer(algorithm));
  RaiseCryptoError(kBadAlgId, Format(SZtCryptBadAlgorithm, {name}));
}

const EVP_CIPHER* ContentCipher(TZtCryptAlgorithm algorithm) {
  if (algorithm == algRSA_DES_EDE3_CBC) return Crypto().EVP_des_ede3_cbc();
  // RC2, RC4 and RC5 are broken or withdrawn; the others are no ciphers.
  const String name = Byte(algorithm) < 13 ? String(ZtCryptAlgorithms[algorithm].Name) : ZRLString::IntToStr(Integer(algorithm));
  RaiseCryptoError(kBadAlgId, Format(SZtCryptBadAlgorithm, {name}));
}

bool IsWeakDigest(const X509_ALGOR* alg) {
  if (!alg) return true;
  const ASN1_OBJECT* obj = nullptr;
  Crypto().X509_ALGOR_get0(&obj, nullptr, nullptr, alg);
  const int nid = Crypto().OBJ_obj2nid(obj);
  return nid == NID_md5 || nid == NID_md4 || nid == NID_md2 || nid == NID_md5_sha1 || nid == NID_undef;
}

std::shared_ptr<const TZtCryptCertContext> ContextOf(IZtCryptCertificate* cert) {
  IPtr<IZtCryptCertificateInternals> internals;
  if (!cert || !Supports<IZtCryptCertificateInternals>(static_cast<IInterface*>(cert), internals)) return nullptr;
  return internals->Context();
}

}  // namespace

// ---------------------------------------------------------------------------
// TZtCrypt: folders

String TZtCrypt::CertStoreFolder(TZtCryptCertSystemStoreLocation location) {
  if (location != csslCurrentUser && location != csslLocalMachine) return String();
  const String root = GetEnvVarOrEmpty(u"PLAVEX_CERT_ROOT");
  if (!root.empty()) return root + (location == csslCurrentUser ? u"/user" : u"/machine");
  if (location == csslLocalMachine) return u"/etc/velto-software/certs";
  const String data = XdgFolder(u"XDG_DATA_HOME", u".local/share");
  return data.empty() ? String() : data + u"/velto-software/certs";
}

// ---------------------------------------------------------------------------
// Store list

TZtCryptCertSystemStores::TZtCryptCertSystemStores(TZtCryptCertSystemStoreLocation location) {
  const std::string root = U8(TZtCrypt::CertStoreFolder(location));
  if (!root.empty()) {
    for (const std::string& name : ListFolder(root)) {
      const String n = U16(name);
      if (IsValidStoreName(n) && IsFolder(root + "/" + name)) fNames.push_back(n);
    }
  }
  for (const String& name : fNames)
    fStores.emplace_back(NewObject<TZtCryptCertSystemStore>(name, location));
}

String TZtCryptCertSystemStores::GetNames(Integer index) {
  ZT_ASSERT(index >= 0 && index < Count());
  return fNames[size_t(index)];
}

IPtr<IZtCryptCertStore> TZtCryptCertSystemStores::GetStores(StringView name) {
  IPtr<IZtCryptCertStore> found;
  for (size_t i = 0; i < fNames.size(); ++i)
    if (SameText(fNames[i], name)) found = fStores[i];
  return found;
}

IPtr<IZtCryptCertStore> TZtCryptCertSystemStores::GetItems(Integer index) {
  ZT_ASSERT(index >= 0 && index < Count());
  return fStores[size_t(index)];
}

// ---------------------------------------------------------------------------
// Stores

TZtCryptCertStore::TZtCryptCertStore() : fLink(std::make_shared<TZtCryptStoreLink>()) {
  fLink->Store = this;
}

TZtCryptCertStore::~TZtCryptCertStore() {
  std::lock_guard<std::mutex> guard(fLink->Lock);
  fLink->Store = nullptr;
}

bool TZtCryptCertStore::TryAddRef() noexcept {
  Integer count = fRefCount.load();
  while (count > 0)
    if (fRefCount.compare_exchange_weak(count, count + 1)) return true;
  return false;
}

TZtCryptCertSystemStore::TZtCryptCertSystemStore(StringView name, TZtCryptCertSystemStoreLocation location)
    : fName(name), fLocation(location) {
  ZT_ASSERT_MSG(!name.empty(), u"Empty certificate store name");
  Open();
}

bool TZtCryptCertSystemStore::Open() {
  if (!fStore.empty()) return true;
  if (!IsValidStoreName(fName)) return false;
  const String root = TZtCrypt::CertStoreFolder(fLocation);
  if (root.empty()) return false;
  const String folder = root + u"/" + fName;
  if (!IsFolder(U8(folder))) return false;
  fStore = folder;
  return true;
}

String TZtCryptCertSystemStore::DisplayName() {
  const String localized = fName.empty() ? String() : LocalizedStoreName(fName);
  return localized.empty() ? fName : localized;
}

IPtr<IZtCryptCertificates> TZtCryptCertSystemStore::Certificates() {
  if (!fCertificates) fCertificates = NewObject<TZtCryptCertificates>(fStore, fLocation, fLink);
  return fCertificates;
}

// ---------------------------------------------------------------------------
// Certificate list

TZtCryptCertificates::TZtCryptCertificates(String folder, TZtCryptCertSystemStoreLocation location,
                                           std::shared_ptr<TZtCryptStoreLink> store)
    : fFolder(std::move(folder)), fLocation(location), fStore(std::move(store)) {}

void TZtCryptCertificates::Fill() {
  if (fFilled) return;
  fFilled = true;
  for (auto& ctx : LoadFolder(U8(fFolder), fLocation))
    fCertificates.emplace_back(NewObject<TZtCryptCertificate>(ctx, fStore));
}

IPtr<IZtCryptCertificate> TZtCryptCertificates::GetItems(Integer index) {
  Fill();
  if (index < 0 || index >= Integer(fCertificates.size())) throw EListError(Format(SListIndexError, {index}));
  return fCertificates[size_t(index)];
}

Integer TZtCryptCertificates::Count() {
  Fill();
  return Integer(fCertificates.size());
}

Integer TZtCryptCertificates::IndexOf(IZtCryptCertificate* certificate) {
  Fill();
  const auto other = ContextOf(certificate);
  if (!other) return -1;
  for (size_t i = 0; i < fCertificates.size(); ++i) {
    const auto mine = ContextOf(fCertificates[i].get());
    if (Crypto().X509_NAME_cmp(Crypto().X509_get_issuer_name(mine->Cert), Crypto().X509_get_issuer_name(other->Cert)) == 0 &&
        Crypto().ASN1_INTEGER_cmp(Crypto().X509_get0_serialNumber(mine->Cert), Crypto().X509_get0_serialNumber(other->Cert)) == 0)
      return Integer(i);
  }
  return -1;
}

Integer TZtCryptCertificates::IndexOf(StringView hash) {
  Fill();
  for (size_t i = 0; i < fCertificates.size(); ++i)
    if (fCertificates[i]->Hash() == hash) return Integer(i);
  return -1;
}

// ---------------------------------------------------------------------------
// Key-provider information

void TZtCryptCertificateProviderInfo::SetCertContext(std::shared_ptr<const TZtCryptCertContext> context) {
  if (!context) throw ECryptoObjectsException(SZtCryptNoCertContext);
  fCertContext = std::move(context);
  fBuffer.reset();
  auto info = std::make_unique<TZtCryptKeyProvInfo>();
  if (ReadProperty(fCertContext.get(), *info)) fBuffer = std::move(info);
}

bool TZtCryptCertificateProviderInfo::ReadProperty(const TZtCryptCertContext* context, TZtCryptKeyProvInfo& info) {
  if (!context) throw ECryptoObjectsException(SZtCryptNoCertContext);
  if (context->KeyFile.empty()) return false;
  struct stat st{};
  if (::stat(context->KeyFile.c_str(), &st) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return false;
    throw ECryptoObjectsException(Format(SZtCryptProvInfoAlloc, {error, SysErrorMessage(error)}));
  }
  // A public key of an algorithm the library does not know (or a damaged
  // one) does not read: no RSA key then.
  const EVP_PKEY* publicKey = Crypto().X509_get0_pubkey(context->Cert);
  const bool rsa = publicKey != nullptr && Crypto().EVP_PKEY_get_base_id(publicKey) == EVP_PKEY_RSA;
  info.ContainerName = U16(context->KeyFile.substr(context->KeyFile.rfind('/') + 1));
  info.ProvName = ZtCryptFileKeyProviderName;
  info.ProvType = rsa ? 1 : 0;  // the full RSA provider type, or none
  info.KeySpec = rsa ? 1 : 2;   // key exchange, or signature only
  TBytes bytes;
  const int error = ReadFile(context->ProvFile, bytes);
  if (error == ENOENT) return true;
  if (error) throw ECryptoObjectsException(Format(SZtCryptProvInfoGet, {error, SysErrorMessage(error)}));
  String rest = Utf8ToString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  while (!rest.empty()) {
    const String line = ZRLString::TrapStr(rest, u'\n');
    const size_t eq = line.find(u'=');
    if (eq == String::npos) continue;
    const String key = line.substr(0, eq);
    const String value = ZRLString::TrimR(line.substr(eq + 1), u"\r");
    if (key == u"ProvName") info.ProvName = value;
    if (key == u"ProvType") info.ProvType = Cardinal(ZRLString::StrToInt64Def(value, 0));
  }
  return true;
}

void TZtCryptCertificateProviderInfo::WriteProperty(const TZtCryptCertContext* context,
                                                    const TZtCryptKeyProvInfo& info) {
  if (!context) throw ECryptoObjectsException(SZtCryptNoCertContext);
  int error = 0;
  if (info.ProvName.find_first_of(u"\r\n") != String::npos || context->ProvFile.empty()) {
    error = EINVAL;
  } else {
    const std::string text = "ProvName=" + U8(info.ProvName) + "\nProvType=" + std::to_string(info.ProvType) + "\n";
    error = WriteFileAtomic(context->ProvFile, TBytes(text.begin(), text.end()), 0600);
  }
  if (error) throw ECryptoObjectsException(Format(SZtCryptProvInfoSet, {error, SysErrorMessage(error)}));
}

void TZtCryptCertificateProviderInfo::SetProvider(StringView provName, Cardinal provType) {
  ZT_ASSERT_MSG(fBuffer != nullptr, u"No key-provider information loaded");
  TZtCryptKeyProvInfo info = *fBuffer;
  info.ProvName = String(provName);
  info.ProvType = provType;
  WriteProperty(fCertContext.get(), info);
  *fBuffer = info;
}

// ---------------------------------------------------------------------------
// Certificate

TZtCryptCertificate::TZtCryptCertificate(std::shared_ptr<const TZtCryptCertContext> context,
                                         std::shared_ptr<TZtCryptStoreLink> store)
    : fContext(std::move(context)), fStore(std::move(store)) {
  ZT_ASSERT_MSG(fContext && fContext->Cert, u"No certificate context");
}

TZtCryptCertificate::~TZtCryptCertificate() = default;

String TZtCryptCertificate::SubjectName() {
  std::unique_ptr<GENERAL_NAMES, NamesFree> alt(
      static_cast<GENERAL_NAMES*>(Crypto().X509_get_ext_d2i(fContext->Cert, NID_subject_alt_name, nullptr, nullptr)));
  return Cut127(SimpleDisplayName(Crypto().X509_get_subject_name(fContext->Cert), alt.get()));
}

String TZtCryptCertificate::IssuerName() {
  std::unique_ptr<GENERAL_NAMES, NamesFree> alt(
      static_cast<GENERAL_NAMES*>(Crypto().X509_get_ext_d2i(fContext->Cert, NID_issuer_alt_name, nullptr, nullptr)));
  return Cut127(SimpleDisplayName(Crypto().X509_get_issuer_name(fContext->Cert), alt.get()));
}

TDateTime TZtCryptCertificate::ValidFrom() { return FromAsn1Time(Crypto().X509_get0_notBefore(fContext->Cert)); }

TDateTime TZtCryptCertificate::ValidTo() { return FromAsn1Time(Crypto().X509_get0_notAfter(fContext->Cert)); }

String TZtCryptCertificate::DisplayName() {
  return Format(SZtCryptCertDisplayName, {SubjectName(), IssuerName(), FormatDateTime(u"d.m.yyyy", ValidTo())});
}

String TZtCryptCertificate::Hash() {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (Crypto().EVP_Digest(fContext->Der.data(), fContext->Der.size(), md, &n, Crypto().EVP_sha1(), nullptr) != 1)
    RaiseLibraryError();
  return ZRLBase64::EncodeBase64(TBytes(md, md + n));
}

IPtr<IZtCryptCertStore> TZtCryptCertificate::Store() {
  IPtr<IZtCryptCertStore> store;
  if (!fStore) return store;
  std::lock_guard<std::mutex> guard(fStore->Lock);
  if (fStore->Store && fStore->Store->TryAddRef()) store.Attach(static_cast<IZtCryptCertStore*>(fStore->Store));
  return store;
}

String TZtCryptCertificate::SerialNumber() {
  // The content bytes of the DER integer, as the certificate carries them.
  const ASN1_INTEGER* serial = Crypto().X509_get0_serialNumber(fContext->Cert);
  const int n = Crypto().i2d_ASN1_INTEGER(serial, nullptr);
  if (n <= 2) return String();
  TBytes der = TBytes(size_t(n));
  unsigned char* p = der.data();
  Crypto().i2d_ASN1_INTEGER(serial, &p);
  size_t header = 2;
  if (der[1] & 0x80) header += der[1] & 0x7F;
  if (header >= der.size()) return String();
  return ZRLBuffer::BinToHex(der.data() + header, Integer(der.size() - header));
}

String TZtCryptCertificate::DescriptionName() {
  int length = 0;
  const unsigned char* alias = Crypto().X509_alias_get0(fContext->Cert, &length);
  if (alias && length > 0)
    return Cut127(Utf8ToString(std::string_view(reinterpret_cast<const char*>(alias), size_t(length))));
  return SubjectName();
}

TZtCryptCertificateProviderInfo& TZtCryptCertificate::ProviderInfo() {
  if (!fCryptKeyProviderInfo) {
    auto info = std::make_unique<TZtCryptCertificateProviderInfo>();
    info->SetCertContext(fContext);
    fCryptKeyProviderInfo = std::move(info);
  }
  return *fCryptKeyProviderInfo;
}

String TZtCryptCertificate::ProviderName() { return ProviderInfo().ProvName(); }

Cardinal TZtCryptCertificate::ProviderType() { return ProviderInfo().ProvType(); }

bool TZtCryptCertificate::HasAccessState() {
  // Write-persist when the folder is writable; system store; machine store.
  Cardinal state = 0;
  if (!fContext->Folder.empty()) {
    state |= 0x2;
    if (::access(fContext->Folder.c_str(), W_OK) == 0) state |= 0x1;
    if (fContext->Location == csslLocalMachine) state |= 0x4;
  }
  return state != 0;
}

void TZtCryptCertificate::SetProviderInfo(StringView provName, Cardinal provType) {
  ProviderInfo().SetProvider(provName, provType);
}

// ---------------------------------------------------------------------------
// Signer

void TZtCryptSimpleSigner::SetCertificate(IZtCryptCertificate* value) {
  ZT_ASSERT_MSG(value != nullptr, u"No certificate");
  fCertificate = value;
}

TBytes TZtCryptSimpleSigner::Sign() {
  ZT_ASSERT_MSG(fCertificate, u"No certificate");
  Crypto().ERR_clear_error();
  const auto ctx = ContextOf(fCertificate.get());  // held for the whole call
  ZT_ASSERT_MSG(ctx != nullptr, u"No certificate context");
  const EVP_MD* md = SignDigest(fHashAlgorithm);
  const TPKey key = LoadPrivateKey(*ctx);

  const unsigned int flags =
      CMS_BINARY | CMS_NOATTR | CMS_NOSMIMECAP | CMS_PARTIAL | (fDetached ? CMS_DETACHED : 0);
  TCms cms(Crypto().CMS_sign(nullptr, nullptr, nullptr, nullptr, flags));
  if (!cms) RaiseLibraryError();
  if (!Crypto().CMS_add1_signer(cms.get(), ctx->Cert, key.get(), md, flags)) RaiseLibraryError();
  TBio in = MemBio(fContent);
  if (!in || Crypto().CMS_final(cms.get(), in.get(), nullptr, flags) != 1) RaiseLibraryError();
  const TBytes der = CmsDer(cms.get());
  return fEncodeBase64 ? ToBase64Bytes(der) : der;
}

bool TZtCryptSimpleSigner::Verify(const TBytes& sign) {
  fDecodedMessage.clear();
  Crypto().ERR_clear_error();
  try {
    const TCms cms = ParseCms(fEncodeBase64 ? FromBase64Bytes(sign) : sign);
    if (!cms || Crypto().OBJ_obj2nid(Crypto().CMS_get0_type(cms.get())) != NID_pkcs7_signed) {
      Crypto().ERR_clear_error();
      return false;
    }
    STACK_OF(CMS_SignerInfo)* signers = Crypto().CMS_get0_SignerInfos(cms.get());
    if (SkNum(signers) <= 0) return false;
    for (int i = 0; i < SkNum(signers); ++i) {
      X509_ALGOR* digest = nullptr;
      Crypto().CMS_SignerInfo_get0_algs(SkValue<CMS_SignerInfo>(signers, i), nullptr, nullptr, &digest, nullptr);
      if (IsWeakDigest(digest)) return false;
    }

    // Trust anchors: the Root stores; intermediates: the CA stores.
    TStore trusted(Crypto().X509_STORE_new());
    TStack intermediates(SkNewNull<STACK_OF(X509)>());
    if (!trusted || !intermediates) return false;
    Crypto().X509_STORE_set_purpose(trusted.get(), X509_PURPOSE_ANY);
    const TContexts roots = LoadNamedStores(u"Root");
    for (const auto& c : roots) Crypto().X509_STORE_add_cert(trusted.get(), c->Cert);
    const TContexts cas = LoadNamedStores(u"CA");
    for (const auto& c : cas) SkPush(intermediates.get(), c->Cert);
    Crypto().ERR_clear_error();

    bool ok = false;
    if (fDetached) {
      TBio content = MemBio(fContent);
      ok = Crypto().CMS_verify(cms.get(), intermediates.get(), trusted.get(), content.get(), nullptr, CMS_BINARY) == 1;
    } else {
      TBio out(Crypto().BIO_new(Crypto().BIO_s_mem()));
      ok = out && Crypto().CMS_verify(cms.get(), intermediates.get(), trusted.get(), nullptr, out.get(), CMS_BINARY) == 1;
      if (ok) fDecodedMessage = BioBytes(out.get());
    }
    Crypto().ERR_clear_error();
    return ok;
  } catch (...) {
    Crypto().ERR_clear_error();
    fDecodedMessage.clear();
    return false;
  }
}

// ---------------------------------------------------------------------------
// Encrypter

void TZtCryptSimpleEncrypter::SetContent(const TBytes& value) {
  ZT_ASSERT_MSG(!value.empty(), u"Empty content");
  fContent = value;
}

void TZtCryptSimpleEncrypter::SetCertificate(IZtCryptCertificate* value) {
  ZT_ASSERT_MSG(value != nullptr, u"No certificate");
  fCertificate = value;
}

TBytes TZtCryptSimpleEncrypter::Encrypt() {
  ZT_ASSERT_MSG(fCertificate, u"No certificate");
  Crypto().ERR_clear_error();
  const auto ctx = ContextOf(fCertificate.get());
  ZT_ASSERT_MSG(ctx != nullptr, u"No certificate context");
  const EVP_CIPHER* cipher = ContentCipher(fEncryptAlgorithm);
  TStack recipients(SkNewNull<STACK_OF(X509)>());
  if (!recipients || !SkPush(recipients.get(), ctx->Cert)) RaiseLibraryError();
  TBio in = MemBio(fContent);
  TCms cms(Crypto().CMS_encrypt(recipients.get(), in.get(), cipher, CMS_BINARY));
  if (!cms) RaiseLibraryError();
  const TBytes der = CmsDer(cms.get());
  return fEncodeBase64 ? ToBase64Bytes(der) : der;
}

TBytes TZtCryptSimpleEncrypter::Decrypt(IZtCryptCertStore* store) {
  Crypto().ERR_clear_error();
  const TCms cms = ParseCms(fEncodeBase64 ? FromBase64Bytes(fContent) : fContent);
  if (!cms) RaiseLibraryError();
  STACK_OF(CMS_RecipientInfo)* infos = Crypto().CMS_get0_RecipientInfos(cms.get());
  if (!infos) RaiseLibraryError();
  IPtr<IZtCryptCertificates> certificates = store ? store->Certificates() : nullptr;
  const Integer count = certificates ? certificates->Count() : 0;
  for (Integer i = 0; i < count; ++i) {
    const auto ctx = ContextOf(certificates->GetItems(i).get());
    if (!ctx || !HasKeyFile(*ctx)) continue;
    bool recipient = false;
    for (int r = 0; r < SkNum(infos) && !recipient; ++r) {
      CMS_RecipientInfo* ri = SkValue<CMS_RecipientInfo>(infos, r);
      if (Crypto().CMS_RecipientInfo_type(ri) == CMS_RECIPINFO_TRANS) {
        recipient = Crypto().CMS_RecipientInfo_ktri_cert_cmp(ri, ctx->Cert) == 0;
      } else if (Crypto().CMS_RecipientInfo_type(ri) == CMS_RECIPINFO_AGREE) {
        STACK_OF(CMS_RecipientEncryptedKey)* keys = Crypto().CMS_RecipientInfo_kari_get0_reks(ri);
        for (int k = 0; k < SkNum(keys) && !recipient; ++k)
          recipient = Crypto().CMS_RecipientEncryptedKey_cert_cmp(SkValue<CMS_RecipientEncryptedKey>(keys, k), ctx->Cert) == 0;
      }
    }
    if (!recipient) continue;
    const TPKey key = LoadPrivateKey(*ctx);
    TBio out(Crypto().BIO_new(Crypto().BIO_s_mem()));
    if (!out || Crypto().CMS_decrypt(cms.get(), key.get(), ctx->Cert, nullptr, out.get(), CMS_BINARY) != 1)
      RaiseLibraryError();
    return BioBytes(out.get());
  }
  Crypto().ERR_clear_error();
  RaiseCryptoError(kNoDecryptCert, SZtCryptNoDecryptCert);
}

// ---------------------------------------------------------------------------
// Entry point

IPtr<IZtCryptCertStores> TZtCrypt::GetCertSystemStores(TZtCryptCertSystemStoreLocation location) {
  return NewObject<TZtCryptCertSystemStores>(location);
}

TBytes TZtCrypt::SignMessage(const TBytes& message, IZtCryptCertificate* cert, TZtCryptAlgorithm hashAlgorithm,
                             bool detached, bool encodeBase64) {
  ZT_ASSERT_MSG(cert != nullptr, u"No certificate");
  IPtr<IZtCryptSimpleSigner> signer = CreateSimpleSigner();
  signer->SetContent(message);
  signer->SetCertificate(cert);
  signer->SetHashAlgorithm(hashAlgorithm);
  signer->SetDetached(detached);
  signer->SetEncodeBase64(encodeBase64);
  return signer->Sign();
}

TBytes TZtCrypt::EncryptMessage(const TBytes& message, IZtCryptCertificate* cert,
                                TZtCryptAlgorithm encryptAlgorithm, bool encodeBase64) {
  ZT_ASSERT_MSG(cert != nullptr, u"No certificate");
  IPtr<IZtCryptSimpleEncrypter> encrypter = CreateSimpleEncrypter();
  encrypter->SetContent(message);
  encrypter->SetCertificate(cert);
  encrypter->SetEncryptAlgorithm(encryptAlgorithm);
  encrypter->SetEncodeBase64(encodeBase64);
  return encrypter->Encrypt();
}

IPtr<IZtCryptSimpleSigner> TZtCrypt::CreateSimpleSigner() { return NewObject<TZtCryptSimpleSigner>(); }

IPtr<IZtCryptSimpleEncrypter> TZtCrypt::CreateSimpleEncrypter() { return NewObject<TZtCryptSimpleEncrypter>(); }

String TZtCrypt::AddCertificateToStore(TZtCryptCertSystemStoreLocation location, StringView storeName,
                                       const TBytes& certificate, const TBytes& privateKey) {
  Crypto().ERR_clear_error();
  const String root = CertStoreFolder(location);
  if (root.empty()) RaiseCryptoError(ENOENT, Format(SZtCryptNoStoreFolder, {Integer(location)}));
  if (!IsValidStoreName(storeName)) RaiseCryptoError(EINVAL, Format(SZtCryptBadStoreName, {String(storeName)}));
  std::vector<TX509> certs = ParseCertificates(certificate);
  if (certs.empty()) RaiseCryptoError(kBadCert, SZtCryptBadCertificate);
  X509* cert = certs.front().get();

  TPKey key;
  if (!privateKey.empty()) {
    key = ParsePrivateKey(privateKey);
    if (!key) RaiseCryptoError(kBadKey, Format(SZtCryptKeyFileUnreadable, {String(u"-")}));
    if (Crypto().X509_check_private_key(cert, key.get()) != 1) {
      Crypto().ERR_clear_error();
      RaiseCryptoError(kBadKey, Format(SZtCryptKeyMismatch, {String(u"-")}));
    }
  }

  const std::string folder = U8(root) + "/" + U8(storeName);
  if (const int error = MakeFolders(folder, 0700)) RaiseOsError(error);

  const TBytes der = DerOf(cert);
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (der.empty() || Crypto().EVP_Digest(der.data(), der.size(), md, &n, Crypto().EVP_sha1(), nullptr) != 1) RaiseLibraryError();
  const std::string base = folder + "/" + LowerAscii(StringToUtf8(ZRLBuffer::BinToHex(md, Integer(n))));

  auto writePem = [](const std::string& path, const TBio& bio) {
    TBytes bytes = BioBytes(bio.get());
    const int error = WriteFileAtomic(path, bytes, 0600);
    if (!bytes.empty()) explicit_bzero(bytes.data(), bytes.size());
    if (error) RaiseCryptoError(error, Format(SZtCryptWriteFailed, {U16(path), SysErrorMessage(error)}));
  };
  if (key) {
    TBio pem(Crypto().BIO_new(Crypto().BIO_s_mem()));
    if (!pem || Crypto().PEM_write_bio_PrivateKey(pem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
      RaiseLibraryError();
    writePem(base + ".key", pem);
  }
  TBio pem(Crypto().BIO_new(Crypto().BIO_s_mem()));
  if (!pem || Crypto().PEM_write_bio_X509(pem.get(), cert) != 1) RaiseLibraryError();
  writePem(base + ".pem", pem);
  return U16(base + ".pem");
}

}  // namespace zt
