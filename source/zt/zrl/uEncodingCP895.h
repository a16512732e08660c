// Code page 895, the Czech and Slovak DOS page (Kamenický), which the
// operating system does not offer: the bank files written in it come from
// this class. Characters the page cannot hold are stored as "?".
#pragma once

#include "zt/zrl/uCustEncodings.h"

namespace zt {

inline constexpr char16_t SZtEncodingCP895Name[] = u"895   (Kamenicky)";

class TZtEncodingCP895 : public TZtCustomEncoding {
 public:
  TZtEncodingCP895() = default;

  Cardinal CodePage() const override { return 895; }
  // "895   (Kamenicky)" (three spaces).
  String EncodingName() const override { return SZtEncodingCP895Name; }
  std::unique_ptr<TEncoding> Clone() const override;
  const TCharTable& GetCharTable() const override;
};

}  // namespace zt
