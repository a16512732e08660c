#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uMixFunc.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uXML.h"
#include "base/lib/hbd/uHBDObj.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"
#include "HBDTestSupport.h"

namespace {

using namespace zt;

IPtr<IZtXMLDOMDocument> Load(const char* xml) {
  IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
  const std::string s(xml);
  doc->LoadFromBytes(TBytes(s.begin(), s.end()), true);
  return doc;
}

// ---------------------------------------------------------------------------
// Payment order

const char kOrder[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<PaymentOrder>
  <CompanyName>Stavby Žilina s.r.o.</CompanyName>
  <DueDate>20240305</DueDate>
  <DocDate>20240301</DocDate>
  <SentDate></SentDate>
  <OrdNumber>17</OrdNumber>
  <LocalCurrencyCode>EUR</LocalCurrencyCode>
  <LocalCountryCode>SK</LocalCountryCode>
  <BankAccount>
    <Name>Banka</Name>
    <BankAccount>000000-1234567890/0200</BankAccount>
    <IBANCode>SK3102000000001234567890</IBANCode>
  </BankAccount>
  <CompanyAddress><Street>Hlavná 1</Street><City>Žilina</City><PostCode>01001</PostCode></CompanyAddress>
  <UserFields><Project>P-7</Project><!-- note --><Owner>JK</Owner></UserFields>
  <Rows>
    <Row>
      <Position>1</Position><Amount>1234.5</Amount><CountryCode>SK</CountryCode>
      <TargetBankAccount>19-2000145399/0200</TargetBankAccount>
      <TargetCompany><Name>Ján Novák</Name><City>Nitra</City></TargetCompany>
      <SEPAPayment>a</SEPAPayment><PaymentType>1</PaymentType><ForeignIssue>2</ForeignIssue>
      <UserFields><Cost>C1</Cost></UserFields>
    </Row>
    <!-- between rows -->
    <Row>
      <Position>2</Position><Amount></Amount><CountryCode>DE</CountryCode>
      <TargetBankAccount>DE89 3704 0044 0532 0130 00</TargetBankAccount>
      <TargetBankCountryCode>AT</TargetBankCountryCode>
      <ForeignIssue>7</ForeignIssue><Urgent>1</Urgent><DueDate>20240307</DueDate>
    </Row>
    <Other><Position>3</Position><Amount>0.25</Amount></Other>
  </Rows>
</PaymentOrder>)";

TEST(HBDPaymentOrder, ReadsHeaderAccountsAddressAndUserFields) {
  IPtr<IZtXMLDOMDocument> doc = Load(kOrder);
  TZtHBDPaymentOrder order;
  order.LoadFromXML(doc);
  EXPECT_EQ(order.XML().get(), doc.get());
  EXPECT_EQ(order.CompanyName(), u"Stavby Žilina s.r.o.");
  EXPECT_EQ(order.DueDate(), EncodeDate(2024, 3, 5));
  EXPECT_EQ(order.DocDate(), EncodeDate(2024, 3, 1));
  EXPECT_EQ(order.SentDate(), 0);  // empty: the null date
  EXPECT_EQ(order.OrdNumber(), 17);
  EXPECT_EQ(order.LocalCurrencyCode(), u"EUR");
  EXPECT_EQ(order.LocalCurrencyBankCode(), u"");
  EXPECT_EQ(order.BankAccount()->BankAccount(), u"000000-1234567890/0200");
  EXPECT_EQ(order.BankAccount()->IBANCode(), u"SK3102000000001234567890");
  EXPECT_EQ(order.BankAccount()->BankCountryCode(), u"SK");  // from LocalCountryCode
  EXPECT_EQ(order.CompanyAddress()->City(), u"Žilina");
  EXPECT_EQ(order.CompanyAddress()->PostCode(), u"01001");
  ASSERT_EQ(order.UserFields()->Count(), 2);  // the comment adds nothing
  EXPECT_EQ(order.UserFields()->ParamAsString(u"Project", u"?"), u"P-7");
  EXPECT_EQ(order.UserFields()->ParamAsString(u"Owner", u"?"), u"JK");
}

TEST(HBDPaymentOrder, EveryElementBelowRowsIsARowInDocumentOrder) {
  TZtHBDPaymentOrder order;
  order.LoadFromXML(Load(kOrder));
  ASSERT_EQ(order.RowCount(), 3);
  EXPECT_DOUBLE_EQ(order.TotalAmount(), 1234.75);

  const TZtHBDPaymentOrderRow* r1 = order.GetRows(0);
  EXPECT_EQ(r1->Owner(), &order);
  EXPECT_EQ(r1->Position(), 1);
  EXPECT_EQ(r1->TargetBankAccount()->BankCountryCode(), u"SK");  // the row's CountryCode
  EXPECT_EQ(r1->TargetBankAccount()->IBANCode(),
            ZtAccountToIBAN(u"19-2000145399/0200", u"SK"));  // domestic: converted
  EXPECT_EQ(r1->TargetCompanyName(), u"Ján Novák");
  EXPECT_EQ(r1->TargetCompanyAddress()->City(), u"Nitra");
  EXPECT_TRUE(r1->IsSEPAPayment());
  EXPECT_EQ(r1->PaymentType(), potLocal);
  EXPECT_EQ(r1->ForeignIssue(), hfiSHA);
  EXPECT_EQ(r1->Urgent(), hptSTD);
  EXPECT_EQ(r1->UserFields()->ParamAsString(u"Cost", u"?"), u"C1");

  const TZtHBDPaymentOrderRow* r2 = order.GetRows(1);
  EXPECT_EQ(r2->Position(), 2);
  EXPECT_EQ(r2->Amount(), 0);  // empty
  EXPECT_EQ(r2->TargetBankAccount()->BankCountryCode(), u"AT");
  // An account that passes the IBAN test is taken as it stands.
  EXPECT_EQ(r2->TargetBankAccount()->IBANCode(), u"DE89 3704 0044 0532 0130 00");
  // An ordinal beyond the enumeration never passes for a valid one.
  EXPECT_GT(Byte(r2->ForeignIssue()), Byte(hfiSHA));
  EXPECT_EQ(r2->Urgent(), hptURG);
  EXPECT_EQ(r2->DueDate(), EncodeDate(2024, 3, 7));
  EXPECT_EQ(r2->UserFields()->Count(), 0);

  EXPECT_EQ(order.GetRows(2)->Position(), 3);
  EXPECT_DOUBLE_EQ(order.GetRows(2)->Amount(), 0.25);
}

// An amount or a date that is there but cannot be read refuses the order;
// it never becomes 0 or the null date.
TEST(HBDPaymentOrder, UnreadableAmountsAndDatesRaise) {
  const char* const orders[] = {
      "<O><DueDate>2024-03-05</DueDate></O>",
      "<O><DocDate>20241301</DocDate></O>",
      "<O><SentDate>x</SentDate></O>",
      "<O><Rows><R><Amount>oops</Amount></R></Rows></O>",
      "<O><Rows><R><Amount>1e400</Amount></R></Rows></O>",
      "<O><Rows><R><Amount>-inf</Amount></R></Rows></O>",
      "<O><Rows><R><Amount>1</Amount><DueDate>2024035</DueDate></R></Rows></O>",
  };
  for (const char* xml : orders) {
    TZtHBDPaymentOrder order;
    EXPECT_THROW(order.LoadFromXML(Load(xml)), EConvertError) << xml;
  }
  TZtHBDPaymentOrder order;
  order.LoadFromXML(Load("<O><DueDate> </DueDate><Rows><R><Amount>1,5</Amount></R><R><Amount>-2.25</Amount>"
                         "</R></Rows></O>"));
  EXPECT_EQ(order.DueDate(), 0);
  EXPECT_DOUBLE_EQ(order.GetRows(0)->Amount(), 1.5);
  EXPECT_DOUBLE_EQ(order.GetRows(1)->Amount(), -2.25);
}

TEST(HBDPaymentOrder, OrdersWithoutRowsAndTheCallersCursor) {
  struct Case {
    const char* Xml;
    Integer Rows;
  };
  const Case cases[] = {
      {"<O><CompanyName>X</CompanyName><DueDate>20240305</DueDate></O>", 0},  // no "Rows"
      {"<O><Rows/></O>", 0},
      {"<O><Rows><!-- only a comment --></Rows></O>", 0},
      {"<O><rows><row/></rows></O>", 1},  // names without regard to case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Xml);
    IPtr<IZtXMLDOMDocument> doc = Load(c.Xml);
    TZtHBDPaymentOrder order;
    order.LoadFromXML(doc);
    EXPECT_EQ(order.RowCount(), c.Rows);
    EXPECT_EQ(doc->GetElementName(), u"O");  // the cursor did not move
  }
}

TEST(HBDPaymentOrder, RowNeedsItsOwnerAndIndexesAreChecked) {
  EXPECT_ANY_THROW(TZtHBDPaymentOrderRow row(nullptr));
  TZtHBDPaymentOrder order;
  EXPECT_ANY_THROW(order.GetRows(0));
  TZtHBDPaymentOrderRow* row = order.AddRow();
  EXPECT_EQ(order.GetRows(0), row);
  EXPECT_ANY_THROW(order.GetRows(-1));
}

// Rows are made in blocks: across many of them each keeps its place and
// its values (long texts, user fields) until the order goes, which frees
// them all (the sanitizer build checks that nothing is left).
TEST(HBDPaymentOrder, RowsKeepTheirPlaceAndValuesAcrossBlocks) {
  TZtHBDPaymentOrder order;
  std::vector<TZtHBDPaymentOrderRow*> added;
  for (int i = 0; i < 300; ++i) {
    TZtHBDPaymentOrderRow* row = order.AddRow();
    EXPECT_EQ(row->Owner(), &order);
    row->SetAmount(i);
    row->SetDescription(String(size_t(i % 40), u'd') + rtl::Utf8ToString(std::to_string(i)));
    row->TargetBankAccount()->SetIBANCode(u"SK3112000000198742637541");
    if (i % 7 == 0) row->UserFields();
    added.push_back(row);
  }
  ASSERT_EQ(order.RowCount(), 300);
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(order.GetRows(i), added[size_t(i)]);
    EXPECT_EQ(added[size_t(i)]->Amount(), i);
    EXPECT_EQ(added[size_t(i)]->Description(), String(size_t(i % 40), u'd') + rtl::Utf8ToString(std::to_string(i)));
    EXPECT_EQ(added[size_t(i)]->TargetBankAccount()->IBANCode(), u"SK3112000000198742637541");
  }
  EXPECT_EQ(order.TotalAmount(), 299 * 300 / 2);
}

// ---------------------------------------------------------------------------
// An order read without the document's tree

// Everything an order holds, as text, for comparing two readings.
std::string OrderDump(const TZtHBDPaymentOrder& o) {
  std::string s;
  const auto add = [&](StringView name, const String& value) { s += U8(String(name) + u"=" + value + u"\n"); };
  const auto number = [&](StringView name, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", value);
    add(name, Utf8ToString(buf));
  };
  const auto address = [&](StringView at, const TZtHBDAddress* a) {
    add(String(at) + u".Org", a->OrgIdentNumber());
    add(String(at) + u".PostCode", a->PostCode());
    add(String(at) + u".City", a->City());
    add(String(at) + u".Street", a->Street());
    add(String(at) + u".VAT", a->VATIdentNumber());
    add(String(at) + u".Country", a->Country());
  };
  const auto account = [&](StringView at, const TZtHBDBankAccount* a) {
    add(String(at) + u".Account", a->BankAccount());
    add(String(at) + u".CurrencyBankCode", a->CurrencyBankCode());
    add(String(at) + u".IBAN", a->IBANCode());
    add(String(at) + u".Spec", a->SpecSymbol());
    add(String(at) + u".Name", a->Name());
    add(String(at) + u".Swift", a->SwiftCode());
    add(String(at) + u".Currency", a->CurrencyCode());
    add(String(at) + u".Country", a->BankCountryCode());
  };
  const auto fields = [&](StringView at, const TZtParameters* p) {
    for (Integer i = 0; p && i < p->Count(); ++i)
      add(String(at) + u"." + p->GetParam(i)->Name(), p->GetParam(i)->AsString());
  };
  number(u"OrdNumber", o.OrdNumber());
  add(u"LocalCountryCode", o.LocalCountryCode());
  add(u"LocalCurrencyBankCode", o.LocalCurrencyBankCode());
  add(u"CompanyName", o.CompanyName());
  add(u"LocalCurrencyCode", o.LocalCurrencyCode());
  number(u"DocDate", o.DocDate());
  number(u"DueDate", o.DueDate());
  number(u"SentDate", o.SentDate());
  address(u"Company", o.CompanyAddress());
  account(u"Bank", o.BankAccount());
  fields(u"User", o.UserFields());
  for (Integer i = 0; i < o.RowCount(); ++i) {
    const TZtHBDPaymentOrderRow* r = o.GetRows(i);
    s += "row\n";
    number(u"Amount", r->Amount());
    number(u"Position", r->Position());
    add(u"Const", r->ConstSymbolCode());
    add(u"Description", r->Description());
    add(u"Var", r->VarSymbol());
    add(u"Country", r->CountryCode());
    add(u"Currency", r->CurrencyCode());
    add(u"Company", r->TargetCompanyName());
    add(u"Spec", r->SpecSymbol());
    number(u"ForeignIssue", r->ForeignIssue());
    number(u"Urgent", r->Urgent());
    add(u"Documents", r->PDocumentsDisplayNames());
    number(u"SEPA", r->IsSEPAPayment());
    number(u"PaymentType", r->PaymentType());
    number(u"DueDate", r->DueDate());
    address(u"TargetBank", r->TargetBankAddress());
    address(u"TargetCompany", r->TargetCompanyAddress());
    account(u"Target", r->TargetBankAccount());
    fields(u"User", r->UserFields());
  }
  for (const TZtHBDOrderFault& f : o.ReadFaults()) {
    s += "fault " + std::to_string(int(f.Kind)) + " row " + std::to_string(f.Row) + "\n";
    add(u"Element", f.Element);
    add(u"Text", f.Text);
    add(u"Second", f.Second);
  }
  return s;
}

// The order read from the loaded document, or the failure.
std::string ReadThroughTree(const std::string& xml) {
  try {
    IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
    doc->LoadFromBytes(TBytes(xml.begin(), xml.end()), true);
    TZtHBDPaymentOrder order;
    order.LoadFromXML(doc);
    return OrderDump(order);
  } catch (const Exception& e) {
    return "failure: " + U8(e.Message());
  }
}

// The order read without the tree (or through it, where only the tree
// reads alike), or the failure; `tree` tells which way it went.
std::string ReadWithoutTree(const std::string& xml, bool& tree) {
  tree = false;
  try {
    const TZtHBDPaymentOrderDocument document(std::span(reinterpret_cast<const Byte*>(xml.data()), xml.size()));
    TZtHBDPaymentOrder order;
    order.LoadFromDocument(document);
    tree = order.XML() != nullptr;
    return OrderDump(order);
  } catch (const Exception& e) {
    return "failure: " + U8(e.Message());
  }
}

// Documents read both ways give the same order, or the same failure:
// white space, comments and CDATA inside texts, names in any letter case,
// repeated and misplaced elements, user fields, encodings, unreadable
// values and documents; the ones only the tree reads alike go through it.
TEST(HBDPaymentOrder, ReadWithoutTheTreeAsThroughIt) {
  const auto order = [](const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PaymentOrder>" + body + "</PaymentOrder>";
  };
  const auto row = [&](const std::string& body) { return order("<Rows><Row>" + body + "</Row></Rows>"); };
  struct Case {
    std::string Xml;
    bool Tree;  // read through the tree
  };
  const Case cases[] = {
      {kOrder, true},  // a comment among the user fields
      {row("<Description>  </Description><VarSymbol> 12 </VarSymbol><SpecSymbol>\t\r\n</SpecSymbol>"), false},
      {row("<Description>a<!--c-->b</Description><VarSymbol> <!--c--> x </VarSymbol>"), false},
      {row("<Description> <![CDATA[ ]]> </Description><VarSymbol><![CDATA[<1>]]>2<?pi x?>3</VarSymbol>"), false},
      {row("<Description>a<b>inner</b>c<b/> </Description><Amount>1<x>9</x>.5</Amount>"), false},
      {row("<amount>1.25</amount><AMOUNT>9</AMOUNT><DESCRIPTION>first</DESCRIPTION><Description>2</Description>"),
       false},
      {row("<TargetCompany><NAME>n1</NAME><Name>n2</Name></TargetCompany><TargetCompany><City>c</City>"
           "</TargetCompany><targetbankaccount>SK3112000000198742637541</targetbankaccount>"),
       false},
      {row("<UserFields><Cost>C1</Cost><COST>C2</COST><Other/></UserFields><UserFields><X>1</X></UserFields>"), false},
      {row("<UserFields>text<Cost>C1</Cost></UserFields>"), true},
      {row("<Position>x</Position><Position>2</Position><ForeignIssue>9</ForeignIssue><SEPAPayment>A</SEPAPayment>"
           "<PaymentType>-1</PaymentType><Urgent>1</Urgent><DueDate>20240229</DueDate>"),
       false},
      {order("<Rows>x<A><Amount>1</Amount></A><!--c--><B/>y<C><Amount>2.5</Amount></C></Rows>"
             "<Rows><Row><Amount>7</Amount></Row></Rows><DueDate>20240305</DueDate>"
             "<bankaccount><BankAccount>1-2/0900</BankAccount><Name>B</Name></bankaccount>"
             "<BankAccount><Name>second</Name></BankAccount><LocalCountryCode>CZ</LocalCountryCode>"
             "<CompanyAddress><VATIdentNumber>SK1</VATIdentNumber></CompanyAddress>"
             "<UserFields><P>1</P></UserFields><OrdNumber>12</OrdNumber>"),
       false},
      {order("<CompanyName>Ž&amp;Š &#x10C;&lt;&#65;</CompanyName><Rows/>"), false},
      {"<?xml version=\"1.0\"?><!-- before --><?pi before?>\n<P><CompanyName>c</CompanyName></P><!--after--><?pi?>",
       false},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><PaymentOrder><CompanyName>\xAE\xE1k</CompanyName>"
       "<Rows><R><Description>\xB9\xE8\xBB</Description></R></Rows></PaymentOrder>",
       false},
      {"<!DOCTYPE P [<!ENTITY e \"Entity <b>text</b>\">]><P><CompanyName>&e;</CompanyName></P>", true},
      {order("<p:CompanyName xmlns:p=\"urn:x\">prefixed</p:CompanyName><CompanyName>plain</CompanyName>"), true},
      {order("<Čo>x</Čo><CompanyName>n</CompanyName>"), true},
      {row("<Amount>1,2,3</Amount>"), false},
      {order("<DueDate>2024</DueDate><Rows><Row><Amount>x</Amount></Row></Rows>"), false},
      {order("<Rows><Row><Amount>x</Amount></Row></Rows><DueDate>2024</DueDate>"), false},
      {row("<Amount>1</Amount><DueDate>20241301</DueDate>"), false},
      {order("<Rows><Row><Amount>1</Amount></Row>"), false},
      {"", false},
      {"not xml", false},
      {order("<Rows><Row a=\"1\" b=\"2\"><Amount>1</Amount></Row></Rows>"), false},
      // What the order does not define: elements given twice (the second's
      // text kept), undefined values, amounts of more than two decimals.
      {order("<DueDate>20240305</DueDate><duedate>20240306</duedate><BankAccount><Name>a</Name><NAME>b</NAME>"
             "<Name>c</Name></BankAccount><Rows><R><Amount>1,500</Amount><PaymentType>abc</PaymentType>"
             "<ForeignIssue> </ForeignIssue><TargetCompany><Name>x</Name><Name>y<z>w</z></Name></TargetCompany>"
             "<Amount>2</Amount><TargetCompany/></R><R><PaymentType>3</PaymentType><Amount>0.125</Amount></R>"
             "</Rows><Rows><R/></Rows><CompanyAddress/><CompanyAddress><City>x</City></CompanyAddress>"),
       false},
      {"<!DOCTYPE P><P><CompanyName>a</CompanyName><CompanyName>b</CompanyName><Rows><R><Amount>1</Amount>"
       "<amount>2</amount></R></Rows><Rows/></P>",
       true},
  };
  for (const Case& c : cases) {
    bool tree = false;
    const std::string expected = ReadThroughTree(c.Xml);
    EXPECT_EQ(ReadWithoutTree(c.Xml, tree), expected) << c.Xml;
    if (expected.rfind("failure: ", 0) != 0) {
      EXPECT_EQ(tree, c.Tree) << c.Xml;
    }
  }
  // A UTF-16 document with its mark.
  const std::string utf8 = order("<CompanyName>Čierny Balog</CompanyName><Rows><Row><Amount>3</Amount></Row></Rows>");
  const String text = Utf8ToString(utf8.substr(utf8.find("?>") + 2));
  std::string utf16 = "\xFF\xFE";
  for (const Char ch : u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + text) {
    if (ch == 0) break;
    utf16 += char(ch & 0xFF);
    utf16 += char(ch >> 8);
  }
  bool tree = true;
  EXPECT_EQ(ReadWithoutTree(utf16, tree), ReadThroughTree(utf16));
  EXPECT_FALSE(tree);
}

// ---------------------------------------------------------------------------
// Bank statement

// The statement as the facade writes it: CreateEmpty, SaveToXML, code page
// 1200.
TBytes ThroughFacade(const TZtHBDBankStatement& s) {
  IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
  doc->CreateEmpty(u"VELTO-KV-BankStatement", u"");
  s.SaveToXML(doc);
  EXPECT_EQ(doc->GetElementName(), u"VELTO-KV-BankStatement");  // cursor unchanged
  TBytes bytes;
  doc->SaveToBytes(bytes, 1200);
  return bytes;
}

TBytes Direct(const TZtHBDBankStatement& s) {
  TBytes bytes;
  s.SaveToUtf16Bytes(u"VELTO-KV-BankStatement", bytes);
  EXPECT_EQ(Int64(bytes.size()), s.Utf16XMLSize(u"VELTO-KV-BankStatement"));
  return bytes;
}

String TextOf(const TBytes& bytes) {
  EXPECT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFE);
  String s((bytes.size() - 2) / 2, u'\0');
  std::memcpy(s.data(), bytes.data() + 2, s.size() * 2);
  return s;
}

TEST(HBDBankStatement, WritesTheStatementXMLExactly) {
  TZtHBDBankStatement s;
  EXPECT_EQ(s.ExternalNumber(), u"-1");
  const String empty = u"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>"
                       u"<VELTO-KV-BankStatement><Rows/></VELTO-KV-BankStatement>";
  EXPECT_EQ(TextOf(ThroughFacade(s)), empty);
  EXPECT_EQ(TextOf(Direct(s)), empty);

  s.SetDocDate(EncodeDate(2024, 3, 5));
  s.SetExternalNumber(u"42");
  TZtHBDBankStatementRow* r = s.AddRow();
  r->SetDocDate(EncodeDate(2024, 3, 4));
  r->SetCredit(true);
  r->SetAmount(1234.5);
  r->SetTAmount(0.004);  // 0 at two places: left out
  r->SetLocalAmount(0.5);
  r->SetCurrencyCode(u"EUR");
  r->SetVarSymbol(u" 0012 ");
  r->SetBankAccount(u"19-2000145399/0200");
  r->SetDescription(u"Faktúra\f 1 & 2 <x>");
  r->SetExternalNumber(7);
  r->SetLegalSeqNumber(-3);
  r->SetFirmName(u"Novák");
  TZtHBDBankStatementRow* r2 = s.AddRow();
  r2->SetAmount(10);
  r2->SetOwnBankAccount(u"SK31");
  const String full =
      u"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?><VELTO-KV-BankStatement>"
      u"<DocDate>20240305</DocDate><ExternalNumber>42</ExternalNumber><Rows>"
      u"<Row><DocDate>20240304</DocDate><Credit>A</Credit><Amount>1234.5</Amount>"
      u"<LocalAmount>.5</LocalAmount><CurrencyCode>EUR</CurrencyCode>"
      u"<CurrencyBankCode></CurrencyBankCode><VarSymbol>0012</VarSymbol>"
      u"<BankAccount>19-2000145399/0200</BankAccount><SpecSymbol></SpecSymbol>"
      u"<ConstSymbolCode></ConstSymbolCode><Description>Faktúra 1 &amp; 2 &lt;x&gt;</Description>"
      u"<ExternalNumber>7</ExternalNumber><LegalSeqNumber>-3</LegalSeqNumber>"
      u"<IBANCode></IBANCode><FirmName>Novák</FirmName></Row>"
      u"<Row><DocDate></DocDate><Credit>N</Credit><Amount>10</Amount>"
      u"<CurrencyCode></CurrencyCode><CurrencyBankCode></CurrencyBankCode><VarSymbol></VarSymbol>"
      u"<OwnBankAccount>SK31</OwnBankAccount><BankAccount></BankAccount><SpecSymbol></SpecSymbol>"
      u"<ConstSymbolCode></ConstSymbolCode><Description></Description>"
      u"<ExternalNumber>0</ExternalNumber><LegalSeqNumber>0</LegalSeqNumber>"
      u"<IBANCode></IBANCode><FirmName></FirmName></Row>"
      u"</Rows></VELTO-KV-BankStatement>";
  EXPECT_EQ(TextOf(ThroughFacade(s)), full);
  EXPECT_EQ(TextOf(Direct(s)), full);

  // Written into a buffer of any size, the document's first bytes come out
  // (a code unit cut in half included) and nothing past the size is touched.
  const TBytes whole = Direct(s);
  for (size_t n = 0; n <= whole.size() + 2; ++n) {
    TBytes part(whole.size() + 4, 0xAA);
    s.WriteUtf16Bytes(u"VELTO-KV-BankStatement", part.data(), n);
    const size_t written = std::min(n, whole.size());
    ASSERT_TRUE(std::equal(whole.begin(), whole.begin() + written, part.begin())) << n;
    ASSERT_TRUE(std::all_of(part.begin() + written, part.end(), [](Byte b) { return b == 0xAA; })) << n;
  }
}

TEST(HBDBankStatement, AmountTexts) {
  struct Case {
    double Value;
    const char16_t* Text;  // nullptr: no element (TAmount)
  };
  const Case cases[] = {
      {1234.5, u"1234.5"}, {0.5, u".5"},   {10, u"10"},     {-0.5, u"-.5"},
      {-12.34, u"-12.34"}, {0.01, u".01"}, {0, nullptr},    {0.004, nullptr},
      {12.3, u"12.3"},     {1e6, u"1000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    TZtHBDBankStatement s;
    s.AddRow()->SetTAmount(c.Value);
    const String text = TextOf(Direct(s));
    const size_t at = text.find(u"<TAmount>");
    if (!c.Text) {
      EXPECT_EQ(at, String::npos);
    } else {
      EXPECT_EQ(text.substr(at, 9 + std::char_traits<char16_t>::length(c.Text) + 10),
                String(u"<TAmount>") + c.Text + u"</TAmount>");
    }
    EXPECT_EQ(Direct(s), ThroughFacade(s));
  }
}

// Every amount text, whichever way it is made, is the framework's "#.##"
// with "." as separator.
TEST(HBDBankStatement, AmountsAreTheFrameworksNumberFormat) {
  std::vector<double> values = {0.125, 1.005, 2.675, -0.001, 0.005, -0.005, 1e13, -1e15, 0.0,
                                -0.0,  1e-9,  99.995, 999999999999.99, 123456789012.34, 1.0 / 3};
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<long long> cents(-100000000000000LL, 100000000000000LL);
  std::uniform_int_distribution<long long> small(-1000, 1000);
  for (int i = 0; i < 4000; ++i) {
    values.push_back(double(cents(rng)) / 100);
    values.push_back(double(small(rng)) / 100);
    values.push_back(double(small(rng)) / 1000);
  }
  TZtHBDBankStatement s;
  for (double v : values) s.AddRow()->SetAmount(v);
  const String text = TextOf(Direct(s));
  size_t at = 0;
  for (double v : values) {
    at = text.find(u"<Amount>", at) + 8;
    const size_t end = text.find(u"</Amount>", at);
    ASSERT_EQ(text.substr(at, end - at), ZtFormatFloatWithSeparator(u"#.##", v, u'.', nullptr))
        << "value " << v;
  }
}

TEST(HBDBankStatement, VarSymbolIsTrimmedAndLosesZerosOnRequest) {
  TZtHBDBankStatementRow r;
  r.SetVarSymbol(u"  00120 ");
  EXPECT_EQ(r.VarSymbol(), u"00120");
  r.SetTrimZeroes(true);
  r.SetVarSymbol(u"  00120 ");
  EXPECT_EQ(r.VarSymbol(), u"120");
  r.SetVarSymbol(u"000");
  EXPECT_EQ(r.VarSymbol(), u"");
  // Blanks among the leading zeros go with them: no symbol starts with one.
  r.SetVarSymbol(u"00 12");
  EXPECT_EQ(r.VarSymbol(), u"12");
  r.SetVarSymbol(u"0 0\t012");
  EXPECT_EQ(r.VarSymbol(), u"12");
}

// A row's texts and seldom values share one record in the statement's
// store: values set in any order, set again (longer, shorter, wider),
// cleared, and set on an earlier row after later rows were added read back
// as set, and the document stays the facade's.
TEST(HBDBankStatement, RowValuesReadBackHoweverTheyAreSet) {
  struct Values {
    String Texts[10];
    double LocalAmount = 0, TAmount = 0;
    Integer ExternalNumber = 0, LegalSeqNumber = 0;
  };
  // The ten texts by number, in the order of the record's slots.
  const auto get = [](const TZtHBDBankStatementRow& r, int t) -> String {
    switch (t) {
      case 0: return r.CurrencyCode();
      case 1: return r.OwnBankAccount();
      case 2: return r.VarSymbol();
      case 3: return r.CurrencyBankCode();
      case 4: return r.ConstSymbolCode();
      case 5: return r.BankAccount();
      case 6: return r.Description();
      case 7: return r.SpecSymbol();
      case 8: return r.IBANCode();
      default: return r.FirmName();
    }
  };
  const auto set = [](TZtHBDBankStatementRow& r, int t, StringView value) {
    switch (t) {
      case 0: r.SetCurrencyCode(value); break;
      case 1: r.SetOwnBankAccount(value); break;
      case 2: r.SetVarSymbol(value); break;
      case 3: r.SetCurrencyBankCode(value); break;
      case 4: r.SetConstSymbolCode(value); break;
      case 5: r.SetBankAccount(value); break;
      case 6: r.SetDescription(value); break;
      case 7: r.SetSpecSymbol(value); break;
      case 8: r.SetIBANCode(value); break;
      default: r.SetFirmName(value); break;
    }
  };
  // Plain one-byte texts, one-byte texts with characters the document
  // escapes or drops, texts beyond U+00FF, long ones, and the empty text.
  const String samples[] = {u"EUR", u"a&b<\x01\x81>", u"Žilina \xd83d\xde00", String(300, u'x'), u"",
                            u"\xe1\xe9 plain", String(17000, u'\x17e')};
  std::mt19937 random(38);
  TZtHBDBankStatement s;
  std::vector<Values> expected;
  const auto check = [&](Integer i) {
    const TZtHBDBankStatementRow* r = s.GetRows(i);
    const Values& v = expected[size_t(i)];
    for (int t = 0; t < 10; ++t) ASSERT_EQ(get(*r, t), v.Texts[t]) << "row " << i << " text " << t;
    EXPECT_EQ(std::signbit(r->TAmount()), std::signbit(v.TAmount));
    EXPECT_EQ(r->TAmount(), v.TAmount);
    EXPECT_EQ(r->LocalAmount(), v.LocalAmount);
    EXPECT_EQ(r->ExternalNumber(), v.ExternalNumber);
    EXPECT_EQ(r->LegalSeqNumber(), v.LegalSeqNumber);
  };
  for (int step = 0; step < 2000; ++step) {
    if (s.RowCount() == 0 || random() % 8 == 0) {
      s.AddRow();
      expected.emplace_back();
    }
    // Mostly the last row, sometimes an earlier one.
    const Integer i = random() % 4 ? s.RowCount() - 1 : Integer(random() % size_t(s.RowCount()));
    TZtHBDBankStatementRow* r = s.GetRows(i);
    Values& v = expected[size_t(i)];
    switch (random() % 6) {
      case 0: v.TAmount = random() % 3 ? -0.0 : double(random() % 1000) / 100; r->SetTAmount(v.TAmount); break;
      case 1: v.LocalAmount = double(random() % 3); r->SetLocalAmount(v.LocalAmount); break;
      case 2: v.ExternalNumber = Integer(random() % 3) - 1; r->SetExternalNumber(v.ExternalNumber); break;
      case 3: v.LegalSeqNumber = Integer(random()); r->SetLegalSeqNumber(v.LegalSeqNumber); break;
      default: {
        const int t = int(random() % 10);
        if (t == 2) break;  // the variable symbol is trimmed: below
        const String& value = samples[random() % std::size(samples)];
        set(*r, t, value);
        v.Texts[t] = value;
      }
    }
    check(i);
  }
  for (Integer i = 0; i < s.RowCount(); ++i) check(i);
  EXPECT_EQ(Direct(s), ThroughFacade(s));

  // A row made on its own keeps its values as well.
  TZtHBDBankStatementRow alone;
  alone.SetDescription(u"a");
  alone.SetLegalSeqNumber(5);
  alone.SetDescription(String(1000, u'\x10d'));
  alone.SetFirmName(u"F");
  alone.SetLegalSeqNumber(0);
  EXPECT_EQ(alone.Description(), String(1000, u'\x10d'));
  EXPECT_EQ(alone.FirmName(), u"F");
  EXPECT_EQ(alone.LegalSeqNumber(), 0);
  EXPECT_EQ(alone.IBANCode(), u"");
}

// The direct writer must give the facade's bytes for any text: characters
// XML may not hold, characters the serialiser escapes, unpaired surrogates
// (also those that meet a partner once a banned character between them is
// dropped), and amounts and dates the fast paths do not take.
TEST(HBDBankStatement, DirectBytesEqualTheFacadesForAwkwardValues) {
  const String texts[] = {
      u"",
      u"a&b<c>d\"e'f",
      u"line\r\nnext\ttab",
      String(u"nul\0inside", 10),
      u"\x81\x83\x88\x90\x98 and \x80\x9f\x7f",
      u"\xd83d\xde00 pair, \xd83d lone high, \xde00 lone low, end high \xd83d",
      u"\xd83d\x01\xde00 joined after removal",
      u"\xdbff\xdbff\xdc00",
      u"\xfffe\xffff\xfeff",
  };
  const double amounts[] = {0.125,  1.005, 2.675,  -0.001, 0.005, 1e13,  -1e15, 123456789012.34,
                            1e-300, -0.0,  1.0 / 3, 99.995, 5e-3, 0.015, std::numeric_limits<double>::min()};
  const TDateTime dates[] = {0, 1, -1, 0.5, 2958465.9, -693593, 45356.75, 1e-9};
  TZtHBDBankStatement s;
  s.SetExternalNumber(String(u"E\x01<1>&", 6));
  s.SetDocDate(45356.5);
  size_t i = 0;
  for (const String& t : texts) {
    for (double a : amounts) {
      TZtHBDBankStatementRow* r = s.AddRow();
      r->SetDescription(t);
      r->SetFirmName(texts[(i + 3) % std::size(texts)]);
      r->SetOwnBankAccount(texts[(i + 1) % std::size(texts)]);
      r->SetAmount(a);
      r->SetTAmount(-a);
      r->SetLocalAmount(amounts[(i + 5) % std::size(amounts)]);
      r->SetDocDate(dates[i % std::size(dates)]);
      r->SetExternalNumber(Integer(i) - 50);
      r->SetLegalSeqNumber(i % 2 ? std::numeric_limits<Integer>::min() : std::numeric_limits<Integer>::max());
      ++i;
    }
  }
  const TBytes direct = Direct(s);
  EXPECT_EQ(direct, ThroughFacade(s));
  // What a host receives is well-formed XML: the noncharacters U+FFFE and
  // U+FFFF became U+FFFD, as unpaired surrogates do.
  IPtr<IZtXMLDOMDocument> back = ZtNewXMLDOMDocument();
  EXPECT_NO_THROW(back->LoadFromBytes(direct, false));
  EXPECT_NE(TextOf(direct).find(u"\xfffd\xfffd\xfeff"), String::npos);
}

// A row's date is written as the framework formats it on every day a
// statement can carry: around the turns of centuries (leap or not) and
// across the whole range of years, with and without a time of day.
TEST(HBDBankStatement, DatesOfEveryCenturyAreTheFrameworks) {
  std::vector<TDateTime> dates;
  const Word turns[] = {1900, 2000, 2100, 2400, 9999};
  for (const Word year : turns) {
    const TDateTime first = year == 1900 ? 1 : EncodeDate(Word(year - 1), 12, 1);
    const TDateTime last = year == 9999 ? EncodeDate(9999, 12, 31) : EncodeDate(year, 3, 2);
    for (TDateTime d = first; d <= last; d += 1) dates.push_back(d);
  }
  for (TDateTime d = 1; d < 2958466; d += 389) dates.push_back(d);
  for (const TDateTime d : {0.25, 36525.5, 36585.999999999, 2958465.75}) dates.push_back(d);
  TZtHBDBankStatement s;
  for (const TDateTime d : dates) s.AddRow()->SetDocDate(d);
  const TBytes direct = Direct(s);
  EXPECT_EQ(direct, ThroughFacade(s));
  const String text = TextOf(direct);
  EXPECT_NE(text.find(u"<DocDate>19000228</DocDate><Credit>N</Credit><Amount></Amount><CurrencyCode></CurrencyCode>"
                      u"<CurrencyBankCode></CurrencyBankCode><VarSymbol></VarSymbol><BankAccount></BankAccount>"
                      u"<SpecSymbol></SpecSymbol><ConstSymbolCode></ConstSymbolCode><Description></Description>"
                      u"<ExternalNumber>0</ExternalNumber><LegalSeqNumber>0</LegalSeqNumber><IBANCode></IBANCode>"
                      u"<FirmName></FirmName></Row><Row><DocDate>19000301</DocDate>"),
            String::npos);
  EXPECT_NE(text.find(u"<DocDate>20000229</DocDate>"), String::npos);
  EXPECT_EQ(text.find(u"<DocDate>21000229</DocDate>"), String::npos);
  EXPECT_NE(text.find(u"<DocDate>99991231</DocDate>"), String::npos);
}

TEST(HBDBankStatement, DirectBytesEqualTheFacadesForRandomStatements) {
  std::mt19937_64 rng(20240305);
  std::uniform_int_distribution<int> len(0, 12);
  std::uniform_int_distribution<int> ch(0, 0x3F);
  const Char alphabet[] = u"0123456789 abcXYZ&<>\r\n\t\x01\x81\x98\xd800\xdc00žŽá\"'-/.,";
  auto text = [&] {
    String t;
    for (int n = len(rng); n > 0; --n) t += alphabet[size_t(ch(rng)) % (std::size(alphabet) - 1)];
    return t;
  };
  std::uniform_int_distribution<long long> cents(-10000000000LL, 10000000000LL);
  std::uniform_real_distribution<double> any(-1e6, 1e6);
  TZtHBDBankStatement s;
  for (int n = 0; n < 3000; ++n) {
    TZtHBDBankStatementRow* r = s.AddRow();
    r->SetCredit(n % 3 == 0);
    r->SetAmount(n % 4 ? double(cents(rng)) / 100 : any(rng));
    r->SetTAmount(n % 5 ? 0 : double(cents(rng)) / 1000);
    r->SetLocalAmount(n % 7 ? 0 : any(rng));
    r->SetDocDate(45000 + n % 400);
    r->SetCurrencyCode(text());
    r->SetOwnBankAccount(n % 2 ? text() : String());
    r->SetVarSymbol(text());
    r->SetCurrencyBankCode(text());
    r->SetConstSymbolCode(text());
    r->SetBankAccount(text());
    r->SetDescription(text() + text());
    r->SetSpecSymbol(text());
    r->SetIBANCode(text());
    r->SetFirmName(text());
    r->SetExternalNumber(n);
    r->SetLegalSeqNumber(n * 7);
  }
  EXPECT_EQ(Direct(s), ThroughFacade(s));
}

// A host fetches the document in windows one after the other, and a window
// that ends inside a long value leaves a point there that the next one goes
// on from. Windows of every size, over values long enough to span many of
// them - plain, escaped, of characters above U+00FF with surrogate pairs and
// halves of pairs where the writing resumes, dropped characters, texts
// after the integer elements - join into the whole document, and windows
// read in any other order with the same cursor are the document's bytes too.
TEST(HBDBankStatement, WindowsGoOnInsideLongValues) {
  String wide;
  for (int i = 0; i < 1500; ++i) {
    wide += i % 7 ? u"ž" : u"\xd83d\xde00";   // pairs fall on every boundary in time
    if (i % 97 == 0) wide += u"\xd83d";        // a high half alone
    if (i % 89 == 0) wide += u"\xde00";        // a low half alone
    if (i % 101 == 0) wide += u"\xd83d\x01\xde00";  // a pair once U+0001 is dropped
    if (i % 103 == 0) wide += u"\xfffe\x81";
  }
  String escaped;
  for (int i = 0; i < 900; ++i) escaped += i % 2 ? u"&<x>\r" : u"a\x01é";
  TZtHBDBankStatement s;
  s.AddRow()->SetDescription(u"short");
  TZtHBDBankStatementRow* r = s.AddRow();
  r->SetOwnBankAccount(String(700, u'b'));
  r->SetDescription(String(3000, u'a'));
  r->SetFirmName(u"x");
  r = s.AddRow();
  r->SetCurrencyCode(escaped);
  r->SetDescription(escaped + wide);
  r = s.AddRow();  // every text empty
  r = s.AddRow();
  r->SetIBANCode(wide);
  r->SetFirmName(escaped);
  r->SetLegalSeqNumber(9);
  s.AddRow()->SetBankAccount(u"1/0200");
  const TBytes whole = Direct(s);
  ASSERT_EQ(whole, ThroughFacade(s));
  const Int64 size = Int64(whole.size());
  const auto window = [&](TZtHBDStatementCursor& cursor, Int64 at, size_t n) {
    TBytes out(n, 0xAA);
    out.resize(s.WriteUtf16Window(u"VELTO-KV-BankStatement", at, out.data(), n, cursor));
    return out;
  };
  const auto expected = [&](Int64 at, size_t n) {
    return TBytes(whole.begin() + at, whole.begin() + std::min(size, at + Int64(n)));
  };
  for (const size_t n : {1, 2, 3, 255, 512, 2561, 4097, 65536}) {
    TZtHBDStatementCursor cursor;
    TBytes joined;
    for (Int64 at = 0; at < size; at += Int64(n)) {
      const TBytes part = window(cursor, at, n);
      ASSERT_EQ(part, expected(at, n)) << n << " at " << at;
      joined.insert(joined.end(), part.begin(), part.end());
    }
    EXPECT_EQ(joined, whole) << n;
  }
  // Backwards, again at the same place, and anywhere.
  TZtHBDStatementCursor cursor;
  for (Int64 at = size - 777; at > -777; at -= 777) {
    const Int64 from = std::max<Int64>(at, 0);
    ASSERT_EQ(window(cursor, from, 777), expected(from, 777)) << from;
    ASSERT_EQ(window(cursor, from, 777), expected(from, 777)) << from;
  }
  std::mt19937 random(14);
  for (int i = 0; i < 300; ++i) {
    const Int64 at = Int64(random() % uint32_t(size));
    const size_t n = 1 + random() % 5000;
    ASSERT_EQ(window(cursor, at, n), expected(at, n)) << at << " " << n;
  }
}

// A row's long text is stored once: the texts set after it grow the row's
// record in room kept for that, instead of copying the record each time.
TEST(HBDBankStatement, ALongTextFollowedByOthersIsStoredOnce) {
  constexpr size_t kLong = size_t(2) << 20;
  TZtHBDBankStatement s;
  for (int i = 0; i < 3; ++i) {
    TZtHBDBankStatementRow* r = s.AddRow();
    r->SetOwnBankAccount(u"00001912345678900200");
    r->SetDescription(String(kLong, i == 1 ? u'ž' : u'a'));  // two bytes a character in the middle row
    r->SetBankAccount(u"00000020001453990200");
    r->SetCurrencyCode(u"EUR");
    r->SetVarSymbol(u"2024000117");
    r->SetConstSymbolCode(u"0308");
    r->SetSpecSymbol(u"77");
    r->SetIBANCode(u"SK3112000000198742637541");
    r->SetFirmName(u"Píla Tatry a.s.");
    r->SetLocalAmount(1.5);
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.GetRows(i)->Description(), String(kLong, i == 1 ? u'ž' : u'a'));
    EXPECT_EQ(s.GetRows(i)->BankAccount(), u"00000020001453990200");
    EXPECT_EQ(s.GetRows(i)->FirmName(), u"Píla Tatry a.s.");
    EXPECT_EQ(s.GetRows(i)->LocalAmount(), 1.5);
  }
  const size_t stored = 4 * kLong;
  EXPECT_LT(s.MemoryUsed(), stored + stored / 2) << "for " << stored << " bytes of texts";
}

// The description of a statement line's two parts: joined by ", " when
// both are there, stored as the joined text would be.
TEST(HBDBankStatement, DescriptionOfTwoParts) {
  struct Case {
    const char16_t* First;
    const char16_t* Second;
    const char16_t* Description;
  };
  const Case cases[] = {
      {u"", u"", u""},
      {u"Platba", u"", u"Platba"},
      {u"", u"Nájom", u"Nájom"},
      {u"Platba", u"Nájom", u"Platba, Nájom"},
      {u" ", u" ", u" ,  "},                 // blanks are parts
      {u"a & b", u"c", u"a & b, c"},         // escaped
      {u"a", u"Šťastný \xd83d\xde00", u"a, Šťastný \xd83d\xde00"},  // beyond one byte
      {u"\xd83d", u"\xde00", u"\xd83d, \xde00"},  // halves stay apart
  };
  for (const Case& c : cases) {
    TZtHBDBankStatement parts, whole;
    TZtHBDBankStatementRow* r = parts.AddRow();
    r->SetDescription(u"old");
    r->SetDescription(c.First, c.Second);
    whole.AddRow()->SetDescription(c.Description);
    EXPECT_EQ(r->Description(), c.Description) << U8(c.First) << " | " << U8(c.Second);
    EXPECT_EQ(Direct(parts), Direct(whole)) << U8(c.First) << " | " << U8(c.Second);
  }
}

TEST(HBDBankStatement, RowsKeepTheirPlaceAndValuesAcrossBlocks) {
  // Blocks of rows double from 16 rows up to kRowBlock: the first rows
  // after each block boundary, up to two blocks of the full size.
  constexpr size_t kBlock = TZtHBDBankStatement::kRowBlock;
  std::vector<size_t> firsts = {0};
  for (size_t rows = 16; firsts.back() < 2 * kBlock + kBlock;) {
    firsts.push_back(firsts.back() + rows);
    rows = std::min(rows * 2, kBlock);
  }
  const size_t count = firsts.back() + 7;
  TZtHBDBankStatement s;
  std::vector<TZtHBDBankStatementRow*> added;
  for (size_t i = 0; i < count; ++i) {
    added.push_back(s.AddRow());
    added.back()->SetLegalSeqNumber(Integer(i));
    added.back()->SetDescription(String(i % 50, u'x'));
  }
  ASSERT_EQ(size_t(s.RowCount()), count);
  for (const size_t first : firsts)
    for (const size_t i : {first - (first > 0), first, first + 1}) {
      EXPECT_EQ(s.GetRows(Integer(i)), added[i]) << i;  // a row never moves
      EXPECT_EQ(s.GetRows(Integer(i))->LegalSeqNumber(), Integer(i)) << i;
      EXPECT_EQ(s.GetRows(Integer(i))->Description(), String(i % 50, u'x')) << i;
    }
  EXPECT_ANY_THROW(s.GetRows(Integer(count)));
  EXPECT_ANY_THROW(s.GetRows(-1));
}

// A statement of a few rows takes little memory: the first block of rows
// and the first piece of the store are small.
TEST(HBDBankStatement, SmallStatementsAreSmall) {
  TZtHBDBankStatement s;
  const size_t empty = s.MemoryUsed();
  EXPECT_LT(empty, 256u);
  for (int i = 0; i < 3; ++i) {
    TZtHBDBankStatementRow* r = s.AddRow();
    r->SetDescription(u"Platba faktury 2024/0012");
    r->SetBankAccount(u"00000020001453990200");
  }
  EXPECT_LT(s.MemoryUsed(), 2048u);
}

TEST(HBDBankStatement, RootNameMustBeAPlainName) {
  TZtHBDBankStatement s;
  TBytes bytes;
  EXPECT_ANY_THROW(s.SaveToUtf16Bytes(u"a<b", bytes));
  EXPECT_ANY_THROW(s.SaveToUtf16Bytes(u"", bytes));
  EXPECT_ANY_THROW(s.SaveToXML(nullptr));
}

}  // namespace
