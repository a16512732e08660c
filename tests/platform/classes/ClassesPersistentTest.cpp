// Class references and the registry by name: a class found by name
// constructs the right descendant through its virtual constructor;
// InheritsFrom, exact-class tests, abstract classes, name clashes; and the
// assignment protocol of persistent objects.
#include "platform/classes/ClassesPersistent.h"

#include <gtest/gtest.h>

#include "platform/classes/ClassesCollection.h"
#include "platform/classes/ClassesComponent.h"

namespace persisttest {

using namespace vcl;
using rtl::FreeObject;

class TShape : public TComponent {
  VCL_CLASS(TShape, TComponent)
  explicit TShape(TComponent* owner) : TComponent(owner) {}
  virtual String Kind() const { return u"shape"; }
};

class TCircle : public TShape {
  VCL_CLASS(TCircle, TShape)
  explicit TCircle(TComponent* owner) : TShape(owner) {}
  String Kind() const override { return u"circle"; }
};

class TRing : public TCircle {
  VCL_CLASS(TRing, TCircle)
  explicit TRing(TComponent* owner) : TCircle(owner) {}
  String Kind() const override { return u"ring"; }
};

// Without a class reference of its own.
class TUndeclared : public TCircle {
 public:
  using TCircle::TCircle;
};

class TAbstractShape : public TShape {
  VCL_CLASS(TAbstractShape, TShape)
  using TShape::TShape;
  virtual void Draw() = 0;
};

// A plain persistent with a value, which knows how to copy a TCircle's
// kind into itself and itself into another TNote.
class TNote : public TPersistent {
  VCL_CLASS(TNote, TPersistent)
  String Text;
  void Assign(TPersistent* source) override {
    if (auto* circle = dynamic_cast<TCircle*>(source)) {
      Text = circle->Kind();
      return;
    }
    TPersistent::Assign(source);
  }

 protected:
  void AssignTo(TPersistent* dest) override {
    if (auto* note = dynamic_cast<TNote*>(dest)) {
      note->Text = Text;
      return;
    }
    TPersistent::AssignTo(dest);
  }
};

class ClassRegistry : public ::testing::Test {
 protected:
  void TearDown() override {
    for (TPersistentClass cls : {TShape::StaticClass(), TCircle::StaticClass(), TRing::StaticClass(),
                                 TAbstractShape::StaticClass(), TNote::StaticClass()})
      UnRegisterClass(cls);
  }
};

TEST_F(ClassRegistry, ClassFoundByNameConstructsTheRightDescendant) {
  RegisterClasses({TRing::StaticClass(), TNote::StaticClass()});
  EXPECT_EQ(GetClass(u"TCircle"), TCircle::StaticClass());  // ancestors come along
  EXPECT_EQ(GetClass(u"tshape"), TShape::StaticClass());
  EXPECT_EQ(GetClass(u"TComponent"), TComponent::StaticClass());

  TComponent owner;
  const struct {
    const char16_t* name;
    const char16_t* kind;
  } cases[] = {{u"TShape", u"shape"}, {u"TCircle", u"circle"}, {u"TRING", u"ring"}};
  for (const auto& c : cases) {
    TComponentClass cls(FindClass(c.name));
    TComponent* made = cls.Create(&owner);
    auto* shape = dynamic_cast<TShape*>(made);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Kind(), c.kind);
    EXPECT_EQ(made->Owner(), &owner);
    EXPECT_TRUE(cls->IsExactClassOf(made));
    EXPECT_EQ(made->ClassType(), cls.Class());
  }
  EXPECT_EQ(owner.ComponentCount(), 3);

  // A plain persistent's virtual constructor takes no argument.
  TPersistentClassRef noteClass(FindClass(u"TNote"));
  TPersistent* note = noteClass.Create();
  EXPECT_TRUE(IsExactClass<TNote>(note));
  FreeObject(note);
}

TEST_F(ClassRegistry, UnknownNamesAndClashes) {
  EXPECT_EQ(GetClass(u"TNoSuchClass"), nullptr);
  try {
    FindClass(u"TNoSuchClass");
    FAIL() << "no exception";
  } catch (const rtl::EClassNotFound& e) {
    EXPECT_EQ(e.Message(), u"Class TNoSuchClass not found");
  }
  RegisterClass<TCircle>();
  RegisterClass<TCircle>();  // again: nothing
  EXPECT_EQ(GetClass(u"TCircle"), TCircle::StaticClass());
  UnRegisterClass(TCircle::StaticClass());
  EXPECT_EQ(GetClass(u"TCircle"), nullptr);
  EXPECT_EQ(GetClass(u"TShape"), TShape::StaticClass());  // the ancestor stays
}

namespace other {
// Another class of the same bare name.
class TCircle : public TComponent {
  VCL_CLASS(TCircle, TComponent)
  using TComponent::TComponent;
};
}  // namespace other

TEST_F(ClassRegistry, AnotherClassUnderATakenNameIsRefused) {
  RegisterClass<TCircle>();
  try {
    RegisterClass<other::TCircle>();
    FAIL() << "no exception";
  } catch (const rtl::EFilerError& e) {
    EXPECT_EQ(e.Message(), u"A class named TCircle already exists");
  }
  EXPECT_EQ(GetClass(u"TCircle"), TCircle::StaticClass());
}

TEST_F(ClassRegistry, InheritanceAndExactClasses) {
  TPersistentClass ring = TRing::StaticClass();
  EXPECT_EQ(ring->ClassName(), u"TRing");
  EXPECT_EQ(ring->ClassParent(), TCircle::StaticClass());
  EXPECT_TRUE(ring->InheritsFrom(TShape::StaticClass()));
  EXPECT_TRUE(ring->InheritsFrom(TPersistent::StaticClass()));
  EXPECT_TRUE(ring->InheritsFrom(ring));
  EXPECT_FALSE(TShape::StaticClass()->InheritsFrom(ring));
  EXPECT_FALSE(ring->InheritsFrom(nullptr));
  EXPECT_EQ(TPersistent::StaticClass()->ClassParent(), nullptr);

  TComponent owner;
  auto* undeclared = new TUndeclared(&owner);
  // Without a reference of its own it shows its ancestor's ...
  EXPECT_EQ(undeclared->ClassType(), TCircle::StaticClass());
  EXPECT_EQ(undeclared->ClassName(), u"TUndeclared");
  EXPECT_TRUE(undeclared->InheritsFrom(TShape::StaticClass()));
  EXPECT_FALSE(undeclared->InheritsFrom(ring));
  EXPECT_TRUE(IsExactClass<TUndeclared>(undeclared));
  EXPECT_FALSE(IsExactClass<TCircle>(undeclared));
  EXPECT_FALSE(TCircle::StaticClass()->IsExactClassOf(undeclared));
  EXPECT_TRUE(TCircle::StaticClass()->IsInstance(undeclared));
  // ... and copying by class refuses it rather than making a TCircle.
  EXPECT_THROW(ExactClassType(undeclared), rtl::EAssertionFailed);
  auto* ringObject = new TRing(&owner);
  EXPECT_EQ(ExactClassType(ringObject), ring);
}

TEST_F(ClassRegistry, ReferencesOfAnotherHierarchyAndAbstractClasses) {
  EXPECT_THROW(TComponentClass{TNote::StaticClass()}, rtl::EInvalidCast);
  TComponentClass shapeClass = TComponentClass::Of<TShape>();
  TClassOf<TShape> narrowed(shapeClass.Class());
  EXPECT_EQ(narrowed.Class(), TShape::StaticClass());
  TComponentClass widened = TClassOf<TCircle>::Of<TRing>();  // a narrower reference widens
  EXPECT_EQ(widened.Class(), TRing::StaticClass());

  TComponentClass abstractClass = TComponentClass::Of<TAbstractShape>();
  EXPECT_TRUE(abstractClass->IsAbstract());
  EXPECT_FALSE(shapeClass->IsAbstract());
  try {
    abstractClass.Create(nullptr);
    FAIL() << "no exception";
  } catch (const rtl::EAbstractError& e) {
    EXPECT_EQ(e.Message(), u"Cannot create an instance of the abstract class TAbstractShape");
  }
  EXPECT_THROW(TComponentClass().Create(nullptr), rtl::EInvalidOperation);
  // A collection is made without argument, but a collection item needs its
  // collection: TOwnedCollection (owner and item class) has no virtual
  // constructor.
  EXPECT_FALSE(TCollection::StaticClass()->IsAbstract());
  EXPECT_TRUE(TOwnedCollection::StaticClass()->IsAbstract());
}

TEST(Persistent, AssignAsksTheSourceAndNamesBothClassesWhenNobodyKnows) {
  TComponent owner;
  auto* circle = new TCircle(&owner);
  TNote note, copy;
  note.Assign(circle);  // the target knows the source
  EXPECT_EQ(note.Text, u"circle");
  copy.Assign(&note);  // the source knows the target
  EXPECT_EQ(copy.Text, u"circle");

  const struct {
    TPersistent* target;
    TPersistent* source;
    const char16_t* message;
  } cases[] = {
      {circle, &note, u"Cannot assign a TNote to a TCircle"},
      {&note, nullptr, u"Cannot assign a nil to a TNote"},
      {&owner, circle, u"Cannot assign a TCircle to a TComponent"},
  };
  for (const auto& c : cases) {
    try {
      c.target->Assign(c.source);
      ADD_FAILURE() << "no exception";
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(Persistent, NamePaths) {
  TComponent form;
  form.SetName(u"Form1");
  auto* circle = new TCircle(&form);
  circle->SetName(u"Circle1");
  EXPECT_EQ(circle->GetNamePath(), u"Circle1");
  TNote note;
  EXPECT_EQ(note.GetNamePath(), u"TNote");
}

}  // namespace persisttest
