/*
 * Looks up two entries of the print-to-file caption table by index and compares them as UTF-8,
 * trailing blanks included.
 */
#include "base/lib/Core/iPrintToFile.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlUnicode.h"

namespace {

TEST(PrintToFile, Captions) {
  EXPECT_EQ(rtl::StringToUtf8(zt::ZtPrintToFileFormatCaptions[2]), "Textový súbor s oddeľovačmi (CSV)  ");
  EXPECT_EQ(rtl::StringToUtf8(zt::ZtPrintToFileFormatCaptions[8]), "Excel 2007 (XLSX)");
}

}  // namespace
