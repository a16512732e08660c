// Backend commands on the repository of a backend session: list keys (with
// or without their values), read, write, test and delete values, delete keys,
// update the repository's timestamp, and verify or change the repository
// password. Each command works on the storage of the context's session
// (`ISession::GetStorage`), leaves it on the last key it opened, and answers
// a message; the messages offer their content as environments.
//
// Reaching a key: the root, then "\", then each path element one level down,
// creating missing keys only for `TWriteReposValueCmd`. A key that is
// missing is no error for the reading and deleting commands: they answer
// their answer for nothing (an empty list, an empty variant, False). Key
// errors raise TError "Nepodarilo sa otvoriť kľúč v repozitore: %s" and
// "Nepodarilo sa zmazať kľúč v repozitore: %s/%s"; everything else the
// storage raises passes unchanged.
//
// The repository password lives scrambled (the framework's password
// scrambler) in the string value "DATA" of key "\SECURITY" in root ROOT, the
// form other programs read; an older binary form is replaced by it on the
// first read. Passwords are compared exactly and never logged.
#pragma once

#include <vector>

#include "base/lib/Core/Backend.Types.h"

namespace zt {

inline constexpr char16_t SZtReposCannotOpenKey[] = u"Nepodarilo sa otvoriť kľúč v repozitore: %s";
inline constexpr char16_t SZtReposCannotDeleteKey[] = u"Nepodarilo sa zmazať kľúč v repozitore: %s/%s";

struct IReposKeyCmd : virtual ICmd {
  virtual TZtRootKey Root() = 0;
  virtual std::vector<String> Path() = 0;
};

struct IGetReposKeysCmd : virtual IReposKeyCmd {
  static constexpr TGUID IID = TGUID::Parse("{DA8A1552-335D-4553-8BB8-11E0A0CAB5AF}");
  virtual bool WithValues() = 0;
  virtual std::vector<String> Names() = 0;
};
struct IDeleteReposKeyCmd : virtual IReposKeyCmd {
  static constexpr TGUID IID = TGUID::Parse("{0B17BAD6-2694-41C4-8EF3-C58D90B94CC0}");
  virtual String Name() = 0;
};
struct IReposValueExistsCmd : virtual IReposKeyCmd {
  static constexpr TGUID IID = TGUID::Parse("{102B0B05-7163-4A09-8E8C-89A4D3819F1F}");
  virtual String Name() = 0;
};
struct IGetReposValueNamesCmd : virtual IReposKeyCmd {
  static constexpr TGUID IID = TGUID::Parse("{328D993F-13F8-4AAD-8B83-BE26C094D779}");
};
struct IGetReposValuesCmd : virtual IReposKeyCmd {
  static constexpr TGUID IID = TGUID::Parse("{32DB47F3-6713-4B57-842E-8CC6D135B11C}");
};
struct IReadReposValueCmd : virtual IReposKeyCmd {
  static constexpr TGUID IID = TGUID::Parse("{AD6A8A2F-05B5-4402-8F58-D63102B6B722}");
  virtual String Name() = 0;
};
struct IWriteReposValueCmd : virtual IReposKeyCmd {
  static constexpr TGUID IID = TGUID::Parse("{8A7F1FB8-8865-4FD6-98B1-9E243A6D800C}");
  virtual String Name() = 0;
  virtual Variant Value() = 0;
};
struct IDeleteReposValueCmd : virtual IReposKeyCmd {
  static constexpr TGUID IID = TGUID::Parse("{AB2153DA-2BA3-4055-AE50-B5471EBEEAEF}");
  virtual String Name() = 0;
};
struct IUpdateReposTimestampCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{FE6845F9-5623-499A-9358-686B62D1F155}");
};
struct IVerifyPasswordCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{A5ADCE9C-F93B-41CE-ABD3-177F7C31B5AD}");
  virtual String Password() = 0;
};
struct ISetPasswordCmd : virtual ICmd {
  static constexpr TGUID IID = TGUID::Parse("{231B287B-C494-4810-BC31-5FAAA17D3104}");
  virtual String OldPassword() = 0;
  virtual String NewPassword() = 0;
};

struct IReposKeysMsg : virtual IMsg {
  static constexpr TGUID IID = TGUID::Parse("{2563F014-A256-42B5-A851-3C7229A4A205}");
  virtual std::vector<String> Keys() = 0;
};
struct IReposKeysWithValuesMsg : virtual IMsg {
  static constexpr TGUID IID = TGUID::Parse("{B910DABB-2DB6-4376-8342-2EB35D2B6E29}");
  virtual std::vector<TReposKeyItem> Keys() = 0;
};
struct IReposValuesMsg : virtual IMsg {
  static constexpr TGUID IID = TGUID::Parse("{9A832DA1-D938-4579-8994-5A7A605E827D}");
  virtual std::vector<TReposValueItem> Values() = 0;
};

// The common fields of the key-addressing commands: Root (its ordinal on
// the wire) and Path (an array of names from the root down).
class TReposKeyCmd : public TCmd, public virtual IReposKeyCmd {
 public:
  TZtRootKey Root() override { return fRoot; }
  std::vector<String> Path() override { return fPath; }
  void Serialize(IZtTCPWriter* writer) override;
  // A root ordinal outside the roots raises ETCPError.
  void Deserialize(IZtTCPReader* reader) override;

 protected:
  // Root, "\" and the path; False when a key cannot be opened, the path
  // text (the elements joined by "\", up to the failing one; "\" when the
  // root's key failed) in `pathText`.
  bool ReachKey(IZtComStorage* storage, bool canCreate, String& pathText);

  TZtRootKey fRoot = ROOT;
  std::vector<String> fPath;
};

class TGetReposKeysCmd : public TReposKeyCmd, public virtual IGetReposKeysCmd {
  ZT_BACKEND_CLASS(TGetReposKeysCmd, u"TGetReposKeysCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IGetReposKeysCmd, IReposKeyCmd)
  static IPtr<IGetReposKeysCmd> New(TZtRootKey root, std::vector<String> path, bool withValues,
                                    std::vector<String> names);
  bool WithValues() override { return fWithValues; }
  std::vector<String> Names() override { return fNames; }
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  bool fWithValues = false;
  std::vector<String> fNames;
};

// The commands whose one field after Root and Path is a value name.
class TReposNamedCmd : public TReposKeyCmd {
 public:
  String Name() { return fName; }
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 protected:
  String fName;
};

class TDeleteReposKeyCmd : public TReposNamedCmd, public virtual IDeleteReposKeyCmd {
  ZT_BACKEND_CLASS(TDeleteReposKeyCmd, u"TDeleteReposKeyCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IDeleteReposKeyCmd, IReposKeyCmd)
  static IPtr<IDeleteReposKeyCmd> New(TZtRootKey root, std::vector<String> path, String name);
  String Name() override { return fName; }
  MsgPtr Run(IContext* context) override;
};

class TReposValueExistsCmd : public TReposNamedCmd, public virtual IReposValueExistsCmd {
  ZT_BACKEND_CLASS(TReposValueExistsCmd, u"TReposValueExistsCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IReposValueExistsCmd, IReposKeyCmd)
  static IPtr<IReposValueExistsCmd> New(TZtRootKey root, std::vector<String> path, String name);
  String Name() override { return fName; }
  MsgPtr Run(IContext* context) override;
};

class TGetReposValueNamesCmd : public TReposKeyCmd, public virtual IGetReposValueNamesCmd {
  ZT_BACKEND_CLASS(TGetReposValueNamesCmd, u"TGetReposValueNamesCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IGetReposValueNamesCmd, IReposKeyCmd)
  static IPtr<IGetReposValueNamesCmd> New(TZtRootKey root, std::vector<String> path);
  MsgPtr Run(IContext* context) override;
};

class TGetReposValuesCmd : public TReposKeyCmd, public virtual IGetReposValuesCmd {
  ZT_BACKEND_CLASS(TGetReposValuesCmd, u"TGetReposValuesCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IGetReposValuesCmd, IReposKeyCmd)
  static IPtr<IGetReposValuesCmd> New(TZtRootKey root, std::vector<String> path);
  MsgPtr Run(IContext* context) override;
};

class TReadReposValueCmd : public TReposNamedCmd, public virtual IReadReposValueCmd {
  ZT_BACKEND_CLASS(TReadReposValueCmd, u"TReadReposValueCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IReadReposValueCmd, IReposKeyCmd)
  static IPtr<IReadReposValueCmd> New(TZtRootKey root, std::vector<String> path, String name);
  String Name() override { return fName; }
  MsgPtr Run(IContext* context) override;
};

class TWriteReposValueCmd : public TReposNamedCmd, public virtual IWriteReposValueCmd {
  ZT_BACKEND_CLASS(TWriteReposValueCmd, u"TWriteReposValueCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IWriteReposValueCmd, IReposKeyCmd)
  static IPtr<IWriteReposValueCmd> New(TZtRootKey root, std::vector<String> path, String name, Variant value);
  String Name() override { return fName; }
  Variant Value() override { return fValue; }
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  Variant fValue;
};

class TDeleteReposValueCmd : public TReposNamedCmd, public virtual IDeleteReposValueCmd {
  ZT_BACKEND_CLASS(TDeleteReposValueCmd, u"TDeleteReposValueCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IDeleteReposValueCmd, IReposKeyCmd)
  static IPtr<IDeleteReposValueCmd> New(TZtRootKey root, std::vector<String> path, String name);
  String Name() override { return fName; }
  MsgPtr Run(IContext* context) override;
};

class TUpdateReposTimestampCmd : public TCmd, public virtual IUpdateReposTimestampCmd {
  ZT_BACKEND_CLASS(TUpdateReposTimestampCmd, u"TUpdateReposTimestampCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IUpdateReposTimestampCmd)
  static IPtr<IUpdateReposTimestampCmd> New();
  MsgPtr Run(IContext* context) override;
};

class TVerifyPasswordCmd : public TCmd, public virtual IVerifyPasswordCmd {
  ZT_BACKEND_CLASS(TVerifyPasswordCmd, u"TVerifyPasswordCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, IVerifyPasswordCmd)
  static IPtr<IVerifyPasswordCmd> New(String password);
  String Password() override { return fPassword; }
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  String fPassword;
};

class TSetPasswordCmd : public TCmd, public virtual ISetPasswordCmd {
  ZT_BACKEND_CLASS(TSetPasswordCmd, u"TSetPasswordCmd")
 public:
  ZT_INTERFACE_TABLE(TCmd, ISetPasswordCmd)
  static IPtr<ISetPasswordCmd> New(String oldPassword, String newPassword);
  String OldPassword() override { return fOldPassword; }
  String NewPassword() override { return fNewPassword; }
  MsgPtr Run(IContext* context) override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  String fOldPassword;
  String fNewPassword;
};

class TReposKeysMsg : public TMsg, public virtual IReposKeysMsg {
  ZT_BACKEND_CLASS(TReposKeysMsg, u"TReposKeysMsg")
 public:
  ZT_INTERFACE_TABLE(TMsg, IReposKeysMsg)
  static IPtr<IReposKeysMsg> New(std::vector<String> keys);
  std::vector<String> Keys() override { return fKeys; }
  // "Keys": an array of the keys from 0.
  IPtr<IEnv> NewEnv() override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  std::vector<String> fKeys;
};

class TReposKeysWithValuesMsg : public TMsg, public virtual IReposKeysWithValuesMsg {
  ZT_BACKEND_CLASS(TReposKeysWithValuesMsg, u"TReposKeysWithValuesMsg")
 public:
  ZT_INTERFACE_TABLE(TMsg, IReposKeysWithValuesMsg)
  static IPtr<IReposKeysWithValuesMsg> New(std::vector<TReposKeyItem> keys);
  std::vector<TReposKeyItem> Keys() override { return fKeys; }
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  std::vector<TReposKeyItem> fKeys;
};

class TReposValuesMsg : public TMsg, public virtual IReposValuesMsg {
  ZT_BACKEND_CLASS(TReposValuesMsg, u"TReposValuesMsg")
 public:
  ZT_INTERFACE_TABLE(TMsg, IReposValuesMsg)
  static IPtr<IReposValuesMsg> New(std::vector<TReposValueItem> values);
  std::vector<TReposValueItem> Values() override { return fValues; }
  // Each value by its name.
  IPtr<IEnv> NewEnv() override;
  void Serialize(IZtTCPWriter* writer) override;
  void Deserialize(IZtTCPReader* reader) override;

 private:
  std::vector<TReposValueItem> fValues;
};

// The repository password of a storage (exact comparison; nothing stored
// reads as the empty password).
String ZtReadStoredPassword(IZtComStorage* storage);
void ZtStorePassword(IZtComStorage* storage, const String& password);

// The unit's start-up: registers the command and message classes.
void InitializeBackendRepos();

}  // namespace zt
