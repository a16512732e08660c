/*
 * Checks how ZtError is built from a code and a text, and how other exceptions are turned into
 * one. Convert copies the parts of a ZtError, while a foreign exception becomes a fatal error that
 * also records its original message. In both cases the result carries its own copy of the source
 * and may outlive it.
 */
#include "zt/zrl/uError.h"

#include <gtest/gtest.h>

namespace {

using namespace zt;

TEST(ZtError, CreateSetsCodeSeverityAndHelpContext) {
  ZtError e = ZtError::Create(1750, SZtPersistentNotRegistered, esFatal);
  EXPECT_EQ(e.ErrorCode(), 1750);
  // Create takes no separate help context: the error code serves as both.
  EXPECT_EQ(e.HelpContext(), 1750);
  EXPECT_EQ(e.Message(), u"Perzistentná trieda nie je registrovaná");
  EXPECT_EQ(e.Severity(), esFatal);
  EXPECT_FALSE(e.Known());
  EXPECT_EQ(e.ExtendedText(), u"");
  EXPECT_EQ(e.OriginalMessage(), u"");
  EXPECT_EQ(e.SourceException(), nullptr);
  EXPECT_EQ(e.ClassName(), u"ZtError");
}

TEST(ZtError, CreateFmtFillsOrKeepsTheRawText) {
  EXPECT_EQ(ZtError::CreateFmt(1751, SZtWrongDataStream, esFatal, {u"TZtParameters", u"TFoo"}).Message(),
            u"Nesprávny dátový stream. Očakávaná trieda: TZtParameters, načítaná trieda: TFoo");
  // A %d placeholder with a string argument: the formatting fails, the raw
  // message stays.
  EXPECT_EQ(ZtError::CreateFmt(5, u"value %d", esSerious, {u"text"}).Message(), u"value %d");
  // One argument for two placeholders: 7 would fit %d, but nothing is left for %s, so the whole
  // raw text stays instead of a half-filled one.
  EXPECT_EQ(ZtError::CreateFmt(5, u"value %d and %s", esSerious, {7}).Message(),
            u"value %d and %s");
}

TEST(ZtError, ConvertOfAZtErrorKeepsItsParts) {
  ZtError source = ZtError::Create(1750, u"msg", esSerious);
  source.SetKnown(true);
  source.SetExtendedText(u"detail");
  source.SetOriginalMessage(u"first");
  ZtError e = ZtError::Convert(source);
  EXPECT_EQ(e.ErrorCode(), 1750);
  EXPECT_EQ(e.Message(), u"msg");
  EXPECT_EQ(e.Severity(), esSerious);
  EXPECT_TRUE(e.Known());
  EXPECT_EQ(e.ExtendedText(), u"detail");
  // The earliest message survives: the conversion does not replace "first" with the source's
  // "msg".
  EXPECT_EQ(e.OriginalMessage(), u"first");
  ASSERT_NE(e.SourceException(), nullptr);
  EXPECT_EQ(e.SourceException()->Message(), u"msg");
}

TEST(ZtError, ConvertOfForeignExceptions) {
  // Ordinary exceptions get code 0 and a text that names their class. The OLE error with a
  // non-zero code keeps both code and text, while the one with code 0 becomes error 10 with a
  // prefix of its own.
  const struct {
    std::shared_ptr<Exception> source;
    Integer code;
    const char16_t* message;
  } table[] = {
      {std::make_shared<Exception>(u"x"), 0, u"Nastala chyba (Exception): x"},
      {std::make_shared<EConvertError>(u"bad"), 0, u"Nastala chyba (EConvertError): bad"},
      {std::make_shared<EAccessViolation>(u"av"), 0, u"Nastala chyba (EAccessViolation): av"},
      {std::make_shared<EOleSysError>(u"ole", -2147352567), -2147352567, u"ole"},
      {std::make_shared<EOleException>(u"ole0", 0), 10, u"Chyba OLE ole0"},
  };
  for (const auto& row : table) {
    ZtError e = ZtError::Convert(*row.source);
    EXPECT_EQ(e.ErrorCode(), row.code);
    EXPECT_EQ(e.Message(), row.message);
    EXPECT_EQ(e.Severity(), esFatal);
    EXPECT_EQ(e.OriginalMessage(), row.source->Message());
    EXPECT_FALSE(e.Known());
  }
}

TEST(ZtError, ConvertKeepsItsOwnCopyOfTheSource) {
  // The source is destroyed when the lambda returns, so a mere pointer to it would dangle here.
  ZtError e = [] {
    EConvertError temporary(u"gone");
    return ZtError::Convert(temporary);
  }();
  ASSERT_NE(e.SourceException(), nullptr);
  EXPECT_EQ(e.SourceException()->ClassName(), u"EConvertError");
  EXPECT_EQ(e.SourceException()->Message(), u"gone");
  ZtError copy = e;
  EXPECT_EQ(copy.SourceException()->Message(), u"gone");
}

TEST(ZtError, ConvertCurrentWrapsWhatIsBeingHandled) {
  try {
    throw std::runtime_error("native");
  } catch (...) {
    // Has to run inside a handler, since it picks up the exception in flight. A standard C++
    // exception appears as EExternalException with its what() text.
    ZtError e = ZtError::ConvertCurrent();
    EXPECT_EQ(e.Message(), u"Nastala chyba (EExternalException): native");
  }
}

TEST(ZtError, HiddenErrorStaysHidden) {
  ZtHiddenError h = ZtHiddenError::Convert(EConvertError(u"x"));
  EXPECT_EQ(h.ClassName(), u"ZtHiddenError");
  EXPECT_EQ(h.ErrorCode(), 0);
  try {
    // Raise must throw the object's own class; a plain ZtError would pass this handler by and fail
    // the test.
    h.Raise();
  } catch (const ZtHiddenError&) {
    SUCCEED();
  }
  const Exception& asBase = h;
  // Cloning through the base reference must not cut the object down to its base.
  EXPECT_EQ(asBase.Clone()->ClassName(), u"ZtHiddenError");
  ZtError wrapped = ZtError::Convert(h);  // converting a hidden error yields a plain one
  EXPECT_EQ(wrapped.ClassName(), u"ZtError");
}

TEST(ZtError, IsFatalOnlyForCodes12And21) {
  // The neighbours of 12 and 21 rule out a range check, and the fixed severity shows that the code
  // alone decides.
  for (Integer code : {0, 11, 12, 13, 20, 21, 22}) {
    EXPECT_EQ(ZtError::Create(code, u"", esInformational).IsFatal(), code == 12 || code == 21)
        << code;
  }
}

}  // namespace
