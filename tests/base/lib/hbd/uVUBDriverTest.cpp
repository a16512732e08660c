// The bank driver in-process: statement parsing rules, the folders of a
// run, file-name safety, the statement document through the facade and
// through the direct writer, and the interactive road answered by a
// scripted responder on the framework's message-box and modal-form hooks.
#include <cmath>
#include <random>

#include "HBDTestSupport.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uMixFunc.h"
#include "base/lib/Core/uXML.h"
#include "base/lib/hbd/fVUBProperties.h"
#include "base/lib/hbd/uVUBDriver.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "base/objrepos/fFileSelectionDialog.h"
#include "platform/db/DbFields.h"
#include "zt/zcl/uZtEdit.h"
#include "zt/zrl/uFunc.h"

using namespace hbdtest;
using namespace zt;

namespace {

class Driver : public ::testing::Test {
 protected:
  TZtVUBDriver fDriver;
  Scratch fDir;

  void Settings(const std::vector<TSetting>& s) {
    fDriver.Settings()->Clear();
    Fill(*fDriver.Settings(), s);
  }
  String Message() { return fDriver.Settings()->ParamAsString(u"ErrorMessage_NV", u"<none>"); }
  String State() { return fDriver.Settings()->ParamAsString(u"Result_State", u"<none>"); }

  std::unique_ptr<TZtHBDBankStatement> Parse(const std::string& content) {
    auto statement = std::make_unique<TZtHBDBankStatement>();
    fDriver.ParseBankStatement(U16(content), statement.get());
    return statement;
  }
};

// What the scripted responder saw and answers.
struct Responder {
  std::vector<TZtMessageBoxRequest> Boxes;
  std::vector<String> Forms;
  Integer BoxAnswer = mrOk;
  std::function<Integer(TObject*)> OnForm = [](TObject*) { return mrCancel; };

  Responder() {
    ZtSetMessageBoxHook([this](const TZtMessageBoxRequest& r) {
      Boxes.push_back(r);
      return BoxAnswer;
    });
    ZtSetShowModalHook([this](TObject* form, TObject*) {
      Forms.push_back(form->ClassName());
      return OnForm(form);
    });
  }
  ~Responder() {
    ZtSetMessageBoxHook(nullptr);
    ZtSetShowModalHook(nullptr);
  }
};

const std::string kLine = "01.03.24,19-1234567899/0200,Platba,123456789,1100,\"-125,50\",EUR,0001234,0308,,05.03.24,x";

}  // namespace

// ---------------------------------------------------------------------------
// Statement parsing

TEST_F(Driver, AmountsAndCredit) {
  struct Case {
    const char* Amount;
    double Expected;
    bool Credit;
  } cases[] = {
      {"\"-125,50\"", 125.5, false}, {"\"0,00\"", 0, false}, {"\"0,01\"", 0.01, true},
      {"\"1000,00\"", 1000, true},   {"", 0, false},  // an empty amount is 0
      {"\" \"", 0, false},           {"7", 7, true},      {"\"+3,5\"", 3.5, true},
  };
  for (const auto& c : cases) {
    const auto s = Parse(std::string("01.03.24,19-19/0200,a,1,0200,") + c.Amount + ",EUR,1,2,3,,x");
    ASSERT_EQ(s->RowCount(), 1);
    EXPECT_DOUBLE_EQ(s->GetRows(0)->Amount(), c.Expected) << c.Amount;
    EXPECT_EQ(s->GetRows(0)->Credit(), c.Credit) << c.Amount;
  }
  // Any other text that is no number fails the line.
  for (const char* amount : {"abc", "\"1 234,50\"", "\"1.234,50\"", "1e400", "\"12,5x\"", "1E2", "\"1,5e0\""}) {
    try {
      Parse(std::string("01.03.24,19-19/0200,a,1,0200,") + amount + ",EUR,1,2,3,,x");
      ADD_FAILURE() << amount;
    } catch (const EConvertError& e) {
      EXPECT_NE(e.Message().find(u"na riadku 0 nie je číslo."), String::npos) << U8(e.Message());
    }
  }
  // Nor is anything rounded: more than two decimals fail the line.
  for (const char* amount : {"\"0,004\"", "\"0,005\"", "\"-0,015\"", "\"1,000\"", "\"1,0000001\"",
                             "\"12345678901234567890,123\""}) {
    try {
      Parse(std::string("01.03.24,19-19/0200,a,1,0200,") + amount + ",EUR,1,2,3,,x");
      ADD_FAILURE() << amount;
    } catch (const EConvertError& e) {
      EXPECT_NE(e.Message().find(u"na riadku 0 má viac ako dve desatinné miesta."), String::npos) << U8(e.Message());
    }
  }
}

TEST_F(Driver, StatementDateAndRowDates) {
  const auto line = [](const char* booked, const char* due) {
    return std::string(booked) + ",19-19/0200,a,1,0200,\"1,00\",EUR,1,2,3," + due + ",x\r\n";
  };
  struct Case {
    const char* What;
    std::string Content;
    bool UseBookDate;
    TDateTime StatementDate;
    std::vector<TDateTime> RowDates;
  } cases[] = {
      {"one booking date", line("01.03.24", "") + line("01.03.24", "04.03.24"), false, EncodeDate(2024, 3, 1),
       {EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 4)}},
      {"two dates", line("01.03.24", "") + line("02.03.24", ""), false, 0,
       {EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 2)}},
      {"back to the first", line("01.03.24", "") + line("02.03.24", "") + line("01.03.24", ""), false, 0,
       {EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 2), EncodeDate(2024, 3, 1)}},
      {"book date wins", line("01.03.24", "09.03.24"), true, EncodeDate(2024, 3, 1), {EncodeDate(2024, 3, 1)}},
      {"blank due date", line("01.03.24", "\"  \""), false, EncodeDate(2024, 3, 1), {EncodeDate(2024, 3, 1)}},
  };
  for (const auto& c : cases) {
    Settings({Bool(u"UseBookDate", c.UseBookDate)});
    const auto s = Parse(c.Content);
    EXPECT_EQ(s->DocDate(), c.StatementDate) << c.What;
    ASSERT_EQ(s->RowCount(), Integer(c.RowDates.size())) << c.What;
    for (Integer i = 0; i < s->RowCount(); ++i) EXPECT_EQ(s->GetRows(i)->DocDate(), c.RowDates[size_t(i)]) << c.What;
  }
}

// The counter account and the own account of a line come out as their
// prefix and number, as the framework's account pieces make them, where
// the domestic form holds them; an IBAN gives the bank code it holds as
// well; any other text is kept as written (blanks around it dropped),
// never cut or read as another account.
TEST_F(Driver, AccountFormsMatchTheAccountPieces) {
  // As value 3 with the bank code 0200 in value 4, and as the own account
  // (value 1) of this bank (0200): the account written, or "!" where the
  // line is refused. A bank code is written once.
  const struct {
    const char* Account;
    const char* Counter;
    const char* Own;
  } cases[] = {
      {"1234567899", "00000012345678990200", "00000012345678990200"},
      {"12305678901235", "00123056789012350200", "00123056789012350200"},
      {"19-1234567899", "00001912345678990200", "00001912345678990200"},
      {"19-1234567899/0200", "00001912345678990200", "00001912345678990200"},
      {"1234567899/0200", "00000012345678990200", "00000012345678990200"},
      {"193456789015/0200", "00001934567890150200", "00001934567890150200"},
      {"12343/0200", "00000000000123430200", "00000000000123430200"},
      {"  19-12343 ", "00001900000123430200", "00001900000123430200"},
      {"123457-1234567899", "12345712345678990200", "12345712345678990200"},
      {"1234577890123409", "12345778901234090200", "12345778901234090200"},
      {"123-4562/0200", "00012300000045620200", "00012300000045620200"},
      // What the pieces would cut or read as another account is kept as
      // written in value 3, with the bank code when it names none; as the
      // own account it is none of this bank's.
      {"19-12345678991", "19-123456789910200", "!"},
      {"12345678901234567", "123456789012345670200", "!"},
      {"5-", "5-0200", "!"},
      {"-5/0200", "-5/0200", "!"},
      {"1-/0200", "1-/0200", "!"},
      {"19-123/0200", "19-123/0200", "19-123/0200"},
      {"1-2-3/0200", "1-2-3/0200", "!"},
      {"19 123/0200", "19 123/0200", "!"},
      {"x19-1/0200", "x19-1/0200", "!"},
      {"/0200", "/0200", "!"},
      // Another bank code than the line's, or no own account at all.
      {"1234567-12345678/0900", "!", "!"},
      {"12345678901234567890/1", "!", "!"},
      {"0200/19-123", "!", "!"},
      {"19-1234567899/1100", "!", "!"},
      // After the slash of a domestic account stands no four-digit code.
      {"12/34/0200", "!", "!"},
      {"", "", "!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Account);
    const std::string account = std::string("\"") + c.Account + "\"";
    for (const bool own : {false, true}) {
      const std::string line = own ? "01.03.24," + account + ",a,1,0200,\"1,00\",EUR,1,2,3,,x"
                                   : "01.03.24,19/0200,a," + account + ",0200,\"1,00\",EUR,1,2,3,,x";
      const std::string expected = own ? c.Own : c.Counter;
      if (expected == "!") {
        EXPECT_THROW(Parse(line), EConvertError) << own;
        continue;
      }
      const auto s = Parse(line);
      ASSERT_EQ(s->RowCount(), 1);
      EXPECT_EQ(U8(own ? s->GetRows(0)->OwnBankAccount() : s->GetRows(0)->BankAccount()), expected) << own;
    }
    // Where the domestic form holds the account, the framework's pieces.
    const String text = U16(c.Account), written = U16(c.Counter);
    if (written.size() == 20 && written != text) {
      EXPECT_EQ(written.substr(0, 16), ZtAccountNumberPiece(text, ibpPrefix) + ZtAccountNumberPiece(text, ibpNumber));
    }
  }
  // An IBAN gives its own bank code, which must be this bank's for the own
  // account and value 4's for the counter-party.
  const auto s = Parse("01.03.24,SK0402000000191234567899,a,SK0911000000198742637541,1100,\"1,00\",EUR,1,2,3,,x");
  ASSERT_EQ(s->RowCount(), 1);
  EXPECT_EQ(s->GetRows(0)->BankAccount(), u"00001987426375411100");
  EXPECT_EQ(s->GetRows(0)->OwnBankAccount(), u"00001912345678990200");
  EXPECT_THROW(Parse("01.03.24,SK0911000000198742637541,a,1,0200,\"1,00\",EUR,1,2,3,,x"), EConvertError);
  EXPECT_THROW(Parse("01.03.24,19/0200,a,SK0911000000198742637541,0200,\"1,00\",EUR,1,2,3,,x"), EConvertError);
}

// A quoted value is read with each doubled quote as one, wherever the
// quotes stand, and a short value read after a long one is itself alone.
TEST_F(Driver, DoubledQuotesAreReadAsOne) {
  const std::string longText(1000, 'x');
  struct Case {
    std::string Written;
    String Read;
  } cases[] = {
      {"\"a\"\"b\"", u"a\"b"},
      {"\"\"\"\"\"\"", u"\"\""},
      {"\"\"\"a\"", u"\"a"},
      {"\"a\"\"\"", u"a\""},
      {"\"" + longText + "\"\"" + longText + "\"", U16(longText + "\"" + longText)},
      {"\"q\"\"r\"", u"q\"r"},  // after the long one
      {"\"s,\"\"\"\"t\"", u"s,\"\"t"},
  };
  std::string statement;
  for (const Case& c : cases) statement += "01.03.24,19-19/0200,,5-987,0900,\"1,00\",EUR,1,2,3,," + c.Written + "\r\n";
  const auto s = Parse(statement);
  ASSERT_EQ(s->RowCount(), Integer(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(s->GetRows(Integer(i))->Description(), cases[i].Read) << cases[i].Written;
}

TEST_F(Driver, AccountsSymbolsAndDescriptions) {
  Settings({Bool(u"TrimZeros", true)});
  auto s = Parse(kLine + "\r\n" + "01.03.24,19-1234567899/0200,,5-987,0900,\"1,00\",EUR,\" 0042 \",,77,,\"Nájom, \"\"marec\"\"\"");
  ASSERT_EQ(s->RowCount(), 2);
  const TZtHBDBankStatementRow* r = s->GetRows(0);
  EXPECT_EQ(r->OwnBankAccount(), u"00001912345678990200");
  EXPECT_EQ(r->BankAccount(), u"00000001234567891100");
  EXPECT_EQ(r->VarSymbol(), u"1234");
  EXPECT_EQ(r->ConstSymbolCode(), u"0308");
  EXPECT_EQ(r->Description(), u"Platba, x");
  EXPECT_EQ(r->CurrencyCode(), u"EUR");
  r = s->GetRows(1);
  EXPECT_EQ(r->BankAccount(), u"00000500000009870900");
  EXPECT_EQ(r->VarSymbol(), u"42");
  EXPECT_EQ(r->SpecSymbol(), u"77");
  EXPECT_EQ(r->Description(), u"Nájom, \"marec\"");
  // Without recognising the own account the rows have none.
  Settings({Bool(u"RecogniseOwnBankAccount", false)});
  s = Parse(kLine);
  EXPECT_EQ(s->GetRows(0)->OwnBankAccount(), u"");
  EXPECT_EQ(s->GetRows(0)->VarSymbol(), u"0001234");
}

// Blank lines at the end are no rows, also when the text holds nothing else.
TEST_F(Driver, BlankLinesAtTheEndAreNoRows) {
  for (const std::string text : {"\t", "   ", "\t\r\n", " \r\n\r\n", "\r\n\t", "\n \n\t\n"}) {
    EXPECT_EQ(Parse(text)->RowCount(), 0) << testing::PrintToString(text);
    EXPECT_EQ(Parse(kLine + "\r\n" + text)->RowCount(), 1) << testing::PrintToString(text);
  }
}

TEST_F(Driver, ParseFailuresNameItemAndLine) {
  struct Case {
    std::string Content;
    bool Recognise;
    const char16_t* Text;  // null: not an item error
  } cases[] = {
      {"01.03.24,19-19/0200,a,1,0200,\"1,00\",EUR,1,2,3,05.03.24", true,
       u"Chyba prístupu k položke. Položka č.11 na riadku 0 neexistuje."},
      {kLine + "\n\n" + kLine, true, u"Chyba prístupu k položke. Položka č.1 na riadku 1 neexistuje."},
      // The own account is read whether the rows get it or not.
      {kLine + "\r" + "x", false, u"Chyba prístupu k položke. Položka č.1 na riadku 1 neexistuje."},
      {kLine + "\r" + "x,19-1234567899/0200", false, u"Chyba prístupu k položke. Položka č.2 na riadku 1 neexistuje."},
      {"xx.03.24,19-19/0200,a,1,0200,\"1,00\",EUR,1,2,3,,x", true, nullptr},
  };
  for (const auto& c : cases) {
    Settings({Bool(u"RecogniseOwnBankAccount", c.Recognise)});
    try {
      Parse(c.Content);
      ADD_FAILURE() << c.Content;
    } catch (const ZtError& e) {
      ASSERT_NE(c.Text, nullptr) << U8(e.Message());
      EXPECT_EQ(e.Message(), c.Text);
      EXPECT_EQ(e.ErrorCode(), 17500);
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(c.Text, nullptr) << U8(e.Message());
    }
  }
  // A final line break adds no line; quoted delimiters stay in the value.
  const auto s = Parse(kLine + "\r\n");
  EXPECT_EQ(s->RowCount(), 1);
}

// The direct writer gives what the facade would save, byte for byte.
TEST_F(Driver, StatementBytesEqualTheFacadeDocument) {
  Settings({});
  WriteAll(fDir.Join("s.csv"), kLine + "\r\n" +
                                   "02.03.24,19-1234567899/0200,\"<&>\",5-987,0900,\"0,5\",EUR,42,,77,,\"tab\there\"\r\n");
  fDriver.SetExtraProperty(u"ImportFile", fDir.U("s.csv"));
  fDriver.SetExtraProperty(u"RunVisual", u"N");
  TBytes direct;
  ASSERT_TRUE(fDriver.ReceiveBankStatementBytes(direct)) << U8(Message());
  IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
  doc->CreateEmpty(ZtHBDStatementRootName, u"");
  ASSERT_TRUE(fDriver.ReceiveBankStatement(doc));
  TBytes viaFacade;
  doc->SaveToBytes(viaFacade, 1200);
  EXPECT_EQ(direct, viaFacade);
  const std::string text(direct.begin(), direct.end());
  EXPECT_NE(text.find(Utf16Bytes(u"<Description>&lt;&amp;&gt;, tabhere</Description>")), std::string::npos);
  EXPECT_NE(text.find(Utf16Bytes(u"<Amount>.5</Amount>")), std::string::npos);
}

// ---------------------------------------------------------------------------
// Folders, names, payment kinds

TEST_F(Driver, FoldersOfTheRun) {
  struct Case {
    const char16_t *Path, *File, *Setting, *Expected;
  } cases[] = {
      {u"  ", u"C:\\in\\stmt.csv", u"", u"C:\\in\\"},
      {u"", u"", u" C:\\data ", u"C:\\data/"},
      {u"/run/in", u"/x/y.csv", u"/s", u"/run/in/"},
      {u"", u"/x/y.csv", u"/s", u"/x/"},
      {u"", u"bare.csv", u"/s", u"/s/"},
      {u"", u"", u"", u""},
  };
  for (const auto& c : cases) {
    Settings({Str(u"ImportPath", c.Setting), Str(u"ExportPath", c.Setting)});
    fDriver.SetExtraProperty(u"ImportPath", c.Path);
    fDriver.SetExtraProperty(u"ImportFile", c.File);
    fDriver.SetExtraProperty(u"ExportPath", c.Path);
    fDriver.SetExtraProperty(u"ExportFile", c.File);
    EXPECT_EQ(fDriver.ImportFolder(), c.Expected) << U8(c.Path) << "|" << U8(c.File);
    EXPECT_EQ(fDriver.ExportFolder(), c.Expected) << U8(c.Path) << "|" << U8(c.File);
  }
  for (const char16_t* v : {u"a", u"N", u"", u"AA"}) {
    fDriver.SetExtraProperty(u"runvisual", v);
    EXPECT_FALSE(fDriver.IsVisual()) << U8(v);
  }
  fDriver.SetExtraProperty(u"RUNVISUAL", u"A");
  EXPECT_TRUE(fDriver.IsVisual());
  fDriver.SetExtraProperty(u"RunVisual", u"N");
  EXPECT_FALSE(fDriver.IsVisual());
}

TEST_F(Driver, SafeNameParts) {
  for (const char16_t* ok : {u"CDF", u"", u"c.df", u"x-y_z"}) EXPECT_TRUE(TZtHBDDriver::IsSafeFileNamePart(ok)) << U8(ok);
  for (const char16_t* bad : {u"..", u"../x", u"a/b", u"a\\b", u"x..", u"/"})
    EXPECT_FALSE(TZtHBDDriver::IsSafeFileNamePart(bad)) << U8(bad);
  EXPECT_FALSE(TZtHBDDriver::IsSafeFileNamePart(StringView(u"a\0b", 3)));
}

TEST_F(Driver, FileNameSequenceAndEmptyExtension) {
  Settings({Str(u"ExportFileExt", u"CDF")});
  fDriver.SetExtraProperty(u"ExportPath", fDir.U());
  const TDateTime due = EncodeDate(2024, 3, 5);
  EXPECT_EQ(fDriver.ExportFileName(due, false), fDir.U("T05032024.CDF"));
  WriteAll(fDir.Join("T05032024.CDF"), "");
  EXPECT_EQ(fDriver.ExportFileName(due, false), fDir.U("T05032024_001.CDF"));
  ::mkdir(fDir.Join("T05032024_001.CDF").c_str(), 0700);  // a folder takes the name too
  EXPECT_EQ(fDriver.ExportFileName(due, false), fDir.U("T05032024_002.CDF"));
  EXPECT_EQ(fDriver.ExportFileName(due, true), fDir.U("Z05032024.CDF"));
  Settings({});
  EXPECT_EQ(fDriver.ExportFileName(due, false), fDir.U("T05032024."));
}

// The extension is the one the person means: blanks around it (typed after
// it, a padded column) and one leading dot are no part of the file names.
TEST_F(Driver, ExtensionsAreTakenAsMeant) {
  const TDateTime due = EncodeDate(2024, 3, 5);
  for (const char16_t* ext : {u"CDF ", u" CDF", u".CDF", u"\tCDF\r\n", u" .CDF "}) {
    SCOPED_TRACE(U8(ext));
    Settings({Str(u"ExportFileExt", ext), Str(u"ImportFileExt", ext)});
    fDriver.SetExtraProperty(u"ExportPath", fDir.U());
    EXPECT_EQ(fDriver.ExportFileName(due, false), fDir.U("T05032024.CDF"));
    EXPECT_EQ(fDriver.ImportFileExt(), u"CDF");
  }
}

TEST_F(Driver, PaymentKinds) {
  TZtHBDPaymentOrder order;
  order.BankAccount()->SetBankCountryCode(u"SK");
  struct Case {
    TZtPaymentOrderType Type;
    const char16_t* Country;
    bool Local, Sepa;
  } cases[] = {
      {potAutomatic, u"sk", true, false}, {potAutomatic, u"CZ", false, true}, {potAutomatic, u"US", false, false},
      {potAutomatic, u"", false, false},  {potLocal, u"US", true, false},     {potForeign, u"SK", false, true},
      {potAutomatic, u"E", false, true},  // a part of "EE" is found as well
  };
  for (const auto& c : cases) {
    TZtHBDPaymentOrderRow* row = order.AddRow();
    row->SetPaymentType(c.Type);
    row->TargetBankAccount()->SetBankCountryCode(c.Country);
    EXPECT_EQ(fDriver.IsLocalPayment(row), c.Local) << U8(c.Country);
    EXPECT_EQ(fDriver.IsSEPACountryPayment(row), c.Sepa) << U8(c.Country);
  }
}

TEST_F(Driver, AfterExportCommandGetsTheFileAsOneArgument) {
  Settings({Str(u"ExportFileExt", u"CDF"), Str(u"RunAfterExport", u"/usr/bin/touch \"%1.done\"")});
  const std::string folder = fDir.MakeDir("a b;c");
  fDriver.SetExtraProperty(u"RunVisual", u"N");
  fDriver.SetExtraProperty(u"ExportPath", U16(folder));
  IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
  const std::string order = SampleOrder();
  doc->LoadFromBytes(TBytes(order.begin(), order.end()), true);
  ASSERT_TRUE(fDriver.SendPaymentOrder(doc));
  EXPECT_TRUE(Exists(folder + "/T05032024.CDF.done"));
  EXPECT_TRUE(Exists(folder + "/Z05032024.CDF.done"));
}

TEST_F(Driver, SigningSwitchedOnRefusesTheFile) {
  Settings({Str(u"ExportFileExt", u"CDF"), Bool(u"SupportExportSignature", true)});
  fDriver.SetExtraProperty(u"RunVisual", u"N");
  fDriver.SetExtraProperty(u"ExportPath", fDir.U());
  IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
  const std::string order = SampleOrder();
  doc->LoadFromBytes(TBytes(order.begin(), order.end()), true);
  EXPECT_FALSE(fDriver.SendPaymentOrder(doc));
  EXPECT_EQ(Message(), u"Chyba pri podpisovaní platobného príkazu. \r\nChyba pri podpisovaní platobného príkazu. ");
  EXPECT_EQ(State(), u"N");
  EXPECT_FALSE(Exists(fDir.Join("T05032024.CDF")));
}

// ---------------------------------------------------------------------------
// Interactive road

TEST_F(Driver, InteractivePickerChoosesTheStatement) {
  Responder r;
  Settings({Str(u"ImportFileExt", u"csv")});
  WriteAll(fDir.Join("b.CSV"), kLine);
  WriteAll(fDir.Join("a.csv"), "broken");
  WriteAll(fDir.Join("c.txt"), "other");
  fDriver.SetExtraProperty(u"RunVisual", u"A");
  fDriver.SetExtraProperty(u"ImportPath", fDir.U());
  std::vector<String> listed;
  r.OnForm = [&](TObject* form) {
    auto* dialog = dynamic_cast<TZtFileSelectionDialog*>(form);
    if (dialog == nullptr) return mrCancel;
    EXPECT_EQ(dialog->Caption(), u"Vyberte súbor výpisu.");
    EXPECT_EQ(dialog->FileMask(), u"*.csv");
    TZtMemoryDataset* rows = dialog->dtMain;
    for (rows->First(); !rows->Eof(); rows->Next()) {
      listed.push_back(rows->FieldByName(u"FileName")->AsString());
      const String description = rows->FieldByName(u"Description")->AsString();
      EXPECT_TRUE(description.starts_with(u"Z dňa: ")) << U8(description);
      EXPECT_EQ(description.size(), std::u16string(u"Z dňa: dd.mm.yyyy").size());
    }
    rows->Locate(u"FileName", rtl::Variant(String(u"b.CSV")), {});
    return mrOk;
  };
  TBytes bytes;
  EXPECT_TRUE(fDriver.ReceiveBankStatementBytes(bytes));
  EXPECT_EQ(listed, (std::vector<String>{u"a.csv", u"b.CSV"}));
  EXPECT_EQ(fDriver.Settings()->ParamAsString(u"StatementFileName", u""), fDir.U("b.CSV"));
  EXPECT_TRUE(r.Boxes.empty());
}

TEST_F(Driver, InteractiveCancelAndFailures) {
  Responder r;
  Settings({Str(u"ImportFileExt", u"csv")});
  fDriver.SetExtraProperty(u"RunVisual", u"A");
  fDriver.SetExtraProperty(u"ImportPath", fDir.U());
  TBytes bytes;
  // A cancelled picker ends silently.
  EXPECT_FALSE(fDriver.ReceiveBankStatementBytes(bytes));
  EXPECT_TRUE(r.Boxes.empty());
  EXPECT_EQ(r.Forms, std::vector<String>{u"TZtFileSelectionDialog"});
  EXPECT_EQ(Message(), u"");
  // A missing folder is an error box with the driver's name.
  fDriver.SetExtraProperty(u"ImportPath", fDir.U("gone"));
  EXPECT_FALSE(fDriver.ReceiveBankStatementBytes(bytes));
  ASSERT_EQ(r.Boxes.size(), 1u);
  EXPECT_EQ(r.Boxes[0].Caption, u"VUB");
  EXPECT_EQ(r.Boxes[0].Text, u"Adresár " + fDir.U("gone/") + u" neexistuje, v operácii nie je možné pokračovať.");
  EXPECT_EQ(r.Boxes[0].Type, mdError);
  EXPECT_EQ(State(), u"<none>");
  // A statement that cannot be parsed: the box carries no driver prefix.
  WriteAll(fDir.Join("x.csv"), "short,19-19/0200");
  fDriver.SetExtraProperty(u"ImportPath", fDir.U());
  // OK on the first row.
  r.OnForm = [](TObject*) { return mrOk; };
  EXPECT_FALSE(fDriver.ReceiveBankStatementBytes(bytes));
  ASSERT_EQ(r.Boxes.size(), 2u);
  EXPECT_EQ(r.Boxes[1].Text, String(u"Pri spracovaní obsahu výpisu došlo k chybe:\r\n") +
                                 u"Chyba prístupu k položke. Položka č.2 na riadku 0 neexistuje.");
}

// An export file is never replaced: a name that is taken is not asked
// about, whatever the answer would be; the file stays as it was and the
// export fails, naming it.
TEST_F(Driver, AnExportFileThatExistsIsNeverReplaced) {
  Responder r;
  Settings({});
  fDriver.SetExtraProperty(u"RunVisual", u"A");
  const std::string file = fDir.Join("T.CDF");
  WriteAll(file, "old");
  r.BoxAnswer = mrYes;
  fDriver.SetExportFileCount(0);
  fDriver.SavePaymentOrderFile(U16(file), u"new\r\n");
  EXPECT_EQ(ReadAll(file), "old");
  EXPECT_EQ(fDriver.ExportFileCount(), 0);
  ASSERT_EQ(r.Boxes.size(), 1u);
  EXPECT_EQ(r.Boxes[0].Caption, u"VUB");
  EXPECT_EQ(r.Boxes[0].Text,
            Format(SZtHBDExportFailed, {Format(SZtHBDBadExportFileName, {U16(file)}) + u"\r\n" + SZtHBDNothingWritten}));
  EXPECT_EQ(r.Boxes[0].Type, mdInformation);
  // Nothing else was left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fDir.Path()), {}), 1);
}

// An interactive run whose windows cannot be shown: each refusal reaches
// the host as its text in "ErrorMessage_NV"; a refused report lets the flow
// go on as a non-interactive run would, a refused question or picker ends
// it as failed.
TEST_F(Driver, RefusedWindowsOfAnInteractiveRunReachTheHostAsMessages) {
  const auto refusal = [](const String& name) { return Format(SZtCannotShowWindow, {name}); };
  ZtSetMessageBoxHook([&](const TZtMessageBoxRequest& r) -> Integer {
    throw ECannotShowWindow(refusal(r.Caption + u": " + r.Text));
  });
  ZtSetShowModalHook([&](TObject* form, TObject*) -> Integer { throw ECannotShowWindow(refusal(form->ClassName())); });
  struct TUnhook {
    ~TUnhook() {
      ZtSetMessageBoxHook(nullptr);
      ZtSetShowModalHook(nullptr);
    }
  } unhook;
  fDriver.SetExtraProperty(u"RunVisual", u"A");
  IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
  const std::string order = SampleOrder();
  doc->LoadFromBytes(TBytes(order.begin(), order.end()), true);

  // Both files are written; the two refused notices are the host's messages.
  Settings({Str(u"ExportFileExt", u"CDF")});
  fDriver.SetExtraProperty(u"ExportPath", U16(fDir.MakeDir("out")));
  EXPECT_TRUE(fDriver.SendPaymentOrder(doc));
  // Each message first, then the refusal of its box, each on its own line.
  const String written = u"Bol vytvorený súbor s platobnými príkazmi:\r\n";
  EXPECT_EQ(Message(), written + fDir.U("out/T05032024.CDF") + u"\r\n" + refusal(u"VUB") + u"\r\n" + written +
                           fDir.U("out/Z05032024.CDF") + u"\r\n" + refusal(u"VUB"));
  EXPECT_EQ(State(), u"<none>");

  // A failure the box cannot show: the file that exists stays as it was.
  Settings({});
  const std::string file = fDir.Join("T.CDF");
  WriteAll(file, "old");
  fDriver.SetExportFileCount(0);
  fDriver.SavePaymentOrderFile(U16(file), u"new");
  EXPECT_EQ(ReadAll(file), "old");
  EXPECT_EQ(fDriver.ExportFileCount(), 0);
  EXPECT_EQ(Message(),
            Format(SZtHBDExportFailed, {Format(SZtHBDBadExportFileName, {U16(file)}) + u"\r\n" + SZtHBDNothingWritten}) +
                u"\r\n" + refusal(u"VUB"));
  EXPECT_EQ(State(), u"N");

  // Imports: a refused error box, and a refused picker.
  TBytes bytes;
  Settings({});
  fDriver.SetExtraProperty(u"ImportPath", fDir.U("gone"));
  EXPECT_FALSE(fDriver.ReceiveBankStatementBytes(bytes));
  EXPECT_EQ(Message(), Format(SZtHBDFolderMissing, {fDir.U("gone/")}) + u"\r\n" + refusal(u"VUB"));
  EXPECT_EQ(State(), u"N");
  Settings({});
  fDriver.SetExtraProperty(u"ImportPath", fDir.U());
  EXPECT_FALSE(fDriver.ReceiveBankStatementBytes(bytes));
  EXPECT_EQ(Message(), refusal(u"TZtFileSelectionDialog"));
  EXPECT_EQ(State(), u"N");
}

TEST_F(Driver, EditPropertiesKeepsOrReplacesTheSettings) {
  Responder r;
  Settings({Str(u"ExportPath", u"/old"), Str(u"Unrelated", u"x"), Int(u"CommandTimeLimit", 30),
            Bool(u"ZtHBDStatementZipped", true), Str(u"SEPACheckEncoding", u""), Bool(u"SupportEncoding", true),
            Int(u"ImportEncoding", 1), Str(u"ErrorMessage_NV", u"last run"), Str(u"Result_State", u"N"),
            Str(u"StatementFileName", u"/in/s.csv"), Str(u"ZippedFileName", u"/in/s.zip")});
  // Cancel: the settings stay, apart from the two keys loading creates.
  EXPECT_TRUE(fDriver.EditProperties());
  EXPECT_EQ(r.Forms, std::vector<String>{u"TZtVUBPropertiesDialog"});
  EXPECT_EQ(fDriver.Settings()->ParamAsString(u"Unrelated", u""), u"x");
  EXPECT_TRUE(fDriver.Settings()->ParamExist(u"StatementFileAfterProcess"));
  EXPECT_TRUE(fDriver.Settings()->ParamExist(u"StatementFileMoveToDirectory"));
  // OK: the dialog's values, and the settings it has no control for as
  // they were: OK with nothing else changed changes nothing the driver
  // does. The records of the last run go.
  r.OnForm = [](TObject* form) {
    auto* dialog = dynamic_cast<TZtVUBPropertiesDialog*>(form);
    EXPECT_EQ(dialog->edExportPath->Text(), u"/old");
    EXPECT_EQ(dialog->edImportFileExt->Text(), u"CDF");
    dialog->edExportFileExt->SetText(u"TXT");
    return mrOk;
  };
  EXPECT_TRUE(fDriver.EditProperties());
  TZtParameters* s = fDriver.Settings();
  EXPECT_EQ(s->ParamAsString(u"Unrelated", u""), u"x");
  EXPECT_EQ(s->ParamAsString(u"ExportFileExt", u""), u"TXT");
  EXPECT_EQ(s->ParamAsString(u"ExportPath", u""), u"/old");
  EXPECT_TRUE(s->ParamAsBoolean(u"TrimZeros", false));
  EXPECT_TRUE(s->ParamAsBoolean(u"SupportDefaultImportFileName", false));
  EXPECT_TRUE(s->ParamAsBoolean(u"SupportEncoding", false));
  EXPECT_EQ(s->ParamAsInteger(u"ImportEncoding", -1), 1);
  EXPECT_EQ(s->ParamAsInteger(u"CommandTimeLimit", -1), 30);
  EXPECT_TRUE(s->ParamAsBoolean(u"ZtHBDStatementZipped", false));
  EXPECT_TRUE(s->ParamExist(u"SEPACheckEncoding"));
  for (const char16_t* record :
       {u"ErrorMessage_NV", u"Result_State", u"StatementFileName", u"ZippedFileName", u"SupportNonVisualExecution"})
    EXPECT_FALSE(s->ParamExist(record)) << rtl::StringToUtf8(record);
}

// The one-pass decoding of statement files gives what the code-page
// conversion gives, for every byte of every import encoding.
TEST_F(Driver, StatementDecodingMatchesTheConversion) {
  TBytes all;
  for (int b = 0; b < 256; ++b) all.push_back(Byte(b));
  const std::string utf8 = "Nájom, \xC4\x8D\xC5\xA5 \xE2\x82\xAC";
  for (Integer encoding = 0; encoding <= 5; ++encoding) {
    Settings({Bool(u"SupportEncoding", true), Int(u"ImportEncoding", encoding)});
    const TBytes input = encoding == 1 ? TBytes(utf8.begin(), utf8.end()) : all;
    const TBytes expected = CFxHBDEncoding::BankStatementConvertCharSet(input, fDriver.Settings(), hbdWINDOWS_1250);
    const String text = fDriver.DecodeStatementBytes(input);
    EXPECT_EQ(Utf16Bytes(text), std::string(expected.begin(), expected.end())) << encoding;
  }
  Settings({});
  const TBytes expected = CFxHBDEncoding::BankStatementConvertCharSet(all, fDriver.Settings(), hbdWINDOWS_1250);
  EXPECT_EQ(Utf16Bytes(fDriver.DecodeStatementBytes(all)), std::string(expected.begin(), expected.end()));
}

// Damaged inputs, made by flipping, cutting and repeating bytes of good
// ones: the export and the statement road either succeed or fail with an
// exception; nothing crashes, and a parsed statement written directly equals
// the facade's document.
TEST_F(Driver, MutatedInputsFailCleanly) {
  std::mt19937 random(20240305);
  const std::string order = SampleOrder();
  const std::string statement = kLine + "\r\n" + "02.03.24,19-19/0200,\"a,\"\"b\",5-987,0900,\"0,5\",EUR,42,,77,,\"x\"\r\n";
  const auto mutate = [&](std::string s) {
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits && !s.empty(); ++e) {
      const size_t at = random() % s.size();
      switch (random() % 4) {
        case 0: s[at] = char(random() % 256); break;
        case 1: s.erase(at, 1 + random() % 8); break;
        case 2: s.insert(at, s.substr(at, 1 + random() % 16)); break;
        case 3: s.resize(at); break;
      }
    }
    return s;
  };
  Settings({Str(u"ExportFileExt", u"CDF")});
  fDriver.SetExtraProperty(u"RunVisual", u"N");
  fDriver.SetExtraProperty(u"ExportPath", fDir.U());
  for (int i = 0; i < 300; ++i) {
    const std::string bad = mutate(order);
    try {
      IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
      doc->LoadFromBytes(TBytes(bad.begin(), bad.end()), true);
      (void)fDriver.SendPaymentOrder(doc);
    } catch (const std::exception&) {
    }
  }
  for (int i = 0; i < 1000; ++i) {
    const std::string bad = mutate(statement);
    TZtHBDBankStatement parsed;
    try {
      fDriver.ParseBankStatement(U16(bad), &parsed);
    } catch (const std::exception&) {
      continue;
    }
    TBytes direct;
    parsed.SaveToUtf16Bytes(ZtHBDStatementRootName, direct);
    IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
    doc->CreateEmpty(ZtHBDStatementRootName, u"");
    parsed.SaveToXML(doc);
    TBytes viaFacade;
    doc->SaveToBytes(viaFacade, 1200);
    ASSERT_EQ(direct, viaFacade) << bad;
  }
}

// Statement files are read and parsed piece by piece (256 KiB of bytes at
// a time): whatever the file, the result is what parsing its whole decoded
// text gives - the same document, or the same failure with the same line -
// also where a piece ends inside a line, between CR and LF, inside a line
// longer than a piece, or among blank lines at the end.
TEST_F(Driver, StatementFilesReadInPiecesParseAsTheWholeText) {
  constexpr size_t kPiece = size_t(1) << 18;
  const std::string line = "01.03.24,19-1234567899/0200,\"Platba \xE8\x3B \"\"x\"\"\",123456789,1100,\"-125,50\",EUR,"
                           "0001234,0308,,05.03.24,Dod\xE1vate\xBE";  // code page 1250 bytes
  // Lines up to `size` bytes, then `tail`; the last line break before the
  // tail lands at `breakAt` when that is set.
  const auto fill = [&](size_t size, const std::string& breakText) {
    std::string text;
    while (text.size() + line.size() + breakText.size() <= size) text += line + breakText;
    return text;
  };
  const auto padTo = [&](std::string text, size_t at) {
    // One last line padded so that the text reaches `at` bytes.
    if (text.size() + line.size() + 2 > at) return text;
    const size_t pad = at - text.size() - line.size();
    std::string last = line;
    last.insert(last.find(",\"Platba") + 8, std::string(pad, 'p'));
    return text + last;
  };
  struct Case {
    const char* What;
    std::string Content;
  };
  const std::string many = fill(3 * kPiece, "\r\n");
  const std::vector<Case> cases = {
      {"CR LF lines over three pieces", many},
      {"LF lines", fill(2 * kPiece + 100, "\n")},
      {"CR lines", fill(2 * kPiece + 100, "\r")},
      {"CR at the end of a piece, LF after it", padTo(fill(kPiece - 300, "\r\n"), kPiece - 1) + "\r\n" + line},
      {"CR alone at the end of a piece", padTo(fill(kPiece - 300, "\r"), kPiece - 1) + "\r" + line + "\r"},
      {"a line longer than two pieces", line + "\r\n" + padTo("", 2 * kPiece + 77) + "\r\n" + line},
      {"blank lines at the end over a piece", fill(kPiece - 10, "\r\n") + std::string(40, ' ') + "\r\n\t\r\n  "},
      {"a blank line in the last piece", many + "  \r\n" + line + "\r\n"},
      {"a short line in the second piece", fill(kPiece + 500, "\r\n") + "01.03.24,1\r\n" + line},
      {"a bad date far in", many + "32.13.24" + line.substr(8)},
  };
  fDriver.SetExtraProperty(u"RunVisual", u"N");
  fDriver.SetExtraProperty(u"ImportFile", fDir.U("s.csv"));
  for (const Integer encoding : {0, 3}) {  // code pages 1250 and 852
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.What) + ", encoding " + std::to_string(encoding));
      Settings({Bool(u"SupportEncoding", true), Int(u"ImportEncoding", encoding)});
      WriteAll(fDir.Join("s.csv"), c.Content);
      TZtHBDBankStatement whole;
      String failure;
      try {
        fDriver.ParseBankStatement(fDriver.DecodeStatementBytes(TBytes(c.Content.begin(), c.Content.end())), &whole);
      } catch (const rtl::Exception& e) {
        failure = u"VUB: Pri spracovaní obsahu výpisu došlo k chybe:\r\n" + e.Message();
      }
      TBytes read;
      const bool ok = fDriver.ReceiveBankStatementBytes(read);
      ASSERT_EQ(ok, failure.empty()) << U8(Message());
      if (ok) {
        TBytes expected;
        whole.SaveToUtf16Bytes(ZtHBDStatementRootName, expected);
        EXPECT_EQ(read, expected);
        EXPECT_GT(whole.RowCount(), 0);
      } else {
        EXPECT_EQ(Message(), failure);
      }
    }
  }
}

// A statement in UTF-8 read with a one-byte code page is warned about
// before its failure is reported, even where the parse stopped before the
// bytes that tell.
TEST_F(Driver, Utf8WarningComesBeforeTheFailure) {
  const std::string text = "bad line\r\n" + std::string(300000, 'a') + "\r\nZáhorská Bystrica\r\n";
  WriteAll(fDir.Join("s.csv"), text);
  Settings({});
  fDriver.SetExtraProperty(u"RunVisual", u"N");
  fDriver.SetExtraProperty(u"ImportFile", fDir.U("s.csv"));
  TBytes read;
  EXPECT_FALSE(fDriver.ReceiveBankStatementBytes(read));
  const String message = Message();
  const size_t warning = message.find(u"UTF-8"), failure = message.find(u"Pri spracovaní obsahu výpisu");
  EXPECT_NE(warning, String::npos) << U8(message);
  EXPECT_NE(failure, String::npos) << U8(message);
  EXPECT_LT(warning, failure) << U8(message);
}

// Amounts of the plain form are read as the platform reads them, and a
// credit is what the comparison at two places says, for any number of
// digits and decimals.
TEST_F(Driver, PlainAmountsReadAsThePlatformReadsThem) {
  TFormatSettings comma = FormatSettings;
  comma.DecimalSeparator = u',';
  std::mt19937_64 random(38);
  std::vector<std::string> texts = {"0",     "-0",      "-0,00",  "0,04",  "0,05",   "0,15", "-0,05",
                                    "007,50", "1,1",    "99,99", "9999999999999,99", "-1234567890123",
                                    "0001234567890123,45", "1,01"};
  // Up to thirteen digits before the comma: beyond them the hundredths
  // are no longer exact, and the line fails (the platform would round
  // 9007199254740993 to 9007199254740992).
  for (const char* large : {"123456789012345", "1234567890123456", "12345678901234,5", "9007199254740993",
                            "-10000000000000"}) {
    try {
      Parse(std::string("01.03.24,19-19/0200,a,1,0200,\"") + large + "\",EUR,1,2,3,,x");
      ADD_FAILURE() << large;
    } catch (const EConvertError& e) {
      EXPECT_NE(e.Message().find(u"je v absolútnej hodnote väčšia ako 9999999999999,99."), String::npos)
          << U8(e.Message());
    }
  }
  for (int i = 0; i < 3000; ++i) {
    std::string t = random() % 2 ? "-" : "";
    const int digits = 1 + int(random() % 13);
    for (int d = 0; d < digits; ++d) t += char('0' + random() % 10);
    const int decimals = int(random() % 3);
    if (decimals > 0) {
      t += ',';
      for (int d = 0; d < decimals; ++d) t += char('0' + random() % 10);
    }
    texts.push_back(t);
  }
  std::string content;
  for (const std::string& t : texts) content += "01.03.24,19-19/0200,a,1,0200,\"" + t + "\",EUR,1,2,3,,x\r\n";
  const auto s = Parse(content);
  ASSERT_EQ(size_t(s->RowCount()), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    double expected = 0;
    ASSERT_TRUE(TryStrToFloat(U16(texts[i]), expected, comma)) << texts[i];
    const TZtHBDBankStatementRow* r = s->GetRows(Integer(i));
    EXPECT_EQ(r->Amount(), std::fabs(expected)) << texts[i];
    EXPECT_EQ(r->Credit(), CFxFloat::Compare(expected, 0, 2) > 0) << texts[i];
  }
}

// The picker's list: plain files of the folder that match one of the masks,
// by name ignoring case; the default file is preselected.
// Listing and picking are the dialog's own (its tests); here only: without
// a window to show it in, nothing is picked.
TEST_F(Driver, FilePickerNeedsAWindow) {
  WriteAll(fDir.Join("c.csv"), "x");
  EXPECT_THROW(ZtSelectFileInDirectory(nullptr, u"Pick", fDir.U(), u"*.csv", nullptr, u"", nullptr),
               EZtCannotShowWindow);
}

// A statement whose document would be larger than the host can take is
// reported like one that cannot be parsed, and the last one stays.
TEST_F(Driver, AStatementTooLargeForTheHostIsReportedAndTheLastOneStays) {
  Settings({});
  fDriver.SetExtraProperty(u"RunVisual", u"N");
  WriteAll(fDir.Join("s.csv"), kLine + "\r\n");
  fDriver.SetExtraProperty(u"ImportFile", fDir.U("s.csv"));
  Int64 size = 0;
  ASSERT_TRUE(fDriver.PrepareReceivedStatement(size, 0x7FFFFFFF)) << U8(Message());
  std::vector<Byte> first(static_cast<size_t>(size));
  ASSERT_EQ(fDriver.CopyReceivedData(first.data(), size), size);

  WriteAll(fDir.Join("s.csv"), kLine + "\r\n" + kLine + "\r\n");
  TBytes two;
  ASSERT_TRUE(fDriver.ReceiveBankStatementBytes(two));
  Int64 again = 0;
  EXPECT_FALSE(fDriver.PrepareReceivedStatement(again, size));
  EXPECT_EQ(Message(), u"VUB: Pri spracovaní obsahu výpisu došlo k chybe:\r\n" +
                           Format(SZtHBDStatementTooLarge, {Int64(two.size()), size}));
  EXPECT_EQ(State(), u"N");
  std::vector<Byte> kept(static_cast<size_t>(size));
  ASSERT_EQ(fDriver.CopyReceivedData(kept.data(), size), size);
  EXPECT_EQ(kept, first);

  // So is the document of an empty statement file.
  WriteAll(fDir.Join("s.csv"), "");
  TBytes empty;
  ASSERT_TRUE(fDriver.ReceiveBankStatementBytes(empty));
  const Int64 emptySize = Int64(empty.size());
  EXPECT_FALSE(fDriver.PrepareReceivedStatement(again, emptySize - 1));
  EXPECT_TRUE(Message().ends_with(Format(SZtHBDStatementTooLarge, {emptySize, emptySize - 1}))) << U8(Message());
  ASSERT_EQ(fDriver.CopyReceivedData(kept.data(), size), size);
  EXPECT_EQ(kept, first);
  ASSERT_TRUE(fDriver.PrepareReceivedStatement(again, emptySize));
  EXPECT_EQ(again, emptySize);
}
