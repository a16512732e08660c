// Certificate stores and PKCS #7 (CMS) messages as reference-counted
// objects: the stores of one store location with their certificates, a
// signer that makes and checks signed messages and an encrypter that makes
// and opens enveloped messages. `TZtCrypt` is the entry point.
//
// Stores are folders of this system's own, one per store name under the
// location's root:
//   current user   $XDG_DATA_HOME/velto-software/certs/<store>/
//                  (~/.local/share/velto-software/certs/<store>/)
//   local machine  /etc/velto-software/certs/<store>/
// With PLAVEX_CERT_ROOT set and not empty the roots are $PLAVEX_CERT_ROOT/user
// and $PLAVEX_CERT_ROOT/machine. The other locations have no stores here.
// A store holds certificate files (*.pem, *.crt, *.cer, *.der: PEM, any
// number of certificates; or DER, one) read in name order. The private key of the first
// certificate of "<name>.<ext>" is "<name>.key" (PEM or DER, unencrypted),
// which is used only when it is a regular file of the current user that no
// one else may read or write (mode 0600): any other key file is refused with
// a message saying why. "<name>.prov" holds the key's provider name and type
// when they were set. `TZtCrypt::AddCertificateToStore` writes a store the
// same way (folders 0700, files 0600, atomic replacement).
//
// A signature is good when it verifies and the signer's certificate chains,
// at the present time, to a certificate of a "Root" store of the current
// user or of the local machine ("CA" stores and the certificates in the
// message serve as intermediates). Signatures over MD2, MD4 or MD5 are
// neither made nor accepted; content ciphers other than 3-key triple DES are
// refused.
//
// Objects are for one thread at a time; the library's own state is
// thread-safe. Failures of signing, encrypting, decrypting, thumbprints and
// private keys raise ECryptoObjectsException "Chyba CryptoAPI: (%d) \r\n%s";
// `Verify` reports failures as False.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

// ---------------------------------------------------------------------------
// Store locations and algorithms

enum TZtCryptCertSystemStoreLocation : Byte {
  csslCurrentUser,
  csslLocalMachine,
  csslCurrentService,
  csslServices,
  csslUsers,
  csslCurrentUserGroupPolicy,
  csslLocalMachineGroupPolicy,
  csslLocalMachineEnterprise,
};

// The location flag of the value, as the Windows store API numbers it
// (csslCurrentUser 0x10000 .. csslLocalMachineEnterprise 0x90000).
Cardinal ZtCryptCertSystemStoreLocationFlag(TZtCryptCertSystemStoreLocation location);

enum TZtCryptAlgorithm : Byte {
  algRSA_RSA,
  algRSA_MD2RSA,
  algRSA_MD4RSA,
  algRSA_MD5RSA,
  algRSA_SETOAEP_RSA,
  algRSA_SHA1RSA,
  algRSA_SHA256RSA,
  algRSA_SHA384RSA,
  algRSA_SHA512RSA,
  algRSA_RC2CBC,
  algRSA_RC4,
  algRSA_DES_EDE3_CBC,
  algRSA_RC5_CBCPad,
};

struct TZtCryptAlgorithmInfo {
  const char* ObjId;     // dotted object identifier
  const char16_t* Name;  // display name
};
// By TZtCryptAlgorithm.
extern const TZtCryptAlgorithmInfo ZtCryptAlgorithms[13];

// ---------------------------------------------------------------------------
// Texts

inline constexpr char16_t SZtCryptCertDisplayName[] = u"Vystavené pre: %s, vystavil: %s, platný do: %s";
inline constexpr char16_t SZtCryptNoCertContext[] = u"Nie je nastavený certifikačný kontext";
inline constexpr char16_t SZtCryptProvInfoAlloc[] =
    u"Chyba pri alokovaní buffra pre informácie o privátnom kľúči (Last error: %d = %s)";
inline constexpr char16_t SZtCryptProvInfoGet[] =
    u"Zlyhalo získanie vlastnosti CERT_KEY_PROV_INFO_PROP_ID certifikátu (Last error: %d = %s)";
inline constexpr char16_t SZtCryptProvInfoSet[] =
    u"Chyba pri nastavovaní informácií o poskytovateľovi kryptovacích služieb na privátnom kľúči "
    u"(Last error: %d = %s)";
inline constexpr char16_t SZtCryptApiError[] = u"Chyba CryptoAPI: (%d) \r\n%s";
inline constexpr char16_t SZtCryptMsgWrongKeyText[] = u" ani soukromý klíče";
inline constexpr char16_t SZtCryptMsgRightKeyText[] = u", ani soukromé klíče";

// The causes this system adds under "Chyba CryptoAPI".
inline constexpr char16_t SZtCryptBadAlgorithm[] = u"Algoritmus %s nie je podporovaný.";
inline constexpr char16_t SZtCryptNoPrivateKey[] = u"Certifikát nemá súkromný kľúč.";
inline constexpr char16_t SZtCryptNoDecryptCert[] =
    u"Nie je možné nájsť certifikát ani súkromný kľúč na dešifrovanie.";
inline constexpr char16_t SZtCryptKeyFileOpenToOthers[] =
    u"Súbor súkromného kľúča %s je prístupný aj iným používateľom (práva %s); kľúč sa "
    u"nepoužije, kým súbor nebude prístupný iba vlastníkovi (práva 0600).";
inline constexpr char16_t SZtCryptKeyFileForeign[] =
    u"Súbor súkromného kľúča %s nepatrí aktuálnemu používateľovi; kľúč sa nepoužije.";
inline constexpr char16_t SZtCryptKeyFileNotFile[] = u"Súbor súkromného kľúča %s nie je obyčajný súbor.";
inline constexpr char16_t SZtCryptKeyFileUnreadable[] =
    u"Súbor %s neobsahuje čitateľný súkromný kľúč (zašifrované kľúče nie sú podporované).";
inline constexpr char16_t SZtCryptKeyMismatch[] = u"Súkromný kľúč zo súboru %s nepatrí k certifikátu.";
inline constexpr char16_t SZtCryptBadCertificate[] = u"Údaje neobsahujú čitateľný certifikát.";
inline constexpr char16_t SZtCryptBadStoreName[] = u"Neplatný názov úložiska certifikátov: %s";
inline constexpr char16_t SZtCryptNoStoreFolder[] =
    u"Umiestnenie úložísk certifikátov %d nemá v tomto systéme priečinok.";
inline constexpr char16_t SZtCryptWriteFailed[] = u"Súbor %s sa nepodarilo zapísať: %s";

// The provider reported for a private key kept in a key file.
inline constexpr char16_t ZtCryptFileKeyProviderName[] = u"Zantor File Key Provider";

RTL_DECLARE_EXCEPTION(ECryptoObjectsException, Exception)

// ---------------------------------------------------------------------------
// Interfaces

// A certificate as the implementation holds it; defined by the implementation.
struct TZtCryptCertContext;
// The link from certificates back to their store; defined by the implementation.
struct TZtCryptStoreLink;

struct IZtCryptCertStore;
struct IZtCryptCertificate;
struct IZtCryptCertificates;

struct IZtCryptCertStores : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{8C0A7424-CE85-424B-836A-DE9E206F57FA}");
  virtual Integer Count() = 0;
  // An index outside 0 .. Count - 1 is an assertion failure.
  virtual String GetNames(Integer index) = 0;
  // The last store whose name equals `name` ignoring the case of A-Z; none
  // when there is none.
  virtual IPtr<IZtCryptCertStore> GetStores(StringView name) = 0;
  virtual IPtr<IZtCryptCertStore> GetItems(Integer index) = 0;
};

struct IZtCryptCertStore : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{44515486-9990-4E0D-ACFF-74251B01BBA4}");
  virtual String Name() = 0;
  // The localised name of a well-known store ("My", "Root", ...), else Name().
  virtual String DisplayName() = 0;
  // Read once, on first use; later changes of the folder are not seen.
  virtual IPtr<IZtCryptCertificates> Certificates() = 0;
};

struct IZtCryptCertStoreInternals : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{7052C127-0696-4B80-8D66-2F7508324C11}");
  // The open store: its folder; "" when the store could not be opened.
  virtual String Store() = 0;
};

struct IZtCryptCertificates : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{C74997A0-37BB-4DBF-8324-52FF48368896}");
  // An index outside 0 .. Count - 1 raises EListError "List index out of
  // bounds (%d)".
  virtual IPtr<IZtCryptCertificate> GetItems(Integer index) = 0;
  virtual Integer Count() = 0;
  // The first certificate with the same issuer and serial number; -1.
  virtual Integer IndexOf(IZtCryptCertificate* certificate) = 0;
  // The first certificate whose Hash equals `hash` exactly; -1.
  virtual Integer IndexOf(StringView hash) = 0;
};

struct IZtCryptCertificate : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{D4720F33-217D-4317-8F17-D1898A82ED87}");
  // The names cut to 127 characters: the common name, else the
  // organisational unit, the organisation, the e-mail address, the
  // alternative name, the first part of the name.
  virtual String SubjectName() = 0;
  virtual String IssuerName() = 0;
  // The validity bounds in UTC, as date-time values.
  virtual TDateTime ValidFrom() = 0;
  virtual TDateTime ValidTo() = 0;
  // "Vystavené pre: %s, vystavil: %s, platný do: %s" (ValidTo as d.m.yyyy).
  virtual String DisplayName() = 0;
  // The SHA-1 thumbprint of the DER form in Base64 (28 characters).
  virtual String Hash() = 0;
  // The store the certificate was found in; none once that store is gone.
  virtual IPtr<IZtCryptCertStore> Store() = 0;
  // The serial number's bytes as upper-case hexadecimal, most significant first.
  virtual String SerialNumber() = 0;
  // The certificate's friendly name when it carries one, else SubjectName.
  virtual String DescriptionName() = 0;
  // The private key's provider; "" and 0 without a private key.
  virtual String ProviderName() = 0;
  virtual Cardinal ProviderType() = 0;
};

struct IZtCryptCertificateInternals : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{293819C3-A5AF-468E-A603-1A582F26D731}");
  virtual std::shared_ptr<const TZtCryptCertContext> Context() = 0;
  // Whether the certificate's access state is non-zero (a certificate of a
  // store folder always has one: it belongs to a system store).
  virtual bool HasAccessState() = 0;
  // Records the provider name and type of the certificate's private key.
  // Without a private key an assertion failure; a failed write raises
  // ECryptoObjectsException "Chyba pri nastavovaní informácií ...".
  virtual void SetProviderInfo(StringView provName, Cardinal provType) = 0;
};

struct IZtCryptSimpleSigner : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{BA285013-4D0F-42EA-BF74-30935BA05038}");
  virtual TBytes Content() = 0;
  virtual IPtr<IZtCryptCertificate> Certificate() = 0;
  virtual bool Detached() = 0;
  virtual TZtCryptAlgorithm HashAlgorithm() = 0;
  virtual bool EncodeBase64() = 0;
  virtual void SetContent(const TBytes& value) = 0;
  // A null certificate is an assertion failure.
  virtual void SetCertificate(IZtCryptCertificate* value) = 0;
  virtual void SetDetached(bool value) = 0;
  virtual void SetHashAlgorithm(TZtCryptAlgorithm value) = 0;
  virtual void SetEncodeBase64(bool value) = 0;
  // The signed message (DER, or its Base64 text with EncodeBase64), the
  // certificate included. Needs the certificate's private key.
  virtual TBytes Sign() = 0;
  // False for a bad, weak or untrusted signature or an unreadable message.
  virtual bool Verify(const TBytes& sign) = 0;
  // The content of the last message that Verify accepted without Detached;
  // emptied by every Verify.
  virtual TBytes DecodedMessage() = 0;
};

struct IZtCryptSimpleEncrypter : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{AF985BF4-ECDA-403C-9342-0A7D9577AE73}");
  virtual TBytes Content() = 0;
  virtual IPtr<IZtCryptCertificate> Certificate() = 0;
  virtual TZtCryptAlgorithm EncryptAlgorithm() = 0;
  virtual bool EncodeBase64() = 0;
  // Empty content is an assertion failure.
  virtual void SetContent(const TBytes& value) = 0;
  // A null certificate is an assertion failure.
  virtual void SetCertificate(IZtCryptCertificate* value) = 0;
  virtual void SetEncryptAlgorithm(TZtCryptAlgorithm value) = 0;
  virtual void SetEncodeBase64(bool value) = 0;
  // The enveloped message of Content for the certificate.
  virtual TBytes Encrypt() = 0;
  // Content (an enveloped message) opened with a certificate of `store`
  // that has its private key.
  virtual TBytes Decrypt(IZtCryptCertStore* store) = 0;
};

// ---------------------------------------------------------------------------
// Classes

class TZtCryptCertSystemStores : public TInterfacedObject, public virtual IZtCryptCertStores {
 public:
  using inherited = TInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtCryptCertStores)
  // The stores of the location in name order (none for a location without
  // a folder here).
  explicit TZtCryptCertSystemStores(TZtCryptCertSystemStoreLocation location);

  Integer Count() override { return Integer(fNames.size()); }
  String GetNames(Integer index) override;
  IPtr<IZtCryptCertStore> GetStores(StringView name) override;
  IPtr<IZtCryptCertStore> GetItems(Integer index) override;

 private:
  std::vector<String> fNames;
  std::vector<IPtr<IZtCryptCertStore>> fStores;
};

class TZtCryptCertStore : public TInterfacedObject,
                          public virtual IZtCryptCertStore,
                          public virtual IZtCryptCertStoreInternals {
 public:
  using inherited = TInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtCryptCertStore, IZtCryptCertStoreInternals)
  TZtCryptCertStore();
  ~TZtCryptCertStore() override;

  // A reference when the store is still alive (its count above 0).
  bool TryAddRef() noexcept;

 protected:
  std::shared_ptr<TZtCryptStoreLink> fLink;
};

class TZtCryptCertSystemStore : public TZtCryptCertStore {
 public:
  using inherited = TZtCryptCertStore;
  // The store `name` of the location, opened at once. An empty name is an
  // assertion failure; a name that is no plain folder name opens nothing.
  explicit TZtCryptCertSystemStore(StringView name,
                                   TZtCryptCertSystemStoreLocation location = csslCurrentUser);

  String Name() override { return fName; }
  String DisplayName() override;
  IPtr<IZtCryptCertificates> Certificates() override;
  String Store() override { return fStore; }

  // Opens the folder once; whether it is open.
  bool Open();

 private:
  String fName;
  TZtCryptCertSystemStoreLocation fLocation;
  String fStore;
  IPtr<IZtCryptCertificates> fCertificates;
};

class TZtCryptCertificates : public TInterfacedObject, public virtual IZtCryptCertificates {
 public:
  using inherited = TInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtCryptCertificates)
  // The certificates of a store folder ("" for none); `store` links them
  // back to their store.
  TZtCryptCertificates(String folder, TZtCryptCertSystemStoreLocation location,
                       std::shared_ptr<TZtCryptStoreLink> store);

  IPtr<IZtCryptCertificate> GetItems(Integer index) override;
  Integer Count() override;
  Integer IndexOf(IZtCryptCertificate* certificate) override;
  Integer IndexOf(StringView hash) override;

 private:
  void Fill();

  bool fFilled = false;
  String fFolder;
  TZtCryptCertSystemStoreLocation fLocation;
  std::shared_ptr<TZtCryptStoreLink> fStore;
  std::vector<IPtr<IZtCryptCertificate>> fCertificates;
};

// The record of a private key's provider: the key file's name, the
// provider's name and type.
struct TZtCryptKeyProvInfo {
  String ContainerName;
  String ProvName;
  Cardinal ProvType = 0;
  Cardinal KeySpec = 0;
};

class TZtCryptCertificateProviderInfo : public TObject {
 public:
  TZtCryptCertificateProviderInfo() = default;
  // A null context raises ECryptoObjectsException "Nie je nastavený
  // certifikačný kontext"; so do both operations without one. Loads the
  // record (none when the certificate has no private key).
  void SetCertContext(std::shared_ptr<const TZtCryptCertContext> context);

  String ProvName() const { return fBuffer ? fBuffer->ProvName : String(); }
  Cardinal ProvType() const { return fBuffer ? fBuffer->ProvType : 0; }
  bool Loaded() const { return fBuffer != nullptr; }
  // Writes the record with another provider name and type.
  void SetProvider(StringView provName, Cardinal provType);

 protected:
  // Reads the record of the context; false when there is none. A failing
  // look-up raises "Chyba pri alokovaní buffra ...", a failing read
  // "Zlyhalo získanie vlastnosti ...".
  virtual bool ReadProperty(const TZtCryptCertContext* context, TZtCryptKeyProvInfo& info);
  // Failure raises "Chyba pri nastavovaní informácií ...".
  virtual void WriteProperty(const TZtCryptCertContext* context, const TZtCryptKeyProvInfo& info);

 private:
  std::shared_ptr<const TZtCryptCertContext> fCertContext;
  std::unique_ptr<TZtCryptKeyProvInfo> fBuffer;
};

class TZtCryptCertificate : public TInterfacedObject,
                            public virtual IZtCryptCertificate,
                            public virtual IZtCryptCertificateInternals {
 public:
  using inherited = TInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtCryptCertificate, IZtCryptCertificateInternals)
  // A null context is an assertion failure.
  TZtCryptCertificate(std::shared_ptr<const TZtCryptCertContext> context,
                      std::shared_ptr<TZtCryptStoreLink> store);
  ~TZtCryptCertificate() override;

  String SubjectName() override;
  String IssuerName() override;
  TDateTime ValidFrom() override;
  TDateTime ValidTo() override;
  String DisplayName() override;
  String Hash() override;
  IPtr<IZtCryptCertStore> Store() override;
  String SerialNumber() override;
  String DescriptionName() override;
  String ProviderName() override;
  Cardinal ProviderType() override;

  std::shared_ptr<const TZtCryptCertContext> Context() override { return fContext; }
  bool HasAccessState() override;
  void SetProviderInfo(StringView provName, Cardinal provType) override;

 private:
  TZtCryptCertificateProviderInfo& ProviderInfo();

  std::shared_ptr<const TZtCryptCertContext> fContext;
  std::shared_ptr<TZtCryptStoreLink> fStore;
  std::unique_ptr<TZtCryptCertificateProviderInfo> fCryptKeyProviderInfo;
};

class TZtCryptSimpleSigner : public TInterfacedObject, public virtual IZtCryptSimpleSigner {
 public:
  using inherited = TInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtCryptSimpleSigner)

  TBytes Content() override { return fContent; }
  IPtr<IZtCryptCertificate> Certificate() override { return fCertificate; }
  bool Detached() override { return fDetached; }
  TZtCryptAlgorithm HashAlgorithm() override { return fHashAlgorithm; }
  bool EncodeBase64() override { return fEncodeBase64; }
  void SetContent(const TBytes& value) override { fContent = value; }
  void SetCertificate(IZtCryptCertificate* value) override;
  void SetDetached(bool value) override { fDetached = value; }
  void SetHashAlgorithm(TZtCryptAlgorithm value) override { fHashAlgorithm = value; }
  void SetEncodeBase64(bool value) override { fEncodeBase64 = value; }
  TBytes Sign() override;
  bool Verify(const TBytes& sign) override;
  TBytes DecodedMessage() override { return fDecodedMessage; }

 private:
  TBytes fContent;
  IPtr<IZtCryptCertificate> fCertificate;
  bool fDetached = false;
  TZtCryptAlgorithm fHashAlgorithm = algRSA_RSA;
  bool fEncodeBase64 = false;
  TBytes fDecodedMessage;
};

class TZtCryptSimpleEncrypter : public TInterfacedObject, public virtual IZtCryptSimpleEncrypter {
 public:
  using inherited = TInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtCryptSimpleEncrypter)

  TBytes Content() override { return fContent; }
  IPtr<IZtCryptCertificate> Certificate() override { return fCertificate; }
  TZtCryptAlgorithm EncryptAlgorithm() override { return fEncryptAlgorithm; }
  bool EncodeBase64() override { return fEncodeBase64; }
  void SetContent(const TBytes& value) override;
  void SetCertificate(IZtCryptCertificate* value) override;
  void SetEncryptAlgorithm(TZtCryptAlgorithm value) override { fEncryptAlgorithm = value; }
  void SetEncodeBase64(bool value) override { fEncodeBase64 = value; }
  TBytes Encrypt() override;
  TBytes Decrypt(IZtCryptCertStore* store) override;

 private:
  TBytes fContent;
  IPtr<IZtCryptCertificate> fCertificate;
  TZtCryptAlgorithm fEncryptAlgorithm = algRSA_RSA;
  bool fEncodeBase64 = false;
};

struct TZtCrypt {
  TZtCrypt() = delete;

  static IPtr<IZtCryptCertStores> GetCertSystemStores(TZtCryptCertSystemStoreLocation location);
  // A null certificate is an assertion failure; then as Sign / Encrypt.
  static TBytes SignMessage(const TBytes& message, IZtCryptCertificate* cert,
                            TZtCryptAlgorithm hashAlgorithm, bool detached, bool encodeBase64);
  static TBytes EncryptMessage(const TBytes& message, IZtCryptCertificate* cert,
                               TZtCryptAlgorithm encryptAlgorithm, bool encodeBase64);
  static IPtr<IZtCryptSimpleSigner> CreateSimpleSigner();
  static IPtr<IZtCryptSimpleEncrypter> CreateSimpleEncrypter();

  // The folder holding the location's stores (see the top of this file);
  // "" for a location without one.
  static String CertStoreFolder(TZtCryptCertSystemStoreLocation location);
  // Puts a certificate (PEM or DER) and, when `privateKey` is not empty, its
  // private key (PEM or DER, unencrypted; it must belong to the
  // certificate) into the store, creating the folders (mode 0700); the files
  // are named by the thumbprint and written mode 0600. Returns the
  // certificate file. Unreadable data, a foreign key, a bad store name and
  // failed writes raise ECryptoObjectsException.
  static String AddCertificateToStore(TZtCryptCertSystemStoreLocation location, StringView storeName,
                                      const TBytes& certificate, const TBytes& privateKey = {});
};

}  // namespace zt
