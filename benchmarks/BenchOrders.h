// The payment order the export benchmarks feed the module: `rows` rows,
// three domestic rows in four and one foreign, about 700 bytes each.
#pragma once

#include <cstdio>
#include <string>

namespace benchorders {

// Ten digits that pass the national account check: nine digits of `seed`,
// then the check digit (a seed whose check digit would be 10 takes the
// next one).
inline std::string CheckedNumber(long long seed) {
  // The tenth weight, 1, is the check digit's own, so a number passes when the weighted sum of all
  // ten digits divides by 11.
  static const int kWeights[10] = {6, 3, 7, 9, 10, 5, 8, 4, 2, 1};
  for (long long s = seed;; ++s) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%09lld", s % 1000000000);
    int sum = 0;
    for (int i = 0; i < 9; ++i) sum += kWeights[i] * (digits[i] - '0');
    // Seed 1000000 gives 001000000, sum 7, check 4 and so 0010000004. The outer remainder turns 11
    // into 0 when the sum already divides by 11.
    const int check = (11 - sum % 11) % 11;
    // A sum that leaves remainder 1 would need a check of 10, so the loop moves on: seed 1000008
    // (sum 23) yields 0010000098, the same as seed 1000009. Nine zeros are skipped too, though
    // their check digit would be 0.
    if (check < 10 && s % 1000000000 != 0) return std::string(digits) + char('0' + check);
  }
}

// The text depends on `rows` alone, so equal calls give identical input; zero rows leave an empty
// Rows element.
inline std::string OrderXml(int rows) {
  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PaymentOrder><OrdNumber>1</OrdNumber>"
      "<CompanyName>Drevovyroba Hornad s.r.o.</CompanyName><DocDate>20240301</DocDate>"
      "<DueDate>20240305</DueDate><LocalCurrencyCode>EUR</LocalCurrencyCode>"
      "<LocalCountryCode>SK</LocalCountryCode><BankAccount><BankAccount>19-1234567899/0200"
      "</BankAccount><BankCountryCode>SK</BankCountryCode></BankAccount><Rows>";
  x.reserve(size_t(rows) * 700 + 1024);
  char buf[1024];
  // Prefixes that pass the national check.
  static const int kPrefixes[8] = {19, 27, 35, 43, 51, 78, 86, 94};
  for (int i = 0; i < rows; ++i) {
    if (i % 4 != 3) {
      // Index 5 becomes position 6, amount 15.05 and account 78-0010000055. snprintf cuts a row at
      // 1023 characters, so a longer template needs a larger `buf` or the row loses its closing
      // tags.
      std::snprintf(buf, sizeof buf,
                    "<Row><Position>%d</Position><Amount>%d.%02d</Amount><CurrencyCode>EUR"
                    "</CurrencyCode><CountryCode>SK</CountryCode><VarSymbol>%010d</VarSymbol>"
                    "<ConstSymbolCode>0308</ConstSymbolCode><Description>Faktura %d za material"
                    " a dopravu, objednavka c. %d</Description><TargetBankAccount>%d-%s/0200"
                    "</TargetBankAccount><TargetBankCountryCode>SK</TargetBankCountryCode>"
                    "<TargetCompany><Name>Dodavatel %d</Name><City>Poprad</City></TargetCompany>"
                    "<PaymentType>1</PaymentType></Row>",
                    i + 1, 10 + i % 9000, i % 100, i, i, i * 3, kPrefixes[i % 8], CheckedNumber(1000000 + i).c_str(),
                    i);
    } else {
      // Only the position, amount, invoice number and company name vary; index 3 gives position 4
      // and amount 103.
      std::snprintf(buf, sizeof buf,
                    "<Row><Position>%d</Position><Amount>%d</Amount><CurrencyCode>EUR"
                    "</CurrencyCode><CountryCode>AT</CountryCode><ConstSymbolCode>8"
                    "</ConstSymbolCode><ForeignIssue>2</ForeignIssue><Description>Invoice %d/2024"
                    " saw blades and spare parts for the line</Description><TargetBankAccount>"
                    "AT611904300234573201</TargetBankAccount><TargetBankName>Alpenbank Wien"
                    "</TargetBankName><SwiftCode>ALPEATWW</SwiftCode><TargetBankCountryCode>AT"
                    "</TargetBankCountryCode><TargetCompany><Name>Huber GmbH %d</Name><Street>"
                    "Industriestrasse 4</Street><City>Linz</City><PostCode>4020</PostCode>"
                    "<Country>AT</Country></TargetCompany><PaymentType>2</PaymentType></Row>",
                    i + 1, 100 + i % 5000, i, i);
    }
    x += buf;
  }
  x += "</Rows></PaymentOrder>";
  return x;
}

}  // namespace benchorders
