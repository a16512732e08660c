// The run-time type queries over the registration tables: enumeration
// names, published properties found by name (also through a registered
// ancestor), reading and writing them as variants, and class attributes,
// which are not inherited.
#include <gtest/gtest.h>

#include "platform/rtl/RtlUnicode.h"
#include "platform/rtl/RtlVariant.h"
#include "zt/zrl/iRTTI.h"

namespace rttitest {

using namespace zt;

enum TActionState : Byte { asIdle, asRunning, asDone };
RTL_ENUM_TYPEINFO(TActionState, u"asIdle", u"asRunning", u"asDone")

// A small action with published properties, as the component library's
// actions publish Enabled.
class TTestAction : public TObject {
 public:
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool value) { fEnabled = value; }
  String Caption() const { return fCaption; }
  void SetCaption(String value) { fCaption = std::move(value); }
  TActionState State() const { return fState; }
  void SetState(TActionState value) { fState = value; }
  Integer Tag() const { return fTag; }
  Byte Styles() const { return fStyles; }
  void SetStyles(Byte value) { fStyles = value; }

 private:
  bool fEnabled = true;
  String fCaption;
  TActionState fState = asIdle;
  Integer fTag = 7;
  Byte fStyles = 0;
};

// Registered with its own table (no properties of its own).
class TChildAction : public TTestAction {};
// Not registered: seen through its ancestor.
class TPlainChildAction : public TTestAction {};

class TAuditedAttribute : public TCustomAttribute {};
class TStrictAuditAttribute : public TAuditedAttribute {};
class TOtherAttribute : public TCustomAttribute {};

// An interfaced class with an attribute, reached through an interface.
class TAuditedService : public TInterfacedObject {};

// Registered on first use (no static initialiser does the work).
void Registered() {
  static const bool done = [] {
    static const TTypeInfo styles = MakeSetTypeInfo(u"TActionStates", TypeInfo<TActionState>());
    RegisterPublishedClass<TTestAction>()
        .Property(u"Enabled", &TTestAction::Enabled, &TTestAction::SetEnabled)
        .Property(u"Caption", &TTestAction::Caption, &TTestAction::SetCaption)
        .Property(u"State", &TTestAction::State, &TTestAction::SetState)
        .Property(u"Tag", &TTestAction::Tag)  // read-only
        .Property(u"Styles", &TTestAction::Styles, &TTestAction::SetStyles, &styles)
        .Attribute(std::make_shared<TStrictAuditAttribute>());
    RegisterPublishedClass<TChildAction, TTestAction>().Attribute(
        std::make_shared<TOtherAttribute>());
    RegisterPublishedClass<TAuditedService>().Attribute(std::make_shared<TAuditedAttribute>());
    return true;
  }();
  (void)done;
}

TEST(CFxRTTI, EnumerationNames) {
  Registered();
  EXPECT_EQ(CFxRTTI::EnumName(TypeInfo<TActionState>(), 1), u"asRunning");
  EXPECT_EQ(CFxRTTI::EnumName(asDone), u"asDone");
  EXPECT_EQ(CFxRTTI::EnumName(TypeInfo<TActionState>(), 3), u"");  // beyond the last
  EXPECT_EQ(CFxRTTI::EnumName(TypeInfo<TActionState>(), -1), u"");
}

TEST(CFxRTTI, HasPropFindsPublishedPropertiesOnly) {
  Registered();
  TTestAction action;
  TChildAction child;
  TPlainChildAction plain;
  struct Case {
    const TObject* Instance;
    const char16_t* Name;
    bool Expected;
  };
  const Case cases[] = {
      {&action, u"Enabled", true},  {&action, u"enabled", true},  // names ignore the case of A-Z
      {&action, u"Tag", true},                                    // read-only counts
      {&action, u"Visible", false}, {&action, u"", false},
      {&child, u"Caption", true},  // the ancestor's table
      {&plain, u"State", true},    // not registered itself
      {nullptr, u"Enabled", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CFxRTTI::HasProp(c.Instance, c.Name), c.Expected) << rtl::StringToUtf8(c.Name);
  TObject unpublished;
  EXPECT_FALSE(CFxRTTI::HasProp(&unpublished, u"Enabled"));
}

TEST(CFxRTTI, ReadsAndWritesPropertiesAsVariants) {
  Registered();
  TChildAction action;
  CFxRTTI::SetPropValue(&action, u"Enabled", Variant(false));
  EXPECT_FALSE(action.Enabled());
  EXPECT_EQ(CFxRTTI::GetPropValue(&action, u"Enabled").AsBoolean(), false);

  CFxRTTI::SetPropValue(&action, u"Caption", Variant(String(u"Uložiť")));
  EXPECT_EQ(VarToStr(CFxRTTI::GetPropValue(&action, u"caption")), u"Uložiť");

  // Enumerations and sets travel as identifier text.
  CFxRTTI::SetPropValue(&action, u"State", Variant(String(u"asDone")));
  EXPECT_EQ(action.State(), asDone);
  EXPECT_EQ(VarToStr(CFxRTTI::GetPropValue(&action, u"State")), u"asDone");
  CFxRTTI::SetPropValue(&action, u"State", Variant(Integer(1)));
  EXPECT_EQ(action.State(), asRunning);
  CFxRTTI::SetPropValue(&action, u"Styles", Variant(String(u"[asIdle,asDone]")));
  EXPECT_EQ(action.Styles(), 0b101);
  EXPECT_EQ(VarToStr(CFxRTTI::GetPropValue(&action, u"Styles")), u"asIdle,asDone");

  EXPECT_EQ(CFxRTTI::GetPropValue(&action, u"Tag").AsInteger(), 7);
}

TEST(CFxRTTI, PropertyErrors) {
  Registered();
  TTestAction action;
  try {
    (void)CFxRTTI::GetPropValue(&action, u"Visible");
    FAIL() << "a missing property was read";
  } catch (const EPropertyError& e) {
    EXPECT_EQ(e.Message(), u"Property Visible does not exist");
  }
  EXPECT_THROW(CFxRTTI::SetPropValue(&action, u"Visible", Variant(true)), EPropertyError);
  EXPECT_THROW(CFxRTTI::SetPropValue(&action, u"Tag", Variant(Integer(1))), EPropertyError);
  EXPECT_THROW(CFxRTTI::SetPropValue(&action, u"State", Variant(String(u"asLost"))),
               EPropertyConvertError);
  EXPECT_EQ(action.State(), asIdle);
}

TEST(CFxRTTI, AttributesAreTheClassOwnOnly) {
  Registered();
  // Declared on the class: an instance of the attribute class or of a
  // class derived from it.
  EXPECT_TRUE(CFxRTTI::HasAttribute<TStrictAuditAttribute>(typeid(TTestAction)));
  EXPECT_TRUE(CFxRTTI::HasAttribute<TAuditedAttribute>(typeid(TTestAction)));
  EXPECT_TRUE(CFxRTTI::HasAttribute<TCustomAttribute>(typeid(TTestAction)));
  EXPECT_FALSE(CFxRTTI::HasAttribute<TOtherAttribute>(typeid(TTestAction)));
  // The ancestor's attribute does not count for a descendant.
  EXPECT_FALSE(CFxRTTI::HasAttribute<TAuditedAttribute>(typeid(TChildAction)));
  EXPECT_TRUE(CFxRTTI::HasAttribute<TOtherAttribute>(typeid(TChildAction)));
  EXPECT_FALSE(CFxRTTI::HasAttribute<TAuditedAttribute>(typeid(TPlainChildAction)));
  // A base attribute does not satisfy a question for a derived one.
  EXPECT_FALSE(CFxRTTI::HasAttribute<TStrictAuditAttribute>(typeid(TAuditedService)));
}

TEST(CFxRTTI, AttributesThroughAnInterface) {
  Registered();
  IPtr<IInterface> service(NewObject<TAuditedService>());
  EXPECT_TRUE(CFxRTTI::HasAttribute<TAuditedAttribute>(service.get()));
  EXPECT_FALSE(CFxRTTI::HasAttribute<TOtherAttribute>(service.get()));
  EXPECT_FALSE(CFxRTTI::HasAttribute<TAuditedAttribute>(static_cast<IInterface*>(nullptr)));
}

}  // namespace rttitest
